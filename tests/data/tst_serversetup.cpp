#include "core/config.h"
#include "data/connection.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The private servers the suite runs on (the test server, or each node of the cluster), as
// scripts/dbserver and scripts/dbcluster set them up: root has a password of its own and comes
// in over the socket alone, the server does not run as the OS root, reads and writes files
// through SQL only in a folder of its own, and keeps an audit log; the files holding passwords
// are private; the workstation file logs in as tabungan.
class TestServerSetup : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestDb> db;
    DatabaseAlias suite; // the servers as the suite's workstation file names them

    // The server of the current row, as the program reaches it.
    DatabaseAlias server() {
        QFETCH(int, node);
        return node < 0 ? suite : TestDb::node(suite, node);
    }
    // Root's own connection to the server of the current row.
    QSqlDatabase root() {
        QFETCH(int, node);
        const QString name = QString("root%1").arg(node);
        if (QSqlDatabase::contains(name))
            return QSqlDatabase::database(name);
        QSqlDatabase db = TestDb::addConnection(name, TestDb::admin(server()));
        if (!db.open())
            qFatal("root: %s", qPrintable(db.lastError().text()));
        return db;
    }
    QString value(const QString& statement) {
        QSqlQuery q(root());
        if (!q.exec(statement) || !q.next())
            qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        return q.value(0).toString();
    }
    // The folder of the server's own files (the folder of its client.cnf).
    QString serverFolder() { return QFileInfo(value("SELECT @@pid_file")).absolutePath(); }
    static QString mode(const QString& path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0
                   ? QString::number(st.st_mode & 07777, 8)
                   : QString("missing");
    }

  private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>("serversetup");
        suite = Config::instance().bpr;
    }
    void cleanupTestCase() {
        for (const QString& name : QSqlDatabase::connectionNames())
            if (name.startsWith("root"))
                QSqlDatabase::removeDatabase(name);
        db.reset();
    }

    // Every row is one server: the test server, or a node of the cluster.
    void servers_data() {
        QTest::addColumn<int>("node");
        if (suite.hosts.isEmpty())
            QTest::newRow("test server") << -1;
        for (int n = 0; n < suite.hosts.size(); ++n)
            QTest::newRow(qPrintable(suite.hosts[n])) << n;
    }

    void rootOverTcpRefused_data() { servers_data(); }
    void rootOverTcpRefused() {
        DatabaseAlias tcp = TestDb::admin(server());
        tcp.socket.clear();
        tcp.host = "127.0.0.1";
        tcp.port = value("SELECT @@port").toInt();
        QFETCH(int, node);
        // Its own password, and the one earlier versions of the scripts gave it.
        for (const QString& password : {TestDb::admin(server()).password, QString("zlgcqc!")}) {
            tcp.password = password;
            const QString name = QString("tcp-root%1").arg(node);
            {
                QSqlDatabase db = TestDb::addConnection(name, tcp);
                QVERIFY2(!db.open(), "root logged in over TCP");
                QVERIFY2(db.lastError().text().contains("Access denied"),
                         qPrintable(db.lastError().text()));
            }
            QSqlDatabase::removeDatabase(name);
        }
    }

    void serverUser_data() { servers_data(); }
    void serverUser() {
        QFile pid(value("SELECT @@pid_file"));
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const QFileInfo process("/proc/" + QString::fromLatin1(pid.readAll().trimmed()));
        QVERIFY(process.exists());
        if (::getuid() == 0)
            QVERIFY2(process.ownerId() != 0, "the server runs as root");
        else
            QCOMPARE(process.ownerId(), ::getuid());
    }

    void filesOnlyInItsFolder_data() { servers_data(); }
    void filesOnlyInItsFolder() {
        const QString folder = serverFolder() + "/files";
        QCOMPARE(QDir(value("SELECT @@secure_file_priv")).absolutePath(), folder);
        QCOMPARE(mode(folder), QString("700"));
        QSqlQuery q(root());
        QVERIFY(!q.exec("SELECT 1 INTO DUMPFILE '" + QDir::tempPath() + "/tabungan-dump-" +
                        QString::number(::getpid()) + "'"));
        QVERIFY2(q.lastError().text().contains("secure-file-priv"),
                 qPrintable(q.lastError().text()));
    }

    // Tables only in the data folder, no client's file read by the server.
    void hardened_data() { servers_data(); }
    void hardened() {
        QCOMPARE(value("SELECT @@have_symlink"), QString("DISABLED"));
        QCOMPARE(value("SELECT @@local_infile"), QString("0"));
    }

    // Root's password, the account's and the state transfers' (my.cnf of a node): mode 0600.
    void passwordFilesPrivate_data() { servers_data(); }
    void passwordFilesPrivate() {
        QStringList files{Config::instance().path(), serverFolder() + "/client.cnf"};
        for (const QString& folder :
             {QFileInfo(Config::instance().path()).absolutePath(), serverFolder()})
            for (const QString& name :
                 QDir(folder).entryList({"*.password", "my.cnf", "tabungan-account.ini"}))
                files << folder + "/" + name;
        QVERIFY(files.size() >= 4);
        for (const QString& file : files)
            QVERIFY2(mode(file) == "600", qPrintable(file + " mode " + mode(file)));
    }

    // The demo bank made at a moment of the morning: none of its rows lies after that moment
    // (a month-end then writes at "now" after every row), and every balance chains in time
    // order.
    void demoBankEndsAtItsMoment() {
        const QString moment = "2026-03-02 09:30:00";
        QProcess gen;
        gen.start(DEMOGEN, {"--now", moment});
        QVERIFY(gen.waitForFinished(120000));
        QCOMPARE(gen.exitCode(), 0);
        db->reset();
        db->runSql(QString::fromUtf8(gen.readAllStandardOutput()));
        db->exec("SET autocommit = 1");
        const QString at = "'" + moment + "'";
        QVERIFY(
            db->scalar("SELECT COUNT(*) FROM trantab WHERE tanggal >= DATE(" + at + ")").toInt() >
            0);
        const QList<std::pair<QString, QString>> faults{
            {"transaction after the moment", "SELECT COUNT(*) FROM trantab WHERE tanggal > " + at},
            {"authorized after the moment",
             "SELECT COUNT(*) FROM trantab WHERE TglOtorisasi > " + at},
            {"account opened or authorized after the moment",
             "SELECT COUNT(*) FROM tabungan WHERE Tanggal > " + at + " OR TanggallOtorisasi > " +
                 at},
            {"balance that does not chain in time order",
             "SELECT COUNT(*) FROM (SELECT saldo, kredit, debet, tanggal, LAG(saldo) OVER w AS "
             "sebelum, LAG(tanggal) OVER w AS waktusebelum FROM trantab WINDOW w AS (PARTITION "
             "BY rekening ORDER BY id)) x WHERE saldo <> sebelum + kredit - debet OR "
             "waktusebelum > tanggal"},
            {"stored balance other than the last row's",
             "SELECT COUNT(*) FROM tabungan t WHERE t.saldo <> (SELECT saldo FROM trantab WHERE "
             "rekening = t.rekening ORDER BY id DESC LIMIT 1)"}};
        for (const auto& [fault, statement] : faults)
            QVERIFY2(db->scalar(statement).toInt() == 0, qPrintable(fault));
        db->reset();
    }

    void workstationNamesTheAccount() { QCOMPARE(suite.user, QString("tabungan")); }

    // The account's connections and every statement that writes the bank's tables reach the
    // server's audit log, which only the server's user reads.
    void audited_data() { servers_data(); }
    void audited() {
        const QString log = value("SELECT @@server_audit_file_path");
        QVERIFY2(log.startsWith(serverFolder() + "/audit/"), qPrintable(log));
        QFETCH(int, node);
        Config::instance().bpr = server();
        Connection::instance().close();
        Connection::instance().handle();
        QVERIFY(Connection::instance().isOpen());
        Config::instance().bpr = suite;
        Connection::instance().close();
        const QString mark = QString::number(::getpid() * 10 + node + 1);
        const QStringList tables{"trantab", "harian", "tabungan", "protab", "petugas"};
        for (const QString& table : tables)
            QVERIFY(QSqlQuery(root()).exec("DELETE FROM " + table + " WHERE " + mark + " = 0"));
        // The plugin writes a statement's line after the client has its answer.
        const auto logged = [&log](const QString& pattern) {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) &&
                   QString::fromUtf8(file.readAll()).contains(QRegularExpression(pattern));
        };
        QTRY_VERIFY(logged(",tabungan,[^,]*,[0-9]+,0,CONNECT,"));
        for (const QString& table : tables)
            QTRY_VERIFY2(logged(QRegularExpression::escape("DELETE FROM " + table + " WHERE " +
                                                           mark + " = 0")),
                         qPrintable(table));
        QCOMPARE(mode(log), QString("600"));
    }
};

QTEST_MAIN(TestServerSetup)
#include "tst_serversetup.moc"
