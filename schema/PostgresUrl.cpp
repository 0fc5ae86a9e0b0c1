#include "PostgresUrl.h"

#include "ConnectionParams.h"
#include "DatabaseErrors.h"
#include "GeneralError.h"
#include "MaskedLocator.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

PostgresUrl PostgresUrl::parse(const QString& text) {
    // A file path is a locator too (SQLite), but not a server on which to create databases.
    if (!text.contains(QLatin1String("://")))
        throw GeneralError(QStringLiteral("La dirección de PostgreSQL debe tener la forma "
                                          "postgresql://usuario:clave@servidor:puerto/base; se recibió «%1».")
                               .arg(maskedLocator(text)));
    const ConnectionParams params = ConnectionParams::fromLocator(text);
    PostgresUrl result;
    const auto [host, port] = params.postgresHostPort();
    result.host = host;
    result.portGiven = port > 0;
    if (result.portGiven)
        result.port = port;
    result.user = params.user;
    result.password = params.password;
    result.database = params.alias;
    result.options = params.libpqOptions();
    return result;
}

QString PostgresUrl::display() const {
    // Built by hand: QUrl takes neither a socket directory nor an empty host with a port.
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += QString::fromUtf8(QUrl::toPercentEncoding(user)) + QLatin1Char('@');
    if (host.contains(QLatin1Char(':')))
        text += QLatin1Char('[') + host + QLatin1Char(']');
    else
        text += QString::fromUtf8(QUrl::toPercentEncoding(host));
    if (portGiven)
        text += QLatin1Char(':') + QString::number(port);
    return text + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(database));
}

QString PostgresUrl::open(const QString& connectionName) const {
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(host);
        if (portGiven)
            db.setPort(port);
        db.setUserName(user);
        db.setPassword(password);
        db.setDatabaseName(database);
        db.setConnectOptions(options);
        if (db.open())
            return connectionName;
        // The driver may quote the connection settings.
        reason = withoutSecret(db.lastError().text(), password);
    }
    QSqlDatabase::removeDatabase(connectionName);
    throw GeneralError(QStringLiteral("No se pudo conectar con PostgreSQL en %1: %2").arg(display(), reason));
}

namespace {
// Runs statements on an administrative connection to the server of url; returns the first failure's
// message, or an empty text.
QString runAdmin(const PostgresUrl& url, const QStringList& statements) {
    static int serial = 0;
    const QString name = url.open(QStringLiteral("postgres-admin-%1").arg(++serial));
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        QSqlQuery q(db);
        for (const QString& statement : statements)
            if (failure.isEmpty() && !q.exec(statement))
                failure = q.lastError().text();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}
} // namespace

PostgresUrl PostgresUrl::recreateDatabase(const QString& name) const {
    const QString failure = runAdmin(*this, {QStringLiteral("DROP DATABASE IF EXISTS ") + name,
                                             QStringLiteral("CREATE DATABASE ") + name});
    if (!failure.isEmpty())
        throw GeneralError(QStringLiteral("No se pudo crear la base de datos %1 en %2: %3").arg(name, display(), failure));
    PostgresUrl target = *this;
    target.database = name;
    return target;
}

void PostgresUrl::dropDatabase(const QString& name) const {
    try {
        runAdmin(*this, {QStringLiteral("DROP DATABASE IF EXISTS ") + name});
    } catch (const GeneralError&) {
        // Clean-up only: a server that is gone leaves nothing to drop.
    }
}
