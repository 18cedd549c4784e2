/*
 * Drives the savings product window and the account maintenance window through real key and mouse
 * events against a live database session, then checks three things: what the grid shows, what the
 * server holds, and what the audit trail recorded. Each test opens its window through the main
 * menu action. It uses the gridediting helpers to find cells, open editors, type and change rows,
 * and reads the server back with single-value queries. init rebuilds the same staff, products and
 * accounts before every test function and every data row, then logs in as KB. cleanup discards
 * pending edits and closes the windows, so no row written by close leaks into the next test.
 * Further tests cover the per-product totals window and statements run directly as the
 * workstation's database account.
 */
#include "accounts/uInfoS.h"
#include "accounts/umaintab.h"
#include "accounts/uprotab.h"
#include "app/umenu.h"
#include "core/guard.h"
#include "data/connection.h"
#include "data/table.h"
#include "data/uDm.h"
#include "login/uLogin.h"
#include "tests/support/desksession.h"
#include "tests/support/gridediting.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>
#include <QTest>
#include <memory>

namespace {

// Maps a test's window name to one of the two global windows. Any name other than "frmprotab"
// yields the account window, so a misspelt name silently tests the wrong window.
TableWindow* windowNamed(const QString& name) {
    return name == "frmprotab" ? static_cast<TableWindow*>(frmprotab) : frmmaintab;
}

// Collects the captions the user actually sees, in the order the header shows them. Moved sections
// count by position and hidden sections are left out, so one comparison checks both which columns
// show and their order.
QStringList headers(EditableGrid* grid) {
    QStringList out;
    const QHeaderView* header = grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        // The loop walks visual positions, but headerData and isSectionHidden are keyed by model
        // column, so each position is first turned into its logical index.
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            out << grid->model()->headerData(logical, Qt::Horizontal).toString();
    }
    // An empty list means every section is hidden or the header has none.
    return out;
}

} // namespace

using namespace gridediting;

// Every slot runs against the one DeskSession built in initTestCase. Qt Test calls init before and
// cleanup after each test function and each data row, so each case sees the freshly seeded rows.
class TestMasterData : public QObject {
    Q_OBJECT
  private:
    // Holds the database handle, the recorder of dialogs and their queued answers, and the host's
    // list of modally shown windows. It lives from initTestCase to cleanupTestCase.
    std::unique_ptr<DeskSession> session;

    // Reads the first value of a query's result as text. It is the server's own view of the data
    // and does not depend on the grid.
    QString server(const QString& statement) { return session->db.scalar(statement).toString(); }
    // Opens a window the way a user does, by triggering its menu action found by object name. It
    // returns null when the window did not become visible, so callers can QVERIFY the result
    // before touching the grid.
    EditableGrid* open(const QString& window) {
        frmmenu
            ->findChild<QAction*>(window == "frmprotab" ? "ProdukTabungan1"
                                                        : "PengkinianDataNasabah1")
            ->trigger();
        // The window is looked up again after the trigger because the menu action, not this
        // helper, shows it.
        TableWindow* w = windowNamed(window);
        return w->isVisible() ? w->DBGrid1 : nullptr;
    }
  private slots:
    // Runs once before all tests. The locale is set before the session is built, so every widget
    // created afterwards formats numbers with a decimal comma and grouping dots, which the
    // expected strings such as "2,5" depend on.
    void initTestCase() {
        // Numbers are typed and shown as at the bank's desktops.
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        session = std::make_unique<DeskSession>("masterdata");
        // The session must bring up the login window before any test can call logIn on it.
        QVERIFY(QTest::qWaitForWindowExposed(frmLogin));
    }
    // Destroys the session, and with it the connection and windows it owns, after the last test.
    void cleanupTestCase() { session.reset(); }
    // Gives every test the same starting rows. The three products cover two branches and both
    // calculation methods. Of the five accounts, four belong to seeded products, and the fifth
    // names product P04, which has no product row, and has a NULL balance.
    void init() {
        session->db.reset();
        fixture::staff(session->db, "KB", "kabag123", "TABUNGAN", "YA", "Kepala Bagian");
        // Only these columns are filled, so the rest of each product row, such as Keterangan and
        // rekbunga, starts at the server's defaults; storedValuesShowLikeEverywhere relies on
        // Keterangan being empty.
        session->db.exec("INSERT INTO protab (ProdukID, cabang, NamaProduk, SukuBunga, Adm, "
                         "caraperhitungan, MinimalBunga, rekbb) VALUES "
                         "('P01','101','Tabungan Umum',2.5,5000,'STP',500000,'2101'), "
                         "('P02','101','Tabungan Pelajar',1.5,0,'HARIAN',0,'2102'), "
                         "('P03','201','Tabungan Pasar',2,3000,'STP',100000,'2103')");
        // Branch 101 holds 1.000.000 plus 500.000 under P01 and 250.000 under P02; branch 201
        // holds 700.000 under P03. The P04 row adds no amount. totalsPerProduct expects exactly
        // these sums.
        session->db.exec(
            "INSERT INTO tabungan (Tanggal, rekening, Cabang, ProdukID, PinID, SetoranAwal, "
            "saldo) VALUES "
            "('2024-01-05 09:00:00','1010001','101','P01','C1',50000,1000000), "
            "('2024-01-06 09:00:00','1010002','101','P01','C2',50000,500000), "
            "('2024-01-07 09:00:00','1010003','101','P02','C3',10000,250000), "
            "('2024-01-08 09:00:00','2010001','201','P03','C4',20000,700000), "
            "('2024-01-09 09:00:00','1010004','101','P04','C5',0,NULL)");
        // Logs in as the department head seeded just above; a failed login stops the test before
        // it runs.
        QVERIFY(session->logIn("KB", "kabag123"));
        // Clears what the login produced: its dialogs and the windows it showed. Later checks then
        // compare only what the test itself caused.
        session->dialogs.clear();
        session->host.modal.clear();
    }
    // Runs after each test, passed or failed. Escape first abandons a cell editor left open, and
    // cancel then discards the row's pending changes. Without cancel, close would try to write
    // them, as rowBeingEditedWrittenOnClose shows, and could raise a dialog or change data at
    // teardown.
    void cleanup() {
        for (TableWindow* w :
             {static_cast<TableWindow*>(frmprotab), static_cast<TableWindow*>(frmmaintab)}) {
            if (QWidget* editor = openedEditor(w->DBGrid1))
                QTest::keyClick(editor, Qt::Key_Escape);
            w->DBGrid1->table()->cancel();
            w->close();
        }
        // The totals window is closed too, because totalsPerProduct and gridEditShowsInTheTotals
        // leave it shown.
        frmInfoS->close();
    }

