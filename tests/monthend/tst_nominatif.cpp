/*
 * Drives the month-end nominative windows, the Form 5 commands and the tax list against a reset
 * test database and a recording report engine. Each test starts from the small bank that loadBank
 * writes. The two windows, the data module and the Form 5 table are built once and shared. Results
 * are read back through three channels: the grid model, the rows staged in the local store, and
 * the calls the engine records. Every test must end without an error box, so tests that expect one
 * read it and clear it.
 */
#include "core/config.h"
#include "core/guard.h"
#include "core/windowhost.h"
#include "data/connection.h"
#include "data/uDm.h"
#include "monthend/form5.h"
#include "monthend/unomitab.h"
#include "monthend/unomitabK.h"
#include "reports/localtable.h"
#include "tests/support/fakes.h"
#include "tests/support/reportfakes.h"
#include "tests/support/testdb.h"
#include "widgets/groupinggrid.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Sixty characters.
const QString address60 =
    QStringLiteral("Jl. Raya Cibolang Kaler Nomor 123, Kampung Sukamaju RT 04/07");

// One product at 12% a year without a minimum, so a month's interest is 1% of a balance that
// did not move; a fee of 1,000. Two accounts at 101 (one customer below the tax threshold,
// with a 60-character address), one at 201 holding 8,000,000 (taxed), none at 301.
void loadBank(TestDb& db) {
    db.exec("INSERT INTO protab (ProdukID, cabang, NamaProduk, SukuBunga, Adm, caraperhitungan, "
            "MinimalBunga, rekbb, rekbunga, rekadm, rekpajak) VALUES "
            "('STP12', '101', 'Tabungan STP', 12, 1000, 'STP', 0, 'BB', 'BNG', 'ADM', 'PJK')");
    db.exec(QString("INSERT INTO pin (pinid, nama, alamat, cabang, golongannasabah) VALUES "
                    "('P1', 'Ani Lestari', '%1', '101', '874'), "
                    "('P2', 'Budi Santoso', 'Kp. Cibolang', '101', '874'), "
                    "('P3', 'Citra Dewi', 'Jl. Merdeka 5', '201', '876')")
                .arg(address60));
    db.exec("INSERT INTO tabungan (Tanggal, ProdukID, Cabang, rekening, PinID, saldo) VALUES "
            "('2024-01-02 09:00:00', 'STP12', '101', '101.01.001', 'P1', 1000000), "
            "('2024-01-02 09:00:00', 'STP12', '101', '101.01.002', 'P2', 2000000), "
            "('2024-01-02 09:00:00', 'STP12', '201', '201.01.001', 'P3', 8000000)");
}

// Fields of the staged nomitab table in the order stagedNomitab pairs them with values, so
// position i of a fetched row is named nomitabFields[i].
const QStringList nomitabFields{"Rekening", "Nama",   "Alamat",     "Sukubunga",
                                "Saldo",    "Rendah", "Golongan",   "Bunga",
                                "Adm",      "Pajak",  "Saldoakhir", "Produkid"};

// A staged nominative row as "field=value" texts; the address as the store holds it.
QStringList nomitabRow(const QString& rekening, const QString& nama, const QString& alamat,
                       const QString& saldo, const QString& golongan, const QString& bunga,
                       const QString& pajak, const QString& saldoakhir) {
    // Rendah repeats Saldo because the fixture's balances never move during the month, so the
    // lowest balance is the opening one.
    return {"Rekening=" + rekening,
            "Nama=" + nama,
            "Alamat=" + alamat,
            "Sukubunga=12",
            "Saldo=" + saldo,
            "Rendah=" + saldo,
            "Golongan=" + golongan,
            "Bunga=" + bunga,
            "Adm=1000",
            "Pajak=" + pajak,
            "Saldoakhir=" + saldoakhir,
            "Produkid=STP12"};
}

// Saldoakhir is balance plus interest minus the 1,000 fee minus tax, e.g. 1,000,000 + 10,000 −
// 1,000 − 0 = 1,009,000; the address is cut to 40 characters to match what the store keeps.
const QStringList row101a = nomitabRow("101.01.001", "Ani Lestari", address60.left(40), "1000000",
                                       "1", "10000", "0", "1009000");
