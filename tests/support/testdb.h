#pragma once

#include "core/config.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <future>
#include <thread>

// A private database on the test server for one test program, made from data/sql/schema.sql,
// and a private local store folder. The configuration comes from TABUNGAN_CONFIG (written by
// scripts/dbserver); the program's own connection is pointed at the test database.
class TestDb {
  public:
    explicit TestDb(const QString& name);
    ~TestDb();

    // Every table emptied (and its counters reset): a fresh database for the next case.
    void reset();
    // Runs statements on a connection of the test's own, apart from the program's.
    void exec(const QString& statement);
    // Runs a script of data/sql/ ("upgrade.sql") as its administrator would.
    void runScript(const QString& name);
    // Runs every statement of an SQL text, as the administrator's client would.
    void runSql(const QString& text);
    // The test's own connection again, after the server was restarted.
    void reconnect();
    QVariant scalar(const QString& statement);
    int count(const QString& table);
    // The base tables of the test database.
    QStringList tables();
    // Every row of a statement; decimals come as the server writes them, not as doubles.
    QList<QSqlRecord> records(const QString& statement);

    QString storeFolder() const { return m_store.path(); }

    // A connection of its own to the server the alias names, not yet open (another
    // workstation, or the test's own).
    static QSqlDatabase addConnection(const QString& name, const DatabaseAlias& alias);
    // Root of the server (a single server, or one node) the alias names, over that server's
    // socket: root has no other way in. The scripts keep root's client file beside the
    // workstation file (mysql/client.cnf; nodeN/client.cnf, naming the node's port, on a
    // cluster).
    static DatabaseAlias admin(const DatabaseAlias& server);
    // The alias of one node of a cluster's list, as a single server.
    static DatabaseAlias node(const DatabaseAlias& alias, int index);
    // On a cluster each test program starts at a node of its own (the list turned by its
    // name), so that the suite runs through every node.
    static void spreadOverNodes(DatabaseAlias& alias, const QString& name);

  private:
    void readCausally();
    QString m_name;
    QString m_connection;
    QTemporaryDir m_store;
};

// Small rows for fixtures.
namespace fixture {
// What the user reads when the link was cut before the server had a command.
inline const QString notSavedAfterCut = QStringLiteral(
    "Koneksi ke server database terputus saat menyimpan, dan server tidak menyimpannya: tidak "
    "ada yang ditulis. Perintah ini dapat dijalankan lagi.");
// The rows of a test of a link cut while a command is saved: columns "cut" (a
// Connection::Cut) and "saved", before the server had it and after it saved it.
void linkCutRows();
// The trail rows of the commands a test runs, as a table: without the rows that its logins
// and logouts write.
inline const QString commandTrail =
    QStringLiteral("(SELECT * FROM jejakaudit WHERE aksi NOT IN ('LOGIN', 'LOGOUT')) AS jejak");
void staff(TestDb& db, const QString& id, const QString& password, const QString& bagian,
           const QString& konsolidasi, const QString& nama);
// Logs the program's connection in on the server as staff member `id` working for `branch`,
// as the login window does: the server stamps the trail, and checks what a command may do, by
// that session. A staff member the database lacks is added first, of the savings department
// with the consolidation right. The login leaves no trail row.
void serverLogin(TestDb& db, const QString& id, const QString& branch);
// The first question of the interest application on the server's today, in Indonesian.
QString interestQuestion(TestDb& db);
// A dishonest user with the workstation's account and a MySQL client of his own: runs each
// step "CODE statement" (CODE the server's error number it must end with, 0 when it must run)
// on a connection of that account; "2:" before a step runs it on a second such connection,
// "admin:" as the database's administrator. Returns the steps that ended otherwise, with the
// server's text, one a line: empty when every step went as given.
QString attack(TestDb& db, const QStringList& steps);
// Another workstation in a thread of its own: it opens a transaction, runs the statements,
// says so through `begun`, keeps the transaction open for a while and then commits.
std::thread otherWorkstation(const QStringList& statements, int holdMs, std::promise<void>& begun);
// The same for a program with rights of its own on the bank's tables (the tellers' program, or
// the server's routines at work), as the database's administrator.
std::thread otherProgram(const QStringList& statements, int holdMs, std::promise<void>& begun);
} // namespace fixture