    // Each row names a window, its caption, its visible columns in order, one column edited
    // through a pick list and that list's items in the order offered.
    void columnsInOrder_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("pickField");
        QTest::addColumn<QStringList>("pickList");
        QTest::newRow("products") << "frmprotab"
                                  << "Produk Tabungan"
                                  << QStringList{"ProdukID",        "cabang",       "NamaProduk",
                                                 "Keterangan",      "SukuBunga",    "Adm",
                                                 "caraperhitungan", "MinimalBunga", "rekbb",
                                                 "rekbunga",        "rekadm",       "rekpajak"}
                                  << "caraperhitungan" << QStringList{"STP", "HARIAN"};
        QTest::newRow("accounts") << "frmmaintab"
                                  << "Pemeliharaan Data Tabungan"
                                  << QStringList{"Tanggal",    "ProdukID",    "Cabang",
                                                 "rekening",   "PinID",       "SetoranAwal",
                                                 "SumberDana", "TglTutup",    "Blokir",
                                                 "Alasan",     "BatasBlokir", "Memo",
                                                 "PetugasID",  "Otorisasi",   "TanggallOtorisasi"}
                                  << "Blokir" << QStringList{"TRUE", "FALSE"};
    }
    // Checks what opening a window gives: it is the only window shown modally, it has its caption
    // and is maximised, its columns match, and its table is open with as many rows as the server
    // holds. It also checks the editors: a pick-list column opens an editable combo box and the
    // first column a line edit. Closing the window must close its table.
    void columnsInOrder() {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, columns);
        QFETCH(QString, pickField);
        QFETCH(QStringList, pickList);
        EditableGrid* grid = open(window);
        QVERIFY(grid);
        // host.modal must hold exactly this window, so opening it showed nothing else modally.
        QCOMPARE(session->host.modal, QList<QWidget*>{windowNamed(window)});
        QCOMPARE(windowNamed(window)->windowTitle(), caption);
        QVERIFY(windowNamed(window)->windowState() & Qt::WindowMaximized);
        QCOMPARE(headers(grid), columns);
        QVERIFY(grid->table()->isOpen());
        // The grid's row count must equal the server's row count for the window's table: 3 for
        // products and 5 for accounts after init.
        QCOMPARE(grid->model()->rowCount(),
                 session->db.count(window == "frmprotab" ? "protab" : "tabungan"));
        // Row 0 is used because every seeded table has at least one row; openEditor starts editing
        // that cell and returns the editor widget.
        auto* combo = qobject_cast<QComboBox*>(openEditor(grid, cell(grid, 0, pickField)));
        QVERIFY(combo);
        // The combo box must be editable, because values outside the list can be typed and stored,
        // as the "not in the pick list" rows of editWrittenWhenTheRowIsLeft show.
        QVERIFY(combo->isEditable());
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        QCOMPARE(offered, pickList);
        // A column without a pick list must edit through a plain line edit, not a combo box.
        QVERIFY(qobject_cast<QLineEdit*>(openEditor(grid, cell(grid, 0, columns.first()))));
        windowNamed(window)->close();
        QVERIFY(!grid->table()->isOpen());
    }

    // Checks how stored values are shown. P01's rate 2.5 shows as "2,5" under the Indonesian
    // locale, and the fee 5000 shows without a grouping dot. The NULL Keterangan shows as an empty
    // string, not "NULL". Numbers are aligned right.
    void storedValuesShowLikeEverywhere() {
        EditableGrid* grid = open("frmprotab");
        const int p01 = rowOf(grid, "ProdukID", "P01");
        QCOMPARE(cell(grid, p01, "SukuBunga").data().toString(), QString("2,5"));
        QCOMPARE(cell(grid, p01, "Adm").data().toString(), QString("5000"));
        QCOMPARE(cell(grid, p01, "Keterangan").data().toString(), QString());
        QVERIFY(cell(grid, p01, "Adm").data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
        // The editor starts from the number as the grid shows it.
        auto* line = qobject_cast<QLineEdit*>(openEditor(grid, cell(grid, p01, "SukuBunga")));
        // The editor's starting text is exactly what the cell shows, so confirming without a
        // change types back the value it shows.
        QCOMPARE(line->text(), QString("2,5"));
    }

    // Each row edits one cell, leaves the row and compares the stored value and the single trail
    // row written for it.
    void editWrittenWhenTheRowIsLeft_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("stored");
        // Account trail rows name the row by its server Id, which is only known once the server
        // has made it, so "{id}" is filled in after the edit.
        QTest::addColumn<QString>("trail"); // object | details of the trail row; {id}: the key
        QTest::newRow("product name")
            << "frmprotab"
            << "P02"
            << "NamaProduk"
            << "Tabungan Siswa" << false << "SELECT NamaProduk FROM protab WHERE ProdukID='P02'"
            << "Tabungan Siswa"
            << "protab ProdukID=P02|NamaProduk: Tabungan Pelajar -> Tabungan Siswa";
        // A point is typed here, and the trail records the rate's old value 1.5 and the new one
        // 3.75.
        QTest::newRow("interest rate")
            << "frmprotab"
            << "P02"
            << "SukuBunga"
            << "3.75" << false << "SELECT SukuBunga FROM protab WHERE ProdukID='P02'"
            << "3.75"
            << "protab ProdukID=P02|SukuBunga: 1.5 -> 3.75";
        QTest::newRow("method from the pick list")
            << "frmprotab"
            << "P01"
            << "caraperhitungan"
            << "HARIAN" << true << "SELECT caraperhitungan FROM protab WHERE ProdukID='P01'"
            << "HARIAN"
            << "protab ProdukID=P01|caraperhitungan: STP -> HARIAN";
        // The combo box is editable, so a value outside its list is written as typed.
        QTest::newRow("method not in the pick list")
            << "frmprotab"
            << "P01"
            << "caraperhitungan"
            << "BULANAN" << false << "SELECT caraperhitungan FROM protab WHERE ProdukID='P01'"
            << "BULANAN"
            << "protab ProdukID=P01|caraperhitungan: STP -> BULANAN";
        QTest::newRow("block flag from the pick list")
            << "frmmaintab"
            << "1010002"
            << "Blokir"
            << "TRUE" << true << "SELECT Blokir FROM tabungan WHERE rekening='1010002'"
            << "TRUE"
            << "tabungan Id={id}|Blokir: FALSE -> TRUE";
        QTest::newRow("block flag not in the pick list")
            << "frmmaintab"
            << "1010002"
            << "Blokir"
            << "YA" << false << "SELECT Blokir FROM tabungan WHERE rekening='1010002'"
            << "YA"
            << "tabungan Id={id}|Blokir: FALSE -> YA";
        // The quote and the backslash must reach the server literally; the statement that reads
        // them back shows no escape characters added or lost.
        QTest::newRow("text with quote and backslash")
            << "frmmaintab"
            << "1010002"
            << "SumberDana"
            << "Gaji 'pokok' \\ usaha" << false
            << "SELECT SumberDana FROM tabungan WHERE rekening='1010002'"
            << "Gaji 'pokok' \\ usaha"
            << "tabungan Id={id}|SumberDana: NULL -> Gaji 'pokok' \\ usaha";
        QTest::newRow("closing date")
            << "frmmaintab"
            << "1010002"
            << "TglTutup"
            << "2024-03-31" << false << "SELECT TglTutup FROM tabungan WHERE rekening='1010002'"
            << "2024-03-31"
            << "tabungan Id={id}|TglTutup: NULL -> 2024-03-31";
        // Emptying a cell must store NULL, not an empty string. IFNULL turns NULL into the text
        // "NULL" so that the two cases differ in the comparison, and the trail records the old
        // value C2 and then NULL.
        QTest::newRow("emptied text stores no value")
            << "frmmaintab"
            << "1010002"
            << "PinID"
            << "" << false << "SELECT IFNULL(PinID,'NULL') FROM tabungan WHERE rekening='1010002'"
            << "NULL"
            << "tabungan Id={id}|PinID: C2 -> NULL";
    }
    // The edit is made in the editor and only written when the user clicks another row. The test
    // checks that the server has the value, that no error appeared, that nothing is pending, and
    // that the trail holds one row by KB with the action UBAH DATA.
    void editWrittenWhenTheRowIsLeft() {
        QFETCH(QString, window);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, picked);
        QFETCH(QString, check);
        QFETCH(QString, stored);
        QFETCH(QString, trail);
        EditableGrid* grid = open(window);
        // Products are found by ProdukID and accounts by account number, matching the keys used in
        // the data rows.
        const QString keyField = window == "frmprotab" ? "ProdukID" : "rekening";
        const int row = rowOf(grid, keyField, key);
        // The value is read before the edit so the test can later prove that the stored value
        // really changed.
        const QString before = server(check);
        QWidget* editor = openEditor(grid, cell(grid, row, field));
        // A picked value is chosen by index in the combo box; any other value is typed over the
        // editor's text.
        if (picked) {
            auto* combo = qobject_cast<QComboBox*>(editor);
            combo->setCurrentIndex(combo->findText(typed));
        } else {
            typeOver(editor, typed);
        }
        // Picks a row other than the edited one; row 0 is the only case where row 1 must be used
        // instead.
        clickRow(grid, row == 0 ? 1 : 0);
        QCOMPARE(server(check), stored);
        QVERIFY(session->dialogs.errors().isEmpty());
        QVERIFY(!grid->table()->isModified());
        // Without this check, a row whose expected value equalled its seed could pass even if
        // nothing had been written.
        QVERIFY(stored != before);
        // The change's trail row: the row's key, the column, before and after.
        // Ids are the server's (not consecutive on a cluster).
        if (trail.contains("{id}"))
            trail.replace("{id}", server("SELECT Id FROM tabungan WHERE rekening='" + key + "'"));
        // GROUP_CONCAT joins every trail row with commas. Comparing the result with a single row's
        // text therefore also requires that the trail table hold no other row.
        QCOMPARE(server("SELECT GROUP_CONCAT(CONCAT_WS('|', petugasid, aksi, objek, rincian)) "
                        "FROM " +
                        fixture::commandTrail),
                 "KB|UBAH DATA|" + trail);
    }

    // Moving within a row keeps the edit pending. The row is written only when the cursor reaches
    // another row, which Up does here.
    void nothingWrittenBeforeTheRowIsLeft() {
        EditableGrid* grid = open("frmprotab");
        const int row = rowOf(grid, "ProdukID", "P02");
        typeOver(openEditor(grid, cell(grid, row, "NamaProduk")), "Tabungan Siswa");
        // Right moves to the next cell in the same row, so the row stays current and must not be
        // written yet.
        QTest::keyClick(grid, Qt::Key_Right); // another cell of the same row
        QCOMPARE(grid->currentIndex().row(), row);
        // The edit is pending in the table while the server still holds the old name.
        QVERIFY(grid->table()->isModified());
        QCOMPARE(server("SELECT NamaProduk FROM protab WHERE ProdukID='P02'"),
                 QString("Tabungan Pelajar"));
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(server("SELECT NamaProduk FROM protab WHERE ProdukID='P02'"),
                 QString("Tabungan Siswa"));
    }

    // Escape works at three levels. In an open editor it drops only that cell's typing. On the
    // grid with changes pending it takes back the whole row and leaves the window open. With
    // nothing to take back it closes the window.
    void escapeTakesTheRowBack() {
        EditableGrid* grid = open("frmmaintab");
        const int row = rowOf(grid, "rekening", "1010003");
        QWidget* editor = openEditor(grid, cell(grid, row, "Alasan"));
        typeOver(editor, "SENGKETA");
        // Tab ends the Alasan edit, keeping "SENGKETA" in the row, and moves to the next cell of
        // the same row.
        QTest::keyClick(editor, Qt::Key_Tab); // keeps the text, edits the next cell
        editor = openEditor(grid, grid->currentIndex());
        typeOver(editor, "99");
        QTest::keyClick(editor, Qt::Key_Escape); // abandons only this cell
        QCOMPARE(cell(grid, row, "Alasan").data().toString(), QString("SENGKETA"));
        // The cell after Alasan shows "0" again once its editor is abandoned, but the row stays
        // modified because Alasan still holds the new text.
        QCOMPARE(grid->currentIndex().data().toString(), QString("0"));
        QVERIFY(grid->table()->isModified());
        QTest::keyClick(grid, Qt::Key_Escape); // takes back the row
        QVERIFY(!grid->table()->isModified());
        QVERIFY(frmmaintab->isVisible());
        QCOMPARE(cell(grid, row, "Alasan").data().toString(), QString());
        // Moving to another row after the row was taken back must write nothing, so Alasan stays
        // empty on the server.
        clickRow(grid, 0);
        QCOMPARE(server("SELECT IFNULL(Alasan,'') FROM tabungan WHERE rekening='1010003'"),
                 QString());
        // Nothing left to take back: Escape is the window's "Tutup".
        frmmaintab->activateWindow();
        // The last Escape is sent only once the window is active, since it has to reach the
        // window's close action.
        QVERIFY(QTest::qWaitForWindowActive(frmmaintab));
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!frmmaintab->isVisible());
    }

    // Tab goes from cell to cell; Ctrl+Tab leaves the grid with the typed text in the row, and
    // Ctrl+Shift+Tab leaves it backwards. The window's status bar says so.
    void ctrlTabLeavesTheGrid() {
        // Uses the account window, whose status bar named "keys" must show the Ctrl+Tab hint.
        EditableGrid* grid = open("frmmaintab");
        frmmaintab->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmmaintab));
        const auto* keys = frmmaintab->findChild<QStatusBar*>("keys");
        QVERIFY(keys && keys->isVisible());
        QVERIFY(keys->findChild<QLabel*>()->text().contains("Ctrl+Tab: keluar dari tabel"));
        const int row = rowOf(grid, "rekening", "1010003");
        QWidget* editor = openEditor(grid, cell(grid, row, "Alasan"));
        typeOver(editor, "SENGKETA");
        // Tab in an editor keeps its text, stays in the row and keeps focus inside the grid.
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(grid->currentIndex().row(), row);
        QVERIFY(grid->isAncestorOf(QApplication::focusWidget()));
        editor = openEditor(grid, grid->currentIndex());
        typeOver(editor, "7");
        // Ctrl+Tab hands "7" over to the cell and moves focus out of the grid. The row stays
        // pending because leaving the grid is not leaving the row.
        QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
        QWidget* after = QApplication::focusWidget();
        QVERIFY(after && after != grid && !grid->isAncestorOf(after));
        QCOMPARE(grid->currentIndex().data().toString(), QString("7"));
        QCOMPARE(cell(grid, row, "Alasan").data().toString(), QString("SENGKETA"));
        QVERIFY(grid->table()->isModified());
        grid->setFocus();
        // Focus goes back to the grid first, so Ctrl+Shift+Tab starts from the grid and must move
        // focus away from it.
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != grid);
        // The key is sent straight to the grid even though focus has left it. The pending row with
        // both typed values is taken back, so nothing is written.
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!grid->table()->isModified());
    }

    // Insert adds a blank row at the current position. Down from the last row appends one, and
    // leaving an appended row that was never typed in drops it without a write. An account row
    // gets its key and defaults from the server and stays in the grid after it is written.
    void newRowsInsertedAndAppended() {
        EditableGrid* grid = open("frmprotab");
        // The cursor is put on row 1, so the inserted row must appear there and not at the end.
        grid->setCurrentIndex(cell(grid, 1, "ProdukID"));
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(grid->currentIndex().row(), 1);
        // The three seeded products plus the blank row make 4.
        QCOMPARE(grid->model()->rowCount(), 4);
        typeOver(openEditor(grid, cell(grid, 1, "ProdukID")), "P07");
        typeOver(openEditor(grid, cell(grid, 1, "NamaProduk")), "Tabungan Haji");
        // Down leaves the new row, which writes it.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(server("SELECT NamaProduk FROM protab WHERE ProdukID='P07'"),
                 QString("Tabungan Haji"));
        // An added row's trail lists only the fields that were typed, in the form field=value
        // joined by "; ".
        QCOMPARE(
            server("SELECT CONCAT_WS('|', aksi, objek, rincian) FROM " + fixture::commandTrail),
            QString("TAMBAH DATA|protab ProdukID=P07|ProdukID=P07; NamaProduk=Tabungan Haji"));
        // Down on the last row appends a row; left empty, it goes away unwritten.
        grid->setCurrentIndex(cell(grid, grid->model()->rowCount() - 1, "ProdukID"));
        QTest::keyClick(grid, Qt::Key_Down);
        // The three seeds, P07 and the appended blank row make 5, and the cursor is on the
        // appended row.
        QCOMPARE(grid->model()->rowCount(), 5);
        QCOMPARE(grid->currentIndex().row(), 4);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->model()->rowCount(), 4);
        // The server still has 4 products: the blank row was dropped without being written.
        QCOMPARE(session->db.count("protab"), 4);
        QVERIFY(session->dialogs.errors().isEmpty());
        // A new account row gets its key from the server and stays in the grid.
        frmprotab->close();
        grid = open("frmmaintab");
        grid->setCurrentIndex(cell(grid, grid->model()->rowCount() - 1, "rekening"));
        QTest::keyClick(grid, Qt::Key_Down);
        // Only the account number is typed in the appended account row; every other column is left
        // to the server.
        typeOver(openEditor(grid, grid->currentIndex()), "1010009");
        QTest::keyClick(grid, Qt::Key_Up);
        QVERIFY(session->dialogs.errors().isEmpty());
        // Blokir was never typed, so FALSE is the server's default for the column.
        QCOMPARE(server("SELECT Blokir FROM tabungan WHERE rekening='1010009'"), QString("FALSE"));
        // The trail names the new account by the Id the server gave it, found here by its account
        // number.
        QCOMPARE(server("SELECT objek FROM " + fixture::commandTrail +
                        " WHERE aksi = 'TAMBAH "
                        "DATA' AND objek LIKE 'tabungan%'"),
                 "tabungan Id=" + server("SELECT Id FROM tabungan WHERE rekening='1010009'"));
        // A new account holds nothing until its first transaction.
        QCOMPARE(server("SELECT CAST(saldo AS CHAR) FROM tabungan WHERE rekening='1010009'"),
                 QString("0.00"));
        // The row stays in the grid and shows the server's default for Blokir, so the grid read
        // the written row back.
        const int row = rowOf(grid, "rekening", "1010009");
        QVERIFY(row >= 0);
        QCOMPARE(cell(grid, row, "Blokir").data().toString(), QString("FALSE"));
    }

    // The link lost while a row is saved: the user reads whether it was saved, the grid
    // agrees with the database, and a new row saved with its answer lost is read back by the
    // key its trail row names.
    void linkCutWhileSaving_data() {
        // cut holds a Connection::Cut stored as an int and is turned back into the enum before
        // use. saved tells whether the server kept the change.
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("saved");
        QTest::newRow("change, before the server had it")
            << false << int(Connection::Cut::BeforeCommit) << false;
        QTest::newRow("change, after the server saved it")
            << false << int(Connection::Cut::AfterCommit) << true;
        QTest::newRow("new row, after the server saved it")
            << true << int(Connection::Cut::AfterCommit) << true;
    }
    // The cut happens during the save that Down starts. When the change never reached the server,
    // the user sees the not-saved message and the row stays pending for another try. When it was
    // saved, the grid shows it, no error appears, and exactly one trail row names the key; for a
    // new row that is the typed key.
    void linkCutWhileSaving() {
        QFETCH(bool, newRow);
        QFETCH(int, cut);
        QFETCH(bool, saved);
        EditableGrid* grid = open("frmprotab");
        int row = rowOf(grid, "ProdukID", "P02");
        // For a new row, the blank row inserted at P02's position takes the same row index, so the
        // later typing at row goes into the new row.
        if (newRow) {
            grid->setCurrentIndex(cell(grid, row, "ProdukID"));
            QTest::keyClick(grid, Qt::Key_Insert);
            typeOver(openEditor(grid, cell(grid, row, "ProdukID")), "P09");
        }
        typeOver(openEditor(grid, cell(grid, row, "NamaProduk")), "Tabungan Emas");
        // Arms the cut for the save that the next key starts.
        Connection::cutLinkAtNextCommit(Connection::Cut(cut));
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(session->dialogs.errors(),
                 saved ? QStringList{} : QStringList{fixture::notSavedAfterCut});
        const QString key = newRow ? "P09" : "P02";
        QCOMPARE(server("SELECT COUNT(*) FROM protab WHERE ProdukID='" + key +
                        "' AND NamaProduk='Tabungan Emas'"),
                 saved ? QString("1") : QString("0"));
        // Changes stay pending in the table only when the server did not keep them.
        QCOMPARE(grid->table()->isModified(), !saved);
        if (saved) {
            // Saved rows are looked up again by key, since the row's position may differ after the
            // save.
            row = rowOf(grid, "ProdukID", key);
            QVERIFY(row >= 0);
            QCOMPARE(cell(grid, row, "NamaProduk").data().toString(), QString("Tabungan Emas"));
            QCOMPARE(server("SELECT objek FROM " + fixture::commandTrail),
                     "protab ProdukID=" + key);
        }
    }

    // A table whose opening the server refused (down at the first showing, or at a later
    // one) takes the grid's keys without a row appearing, a question or a write; Escape then
    // closes the window, and the table opens whole once the server answers.
    void keysOnTableThatFailedToOpen_data() {
        QTest::addColumn<bool>("openedBefore");
        QTest::newRow("never opened") << false;
        QTest::newRow("opened at an earlier showing") << true;
    }
    // Builds its own Table and a two-column TableWindow on protab, so the application's shared
    // windows and tables are left alone. Renaming the table makes the open fail, and every key
    // that would add, delete or write a row must then do nothing.
    void keysOnTableThatFailedToOpen() {
        QFETCH(bool, openedBefore);
        Table table("tbtest", "protab");
        TableWindow window("frmtest", "Produk Tabungan", &table, {{"ProdukID"}, {"NamaProduk"}});
        // Opening and closing once reproduces a table that worked at an earlier showing before the
        // server refused it.
        if (openedBefore) {
            table.open();
            table.close();
        }
        session->db.exec("RENAME TABLE protab TO protab_gone");
        // The failing open runs through core::runCommand. Its failure is the one error dialog
        // counted further down.
        core::runCommand([&] { table.open(); });
        window.show();
        EditableGrid* grid = window.DBGrid1;
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_Down);
        // Ctrl+Delete is the delete key, which otherwise asks "Hapus data ini?". Here it must not
        // ask at all.
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClicks(grid, "P09");
        QVERIFY(window.isVisible());
        // Nothing to take back: Escape closes the window, as its close does, writing nothing.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(grid, Qt::Key_Escape);
        // The table is renamed back before any check, since a failing check ends the test at once
        // and the table.open below needs protab.
        session->db.exec("RENAME TABLE protab_gone TO protab");
        QCOMPARE(session->dialogs.errors().size(), 1); // the opening's
        QVERIFY(session->dialogs.texts("confirm").isEmpty());
        QVERIFY(!window.isVisible());
        table.open();
        // Once the server has the table again, the same Table object opens with all three seeded
        // products.
        QCOMPARE(table.model()->rowCount(), 3);
        QCOMPARE(session->db.count("protab"), 3);
        table.close();
        session->dialogs.clear();
    }

    // The rows column is the grid's row count after the delete: 3 products less one on Yes, 3 kept
    // on No, and 5 accounts less one.
    void deleteAsksFirst_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("rows");
        QTest::newRow("product, Yes") << "frmprotab"
                                      << "protab"
                                      << "ProdukID"
                                      << "P02"
                                      << "NamaProduk" << true << 2;
        QTest::newRow("product, No") << "frmprotab"
                                     << "protab"
                                     << "ProdukID"
                                     << "P02"
                                     << "NamaProduk" << false << 3;
        QTest::newRow("account, Yes") << "frmmaintab"
                                      << "tabungan"
                                      << "rekening"
                                      << "1010002"
                                      << "Memo" << true << 4;
    }
    // Ctrl+Delete asks exactly once, with the text "Hapus data ini?". The queued answer decides
    // what happens next. Yes removes the row from the server and the grid and writes one HAPUS
    // DATA trail row. No leaves everything as it was and writes no trail row. Either way a valid
    // current cell remains.
    void deleteAsksFirst() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(bool, yes);
        QFETCH(int, rows);
        EditableGrid* grid = open(window);
        const int row = rowOf(grid, keyField, key);
        grid->setCurrentIndex(cell(grid, row, field));
        // Queues the answer that the delete's confirmation will receive.
        session->dialogs.answers = {yes};
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(session->dialogs.texts("confirm"), QStringList{"Hapus data ini?"});
        QVERIFY(session->dialogs.errors().isEmpty());
        QCOMPARE(
            session->db
                .scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2='%3'").arg(table, keyField, key))
                .toInt(),
            yes ? 0 : 1);
        QCOMPARE(grid->model()->rowCount(), rows);
        // The row can be found in the grid only when the delete was refused.
        QCOMPARE(rowOf(grid, keyField, key) >= 0, !yes);
        QVERIFY(grid->currentIndex().isValid());
        // A delete's trail row keeps the row's values.
        QCOMPARE(session->db.count(fixture::commandTrail), yes ? 1 : 0);
        if (yes) {
            // Only the trail's start and the key=value pair are checked, because a delete's trail
            // row records all of the row's values.
            const QString trail =
                server("SELECT CONCAT_WS('|', aksi, objek, rincian) FROM " + fixture::commandTrail);
            QVERIFY2(trail.startsWith("HAPUS DATA|" + table + " ") &&
                         trail.contains(keyField + "=" + key + ";"),
                     qPrintable(trail));
        }
    }

    void refusedWriteStaysForCorrection_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("check");
        QTest::newRow("account number of another account")
            << "frmmaintab" << false << "rekening"
            << "1010001"
            << "Duplicate entry '1010001' for key 'tabungan_rekening'"
            << "1010009"
            << "SELECT COUNT(*) FROM tabungan WHERE rekening='1010009'";
        QTest::newRow("no value where one is required")
            << "frmprotab" << false << "SukuBunga"
            << ""
            << "Column 'SukuBunga' cannot be null."
            << "3,25"
            << "SELECT COUNT(*) FROM protab WHERE ProdukID='P02' AND SukuBunga=3.25";
        QTest::newRow("duplicate key of a new row")
            << "frmprotab" << true << "ProdukID"
            << "P01"
            << "Duplicate entry 'P01' for key 'PRIMARY'"
            << "P08"
            << "SELECT COUNT(*) FROM protab WHERE ProdukID='P08'";
    }
    // A value the server refuses is reported once per attempt to leave the row. The user stays on
    // the row with the refused value still shown and pending, and the row header shows "*". Once
    // the value is corrected, leaving writes the row, adds no new error and shows the row number
    // in the header again.
    void refusedWriteStaysForCorrection() {
        QFETCH(QString, window);
        QFETCH(bool, newRow);
        QFETCH(QString, field);
        QFETCH(QString, refused);
        QFETCH(QString, error);
        QFETCH(QString, corrected);
        QFETCH(QString, check);
        error = error.arg(QCoreApplication::applicationPid());
        EditableGrid* grid = open(window);
        int row = window == "frmprotab" ? rowOf(grid, "ProdukID", "P02")
                                        : rowOf(grid, "rekening", "1010002");
        // For the new-row case, the blank row inserted at the current position takes index row, so
        // the duplicate key is typed into it.
        if (newRow) {
            grid->setCurrentIndex(cell(grid, row, field));
            QTest::keyClick(grid, Qt::Key_Insert);
        }
        // Taken after any insert, so a refused write is checked not to drop or add a row.
        const int rows = grid->model()->rowCount();
        typeOver(openEditor(grid, cell(grid, row, field)), refused);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(session->dialogs.errors(), QStringList{error});
        QCOMPARE(grid->currentIndex().row(), row); // the user stays on the row
        QCOMPARE(grid->model()->rowCount(), rows);
        QCOMPARE(cell(grid, row, field).data().toString(), refused);
        QVERIFY(grid->table()->isModified());
        // The refused values are marked as not saved.
        QCOMPARE(grid->model()->headerData(row, Qt::Vertical).toString(), QString("*"));
        // Clicking elsewhere is refused the same way.
        clickRow(grid, row == 0 ? 1 : 0);
        // The second attempt, by mouse, gives a second error, and the server still has none of the
        // corrected value.
        QCOMPARE(session->dialogs.errors().size(), 2);
        QCOMPARE(grid->currentIndex().row(), row);
        QCOMPARE(session->db.scalar(check).toInt(), 0);
        typeOver(openEditor(grid, cell(grid, row, field)), corrected);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(session->dialogs.errors().size(), 2);
        QCOMPARE(session->db.scalar(check).toInt(), 1);
        QVERIFY(!grid->table()->isModified());
        // The vertical header numbers rows from 1; for row index 1, for example, it shows "2" once
        // the row is saved.
        QCOMPARE(grid->model()->headerData(row, Qt::Vertical).toString(), QString::number(row + 1));
    }

    // Numbers are typed as the grid shows them (decimal comma, dots between thousands) or as
    // the server writes them; the server gets the number. A value the column cannot hold is
    // refused before any write, in words for the user, and stays for correction.
    void typedValues_data() {
        // The lambdas below fill the window and an empty setup, so each of their rows only adds
        // the typed text, the stored text and the error.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("setup"); // a statement run before the window opens
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // as the server holds it; for a refusal:
        QTest::addColumn<QString>("error");  // the error box's text
        auto product = [](const char* name, const QString& field,
                          const QString& typed) -> QTestData& {
            return QTest::newRow(name) << "frmprotab" << QString() << field << typed;
        };
        auto account = [](const char* name, const QString& field,
                          const QString& typed) -> QTestData& {
            return QTest::newRow(name) << "frmmaintab" << QString() << field << typed;
        };
        const QString rateNotNumber =
            "Kolom SukuBunga menerima angka seperti 4,5 atau 1.250.000,75, bukan \"%1\"";
        const QString feeNotNumber =
            "Kolom Adm menerima angka seperti 4,5 atau 1.250.000,75, bukan \"%1\"";
        const QString notWhole =
            "Kolom MinimalBunga menerima bilangan bulat seperti 500.000, bukan \"%1\"";
        const QString intRange = "Kolom MinimalBunga menerima bilangan bulat dari "
                                 "-2.147.483.648 sampai 2.147.483.647, bukan \"%1\"";
        const QString toInt = "ALTER TABLE protab MODIFY MinimalBunga INT NOT NULL DEFAULT 0";

        // The rate column takes at most 5 digits before the comma and 4 after. The server shows it
        // with 4 decimals, so 4,5 reads back as "4.5000".
        product("rate: decimal comma", "SukuBunga", "4,5") << "4.5000"
                                                           << "";
        product("rate: decimal point", "SukuBunga", "4.5") << "4.5000"
                                                           << "";
        product("rate: four decimals", "SukuBunga", "4,1234") << "4.1234"
                                                              << "";
        product("rate: negative, blanks around", "SukuBunga", " -0,25 ") << "-0.2500"
                                                                         << "";
        // Without a comma, a single dot is read as the decimal point, so "4.500" is 4.5 for the
        // rate. The fee row with the same shape is refused.
        product("rate: lone dot before three digits", "SukuBunga", "4.500") << "4.5000"
                                                                            << "";
        product("rate: largest", "SukuBunga", "99.999,9999") << "99999.9999"
                                                             << "";
        product("rate: five decimals", "SukuBunga", "4,12345")
            << ""
            << "Kolom SukuBunga menerima paling banyak 4 angka di belakang koma, bukan "
               "\"4,12345\"";
        product("rate: six digits before the comma", "SukuBunga", "123456")
            << ""
            << "Kolom SukuBunga menerima paling banyak 5 angka di depan koma, bukan "
               "\"123456\"";
        product("rate: a word", "SukuBunga", "empat") << "" << rateNotNumber.arg("empat");
        product("rate: two commas", "SukuBunga", "4,5,1") << "" << rateNotNumber.arg("4,5,1");
        product("rate: dot after the comma", "SukuBunga", "4,5.1")
            << "" << rateNotNumber.arg("4,5.1");
        product("rate: blanks only", "SukuBunga", "   ") << "" << rateNotNumber.arg("   ");
        // The fee column takes at most 13 digits before the comma and 2 after. Dots in groups of
        // three are grouping only when a comma follows or when the dots cannot be a decimal point.
        product("fee: grouped, with cents", "Adm", "1.250.000,75") << "1250000.75"
                                                                   << "";
        product("fee: ungrouped, decimal comma", "Adm", "1250000,75") << "1250000.75"
                                                                      << "";
        product("fee: server notation", "Adm", "1250000.75") << "1250000.75"
                                                             << "";
        product("fee: dots between thousands", "Adm", "1.250.000") << "1250000.00"
                                                                   << "";
        product("fee: grouped with a zero fraction", "Adm", "500.000,00") << "500000.00"
                                                                          << "";
        product("fee: thirteen digits and cents", "Adm", "9.999.999.999.999,99")
            << "9999999999999.99"
            << "";
        // "500.000" read as a decimal point gives three decimals, one more than Adm's 2, so it is
        // refused. The message explains how to write thousands.
        product("fee: lone dot before three digits", "Adm", "500.000")
            << ""
            << "Kolom Adm menerima paling banyak 2 angka di belakang koma, bukan "
               "\"500.000\"; tanpa koma, titik dibaca sebagai koma desimal: ribuan ditulis "
               "seperti 1.250.000,00.";
        product("fee: fourteen digits", "Adm", "10.000.000.000.000")
            << ""
            << "Kolom Adm menerima paling banyak 13 angka di depan koma, bukan "
               "\"10.000.000.000.000\"";
        // Groups between dots must have three digits, so "12.50,5" is not a number.
        product("fee: groups of two", "Adm", "12.50,5") << "" << feeNotNumber.arg("12.50,5");
        product("fee: words", "Adm", "lima ribu") << "" << feeNotNumber.arg("lima ribu");
        // A whole-number column has no decimals, so every dot is grouping: "500.000" is 500000.
        // "4.5" cannot be grouping and is refused as not whole.
        product("whole: dot between thousands", "MinimalBunga", "500.000") << "500000"
                                                                           << "";
        product("whole: plain", "MinimalBunga", "1250000") << "1250000"
                                                           << "";
        product("whole: negative", "MinimalBunga", "-5") << "-5"
                                                         << "";
        product("whole: decimal comma", "MinimalBunga", "2,5") << "" << notWhole.arg("2,5");
        product("whole: decimal point", "MinimalBunga", "4.5") << "" << notWhole.arg("4.5");
        product("whole: beyond BIGINT", "MinimalBunga", "9.223.372.036.854.775.808")
            << ""
            << "Kolom MinimalBunga menerima bilangan bulat dari "
               "-9.223.372.036.854.775.808 sampai 9.223.372.036.854.775.807, bukan "
               "\"9.223.372.036.854.775.808\"";
        QTest::newRow("INT: largest") << "frmprotab" << toInt << "MinimalBunga"
                                      << "2.147.483.647"
                                      << "2147483647"
                                      << "";
        QTest::newRow("INT: smallest") << "frmprotab" << toInt << "MinimalBunga"
                                       << "-2.147.483.648"
                                       << "-2147483648"
                                       << "";
        QTest::newRow("INT: one beyond") << "frmprotab" << toInt << "MinimalBunga"
                                         << "2.147.483.648"
                                         << "" << intRange.arg("2.147.483.648");
        // No column of the bank's schema is floating-point; a workstation's may be.
        const QString toDouble = "ALTER TABLE protab MODIFY Adm DOUBLE";
        // "1" followed by 308 zeros is 10 to the 308th, inside a double's range; the server reads
        // it back as "1e308". Starting with "2" gives twice that, which is above a double's
        // largest value and is refused as not a number.
        const QString largest = "1" + QString(308, '0');
        const QString beyond = "2" + QString(308, '0');
        QTest::newRow("DOUBLE: largest power of ten")
            << "frmprotab" << toDouble << "Adm" << largest << "1e308"
            << "";
        QTest::newRow("DOUBLE: beyond the range of a double")
            << "frmprotab" << toDouble << "Adm" << beyond << "" << feeNotNumber.arg(beyond);
        QTest::newRow("DOUBLE: decimal comma") << "frmprotab" << toDouble << "Adm"
                                               << "1.250,5"
                                               << "1250.5"
                                               << "";
        account("deposit: grouped, with cents", "SetoranAwal", "75.000,50") << "75000.50"
                                                                            << "";
        account("block limit: dots between thousands", "BatasBlokir", "1.000.000") << "1000000.00"
                                                                                   << "";
        // One emoji is a single character but two UTF-16 units, so eleven of them fill Alasan's 11
        // characters. The width is counted in characters, not in QString length, which is 22 here.
        account("text: as wide as its column", "Alasan", QString::fromUtf8("😀").repeated(11))
            << QString::fromUtf8("😀").repeated(11) << "";
        // "SENGKETA TANAH" has 14 characters, three more than Alasan's 11.
        account("text: wider than its column", "Alasan", "SENGKETA TANAH")
            << ""
            << "Kolom Alasan menerima paling banyak 11 karakter; yang diketik 14.";
        account("pick list: wider than its column", "Blokir", "MUNGKIN")
            << ""
            << "Kolom Blokir menerima paling banyak 5 karakter; yang diketik 7.";
        // Dates as users type them, whatever the desk's date format shows today.
        const QString year = QString::number(QDate::currentDate().year());
        account("date: day first, slashes", "Tanggal", "13/12/2026") << "2026-12-13 00:00:00"
                                                                     << "";
        account("date: day first, dashes", "Tanggal", "13-12-2026") << "2026-12-13 00:00:00"
                                                                    << "";
        // One-digit day and month and a two-digit year are accepted, read day first, and the year
        // is widened to four digits.
        account("date: one digit, short year", "Tanggal", "3/2/26") << "2026-02-03 00:00:00"
                                                                    << "";
        account("date: day and month of this year", "Tanggal", "13/12") << year + "-12-13 00:00:00"
                                                                        << "";
        account("date: as the server writes it", "Tanggal", "2026-12-13") << "2026-12-13 00:00:00"
                                                                          << "";
        account("date and time", "Tanggal", "13/12/2026 09:30") << "2026-12-13 09:30:00"
                                                                << "";
        // TglTutup holds only a date, so no time part is stored.
        account("date only column", "TglTutup", "13/12/2026") << "2026-12-13"
                                                              << "";
        const QString notADate = "Kolom Tanggal: \"%1\" bukan tanggal yang dikenali. Ketik "
                                 "tanggal seperti 13/12/2026, 13-12-2026, 13/12/26, 13/12 atau "
                                 "2026-12-13.";
        account("date: no such day", "Tanggal", "31/02/2026") << "" << notADate.arg("31/02/2026");
        // Dates are read day first only, so a month of 13 makes the text no date at all.
        account("date: month first", "Tanggal", "12/13/2026") << "" << notADate.arg("12/13/2026");
        account("date: a word", "Tanggal", "besok") << "" << notADate.arg("besok");
    }
    // A value accepted before any write is compared with the server's own text of the column, as
    // given by CAST AS CHAR. For a refused value, the error must come once per attempt to leave,
    // by key and by mouse. The cell stays current and keeps the typed text, and the server keeps
    // the value it had before.
    void typedValues() {
        QFETCH(QString, window);
        QFETCH(QString, setup);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, error);
        // The setup statement changes the column's type before the window opens, so the grid reads
        // the altered column.
        if (!setup.isEmpty())
            session->db.exec(setup);
        const bool products = window == "frmprotab";
        const QString check = products ? "SELECT CAST(%1 AS CHAR) FROM protab WHERE ProdukID='P02'"
                                       : "SELECT CAST(%1 AS CHAR) FROM tabungan "
                                         "WHERE rekening='1010002'";
        // Read before the edit, so a refusal can be checked to leave the server's value untouched.
        const QString before = server(check.arg(field));
        EditableGrid* grid = open(window);
        const int row =
            products ? rowOf(grid, "ProdukID", "P02") : rowOf(grid, "rekening", "1010002");
        typeOver(openEditor(grid, cell(grid, row, field)), typed);
        QTest::keyClick(grid, Qt::Key_Down);
        if (error.isEmpty()) {
            QCOMPARE(session->dialogs.errors(), QStringList());
            QCOMPARE(server(check.arg(field)), stored);
            QVERIFY(!grid->table()->isModified());
            return;
        }
        QCOMPARE(session->dialogs.errors(), QStringList{error});
        QCOMPARE(grid->currentIndex(), cell(grid, row, field)); // the user stays on the cell
        // shownText gives what the cell shows, including an editor that is still open, so it
        // checks the typed text has not been replaced.
        QCOMPARE(shownText(grid, cell(grid, row, field)), typed);
        clickRow(grid, row == 0 ? 1 : 0); // leaving by mouse is refused the same way
        QCOMPARE(session->dialogs.errors(), (QStringList{error, error}));
        QCOMPARE(grid->currentIndex(), cell(grid, row, field));
        QCOMPARE(shownText(grid, cell(grid, row, field)), typed);
        QCOMPARE(server(check.arg(field)), before);
    }

    // Enter, Tab or a click on another cell hands the text over; a refused text stays in its
    // editor, on its cell, until corrected.
    void refusedTextStaysInItsEditor_data() {
        QTest::addColumn<QString>("leave");
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Tab") << "Tab";
        QTest::newRow("click on another cell of the row") << "click";
    }
    // Checks the editor itself, for each way of leaving the cell. A refused text keeps the same
    // editor open on the same cell. A corrected text is taken by the cell, but the row is written
    // only once another row is reached.
    void refusedTextStaysInItsEditor() {
        QFETCH(QString, leave);
        EditableGrid* grid = open("frmprotab");
        const int row = rowOf(grid, "ProdukID", "P02");
        const QModelIndex rate = cell(grid, row, "SukuBunga");
        // Leaves the rate cell by the way named in the data row; the click lands on NamaProduk in
        // the same row.
        auto leaveCell = [&](QWidget* editor) {
            if (leave == "Enter")
                QTest::keyClick(editor, Qt::Key_Return);
            else if (leave == "Tab")
                QTest::keyClick(editor, Qt::Key_Tab);
            else
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(cell(grid, row, "NamaProduk")).center());
            QCoreApplication::processEvents(); // Enter hands the text over once the key is done
        };
        QWidget* editor = openEditor(grid, rate);
        typeOver(editor, "4,12345");
        leaveCell(editor);
        QCOMPARE(session->dialogs.errors(),
                 QStringList{"Kolom SukuBunga menerima paling banyak 4 angka di belakang koma, "
                             "bukan \"4,12345\""});
        // The refused text keeps the rate cell current, and the editor returned by openedEditor is
        // the same widget, so it was never closed and reopened.
        QCOMPARE(grid->currentIndex(), rate);
        QCOMPARE(openedEditor(grid), editor);
        QCOMPARE(shownText(grid, rate), QString("4,12345"));
        typeOver(editor, "4,1234");
        leaveCell(editor);
        // The corrected text raises no second error.
        QCOMPARE(session->dialogs.errors().size(), 1);
        QCOMPARE(rate.data().toString(), QString("4,1234"));
        QCOMPARE(server("SELECT CAST(SukuBunga AS CHAR) FROM protab WHERE ProdukID='P02'"),
                 QString("1.5000")); // the row is written when the user leaves it
        // Moving to another row writes the row, and the server then shows the rate with its 4
        // decimals.
        clickRow(grid, row == 0 ? 1 : 0);
        QCOMPARE(session->dialogs.errors().size(), 1);
        QCOMPARE(server("SELECT CAST(SukuBunga AS CHAR) FROM protab WHERE ProdukID='P02'"),
                 QString("4.1234"));
    }

    // A trigger makes the server refuse every delete on protab with its own message. The grid must
    // show that message, keep the row with its values and leave its cells editable.
    void refusedDeleteKeepsTheRow() {
        session->db.exec("CREATE TRIGGER protab_dipakai BEFORE DELETE ON protab FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produk masih dipakai'");
        EditableGrid* grid = open("frmprotab");
        const int row = rowOf(grid, "ProdukID", "P03");
        grid->setCurrentIndex(cell(grid, row, "NamaProduk"));
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        // The trigger is dropped right after the key, before any check can end the test.
        session->db.exec("DROP TRIGGER protab_dipakai");
        // The server's message is shown with a full stop added.
        QCOMPARE(session->dialogs.errors(), QStringList{"Produk masih dipakai."});
        QCOMPARE(session->db.count("protab"), 3);
        QCOMPARE(cell(grid, row, "NamaProduk").data().toString(), QString("Tabungan Pasar"));
        QVERIFY(grid->model()->flags(cell(grid, row, "NamaProduk")) & Qt::ItemIsEditable);
    }

    // The workstation's account with a MySQL client of its own: each step "CODE statement",
    // judged by the rows and the trail afterwards.
    void attacksAsTheWorkstationAccount_data() {
        // Each step starts with the code it expects, and "after" gives the state the checked rows
        // must be in once all steps have run.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after"); // P01's rate, minimum and name | 1010002's
                                            // balance, customer and Id | grid trail rows
        const QString kabag = "0 CALL tab_masuk('KB', 'kabag123', 'ws', '101', 0)";
        // The seeded values of P01 and of account 1010002, with no grid trail rows.
        const QString untouched = "2.5000 500000 Tabungan Umum|500000.00 C2 {id}|0";
        const QString change = "CALL tab_ubah_tabel('UBAH DATA', '%1', '%2', '%3')";
        QTest::newRow("rates and fees set by hand")
            << QStringList{kabag, "1142 UPDATE protab SET SukuBunga = 99, Adm = -50000"}
            << untouched;
        QTest::newRow("a product added by hand")
            << QStringList{kabag, "1142 INSERT INTO protab (ProdukID) VALUES ('PX')"} << untouched;
        QTest::newRow("an account deleted by hand")
            << QStringList{kabag, "1142 DELETE FROM tabungan WHERE rekening = '1010002'"}
            << untouched;
        QTest::newRow("an account's customer set by hand")
            << QStringList{kabag, "1142 UPDATE tabungan SET PinID = 'C9'"} << untouched;
        QTest::newRow("a balance through the grid's routine")
            << QStringList{kabag,
                           "45026 " + change.arg("tabungan", "{id}", R"({"saldo": 999999999})")}
            << untouched;
        QTest::newRow("an account's key through the grid's routine")
            << QStringList{kabag, "45026 " + change.arg("tabungan", "{id}", R"({"Id": 99})")}
            << untouched;
        QTest::newRow("SQL in a column's name")
            << QStringList{kabag,
                           "45026 " + change.arg("protab", "P01", R"({"SukuBunga = 99, Adm": 1})")}
            << untouched;
        QTest::newRow("a column spelled otherwise")
            << QStringList{kabag, "45026 " + change.arg("protab", "P01", R"({"sukubunga": 99})")}
            << untouched;
        QTest::newRow("a table no grid writes")
            << QStringList{kabag, "45026 " + change.arg("petugas", "KB", R"({"password": "x"})")}
            << untouched;
        QTest::newRow("a trail row of the grid written by hand")
            << QStringList{kabag,
                           "45012 CALL tab_catat('UBAH DATA', 'protab', 'SukuBunga: 2 -> 3')"}
            << untouched;
        QTest::newRow("without a login")
            << QStringList{"45007 " + change.arg("protab", "P01", R"({"SukuBunga": 99})")}
            << untouched;
        QTest::newRow("without the consolidation right")
            << QStringList{"0 CALL tab_masuk('T01', 'rahasia-T01', 'ws', '101', 0)",
                           "45010 " + change.arg("protab", "P01", R"({"SukuBunga": 99})")}
            << untouched;
        QTest::newRow("inside an open transaction")
            << QStringList{kabag, "0 START TRANSACTION",
                           "45006 " + change.arg("protab", "P01", R"({"SukuBunga": 99})"),
                           "0 ROLLBACK"}
            << untouched;
        QTest::newRow("a row deleted meanwhile")
            << QStringList{kabag, "45027 " + change.arg("protab", "P09", R"({"SukuBunga": 99})")}
            << untouched;
        QTest::newRow("an account held by a teller's session")
            << QStringList{kabag,
                           "2:0 START TRANSACTION",
                           "2:0 SELECT * FROM tabungan WHERE rekening = '1010002' FOR UPDATE",
                           "0 SET SESSION innodb_lock_wait_timeout = 1",
                           "45013 " + change.arg("tabungan", "{id}", R"({"PinID": "C9"})"),
                           "2:0 ROLLBACK"}
            << untouched;
        QTest::newRow("a temporary table in place of one the routine reads")
            << QStringList{kabag, "1044 CREATE TEMPORARY TABLE sesimasuk (x INT)",
                           "1044 CREATE TEMPORARY TABLE protab (x INT)"}
            << untouched;
        // In the statement the doubled quote is one quote, so the value holds "x', SukuBunga = 99
        // -- ". It is stored as the name, the rate stays 2.5000, and one trail row is written.
        QTest::newRow("a value with SQL in it is a value")
            << QStringList{kabag, "0 " + change.arg("protab", "P01",
                                                    R"({"NamaProduk": "x'', SukuBunga = 99 -- "})")}
            << "2.5000 500000 x', SukuBunga = 99 -- |500000.00 C2 {id}|1";
        // Two permitted changes, one to a product and one to an account, give the new rate and
        // customer and two trail rows.
        QTest::newRow("the same change through the routine")
            << QStringList{kabag, "0 " + change.arg("protab", "P01", R"({"SukuBunga": "3.25"})"),
                           "0 " + change.arg("tabungan", "{id}", R"({"PinID": "C9"})")}
            << "3.2500 500000 Tabungan Umum|500000.00 C9 {id}|2";
    }
    // Runs the steps directly as the workstation's account, then compares P01, account 1010002 and
    // the count of grid trail rows with the data row's expectation.
    void attacksAsTheWorkstationAccount() {
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        // Adds the teller account used by the row that lacks the consolidation right.
        fixture::staff(session->db, "T01", "rahasia-T01", "TABUNGAN", "TIDAK", "Teller");
        // The account's server Id is read and substituted for every "{id}" in the steps and in the
        // expected state.
        const QString id = server("SELECT Id FROM tabungan WHERE rekening = '1010002'");
        for (QString& step : steps)
            step.replace("{id}", id);
        // Empties jejakaudit so the count of "% DATA" rows covers only what the steps wrote.
        session->db.exec("DELETE FROM jejakaudit");
        // fixture::attack must return an empty string for the case to pass.
        QCOMPARE(fixture::attack(session->db, steps), QString());
        QCOMPARE(server("SELECT CONCAT(SukuBunga, ' ', MinimalBunga, ' ', NamaProduk) FROM protab "
                        "WHERE ProdukID = 'P01'") +
                     "|" +
                     server("SELECT CONCAT(saldo, ' ', PinID, ' ', Id) FROM tabungan "
                            "WHERE rekening = '1010002'") +
                     "|" + server("SELECT COUNT(*) FROM jejakaudit WHERE aksi LIKE '% DATA'"),
                 QString(after).replace("{id}", id));
    }

    void rowBeingEditedWrittenOnClose_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("byTutup");
        QTest::newRow("products, Tutup") << "frmprotab" << true;
        QTest::newRow("products, close button") << "frmprotab" << false;
        QTest::newRow("accounts, Tutup") << "frmmaintab" << true;
        QTest::newRow("accounts, close button") << "frmmaintab" << false;
    }
    // An editor still open when the window closes is handled the same way by the Tutup action and
    // by the window's close. A text too wide for its column is refused, and the window and table
    // stay open with the text shown. An accepted text is written, and then the window and its
    // table close.
    void rowBeingEditedWrittenOnClose() {
        QFETCH(QString, window);
        QFETCH(bool, byTutup);
        EditableGrid* grid = open(window);
        TableWindow* w = windowNamed(window);
        auto closeIt = [&] {
            if (byTutup)
                w->findChild<QAction*>("Tutup")->trigger();
            else
                w->close();
        };
        const bool products = window == "frmprotab";
        const int row =
            products ? rowOf(grid, "ProdukID", "P02") : rowOf(grid, "rekening", "1010002");
        const QString field = products ? "Keterangan" : "Alasan";
        const QString check =
            products ? "SELECT IFNULL(Keterangan,'') FROM protab WHERE ProdukID='P02'"
                     : "SELECT IFNULL(Alasan,'') FROM tabungan WHERE rekening='1010002'";
        // The editor is still open when the window closes.
        typeOver(openEditor(grid, cell(grid, row, field)), QString(120, 'x'));
        // 120 characters exceed Keterangan's 100 and Alasan's 11, as the expected message says.
        closeIt();
        QCOMPARE(
            session->dialogs.errors(),
            QStringList{QString("Kolom %1 menerima paling banyak %2 karakter; yang diketik 120.")
                            .arg(field, products ? "100" : "11")});
        QVERIFY(w->isVisible());
        QVERIFY(grid->table()->isOpen());
        QCOMPARE(shownText(grid, cell(grid, row, field)), QString(120, 'x'));
        // The replacement text fits, so the next close writes it and goes through.
        typeOver(openEditor(grid, cell(grid, row, field)), "TUTUP");
        closeIt();
        QCOMPARE(session->dialogs.errors().size(), 1);
        QVERIFY(!w->isVisible());
        QVERIFY(!grid->table()->isOpen());
        QCOMPARE(server(check), QString("TUTUP"));
    }

    // Batal does nothing while the product table is open, so a change made on the server behind an
    // open grid stays unseen until the window is reopened. When the shared table has been closed,
    // Batal opens it again. Batal is enabled only on the product window.
    void batalOpensTheProductTable() {
        EditableGrid* grid = open("frmprotab");
        // The name is changed directly on the server while the grid is showing the table.
        session->db.exec("UPDATE protab SET NamaProduk='Diubah' WHERE ProdukID='P01'");
        const int row = rowOf(grid, "ProdukID", "P01");
        frmprotab->Batal->trigger(); // already open: nothing happens
        QCOMPARE(cell(grid, row, "NamaProduk").data().toString(), QString("Tabungan Umum"));
        frmprotab->close();
        grid = open("frmprotab"); // reads the table afresh
        QCOMPARE(cell(grid, rowOf(grid, "ProdukID", "P01"), "NamaProduk").data().toString(),
                 QString("Diubah"));
        // Closes the shared product table behind the open window, so that Batal has a closed table
        // to open.
        dm->tbprotab->close();
        frmprotab->Batal->trigger();
        QVERIFY(dm->tbprotab->isOpen());
        QCOMPARE(grid->model()->rowCount(), 3);
        QVERIFY(!frmmaintab->Batal->isEnabled());
        QVERIFY(frmprotab->Batal->isEnabled());
    }

    void totalsPerProduct_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("rows");
        // Branch 101's P01 is 1.000.000 plus 500.000 and P02 is 250.000. The P04 account has a
        // NULL balance, so its total is empty, and the overall total is 1.750.000.
        QTest::newRow("head office")
            << "101" << QStringList{"P01=Rp 1.500.000", "P02=Rp 250.000", "P04=", "=Rp 1.750.000"};
        QTest::newRow("branch 201") << "201" << QStringList{"P03=Rp 700.000", "=Rp 700.000"};
        // Branch codes with quotes, an OR clause or a backslash find no rows and raise no error,
        // so the text is matched only as a code.
        QTest::newRow("a quote in the code") << "10'1" << QStringList{};
        QTest::newRow("a statement in the code") << "101' or '1'='1" << QStringList{};
        QTest::newRow("a backslash before a quote") << "\\' or 1=1 #" << QStringList{};
    }
    // Sets the branch code in the main menu and reads the totals window's rows. The window must be
    // the only one shown modally, with no error, its caption and its two column headers.
    void totalsPerProduct() {
        QFETCH(QString, branch);
        QFETCH(QStringList, rows);
        frmmenu->edcabang->setText(branch);
        QCOMPARE(session->totals(), rows);
        QCOMPARE(session->host.modal, QList<QWidget*>{frmInfoS});
        QVERIFY(session->dialogs.errors().isEmpty());
        QCOMPARE(frmInfoS->windowTitle(), QString("Informasi Total Saldo"));
        const DatasetModel* model = frmInfoS->cxGrid1->datasetModel();
        QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString("PRODUK ID"));
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString("TOTAL  S A L D O"));
        QVERIFY(!dm->qrytmp1->isOpen()); // closed with the window
    }

    // Moving account 1010002, which holds 500.000, from P01 to P02 changes P01 from 1.500.000 to
    // 1.000.000 and P02 from 250.000 to 750.000. The overall total stays 1.750.000.
    void gridEditShowsInTheTotals() {
        QCOMPARE(session->totals().first(), QString("P01=Rp 1.500.000"));
        EditableGrid* grid = open("frmmaintab");
        const int row = rowOf(grid, "rekening", "1010002");
        typeOver(openEditor(grid, cell(grid, row, "ProdukID")), "P02");
        // Tutup writes the still-pending row before the window closes, so the totals read
        // afterwards see the move.
        frmmaintab->Tutup->trigger();
        QCOMPARE(session->totals(),
                 (QStringList{"P01=Rp 1.000.000", "P02=Rp 750.000", "P04=", "=Rp 1.750.000"}));
    }
};

// Creates the QApplication and runs every private slot of TestMasterData in order. The moc include
// is needed because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestMasterData)
#include "tst_masterdata.moc"