const QStringList row101b = nomitabRow("101.01.002", "Budi Santoso", "Kp. Cibolang", "2000000", "2",
                                       "20000", "0", "2019000");
// 1% of 8,000,000 gives interest 80,000; tax 16,000 is 20% of it; 8,000,000 + 80,000 − 1,000 −
// 16,000 = 8,063,000.
const QStringList row201 = nomitabRow("201.01.001", "Citra Dewi", "Jl. Merdeka 5", "8000000", "3",
                                      "80000", "16000", "8063000");

// The rows of a local-store table as "v v v ..." texts, sorted.
QStringList stagedTexts(const QString& table, const QStringList& fields) {
    QStringList rows;
    // Doubles are printed with 15 significant digits, so a stored 1000000.0 reads "1000000" and
    // not "1e+06". Sorting makes the result independent of the order rows come back in.
    for (const QVariantList& values : stagedRows(table, fields)) {
        QStringList row;
        for (const QVariant& value : values)
            row << (value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15)
                                                        : value.toString());
        rows << row.join(' ');
    }
    rows.sort();
    return rows;
}

QList<QStringList> stagedNomitab() {
    QList<QStringList> rows;
    // Values are tagged with field names by position, so a failing comparison names the field. The
    // sort orders rows by their first text, "Rekening=…", so row101a, row101b and row201 come out
    // in that order.
    for (const QVariantList& values : stagedRows("nomitab.db", nomitabFields)) {
        QStringList row;
        for (int i = 0; i < values.size(); ++i)
            row << nomitabFields[i] + "=" + values[i].toString();
        rows << row;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Runs a statement on a local-store table file through a connection of the test's own.
void stagingExec(const QString& table, const QString& statement) {
    // The inner block destroys the database handle and query before removeDatabase; Qt warns and
    // keeps the connection if a handle still refers to it.
    const QString connection = QStringLiteral("test-staging-exec");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(Config::instance().localStore).filePath(table));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(connection);
}

// Captions in toolbar order. With enabledOnly set, disabled actions are left out, which lets a
// test check which commands a window offers and which it allows.
QStringList toolbarCaptions(QToolBar* toolbar, bool enabledOnly) {
    QStringList captions;
    for (QAction* action : toolbar->actions())
        if (!enabledOnly || action->isEnabled())
            captions << action->text();
    return captions;
}

} // namespace

class TestNominatif : public QObject {
    Q_OBJECT
  private:
    // Test doubles and the database live for the whole run and are rebuilt in initTestCase; init
    // only resets their recorded state.
    std::unique_ptr<TestDb> db;
    std::unique_ptr<RecordingDialogs> dialogs;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<FakeLoginContext> context;
    std::unique_ptr<RecordingReportEngine> engine;
    // Local table handed to the Form 5 commands; cleanupTestCase releases it first, before the
    // windows and data module go.
    std::unique_ptr<LocalTable> tbform5;

    static NominatifWindow* window(const QString& name) {
        // Any name other than "frmnomitab" selects the consolidated window, so the data rows must
        // spell the branch window's name exactly.
        return name == "frmnomitab" ? static_cast<NominatifWindow*>(frmnomitab) : frmNomiK;
    }
    void show(NominatifWindow* w) {
        // Hiding first hands showModal a hidden window each time, so even a visible window is
        // shown afresh and its list is read again.
        w->hide();
        WindowHost::instance().showModal(w);
    }
    QStringList engineCall() const {
        // A full print records four engine calls. From those the report file (call 1, argument 0)
        // and the title (call 2, argument 1) are returned; any other count returns the call names,
        // so a failed comparison shows what did run.
        if (engine->calls.size() != 4)
            return engine->names();
        return {engine->calls[1].args[0].toString(), engine->calls[2].args[1].toString()};
    }

