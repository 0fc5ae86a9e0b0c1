#include "ConnectionParams.h"
#include "GeneralError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each row: a locator and its parts as protocol|server|database|user|password|options|warned, options as
// key=value joined by '&' and warned "!" when the locator carried a password in sight.
TEST(ConnectionParams, LocatorsNameTheirParts) {
    const struct {
        const char* name;
        const char* locator;
        const char* parts;
    } cases[] = {
        // clang-format off
        {"AbsolutePath", "/var/lib/nomina/demo.db", "sqlite|/var/lib/nomina/demo.db|||||"},
        {"RelativePathWithBlanks", " datos/nómina 2024.sqlite ", "sqlite|datos/nómina 2024.sqlite|||||"},
        {"FullUrl", "postgresql://nomina:secreto@db.example.com:5433/nomina",
         "postgresql|db.example.com:5433|nomina|nomina|secreto||!"},
        {"NoUserNoPort", "postgresql://localhost/demo", "postgresql|localhost|demo||||"},
        {"UserWithoutPassword", "postgresql://postgres@127.0.0.1:5499/postgres",
         "postgresql|127.0.0.1:5499|postgres|postgres|||"},
        {"ShortSchemeInCapitals", "POSTGRES://u@h/d", "postgresql|h|d|u|||"},
        {"PercentEscapes", "postgresql://u%40x:p%3As%2Fw%25@h/d%20b", "postgresql|h|d b|u@x|p:s/w%||!"},
        {"UnescapedAtInPassword", "postgresql://u:p@ss@h/d", "postgresql|h|d|u|p@ss||!"},
        {"EmptyPassword", "postgresql://u:@h/d", "postgresql|h|d|u|||"},
        {"Ipv6Host", "postgresql://u@[::1]:5432/d", "postgresql|[::1]:5432|d|u|||"},
        {"EmptyHostIsTheLocalSocket", "postgresql:///nomina", "postgresql||nomina||||"},
        {"PortWithoutHost", "postgresql://:5433/nomina", "postgresql|:5433|nomina||||"},
        {"SocketDirectoryAsHostParameter", "postgresql:///nomina?host=/var/run/postgresql",
         "postgresql|/var/run/postgresql|nomina||||"},
        {"EscapedSocketDirectory", "postgresql://informes@%2Ftmp%2Fpg:5470/nomina",
         "postgresql|/tmp/pg:5470|nomina|informes|||"},
        {"ParametersOverrideTheParts", "postgresql://u@h:1/d?host=otro&port=5434&user=v&dbname=e%20f",
         "postgresql|otro:5434|e f|v|||"},
        {"Ipv6HostParameter", "postgresql:///d?host=::1&port=5432", "postgresql|[::1]:5432|d||||"},
        {"KeywordsDecodedInOrder",
         "postgresql://h/d?sslmode=require&application_name=N%C3%B3mina%20Sur&passfile=%2Fhome%2Fa%2F.pgpass",
         "postgresql|h|d|||sslmode=require&application_name=Nómina Sur&passfile=/home/a/.pgpass|"},
        {"LastValueOfAKeywordHolds", "postgresql://h/d?sslmode=disable&connect_timeout=3&sslmode=verify-full",
         "postgresql|h|d|||connect_timeout=3&sslmode=verify-full|"},
        {"PasswordParameter", "postgresql://u@h/d?password=s%26c&sslmode=require",
         "postgresql|h|d|u|s&c|sslmode=require|!"},
        {"KeyPasswordIsInSightToo", "postgresql://h/d?sslkey=k.key&sslpassword=x",
         "postgresql|h|d|||sslkey=k.key&sslpassword=x|!"},
        {"ServiceNamesTheDatabase", "postgresql:///?service=nomina", "postgresql|||||service=nomina|"},
        // clang-format on
    };
    for (const auto& c : cases) {
        const ConnectionParams p = ConnectionParams::fromLocator(QString::fromUtf8(c.locator));
        QStringList options;
        for (const auto& [key, value] : p.options)
            options << key + u'=' + value;
        EXPECT_EQ(QStringList({p.protocol, p.server, p.alias, p.user, p.password, options.join(u'&'),
                               p.passwordInLocator ? QStringLiteral("!") : QString()})
                      .join(u'|'),
                  QString::fromUtf8(c.parts))
            << c.name;
    }
}

// What the PostgreSQL backend hands to libpq: the server split into host and port (a socket directory may
// hold a ':'), and the keywords quoted so that blanks, quotes and backslashes reach libpq intact.
TEST(ConnectionParams, PostgresPartsAsLibpqTakesThem) {
    const struct {
        const char* server;
        const char* host;
        int port;
    } servers[] = {{"", "", 0},         {"db:5433", "db", 5433},           {":5433", "", 5433},
                   {"[::1]", "::1", 0}, {"/tmp/pg:5470", "/tmp/pg", 5470}, {"/srv/a:b", "/srv/a:b", 0}};
    for (const auto& c : servers) {
        ConnectionParams p;
        p.server = QString::fromUtf8(c.server);
        EXPECT_EQ(p.postgresHostPort(), std::make_pair(QString::fromUtf8(c.host), c.port)) << c.server;
    }
    ConnectionParams p;
    p.options = {{QStringLiteral("options"), QStringLiteral("-c search_path=nomina")},
                 {QStringLiteral("sslpassword"), QStringLiteral("it's\\x")}};
    EXPECT_EQ(p.libpqOptions(), QStringLiteral("options='-c search_path=nomina';sslpassword='it\\'s\\\\x'"));
    p.server = QStringLiteral("db:cero");
    EXPECT_EQ(testsupport::errorOf([&] { p.postgresHostPort(); }),
              QStringLiteral("el puerto 'cero' no es válido."));
}

