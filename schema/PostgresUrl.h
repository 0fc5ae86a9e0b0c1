// PostgresUrl: a PostgreSQL server and database named as postgresql://user:password@host:port/database
// (user, password, host and port optional; percent-escapes decoded; query items such as
// ?sslmode=require become connection options). The demo generator and the PostgreSQL tests use it.
#pragma once

#include <QSqlDatabase>
#include <QString>

struct PostgresUrl {
    QString host; // empty: the local socket
    int port = 5432;
    QString user;
    QString password;
    QString database;
    QString options; // "key=value;key=value", as QSqlDatabase::setConnectOptions takes them

    // Throws GeneralError for another scheme, a missing database name or a bad port.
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
