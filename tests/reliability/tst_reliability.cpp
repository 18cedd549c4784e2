#include "core/config.h"
#include "core/guard.h"
#include "daily/laporanharian.h"
#include "daily/urekaptab.h"
#include "data/uDm.h"
#include "monthend/aplikasibunga.h"
#include "reports/localtable.h"
#include "tests/support/bankfixtures.h"
#include "tests/support/fakes.h"
#include "tests/support/reportfakes.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <csignal>
#include <memory>
#include <thread>

namespace {

// The folder of the test server: its workstation file lies in it.
QString serverHome() {
    return QFileInfo(Config::defaultPath()).absolutePath();
}

// The tests' private server, stopped and started as an operator would.
void dbserver(const QString& command) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TABUNGAN_SOURCE_DIR "/scripts/dbserver"),
                  {"--home", serverHome(), command});
    QVERIFY2(process.waitForFinished(120000), "dbserver did not finish");
    QVERIFY2(process.exitCode() == 0, process.readAll().constData());
}

// Kills the server (as a power cut would) a while after it is called, from another thread:
// the command under test runs on this one and is waiting for the server at that moment.
std::thread killServerAfter(int milliseconds) {
    return std::thread([milliseconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        QFile pidFile(serverHome() + "/mysql/mysqld.pid");
        if (pidFile.open(QIODevice::ReadOnly))
            ::kill(static_cast<pid_t>(pidFile.readAll().trimmed().toLongLong()), SIGKILL);
    });
}

} // namespace

