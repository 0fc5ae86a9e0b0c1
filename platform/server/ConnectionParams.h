// ConnectionParams: what opens the application-server connection, as the host's load hands it over:
// protocol ("sqlite", "postgresql", "odbc"), server (SQLite: the database file; PostgreSQL: host[:port]),
// alias (PostgreSQL: the database name; ODBC: the DSN), user and password.
#pragma once

#include <QString>

struct ConnectionParams {
    QString protocol;
    QString server;
    QString alias;
    QString user;
    QString password;

    // "FILE" (a path) or "postgresql://user:password@host:port/database" (user, password and port
    // optional; percent-escapes decoded). Throws GeneralError on a malformed text.
    static ConnectionParams fromLocator(const QString& locator);
};
