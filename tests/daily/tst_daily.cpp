/*
 * Tests the three daily savings reports and the daily recap window, with its printing and posting,
 * against a test database. Recording fakes stand in for the dialogs, window host, login context,
 * clock and report engine. The data module dm, the recap window frmrekaptab and the staging table
 * tbtran are made once in initTestCase and shared by every test. init runs before each test and
 * data row: it reloads the fixture bank and the transactions of 14 July 2025, logs in TL101 at
 * branch 101 at 16:45 and resets the date settings. A report command stages rows in tran.db and
 * drives four report-engine calls; batalExecute reads the recap into dm->qRT, cetakExecute stages
 * rekaptab.db and prints, and PostExecute writes ledger lines to harian, a claim to postingharian
 * and a trail row to jejakaudit.
 */
#include "core/config.h"
#include "core/formats.h"
#include "core/guard.h"
#include "core/windowhost.h"
#include "daily/laporanharian.h"
#include "daily/urekaptab.h"
#include "data/connection.h"
#include "data/uDm.h"
#include "reports/localtable.h"
#include "reports/refill.h"
#include "reports/stagingtables.h"
#include "tests/support/fakes.h"
#include "tests/support/reportfakes.h"
#include "tests/support/testdb.h"
#include "widgets/datasetmodel.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The day of the fixed clock set in initTestCase and init; transactions default to it.
const QString today = QStringLiteral("2025-07-14");

// Head office 101 and branches 201, 301: one customer and account per branch (101 has two),
// two products, cash and inter-office ledger accounts.
void loadBank(TestDb& db) {
    // Each product names its ledger account in rekbb.
    db.exec("INSERT INTO protab (ProdukID, NamaProduk, rekbb) VALUES "
            "('TABUNGANKU', 'TabunganKu', '201.01'), ('SIMPEDES', 'Simpedes', '201.02')");
    db.exec("INSERT INTO perkiraan (kode, perkiraan) VALUES ('201.01', 'Tabungan TabunganKu'), "
            "('201.02', 'Tabungan Simpanan Pedesaan'), ('101.01.101', 'Kas Kantor Pusat'), "
            "('101.01.301', 'Kas Cabang 301')");
    // One cash account per branch; 201's account has no name in perkiraan.
    db.exec("INSERT INTO rekkas (cabang, rekening) VALUES ('101', '101.01.101'), "
            "('201', '101.01.201'), ('301', '101.01.301')");
    // Inter-office accounts for each ordered pair of branches. The akac and akpc of 201 towards
    // 101 differ from those of 101 towards 201.
    db.exec("INSERT INTO refak (cabang, tujuan, akac, akpc) VALUES "
            "('101', '201', 'AKA.101.201', 'AKP.101.201'), "
            "('101', '301', 'AKA.101.301', 'AKP.101.301'), "
            "('201', '101', 'AKA.201.101', 'AKP.201.101'), "
            "('301', '101', 'AKA.301.101', 'AKP.301.101')");
    db.exec("INSERT INTO pin (pinid, nama, cabang) VALUES ('P1', 'Ani Lestari', '101'), "
            "('P2', 'Budi Santoso', '101'), ('P3', 'Citra Dewi', '201'), "
            "('P4', 'Dedi Kurnia', '301')");
    // Each account's Cabang is the branch it belongs to, which may differ from the branch where a
    // transaction is booked.
    db.exec("INSERT INTO tabungan (rekening, PinID, ProdukID, Cabang) VALUES "
            "('101-0001', 'P1', 'TABUNGANKU', '101'), ('101-0002', 'P2', 'SIMPEDES', '101'), "
            "('201-0001', 'P3', 'TABUNGANKU', '201'), ('301-0001', 'P4', 'SIMPEDES', '301')");
}

// Inserts one transaction at 09:15 on the given day, not yet authorised ("BELUM"), by teller "TL"
// plus the booking branch. The amounts go into the SQL unquoted, so they must be numeric literals
// such as "3000000000.50".
void transaction(TestDb& db, const QString& cabang, const QString& rekening, const QString& sandi,
                 const QString& debet, const QString& kredit, const QString& day = today) {
    // The multi-argument arg() fills %1 to %6 in one pass, so %1 gives the branch both as Cabang
    // and inside the teller's id.
    db.exec(QString("INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                    "petugasid, Otorisasi) VALUES ('%1', '%2 09:15:00', '%3', '%4', %5, %6, "
                    "'TL%1', 'BELUM')")
                .arg(cabang, day, rekening, sandi, debet, kredit));
}

// Today's transactions of the fixture bank.
void loadDay(TestDb& db) {
    transaction(db, "101", "101-0001", "01", "0", "1000000");
    transaction(db, "101", "101-0002", "02", "250000", "0");
    transaction(db, "201", "101-0001", "01", "0", "500000"); // booked at 201 on an account of 101
    transaction(db, "101", "201-0001", "01", "0", "300000");
    transaction(db, "101", "301-0001", "02", "120000", "0");
    transaction(db, "301", "301-0001", "01", "0", "40000");
    // The day before: no report or recap of today may show it.
    transaction(db, "101", "101-0001", "01", "0", "77", "2025-07-13");
}

// Formats with two fixed decimals, then removes a trailing run of zeros together with the dot
// before it. So 1000000 gives "1000000", 0.5 gives "0.5", and 1234.56 stays "1234.56". Recap,
// staging and ledger thus give the same text for equal amounts.
QString number(double value) {
    return QString::number(value, 'f', 2).remove(QRegularExpression("\\.?0+$"));
}

// The recap lines as "cabang|tujuan|kode|debet|kredit".
QStringList recapLines() {
    // One line per row of dm->qRT, in the order the query holds them.
    QStringList lines;
    Query* rt = dm->qRT;
    for (int r = 0; r < rt->recordCount(); ++r)
        lines << QStringList{rt->fieldAt(r, "cabang").value().toString(),
                             rt->fieldAt(r, "tujuan").value().toString(),
                             rt->fieldAt(r, "kode").value().toString(),
                             number(rt->fieldAt(r, "debet").asFloat()),
                             number(rt->fieldAt(r, "kredit").asFloat())}
                     .join('|');
    return lines;
}

using Command = std::function<void(LocalTable&)>;

} // namespace

