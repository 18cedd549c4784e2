#include "accounts/uOtorisasi.h"
#include "accounts/ukartutab.h"
#include "core/config.h"
#include "core/guard.h"
#include "core/logincontext.h"
#include "data/connection.h"
#include "data/uDm.h"
#include "monthend/aplikasibunga.h"
#include "tests/accounts/deskfixture.h"
#include "tests/support/bankfixtures.h"
#include "tests/support/recordingcanvas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <signal.h>
#include <thread>
#include <utility>

// Two workstations on two nodes of a Galera cluster. Runs only when the configuration names
// a cluster (./run test --cluster).
namespace {

// The nominative view of the accounts for the interest application, each with an interest of
// 10 on its balance of 1,000, in the order they were opened: a first account, then those of
// manyAccountsHeld(). The server's month-end reads it, as the officer's list does.
const char* const manyAccounts = "select Cabang as cabang, rekening, saldo as SALDO, 10 as bunga, "
                                 "0 as adm, 0 as Pajak from tabungan order by Id";

// More rows than one replicated fragment holds.
const int accounts = 12000;

// Runs `action` in a thread of its own once `count`, a count read on the server `admin`
// reaches (as its administrator), is above zero, while the program waits for its month-end.
std::thread whenSeen(const DatabaseAlias& admin, const QString& count,
                     const std::function<void()>& action) {
    return std::thread([admin, count, action] {
        {
            QSqlDatabase db = TestDb::addConnection("watcher", admin);
            db.open();
            QSqlQuery q(db);
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 60000 &&
                   (!q.exec(count) || !q.next() || q.value(0).toInt() == 0))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            db.close();
        }
        QSqlDatabase::removeDatabase("watcher");
        action();
    });
}

// The month-end routine writing its rows, on the server at hand.
const char* const writing = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                            "'%tab_baris_bulan%' AND ID <> CONNECTION_ID()";
// A fragment of a long transaction replicated to the server at hand, its rows locked there.
const char* const fragmentArrived = "SELECT COUNT(*) FROM mysql.wsrep_streaming_log";

} // namespace

