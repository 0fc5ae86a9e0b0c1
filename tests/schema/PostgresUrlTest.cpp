#include "PostgresUrl.h"
#include "GeneralError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PostgresUrl, ParsesTheParts) {
    const struct {
        const char* name;
        const char* text;
        const char* host;
        int port;
        const char* user;
        const char* password;
        const char* database;
        const char* options;
    } cases[] = {
        {"everything", "postgresql://nomina:secreta@db.example.co:5433/vestra", "db.example.co", 5433,
         "nomina", "secreta", "vestra", ""},
        {"default port", "postgresql://nomina@localhost/vestra", "localhost", 5432, "nomina", "", "vestra",
         ""},
        {"short scheme", "postgres://u:p@127.0.0.1:5498/postgres", "127.0.0.1", 5498, "u", "p", "postgres",
         ""},
        {"escaped password", "postgresql://u:p%40ss%3Aw@h/d", "h", 5432, "u", "p@ss:w", "d", ""},
        {"local socket", "postgresql:///vestra", "", 5432, "", "", "vestra", ""},
        {"options", "postgresql://u@h/d?sslmode=require&connect_timeout=5", "h", 5432, "u", "", "d",
         "sslmode='require';connect_timeout='5'"},
        {"socket directory", "postgresql:///vestra?host=/tmp/pg&port=5470&passfile=/tmp/pg/pass", "/tmp/pg",
         5470, "", "", "vestra", "passfile='/tmp/pg/pass'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PostgresUrl url = PostgresUrl::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(url.host, QString::fromUtf8(c.host));
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.user, QString::fromUtf8(c.user));
        EXPECT_EQ(url.password, QString::fromUtf8(c.password));
        EXPECT_EQ(url.database, QString::fromUtf8(c.database));
        EXPECT_EQ(url.options, QString::fromUtf8(c.options));
    }
}

// A file path is a database locator but names no server; a malformed URL is refused as --db refuses it.
TEST(PostgresUrl, RejectsWhatIsNotADatabaseUrl) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"/tmp/demo.sqlite",
         "La dirección de PostgreSQL debe tener la forma postgresql://usuario:clave@servidor:puerto/base; "
         "se recibió «/tmp/demo.sqlite»."},
        {"postgresql://u:sec@ret@h:99999/d",
         "El localizador de base de datos 'postgresql://u:***@h:99999/d' no es válido: el puerto '99999' "
         "no es un número de 1 a 65535."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testsupport::errorOf([&] { PostgresUrl::parse(QString::fromUtf8(c.text)); }),
                  QString::fromUtf8(c.message))
            << c.text;
    }
}

TEST(PostgresUrl, DisplayHidesThePassword) {
    const PostgresUrl url = PostgresUrl::parse(QStringLiteral("postgresql://nomina:secreta@db:5433/vestra"));
    EXPECT_EQ(url.display(), QStringLiteral("postgresql://nomina@db:5433/vestra"));
    EXPECT_EQ(PostgresUrl::parse(QStringLiteral("postgresql://u:p@[::1]/d?host=/tmp/pg")).display(),
              QStringLiteral("postgresql://u@%2Ftmp%2Fpg/d"));
}

TEST(PostgresUrl, UnreachableServerIsAGeneralErrorAndLeavesNoConnection) {
    const PostgresUrl url =
        PostgresUrl::parse(QStringLiteral("postgresql://nadie:x@127.0.0.1:1/nada?connect_timeout=2"));
    const QString message = testsupport::errorOf([&] { url.open(QStringLiteral("pg-unreachable")); });
    EXPECT_TRUE(message.startsWith(
        QLatin1String("No se pudo conectar con PostgreSQL en postgresql://nadie@127.0.0.1:1/nada: ")))
        << message.toStdString();
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("pg-unreachable")));
}

} // namespace
