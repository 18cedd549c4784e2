#include "core/guard.h"
#include "data/uDm.h"
#include "tests/support/fakes.h"
#include "tests/support/testdb.h"

#include <QProcess>
#include <QTest>
#include <memory>

namespace {

// The private server of this checkout, stopped and started as an operator would.
void dbserver(const QString& command) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TABUNGAN_SOURCE_DIR "/scripts/dbserver"), {command});
    QVERIFY2(process.waitForFinished(120000), "dbserver did not finish");
    QVERIFY2(process.exitCode() == 0, process.readAll().constData());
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
        // The client library's own words ("Lost connection ...", "Can't connect ...").
        for (const QString& text : dialogs.errors())
            QVERIFY2(text.contains("connect", Qt::CaseInsensitive), qPrintable(text));

        dbserver("start");
        core::runCommand(lookUp);
        QCOMPARE(dialogs.errors().size(), 2);
    }
};

QTEST_MAIN(TestReliability)
#include "tst_reliability.moc"
