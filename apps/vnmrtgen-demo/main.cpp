// vnmrtgen-demo: creates the demo payroll database of the management reports.
//
//   vnmrtgen-demo (--sqlite FILE | --postgresql URL) [--scale N] [--seed S] [--force]
//   vnmrtgen-demo --check FILE|URL [--company N] [--from YYYY-MM-DD] [--to YYYY-MM-DD]
//
// --check opens the database through the module's read-only application-server connection and runs every
// fixed statement of the data module for the company and period, printing the rows each one returns.
//
// SQLite: the database is written to FILE.tmp and renamed to FILE when complete, so a failed run leaves
// no half-written database behind; an existing FILE is replaced only with --force. PostgreSQL: the tables
// are created in the database of the URL; tables of the schema already there are replaced only with
// --force, in the same transaction as the load. Progress goes to stderr, the summary (rows per table,
// seconds) to stdout. Exit status: 0 done, 1 failed, 2 wrong arguments.
#include "DateRoutines.h"
#include "DemoGenerator.h"
#include "CommandLineErrors.h"
#include "FormatSettings.h"
#include "GeneralError.h"
#include "MaskedLocator.h"
#include "PostgresUrl.h"
#include "Providers.h"
#include "SDCOMConnection.h"
#include "Schema.h"
#include "StatementCheck.h"
#include "TDtmNmRtgen.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QTextStream>

