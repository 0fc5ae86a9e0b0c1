#include "ConnectionParams.h"
#include "GeneralError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each row: a locator and its parts as protocol|server|database|user|password.
TEST(ConnectionParams, LocatorsNameTheirParts) {
    const struct {
        const char* name;
        const char* locator;
        const char* parts;
    } cases[] = {
        {"AbsolutePath", "/var/lib/nomina/demo.db", "sqlite|/var/lib/nomina/demo.db|||"},
        {"RelativePathWithBlanks", " datos/nómina 2024.sqlite ", "sqlite|datos/nómina 2024.sqlite|||"},
        {"FullUrl", "postgresql://nomina:secreto@db.example.com:5433/nomina",
         "postgresql|db.example.com:5433|nomina|nomina|secreto"},
        {"NoUserNoPort", "postgresql://localhost/demo", "postgresql|localhost|demo||"},
        {"UserWithoutPassword", "postgresql://postgres@127.0.0.1:5499/postgres",
         "postgresql|127.0.0.1:5499|postgres|postgres|"},
        {"ShortSchemeInCapitals", "POSTGRES://u@h/d", "postgresql|h|d|u|"},
        {"PercentEscapes", "postgresql://u%40x:p%3As%2Fw%25@h/d%20b", "postgresql|h|d b|u@x|p:s/w%"},
        {"UnescapedAtInPassword", "postgresql://u:p@ss@h/d", "postgresql|h|d|u|p@ss"},
        {"EmptyPassword", "postgresql://u:@h/d", "postgresql|h|d|u|"},
        {"Ipv6Host", "postgresql://u@[::1]:5432/d", "postgresql|[::1]:5432|d|u|"},
    };
    for (const auto& c : cases) {
        const ConnectionParams p = ConnectionParams::fromLocator(QString::fromUtf8(c.locator));
        EXPECT_EQ(QStringList({p.protocol, p.server, p.alias, p.user, p.password}).join(u'|'),
                  QString::fromUtf8(c.parts))
            << c.name;
    }
}

// Every refusal echoes the locator with its password masked; the password ("secret" in the rows that carry
// one) never appears, however the rest of the text is broken.
TEST(ConnectionParams, BadLocatorsAreRefusedWithTheReasonAndNoPassword) {
    const struct {
        const char* name;
        const char* locator;
        const char* message;
    } cases[] = {
        {"Empty", "   ", "No se indicó la base de datos."},
        {"UnknownScheme", "mysql://h/d",
         "El localizador de base de datos 'mysql://h/d' no es válido: el esquema 'mysql' no se conoce (se "
         "admite "
         "postgresql://)."},
        {"NoDatabase", "postgresql://h",
         "El localizador de base de datos 'postgresql://h' no es válido: falta el nombre de la base de "
         "datos."},

        {"PathInDatabase", "postgresql://h/d/x",
         "El localizador de base de datos 'postgresql://h/d/x' no es válido: el nombre de la base de datos "
         "no puede "
         "contener '/', '?' ni '#'."},
        {"QueryString", "postgresql://root:secret@localhost:5432/db?sslmode=disable",
         "El localizador de base de datos 'postgresql://root:***@localhost:5432/db?sslmode=disable' no es "
         "válido: el "
         "nombre de la base de datos no puede contener '/', '?' ni '#'."},
        {"HashInPassword", "postgresql://root:sec#ret@localhost/db#x",
         "El localizador de base de datos 'postgresql://root:***@localhost/db#x' no es válido: el nombre de "
         "la base "
         "de datos no puede contener '/', '?' ni '#'."},
        {"SlashInPassword", "postgresql://root:se/cret@h/d",
         "El localizador de base de datos 'postgresql://root:***@h/d' no es válido: el nombre de la base de "
         "datos no "
         "puede contener '/', '?' ni '#'."},
        {"BadPortWithPassword", "postgresql://root:secret@localhost:54x2/db",
         "El localizador de base de datos 'postgresql://root:***@localhost:54x2/db' no es válido: el puerto "
         "'54x2' no "
         "es un número de 1 a 65535."},
        {"UnencodedAtAndBadPort", "postgresql://root:sec@ret@h:0/d",
         "El localizador de base de datos 'postgresql://root:***@h:0/d' no es válido: el puerto '0' no es un "
         "número "
         "de 1 a 65535."},
        {"PasswordParameter", "postgresql://root@h/d?password=secret&sslmode=require",
         "El localizador de base de datos 'postgresql://root@h/d?password=***&sslmode=require' no es válido: "
         "el "
         "nombre de la base de datos no puede contener '/', '?' ni '#'."},

        {"NoHost", "postgresql:///d",
         "El localizador de base de datos 'postgresql:///d' no es válido: falta el servidor."},

        {"NoUserBeforeAt", "postgresql://:p@h/d",
         "El localizador de base de datos 'postgresql://:***@h/d' no es válido: falta el usuario antes de "
         "'@'."},
        {"EmptyPort", "postgresql://h:/d",
         "El localizador de base de datos 'postgresql://h:/d' no es válido: falta el "
         "puerto tras ':'."},
        {"PortTooLarge", "postgresql://h:65536/d",
         "El localizador de base de datos 'postgresql://h:65536/d' no es válido: el puerto '65536' no es un "
         "número de 1 "
         "a 65535."},

        {"UnclosedIpv6", "postgresql://[::1/d",
         "El localizador de base de datos 'postgresql://[::1/d' no es válido: la dirección del servidor no "
         "está "
         "cerrada "
         "con ']'."},
    };
    for (const auto& c : cases) {
        const QString message =
            testsupport::errorOf([&] { ConnectionParams::fromLocator(QString::fromUtf8(c.locator)); });
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_FALSE(message.contains(QLatin1String("secret"))) << c.name;
    }
}

} // namespace
