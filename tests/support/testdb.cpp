/*
 * Gives each test its own MariaDB database. The constructor loads the configuration, chooses a
 * cluster node from the test's name and connects as root through a client file beside the
 * configuration. It then recreates the database from four SQL scripts and points the program's
 * configuration and local store at it. exec, scalar and records run statements on that root
 * connection and throw on any error. The fixture functions build rows, log staff in through the
 * program's routines, run scripted statements under the program's account and run concurrent
 * transactions on other threads.
 */
#include "tests/support/testdb.h"

#include "core/config.h"
#include "data/connection.h"
#include "data/routines.h"
#include "reports/stagingtables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <chrono>
#include <stdexcept>

namespace {

// Splits a script into statements, following DELIMITER lines as the mariadb client does.
QStringList statements(const QString& script) {
    QStringList out;
    QString delimiter = ";";
    QString current;
    for (const QString& line : script.split('\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith("DELIMITER ", Qt::CaseInsensitive)) {
            // "DELIMITER " is ten characters, so "DELIMITER $$" makes "$$" the delimiter until the
            // next DELIMITER line.
            delimiter = trimmed.mid(10).trimmed();
            continue;
        }
        // Blank and comment lines are dropped only between statements. Inside a statement they are
        // kept.
        if (current.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith("--")))
            continue;
        current += line + '\n';
        // Only a line ending with the delimiter ends a statement, e.g. "END $$" closes a routine
        // body. A delimiter in mid-line does not split.
        if (trimmed.endsWith(delimiter)) {
            current = current.trimmed();
            current.chop(delimiter.size());
            out << current;
            current.clear();
        }
    }
    // Trailing text without a delimiter still becomes a final statement.
    if (!current.trimmed().isEmpty())
        out << current;
    return out;
}

} // namespace

DatabaseAlias TestDb::node(const DatabaseAlias& alias, int index) {
    DatabaseAlias one = alias;
    // Entries read "host:port". An index out of range yields an empty host and port 0.
    const QString entry = alias.hosts.value(index);
    one.hosts.clear();
    one.host = entry.section(':', 0, 0);
    one.port = entry.section(':', 1, 1).toInt();
    // With the socket cleared, addConnection uses TCP to this host and port.
    one.socket.clear();
    return one;
}

void TestDb::spreadOverNodes(DatabaseAlias& alias, const QString& name) {
    // With fewer than two hosts, the alias is left as it is.
    if (alias.hosts.size() < 2)
        return;
    int sum = 0;
    for (const QChar c : name)
        sum += c.unicode();
    // The node is the sum of the name's UTF-16 units modulo the host count. For example, "ab" sums
    // 195; with two hosts 195 % 2 = 1, so the second host moves first.
    const int first = sum % int(alias.hosts.size());
    // Rotating keeps every host, with the chosen one first.
    QStringList rotated = alias.hosts.mid(first) + alias.hosts.mid(0, first);
    alias.hosts = rotated;
    const DatabaseAlias one = node(alias, 0);
    alias.host = one.host;
    alias.port = one.port;
    alias.socket.clear();
}

DatabaseAlias TestDb::admin(const DatabaseAlias& server) {
    const QDir home = QFileInfo(Config::instance().path()).absoluteDir();
    // The first folder named mysql or node* whose client.cnf matches the server is used.
    for (const QString& folder : home.entryList({"mysql", "node*"}, QDir::Dirs)) {
        const QSettings cnf(home.filePath(folder + "/client.cnf"), QSettings::IniFormat);
        const QString socket = cnf.value("client/socket").toString();
        // Without a socket the server is matched by port, otherwise by socket path.
        if (server.socket.isEmpty() ? cnf.value("client/port").toInt() != server.port
                                    : socket != server.socket)
            continue;
        // Copying the server keeps its database and timeouts. Hosts and SSL are dropped, and the
        // file's socket is used, which may be empty.
        DatabaseAlias root = server;
        root.hosts.clear();
        root.socket = socket;
        root.user = cnf.value("client/user").toString();
        root.password = cnf.value("client/password").toString();
        root.ssl.clear();
        root.sslCa.clear();
        return root;
    }
    throw std::runtime_error("no client file of root beside " +
                             Config::instance().path().toStdString());
}