  private slots:
    void initTestCase() {
        // The Indonesian locale groups thousands with dots, so totals and report amounts are
        // compared as "3.028.000" and "30.463".
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        db = std::make_unique<TestDb>("nominatif");
        Config::instance().reportFolder = QStringLiteral(TABUNGAN_SOURCE_DIR "/reports/files");
        dialogs = std::make_unique<RecordingDialogs>();
        host = std::make_unique<RecordingHost>();
        context = std::make_unique<FakeLoginContext>("KABAG", "101");
        engine = std::make_unique<RecordingReportEngine>();
        // The data module is created before the two windows, and cleanupTestCase deletes it after
        // them; the globals are reset to null so nothing later reaches a deleted object.
        dm = new Tdm;
        frmnomitab = new Tfrmnomitab;
        frmNomiK = new TfrmNomiK;
        tbform5 = std::make_unique<LocalTable>("form5.db");
    }
    void cleanupTestCase() {
        tbform5.reset();
        delete frmNomiK;
        frmNomiK = nullptr;
        delete frmnomitab;
        frmnomitab = nullptr;
        delete dm;
        dm = nullptr;
        engine.reset();
        context.reset();
        host.reset();
        dialogs.reset();
        db.reset();
    }
    void init() {
        // Each test starts from the same three accounts, logged in as KABAG at branch 101, with
        // both windows hidden and no recorded dialogs or engine calls.
        db->reset();
        loadBank(*db);
        fixture::serverLogin(*db, "KABAG", "101");
        dialogs->clear();
        dialogs->answers.clear();
        engine->clear();
        context->cabang = "101";
        frmnomitab->hide();
        frmNomiK->hide();
    }
    // Any error box a test did not expect fails that test here.
    void cleanup() { QCOMPARE(dialogs->errors(), QStringList{}); }

    // ---- The two windows

