#pragma once

#include "core/config.h"
#include "core/dataerror.h"

#include <QStringList>
#include <functional>

// The link was lost while a command was being saved, and the server that had it cannot tell
// yet whether it saved it: neither "saved" nor "failed" may be said.
class OutcomeUnknown : public DataError {
  public:
    using DataError::DataError;
};

// The program's one connection to the central database (alias bpr), opened by the client
// library itself so that TLS and the server's certificate are settled before the account is
// sent.
class Connection {
  public:
    static Connection& instance();
    ~Connection();

    // Opens with the alias's settings; throws DataError with the server's text on failure, and
    // when the alias asks for an encrypted link and the server gives a plain one.
    void open();
    void close();
    bool isOpen() const;

    // The client library's handle of the open connection; a closed one is opened again first
    // (the server may be back).
    struct st_mysql* handle();
    // Runs one statement of the program's own text on the connection (a result it returns is
    // dropped); failures go through fail().
    void exec(const QString& sql);
    // The first row of a statement's result, as texts (empty: no row).
    QStringList firstRow(const QString& sql);
    // A statement's whole result, for the caller to read and free (mysql_free_result).
    struct st_mysql_res* result(const QString& sql);

    // A long transaction writes many rows (month-end, posting). On a cluster it replicates
    // in fragments while it runs, so that another node's write on the same rows waits for it
    // instead of aborting it at its commit.
    enum class Length { Short, Long };

    // A transaction on the connection: the statements run until commit() are kept all or
    // none. Failures throw DataError; rollback() never throws, it runs while an error is on
    // its way. After a conflict (1213) or a lost link the transaction is over: commit() then
    // throws that error again and sends no COMMIT, which the server would answer with OK.
    void transaction(Length length = Length::Short);
    void commit();
    void rollback();

    // Calls a server routine that commits its own work. When the link is lost while the
    // call is on its way, the server may have saved it or not: the connection is made again
    // and `landed` settles it there, fencing the call off so that it cannot commit after the
    // answer. Returns when it was saved; else throws DataError saying that nothing was saved,
    // or OutcomeUnknown when no server answers or the answer cannot be had yet.
    void callSaved(const std::function<void()>& call, const std::function<bool()>& landed);

    // Where a test cuts the link at the next COMMIT (or routine call that commits): before it is
    // sent (the server rolls back) or right after (the server commits; the client hears nothing
    // either way).
    enum class Cut { None, BeforeCommit, AfterCommit };
    static void cutLinkAtNextCommit(Cut cut);

    // Runs right after each connect from now on (empty: nothing): the login again of a staff
    // member logged in before, so that a connection made afresh has its session on the server
    // before any command uses it. When it throws, the connection is closed again and its error
    // is the connect's.
    void setAfterConnect(std::function<void()> afterConnect);

    // True when the server is a node of a Galera cluster (read at each connect).
    bool isCluster() const { return m_cluster; }

    // Turns a server's or the client library's error into a DataError. A lost connection, or a node
    // that left its cluster (1047), is closed, so that the next command connects afresh (to the
    // next node of a cluster) instead of failing on a dead handle. A conflict with another
    // workstation (1213) ends the open transaction and says so in words.
    [[noreturn]] void fail(int code, const QString& text);

    // Errors after which this link is no use: the server is gone (client errors, a killed
    // connection), or the node has left its cluster's primary component (1047).
    static bool isLinkLost(int code);

    // The user's text for error 1213.
    static QString conflictText();

  private:
    enum class State { None, Open, Ended };
    void openNode(const QString& host, int port);
    void endFragments();
    // A statement whose failure changes nothing: the error on its way is the one told.
    void quiet(const char* sql);
    bool dropResults();
    // Sends a statement; its result stays to be read.
    void send(const QString& sql);
    // fail() with the link's last error.
    [[noreturn]] void failOnLink();

    struct st_mysql* m_mysql = nullptr;

    std::function<void()> m_afterConnect;
    int m_node = 0; // the cluster node to try first
    bool m_cluster = false;
    bool m_fragments = false;
    State m_state = State::None;
    int m_endCode = 0;
    QString m_endText;
};
