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
    EXPECT_EQ(testsupport::errorOf([] { ConnectionParams::fromLocator(QStringLiteral("   ")); }),
              QStringLiteral("No se indicó la base de datos."));
    const QString noName = QStringLiteral("el nombre de la base de datos no puede contener '/', '?' ni '#'");
    const QString badPort = QStringLiteral("el puerto '%1' no es un número de 1 a 65535");
    // Each row: what was given, how the message echoes it, and why it is refused.
    const struct {
        const char* locator;
        const char* echoed;
        QString reason;
    } cases[] = {
        // clang-format off
        {"mysql://h/d", "mysql://h/d",
         QStringLiteral("el esquema 'mysql' no se conoce (se admite postgresql://)")},
        {"postgresql://h", "postgresql://h", QStringLiteral("falta el nombre de la base de datos")},
        {"postgresql://h/d/x", "postgresql://h/d/x", noName},
        {"postgresql://root:secret@localhost:5432/db?sslmode=disable",
         "postgresql://root:***@localhost:5432/db?sslmode=disable", noName},
        {"postgresql://root:sec#ret@localhost/db#x", "postgresql://root:***@localhost/db#x", noName},
        {"postgresql://root:se/cret@h/d", "postgresql://root:***@h/d", noName},
        {"postgresql://root:secret@localhost:54x2/db", "postgresql://root:***@localhost:54x2/db",
         badPort.arg("54x2")},
        {"postgresql://root:sec@ret@h:0/d", "postgresql://root:***@h:0/d", badPort.arg("0")},
        {"postgresql://root@h/d?password=secret&sslmode=require",
         "postgresql://root@h/d?password=***&sslmode=require", noName},
        {"postgresql:///d", "postgresql:///d", QStringLiteral("falta el servidor")},
        {"postgresql://:p@h/d", "postgresql://:***@h/d", QStringLiteral("falta el usuario antes de '@'")},
        {"postgresql://h:/d", "postgresql://h:/d", QStringLiteral("falta el puerto tras ':'")},
        {"postgresql://h:65536/d", "postgresql://h:65536/d", badPort.arg("65536")},
        {"postgresql://[::1/d", "postgresql://[::1/d",
         QStringLiteral("la dirección del servidor no está cerrada con ']'")},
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