    void windows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pajakHeader");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("report");
        QTest::addColumn<QList<QStringList>>("staged");
        // The branch window shows only the context's branch 101, and the consolidated window also
        // shows 201 and offers three more commands, of which "Jurnal-Jurnal" and "Informasi" stay
        // disabled.
        QTest::newRow("branch") << "frmnomitab"
                                << "PAJAK"
                                << QStringList{"Refresh", "Cetak", "Simpan ke Excel", "Tutup"}
                                << QStringList{"Refresh", "Cetak", "Simpan ke Excel", "Tutup"}
                                << QStringList{"c:\\vidazuravu\\nomitabcab.rpt",
                                               "BPR KORVENA NOMINATIF TABUNGAN CABANG"}
                                << QList<QStringList>{row101a, row101b};
        QTest::newRow("consolidated")
            << "frmNomiK"
            << "APAJAK" << QStringList{"Refresh",        "Cetak",         "Simpan ke Excel",
                                       "Aplikasi Bunga", "Jurnal-Jurnal", "Informasi",
                                       "Tutup"}
            << QStringList{"Refresh", "Cetak", "Simpan ke Excel", "Aplikasi Bunga", "Tutup"}
            << QStringList{"c:\\vidazuravu\\nomitabK.rpt",
                           "BPR KORVENA NOMINATIF TABUNGAN KONSOLIDASI"}
            << QList<QStringList>{row101a, row101b, row201};
    }
    void windows() {
        QFETCH(QString, name);
        QFETCH(QString, pajakHeader);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, report);
        QFETCH(QList<QStringList>, staged);
        NominatifWindow* w = window(name);
        // Captions are checked before the window is shown, so the enabled set is the one the
        // window starts with.
        QCOMPARE(toolbarCaptions(w->ToolBar1, false), commands);
        QCOMPARE(toolbarCaptions(w->ToolBar1, true), enabled);

        show(w);
        QAbstractItemModel* model = w->cxGrid1->model();
        QStringList headers;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        // Only the tax column's heading differs between the windows, so it comes from the data
        // row.
        QCOMPARE(headers, (QStringList{"REKENING", "CABANG", "NAMA", "ALAMAT", "SUKU BUNGA",
                                       "SALDO", "SALDO TERENDAH", "GOLONGAN", "BUNGA", "adm",
                                       pajakHeader, "SALDO AKHIR"}));
        QCOMPARE(model->rowCount(), staged.size());
        // The grid shows the address whole; the staged copy is cut to 40 characters.
        QStringList addresses;
        for (int row = 0; row < model->rowCount(); ++row)
            addresses << model->index(row, 3).data().toString();
        // The grid keeps the full 60-character address even though staging cuts it; see the row
        // constants.
        QVERIFY(addresses.contains(address60));
        QCOMPARE(w->cxGrid1->footerTexts().size(), 2);
        // The first footer ends with the row count. The second is the sum of final balances:
        // 1,009,000 + 2,019,000 = 3,028,000 for the branch, plus 8,063,000 = 11,091,000
        // consolidated.
        QVERIFY(w->cxGrid1->footerTexts()[0].endsWith(QString::number(staged.size())));
        QCOMPARE(w->cxGrid1->footerTexts()[1],
                 staged.size() == 2 ? QString("3.028.000") : QString("11.091.000"));

        w->Cetak->trigger();
        QCOMPARE(engineCall(), report);
        QCOMPARE(stagedNomitab(), staged);
        // Only the consolidated report renders the branch 201 customer.
        QVERIFY(engine->rendered[0].contains("Citra Dewi") == (staged.size() == 3));
    }

    // Escape in a filter clears that filter and keeps the window; the next Escape closes it
    // through its "Tutup", as the key of every window's Tutup.
    void escapeClearsTheFilterFirst() {
        show(frmnomitab);
        frmnomitab->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmnomitab));
        GroupingGrid* grid = frmnomitab->cxGrid1;
        const int rows = grid->model()->rowCount();
        // Filter editors sit in the header as line edits; index 2 is taken as the NAMA column's
        // filter. "zzz" matches no name, so the row count must drop.
        QLineEdit* nama = grid->view()->header()->findChildren<QLineEdit*>().value(2);
        QVERIFY(nama);
        nama->setFocus();
        QTest::keyClicks(nama, "zzz");
        QTest::keyClick(nama, Qt::Key_Return);
        QVERIFY(grid->isFiltered());
        QVERIFY(grid->model()->rowCount() < rows);
        // The first Escape only clears the filter and restores every row; the window is closed
        // only by the second.
        QTest::keyClick(nama, Qt::Key_Escape);
        QCOMPARE(nama->text(), QString());
        QVERIFY(!grid->isFiltered());
        QCOMPARE(grid->model()->rowCount(), rows);
        QVERIFY(frmnomitab->isVisible());
        QTest::keyClick(nama, Qt::Key_Escape);
        QVERIFY(!frmnomitab->isVisible());
    }

    // The rows take the focus as the window opens; Tab goes on to the filters from left to
    // right as the columns stand, each scrolled into view, and Shift+Tab from the rows leaves
    // the grid rather than landing in a filter off screen.
    void filtersFollowTheRowsByTab() {
        show(frmnomitab);
        // The narrow width makes the columns overflow, so reaching the right-hand filters must
        // scroll the grid; the horizontal scrollbar check afterwards proves that happened.
        frmnomitab->resize(520, 400);
        frmnomitab->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmnomitab));
        GroupingGrid* grid = frmnomitab->cxGrid1;
        QHeaderView* header = grid->view()->header();
        QCOMPARE(QApplication::focusWidget(), grid->view());
        const QList<QLineEdit*> filters = header->findChildren<QLineEdit*>();
        // Filters are found in logical column order, and the loop walks visual positions, so
        // filterOf maps visual to logical. Moving ALAMAT to the front makes the two orders differ.
        auto filterOf = [&](int visual) { return filters.value(header->logicalIndex(visual)); };
        header->moveSection(3, 0);
        QTest::keyClick(grid->view(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!filters.contains(QApplication::focusWidget()));
        grid->view()->setFocus();
        int visual = 0;
        // Hidden sections have no reachable filter and are skipped. Each Tab starts from the
        // widget that holds the focus, and the reached filter's geometry must lie inside the
        // header viewport.
        for (QWidget* from = grid->view(); visual < header->count(); ++visual) {
            if (header->isSectionHidden(header->logicalIndex(visual)))
                continue;
            QTest::keyClick(from, Qt::Key_Tab);
            from = QApplication::focusWidget();
            QCOMPARE(from, filterOf(visual));
            const QRect place = from->geometry();
            QVERIFY2(place.left() >= 0 && place.right() <= header->viewport()->width(),
                     qPrintable(QString("column %1 at %2..%3 of %4")
                                    .arg(visual)
                                    .arg(place.left())
                                    .arg(place.right())
                                    .arg(header->viewport()->width())));
        }
        QVERIFY(grid->view()->horizontalScrollBar()->value() > 0);
        // The column move is undone because the window and its header are shared with later tests.
        header->moveSection(0, 3);
        frmnomitab->close();
    }

    // The list's statement refused at a later showing (a table gone, as a lost server refuses
    // every statement) after the grid was grouped: the error box shows, the window stays up
    // and empty, and "Refresh" reads the list again once the statement runs.
    void listOverFailedOpening_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("accounts");
        QTest::newRow("branch") << "frmnomitab" << 2;
        QTest::newRow("consolidated") << "frmNomiK" << 3;
    }
    void listOverFailedOpening() {
        QFETCH(QString, name);
        QFETCH(int, accounts);
        NominatifWindow* w = window(name);
        GroupingGrid* grid = w->cxGrid1;
        show(w);
        // Grouping before the failed reopen checks that group rows and footers cope with an empty
        // model.
        grid->groupBy("cabang");
        QVERIFY(grid->model()->rowCount() > 0);
        w->close();

        // Renaming protab makes the list's statement fail on the next showing. The error count is
        // captured before the rename is undone, so a failing check cannot leave the table renamed
        // for later tests.
        db->exec("RENAME TABLE protab TO protab_gone");
        show(w);
        const int errors = static_cast<int>(dialogs->errors().size());
        db->exec("RENAME TABLE protab_gone TO protab");
        QCOMPARE(errors, 1);
        QVERIFY(w->isVisible());
        QCOMPARE(grid->model()->rowCount(), 0);
        // grab forces a paint of the empty, still grouped grid; an empty second footer shows no
        // total was summed over nothing.
        w->grab(); // group rows and the footer's totals paint over nothing
        QCOMPARE(grid->footerTexts()[1], QString());

        dialogs->clear();
        w->Refresh->trigger();
        // Ungrouping after the refresh makes the row count equal the number of accounts rather
        // than group headers.
        grid->ungroup("cabang");
        QCOMPARE(grid->model()->rowCount(), accounts);
        QVERIFY(!grid->footerTexts()[1].isEmpty());
        w->close();
    }

    // A second print without a refresh stages the list once more, not twice over.
    void secondPrint_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("branch") << "frmnomitab";
        QTest::newRow("consolidated") << "frmNomiK";
    }
    void secondPrint() {
        QFETCH(QString, name);
        NominatifWindow* w = window(name);
        show(w);
        w->Cetak->trigger();
        const QList<QStringList> first = stagedNomitab();
        engine->clear();
        w->Cetak->trigger();
        // Four engine calls are one complete print; the staged rows must equal the first print's,
        // not double them.
        QCOMPARE(engine->names().size(), 4);
        QCOMPARE(stagedNomitab(), first);
    }

    // The branch list follows the login context's branch; one without accounts still prints.
    void branchList_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QList<QStringList>>("staged");
        QTest::newRow("201") << "201" << QList<QStringList>{row201};
        QTest::newRow("no accounts") << "301" << QList<QStringList>{};
    }
    void branchList() {
        QFETCH(QString, branch);
        QFETCH(QList<QStringList>, staged);
        // The consolidated window printed last and, closed, still holds nomitab.db open.
        show(frmNomiK);
        frmNomiK->Cetak->trigger();
        show(frmNomiK);
        frmNomiK->close();
        QVERIFY(frmNomiK->tbnomitab.isOpen());

        // The branch list reads the context's branch at showing. Branch 301 has no account, yet
        // its print still makes the full four engine calls and stages nothing.
        context->cabang = branch;
        show(frmnomitab);
        QCOMPARE(frmnomitab->cxGrid1->model()->rowCount(), staged.size());
        engine->clear();
        frmnomitab->Cetak->trigger();
        QCOMPARE(engine->names().size(), 4);
        QCOMPARE(stagedNomitab(), staged);
        show(frmnomitab);
        frmnomitab->close();
        // The branch window releases its table when closed after printing, unlike the consolidated
        // one above.
        QVERIFY(!frmnomitab->tbnomitab.isOpen());
    }

    // A consolidated print that the store refuses midway (at its second row) says why and
    // keeps the row stored before; it leaves the store free, so the branch list that opens
    // next empties it and prints.
    void failedPrintReleasesTheStore() {
        show(frmNomiK);
        // The trigger refuses any insert once the table holds one row, so the print stages its
        // first row and fails on the second.
        stagingExec("nomitab.db", "CREATE TRIGGER penuh BEFORE INSERT ON nomitab "
                                  "WHEN (SELECT COUNT(*) FROM nomitab) >= 1 "
                                  "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END");
        frmNomiK->Cetak->trigger();
        // Results are captured first, and the store is released and the trigger dropped before any
        // comparison, so a failed check cannot leave nomitab.db blocked for later tests.
        const QStringList printErrors = dialogs->errors();
        const int keptRows = static_cast<int>(stagedNomitab().size());
        const bool released = !frmNomiK->tbnomitab.isOpen();
        dialogs->clear();
        show(frmnomitab);
        const QStringList refreshErrors = dialogs->errors();
        dialogs->clear();
        frmNomiK->tbnomitab.close();
        stagingExec("nomitab.db", "DROP TRIGGER penuh");
        // The error names the table and carries the trigger's message, and no engine call is made,
        // so nothing prints. The row stored before stays, and the branch window's showing raises
        // no error.
        QCOMPARE(printErrors, QStringList{"nomitab.db: disk penuh."});
        QVERIFY(engine->calls.isEmpty());
        QCOMPARE(keptRows, 1);
        QVERIFY(released);
        QCOMPARE(refreshErrors, QStringList{});
        // The branch print now replaces the leftover row with the two branch 101 rows.
        frmnomitab->Cetak->trigger();
        QCOMPARE(engineCall(), (QStringList{"c:\\vidazuravu\\nomitabcab.rpt",
                                            "BPR KORVENA NOMINATIF TABUNGAN CABANG"}));
        QCOMPARE(stagedNomitab(), (QList<QStringList>{row101a, row101b}));
    }

    void applyInterestFromWindow() {
        show(frmNomiK);
        frmNomiK->Aplikasi->trigger();
        // Application asks exactly one confirmation, worded as the fixture's interest question for
        // this database.
        QCOMPARE(dialogs->texts("confirm"), QStringList{fixture::interestQuestion(*db)});
        QStringList rows;
        for (const QSqlRecord& row :
             db->records("select concat_ws(' ', cabang, rekening, sandi, round(debet), "
                         "round(kredit), round(saldo), petugasid) from trantab "
                         "where sumberdana = 'Proses Akhir Bulan' order by rekening, id"))
            rows << row.value(0).toString();
        // Each account gets a row for each step with its running balance: interest credited
        // (1,000,000 → 1,010,000), the 1,000 fee debited (→ 1,009,000), and for branch 201 only,
        // 16,000 tax debited (→ 8,063,000). Final balances match the staged Saldoakhir values.
        QCOMPARE(rows, (QStringList{"101 101.01.001 31 0 10000 1010000 KABAG",
                                    "101 101.01.001 41 1000 0 1009000 KABAG",
                                    "101 101.01.002 31 0 20000 2020000 KABAG",
                                    "101 101.01.002 41 1000 0 2019000 KABAG",
                                    "201 201.01.001 31 0 80000 8080000 KABAG",
                                    "201 201.01.001 41 1000 0 8079000 KABAG",
                                    "201 201.01.001 51 16000 0 8063000 KABAG"}));
    }

    // The list is read before midnight at a month's end and "Aplikasi Bunga" pressed after it:
    // nothing is written until a "Refresh" reads the new month.
    void listKeepsItsMonth() {
        auto serverTime = [](const QString& at) {
            // Setting the session timestamp on the MySQL connection moves the server's clock; an
            // empty text restores the real clock.
            Connection::instance().exec(at.isEmpty()
                                            ? QString("SET timestamp = DEFAULT")
                                            : "SET timestamp = UNIX_TIMESTAMP('" + at + "')");
        };
        serverTime("2027-01-31 23:50:00");
        show(frmNomiK);
        QCOMPARE(frmNomiK->listMonth(), QString("2027-01"));
        serverTime("2027-02-01 00:10:00");
        frmNomiK->Aplikasi->trigger();
        // Everything is captured before the clock is restored, so a failed comparison still leaves
        // the server on real time.
        const QStringList messages = dialogs->messages();
        const QStringList questions = dialogs->texts("confirm");
        const int written = db->count("trantab");
        frmNomiK->Refresh->trigger();
        const QString refreshed = frmNomiK->listMonth();
        serverTime(QString());
        // The list read in January refuses a February application with a message and no
        // confirmation, writing nothing; only Refresh moves listMonth on.
        QCOMPARE(messages, QStringList{"Daftar nominatif dibaca untuk bulan Januari 2027, "
                                       "sedangkan sekarang sudah bulan Februari 2027. Tekan "
                                       "\"Refresh\" untuk membaca daftar bulan Februari 2027. "
                                       "Tidak ada transaksi yang ditulis."});
        QCOMPARE(questions, QStringList{});
        QCOMPARE(written, 0);
        QCOMPARE(refreshed, QString("2027-02"));
    }

    // While the month is written the progress stays up, and no command runs: a refresh would
    // re-read the list being written, a second run would write the month twice.
    void noCommandDuringApplication() {
        show(frmNomiK);
        bool seen = false;
        bool upAfterEsc = false;
        bool upAfterClose = false;
        // A zero-delay timer runs at the next event loop pass, which happens while the application
        // below is under way with its progress dialog up. There it tries Escape, close, Refresh
        // and a second Aplikasi.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                    seen = true;
                    QTest::keyClick(p, Qt::Key_Escape);
                    upAfterEsc = p->isVisible();
                    p->close();
                    upAfterClose = p->isVisible();
                }
            frmNomiK->Refresh->trigger();
            frmNomiK->Aplikasi->trigger();
        });
        frmNomiK->Aplikasi->trigger();
        QVERIFY(seen);
        QVERIFY(upAfterEsc);
        QVERIFY(upAfterClose);
        // One confirmation and seven written rows, each account and code pair once, show that
        // neither the refresh nor the second run took effect.
        QCOMPARE(dialogs->texts("confirm").size(), 1);
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM trantab WHERE sumberdana = 'Proses Akhir Bulan'")
                     .toInt(),
                 7);
        QCOMPARE(db->scalar("SELECT COUNT(DISTINCT rekening, sandi) FROM trantab").toInt(), 7);
    }

    // ---- The main window's Form 5 commands and the tax list

    // The tax list shows this month's tax of the whole bank, read afresh at each showing,
    // whatever a nominative window left in nomitab.db.
    void taxListIsThisMonths_data() {
        QTest::addColumn<QString>("before");
        // Each row leaves nomitab.db in a different state before the tax list runs; the first word
        // names the window and a trailing "Cetak" means it also printed.
        QTest::newRow("nothing opened") << QString();
        QTest::newRow("branch list shown") << "frmnomitab";
        QTest::newRow("branch list of 101 printed") << "frmnomitab Cetak";
        QTest::newRow("consolidated list printed") << "frmNomiK Cetak";
    }
    void taxListIsThisMonths() {
        QFETCH(QString, before);
        // The odd rate and balance make the report's figures this test's own, so a stale copy from
        // an earlier staging could not match.
        db->exec("UPDATE protab SET SukuBunga = 4.5");
        db->exec("UPDATE tabungan SET saldo = 8123456.78 WHERE rekening = '201.01.001'");
        if (!before.isEmpty()) {
            NominatifWindow* w = window(before.section(' ', 0, 0));
            show(w);
            if (before.endsWith("Cetak"))
                w->Cetak->trigger();
            w->close();
        }
        const QStringList taxReport{"c:\\vidazuravu\\pajaktabcab.rpt",
                                    "BPR KORVENA FORM 5 TABUNGAN KONSOLIDASI"};
        auto taxList = [&] {
            engine->clear();
            core::runCommand(monthend::DaftarPembayaranPajak1Click);
            return engine->rendered.value(0);
        };
        // 8,123,456.78 at 4.5 % for a month: interest 30,462.96, tax 6,092.59.
        QString text = taxList();
        QCOMPARE(engineCall(), taxReport);
        QVERIFY2(text.contains("Citra Dewi") && text.contains("30.463") && text.contains("6.093") &&
                     text.contains("Cabang 201"),
                 qPrintable(text));
        // Branch 101's accounts owe no tax and are left out of the list; the "Tidak ada pajak"
        // text must not appear when a tax exists.
        QVERIFY(!text.contains("101.01.001"));
        QVERIFY(!text.contains("Tidak ada pajak"));

        // Changing the balance and listing again checks that the list is read afresh: 9,000,000 ×
        // 0.375% gives 33,750 and tax 6,750.
        db->exec("UPDATE tabungan SET saldo = 9000000 WHERE rekening = '201.01.001'");
        text = taxList();
        QCOMPARE(engineCall(), taxReport);
        QVERIFY2(text.contains("33.750") && text.contains("6.750"), qPrintable(text));
    }

    void form5_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("staged");
        // Each staged form5 row is one account, grouped by golongan pemilik and rate; branch 301
        // has no accounts, so Form5C leaves the table empty.
        QTest::newRow("branch 101")
            << "101" << QStringList{"1 1 874 12 1000000", "1 2 874 12 2000000"};
        QTest::newRow("branch without accounts") << "301" << QStringList{};
    }
    // "Form5C" after "Form5" leaves only the branch's rows; the tax list changes nothing.
    void form5() {
        QFETCH(QString, branch);
        QFETCH(QStringList, staged);
        const QStringList fields{"jumlah", "kelompok", "golonganpemilik", "sukubunga", "saldo"};
        // Form5 stages all three accounts, the branch 201 one included, and prints the
        // consolidated form.
        core::runCommand([&] { monthend::Form5Execute(*tbform5); });
        QCOMPARE(engineCall(), (QStringList{"c:\\vidazuravu\\form5K.rpt",
                                            "BPR KORVENA FORM 5 TABUNGAN KONSOLIDASI"}));
        QCOMPARE(stagedTexts("form5.db", fields),
                 (QStringList{"1 1 874 12 1000000", "1 2 874 12 2000000", "1 3 876 12 8000000"}));

        engine->clear();
        context->cabang = branch;
        // Form5C reads the context's branch and leaves only that branch's rows in form5.db.
        core::runCommand([&] { monthend::Form5CExecute(*tbform5); });
        QCOMPARE(engineCall(), (QStringList{"c:\\vidazuravu\\form5C.rpt",
                                            "BPR KORVENA FORM 5 TABUNGAN KONSOLIDASI"}));
        QCOMPARE(stagedTexts("form5.db", fields), staged);

        engine->clear();
        // The tax list prints its own report and leaves the form5 rows as Form5C left them.
        core::runCommand(monthend::DaftarPembayaranPajak1Click);
        QCOMPARE(engineCall(), (QStringList{"c:\\vidazuravu\\pajaktabcab.rpt",
                                            "BPR KORVENA FORM 5 TABUNGAN KONSOLIDASI"}));
        QCOMPARE(stagedTexts("form5.db", fields), staged);
    }
};

// QTEST_MAIN provides main and the application object that the windows need. The moc include is
// required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestNominatif)
#include "tst_nominatif.moc"