class TestReliability : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestDb> db;
    std::unique_ptr<Tdm> module;

  private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>("reliability");
        module = std::make_unique<Tdm>();
        dm = module.get();
    }
    void cleanupTestCase() {
        dm = nullptr;
        module.reset();
        db.reset();
    }

    // The server goes away while the program runs and comes back: the command that meets the
    // outage shows the server's error, and the next command works without a restart.
    void serverStopsAndComesBack() {
        if (Config::instance().bpr.hosts.size() > 1)
            QSKIP("stops the single server; the cluster has its own node test (tst_cluster)");
        RecordingDialogs dialogs;
        fixture::staff(*db, "T01", "pw", "TABUNGAN", "YA", "Ani");
        auto lookUp = [] {
            Query* q = dm->qcaripetugas;
            q->close();
            q->setParam(0, "T01");
            q->open();
            QCOMPARE(q->fieldByName("nama").asString(), QString("Ani"));
        };
        core::runCommand(lookUp);
        QVERIFY(dialogs.errors().isEmpty());

        dbserver("stop");
        core::runCommand(lookUp);
        QCOMPARE(dialogs.errors().size(), 1);
        core::runCommand(lookUp); // still down: tries again, reports again
        QCOMPARE(dialogs.errors().size(), 2);
        // The client library's own words ("Lost connection ...", "Server has gone away" over
        // the socket, "Can't connect ...").
        for (const QString& text : dialogs.errors())
            QVERIFY2(text.contains("connect", Qt::CaseInsensitive) ||
                         text.contains("gone away", Qt::CaseInsensitive),
                     qPrintable(text));

        dbserver("start");
        core::runCommand(lookUp);
        QCOMPARE(dialogs.errors().size(), 2);
        db->reconnect();
    }

    // The server dies in the middle of the interest application: after it is back, trantab
    // holds none of that run's rows, and a second run writes each row once.
    void serverKilledDuringInterestApplication() {
        if (Config::instance().bpr.hosts.size() > 1)
            QSKIP("stops the single server; the cluster has its own node test (tst_cluster)");
        RecordingDialogs dialogs;
        db->reset();
        // After the restart the program logs in again by itself.
        fixture::serverLogin(*db, "T01", "101");
        db->exec("INSERT INTO protab (ProdukID, SukuBunga, Adm, caraperhitungan, MinimalBunga) "
                 "VALUES ('P1', 12, 1000, 'STP', 0)");
        for (int i = 1; i <= 6; ++i)
            fixture::account(*db, QString("101.A%1").arg(i), QString("Nasabah %1").arg(i), 1000000);
        // The fourth account's interest row waits long enough for the server to be killed.
        db->exec("CREATE TRIGGER slow_interest BEFORE INSERT ON trantab FOR EACH ROW "
                 "IF NEW.rekening = '101.A4' AND NEW.sandi = '31' THEN DO SLEEP(5); END IF");
        const int before = db->count("trantab");
        dm->qnomiK->close();
        dm->qnomiK->open();
        QCOMPARE(dm->qnomiK->recordCount(), 6);

        std::thread killer = killServerAfter(1000);
        core::runCommand(
            [] { monthend::applyInterest(*dm->qnomiK, monthend::serverMonth(), "T01", nullptr); });
        killer.join();
        QCOMPARE(dialogs.errors().size(), 1);

        dbserver("start");
        db->reconnect();
        QCOMPARE(db->count("trantab"), before);
        db->exec("DROP TRIGGER slow_interest");
        dialogs.clear();
        core::runCommand(
            [] { monthend::applyInterest(*dm->qnomiK, monthend::serverMonth(), "T01", nullptr); });
        QVERIFY(dialogs.errors().isEmpty());
        QCOMPARE(db->count("trantab"), before + 12); // interest and fee for each of six
        QCOMPARE(db->scalar("SELECT COUNT(DISTINCT rekening, sandi) FROM trantab").toInt(), 12);
    }

    // A fault of the local store stops a report command with one error box and no report; the
    // same command works again once the cause is gone.
    void localStoreFaults_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("table held exclusively elsewhere") << "locked";
        QTest::newRow("store folder missing") << "missing";
        QTest::newRow("staging file is not a table") << "garbage";
    }
    void localStoreFaults() {
        QFETCH(QString, fault);
        RecordingDialogs dialogs;
        RecordingReportEngine engine;
        FakeLoginContext context("T01", "101");
        LocalTable tbtran("tran.db");
        const QString store = Config::instance().localStore;
        const QString file = QDir(store).filePath("tran.db");
        QFile::copy(file, file + ".good");

        // Another holder of the table: its own connection with an exclusive lock, the way a
        // report tool still reading it would hold it.
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
        if (fault == "locked") {
            holder.setDatabaseName(file);
            QVERIFY(holder.open());
            QSqlQuery(holder).exec("PRAGMA locking_mode=EXCLUSIVE");
            QVERIFY(QSqlQuery(holder).exec("BEGIN EXCLUSIVE"));
        } else if (fault == "missing") {
            Config::instance().localStore = store + "/not-there";
        } else {
            QFile garbage(file);
            QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
            garbage.write(QByteArray(4096, 'x'));
        }

        core::runCommand([&] { daily::MenuItem2Click(tbtran); });
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY(engine.calls.isEmpty());                       // no report shown
        QVERIFY(dialogs.errors().first().contains("tran.db")); // says which table

        // The cause goes away.
        if (holder.isOpen()) {
            QSqlQuery(holder).exec("ROLLBACK");
            holder.close();
        }
        Config::instance().localStore = store;
        if (fault == "garbage") {
            QFile::remove(file);
            QFile::copy(file + ".good", file);
        }
        core::runCommand([&] { daily::MenuItem2Click(tbtran); });
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY(!engine.calls.isEmpty());
        QFile::remove(file + ".good");
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
    }

    // The same for the posting of the daily recap into harian.
    void serverKilledDuringPosting() {
        if (Config::instance().bpr.hosts.size() > 1)
            QSKIP("stops the single server; the cluster has its own node test (tst_cluster)");
        RecordingDialogs dialogs;
        FakeLoginContext context("T01", "101");
        db->reset();
        fixture::serverLogin(*db, "T01", "101");
        db->exec("INSERT INTO protab (ProdukID, rekbb) VALUES ('P1','201.01'), ('P2','201.02'), "
                 "('P3','201.03')");
        db->exec("INSERT INTO rekkas (cabang, rekening) VALUES ('101', '101.01')");
        const QString today = QDate::currentDate().toString(Qt::ISODate) + " 10:00:00";
        for (int i = 1; i <= 3; ++i) {
            const QString rekening = QString("101.P%1").arg(i);
            fixture::account(*db, rekening, "Nasabah", 0);
            db->exec(QString("UPDATE tabungan SET ProdukID='P%1' WHERE rekening='%2'")
                         .arg(i)
                         .arg(rekening));
            fixture::transaction(*db, rekening, today, 0, 1000 * i, 1000 * i);
        }
        // The cash line, after the three product lines, waits for the kill.
        db->exec("CREATE TRIGGER slow_posting BEFORE INSERT ON harian FOR EACH ROW "
                 "IF NEW.kode = '101.01' THEN DO SLEEP(5); END IF");
        Tfrmrekaptab window;
        window.batalExecute();
        QCOMPARE(dm->qRT->recordCount(), 4);
        dialogs.answers = {true};

        std::thread killer = killServerAfter(1000);
        window.PostExecute();
        killer.join();
        // No server answers: neither posted nor failed can be said.
        QCOMPARE(dialogs.messages(),
                 QStringList{"Koneksi ke server database terputus saat menyimpan, dan belum "
                             "dapat dipastikan apakah sudah tersimpan. Periksa datanya sebelum "
                             "menjalankan perintah ini lagi."});

        dbserver("start");
        db->reconnect();
        QCOMPARE(db->count("harian"), 0);
        db->exec("DROP TRIGGER slow_posting");
        dialogs.clear();
        dialogs.answers = {true};
        window.batalExecute();
        window.PostExecute();
        QCOMPARE(db->count("harian"), 4);
        QCOMPARE(db->scalar("SELECT COUNT(DISTINCT kode) FROM harian").toInt(), 4);
    }
};

QTEST_MAIN(TestReliability)
#include "tst_reliability.moc"
