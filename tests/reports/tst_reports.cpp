/*
 * Tests the report pipeline from staged rows to what the user sees: local staging tables and their
 * copy rules, refills from queries, report files and their checks, laid-out pages, PDF and
 * spreadsheet exports, and the report window. Most tests stage rows in tran.db through fillTran,
 * which turns literal rows into a SQL query with literalRows and copies its rows with refill; the
 * test then opens a report file resolved from a program path and checks its text, pages, placed
 * texts or exported file. initTestCase sets the locale, toolkit texts, test database, report
 * folder, recording dialogs, login context and fixed clock once, and cleanupTestCase releases
 * them. All tests share one staging store and one server session, so some remove or recreate a
 * table first or log in again afterwards, and init clears the recorded dialogs before each test.
 */
#include "core/config.h"
#include "core/dataerror.h"
#include "core/formats.h"
#include "core/toolkittexts.h"
#include "data/query.h"
#include "data/uDm.h"
#include "reports/localtable.h"
#include "reports/refill.h"
#include "reports/reportdocument.h"
#include "reports/reportengine.h"
#include "reports/reportfile.h"
#include "reports/reportwindow.h"
#include "reports/stagingtables.h"
#include "tests/support/fakes.h"
#include "tests/support/reportfakes.h"
#include "tests/support/testdb.h"
#include "tests/support/xlsxreading.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// A dataset of literal rows: each row a list of SQL expressions for the given column names.
void literalRows(Query& q, const QStringList& columns, const QList<QStringList>& rows) {
    // Builds one SELECT per row and joins them with union all: for columns {x, y} and the row
    // {"'1'", "2"} it gives select '1' as x, 2 as y. Items are matched to columns by position, so
    // each row needs at least as many items as there are columns.
    QStringList selects;
    for (const QStringList& row : rows) {
        QStringList items;
        for (int i = 0; i < columns.size(); ++i)
            items << row[i] + " as " + columns[i];
        selects << "select " + items.join(", ");
    }
    // With no rows it selects nulls from dual under a condition that is never true. The query
    // still opens with the named columns but holds zero rows, which is how
    // emptySourceStillReachesTheEngine gets an empty source.
    if (selects.isEmpty()) {
        QStringList items;
        for (const QString& column : columns)
            items << "null as " + column;
        selects << "select " + items.join(", ") + " from dual where 1=0";
    }
    // The same Query object can be reused: it is closed, given the new SQL text, then opened
    // again.
    q.close();
    q.setSql({selects.join(" union all ")});
    q.open();
}

// The seven tran.db fields that every literal tran row gives, in this order; fillTran copies
// exactly these, matching each row's items to these names by position.
const QStringList tranCopied{"rekening", "nama",      "debet",    "kredit",
                             "sandi",    "petugasid", "otorisasi"};

// Truncates any earlier content and writes the text as UTF-8. If the open fails, QVERIFY records
// the failure and returns from this helper only, so the calling test goes on.
void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// Walks every top-level widget and keeps the last visible ReportWindow in the order QApplication
// returns them, or nullptr when none is shown. Tests close their report windows, so normally the
// one just opened is the only visible one.
ReportWindow* lastReportWindow() {
    ReportWindow* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ReportWindow*>(w); window && window->isVisible())
            found = window;
    return found;
}

// Teller rows of accounts 101-<from> to 101-<to - 1>: the same customer name and debit each.
QList<QStringList> tellerRows(int from, int to, const QString& debet) {
    // from is included and to is not, so tellerRows(0, 10, ...) gives ten rows. Account numbers
    // are zero-padded to six digits, so 7 becomes '101-000007', which keeps text order the same as
    // numeric order.
    QList<QStringList> rows;
    for (int i = from; i < to; ++i)
        rows << QStringList{QString("'101-%1'").arg(i, 6, 10, QChar('0')),
                            "'Nasabah'",
                            debet,
                            "0",
                            "'01'",
                            "'T01'",
                            "'T09'"};
    return rows;
}

// The full-size bank's longest value of a staged field: text filling its field, balances in the
// billions, a month's interest of such a balance, a fee and a tax ten times smaller, rates below
// 100 and counts of the whole bank's accounts.
QVariant longestValue(const FieldDef& field) {
    // Lowered once so the names below match in any letter case; taxListFields spells some in
    // capitals, such as SALDO and Pajak.
    const QString name = field.name.toLower();
    // Texts take one long sentence cut to the field's size: a field of size 30 gets its first 30
    // characters, and a size of 0 or less falls back to 100 characters.
    if (field.type == FieldType::Text)
        return QString("MUHAMAD SUPRIYADI KURNIAWAN, JL. BABAKAN SIRNA NO. 250 RT 9/RW 12, "
                       "KP. CIPEUNDEUY, DESA KARANGTENGAH")
            .left(field.size > 0 ? field.size : 100);
    // Numeric fields named here get their own largest value; any other numeric field falls through
    // to the balance at the end, just under ten billion.
    if (name == "sukubunga")
        return 99.99;
    if (name == "kelompok")
        return 99;
    if (name == "jumlah")
        return 99999;
    if (name == "bunga")
        return 99999999.4;
    if (name == "adm" || name == "pajak")
        return 9999999.4;
    return 9999999999.4;
}

// What the tax list reads from the nominative view.
const QList<FieldDef> taxListFields{
    {"cabang", FieldType::Text, 3}, {"rekening", FieldType::Text, 30},
    {"nama", FieldType::Text, 30},  {"produkid", FieldType::Text, 10},
    {"SALDO", FieldType::Float},    {"bunga", FieldType::Float},
    {"Pajak", FieldType::Float}};

} // namespace

// Each private slot is one Qt Test case, and the _data slots supply their rows. Cases share the
// staging store, the server session and the Config singleton, so a case that changes the report
// folder or a table puts it back.
class TestReports : public QObject {
    Q_OBJECT
  private:
    // Created in initTestCase and held in unique_ptrs so cleanupTestCase can release them in the
    // order it chooses.
    std::unique_ptr<TestDb> db;
    std::unique_ptr<RecordingDialogs> dialogs;
    std::unique_ptr<FakeLoginContext> context;
    std::unique_ptr<FixedClock> clock;

    // Replaces tran.db's rows with the literal rows. The table is closed at the end because staged
    // rows become visible to other readers only after that, as rowsAreSeenOnceTheTableIsClosed
    // checks.
    void fillTran(const QList<QStringList>& rows) {
        Query source("source");
        literalRows(source, tranCopied, rows);
        LocalTable tbtran("tran.db");
        refill::empty(tbtran);
        // Copies the seven fields by the same name on both sides; refill::empty above clears the
        // earlier rows first, so only these rows remain.
        refill::copyRows(
            tbtran, source,
            {"rekening", "nama", "debet", "kredit", "sandi", "petugasid", "otorisasi"});
        tbtran.close();
    }