class TestDaily : public QObject {
    Q_OBJECT
  private:
    // Held as pointers, so initTestCase can build them once and cleanupTestCase can destroy them
    // in a set order.
    std::unique_ptr<TestDb> db;
    std::unique_ptr<RecordingDialogs> dialogs;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<FakeLoginContext> context;
    // The desk's user is `user`, logged in on the server at the desk's branch (the fixture's
    // staff have the consolidation right, so a recap of another branch posts too).
    void workAs(const QString& user) {
        context->user = user;
        fixture::serverLogin(*db, user, context->cabang);
    }
    // Set back to 14 July 2025 at 16:45 by init, so a test may move it freely.
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<RecordingReportEngine> engine;
    // The staging table tran.db that the report commands fill, shared by every test.
    std::unique_ptr<LocalTable> tbtran;

    // Maps the handler names of the data rows to the three commands; any other name gives
    // tacExecute.
    static Command command(const QString& name) {
        if (name == "MenuItem2Click")
            return daily::MenuItem2Click;
        if (name == "MenuItem7Click")
            return daily::MenuItem7Click;
        return daily::tacExecute;
    }

    void recreateTran(const QList<FieldDef>& fields) {
        // Closed first so its file can be removed and made again.
        tbtran->close();
        QFile::remove(QDir(db->storeFolder()).filePath("tran.db"));
        // A temporary LocalTable builds the new file; tbtran itself stays closed here.
        LocalTable("tran.db").createIfMissing(fields);
    }

