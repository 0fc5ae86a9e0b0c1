// PostgresUrl: a PostgreSQL server and database named by a connection URI, read exactly as the module's
// --db reads it (ConnectionParams::fromLocator): postgresql://user:password@host:port/database?keyword=value,
// a socket directory as host, keywords such as sslmode, passfile or service becoming connection options.
// The demo generator and the PostgreSQL tests use it.
#pragma once

#include <QSqlDatabase>
#include <QString>

struct PostgresUrl {
    QString host; // empty: the local socket (or the service's host); may be a socket directory
    int port = 5432;
    bool portGiven = false; // false: libpq picks the port (PGPORT, the service), which is 5432 by default
    QString user;
    QString password;
    QString database;
    QString options; // "key=value;key=value", as QSqlDatabase::setConnectOptions takes them

    // Throws GeneralError for a text that is not a PostgreSQL URI, or the locator's refusal.
    static PostgresUrl parse(const QString& text);

    // The URL without its password, for messages.
    QString display() const;

    // Adds and opens a QPSQL connection under the given name; throws GeneralError (and removes the
    // connection again) when the server refuses it.
    QString open(const QString& connectionName) const;

    // On this URL's server: drops the database name if it exists, creates it empty and returns the URL
    // of it. Throws GeneralError with the server's message when either statement fails.
    PostgresUrl recreateDatabase(const QString& name) const;
    // On this URL's server: drops the database name if it exists; failures are ignored (clean-up).
    void dropDatabase(const QString& name) const;
};
