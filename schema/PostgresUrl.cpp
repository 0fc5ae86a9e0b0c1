#include "PostgresUrl.h"

#include "GeneralError.h"
#include "MaskedLocator.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

PostgresUrl PostgresUrl::parse(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")))
        throw GeneralError(QStringLiteral("La dirección de PostgreSQL debe tener la forma "
                                          "postgresql://usuario:clave@servidor:puerto/base; se recibió «%1».")
                               .arg(maskedLocator(text)));
    PostgresUrl result;
    result.host = url.host(QUrl::FullyDecoded);
    result.user = url.userName(QUrl::FullyDecoded);
    result.password = url.password(QUrl::FullyDecoded);
    result.database = url.path(QUrl::FullyDecoded).mid(1);
    if (result.database.isEmpty() || result.database.contains(u'/'))
        throw GeneralError(
            QStringLiteral("Falta el nombre de la base de datos en la dirección de PostgreSQL «%1».")
                .arg(maskedLocator(text)));
    const int port = url.port(5432);
    if (port <= 0 || port > 65535)
        throw GeneralError(QStringLiteral("Puerto no válido en la dirección de PostgreSQL «%1».")
                               .arg(maskedLocator(text)));
    result.port = port;
    QStringList options;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [key, value] : items)
        options << key + u'=' + value;
    result.options = options.join(u';');
    return result;
}

QString PostgresUrl::display() const {
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(u'/' + database);
    return url.toDisplayString(QUrl::RemovePassword);
}

QString PostgresUrl::open(const QString& connectionName) const {
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(host);
        db.setPort(port);
        db.setUserName(user);
        db.setPassword(password);
        db.setDatabaseName(database);
        db.setConnectOptions(options);
        if (db.open())
            return connectionName;
        reason = db.lastError().text();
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