namespace {

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

QString count(qint64 n) {
    return QLocale(QLocale::Spanish, QLocale::Colombia).toString(n);
}

void printSummary(const DemoSummary& summary, const QString& target) {
    QTextStream out(stdout);
    out << "Base de datos de demostración: " << target << "\n";
    for (const auto& [table, rows] : summary.rows)
        out << "  " << table.leftJustified(12) << count(rows).rightJustified(14) << "\n";
    out << "  " << QStringLiteral("TOTAL").leftJustified(12) << count(summary.totalRows()).rightJustified(14)
        << "\n";
    out << "Tiempo: " << QString::number(summary.seconds, 'f', 1) << " s\n";
}

DemoSummary fillSqlite(const DemoGenerator& generator, const QString& file, bool force,
                       const DemoGenerator::Progress& progress) {
    if (QFile::exists(file) && !force)
        throw GeneralError(
            QStringLiteral("El archivo %1 ya existe; use --force para reemplazarlo.").arg(file));
    const QString temporary = file + QStringLiteral(".tmp");
    QFile::remove(temporary);
    const QString connection = Schema::createSqliteFile(temporary, false);
    DemoSummary summary;
    try {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        summary = generator.fill(db, progress);
        db.close();
    } catch (...) {
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
        QFile::remove(temporary);
        throw;
    }
    QSqlDatabase::removeDatabase(connection);
    if (QFile::exists(file) && !QFile::remove(file)) {
        QFile::remove(temporary);
        throw GeneralError(QStringLiteral("No se pudo reemplazar el archivo %1.").arg(file));
    }
    if (!QFile::rename(temporary, file))
        throw GeneralError(QStringLiteral("No se pudo renombrar %1 como %2.").arg(temporary, file));
    return summary;
}

DemoSummary fillPostgres(const DemoGenerator& generator, const PostgresUrl& url, bool force,
                         const DemoGenerator::Progress& progress) {
    const QString connection = url.open(QStringLiteral("vnmrtgen-demo"));
    DemoSummary summary;
    try {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        const bool existing = Schema::hasAnyTable(db);
        if (existing && !force)
            throw GeneralError(
                QStringLiteral("La base de datos %1 ya tiene tablas del esquema; use --force para "
                               "reemplazarlas.")
                    .arg(url.display()));
        // Dropping, creating and loading form one transaction: a failed run keeps the old tables.
        summary = generator.fill(db, progress,
                                 existing ? DemoGenerator::Tables::Replace : DemoGenerator::Tables::Create);
        db.close();
    } catch (...) {
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
        throw;
    }
    QSqlDatabase::removeDatabase(connection);
    return summary;
}

// Runs every fixed statement over the database; 0 when each ran and gave data where it should.
int checkStatements(const QString& locator, int company, TDateTime from, TDateTime to) {
    SDCOMConnection connection;
    connection.Open(ConnectionParams::fromLocator(locator));
    registerProviders(connection.Providers());
    TDtmNmRtgen dtm(&connection);
    const auto results = checkFixedStatements(dtm, company, from, to);
    QTextStream out(stdout);
    out << "Consultas fijas del módulo sobre " << maskedLocator(locator) << ", empresa " << company << ", periodo "
        << from.date().toString(QStringLiteral("dd/MM/yyyy")) << " - " << to.date().toString(QStringLiteral("dd/MM/yyyy"))
        << ":\n";
    int failures = 0;
    for (const StatementCheckResult& r : results) {
        QString state;
        if (!r.error.isEmpty())
            state = QStringLiteral("ERROR: ") + r.error;
        else if (r.expectsRows && !r.data)
            state = r.parameterSets == 0 ? QStringLiteral("sin valores de prueba") : QStringLiteral("SIN DATOS");
        else
            state = QStringLiteral("ok");
        if (state != QLatin1String("ok"))
            ++failures;
        out << "  " << r.query.leftJustified(20) << count(r.rows).rightJustified(8) << " filas  " << state << "\n";
    }
    out << (failures ? QStringLiteral("%1 consultas con problemas.\n").arg(failures)
                     : QStringLiteral("Todas las consultas respondieron.\n"));
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char* argv[]) {
    FijarZonaHorariaLocal();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vnmrtgen-demo"));

    const QString help =
        QStringLiteral(
            "Uso: vnmrtgen-demo (--sqlite ARCHIVO | --postgresql URL) [--scale N] [--seed S] [--force]\n"
            "\n"
            "Crea la base de datos de demostración de los reportes gerenciales de nómina.\n"
            "\n"
            "  --sqlite ARCHIVO    crea el archivo SQLite ARCHIVO\n"
            "  --postgresql URL    crea las tablas en la base PostgreSQL de la dirección\n"
            "                      postgresql://usuario:clave@servidor:puerto/base\n"
            "  --scale N           multiplica el número de empleados (1: unos 200; 100: unos 20.000); 1 si "
            "falta\n"
            "  --seed S            semilla de los datos: la misma semilla y escala dan los mismos datos; %1 "
            "si falta\n"
            "  --force             reemplaza el archivo o las tablas que ya existan\n"
            "\n"
            "       vnmrtgen-demo --check ARCHIVO|URL [--company N] [--from FECHA] [--to FECHA]\n"
            "\n"
            "  --check             ejecuta cada consulta fija del módulo sobre la base (solo lectura) y\n"
            "                      muestra cuántas filas devuelve; empresa 1 y periodo 01/10/2026 a\n"
            "                      31/12/2026 si faltan\n"
            "  --from, --to FECHA  el periodo, en dd/MM/yyyy como en vnmrtgen-report (también\n"
            "                      AAAA-MM-DD)\n"
            "  -h, --help          muestra esta ayuda\n"
            "  --version           muestra la versión\n")
            .arg(DemoGenerator::kDefaultSeed);

    QCommandLineParser parser;
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption sqliteOption(QStringLiteral("sqlite"), QString(), QStringLiteral("archivo"));
    const QCommandLineOption postgresOption(QStringLiteral("postgresql"), QString(), QStringLiteral("url"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"), QString(), QStringLiteral("n"),
                                         QStringLiteral("1"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QString(), QStringLiteral("s"),
                                        QString::number(DemoGenerator::kDefaultSeed));
    const QCommandLineOption forceOption(QStringLiteral("force"));
    const QCommandLineOption checkOption(QStringLiteral("check"), QString(), QStringLiteral("base"));
    const QCommandLineOption companyOption(QStringLiteral("company"), QString(), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption fromOption(QStringLiteral("from"), QString(), QStringLiteral("fecha"), QStringLiteral("01/10/2026"));
    const QCommandLineOption toOption(QStringLiteral("to"), QString(), QStringLiteral("fecha"), QStringLiteral("31/12/2026"));
    const QCommandLineOption versionOption(QStringLiteral("version"));
    const QList<QCommandLineOption> options{helpOption, versionOption, sqliteOption, postgresOption, scaleOption,
                                            seedOption, forceOption, checkOption, companyOption, fromOption,
                                            toOption};
    parser.addOptions(options);

    const auto usageError = [&](const QString& message) {
        err() << "vnmrtgen-demo: " << message << "\n\n" << help;
        err().flush();
        return 2;
    };
    if (!parser.parse(QCoreApplication::arguments())) {
        err() << "vnmrtgen-demo: " << commandLineError(parser, QCoreApplication::arguments(), options) << "\n";
        return 2;
    }
    if (parser.isSet(helpOption)) {
        QTextStream(stdout) << help;
        return 0;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << versionLine(QStringLiteral("vnmrtgen-demo")) << "\n";
        return 0;
    }
    if (parser.isSet(checkOption)) {
        // The report command's date format; ISO dates, which scripts written before still pass, too.
        const auto date = [](const QString& text) {
            const auto d = FormatSettings::global().parseDate(text);
            return d ? d : TDateTime::fromIso(text);
        };
        const auto from = date(parser.value(fromOption));
        const auto to = date(parser.value(toOption));
        bool companyOk = false;
        const int company = parser.value(companyOption).toInt(&companyOk);
        if (!from || !to || !companyOk)
            return usageError(QStringLiteral("Empresa o fechas no válidas para --check."));
        try {
            return checkStatements(parser.value(checkOption), company, *from, *to);
        } catch (const GeneralError& e) {
            err() << "vnmrtgen-demo: " << e.message() << "\n";
            return 1;
        }
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("Argumento no reconocido: %1").arg(parser.positionalArguments().first()));
    if (parser.isSet(sqliteOption) == parser.isSet(postgresOption))
        return usageError(QStringLiteral("Indique exactamente uno de --sqlite o --postgresql."));
    bool ok = false;
    const int scale = parser.value(scaleOption).toInt(&ok);
    if (!ok || scale < 1)
        return usageError(QStringLiteral("La escala debe ser un número entero mayor que cero: %1")
                              .arg(parser.value(scaleOption)));
    const quint64 seed = parser.value(seedOption).toULongLong(&ok);
    if (!ok)
        return usageError(QStringLiteral("La semilla debe ser un número entero no negativo: %1")
                              .arg(parser.value(seedOption)));

    const DemoGenerator::Progress progress = [](const QString& table, qint64 rows) {
        err() << "  " << table.leftJustified(12) << count(rows).rightJustified(14) << " filas\n";
        err().flush();
    };
    try {
        const DemoGenerator generator(seed, scale);
        err() << "Generando " << count(generator.employeeCount()) << " empleados (escala " << scale
              << ", semilla " << seed << ")...\n";
        err().flush();
        if (parser.isSet(sqliteOption)) {
            const QString file = parser.value(sqliteOption);
            printSummary(fillSqlite(generator, file, parser.isSet(forceOption), progress), file);
        } else {
            const PostgresUrl url = PostgresUrl::parse(parser.value(postgresOption));
            printSummary(fillPostgres(generator, url, parser.isSet(forceOption), progress), url.display());
        }
    } catch (const GeneralError& error) {
        err() << "vnmrtgen-demo: " << error.message() << "\n";
        return 1;
    }
    return 0;
}