  private slots:
    void initTestCase() {
        // Set before anything else because texts depend on it: the decimal comma in "12,5" in
        // copyingRules, and the page count formatted through QLocale() in
        // pagesTheSameAtOnceOrPageByPage.
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        core::installToolkitTexts(); // as the program does at start
        db = std::make_unique<TestDb>("reports");
        // Reports resolve from the source tree's reports/files folder. Tests that write a report
        // file of their own point this at a temporary folder and then restore it.
        Config::instance().reportFolder = QStringLiteral(TABUNGAN_SOURCE_DIR "/reports/files");
        dialogs = std::make_unique<RecordingDialogs>();
        context = std::make_unique<FakeLoginContext>("T01", "101");
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2025, 7, 14), QTime(10, 30)));
        dm = new Tdm;
        // Logs in on the server as T01 at branch 101. pdfSavedLeavesItsTrail removes this session
        // and logs in again afterwards.
        fixture::serverLogin(*db, "T01", "101");
    }
    // Releases the shared objects, dm first and the database last.
    void cleanupTestCase() {
        delete dm;
        dm = nullptr;
        clock.reset();
        context.reset();
        dialogs.reset();
        db.reset();
    }
    // Clearing before each test means checks such as dialogs->shown.isEmpty() see only that test's
    // dialogs.
    void init() { dialogs->clear(); }

    // Each row gives a probe field, a value to set, the value read back after posting, and the
    // exact DataError text when setField must refuse. An empty error means the value is accepted.
    void copyingRules_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("error");
        QTest::newRow("text cut to the field's size")
            << "kode" << QVariant("ABCDEFGHIJ") << QVariant("ABCDEFGH") << "";
        // The default locale is Indonesian, so 12.5 written into a text field becomes "12,5", with
        // a decimal comma.
        QTest::newRow("fraction into text as decimal text")
            << "kode" << QVariant(12.5) << QVariant("12,5") << "";
        QTest::newRow("whole number into text")
            << "kode" << QVariant(qint64(3)) << QVariant("3") << "";
        QTest::newRow("null leaves text empty") << "kode" << QVariant() << QVariant() << "";
        QTest::newRow("null leaves number empty") << "debet" << QVariant() << QVariant() << "";
        // Number text with a point is read into a float field, yet "1,5" below is refused for the
        // whole-number field.
        QTest::newRow("number text into number")
            << "debet" << QVariant("1500.25") << QVariant(1500.25) << "";
        // 2.5 stored in a whole-number field becomes 2, the even neighbour, not 3.
        QTest::newRow("fraction into whole number, halves to even")
            << "jumlah" << QVariant(2.5) << QVariant(qint64(2)) << "";
        QTest::newRow("field name in other case")
            << "DEBET" << QVariant(7.0) << QVariant(7.0) << "";
        QTest::newRow("text that is no number") << "debet" << QVariant("abc") << QVariant()
                                                << "'abc' is not a valid floating point value";
        QTest::newRow("text that is no whole number")
            << "jumlah" << QVariant("1,5") << QVariant() << "'1,5' is not a valid integer value";
        QTest::newRow("field the table lacks")
            << "tujuan" << QVariant("x") << QVariant() << "Field 'tujuan' not found";
    }
    void copyingRules() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        QFETCH(QString, error);
        // Removed first so each data row starts with a new probe.db that has exactly the three
        // fields below and no rows from the row before.
        QFile::remove(QDir(db->storeFolder()).filePath("probe.db"));
        LocalTable probe("probe.db");
        // kode holds at most 8 characters, which is what cuts "ABCDEFGHIJ" to "ABCDEFGH".
        probe.createIfMissing({{"kode", FieldType::Text, 8},
                               {"debet", FieldType::Float},
                               {"jumlah", FieldType::Integer}});
        probe.open();
        probe.append();
        // setField either takes the value or throws DataError. On a throw, the text must equal the
        // row's error and the case ends there, before post.
        try {
            probe.setField(field, value);
            QVERIFY2(error.isEmpty(), "the value was taken");
        } catch (const DataError& e) {
            QCOMPARE(e.text(), error);
            return;
        }
        probe.post();
        probe.close();
        // Read back under the lower-case name because the "DEBET" row sets the field in another
        // case.
        const QList<QVariantList> rows = stagedRows("probe.db", {field.toLower()});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0], stored);
    }

    // A store made by an earlier version gets the fields a report reads now, and keeps its
    // rows; a second run changes nothing.
    void storeOfAnEarlierVersionGetsNewFields() {
        // Starts from a table with only four fields, as an earlier store would have had.
        QFile::remove(QDir(db->storeFolder()).filePath("rekaptab.db"));
        LocalTable old("rekaptab.db");
        old.createIfMissing({{"kode", FieldType::Text, 30},
                             {"perkiraan", FieldType::Text, 20},
                             {"debet", FieldType::Float},
                             {"kredit", FieldType::Float}});
        old.open();
        old.append();
        old.setField("kode", "201.01");
        old.post();
        old.close();
        // Run twice: the second call must find the fields already there and change nothing.
        for (int run = 0; run < 2; ++run)
            staging::createStore("101");
        // The old row keeps its kode, and the fields added for it, cabang and tujuan, are null.
        QCOMPARE(stagedRows("rekaptab.db", {"kode", "cabang", "tujuan"}),
                 (QList<QVariantList>{{"201.01", QVariant(), QVariant()}}));
        // Writing to tujuan shows the field really exists. The appended row is the second one,
        // read back at index 1.
        LocalTable table("rekaptab.db");
        table.open();
        table.append();
        table.setField("tujuan", "KAS cabang");
        table.post();
        table.close();
        QCOMPARE(stagedRows("rekaptab.db", {"tujuan"}).value(1), (QVariantList{"KAS cabang"}));
    }

    // A text that fills its field prints whole; only one that staging cut says so.
    void onlyCutTextsAreMarked() {
        LocalTable form5("form5.db");
        refill::empty(form5);
        // Two owner codes: 875 fits the field, and 8765 is longer and is cut by staging. The
        // report must print 875 whole and mark the cut one as 876 followed by an ellipsis.
        for (const char* owner : {"875", "8765"}) {
            form5.append();
            form5.setField("jumlah", 1);
            form5.setField("kelompok", 1);
            form5.setField("golonganpemilik", owner);
            form5.setField("sukubunga", 4.5);
            form5.setField("saldo", 1000);
            form5.post();
        }
        form5.close();
        ReportDocument document(QDir(Config::instance().reportFolder).filePath("form5K.rpt"));
        const QString text = document.text();
        // 875 with a word boundary before it and whitespace after it means the code that fit is
        // printed whole, with no mark.
        QVERIFY2(text.contains(QRegularExpression("\\b875\\s")), qPrintable(text));
        QVERIFY2(!text.contains(QString::fromUtf8("875\u2026")), qPrintable(text));
        QVERIFY2(text.contains(QString::fromUtf8("876\u2026")), qPrintable(text));
        // Emptied for the next refill, the marks go with the rows.
        refill::empty(form5);
        // 876 fits exactly, and the table was emptied before it was written, so no row is marked
        // as cut and no ellipsis may appear.
        form5.append();
        form5.setField("golonganpemilik", "876");
        form5.post();
        form5.close();
        QVERIFY(!ReportDocument(QDir(Config::instance().reportFolder).filePath("form5K.rpt"))
                     .text()
                     .contains(QString::fromUtf8("\u2026")));
    }

    void rowsAreSeenOnceTheTableIsClosed() {
        LocalTable tbtran("tran.db");
        refill::empty(tbtran);
        for (const char* rekening : {"101-1", "101-2", "101-3"}) {
            tbtran.append();
            tbtran.setField("rekening", rekening);
            tbtran.post();
        }
        // Rows that are posted stay hidden from other readers while the table is still open.
        QCOMPARE(stagedRows("tran.db", {"rekening"}).size(), 0);
        // Closing with a row appended but never posted drops that row, so only the three posted
        // rows are staged.
        tbtran.append(); // begun, never stored
        tbtran.setField("rekening", "101-4");
        tbtran.close();
        QCOMPARE(stagedRows("tran.db", {"rekening"}),
                 (QList<QVariantList>{{"101-1"}, {"101-2"}, {"101-3"}}));
    }

    void emptyingWaitsForNoWriter() {
        LocalTable writer("tran.db");
        refill::empty(writer);
        writer.append();
        writer.setField("rekening", "101-1");
        writer.post(); // the refill's transaction is under way
        // A second LocalTable on the same file may not empty it while the first one's refill is
        // still open; refill::empty throws DataError.
        LocalTable other("tran.db");
        QVERIFY_THROWS_EXCEPTION(DataError, refill::empty(other));
        writer.close();
        // Once the writer closes, emptying works and removes the row the writer had stored.
        refill::empty(other);
        other.close();
        QCOMPARE(stagedRows("tran.db", {"rekening"}).size(), 0);
    }

    // The second fillTran empties the table before copying, so only its one row remains. cabang is
    // not among the copied fields and stays null.
    void secondRefillLeavesOnlyItsRows() {
        fillTran({{"'101-1'", "'Ani'", "100", "0", "'01'", "'T01'", "'BELUM'"},
                  {"'101-2'", "'Budi'", "0", "200", "'02'", "'T01'", "null"},
                  {"'101-3'", "'Citra'", "300", "0", "'01'", "'T02'", "'T09'"}});
        fillTran({{"'201-9'", "'Dedi'", "0", "50", "'02'", "'T05'", "'T06'"}});
        QCOMPARE(stagedRows("tran.db", {"rekening", "nama", "debet", "kredit", "sandi", "petugasid",
                                        "otorisasi", "cabang"}),
                 (QList<QVariantList>{{"201-9", "Dedi", 0.0, 50.0, "02", "T05", "T06", {}}}));
    }

    void copyLeavesSourceOnItsLastRow() {
        Query source("source");
        literalRows(source, tranCopied,
                    {{"'1'", "'a'", "1", "0", "'01'", "'T'", "'B'"},
                     {"'2'", "'b'", "1", "0", "'01'", "'T'", "'B'"}});
        // The source starts on its first row. Only rekening is copied, and afterwards the test
        // expects the source on record 1 of its two rows.
        source.first();
        LocalTable tbtran("tran.db");
        refill::empty(tbtran);
        refill::copyRows(tbtran, source, {"rekening"});
        tbtran.close();
        QCOMPARE(source.recNo(), 1);
    }

    void addressIsCutTo40Characters() {
        // Deleted so createIfMissing builds nomitab.db from the current staging definition.
        QFile::remove(QDir(db->storeFolder()).filePath("nomitab.db"));
        LocalTable tbnomitab("nomitab.db");
        tbnomitab.createIfMissing(staging::nomitabFields());
        Query source("source");
        const QString address = QString("Jl. Merdeka Barat No. 17, RT 03 RW 05, Kel. Sukamaju");
        QVERIFY(address.size() > 40);
        literalRows(source, {"rekening", "alamat", "golongan", "saldo_akhir"},
                    {{"'101-1'", "'" + address + "'", "3", "820"}});
        refill::empty(tbnomitab);
        // A field spec is either one name used for both target and source, or a {target, source}
        // pair: Golongan is filled from golongan and Saldoakhir from saldo_akhir.
        refill::copyRows(
            tbnomitab, source,
            {"Rekening", "Alamat", {"Golongan", "golongan"}, {"Saldoakhir", "saldo_akhir"}});
        tbnomitab.close();
        // The address, longer than 40 characters, comes back as its first 40; the number 3 as the
        // text "3"; and 820 as 820.0.
        QCOMPARE(stagedRows("nomitab.db", {"Rekening", "Alamat", "Golongan", "Saldoakhir"}),
                 (QList<QVariantList>{{"101-1", address.left(40), "3", 820.0}}));
    }

    void engineCallsInOrder() {
        // While it exists, the recording engine gets showReport's calls and records each call's
        // name and arguments. The four calls must come in the order checked below.
        RecordingReportEngine engine;
        reports::showReport("c:\\vidazuravu\\tabcabT.rpt", "BPR KORVENA TRANSAKSI TABUNGAN CABANG");
        QCOMPARE(engine.names(), (QStringList{"PEOpenEngine", "PEOpenPrintJob", "PEOutputToWindow",
                                              "PEStartPrintJob"}));
        const QVariant job = 101;
        QCOMPARE(engine.calls[1].args, QVariantList{"c:\\vidazuravu\\tabcabT.rpt"});
        // The window call receives the job, the title, position 30,30 and size 800x600, the same
        // values engineWindowShowsReport checks on a real window.
        QCOMPARE(engine.calls[2].args, (QVariantList{job, "BPR KORVENA TRANSAKSI TABUNGAN CABANG",
                                                     30, 30, 800, 600, 0u, quint64(0)}));
        QCOMPARE(engine.calls[3].args, (QVariantList{job, -1}));
        // Nothing is shown through the program's own dialogs.
        QVERIFY(dialogs->shown.isEmpty());
    }

    void emptySourceStillReachesTheEngine() {
        RecordingReportEngine engine;
        fillTran({{"'101-1'", "'Ani'", "100", "0", "'01'", "'T01'", "'BELUM'"}});
        Query source("source");
        // Zero rows, from literalRows' empty form. The row that fillTran staged is removed by the
        // empty below, so the report has no rows.
        literalRows(source, tranCopied, {});
        LocalTable tbtran("tran.db");
        refill::empty(tbtran);
        refill::copyRows(tbtran, source, {"rekening", "nama", "otorisasi"});
        // show must close the table itself and still make all four engine calls. The rendered text
        // then carries the report's message for having no rows.
        refill::show(tbtran, "c:\\vidazuravu\\tabcabT.rpt", "judul");
        QVERIFY(!tbtran.isOpen());
        QCOMPARE(stagedRows("tran.db", {"rekening"}).size(), 0);
        QCOMPARE(engine.names().size(), 4);
        QVERIFY(engine.rendered[0].contains("Tidak ada transaksi tabungan hari ini."));
    }

    void renderedReportHoldsRowsAndTotals() {
        // The rows are given out of account order; the checks at the end show the report sorts
        // them by code, then by account.
        fillTran({{"'101-000002'", "'Budi Santoso'", "0", "2500000", "'02'", "'T01'", "'T09'"},
                  {"'101-000001'", "'Ani Lestari'", "1500000", "0", "'01'", "'T01'", "'BELUM'"},
                  {"'101-000003'", "'Citra Dewi'", "0", "1250000.4", "'02'", "'T02'", "null"}});
        const QString text =
            ReportDocument(reports::resolveReportPath("c:\\vidazuravu\\tabcabT.rpt")).text();
        // Amounts print with a dot for thousands and no decimals: 1250000.4 shows as 1.250.000,
        // and code 02's sum, 2500000 + 1250000.4, as 3.750.000. The header lines come from the
        // login context and the fixed clock.
        for (const char* expected :
             {"BPR KORVENA", "Cabang 101", "DAFTAR TRANSAKSI TABUNGAN HARIAN",
              "Tanggal 14 Juli 2025", "Dicetak: 14-07-2025 10:30", "No. Rekening", "Ani Lestari",
              "Budi Santoso", "Citra Dewi", "1.500.000", "2.500.000", "1.250.000",
              "Sandi transaksi 01", "Sandi transaksi 02", "Jumlah sandi 02", "3.750.000",
              "TOTAL TRANSAKSI CABANG", "Dibuat oleh"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // Grouped by code, ordered by account inside a group.
        QVERIFY(text.indexOf("Ani Lestari") < text.indexOf("Budi Santoso"));
        QVERIFY(text.indexOf("Budi Santoso") < text.indexOf("Citra Dewi"));
    }

    void longReportPagesWithPdf() {
        QList<QStringList> rows;
        // 150 rows is more than one page holds. exportPdf returns the number of pages written,
        // which must be more than one.
        for (int i = 0; i < 150; ++i)
            rows << QStringList{QString("'101-%1'").arg(i, 6, 10, QChar('0')),
                                QString("'Nasabah %1'").arg(i),
                                "1000",
                                "0",
                                "'01'",
                                "'T01'",
                                "'T09'"};
        fillTran(rows);
        QTemporaryDir out;
        const QString pdf = out.filePath("tabcabT.pdf");
        ReportDocument report(reports::resolveReportPath("c:\\vidazuravu\\tabcabT.rpt"));
        // Every staged row reaches the document.
        QCOMPARE(report.rowCount(), 150);
        QVERIFY(report.exportPdf(pdf) > 1);
        QFile::copy(pdf, "/tmp/reports-long.pdf");
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file starts with the bytes %PDF.
        QVERIFY(file.read(4) == "%PDF");
    }

    // Export and print write the pages while a thread of their own places the next ones: the
    // PDF holds what painting each page where the document lives gives, page for page.
    void pdfTheSameAsPaintedPageByPage_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("three groups over several pages, signatures on the last") << 140;
        QTest::newRow("one page") << 4;
    }
    void pdfTheSameAsPaintedPageByPage() {
        QFETCH(int, rows);
        QList<QStringList> fixture;
        // Amounts with cents and long names, so any difference in rounding or in wide text between
        // the two paths would show. Codes cycle through 01, 02, 03 to form three groups.
        for (int i = 0; i < rows; ++i)
            fixture << QStringList{QString("'101-%1'").arg(i, 6, 10, QChar('0')),
                                   QString("'Nasabah %1 bin Nasabah Yang Panjang Sekali'").arg(i),
                                   QString::number(1000.25 * (i + 1) + 0.07, 'f', 2),
                                   i % 2 ? "0" : "250.5",
                                   QString("'0%1'").arg(i % 3 + 1),
                                   "'T01'",
                                   "'T09'"};
        fillTran(fixture);
        const QString file = reports::resolveReportPath("c:\\vidazuravu\\tabcabT.rpt");
        QTemporaryDir out;
        ReportDocument written(file);
        // With 140 rows export must give more than two pages, and with 4 rows exactly one.
        const int pages = written.exportPdf(out.filePath("ahead.pdf"));
        QVERIFY(rows < 10 ? pages == 1 : pages > 2);

        ReportDocument painted(file);
        // The whole document is laid out before painting because each footer prints the total page
        // count.
        painted.layOutAll(); // the footers carry the page count
        QCOMPARE(painted.pageCount(), pages);
        {
            QPdfWriter writer(out.filePath("here.pdf"));
            // The writer is set up as the test expects export to be: resolution 720, the
            // document's page layout, its first title and the same creator. Painting the same
            // pages then must give the same bytes.
            writer.setResolution(720);
            writer.setPageLayout(painted.pageLayout());
            writer.setTitle(painted.file().titles.value(0));
            writer.setCreator("Tabungan");
            QPainter painter(&writer);
            // One writer page for each document page; newPage comes before every page except the
            // first. save and restore keep each page's painter state separate.
            for (int p = 0; p < pages; ++p) {
                if (p > 0)
                    writer.newPage();
                // Each page in a state of its own, in layout units, as on any printer.
                painter.save();
                painter.scale(1, 1);
                painted.paintPage(painter, p);
                painter.restore();
            }
        }
        // Reads the whole file as Latin-1 text and removes the creation date. A file that does not
        // open gives an empty string, which can never equal a real PDF.
        auto content = [&](const QString& name) {
            QFile pdf(out.filePath(name));
            if (!pdf.open(QIODevice::ReadOnly))
                return QString();
            // Written a second apart, the two may differ in their date and nothing else.
            return QString::fromLatin1(pdf.readAll())
                .remove(QRegularExpression("/CreationDate \\([^)]*\\)"));
        };
        const QString ahead = content("ahead.pdf");
        QVERIFY(ahead.contains("/Type /Page"));
        QVERIFY(ahead == content("here.pdf"));
    }

    // The report as a spreadsheet: its header and title lines, the column headings, each
    // group's heading, rows and totals, the grand total; amounts as numbers to the cent.
    void excelHasRowsGroupsAndTotals() {
        // An account starting with 010 in code 02, and code 01's rows out of order, show that rows
        // are grouped by code and sorted by account inside a group.
        const QList<QStringList> fixture{
            {"'101-000002'", "'BUDI'", "1500.25", "0", "'01'", "'T01'", "'T09'"},
            {"'101-000001'", "'ANI'", "0", "1234567.89", "'01'", "'T01'", "'T09'"},
            {"'010-000003'", "'CICI'", "700.1", "0", "'02'", "'T01'", "'T09'"}};
        fillTran(fixture);
        QTemporaryDir out;
        const QString file = out.filePath("tabcabT.xlsx");
        ReportDocument report(reports::resolveReportPath("c:\\vidazuravu\\tabcabT.rpt"));
        QVERIFY(report.exportExcel(file));
        const ReadSheet sheet = readWorkbook(file).value(0);
        // The sheet name is the title cut to 31 characters: the full title has 32, so the last
        // letter is dropped.
        QCOMPARE(sheet.title, QString("DAFTAR TRANSAKSI TABUNGAN HARIA"));
        QStringList top;
        for (int r = 0; r < 5; ++r)
            top << sheet.cell(r, 0).value.toString();
        QCOMPARE(top, QStringList({"BPR KORVENA", "Cabang 101", "DAFTAR TRANSAKSI TABUNGAN HARIAN",
                                   "Tanggal 14 Juli 2025", "Dicetak: 14-07-2025 10:30"}));
        // Rows 0 to 4 hold the five header lines, row 5 is blank, and row 6 holds the column
        // headings.
        const int captions = 6; // after a blank line
        QCOMPARE(sheet.cell(captions, 0).value.toString(), QString("No. Rekening"));
        QCOMPARE(sheet.cell(captions, 3).value.toString(), QString("Debet"));
        // A8 freezes the seven rows above it, 0 through 6, so the headings stay in view.
        QCOMPARE(sheet.freeze, QString("A8"));
        QStringList lines;
        for (int r = captions + 1; r < sheet.rows.size(); ++r) {
            QStringList cells;
            // Numbers are written with two decimals and texts as they are, so each row can be
            // compared as one joined string.
            for (const ReadCell& cell : sheet.rows[r])
                cells << (cell.type == "number" ? QString::number(cell.value.toDouble(), 'f', 2)
                                                : cell.value.toString());
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast(); // the reader fills every row to the widest
            // After @ comes the row's outline level, 1 for data rows and 0 for headings and
            // totals, as the expected lines show.
            lines << cells.join('|') + QStringLiteral(" @%1").arg(sheet.levels.value(r));
        }
        // Sums of the fixture per code, worked out by hand: 01 debet 1500,25, kredit
        // 1234567,89; 02 debet 700,10; both 2200,35 and 1234567,89.
        QCOMPARE(
            lines,
            QStringList({"Sandi transaksi 01 @0", "101-000001|ANI|01|0.00|1234567.89|T01|T09 @1",
                         "101-000002|BUDI|01|1500.25|0.00|T01|T09 @1",
                         "Jumlah sandi 01|||1500.25|1234567.89 @0", "Sandi transaksi 02 @0",
                         "010-000003|CICI|02|700.10|0.00|T01|T09 @1",
                         "Jumlah sandi 02|||700.10|0.00 @0",
                         "TOTAL TRANSAKSI CABANG|||2200.35|1234567.89 @0"}));
        // Amounts as numbers in the column's format, codes and account numbers as texts.
        const ReadCell amount = sheet.cell(captions + 2, 4);
        // captions + 2 is the first data row, and its column 4 holds that row's credit,
        // 1234567.89, as a number formatted #,##0. captions + 4 is code 01's total row, which is
        // bold.
        QCOMPARE(amount.type, QString("number"));
        QCOMPARE(amount.format, QString("#,##0"));
        QCOMPARE(sheet.cell(captions + 2, 2).type, QString("text"));
        QVERIFY(sheet.cell(captions + 4, 4).bold);
        // The outline does not put its summary rows below the detail rows.
        QVERIFY(!sheet.summaryBelow);
    }

    void excelCancelledLeavesNoFile() {
        fillTran(tellerRows(0, 10, "1000.5"));
        QTemporaryDir out;
        ReportDocument report(reports::resolveReportPath("c:\\vidazuravu\\tabcabT.rpt"));
        // The progress callback always returns false, which cancels the export. exportExcel then
        // returns false, and neither the file nor a hidden temporary is left behind.
        QVERIFY(!report.exportExcel(out.filePath("batal.xlsx"), [](int, int) { return false; }));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The preview lays pages out a line at a time while the user reads; export and print lay
    // everything out at once. Both must give the same pages, the same totals and the same
    // page numbers, and a page must not change once it is known.
    void pagesTheSameAtOnceOrPageByPage_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("three groups over several pages") << 140;
        QTest::newRow("one page") << 4;
        QTest::newRow("no rows") << 0;
    }
    void pagesTheSameAtOnceOrPageByPage() {
        QFETCH(int, rows);
        QList<QStringList> fixture;
        // Each amount grows with i and has cents. i = 0 gives a debit of 1000.35 in code 01; i = 1
        // gives a credit of 2000.60 in code 02, since i % 3 == 1; i = 2 gives a debit of 3000.85
        // in code 03.
        for (int i = 0; i < rows; ++i) {
            const QString amount = QString::number(1000.25 * (i + 1) + 0.1, 'f', 2);
            fixture << QStringList{QString("'101-%1'").arg(i, 6, 10, QChar('0')),
                                   QString("'Nasabah %1'").arg(i),
                                   i % 3 == 1 ? "0" : amount,
                                   i % 3 == 1 ? amount : "0",
                                   QString("'0%1'").arg(i % 3 + 1),
                                   "'T01'",
                                   "'T09'"};
        }
        fillTran(fixture);
        // The totals summed here from the staged rows, per transaction code.
        double debet[3] = {0, 0, 0};
        // Sums are taken from the staged rows, not from the fixture, so they match the stored
        // values. Code "01" goes to index 0.
        double kredit[3] = {0, 0, 0};
        for (const QVariantList& row : stagedRows("tran.db", {"sandi", "debet", "kredit"})) {
            debet[row[0].toString().toInt() - 1] += row[1].toDouble();
            kredit[row[0].toString().toInt() - 1] += row[2].toDouble();
        }
        const QString file = reports::resolveReportPath("c:\\vidazuravu\\tabcabT.rpt");

        ReportDocument atOnce(file);
        atOnce.layOutAll();
        const int pages = atOnce.pageCount();
        QVERIFY(pages >= 1);
        QStringList expected;
        for (int p = 0; p < pages; ++p)
            expected << atOnce.pageText(p);

        ReportDocument byPage(file);
        QStringList seen; // each page as first shown, before the count is known
        // layOut(1) is called until it returns true. Until then pageCount stays 0, and each page
        // that has become known is recorded as first shown.
        while (!byPage.layOut(1)) {
            QCOMPARE(byPage.pageCount(), 0);
            while (seen.size() < byPage.pagesKnown())
                seen << byPage.pageText(seen.size());
        }
        QCOMPARE(byPage.pageCount(), pages);
        // Before the total is known, a page reads "dari …". Putting the count, formatted in the
        // default locale, in its place must give exactly the final page, which proves a known page
        // never changes.
        const QString unknown = QString::fromUtf8("dari \u2026");
        for (int p = 0; p < pages; ++p) {
            QCOMPARE(byPage.pageText(p), expected[p]);
            if (p < seen.size())
                QCOMPARE(
                    QString(seen[p]).replace(unknown, QLocale().toString(pages).prepend("dari ")),
                    expected[p]);
            // Every page ends with its footer: the page number counted from 1, then the total.
            QVERIFY2(expected[p].endsWith(QString("Halaman %1 dari %2").arg(p + 1).arg(pages)),
                     qPrintable(expected[p]));
        }

        // Group and grand totals as summed here, each on the page where its group ends.
        const QString all = expected.join('\n');
        // With no rows, the only content is the report's message for an empty report.
        const QString none = rows == 0 ? "Tidak ada transaksi tabungan hari ini." : "";
        if (rows == 0) {
            QVERIFY(all.contains(none));
        } else {
            // code < rows limits the check to codes that have a group: 4 rows cover all three
            // codes, but 1 or 2 rows would leave some codes out.
            for (int code = 0; code < 3 && code < rows; ++code)
                QVERIFY2(all.contains(QString("Jumlah sandi 0%1\t%2\t%3")
                                          .arg(code + 1)
                                          .arg(core::formatFloat(",0", debet[code]),
                                               core::formatFloat(",0", kredit[code]))),
                         qPrintable(all));
            // The grand total must appear on the last page, summed over all three codes.
            QVERIFY(expected.last().contains(
                QString("TOTAL TRANSAKSI CABANG\t%1\t%2")
                    .arg(core::formatFloat(",0", debet[0] + debet[1] + debet[2]),
                         core::formatFloat(",0", kredit[0] + kredit[1] + kredit[2]))));
        }

        // The PDF carries the same number of pages.
        QTemporaryDir out;
        // The document laid out page by page must export the same number of pages.
        QCOMPARE(byPage.exportPdf(out.filePath("laporan.pdf")), pages);
    }

    // A cancelled export leaves nothing under the name asked for: neither a half-written new
    // file nor a damaged earlier one, and no stray file beside it.
    void cancelledExportLeavesNoHalfFile_data() {
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("new file") << false;
        QTest::newRow("earlier file of that name") << true;
    }
    void cancelledExportLeavesNoHalfFile() {
        QFETCH(bool, earlierFile);
        // 150 rows give more than two pages, so the callback has a chance to cancel partway
        // through.
        fillTran(tellerRows(0, 150, "1000.5"));
        QTemporaryDir out;
        const QString pdf = out.filePath("laporan.pdf");
        if (earlierFile)
            writeFile(pdf, "earlier");
        ReportDocument report(reports::resolveReportPath("c:\\vidazuravu\\tabcabT.rpt"));
        QList<int> told;
        // The callback is told each page as it is written. Page 1 of more than two continues; page
        // 2 returns false and cancels, so told is {1, 2} and exportPdf returns 0.
        const int written = report.exportPdf(pdf, [&](int page, int pages) {
            told << page;
            return page < 2 && pages > 2;
        });
        QCOMPARE(written, 0);
        QCOMPARE(told, (QList<int>{1, 2}));
        // The folder holds only the earlier file, with its content unchanged, or nothing at all;
        // no temporary is left beside it.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files),
                 earlierFile ? QStringList{"laporan.pdf"} : QStringList());
        if (earlierFile) {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("earlier"));
        }
        // Not cancelled, the file is there whole.
        QVERIFY(report.exportPdf(pdf) > 2);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().trimmed().endsWith("%%EOF"));
    }

    void resolvesProgramPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        // The folder part of the path is dropped and the name is matched against the report
        // folder's files without regard to case.
        QTest::newRow("as named") << "c:\\vidazuravu\\REKAPTAB.rpt"
                                  << "REKAPTAB.rpt";
        QTest::newRow("other letter case") << "C:\\VidaZuravu\\rekaptab.RPT"
                                           << "REKAPTAB.rpt";
        // A name with no matching file is kept as given, in the report folder.
        QTest::newRow("missing keeps its name") << "c:\\vidazuravu\\hilang.rpt"
                                                << "hilang.rpt";
    }
    void resolvesProgramPaths() {
        QFETCH(QString, path);
        QFETCH(QString, file);
        QCOMPARE(reports::resolveReportPath(path),
                 QDir(Config::instance().reportFolder).filePath(file));
    }

    void reportFileFaults_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("fault");
        const QString table = "table: tran.db\n";
        const QString column = "column: rekening | Rekening | text | 10\n";
        // Each case writes a report file, and read must throw a message that starts with the
        // file's path and contains the fault. Lines count from 1.
        QTest::newRow("unknown key") << table + column + "colour: red\n"
                                     << "line 3: unknown key \"colour\"";
        QTest::newRow("no colon") << table + "column rekening\n"
                                  << "line 2: expected \"key: value\"";
        QTest::newRow("width not a number") << table + "column: debet | Debet | ,0 | lebar\n"
                                            << "line 2: width \"lebar\" is not a positive number";
        QTest::newRow("too few parts") << table + "column: debet | Debet\n"
                                       << "line 2: expected 4 to 5 parts";
        QTest::newRow("unknown total") << table + "column: debet | Debet | ,0 | 9 | avg\n"
                                       << "line 2: a column total is sum or count";
        QTest::newRow("group expression") << table + column + "group: upper(nama)\n"
                                          << "line 3: a group is a field or left(field,n)";
        QTest::newRow("left of no characters")
            << table + column + "group: left(rekening,0)\n"
            << "line 3: in left(field,n) n is a whole number from 1, not 0";
        // 4294967297 is 2^32 + 1, which would read as 1 if cut to 32 bits, so the check must see
        // the whole number.
        QTest::newRow("left beyond an int")
            << table + column + "group: left(rekening, 4294967297)\n"
            << "line 3: in left(field,n) n is a whole number from 1, not 4294967297";
        QTest::newRow("width beyond the bound")
            << table + column + "column: debet | Debet | ,0 | 2000000000\n"
            << "line 3: width 2000000000 is more than 1000";
        QTest::newRow("width beyond an int") << table + "column: debet | Debet | ,0 | 4294967297\n"
                                             << "line 2: width \"4294967297\" is not a positive";
        // 101 column lines come after the table line, so the 102nd line is where the limit of 100
        // columns is passed.
        QTest::newRow("too many columns")
            << table + column.repeated(101) << "line 102: more than 100 columns";
        QTest::newRow("page") << table + column + "page: A3\n"
                              << "line 3: page is portrait or landscape";
        // A fault of the file as a whole has no line number: only ": " follows the path.
        QTest::newRow("no table") << column << ": a report reads a table or a query";
        QTest::newRow("table and query") << table + "query: select 1 as rekening\n" + column
                                         << ": a report reads a table or a query";
        QTest::newRow("query with order")
            << "query: select 1 as rekening\norder: rekening\n" + column
            << ": a query selects and orders its rows itself";
        QTest::newRow("estimate without its titles")
            << "query: select 1 as rekening\nestimate: select 2 as rekening\n" + column
            << ": an estimate comes with its titles, beside a query";
        QTest::newRow("estimate beside a table")
            << table + "estimate: select 2 as rekening\nestimate-title: PERKIRAAN\n" + column
            << ": an estimate comes with its titles, beside a query";
        QTest::newRow("estimate that writes")
            << "query: select 1 as rekening\nestimate: delete from tabungan\n" + column
            << "line 2: ";
        QTest::newRow("no columns") << table << ": no columns";
    }
    void reportFileFaults() {
        QFETCH(QString, content);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const QString path = dir.filePath("salah.rpt");
        writeFile(path, content);
        try {
            ReportFile::read(path);
            // Reaching this line means read accepted the file.
            QFAIL("the report file was accepted");
        } catch (const DataError& e) {
            QVERIFY2(e.text().startsWith(path), qPrintable(e.text()));
            QVERIFY2(e.text().contains(fault), qPrintable(e.text()));
        }
    }

    // A report file is input like any other: its query only reads, its table stays in the
    // local store. Shown through the engine: an accepted file shows its rows (`text` among
    // them); a refused one names itself in the engine's window with the reason (`text`), and
    // the line at fault when the file itself is refused.
    void reportFileOnlyReads_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("text");
        QTest::newRow("select") << "query: select rekening from tabungan" << true << "101-000009";
        // Semicolons, INTO and FOR UPDATE inside a string, a quoted name or a comment must not
        // count as parts of the statement.
        QTest::newRow("semicolon, INTO and FOR UPDATE in literals, names and a comment")
            << "query: SELECT 'a;b into' AS rekening, \"for update\" AS `lock` -- ; into" << true
            << "a;b into";
        // The executable comment is not sent, so its delete never runs and the row shows only the
        // literal.
        QTest::newRow("executable comment, never sent")
            << "query: select 'tanpa komentar' as rekening /*!40101 ; delete from trantab */"
            << true << "tanpa komentar";
        QTest::newRow("second statement")
            << "query: select rekening from tabungan; delete from trantab" << false
            << "line 1: a query is one statement, without \";\"";
        QTest::newRow("trailing semicolon") << "query: select rekening from tabungan;" << false
                                            << "line 1: a query is one statement";
        QTest::newRow("delete") << "query: delete from trantab" << false
                                << "line 1: a query is a SELECT statement";
        QTest::newRow("update") << "query: update tabungan set saldo = 0" << false
                                << "line 1: a query is a SELECT statement";
        QTest::newRow("select into a variable")
            << "query: select rekening into @r from tabungan limit 1" << false
            << "line 1: a query only reads: no SELECT ... INTO";
        QTest::newRow("select into a file")
            << "query: select rekening from tabungan into outfile '/tmp/rekening'" << false
            << "line 1: a query only reads: no SELECT ... INTO";
        QTest::newRow("for update") << "query: select rekening from tabungan for\tUPDATE" << false
                                    << "line 1: a query only reads: no FOR UPDATE";
        QTest::newRow("lock in share mode")
            << "query: select rekening from tabungan lock in share mode" << false
            << "line 1: a query only reads: no FOR UPDATE or LOCK IN SHARE MODE";
        // tulis() writes while the query itself is a plain SELECT; only the server's read-only
        // transaction refuses it.
        QTest::newRow("a function that writes")
            << "query: select tulis() as rekening" << false << "READ ONLY transaction";
        // Under the workstation's report-timeout (one second here) the server stops it.
        QTest::newRow("a query past the time limit")
            << "query: select sleep(5) as rekening" << false
            << "Laporan baca.rpt dihentikan: datanya belum selesai dibaca setelah 1 detik";
        // The bare table name reads tran.db, where fillTran below stages account 101-000001.
        QTest::newRow("bare table") << "table: tran.db" << true << "101-000001";
        QTest::newRow("parent folder")
            << "table: ../tran.db" << false << "line 1: a table is named bare, as tran.db";
        QTest::newRow("absolute path")
            << "table: /tmp/tran.db" << false << "line 1: a table is named bare, as tran.db";
        QTest::newRow("Windows folder")
            << "table: ..\\tran.db" << false << "line 1: a table is named bare, as tran.db";
    }
    void reportFileOnlyReads() {
        QFETCH(QString, source);
        QFETCH(bool, accepted);
        QFETCH(QString, text);
        // Closes any window an earlier failed case left visible, so lastReportWindow finds this
        // case's window.
        while (ReportWindow* earlier = lastReportWindow()) // left by a case that failed
            earlier->close();
        // A function the workstation's account may call, which writes behind a SELECT, on a
        // table of the test's own that the account may also write itself.
        db->exec("CREATE TABLE coretan (id INT PRIMARY KEY, isi VARCHAR(30))");
        db->exec("GRANT SELECT, UPDATE ON coretan TO tabungan_client");
        db->exec("CREATE OR REPLACE FUNCTION tulis() RETURNS VARCHAR(30) MODIFIES SQL DATA "
                 "BEGIN UPDATE coretan SET isi = 'dibobol'; RETURN 'x'; END");
        db->exec("GRANT EXECUTE ON FUNCTION tulis TO tabungan_client");
        db->exec("INSERT INTO coretan (id, isi) VALUES (1, 'rahasia')");
        // An account in the central tabungan table for the select cases to find.
        db->exec("INSERT INTO tabungan (rekening) VALUES ('101-000009')");
        fillTran({{"'101-000001'", "'Ani Lestari'", "1500000", "0", "'01'", "'T01'", "'T09'"}});
        QTemporaryDir folder;
        writeFile(folder.filePath("baca.rpt"),
                  source + "\ncolumn: rekening | Rekening | text | 12\n");
        // The report folder and the timeout are changed only around showReport and restored right
        // away, before any check can return early.
        const QString saved = Config::instance().reportFolder;
        Config::instance().reportFolder = folder.path();
        Config::instance().bpr.reportTimeout = 1;
        reports::showReport("c:\\vidazuravu\\baca.rpt", "BPR KORVENA");
        Config::instance().reportFolder = saved;
        Config::instance().bpr.reportTimeout = DatabaseAlias().reportTimeout;
        // The limit held for the report's query only, not for the program's next statements.
        Query limit("limit");
        // A max_statement_time of 0 after the report shows the one-second limit was lifted for the
        // program's session.
        limit.setSql({"select @@max_statement_time as batas"});
        limit.open();
        const double after = limit.fieldByName("batas").value().toDouble();
        // coretan must still hold the value inserted above, so the function's update did not stay.
        const QString password = db->scalar("SELECT isi FROM coretan").toString();
        // The read-only transaction has ended: the program's next write is its own.
        Query write("write");
        // The program's own update afterwards must succeed, so the report left no read-only
        // transaction behind.
        write.setSql({"UPDATE coretan SET isi = 'baru' WHERE id = 1"});
        write.execSql();
        const QString written = db->scalar("SELECT isi FROM coretan").toString();
        // Cleanup comes before the checks; the grants are revoked before the objects they name are
        // dropped.
        db->exec("DELETE FROM tabungan");
        db->exec("REVOKE EXECUTE ON FUNCTION tulis FROM tabungan_client");
        db->exec("DROP FUNCTION tulis");
        db->exec("REVOKE SELECT, UPDATE ON coretan FROM tabungan_client");
        db->exec("DROP TABLE coretan");
        QCOMPARE(password, QString("rahasia"));
        QCOMPARE(written, QString("baru"));
        QCOMPARE(after, 0.0);
        ReportWindow* window = lastReportWindow();
        QVERIFY(window);
        // An accepted file gives a document whose text contains the expected value. A refused one
        // gives no document, and the failure text names baca.rpt and the reason.
        if (accepted) {
            QVERIFY2(window->document(), qPrintable(window->failureText()));
            QVERIFY(window->document()->text().contains(text));
        } else {
            QVERIFY(!window->document());
            QVERIFY2(window->failureText().contains("baca.rpt"), qPrintable(window->failureText()));
            QVERIFY2(window->failureText().contains(text), qPrintable(window->failureText()));
        }
        QVERIFY(dialogs->shown.isEmpty());
        // Closed by its key, as a user closes it.
        window->activateWindow();
        // The window is activated first so the Escape key press reaches it; it must then be
        // hidden.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    void catalogue_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        const QString t = "tran.db";
        for (const char* name : {"tabcabT.rpt", "tabcabTK.rpt", "tactab.rpt"})
            QTest::newRow(name) << name << t;
        QTest::newRow("REKAPTAB.rpt") << "REKAPTAB.rpt"
                                      << "rekaptab.db";
        for (const char* name : {"nomitabcab.rpt", "nomitabK.rpt"})
            QTest::newRow(name) << name << "nomitab.db";
        // Reads the central database itself (checked where the tax list is shown).
        QTest::newRow("pajaktabcab.rpt") << "pajaktabcab.rpt" << QString();
        for (const char* name : {"form5K.rpt", "form5C.rpt"})
            QTest::newRow(name) << name << "form5.db";
    }
    void catalogue() {
        QFETCH(QString, file);
        QFETCH(QString, table);
        const ReportFile report =
            ReportFile::read(QDir(Config::instance().reportFolder).filePath(file));
        QCOMPARE(report.table, table);
        // A report uses a query exactly when it names no table.
        QCOMPARE(report.query.isEmpty(), !table.isEmpty());
        // The staging definition of the report's table. For a query report the choice does not
        // matter, because no fields are checked.
        QList<FieldDef> defs = table == "tran.db"       ? staging::tranFields()
                               : table == "rekaptab.db" ? staging::rekaptabFields()
                               : table == "form5.db"    ? staging::form5Fields()
                                                        : staging::nomitabFields();
        // Every field the report reads must exist in that definition, compared without regard to
        // case.
        for (const QString& field : table.isEmpty() ? QStringList() : report.fields()) {
            bool known = false;
            for (const FieldDef& def : defs)
                known = known || def.name.compare(field, Qt::CaseInsensitive) == 0;
            QVERIFY2(known, qPrintable(field));
        }
        QVERIFY(!report.bank.isEmpty());
        QVERIFY(!report.titles.isEmpty());
    }

    void engineWindowShowsReport() {
        QList<QStringList> rows{
            {"'101-000001'", "'Ani Lestari'", "1500000", "0", "'01'", "'T01'", "'T09'"}};
        // One named row plus 119 teller rows, 2 to 120, enough for more than one page.
        fillTran(rows + tellerRows(2, 121, "1000"));
        reports::showReport("c:\\vidazuravu\\tabcabT.rpt", "BPR KORVENA TRANSAKSI TABUNGAN CABANG");
        ReportWindow* window = lastReportWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("BPR KORVENA TRANSAKSI TABUNGAN CABANG"));
        // Position and size match the values showReport passes to the engine's window call.
        QCOMPARE(window->pos(), QPoint(30, 30));
        QCOMPARE(window->size(), QSize(800, 600));
        QVERIFY(window->document());
        QVERIFY(window->document()->text().contains("Ani Lestari"));
        // The count grows as the window lays out pages in the background; QTRY_VERIFY keeps
        // checking until it passes or times out.
        QTRY_VERIFY(window->pageCount() > 1); // laid out at the printer's scale
        QVERIFY(window->printAction->isEnabled());
        QVERIFY(window->exportAction->isEnabled());
        QVERIFY(dialogs->shown.isEmpty());
        window->close();
    }

    // The engine window speaks Indonesian and keeps the command's title; its page label says
    // the page count once the later pages have been laid out while it waited.
    void engineWindowSpeaksIndonesian() {
        // 150 rows make three pages, as the label checks below show.
        fillTran(tellerRows(0, 150, "1000.5"));
        reports::showReport("c:\\vidazuravu\\tabcabT.rpt", "BPR KORVENA TRANSAKSI TABUNGAN CABANG");
        ReportWindow* window = lastReportWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("BPR KORVENA TRANSAKSI TABUNGAN CABANG"));
        QCOMPARE(window->printAction->text(), QString("Cetak"));
        QCOMPARE(window->exportAction->text(), QString("Simpan PDF"));
        QCOMPARE(window->closeAction->text(), QString("Tutup"));
        // At first only page 1 is known, so the total shows as an ellipsis until layout finishes.
        QCOMPARE(window->pageLabelText(), QString::fromUtf8("Halaman 1 dari \u2026"));
        QTRY_COMPARE(window->pageLabelText(), QString("Halaman 1 dari 3"));
        // setCurrentPage counts from 0, so index 2 is labelled page 3.
        window->setCurrentPage(2);
        QCOMPARE(window->pageLabelText(), QString("Halaman 3 dari 3"));
        window->setCurrentPage(7); // past the end: the last page
        QCOMPARE(window->currentPage(), 2);
        window->closeAction->trigger();
        QVERIFY(!window->isVisible());
    }

    // Every report file laid out over the full-size bank's longest values, a thousand rows of
    // them so that the totals reach the bank's (trillions of rupiah): no text drawn crosses the
    // bounds of its column, a text too long ends with "…", and numbers and headings have room to
    // show whole.
    void longestValuesStayInTheirColumns_data() {
        QTest::addColumn<QString>("file");
        for (const char* name :
             {"tabcabT.rpt", "tabcabTK.rpt", "tactab.rpt", "REKAPTAB.rpt", "nomitabcab.rpt",
              "nomitabK.rpt", "form5K.rpt", "form5C.rpt", "pajaktabcab.rpt"})
            QTest::newRow(name) << QString(name);
    }
    void longestValuesStayInTheirColumns() {
        QFETCH(QString, file);
        // A thousand rows of the longest values push the column totals up to full-bank sizes.
        const int rows = 1000;
        QString path = QDir(Config::instance().reportFolder).filePath(file);
        const ReportFile report = ReportFile::read(path);
        QTemporaryDir folder;
        // A report with no table reads a query. Its SQL in the file is replaced with literal rows,
        // and the changed file is written to a temporary folder.
        if (report.table.isEmpty()) {
            // The tax list reads the central database: the same list from literal rows.
            QStringList items;
            for (const FieldDef& field : taxListFields) {
                const QVariant value = longestValue(field);
                items << (field.type == FieldType::Text
                              ? "'" + value.toString() + "'"
                              : QString::number(value.toDouble(), 'f', 2)) +
                             " as " + field.name;
            }
            QFile original(path);
            QVERIFY(original.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(original.readAll());
            // The ten digits, cross-joined three times, give 10 × 10 × 10 = 1000 rows, equal to
            // rows.
            const QString digits = "(select 0 as n union all select 1 union all select 2 union "
                                   "all select 3 union all select 4 union all select 5 union all "
                                   "select 6 union all select 7 union all select 8 union all "
                                   "select 9)";
            // Replaces the query text exactly as ReportFile read it, so report.query must appear
            // word for word in the file.
            text.replace(report.query,
                         QString("select %1 from %2 a, %2 b, %2 c").arg(items.join(", "), digits));
            path = folder.filePath(file);
            writeFile(path, text);
        } else {
            // A table report instead gets its staging table created if missing, emptied, and
            // filled with 1000 rows of the longest value for every field.
            const QList<FieldDef> fields = report.table == "tran.db" ? staging::tranFields()
                                           : report.table == "rekaptab.db"
                                               ? staging::rekaptabFields()
                                           : report.table == "form5.db" ? staging::form5Fields()
                                                                        : staging::nomitabFields();
            LocalTable table(report.table);
            table.createIfMissing(fields);
            refill::empty(table);
            for (int r = 0; r < rows; ++r) {
                table.append();
                for (const FieldDef& field : fields)
                    table.setField(field.name, longestValue(field));
                table.post();
            }
            table.close();
        }
        QStringList faults;
        try {
            ReportDocument document(path);
            document.layOutAll();
            QCOMPARE(document.rowCount(), rows);
            // Only the first and the last page are checked; with a single page, both are page 0.
            for (int page : {0, document.pageCount() - 1}) {
                const QVector<ReportDocument::PlacedText> texts = document.placedTexts(page);
                QVERIFY(!texts.isEmpty());
                for (const ReportDocument::PlacedText& text : texts) {
                    const qreal width = QFontMetricsF(text.font).horizontalAdvance(text.text);
                    const QString where =
                        QString("\"%1\" drawn from %2 to %3, its column from %4 to %5")
                            .arg(text.text)
                            .arg(text.origin.x())
                            .arg(text.origin.x() + width)
                            .arg(text.bounds.left())
                            .arg(text.bounds.right());
                    // A text crosses its column when it starts left of the bounds or its measured
                    // width ends right of them, allowing one unit on each side.
                    if (text.origin.x() < text.bounds.left() - 1 ||
                        text.origin.x() + width > text.bounds.right() + 1)
                        faults << "crosses its column: " + where;
                    // Only body text may be shortened, and it must then end with an ellipsis;
                    // headings and numbers must always show whole.
                    if (text.text != text.whole &&
                        (text.heading || text.number || !text.text.endsWith(QChar(0x2026))))
                        faults << "cut: " + where;
                }
            }
        } catch (const DataError& e) {
            QFAIL(qPrintable(e.text()));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // "Simpan PDF" and "Cetak" open the toolkit's own dialogs: they speak Indonesian too.
    void toolkitDialogsSpeakIndonesian_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("texts"); // of labels and buttons, as the dialog shows them
        QTest::addColumn<QStringList>("english");
        QTest::newRow("Simpan PDF")
            << "export"
            << QStringList{"Cari di:", "&Nama berkas:", "Jenis berkas:", "&Simpan", "Batal"}
            << QStringList{"Look in:", "File &name:", "Files of type:", "&Save", "Cancel"};
        QTest::newRow("Cetak") << "print"
                               << QStringList{"&Cetak", "Batal", "&Opsi >>", "P&roperti", "&Nama:"}
                               << QStringList{"&Print", "Cancel", "&Options >>", "P&roperties",
                                              "&Name:"};
    }
    void toolkitDialogsSpeakIndonesian() {
        QFETCH(QString, command);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, english);
        fillTran({{"'101-000001'", "'Ani Lestari'", "1500000", "0", "'01'", "'T01'", "'T09'"}});
        reports::showReport("c:\\vidazuravu\\tabcabT.rpt", "BPR KORVENA");
        ReportWindow* window = lastReportWindow();
        QVERIFY(window);
        QStringList shown;
        // Queued before the command is triggered, because the modal dialog blocks inside trigger.
        // Its own event loop runs this, which records every visible label, button and group title,
        // then rejects the dialog so trigger returns.
        QTimer::singleShot(0, [&shown] {
            QWidget* dialog = QApplication::activeModalWidget();
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisibleTo(dialog))
                    shown << label->text();
            for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->isVisibleTo(dialog))
                    shown << button->text();
            for (const QGroupBox* box : dialog->findChildren<QGroupBox*>())
                if (box->isVisibleTo(dialog))
                    shown << box->title();
            qobject_cast<QDialog*>(dialog)->reject();
        });
        (command == "export" ? window->exportAction : window->printAction)->trigger();
        window->close();
        // Each Indonesian text must be shown and none of the English ones.
        for (const QString& text : texts)
            QVERIFY2(shown.contains(text), qPrintable(shown.join(" | ")));
        for (const QString& text : english)
            QVERIFY2(!shown.contains(text), qPrintable(shown.join(" | ")));
    }

    // Without a printer, "Cetak" prints to a PDF in the workstation's PDF folder.
    void printWithoutPrinterOffersThePdfFolder() {
        // The check applies only where no printer is installed, so machines with one skip it.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer");
        fillTran({{"'101-000001'", "'Ani Lestari'", "1500000", "0", "'01'", "'T01'", "'T09'"}});
        reports::showReport("c:\\vidazuravu\\tabcabT.rpt", "BPR KORVENA TRANSAKSI");
        ReportWindow* window = lastReportWindow();
        QVERIFY(window);
        QStringList files;
        // Collects every line edit in the print dialog that holds a .pdf name, then rejects the
        // dialog.
        QTimer::singleShot(0, [&files] {
            QWidget* dialog = QApplication::activeModalWidget();
            for (const QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                if (edit->text().endsWith(".pdf"))
                    files << edit->text();
            qobject_cast<QDialog*>(dialog)->reject();
        });
        window->printAction->trigger();
        window->close();
        // The offered file is the PDF folder joined with the window title and .pdf.
        QCOMPARE(
            files,
            QStringList{QDir(Config::instance().pdfFolder).filePath("BPR KORVENA TRANSAKSI.pdf")});
    }

    // A report saved as PDF from its window leaves a trail row: the report, rows, pages, file.
    // When the row cannot be written, the user reads that the PDF is saved all the same.
    void pdfSavedLeavesItsTrail_data() {
        QTest::addColumn<bool>("sessionGone");
        QTest::newRow("trail written") << false;
        QTest::newRow("trail refused") << true;
    }
    void pdfSavedLeavesItsTrail() {
        QFETCH(bool, sessionGone);
        fillTran({{"'101-000001'", "'Ani Lestari'", "1500000", "0", "'01'", "'T01'", "'T09'"},
                  {"'101-000002'", "'Budi Santoso'", "0", "250000.50", "'02'", "'T01'", "'T09'"}});
        reports::showReport("c:\\vidazuravu\\tabcabT.rpt", "BPR KORVENA TRANSAKSI");
        ReportWindow* window = lastReportWindow();
        QVERIFY(window);
        QTemporaryDir out;
        const QString file = out.filePath("laporan.pdf");
        // Picks the file in the save dialog and accepts it. If the active modal widget is not a
        // QFileDialog, nothing is done and no file appears.
        QTimer::singleShot(0, [&file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
        });
        const int before = db->count("jejakaudit");
        // With the server's sessions deleted, writing the trail row is refused, but the PDF is
        // still saved.
        if (sessionGone)
            db->exec("DELETE FROM sesimasuk");
        window->exportAction->trigger();
        window->close();
        QVERIFY(QFile::exists(file));
        if (sessionGone) {
            // Logs in again so later tests have a session, then checks that no trail row was added
            // and that one error was shown.
            fixture::serverLogin(*db, "T01", "101");
            QCOMPARE(db->count("jejakaudit"), before);
            QCOMPARE(dialogs->errors().size(), 1);
            QVERIFY2(dialogs->errors().value(0).startsWith(
                         "PDF sudah disimpan, tetapi tidak dapat dicatat di jejak audit: Sesi "
                         "login di server tidak ada."),
                     qPrintable(dialogs->errors().value(0)));
            return;
        }
        QCOMPARE(db->count("jejakaudit"), before + 1);
        // The newest trail row joins, with '|', the teller, the action, the window title, and the
        // rows, pages and file.
        QCOMPARE(db->scalar("SELECT CONCAT_WS('|', petugasid, aksi, objek, rincian) FROM "
                            "jejakaudit ORDER BY id DESC LIMIT 1")
                     .toString(),
                 "T01|SIMPAN PDF|BPR KORVENA TRANSAKSI|baris=2 halaman=1 berkas=" + file);
    }

    // The confirmations keep the "Yes" and "No" the windows name.
    void confirmationsKeepYesAndNo() {
        QMessageBox box(QMessageBox::Question, "Tabungan", "Lanjut?",
                        QMessageBox::Yes | QMessageBox::No);
        // The & marks the accelerator letter, so these are the labels with Alt+Y and Alt+N.
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("&Yes"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QString("&No"));
    }

    // A window printing while it is modal: its preview comes on top and takes input; with no
    // modal window the preview stays an ordinary one.
    void engineWindowOverModalWindow_data() {
        QTest::addColumn<bool>("fromModal");
        QTest::newRow("from a modal window") << true;
        QTest::newRow("from the main window") << false;
    }
    void engineWindowOverModalWindow() {
        QFETCH(bool, fromModal);
        fillTran({{"'101-000001'", "'Ani Lestari'", "1500000", "0", "'01'", "'T01'", "'T09'"}});
        QDialog list;
        // Application-modal in one case and an ordinary window in the other, shown before the
        // report is opened.
        list.setWindowModality(fromModal ? Qt::ApplicationModal : Qt::NonModal);
        list.show();
        reports::showReport("c:\\vidazuravu\\tabcabT.rpt", "BPR KORVENA");
        ReportWindow* window = lastReportWindow();
        QVERIFY(window);
        // From a modal window, the report window must become the active modal widget so it gets
        // input; otherwise there is none.
        QCOMPARE(QApplication::activeModalWidget(), fromModal ? window : nullptr);
        window->close();
    }

    void engineWindowTellsWhichFileItCouldNotOpen_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        // For a missing report file, the reason is its full resolved path.
        QTest::newRow("missing report file")
            << "c:\\vidazuravu\\tidakada.rpt"
            << QDir(Config::instance().reportFolder).filePath("tidakada.rpt");
        // With form5.db removed, the reason is the database's own message that the table does not
        // exist.
        QTest::newRow("missing staging table") << "c:\\vidazuravu\\form5K.rpt"
                                               << "Table does not exist";
        // A name with markup tags must appear as typed, which is why every label in the window
        // must use plain text.
        QTest::newRow("a file name that looks like markup")
            << "c:\\vidazuravu\\<b>tebal</b>.rpt"
            << QDir(Config::instance().reportFolder).filePath("<b>tebal</b>.rpt");
    }
    void engineWindowTellsWhichFileItCouldNotOpen() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        // Removed for every data row so the form5K case finds no table; it is recreated at the end
        // for later tests.
        QFile::remove(QDir(db->storeFolder()).filePath("form5.db"));
        reports::showReport(path, "BPR KORVENA");
        ReportWindow* window = lastReportWindow();
        QVERIFY(window);
        QVERIFY(!window->document());
        QVERIFY2(window->failureText().contains(path), qPrintable(window->failureText()));
        QVERIFY2(window->failureText().contains(reason), qPrintable(window->failureText()));
        for (const QLabel* label : window->findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // With no document, printing is disabled, and the failure is shown only in the window.
        QVERIFY(!window->printAction->isEnabled());
        QVERIFY(dialogs->shown.isEmpty()); // the program itself says nothing
        window->close();
        LocalTable("form5.db").createIfMissing(staging::form5Fields());
    }

    // A report file naming a field its staging table does not have: said in the engine's
    // window, never a crash.
    void engineWindowTellsAMissingField() {
        QTemporaryDir folder;
        // A table report naming tidakada, a field that tran.db does not have.
        writeFile(folder.filePath("kurang.rpt"),
                  "table: tran.db\ncolumn: tidakada | Tidak Ada | text | 10\n");
        const QString saved = Config::instance().reportFolder;
        Config::instance().reportFolder = folder.path();
        reports::showReport("c:\\vidazuravu\\kurang.rpt", "BPR KORVENA");
        // The folder is restored right after showReport, before any check can return early.
        Config::instance().reportFolder = saved;
        ReportWindow* window = lastReportWindow();
        QVERIFY(window);
        QVERIFY(!window->document());
        QVERIFY2(window->failureText().contains("tidakada"), qPrintable(window->failureText()));
        QVERIFY(dialogs->shown.isEmpty());
        window->close();
    }
};

// QTEST_MAIN creates the QApplication the window tests need and runs each private slot as a test,
// calling init before each one.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