  private slots:
    // Runs once and sets up the locale, the database, the report folder, the fakes and the shared
    // globals. dm is made before the window, whose grid shows dm->qRT.
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        db = std::make_unique<TestDb>("daily");
        // Report files are read from the source tree's reports/files folder.
        Config::instance().reportFolder = QStringLiteral(TABUNGAN_SOURCE_DIR "/reports/files");
        dialogs = std::make_unique<RecordingDialogs>();
        host = std::make_unique<RecordingHost>();
        context = std::make_unique<FakeLoginContext>("TL101", "101");
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2025, 7, 14), QTime(16, 45)));
        engine = std::make_unique<RecordingReportEngine>();
        dm = new Tdm;
        frmrekaptab = new Tfrmrekaptab;
        tbtran = std::make_unique<LocalTable>("tran.db");
    }
    // Tears down in reverse order: the staging table and the window go before dm, and the database
    // goes last. The globals are set to null so nothing points at freed objects.
    void cleanupTestCase() {
        tbtran.reset();
        delete frmrekaptab;
        frmrekaptab = nullptr;
        delete dm;
        dm = nullptr;
        engine.reset();
        clock.reset();
        context.reset();
        host.reset();
        dialogs.reset();
        db.reset();
    }
    // Runs before every test and every data row. Each one therefore starts from the same bank,
    // day, branch, user, clock, answers and date settings, with the recap window hidden.
    void init() {
        db->reset();
        loadBank(*db);
        loadDay(*db);
        dialogs->clear();
        engine->clear();
        context->cabang = "101";
        workAs("TL101");
        clock->at = QDateTime(QDate(2025, 7, 14), QTime(16, 45));
        // With no answers queued, the questions go on as if answered Yes, as the postings here
        // without answers show.
        dialogs->answers.clear();
        core::DateSettings::resetToLocale();
        frmrekaptab->hide();
    }

    // ---- The three daily reports

    void dailyReports_data() {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("staged"); // rekening|cabang, sorted
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("dayKeyDates");
        // The report files and window titles that each command must hand to the engine.
        const QString cabang = "c:\\vidazuravu\\tabcabT.rpt";
        const QString konsolidasi = "c:\\vidazuravu\\tabcabTK.rpt";
        const QString antar = "c:\\vidazuravu\\tactab.rpt";
        const QString cabangTitle = "BPR KORVENA TRANSAKSI TABUNGAN CABANG";
        const QString konsolidasiTitle = "BPR KORVENA TRANSAKSI TABUNGAN KONSOLIDASI";
        const QString antarTitle = "BPR KORVENA TRANSAKSI TABUNGAN ANTAR CABANG";
        // The branch report lists what was booked at the branch. 101 booked four of today's six
        // transactions, including those on accounts of 201 and 301, but not the one 201 booked on
        // 101-0001. The cabang column stays empty.
        QTest::newRow("branch 101: not the one booked at 201")
            << "MenuItem2Click"
            << "101" << QStringList{"101-0001|", "101-0002|", "201-0001|", "301-0001|"} << cabang
            << cabangTitle << true;
        QTest::newRow("branch 201: the one it booked on an account of 101")
            << "MenuItem2Click"
            << "201" << QStringList{"101-0001|"} << cabang << cabangTitle << true;
        // All branches: all six of today's transactions, two on 101-0001 and two on 301-0001,
        // while the day before is left out. This command leaves the date settings alone.
        QTest::newRow("all branches") << "MenuItem7Click"
                                      << "101" << QStringList{"101-0001|", "101-0001|", "101-0002|",
                                                              "201-0001|", "301-0001|", "301-0001|"}
                                      << konsolidasi << konsolidasiTitle << false;
        // Inter-branch for 101: accounts of 101 booked elsewhere, staged with the booking branch
        // 201.
        QTest::newRow("inter-branch, customers of 101: booked at 201")
            << "tacExecute"
            << "101" << QStringList{"101-0001|201"} << antar << antarTitle << true;
        // For 201: its account 201-0001, booked at 101.
        QTest::newRow("inter-branch, customers of 201: booked at 101")
            << "tacExecute"
            << "201" << QStringList{"201-0001|101"} << antar << antarTitle << true;
        // A branch code with quotes matches no branch, stages nothing and raises no error.
        QTest::newRow("inter-branch, branch code with quotes is matched as typed")
            << "tacExecute"
            << "101\" or \"1\"=\"1" << QStringList{} << antar << antarTitle << true;
    }
    void dailyReports() {
        QFETCH(QString, handler);
        QFETCH(QString, branch);
        QFETCH(QStringList, staged);
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(bool, dayKeyDates);
        // An account without customer and a transaction without account are listed nowhere.
        db->exec("INSERT INTO tabungan (rekening, PinID, ProdukID, Cabang) VALUES "
                 "('101-0009', 'P404', 'TABUNGANKU', '101')");
        // P404 is no customer, so 101-0009 has no name to join.
        transaction(*db, "201", "101-0009", "01", "0", "5");
        // 101-0404 is no account at all.
        transaction(*db, "201", "101-0404", "01", "0", "6");
        // Taken before the command, under the locale format that init set.
        const QString regional = core::formatShortDate(QDate(2025, 7, 14));
        context->cabang = branch;

        // Errors thrown by the command are caught and shown as error boxes, which the next check
        // would list.
        core::runCommand([&] { command(handler)(*tbtran); });

        QVERIFY2(dialogs->shown.isEmpty(), qPrintable(dialogs->errors().join(' ')));
        // The command closes the staging table when it is done.
        QVERIFY(!tbtran->isOpen());
        QStringList rows;
        // Rows as "rekening|cabang", sorted, since the staging order is not checked here.
        for (const QVariantList& row : stagedRows("tran.db", {"rekening", "cabang"}))
            rows << row[0].toString() + '|' + row[1].toString();
        rows.sort();
        QCOMPARE(rows, staged);
        // In this order: the engine is opened, then a print job with the report file, output goes
        // to a window with its title, and the job starts.
        QCOMPARE(engine->names(), (QStringList{"PEOpenEngine", "PEOpenPrintJob", "PEOutputToWindow",
                                               "PEStartPrintJob"}));
        QCOMPARE(engine->calls[1].args[0].toString(), file);
        QCOMPARE(engine->calls[2].args[1].toString(), title);
        // The program-wide date settings: changed for good, or left alone.
        QCOMPARE(core::formatShortDate(QDate(2025, 7, 14)),
                 dayKeyDates ? QString("2025-07-14") : regional);
        // Makes sure the locale format differs from the day key, or the check above could not tell
        // the two cases apart.
        QVERIFY(regional != "2025-07-14");
    }

    // 201's report holds only its one transaction. The name comes from the customer of 101-0001,
    // the teller TL201 comes from the booking branch, and the branch column is null.
    void rowValuesAreCopied() {
        context->cabang = "201";
        daily::MenuItem2Click(*tbtran);
        QCOMPARE(stagedRows("tran.db", {"rekening", "nama", "debet", "kredit", "sandi", "petugasid",
                                        "otorisasi", "cabang"}),
                 (QList<QVariantList>{
                     {"101-0001", "Ani Lestari", 0.0, 500000.0, "01", "TL201", "BELUM", {}}}));
        // The printout shows the amount with Indonesian grouping.
        QVERIFY(engine->rendered[0].contains("Ani Lestari"));
        QVERIFY(engine->rendered[0].contains("500.000"));
    }

    // Two ways of building today's day key give the same text. The second is read after switching
    // to the day-key format, which the next init resets.
    void dayKeysAgree() {
        QCOMPARE(daily::dayKeyFromParts(), today);
        core::DateSettings::useDayKeyFormat();
        QCOMPARE(daily::dayKeyFromDateFormat(), today);
    }

    void dayWithoutTransactionsStillShowsTheReport_data() {
        QTest::addColumn<QString>("handler");
        QTest::newRow("branch") << "MenuItem2Click";
        QTest::newRow("all branches") << "MenuItem7Click";
        QTest::newRow("inter-branch") << "tacExecute";
    }
    void dayWithoutTransactionsStillShowsTheReport() {
        QFETCH(QString, handler);
        // Leaves six staged rows that the command below must remove.
        daily::MenuItem7Click(*tbtran); // rows of an earlier report
        engine->clear();
        // A day with no transactions: nothing is staged, yet there are four engine calls and a
        // report saying "Tidak ada transaksi".
        clock->at = QDateTime(QDate(2025, 7, 20), QTime(8, 0));
        core::runCommand([&] { command(handler)(*tbtran); });
        // Set back here as well as in init.
        clock->at = QDateTime(QDate(2025, 7, 14), QTime(16, 45));
        QVERIFY(dialogs->shown.isEmpty());
        QCOMPARE(stagedRows("tran.db", {"rekening"}).size(), 0);
        QCOMPARE(engine->names().size(), 4);
        QVERIFY(engine->rendered[0].contains("Tidak ada transaksi"));
    }

    // The second run empties the table first, so the six rows of all branches give way to 301's
    // one row.
    void secondRunLeavesOnlyItsRows() {
        daily::MenuItem7Click(*tbtran);
        QCOMPARE(stagedRows("tran.db", {"rekening"}).size(), 6);
        context->cabang = "301";
        daily::MenuItem2Click(*tbtran);
        QCOMPARE(stagedRows("tran.db", {"rekening"}), (QList<QVariantList>{{"301-0001"}}));
    }

    void refillTiming_data() {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("branch: emptied before its query") << "MenuItem2Click" << 0;
        QTest::newRow("all branches: emptied before its query") << "MenuItem7Click" << 0;
        QTest::newRow("inter-branch: emptied once its query is open") << "tacExecute" << 6;
    }
    // Renaming pin makes each command's query fail. The branch and all-branch commands empty
    // tran.db before their query, so the six rows staged first are gone. The inter-branch command
    // empties it only once its query is open, so the six rows stay.
    void refillTiming() {
        QFETCH(QString, handler);
        QFETCH(int, rowsLeft);
        daily::MenuItem7Click(*tbtran);
        engine->clear();
        db->exec("RENAME TABLE pin TO pin_lain"); // every query of the three fails
        core::runCommand([&] { command(handler)(*tbtran); });
        // Renamed back before the checks.
        db->exec("RENAME TABLE pin_lain TO pin");
        QCOMPARE(dialogs->errors().size(), 1);
        // Nothing is printed after a failed query.
        QVERIFY(engine->calls.isEmpty());
        // Closed before its file is read.
        tbtran->close();
        QCOMPARE(stagedRows("tran.db", {"rekening"}).size(), rowsLeft);
    }

    // The staging table is rebuilt without the otorisasi field and holds one old row. The branch
    // report then stops with one error and prints nothing. It has already emptied the table by
    // then, so the old row is gone too.
    void missingStagingFieldStopsTheCommand() {
        daily::MenuItem7Click(*tbtran);
        QList<FieldDef> fields = staging::tranFields();
        fields.removeIf([](const FieldDef& f) { return f.name == "otorisasi"; });
        recreateTran(fields);
        LocalTable filler("tran.db");
        filler.open();
        filler.append();
        filler.setField("rekening", "lama");
        filler.post();
        filler.close();
        engine->clear();

        core::runCommand([&] { daily::MenuItem2Click(*tbtran); });

        QCOMPARE(dialogs->errors(), QStringList{"Field 'otorisasi' not found."});
        QVERIFY(engine->calls.isEmpty());
        tbtran->close();
        QCOMPARE(stagedRows("tran.db", {"rekening"}).size(), 0);
        // Restores the full fields for the tests after this one; tbtran was closed above, so its
        // file can be replaced.
        recreateTran(staging::tranFields());
    }

    // ---- The daily recap

    void recapStatement() {
        // The size of the statement is fixed here, so any change to the recap's text shows up in
        // this check.
        QCOMPARE(dm->qRT->sql().size(), 45);
        dm->qRT->prepare();
        // Each day condition is a range, naming the day twice; a position still names one.
        QCOMPARE(dm->qRT->paramCount(), 2);
        QCOMPARE(dm->qRT->paramName(0), QString("p0"));
        QCOMPARE(dm->qRT->paramName(1), QString("p1"));
    }

    // The head office's recap of the fixture day. Product lines come per booking branch and
    // tujuan. The cash line debits what customers were credited and credits what they were
    // debited: 1000000 + 300000 = 1300000, and 250000 + 120000 = 370000. Zero lines such as
    // AKA.301.101 are kept.
    void recapLinesOfTheHeadOffice() {
        frmrekaptab->batalExecute();
        QStringList lines = recapLines();
        // Product lines, the cash line and, per other branch, the AKA and AKP TUJUAN lines.
        for (const char* line :
             {"101|101|201.01|0|1000000", "101|101|201.02|250000|0", "101|201|201.01|0|300000",
              "101|301|201.02|120000|0", "101|KAS cabang|101.01.101|1300000|370000",
              "101|201|AKA.201.101|300000|0", "101|301|AKA.301.101|0|0", "101|201|AKP.201.101|0|0",
              "101|301|AKP.301.101|0|120000"})
            QVERIFY2(lines.removeOne(QString(line)), line);
        // One AKA CABANG and one AKP CABANG line over both branches together.
        QCOMPARE(lines.size(), 2);
        // Sorted so the AKA line comes before the AKP line.
        lines.sort();
        // Either branch may carry the merged line; the back-reference makes the account code end
        // in the same branch as tujuan. Its 120000 is 301's customer debit booked at 101, and the
        // AKP line's 300000 is 201's customer credit booked at 101.
        QVERIFY2(QRegularExpression("^101\\|(201|301)\\|AKA\\.101\\.\\1\\|120000\\|0$")
                     .match(lines[0])
                     .hasMatch(),
                 qPrintable(lines[0]));
        QVERIFY2(QRegularExpression("^101\\|(201|301)\\|AKP\\.101\\.\\1\\|0\\|300000$")
                     .match(lines[1])
                     .hasMatch(),
                 qPrintable(lines[1]));
    }

    // Account names come from perkiraan, looked up by code.
    void recapLookupOfAccountNames() {
        frmrekaptab->batalExecute();
        QHash<QString, QVariant> names;
        for (int r = 0; r < dm->qRT->recordCount(); ++r)
            names.insert(dm->qRT->fieldAt(r, "kode").asString(),
                         dm->qRT->fieldAt(r, "perkiraan").value());
        QCOMPARE(names.value("201.01"), QVariant("Tabungan TabunganKu"));
        QCOMPARE(names.value("201.02"), QVariant("Tabungan Simpanan Pe")); // cut to 20
        QCOMPARE(names.value("101.01.101"), QVariant("Kas Kantor Pusat"));
        // An inter-office account with no perkiraan row is still listed, with a null name.
        QVERIFY(names.contains("AKA.201.101"));
        QVERIFY(names.value("AKA.201.101").isNull());
    }

    // 301 booked only on its own account, giving one product line and the cash line.
    void recapOfBranchWithOwnAccountsOnly() {
        context->cabang = "301";
        frmrekaptab->batalExecute();
        QCOMPARE(recapLines(),
                 (QStringList{"301|301|201.02|0|40000", "301|KAS cabang|101.01.301|40000|0"}));
        // Reading the recap has switched the date settings to the day-key format.
        QCOMPARE(core::formatShortDate(QDate(2025, 7, 14)), today);
    }

    void recapDropsIdenticalLines() {
        // One inter-office account per pair, both ways: AKA CABANG equals AKA TUJUAN and
        // AKP CABANG equals AKP TUJUAN when debits and credits balance.
        db->exec("INSERT INTO refak (cabang, tujuan, akac, akpc) VALUES "
                 "('401', '501', 'AKA.X', 'AKP.X'), ('501', '401', 'AKA.X', 'AKP.X')");
        db->exec("INSERT INTO rekkas (cabang, rekening) VALUES ('401', '101.01.401')");
        db->exec("INSERT INTO pin (pinid, nama, cabang) VALUES ('P5', 'Eka Putri', '501')");
        db->exec("INSERT INTO tabungan (rekening, PinID, ProdukID, Cabang) VALUES "
                 "('501-0001', 'P5', 'TABUNGANKU', '501')");
        // Both booked at 401 on an account of 501: one debit and one credit of 500, so the day
        // balances.
        transaction(*db, "401", "501-0001", "02", "500", "0");
        transaction(*db, "401", "501-0001", "01", "0", "500");
        context->cabang = "401";
        frmrekaptab->batalExecute();
        QStringList lines = recapLines();
        lines.sort();
        // Four lines: the AKA CABANG and AKP CABANG lines matched the TUJUAN lines, and each was
        // kept once.
        QCOMPARE(lines, (QStringList{"401|501|201.01|500|500", "401|501|AKA.X|500|0",
                                     "401|501|AKP.X|0|500", "401|KAS cabang|101.01.401|500|500"}));
    }

    void postingWritesOneLedgerRowPerLine() {
        context->cabang = "301";
        workAs("KABAG");
        // Amounts beyond the 32-bit range and with decimals post whole.
        transaction(*db, "301", "301-0001", "01", "1234.56", "3000000000.50");
        frmrekaptab->batalExecute();
        // Asks one question and, with no answers queued, posts.
        frmrekaptab->PostExecute();
        QCOMPARE(dialogs->texts("confirm"),
                 QStringList{"Yakin akan positng data transaksi Tabungan ?"});
        QCOMPARE(dialogs->messages(), QStringList{"Proses Posting Berhasil ...."});
        QCOMPARE(db->count("harian"), 2);
        // MySQL's CONCAT_WS skips NULL values, so an empty field between two bars is an empty
        // string: nobukti and keterangan are written as empty text, not null.
        const QString product =
            db->scalar(
                  "SELECT CONCAT_WS('|', cabang, kode, nobukti, sumber, uraian, debet, kredit, "
                  "saldo, petugasid, keterangan) FROM harian WHERE kode='201.02'")
                .toString();
        // The 301 product line has debit 1234.56 and credit 40000 + 3000000000.50 = 3000040000.50,
        // stored with four decimals. Its source is the branch and its text is "HARIAN 301".
        QCOMPARE(product, QString("301|201.02||301|HARIAN 301|1234.5600|3000040000.5000|0.0000|"
                                  "KABAG|"));
        const QString cash =
            db->scalar("SELECT CONCAT_WS('|', cabang, kode, debet, kredit) FROM harian "
                       "WHERE kode='101.01.301'")
                .toString();
        // The cash line mirrors the product line.
        QCOMPARE(cash, QString("301|101.01.301|3000040000.5000|1234.5600"));
        QVERIFY(dm->qRT->isOpen()); // refreshed
        // The claim holds branch, day, run 1, who posted and the number of lines. The trail row
        // after it gives one total for both debit and credit: 1234.56 + 3000040000.50 =
        // 3000041235.06, with TRIM dropping ".00" from a whole total.
        QCOMPARE(db->scalar("SELECT CONCAT_WS('|', cabang, hari, jalan, petugasid, baris) FROM "
                            "postingharian")
                     .toString(),
                 QString("301|2025-07-14|1|KABAG|2"));
        // The trail row, with the totals of what was posted.
        QCOMPARE(db->scalar("SELECT CONCAT_WS('|', petugasid, cabang, aksi, objek, rincian) FROM "
                            "jejakaudit")
                     .toString(),
                 QString("KABAG|301|POSTING HARIAN|301 2025-07-14|baris=2 debet=%1 kredit=%1")
                     .arg(db->scalar("SELECT TRIM(TRAILING '.00' FROM ROUND(SUM(debet), 2)) "
                                     "FROM harian")
                              .toString()));
    }

    // The routine computes the lines itself (by sums per account, then per what the accounts
    // say): on each branch of the day, and with transactions the recap's joins leave out of
    // some lines, the ledger gets exactly the lines on the screen.
    void postingWritesTheLinesOnTheScreen_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("setup");
        QTest::newRow("head office, accounts of other branches") << "101" << QStringList{};
        QTest::newRow("a branch booking on the head office's account") << "201" << QStringList{};
        QTest::newRow("a branch with its own accounts") << "301" << QStringList{};
        // 101-0002's product is no longer in protab.
        QTest::newRow("an account whose product the bank no longer has")
            << "101"
            << QStringList{"UPDATE tabungan SET ProdukID = 'LAMA' WHERE rekening = "
                           "'101-0002'"};
        // 301-0001's account row is gone, while its transaction booked at 101 remains.
        QTest::newRow("a transaction of an account that is gone")
            << "101" << QStringList{"DELETE FROM tabungan WHERE rekening = '301-0001'"};
        // Adds cents: 0.5 credited to 101-0002 and 0.25 debited to 101-0001.
        QTest::newRow("two accounts of one product and branch, amounts with cents")
            << "101"
            << QStringList{"INSERT INTO trantab (tanggal, Cabang, rekening, sandi, debet, kredit, "
                           "saldo) VALUES ('2025-07-14 10:00:00', '101', '101-0002', '01', 0, "
                           "0.5, 0), ('2025-07-14 10:00:01', '101', '101-0001', '02', 0.25, 0, "
                           "0)"};
    }
    void postingWritesTheLinesOnTheScreen() {
        QFETCH(QString, branch);
        QFETCH(QStringList, setup);
        // Each row's own change to the day, made before the recap is read.
        for (const QString& statement : setup)
            db->exec(statement);
        context->cabang = branch;
        workAs("KABAG");
        frmrekaptab->batalExecute();
        QStringList shown;
        // Branch and tujuan are dropped, because the ledger rows are compared by code, debit and
        // credit only.
        for (const QString& line : recapLines())
            shown << line.section('|', 2);
        frmrekaptab->PostExecute();
        QCOMPARE(dialogs->messages(), QStringList{"Proses Posting Berhasil ...."});
        QStringList posted;
        for (const QSqlRecord& r : db->records("SELECT kode, debet, kredit FROM harian"))
            posted << QStringList{r.value(0).toString(), number(r.value(1).toDouble()),
                                  number(r.value(2).toDouble())}
                          .join('|');
        // Sorted on both sides, since neither order is checked.
        shown.sort();
        posted.sort();
        // Two empty lists would compare equal.
        QVERIFY(!shown.isEmpty());
        QCOMPARE(posted, shown);
    }

    // Posted, and the recap cannot be read again after it (the right to read taken away while
    // the question is open, as a link lost right after the posting would): the user is told
    // the posting succeeded and that only the reading after it failed, never "Gagal".
    void failureAfterThePostingReadsAsPosted() {
        context->cabang = "301";
        workAs("KABAG");
        frmrekaptab->batalExecute();
        // Runs when the question is asked: the client account loses its right to read trantab, so
        // reading the recap after the posting fails.
        dialogs->onConfirm = [this] { db->exec("REVOKE SELECT ON trantab FROM tabungan_client"); };
        core::runCommand([] { frmrekaptab->PostExecute(); });
        dialogs->onConfirm = nullptr;
        // Given back before the checks.
        db->exec("GRANT SELECT ON trantab TO tabungan_client");
        QCOMPARE(dialogs->messages(), QStringList{"Proses Posting Berhasil ...."});
        QCOMPARE(dialogs->errors().size(), 1);
        QVERIFY2(dialogs->errors().first().startsWith("Perintah ini sudah tersimpan di server."),
                 qPrintable(dialogs->errors().first()));
        // The day was claimed once.
        QCOMPARE(db->count("postingharian"), 1);
    }

    // A day's recap is posted once: posting it again says who posted it, and writes on Yes.
    void postingTwiceAsksFirst_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void postingTwiceAsksFirst() {
        QFETCH(bool, answer);
        context->cabang = "301";
        workAs("KABAG");
        frmrekaptab->batalExecute();
        // The first posting, by KABAG, with no answers queued.
        frmrekaptab->PostExecute();
        QCOMPARE(db->count("harian"), 2);
        // The hour and minute of that claim, which the second question quotes.
        const QString at =
            db->scalar("SELECT DATE_FORMAT(tanggal, '%H:%i') FROM postingharian").toString();
        dialogs->clear();
        // Yes to the first question; the second question, about the earlier posting, takes the
        // row's answer.
        dialogs->answers = {true, answer};
        workAs("TL301");
        frmrekaptab->PostExecute();
        QCOMPARE(dialogs->texts("confirm"),
                 (QStringList{"Yakin akan positng data transaksi Tabungan ?",
                              "Rekap transaksi cabang 301 tanggal 2025-07-14 sudah diposting oleh "
                              "KABAG pukul " +
                                  at + " (2 baris). Yakin akan memposting lagi ?"}));
        QCOMPARE(dialogs->messages(),
                 answer ? QStringList{"Proses Posting Berhasil ...."} : QStringList{});
        // Yes writes the two lines again; No leaves only the first posting's two.
        QCOMPARE(db->count("harian"), answer ? 4 : 2);
        // On Yes the claim reads run 2 by TL301; on No it stays run 1 by KABAG.
        QCOMPARE(
            db->scalar("SELECT CONCAT_WS('|', jalan, petugasid) FROM postingharian").toString(),
            QString(answer ? "2|TL301" : "1|KABAG"));
    }

    // Another workstation posts the same branch and day while ours is asked: ours writes only
    // after a second Yes, or not at all when the other still held the day as ours claimed it.
    void twoWorkstationsPostAtOnce_data() {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("the other committed before ours looked") << 0 << 2 << QStringList{};
        QTest::newRow("the other still writing as ours claims")
            << 1500 << 1
            << QStringList{"Proses Posting Gagal dilakukan ....\nRekap transaksi cabang 301 "
                           "tanggal 2025-07-14 baru saja diposting di workstation lain. Tidak ada "
                           "yang ditulis."};
    }
    void twoWorkstationsPostAtOnce() {
        QFETCH(int, holdMs);
        QFETCH(int, questions);
        QFETCH(QStringList, messages);
        context->cabang = "301";
        frmrekaptab->batalExecute();
        // The other workstation's claim and its two ledger lines, posted as TL302.
        const QStringList other{
            "INSERT INTO postingharian (cabang, hari, jalan, petugasid, baris, token) VALUES "
            "('301', '2025-07-14', 1, 'TL302', 2, 'lain')",
            "INSERT INTO harian (cabang, kode, debet, kredit, petugasid) VALUES "
            "('301', '201.02', 0, 40000, 'TL302'), ('301', '101.01.301', 40000, 0, 'TL302')"};
        std::promise<void> begun;
        std::thread thread;
        bool acted = false;
        // Yes to the first question, No to a second one.
        dialogs->answers = {true, false};
        dialogs->onConfirm = [&] {
            // std::exchange sets acted and returns its old value, so the hook acts on the first
            // question only.
            if (std::exchange(acted, true))
                return;
            // With a hold, the other posting runs on its own thread for holdMs milliseconds.
            // Waiting on begun means ours goes on only after the other has started.
            if (holdMs > 0) {
                // The other workstation's posting, its claim taken and its lines on their way.
                thread = fixture::otherProgram(other, holdMs, begun);
                begun.get_future().wait();
            } else {
                // Without a hold, the other's rows are in place before our posting checks the day.
                for (const QString& statement : other)
                    db->exec(statement);
            }
        };
        frmrekaptab->PostExecute();
        // Joined before the checks, so the other's writing has ended.
        if (thread.joinable())
            thread.join();
        dialogs->onConfirm = nullptr;
        // When the other committed first, ours asks a second question, answered No. When the other
        // was still writing, ours stops after one question with the message.
        QCOMPARE(dialogs->texts("confirm").size(), questions);
        QCOMPARE(dialogs->messages(), messages);
        // In both cases the ledger holds only the other's two lines.
        QCOMPARE(db->count("harian"), 2);
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM harian WHERE petugasid <> 'TL302'").toInt(), 0);
        QCOMPARE(
            db->scalar("SELECT CONCAT_WS('|', jalan, petugasid) FROM postingharian").toString(),
            QString("1|TL302"));
    }

    // The branch and day of the recap on the screen, not those of the moment: after a branch
    // override and past midnight the recap of 301 for the 14th is printed and posted as such.
    void recapKeepsItsBranchAndDay() {
        context->cabang = "301";
        workAs("TL301");
        frmrekaptab->batalExecute();
        // The desk's branch and the clock change after the reading, the clock moving past midnight
        // into 15 July.
        context->cabang = "101";
        clock->at = QDateTime(QDate(2025, 7, 15), QTime(0, 5));

        frmrekaptab->cetakExecute();
        QVERIFY(engine->rendered[0].contains("Cabang 301"));
        // The day as the report writes it, in Indonesian.
        QVERIFY(engine->rendered[0].contains("Tanggal 14 Juli 2025"));
        QVERIFY(!engine->rendered[0].contains("Cabang 101"));

        frmrekaptab->PostExecute();
        QCOMPARE(dialogs->messages(), QStringList{"Proses Posting Berhasil ...."});
        // Every ledger row names 301 as branch and source, and TL301, who read the recap.
        QCOMPARE(db->scalar("SELECT GROUP_CONCAT(DISTINCT CONCAT_WS('|', cabang, sumber, uraian, "
                            "petugasid)) FROM harian")
                     .toString(),
                 QString("301|301|HARIAN 301|TL301"));
        QCOMPARE(db->count("harian"), 2);
        QCOMPARE(db->scalar("SELECT CONCAT_WS('|', cabang, hari) FROM postingharian").toString(),
                 QString("301|2025-07-14"));
    }

    // The link drops while COMMIT is on its way: the posting reads its claim back and tells
    // what became of it.
    void postingLinkCutAtCommit_data() {
        QTest::addColumn<int>("cut");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rows");
        // Cut before the server got COMMIT: nothing is stored, and the message says the command
        // may be run again.
        QTest::newRow("before the server had COMMIT")
            << int(Connection::Cut::BeforeCommit)
            << QStringList{"Proses Posting Gagal dilakukan ....\nKoneksi ke server database "
                           "terputus saat menyimpan, dan server tidak menyimpannya: tidak ada "
                           "yang ditulis. Perintah ini dapat dijalankan lagi."}
            << 0;
        // Cut after the server got COMMIT: the stored claim is found, so the posting reports
        // success.
        QTest::newRow("after the server had COMMIT")
            << int(Connection::Cut::AfterCommit) << QStringList{"Proses Posting Berhasil ...."}
            << 2;
    }
    void postingLinkCutAtCommit() {
        QFETCH(int, cut);
        QFETCH(QStringList, messages);
        QFETCH(int, rows);
        context->cabang = "301";
        frmrekaptab->batalExecute();
        // The next COMMIT loses the link at the point the row names.
        Connection::cutLinkAtNextCommit(Connection::Cut(cut));
        frmrekaptab->PostExecute();
        QCOMPARE(dialogs->messages(), messages);
        QCOMPARE(db->count("harian"), rows);
        // A claim exists exactly when the ledger lines were stored.
        QCOMPARE(db->count("postingharian"), rows > 0 ? 1 : 0);
    }

    // The workstation's account with a MySQL client of its own, on the recap of 301 for the
    // 14th (two lines of 40,000): each step "CODE statement" ("%t" stands for that recap's
    // true lines and totals), judged by the ledger and the claims afterwards.
    void postingAttacksAsTheWorkstationAccount_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after"); // ledger lines, claims
        // Logs in as KABAG at 301 through tab_masuk, with expected code 0.
        const QString kabag = "0 CALL tab_masuk('KABAG', 'rahasia-KABAG', 'ws', '301', 0)";
        // T02, made in the test body, logs in at 101.
        const QString teller = "0 CALL tab_masuk('T02', 'rahasia-T02', 'ws', '101', 0)";
        // The common beginning of each posting call for 301's recap of the 14th; each row ends it
        // with lines, totals and a token.
        const QString post = "CALL tab_posting('301', '2025-07-14', NULL, ";
        // A ledger line written directly is refused; the counts show neither a line nor a claim.
        QTest::newRow("a ledger line written by hand")
            << QStringList{kabag, "1142 INSERT INTO harian (cabang, kode, debet) VALUES ('301', "
                                  "'201.02', 1)"}
            << "0 0";
        // A day claimed directly is refused too.
        QTest::newRow("the day claimed by hand")
            << QStringList{kabag, "1142 INSERT INTO postingharian (cabang, hari, jalan) VALUES "
                                  "('301', '2025-07-14', 1)"}
            << "0 0";
        // Totals other than the recap's (2 lines, totals 1 and 1) are refused.
        QTest::newRow("lines other than the recap's")
            << QStringList{kabag, "45022 " + post + "2, 1, 1, 'a')"} << "0 0";
        // The true lines and totals post: two ledger lines and one claim.
        QTest::newRow("the recap's own lines")
            << QStringList{kabag, "0 " + post + "%t, 'a')"} << "2 1";
        // A second call with a new token on a posted day is refused, and the first posting stands.
        QTest::newRow("a day posted already, asked as new")
            << QStringList{kabag, "0 " + post + "%t, 'a')", "45020 " + post + "%t, 'b')"} << "2 1";
        // T02, logged in at 101 without the consolidation right, cannot post 301.
        QTest::newRow("another branch without the consolidation right")
            << QStringList{teller, "45021 " + post + "%t, 'a')"} << "0 0";
        // Posting without a login is refused.
        QTest::newRow("without a login") << QStringList{"45007 " + post + "%t, 'a')"} << "0 0";
        // A call inside an open transaction is refused, and the rollback ends that transaction.
        QTest::newRow("inside an open transaction")
            << QStringList{kabag, "0 START TRANSACTION", "45006 " + post + "%t, 'a')", "0 ROLLBACK"}
            << "0 0";
    }
    void postingAttacksAsTheWorkstationAccount() {
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        // The teller used by the row for another branch.
        fixture::staff(*db, "T02", "rahasia-T02", "TABUNGAN", "TIDAK", "Budi");
        context->cabang = "301";
        workAs("KABAG");
        frmrekaptab->batalExecute();
        // Two lines of 40000 each, which "%t" states.
        QCOMPARE(dm->qRT->recordCount(), 2);
        QStringList expanded;
        // "%t" becomes "2, 40000, 40000": the count of lines, then the debit and credit totals.
        for (const QString& step : steps)
            expanded << QString(step).replace("%t", "2, 40000, 40000");
        // The helper must return empty text for the row to pass; the counts then show what stayed
        // written.
        QCOMPARE(fixture::attack(*db, expanded), QString());
        // Ledger lines and claims as "lines claims", for example "2 1".
        QCOMPARE(QString("%1 %2").arg(db->count("harian")).arg(db->count("postingharian")), after);
    }

    void postingAnsweredNoWritesNothing() {
        frmrekaptab->batalExecute();
        // No to the first question: only that box is shown and nothing is written.
        dialogs->answers = {false};
        frmrekaptab->PostExecute();
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(db->count("harian"), 0);
    }

    void postingFailureInTheMiddleLeavesLedgerUnchanged() {
        context->cabang = "301";
        db->exec("DELETE FROM rekkas WHERE cabang='301'"); // the cash line loses its account
        frmrekaptab->batalExecute();
        // The product line keeps its code, while the cash line's code is null.
        QVERIFY(!dm->qRT->fieldAt(0, "kode").isNull());
        QVERIFY(dm->qRT->fieldAt(1, "kode").isNull());
        // The whole recap is refused, with a message rather than an error box, and no ledger or
        // trail row is written.
        frmrekaptab->PostExecute();
        QCOMPARE(dialogs->messages(),
                 QStringList{"Proses Posting Gagal dilakukan ....\nRekap memuat baris tanpa kode "
                             "perkiraan. Tidak ada yang ditulis."});
        QVERIFY(dialogs->errors().isEmpty());
        QCOMPARE(db->count("harian"), 0);
        QCOMPARE(db->count("jejakaudit"), 0);
        QVERIFY(dm->qRT->fieldAt(1, "kode").isNull()); // not refreshed
        // The connection is usable again afterwards.
        db->exec("INSERT INTO rekkas (cabang, rekening) VALUES ('301', '101.01.301')");
        // Read again with the cash account back, the same posting now writes both lines.
        frmrekaptab->batalExecute();
        dialogs->clear();
        frmrekaptab->PostExecute();
        QCOMPARE(dialogs->messages(), QStringList{"Proses Posting Berhasil ...."});
        QCOMPARE(db->count("harian"), 2);
    }

    // A recap whose refresh failed holds no lines: posting or printing it is a failure, not
    // an empty success.
    void recapWhoseRefreshFailed() {
        context->cabang = "301";
        frmrekaptab->batalExecute();
        // The next reading fails while rekkas is away.
        db->exec("RENAME TABLE rekkas TO rekkas_away");
        // runCommand returns false when the command failed, and qRT is left closed.
        const bool refreshed = core::runCommand([] { frmrekaptab->batalExecute(); });
        db->exec("RENAME TABLE rekkas_away TO rekkas");
        QVERIFY(!refreshed);
        QVERIFY(!dm->qRT->isOpen());
        dialogs->clear();

        // Posting a closed recap reports failure and writes nothing.
        frmrekaptab->PostExecute();
        QCOMPARE(dialogs->messages(), QStringList{"Proses Posting Gagal dilakukan ...."});
        QCOMPARE(db->count("harian"), 0);

        engine->clear();
        // Printing fails on the closed dataset; runCommand shows the error and nothing reaches the
        // engine.
        core::runCommand([] { frmrekaptab->cetakExecute(); });
        QCOMPARE(dialogs->errors(),
                 QStringList{"qRT: Cannot perform this operation on a closed dataset."});
        QVERIFY(engine->calls.isEmpty());
        // Clears the recorded boxes.
        dialogs->clear();
    }

    void postingEmptyRecap() {
        // A day with no transactions gives no lines, yet the posting reports success and writes no
        // ledger line.
        clock->at = QDateTime(QDate(2025, 7, 20), QTime(8, 0));
        frmrekaptab->batalExecute();
        frmrekaptab->PostExecute();
        // Clock set back before the checks.
        clock->at = QDateTime(QDate(2025, 7, 14), QTime(16, 45));
        QCOMPARE(dm->qRT->recordCount(), 0);
        QCOMPARE(dialogs->messages(), QStringList{"Proses Posting Berhasil ...."});
        QCOMPARE(db->count("harian"), 0);
    }

    void printFillsRekaptab() {
        context->cabang = "301";
        frmrekaptab->batalExecute();
        frmrekaptab->cetakExecute();
        // The lines are staged in the recap's order, product line first, with names cut to 20
        // characters.
        QCOMPARE(stagedRows("rekaptab.db", {"kode", "perkiraan", "debet", "kredit"}),
                 (QList<QVariantList>{{"201.02", "Tabungan Simpanan Pe", 0.0, 40000.0},
                                      {"101.01.301", "Kas Cabang 301", 40000.0, 0.0}}));
        // The window's table is closed after printing.
        QVERIFY(!frmrekaptab->tbrt.isOpen());
        QCOMPARE(engine->calls[1].args[0].toString(), QString("c:\\vidazuravu\\REKAPTAB.rpt"));
        QCOMPARE(engine->calls[2].args[1].toString(), QString("BPR KORVENA REKAP HARIAN TABUNGAN"));
        QVERIFY(engine->rendered[0].contains("REKAPITULASI TRANSAKSI HARIAN TABUNGAN"));
        QVERIFY(engine->rendered[0].contains("Kas Cabang 301"));
        QVERIFY(engine->rendered[0].contains("40.000"));
    }

    // The printout holds the lines as the window shows them, each with its branch and the
    // branch it is booked for: the inter-office lines of one ledger account differ by these.
    void printHoldsTheWindowsLines() {
        frmrekaptab->batalExecute();
        frmrekaptab->cetakExecute();
        QStringList staged;
        for (const QVariantList& row :
             stagedRows("rekaptab.db", {"cabang", "tujuan", "kode", "debet", "kredit"}))
            staged << QStringList{row[0].toString(), row[1].toString(), row[2].toString(),
                                  number(row[3].toDouble()), number(row[4].toDouble())}
                          .join('|');
        // The same rows in the same order as the window shows them.
        QCOMPARE(staged, recapLines());
        // 201.01 appears at least twice, in lines that differ by branch or tujuan.
        QVERIFY2(staged.filter("|201.01|").size() >= 2, qPrintable(staged.join('\n')));
        QVERIFY(engine->rendered[0].contains("KAS cabang"));
    }

    void windowShowsTheRecapOnceAndClosesItsTable() {
        // Closed first, so its reopening shows that the window reads the recap when it is shown.
        dm->qRT->close();
        WindowHost::instance().showModeless(frmrekaptab);
        QCOMPARE(host->modeless.last(), frmrekaptab);
        QVERIFY(dm->qRT->isOpen());
        // The grid shows every row of qRT.
        QCOMPARE(frmrekaptab->DBGrid1->datasetModel()->rowCount(), dm->qRT->recordCount());
        QStringList headers;
        for (int c = 0; c < frmrekaptab->DBGrid1->datasetModel()->columnCount(); ++c)
            headers << frmrekaptab->DBGrid1->datasetModel()
                           ->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                           .toString();
        QCOMPARE(headers,
                 (QStringList{"cabang", "tujuan", "kode", "perkiraan", "debet", "kredit"}));
        // Brought to the front again while open: no new reading.
        dm->qRT->close();
        WindowHost::instance().showModeless(frmrekaptab);
        // The window was already open, so qRT stays closed.
        QVERIFY(!dm->qRT->isOpen());
        frmrekaptab->batalExecute();
        refill::empty(frmrekaptab->tbrt);
        // Closing hides the window and closes tbrt, but leaves qRT open.
        frmrekaptab->TutupExecute();
        QVERIFY(!frmrekaptab->isVisible());
        QVERIFY(!frmrekaptab->tbrt.isOpen());
        QVERIFY(dm->qRT->isOpen());
    }
};

// Runs every private slot of TestDaily in order, data rows included.
QTEST_MAIN(TestDaily)
#include "tst_daily.moc"
