#pragma once

#include "core/config.h"

#include <QSqlDatabase>
#include <QSqlError>

// The program's one connection to the central database (connection "db", alias bpr).
class Connection {
  public:
    static Connection& instance();

    // Opens with the alias's settings; throws DataError with the server's text on failure, and
    // when the alias asks for an encrypted link and the server gives a plain one.
    void open();
    void close();
    bool isOpen() const;

    // The open connection; a closed one is opened again first (the server may be back).
    QSqlDatabase database();

    // The client library's handle of the open connection (opened first when closed).
    struct st_mysql* handle();

    // A transaction on the connection: the statements run until commit() are kept all or
    // none. Failures throw DataError; rollback() never throws, it runs while an error is on
    // its way.
    void transaction();
    void commit();
    void rollback();

    // Turns a driver error into a DataError. A lost connection is closed, so that the next
    // command connects afresh instead of failing on a dead handle.
    [[noreturn]] void fail(const QSqlError& error);

    static QString errorText(const QSqlError& error);

    // Points a QMYSQL connection at the server the alias names, with its account, TLS files
    // and timeouts. Throws DataError when the alias names no server or a setting is wrong.
    static void configure(QSqlDatabase& db, const DatabaseAlias& alias);
};