class TestCluster : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<DeskFixture> fx;
    DatabaseAlias cluster; // the nodes in their own order
    QString database;
    bool viewReplaced = false;

    // A connection of the test's own to node n (0, 1, 2), as root over the node's socket, that
    // waits for the other nodes' commits before it reads.
    QSqlDatabase node(int n) {
        const QString name = QString("node%1").arg(n);
        QSqlDatabase db =
            QSqlDatabase::contains(name)
                ? QSqlDatabase::database(name, false)
                : TestDb::addConnection(name, TestDb::admin(TestDb::node(cluster, n)));
        if (!db.isOpen() || !QSqlQuery(db).exec("SELECT 1")) {
            db.close();
            if (!db.open())
                qFatal("node %d: %s", n, qPrintable(db.lastError().text()));
            QSqlQuery(db).exec("SET SESSION wsrep_sync_wait=1");
        }
        return db;
    }
    QVariant scalar(int n, const QString& statement) {
        QSqlQuery q(node(n));
        if (!q.exec(statement) || !q.next())
            qFatal("node %d: %s in %s", n, qPrintable(q.lastError().text()), qPrintable(statement));
        return q.value(0);
    }
    // The program's workstation starts at node n.
    void workstationOn(int n) {
        QStringList hosts = cluster.hosts;
        std::rotate(hosts.begin(), hosts.begin() + n, hosts.end());
        Config::instance().bpr.hosts = hosts;
        Connection::instance().close();
    }
    // The accounts of manyAccounts after the first, each holding 1,000.
    void manyAccountsHeld(int count) {
        fx->db.exec(QString("INSERT INTO tabungan (Cabang, rekening, saldo) SELECT '101', "
                            "concat('101.09.', seq), 1000 FROM seq_1_to_%1")
                        .arg(count - 1));
    }
    int monthEndRows(int n) {
        return scalar(n, "SELECT COUNT(*) FROM trantab WHERE SumberDana = 'Proses Akhir Bulan'")
            .toInt();
    }
    // The list read from rows that stand in the database as its nominative view (the real view
    // again after the case).
    void openList(Query& list, const QString& statement) {
        QSqlQuery q(node(0));
        QVERIFY(q.exec("CREATE OR REPLACE VIEW vnomitab AS " + statement));
        viewReplaced = true;
        list.setSql({"select * from vnomitab"});
        list.open();
    }
    void apply(Query& list) {
        core::runCommand(
            [&] { monthend::applyInterest(list, monthend::serverMonth(), "KABAG", nullptr); });
    }
    // Another workstation's large commit on node n (another branch's, already authorized):
    // the other nodes are still applying it for a moment after it returns.
    void largeCommitOn(int n) {
        QSqlQuery q(node(n));
        QVERIFY(q.exec("INSERT INTO trantab (Cabang, rekening, sandi, debet, kredit, saldo, "
                       "SumberDana, Otorisasi) SELECT '102', '102000009', '01', 0, 1, seq, "
                       "'Setoran', 'T03' FROM seq_1_to_50000"));
    }

    // A transaction of the account 101000001 booked on node n at the time given; its id.
    int bookOn(int n, const QString& at, const QString& sandi) {
        QSqlQuery q(node(n));
        if (!q.exec(QString("INSERT INTO trantab (Cabang, rekening, tanggal, sandi, debet, kredit, "
                            "saldo, petugasid) VALUES ('101', '101000001', '%1', '%2', 0, 100.25, "
                            "100.25, 'TL101')")
                        .arg(at, sandi)))
            qFatal("node %d: %s", n, qPrintable(q.lastError().text()));
        return q.lastInsertId().toInt();
    }

  private slots:
    void initTestCase() {
        fx = std::make_unique<DeskFixture>("cluster");
        cluster = Config::instance().bpr;
        std::sort(cluster.hosts.begin(), cluster.hosts.end());
        database = cluster.database;
        Connection::instance().handle(); // connects, and learns what the server is
        if (cluster.hosts.size() < 3 || !Connection::instance().isCluster())
            QSKIP("not on a cluster of three nodes (./run test --cluster)");
    }
    void cleanupTestCase() {
        for (int n = 0; n < 3; ++n)
            QSqlDatabase::removeDatabase(QString("node%1").arg(n));
        fx.reset();
    }
    void init() {
        fx->db.reset();
        fx->dialogs.clear();
        fx->dialogs.answers.clear();
        LoginContext::instance().setUserId("T01");
        LoginContext::instance().setBranch("101");
        fixture::serverLogin(fx->db, "T01", "101");
    }
    void cleanup() {
        // The test's own connection again first: a case may have stopped its node.
        if (std::exchange(viewReplaced, false)) {
            fx->db.reconnect();
            fx->db.runScript("schema.sql");
        }
    }

    // Two officers on two nodes authorize the same transaction from lists read earlier: the
    // first stamp stays, and the second officer is told (or his commit is refused).
    void authorizeOnTwoNodes_data() {
        QTest::addColumn<bool>("oursFirst");
        QTest::newRow("the other node's officer first") << false;
        QTest::newRow("ours while the other's is still open") << true;
    }
    void authorizeOnTwoNodes() {
        QFETCH(bool, oursFirst);
        fixture::account(fx->db, "101000001", "Ani Lestari");
        const int id =
            fixture::transaction(fx->db, "101000001", "2009-03-16 10:00:00", 0, 100, 100, "BELUM");
        workstationOn(1);
        frmOtorisasi->refreshExecute();
        QCOMPARE(dm->qrytmp1->recordCount(), 1);
        QSqlQuery other(node(0));
        const QString stamp =
            QString("UPDATE trantab SET otorisasi='T02' WHERE id=%1 AND otorisasi='BELUM'").arg(id);
        if (oursFirst) {
            QVERIFY(other.exec("START TRANSACTION"));
            QVERIFY(other.exec(stamp));
            core::runCommand([] { frmOtorisasi->OtorisasiExecute(); });
            QCOMPARE(fx->dialogs.shown.size(), 0);
            QVERIFY(!other.exec("COMMIT"));
            QCOMPARE(other.lastError().nativeErrorCode(), QString("1213"));
            other.exec("ROLLBACK");
        } else {
            // Our node is still applying a large commit when the stamp comes: our update must
            // wait for the stamp rather than write over a row it has not yet seen.
            largeCommitOn(0);
            QVERIFY(other.exec(stamp));
            core::runCommand([] { frmOtorisasi->OtorisasiExecute(); });
            QCOMPARE(fx->dialogs.messages(),
                     QStringList{"Transaksi ini sudah diotorisasi oleh T02."});
        }
        const QString first = oursFirst ? "T01" : "T02";
        for (int n = 0; n < 3; ++n)
            QCOMPARE(
                scalar(n, QString("SELECT otorisasi FROM trantab WHERE id=%1").arg(id)).toString(),
                first);
        QCOMPARE(dm->qrytmp1->recordCount(), 0);
    }

    // A teller on node 1 posts a transaction that waits for authorization, just after a large
    // commit there; the officer's list, refreshed on node 2 at once, shows it.
    void listShowsAnotherNodesCommit() {
        fixture::account(fx->db, "101000001", "Ani Lestari");
        workstationOn(1);
        frmOtorisasi->refreshExecute();
        QCOMPARE(dm->qrytmp1->recordCount(), 0);
        largeCommitOn(0);
        QSqlQuery teller(node(0));
        QVERIFY(teller.exec("INSERT INTO trantab (Cabang, rekening, sandi, debet, kredit, saldo, "
                            "SumberDana, Otorisasi) VALUES ('101', '101000001', '01', 0, "
                            "250000.50, 250000.50, 'Setoran', 'BELUM')"));
        frmOtorisasi->refreshExecute();
        QCOMPARE(dm->qrytmp1->recordCount(), 1);
        QCOMPARE(dm->qrytmp1->fieldByName("kredit").asFloat(), 250000.50);
    }

    // A teller's deposit on node 2 meets the month-end running on node 1 on the same account:
    // the deposit waits for the month-end, both are kept, and the deposit's balance follows
    // the month-end's.
    void monthEndWhileTellerPosts() {
        fixture::account(fx->db, "101.01.1", "Ani Lestari", 1000);
        manyAccountsHeld(accounts);
        workstationOn(0);
        Query list("list");
        openList(list, manyAccounts);
        bool deposited = false;
        QString tellerError;
        const DatabaseAlias second = TestDb::node(cluster, 1);
        // The teller's program on node 2 reads the balance and books on it while the run writes,
        // once the run's first fragment holds its rows there.
        std::thread teller = whenSeen(TestDb::admin(second), fragmentArrived, [&, second] {
            {
                QSqlDatabase db = TestDb::addConnection("teller", TestDb::admin(second));
                db.open();
                QSqlQuery q(db);
                deposited =
                    q.exec("USE " + database) && q.exec("START TRANSACTION") &&
                    q.exec("SELECT saldo FROM tabungan WHERE rekening = '101.01.1' FOR UPDATE") &&
                    q.next() &&
                    q.exec(QString("INSERT INTO trantab (Cabang, rekening, sandi, debet, kredit, "
                                   "saldo, SumberDana) VALUES ('101', '101.01.1', '01', 0, 5000, "
                                   "%1 + 5000, 'Setoran')")
                               .arg(q.value(0).toString())) &&
                    q.exec("COMMIT");
                tellerError = q.lastError().text();
                db.close();
            }
            QSqlDatabase::removeDatabase("teller");
        });
        apply(list);
        teller.join();
        QCOMPARE(fx->dialogs.errors(), QStringList{});
        QVERIFY2(deposited, qPrintable(tellerError));
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(monthEndRows(n), accounts);
            QCOMPARE(scalar(n, "SELECT GROUP_CONCAT(CONCAT(sandi, ':', saldo) ORDER BY saldo) "
                               "FROM trantab WHERE rekening = '101.01.1'")
                         .toString(),
                     QString("31:1010.00,01:6010.00"));
            QCOMPARE(scalar(n, "SELECT saldo FROM tabungan WHERE rekening = '101.01.1'").toDouble(),
                     6010.0);
        }
    }

    // The officer's list is read on node 1, a teller deposits on node 2, the month-end runs on
    // node 1: the deposit stays in the balance on every node, and the rows chain from it.
    void depositOnAnotherNodeAfterTheList() {
        fixture::account(fx->db, "101.01.1", "Ani Lestari", 1000000.50);
        workstationOn(0);
        Query list("list");
        openList(list, "select '101' as cabang, '101.01.1' as rekening, 1000000.50 as SALDO, "
                       "4166.67 as bunga, 1000 as adm, 833.33 as Pajak");
        QSqlQuery teller(node(1));
        QVERIFY(teller.exec("START TRANSACTION"));
        QVERIFY(teller.exec(
            "SELECT saldo INTO @saldo FROM tabungan WHERE rekening = '101.01.1' FOR UPDATE"));
        // A second earlier than the month-end: ids of two nodes are not in time order.
        QVERIFY(teller.exec("INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, "
                            "kredit, saldo, SumberDana) VALUES ('101', NOW() - INTERVAL 1 "
                            "SECOND, '101.01.1', '01', 0, 500000.25, @saldo + 500000.25, "
                            "'Setoran')"));
        QVERIFY(teller.exec("COMMIT"));
        apply(list);
        QCOMPARE(fx->dialogs.errors(), QStringList{});
        const qint64 expected = 100000050 + 50000025 + (4167 - 1000 - 833) * 100;
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(
                std::llround(
                    scalar(n, "SELECT saldo FROM tabungan WHERE rekening = '101.01.1'").toDouble() *
                    100),
                expected);
            QSqlQuery rows(node(n));
            QVERIFY(rows.exec("SELECT debet, kredit, saldo FROM trantab WHERE rekening = "
                              "'101.01.1' ORDER BY tanggal, id"));
            qint64 balance = 100000050;
            int count = 0;
            while (rows.next()) {
                balance += std::llround(rows.value(1).toDouble() * 100) -
                           std::llround(rows.value(0).toDouble() * 100);
                QCOMPARE(std::llround(rows.value(2).toDouble() * 100), balance);
                ++count;
            }
            QCOMPARE(count, 4);
            QCOMPARE(balance, expected);
        }
    }

    // Rows booked on two nodes whose ids run against their times: the card's statement and the
    // passbook take them in time order, the state ends on the latest on every node, and a
    // teller on a third node who confirms after another node moved it is told.
    void passbookInTimeOrderAcrossNodes() {
        fixture::account(fx->db, "101000001", "Ani Lestari");
        const int late = bookOn(1, "2009-03-16 10:05:00", "02");
        const int early = bookOn(0, "2009-03-16 10:00:00", "01");
        const int next = bookOn(2, "2009-03-17 09:00:00", "03");
        QVERIFY(late < early);
        workstationOn(2);
        RecordingCanvas canvas;
        frmKartu->edrekening->setText("101000001");
        core::runCommand([] { frmKartu->edrekeningExit(); });
        QStringList codes;
        for (dm->qkartutab->first(); !dm->qkartutab->eof(); dm->qkartutab->next())
            codes << dm->qkartutab->fieldByName("sandi").asString();
        QCOMPARE(codes, (QStringList{"01", "02", "03"}));
        frmKartu->edbarisbaru->setText("1");
        core::runCommand([] { frmKartu->cetbarisbaruExecute(); });
        QCOMPARE(fx->dialogs.errors(), QStringList{});
        QCOMPARE(canvas.column(220), (QStringList{"165:01", "198:02", "231:03"}));
        for (int n = 0; n < 3; ++n)
            QCOMPARE(scalar(n, "SELECT CONCAT_WS('|', jalan, idterakhir, baris, petugasid) FROM "
                               "posisibuku")
                         .toString(),
                     QString("1|%1|4|T01").arg(next));

        bookOn(1, "2009-03-18 08:00:00", "04");
        canvas.clear();
        fx->dialogs.onConfirm = [&] {
            QSqlQuery other(node(0));
            QVERIFY(other.exec("UPDATE posisibuku SET jalan = jalan + 1, baris = 5, petugasid = "
                               "'T02' WHERE rekening = '101000001' AND jalan = 1"));
        };
        core::runCommand([] { frmKartu->cetbarisbaruExecute(); });
        fx->dialogs.onConfirm = nullptr;
        QCOMPARE(canvas.column(220), QStringList{"264:04"});
        QCOMPARE(fx->dialogs.messages().size(), 1);
        QVERIFY(fx->dialogs.messages().first().contains("oleh T02"));
        for (int n = 0; n < 3; ++n)
            QCOMPARE(scalar(n, "SELECT CONCAT_WS('|', jalan, baris, petugasid) FROM posisibuku")
                         .toString(),
                     QString("2|5|T02"));
    }

    // The node of the month-end dies while it writes: no node keeps a row of that run, and
    // the run again, now on another node, writes each row once.
    void nodeKilledDuringMonthEnd() {
        fixture::account(fx->db, "101.01.1", "Ani Lestari", 1000);
        manyAccountsHeld(accounts);
        workstationOn(0);
        Query list("list");
        openList(list, manyAccounts);
        const QString pidFile = scalar(0, "SELECT @@pid_file").toString();
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(file.readAll().trimmed().toInt());
        QVERIFY(pid > 0);
        std::thread killer = whenSeen(TestDb::admin(TestDb::node(cluster, 0)), writing,
                                      [pid] { ::kill(pid, SIGKILL); });
        apply(list);
        killer.join();
        QCOMPARE(fx->dialogs.errors().size(), 1);
        QSqlDatabase::database("node0", false).close();
        for (int n = 1; n < 3; ++n) {
            QCOMPARE(monthEndRows(n), 0);
            QCOMPARE(scalar(n, "SELECT COUNT(*) FROM aplikasibunga").toInt(), 0);
        }

        fx->dialogs.clear();
        apply(list);
        QCOMPARE(fx->dialogs.errors(), QStringList{});
        QProcess start;
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(QStringLiteral(TABUNGAN_SOURCE_DIR "/scripts/dbserver"), {"cluster", "start"});
        QVERIFY2(start.waitForFinished(300000) && start.exitCode() == 0,
                 start.readAll().constData());
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(monthEndRows(n), accounts);
            QCOMPARE(scalar(n, "SELECT COUNT(DISTINCT rekening) FROM trantab").toInt(), accounts);
        }
    }
};

QTEST_MAIN(TestCluster)
#include "tst_cluster.moc"