// The test's own connections go through Qt's driver, apart from the program's.
QSqlDatabase TestDb::addConnection(const QString& name, const DatabaseAlias& alias) {
    // addDatabase() with a name already in use replaces that connection.
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", name);
    db.setDatabaseName(alias.database);
    db.setUserName(alias.user);
    db.setPassword(alias.password);
    QStringList options{"MYSQL_OPT_CONNECT_TIMEOUT=5",
                        QString("MYSQL_OPT_READ_TIMEOUT=%1").arg(alias.readTimeout),
                        QString("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(alias.writeTimeout)};
    if (!alias.socket.isEmpty()) {
        // The client library uses the socket only for the host "localhost".
        db.setHostName("localhost");
        options << "UNIX_SOCKET=" + alias.socket;
    } else {
        db.setHostName(alias.host);
        db.setPort(alias.port);
    }
    if (!alias.sslCa.isEmpty())
        options << "SSL_CA=" + alias.sslCa;
    db.setConnectOptions(options.join(';'));
    return db;
}

// The process id keeps test programs of parallel runs (other checkouts) apart on one server.
// The test sets up and inspects its database as root, over the server's socket; the program
// connects with the account the configuration names (tabungan, with the rights grants.sql
// gives).
TestDb::TestDb(const QString& name)
    : m_name(QStringLiteral("test_%1_%2").arg(name).arg(QCoreApplication::applicationPid())),
      m_connection("test-admin-" + name) {
    // ctest names the single server's file; a run on the cluster names the cluster's here.
    const QString cluster = qEnvironmentVariable("TABUNGAN_CLUSTER_CONFIG");
    // The cluster's configuration replaces the default one when the environment names it.
    Config::instance().load(cluster.isEmpty() ? Config::defaultPath() : cluster);
    // Choosing the node before admin() lets root find the client file of the same node the program
    // will use.
    spreadOverNodes(Config::instance().bpr, name);
    QSqlDatabase db = addConnection(m_connection, admin(Config::instance().bpr));
    if (!db.open())
        throw std::runtime_error("test server: " + db.lastError().text().toStdString());
    // Dropping first clears a database left under the same name and process id.
    exec("DROP DATABASE IF EXISTS " + m_name);
    exec("CREATE DATABASE " + m_name + " CHARACTER SET utf8mb4");
    exec("USE " + m_name);
    // This runs after USE, on the session that runs the scripts.
    readCausally();
    // Scripts run in this order. Any failing statement throws and ends the constructor.
    for (const char* script : {"schema.sql", "upgrade.sql", "routines.sql", "grants.sql"})
        runScript(QString::fromLatin1(script));

    // The program's configuration switches to the new database and store only after the scripts
    // succeeded.
    Config::instance().bpr.database = m_name;
    Config::instance().localStore = m_store.path();
    staging::createStore("101");
    // Closes the program's shared connection, which was opened before the configuration changed.
    Connection::instance().close();
}

void TestDb::runScript(const QString& name) {
    QFile file(QStringLiteral(TABUNGAN_SOURCE_DIR "/data/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(name.toStdString() + " not readable");
    runSql(QString::fromUtf8(file.readAll()));
}

void TestDb::runSql(const QString& text) {
    for (const QString& statement : statements(text))
        exec(statement);
}

void TestDb::reconnect() {
    // database() with false returns the existing connection without opening it.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.close();
    if (!db.open())
        throw std::runtime_error("test server: " + db.lastError().text().toStdString());
    // A new session loses USE and wsrep_sync_wait, so both are set again.
    exec("USE " + m_name);
    readCausally();
}

// On a cluster the test's reads wait for what the other nodes committed before them, as the
// program's do: a check after a command sees what the command wrote on its node.
void TestDb::readCausally() {
    if (scalar("SELECT @@wsrep_on").toInt() == 1)
        exec("SET SESSION wsrep_sync_wait = 1");
}

TestDb::~TestDb() {
    // The program's connection is closed before the drop.
    Connection::instance().close();
    {
        // Dropping a database leaves the rights on its tables behind.
        QSqlQuery query(QSqlDatabase::database(m_connection, false));
        // Results are not checked here, so a failing cleanup statement cannot throw out of the
        // destructor.
        query.exec("DROP DATABASE IF EXISTS " + m_name);
        query.exec("DELETE FROM mysql.tables_priv WHERE Db = '" + m_name + "'");
        query.exec("DELETE FROM mysql.columns_priv WHERE Db = '" + m_name + "'");
        query.exec("DELETE FROM mysql.procs_priv WHERE Db = '" + m_name + "'");
        // Reloads the grant tables after the direct deletes above.
        query.exec("FLUSH PRIVILEGES");
        QSqlDatabase::database(m_connection, false).close();
    }
    // The query of the inner block is already destroyed when the connection name is released.
    QSqlDatabase::removeDatabase(m_connection);
}

void TestDb::exec(const QString& statement) {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(statement))
        throw std::runtime_error(
            ("test sql: " + query.lastError().text() + " in: " + statement).toStdString());
}

QVariant TestDb::scalar(const QString& statement) {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // A statement returning no row also throws, possibly with an empty error text.
    if (!query.exec(statement) || !query.next())
        throw std::runtime_error(
            ("test sql: " + query.lastError().text() + " in: " + statement).toStdString());
    return query.value(0);
}

int TestDb::count(const QString& table) {
    return scalar("SELECT COUNT(*) FROM " + table).toInt();
}

QStringList TestDb::tables() {
    QStringList names;
    // Views are left out, so snapshots and reset() see base tables only.
    for (const QSqlRecord& row : records("SHOW FULL TABLES WHERE Table_type = 'BASE TABLE'"))
        names << row.value(0).toString();
    return names;
}

QList<QSqlRecord> TestDb::records(const QString& statement) {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // High precision returns numbers as text, so DECIMAL amounts keep every digit when compared.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(statement))
        throw std::runtime_error(
            ("test sql: " + query.lastError().text() + " in: " + statement).toStdString());
    QList<QSqlRecord> rows;
    while (query.next())
        rows << query.record();
    return rows;
}

void TestDb::reset() {
    const QStringList names = tables();
    // With checks off, tables truncate in any order despite references. TRUNCATE also restarts
    // auto-increment ids.
    exec("SET FOREIGN_KEY_CHECKS=0");
    for (const QString& table : names)
        exec("TRUNCATE TABLE " + table);
    exec("SET FOREIGN_KEY_CHECKS=1");
}

namespace fixture {

namespace {
QString quoted(QString s) {
    // Backslashes are doubled before quotes, e.g. a'b\c becomes 'a''b\\c'.
    return "'" + s.replace("\\", "\\\\").replace("'", "''") + "'";
}
} // namespace

void staff(TestDb& db, const QString& id, const QString& password, const QString& bagian,
           const QString& konsolidasi, const QString& nama) {
    db.exec(
        QString("INSERT INTO petugas (petugasid, password, bagian, konsolidasi, nama) "
                "VALUES (%1, %2, %3, %4, %5)")
            .arg(quoted(id), quoted(password), quoted(bagian), quoted(konsolidasi), quoted(nama)));
}

void serverLogin(TestDb& db, const QString& id, const QString& branch) {
    const QString where = "FROM petugas WHERE petugasid = " + quoted(id);
    // A missing staff member is created with the password "rahasia-" and the id.
    if (db.scalar("SELECT COUNT(*) " + where).toInt() == 0)
        staff(db, id, "rahasia-" + id, "TABUNGAN", "YA", "Petugas " + id);
    const QString password = db.scalar("SELECT password " + where).toString();
    // IFNULL gives 0 on an empty trail, so every row the login adds is deleted.
    const QString last = db.scalar("SELECT IFNULL(MAX(id), 0) FROM jejakaudit").toString();
    routines::login(id, password, branch);
    // The tests count the trail rows of their own commands.
    db.exec("DELETE FROM jejakaudit WHERE id > " + last);
}

QString interestQuestion(TestDb& db) {
    static const char* const months[] = {"Januari",   "Februari", "Maret",    "April",
                                         "Mei",       "Juni",     "Juli",     "Agustus",
                                         "September", "Oktober",  "November", "Desember"};
    // Today is taken from the server's date.
    const QDate today = db.scalar("SELECT CURDATE()").toDate();
    QString text = QString("Proses Aplikasi Bunga bulan %1 %2.\n")
                       .arg(months[today.month() - 1])
                       .arg(today.year());
    // In a 30-day month, day 15 adds the not-end-of-month line; day 30 omits it.
    if (today.day() != today.daysInMonth())
        text += QString("Hari ini tanggal %1, bukan akhir bulan.\n").arg(today.day());
    return text + "Yakin akan melakukan Proses Aplikasi Bunga ?";
}

QString attack(TestDb& db, const QStringList& steps) {
    const DatabaseAlias workstation = Config::instance().bpr;
    QStringList wrong;
    {
        QSqlDatabase one = TestDb::addConnection("attacker", workstation);
        QSqlDatabase two = TestDb::addConnection("attacker2", workstation);
        if (!one.open() || !two.open())
            wrong << "no connection: " + one.lastError().text();
        // Each step reads "code statement", e.g. "0 SELECT 1" expects success. The prefix "admin:"
        // runs the statement on the root connection and ignores the code. "2:" runs it on the
        // second connection instead of the first.
        for (QString step : steps) {
            QSqlDatabase* on = &one;
            const bool admin = step.startsWith("admin:");
            if (admin)
                step = step.mid(6);
            else if (step.startsWith("2:")) {
                on = &two;
                step = step.mid(2);
            }
            const int code = step.section(' ', 0, 0).toInt();
            const QString statement = step.section(' ', 1);
            if (admin) {
                db.exec(statement);
                continue;
            }
            QSqlQuery q(*on);
            q.exec(statement);
            // With no error the native code is empty and reads 0.
            if (q.lastError().nativeErrorCode().toInt() != code)
                wrong << step + " ended with: " + q.lastError().text();
        }
        one.close();
        two.close();
    }
    QSqlDatabase::removeDatabase("attacker");
    QSqlDatabase::removeDatabase("attacker2");
    return wrong.join('\n');
}

namespace {
std::thread transactionOf(const DatabaseAlias& alias, const QStringList& statements, int holdMs,
                          std::promise<void>& begun) {
    // The promise is captured by reference and must outlive the thread. The fixed connection name
    // allows only one such thread at a time.
    return std::thread([alias, statements, holdMs, &begun] {
        {
            // The connection is created inside the thread that uses it, as Qt's SQL connections
            // require.
            QSqlDatabase db = TestDb::addConnection("other-workstation", alias);
            db.open();
            QSqlQuery q(db);
            q.exec("START TRANSACTION");
            for (const QString& statement : statements)
                q.exec(statement);
            // The promise is signalled after the statements but before COMMIT, so the caller acts
            // while the transaction is open for holdMs.
            begun.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            q.exec("COMMIT");
            db.close();
        }
        QSqlDatabase::removeDatabase("other-workstation");
    });
}
} // namespace

void linkCutRows() {
    // Each row pairs a link-cut point with whether the data is expected saved.
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("saved");
    QTest::newRow("before the server had it") << int(Connection::Cut::BeforeCommit) << false;
    QTest::newRow("after the server saved it") << int(Connection::Cut::AfterCommit) << true;
}

std::thread otherWorkstation(const QStringList& statements, int holdMs, std::promise<void>& begun) {
    return transactionOf(Config::instance().bpr, statements, holdMs, begun);
}

std::thread otherProgram(const QStringList& statements, int holdMs, std::promise<void>& begun) {
    // Root's alias carries the test database and connects through root's socket or port.
    DatabaseAlias admin = TestDb::admin(Config::instance().bpr);
    admin.database = Config::instance().bpr.database;
    return transactionOf(admin, statements, holdMs, begun);
}

} // namespace fixture