// Every refusal echoes the locator with its password masked; the password ("secret" in the rows that carry
// one) never appears, however the rest of the text is broken.
TEST(ConnectionParams, BadLocatorsAreRefusedWithTheReasonAndNoPassword) {
    EXPECT_EQ(testsupport::errorOf([] { ConnectionParams::fromLocator(QStringLiteral("   ")); }),
              QStringLiteral("No se indicó la base de datos."));
    const QString slash =
        QStringLiteral("el nombre de la base de datos no puede contener '/' (escríbalo %2F)");
    const QString hash =
        QStringLiteral("el localizador no puede contener '#' tras el servidor (escríbalo %23)");
    const QString badPort = QStringLiteral("el puerto '%1' no es un número de 1 a 65535");
    const QString unknown =
        QStringLiteral("el parámetro '%1' no es una opción de conexión de PostgreSQL que se admita");
    const QString noPair = QStringLiteral("el parámetro '%1' no tiene la forma clave=valor");
    const QString oneServer = QStringLiteral("se admite un solo servidor, no una lista separada por ','");
    const QString noName = QStringLiteral("falta el nombre de la base de datos");
    // Each row: what was given, how the message echoes it, and why it is refused.
    const struct {
        const char* locator;
        const char* echoed;
        QString reason;
    } cases[] = {
        // clang-format off
        {"mysql://h/d", "mysql://h/d",
         QStringLiteral("el esquema 'mysql' no se conoce (se admite postgresql://)")},
        {"postgresql://h", "postgresql://h", noName},
        {"postgresql://h/?sslmode=require", "postgresql://h/?sslmode=require", noName},
        {"postgresql://h/d/x", "postgresql://h/d/x", slash},
        {"postgresql://root:sec#ret@localhost/db#x", "postgresql://root:***@localhost/db#x", hash},
        {"postgresql://root:se/cret@h/d", "postgresql://root:***@h/d", slash},
        {"postgresql://root:secret@localhost:54x2/db", "postgresql://root:***@localhost:54x2/db",
         badPort.arg("54x2")},
        {"postgresql://root:sec@ret@h:0/d", "postgresql://root:***@h:0/d", badPort.arg("0")},
        // An unencoded '?' ends the server part: what follows ':' is the password, not a port to quote.
        {"postgresql://root:se?cret@h/d", "postgresql://root:***@h/d", badPort.arg("***")},
        {"postgresql://:p@h/d", "postgresql://:***@h/d", QStringLiteral("falta el usuario antes de '@'")},
        {"postgresql://h:/d", "postgresql://h:/d", QStringLiteral("falta el puerto tras ':'")},
        {"postgresql://h:65536/d", "postgresql://h:65536/d", badPort.arg("65536")},
        {"postgresql://h/d?port=5432x", "postgresql://h/d?port=5432x", badPort.arg("5432x")},
        {"postgresql://[::1/d", "postgresql://[::1/d",
         QStringLiteral("la dirección del servidor no está cerrada con ']'")},
        {"postgresql://[]/d", "postgresql://[]/d",
         QStringLiteral("falta la dirección del servidor entre '[' y ']'")},
        {"postgresql://a,b:5433/d", "postgresql://a,b:5433/d", oneServer},
        {"postgresql:///d?host=a,b", "postgresql:///d?host=a,b", oneServer},
        {"postgresql://u:secret@h/d?sslmode=require&sslmod=x",
         "postgresql://u:***@h/d?sslmode=require&sslmod=x",
         unknown.arg("sslmod")},
        {"postgresql://h/d?replication=1", "postgresql://h/d?replication=1", unknown.arg("replication")},
        {"postgresql://h/d?pass%77ord=secret", "postgresql://h/d?pass%77ord=***", unknown.arg("pass%77ord")},
        {"postgresql://h/d?sslmode", "postgresql://h/d?sslmode", noPair.arg("sslmode")},
        {"postgresql://u@h/d?password=sec&ret", "postgresql://u@h/d?password=***", noPair.arg("***")},
        {"postgresql://h/d?options=-c%20a%3Db%3Bc", "postgresql://h/d?options=-c%20a%3Db%3Bc",
         QStringLiteral("el valor de 'options' no puede contener ';'")},
        // clang-format on
    };
    for (const auto& c : cases) {
        const QString message =
            testsupport::errorOf([&] { ConnectionParams::fromLocator(QString::fromUtf8(c.locator)); });
        EXPECT_EQ(message, QStringLiteral("El localizador de base de datos '%1' no es válido: %2.")
                               .arg(QString::fromUtf8(c.echoed), c.reason))
            << c.locator;
        EXPECT_FALSE(message.contains(QLatin1String("secret"))) << c.locator;
    }
}

} // namespace
