/*
 * Drives the search window frmcaritab from the desk menu and checks what its panel grid shows. The
 * helper search types a keyword, checks the account or name choice and runs CariExecute through
 * core::runCommand. Results are read back through deskreading::searchHits and the grid's panel,
 * label and button accessors. One DeskFixture lives for the whole test case, so the windows and
 * the dm queries persist between tests. init therefore closes both windows, empties the database,
 * clears the recorded boxes, closes both search queries and inserts the same five accounts before
 * every test.
 */
#include "accounts/ucaritab.h"
#include "accounts/ukartutab.h"
#include "app/umenu.h"
#include "core/formats.h"
#include "core/guard.h"
#include "data/uDm.h"
#include "tests/accounts/deskfixture.h"
#include "tests/support/bankfixtures.h"
#include "tests/support/deskreading.h"
#include "widgets/fieldlabel.h"
#include "widgets/recordpanelgrid.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>

namespace {

// The choice is checked before the run because CariExecute reads the radio buttons when it runs.
// Going through core::runCommand runs it as a command, and searchByEachChoice then expects no box
// to have been recorded.
void search(const QString& keyword, bool byAccount) {
    frmcaritab->edcari->setText(keyword);
    (byAccount ? frmcaritab->edrek : frmcaritab->ednama)->setChecked(true);
    core::runCommand([] { frmcaritab->CariExecute(); });
}

} // namespace

class TestCaritab : public QObject {
    Q_OBJECT
  private:
    // Built once in initTestCase; the desk's windows keep their state from one test to the next,
    // which is why init resets them.
    std::unique_ptr<DeskFixture> fx;

  private slots:
    void initTestCase() {
        // Fixed before any window exists, so number texts do not depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fx = std::make_unique<DeskFixture>("caritab");
    }
    void cleanupTestCase() { fx.reset(); }
    void init() {
        // The card is closed too, since kartuTabOpensTheCard opens it from the search.
        for (QWidget* w : {static_cast<QWidget*>(frmKartu), static_cast<QWidget*>(frmcaritab)})
            w->close();
        fx->db.reset();
        fx->dialogs.clear();
        // Both queries are closed so that isOpen checks only see what the current test opened.
        dm->qcaritabrek->close();
        dm->qcaritabnama->close();
        // Five accounts in four branch prefixes. Two names contain 'Ani', three names contain a
        // blank, one has a literal underscore, and every number contains '01000'.
        fixture::account(fx->db, "101000001", "Ani Lestari", 1234567.5);
        fixture::account(fx->db, "101000002", "Budi Santoso");
        fixture::account(fx->db, "201000003", "Ani Wijaya");
        fixture::account(fx->db, "301000004", "Citra");
        fixture::account(fx->db, "401000005", "Dewi_Sari");
    }

    // Before any search, the name choice is checked but the grid is bound to qcaritabrek with no
    // panels; the menu opens the window modally, as host.modal records.
    void openedFromTheMenu() {
        QVERIFY(frmmenu->RANSAKSIKASLAINNYA1->isEnabled());
        frmmenu->RANSAKSIKASLAINNYA1->trigger();
        QCOMPARE(fx->host.modal.last(), frmcaritab);
        QCOMPARE(frmcaritab->windowTitle(), QString("Pencarian Nasabah Tabungan"));
        QVERIFY(frmcaritab->windowState() & Qt::WindowMaximized);
        QVERIFY(frmcaritab->ednama->isChecked());
        QVERIFY(!frmcaritab->edrek->isChecked());
        QCOMPARE(frmcaritab->grid->dataset(), dm->qcaritabrek);
        QCOMPARE(frmcaritab->grid->panelCount(), 0);
    }

    // The keys do what the buttons do: F3 searches, F8 empties the list, Escape closes.
    void keysDoWhatTheButtonsDo() {
        frmmenu->RANSAKSIKASLAINNYA1->trigger();
        frmcaritab->activateWindow();
        // The keys go to the active window, so the test waits for it before typing.
        QVERIFY(QTest::qWaitForWindowActive(frmcaritab));
        frmcaritab->edcari->clear();
        frmcaritab->edcari->setFocus();
        QTest::keyClicks(frmcaritab->edcari, "Ani");
        QTest::keyClick(frmcaritab->edcari, Qt::Key_F3);
        QCOMPARE(deskreading::searchHits(), (QStringList{"101000001", "201000003"}));
        QTest::keyClick(frmcaritab->edcari, Qt::Key_F8);
        // F8 closes the grid's dataset itself rather than only hiding the panels.
        QVERIFY(!frmcaritab->grid->dataset()->isOpen());
        QTest::keyClick(frmcaritab->edcari, Qt::Key_Escape);
        QVERIFY(!frmcaritab->isVisible());
    }

    // 'i_S' finds the name with 'i S' and the one with a literal 'i_S', so '_' stands for any one
    // character. Accounts checked: ' ' finds the three names containing a blank. A name typed
    // under the account choice finds nothing, and the quoted keyword finds nothing, so the keyword
    // is matched as text and never changes the query.
    void searchByEachChoice_data() {
        QTest::addColumn<bool>("byAccount");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("name fragment") << false << "Ani" << QStringList{"101000001", "201000003"};
        QTest::newRow("name in other case")
            << false << "aNI" << QStringList{"101000001", "201000003"};
        QTest::newRow("name not found") << false << "Zaki" << QStringList{};
        QTest::newRow("blanks are a keyword")
            << false << " " << QStringList{"101000001", "101000002", "201000003"};
        QTest::newRow("underscore is a wildcard")
            << false << "i_S" << QStringList{"101000002", "401000005"};
        QTest::newRow("account fragment, other branch")
            << true << "2010" << QStringList{"201000003"};
        QTest::newRow("account fragment")
            << true << "01000"
            << QStringList{"101000001", "101000002", "201000003", "301000004", "401000005"};
        QTest::newRow("account of a name") << true << "Ani" << QStringList{};
        QTest::newRow("quote in the keyword") << true << "1' OR '1'='1" << QStringList{};
    }
    // Each search switches the grid to the query of its choice and opens it. Even a search with no
    // hits shows no box.
    void searchByEachChoice() {
        QFETCH(bool, byAccount);
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        search(keyword, byAccount);
        QVERIFY(fx->dialogs.shown.isEmpty());
        Query* expected = byAccount ? dm->qcaritabrek : dm->qcaritabnama;
        QCOMPARE(frmcaritab->grid->dataset(), expected);
        QVERIFY(expected->isOpen());
        QCOMPARE(deskreading::searchHits(), found);
    }

    // With the 25 added accounts, 'Sari' matches 26 names and '7010' matches 25 numbers. The grid
    // still holds at most 21 name panels and 7 account panels, and '%', which matches every row,
    // is capped the same way.
    void limits_data() {
        QTest::addColumn<bool>("byAccount");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("panels");
        QTest::newRow("names: 21") << false << "Sari" << 21;
        QTest::newRow("account numbers: 7") << true << "7010" << 7;
        QTest::newRow("every name") << false << "%" << 21;
        QTest::newRow("every account") << true << "%" << 7;
    }
    // The added numbers are '7010' followed by i padded to five digits, so i = 3 gives 701000003,
    // nine characters like the fixture numbers.
    void limits() {
        QFETCH(bool, byAccount);
        QFETCH(QString, keyword);
        QFETCH(int, panels);
        // 25 accounts of one customer name.
        for (int i = 0; i < 25; ++i)
            fixture::account(fx->db, QString("7010%1").arg(i, 5, 10, QChar('0')), "Sari Wulan");
        search(keyword, byAccount);
        QCOMPARE(frmcaritab->grid->panelCount(), panels);
    }

    // A panel is a seventh of the viewport's height by integer division. For example, a 700-pixel
    // view gives 100-pixel panels, so panel 7 starts at 700 and panel 6 ends inside the view.
    void sevenPanelsAView() {
        for (int i = 0; i < 25; ++i)
            fixture::account(fx->db, QString("7010%1").arg(i, 5, 10, QChar('0')), "Sari Wulan");
        frmmenu->RANSAKSIKASLAINNYA1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(frmcaritab));
        search("Sari", false);
        RecordPanelGrid* grid = frmcaritab->grid;
        QCOMPARE(grid->panelCount(), 21);
        auto top = [grid](int row) {
            return grid->panel(row)->mapTo(grid->viewport(), QPoint()).y();
        };
        const int viewHeight = grid->viewport()->height();
        const int height = grid->panel(0)->height();
        QCOMPARE(height, viewHeight / 7);
        // QTRY because the panels reach their positions only after layout events are processed.
        QTRY_COMPARE(top(7), 7 * height);
        QVERIFY(top(6) + height <= viewHeight);
        // The current record scrolls into view.
        dm->qcaritabnama->moveTo(20);
        // Making record 20 current scrolls until its whole panel is in view, which pushes panel 0
        // above the top.
        QTRY_VERIFY(top(20) >= 0 && top(20) + height <= viewHeight);
        QVERIFY(top(0) < 0);
    }

    void panelFields() {
        fx->db.exec("UPDATE tabungan SET Blokir='TRUE', Alasan='Jaminan', BatasBlokir=250000 "
                    "WHERE rekening='101000001'");
        search("Ani", false);
        RecordPanelGrid* grid = frmcaritab->grid;
        QCOMPARE(grid->panelCount(), 2);
        // A panel that is not the current one.
        const int row = grid->valueText(0, "rekening") == "101000001" ? 0 : 1;
        // 1 - row picks the other of the two rows: 0 becomes 1 and 1 becomes 0.
        dm->qcaritabnama->moveTo(1 - row);
        // Only saldo goes through the currency format; batasblokir shows the stored number as it
        // is.
        const QList<QPair<QString, QString>> expected{
            {"rekening", "101000001"},  {"produkid", "P1"},
            {"cabang", "101"},          {"blokir", "TRUE"},
            {"alasan", "Jaminan"},      {"nama", "Ani Lestari"},
            {"alamat", "Jl. Melati 7"}, {"kecamatan", "Soreka"},
            {"pengenal", "KTP"},        {"nopengenal", "KTP-101000001"},
            {"namaibu", "Siti Aminah"}, {"kelamin", "P"},
            {"batasblokir", "250000"},  {"saldo", core::formatCurrency(1234567.5)}};
        for (const auto& [field, text] : expected)
            QCOMPARE(grid->valueText(row, field), text);
        // The colour is read from the label's palette at its foreground role, which is the colour
        // the label paints its text in.
        auto colour = [grid, row](const QString& field) {
            const QLabel* label = grid->valueLabel(row, field);
            return label->palette().color(label->foregroundRole());
        };
        // The three key fields are bold and blue, the balance is red and in a larger font than the
        // address, and other values, such as the address, are neither blue nor red.
        for (const QString& strong : {"rekening", "nama", "blokir"}) {
            QVERIFY(grid->valueLabel(row, strong)->font().bold());
            QCOMPARE(colour(strong), QColor(Qt::blue));
        }
        QCOMPARE(colour("saldo"), QColor(Qt::red));
        QVERIFY(colour("alamat") != QColor(Qt::blue) && colour("alamat") != QColor(Qt::red));
        QVERIFY(grid->valueLabel(row, "saldo")->font().pointSizeF() >
                grid->valueLabel(row, "alamat")->font().pointSizeF());
        QCOMPARE(grid->button(row)->text(), QString("Kartu TAB."));
    }

    void emptyKeyword() {
        frmmenu->RANSAKSIKASLAINNYA1->trigger();
        frmcaritab->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmcaritab));
        search("Ani", false);
        // Focus is moved to the grid first, so the check that the keyword box gets it back means
        // something.
        frmcaritab->grid->setFocus();
        search("", true);
        QCOMPARE(fx->dialogs.messages(),
                 QStringList{"Isikan kata kunci dan kriteria pencarian terlebih dahulu ... "});
        QVERIFY(frmcaritab->edcari->hasFocus());
        // The panels keep what they showed.
        QCOMPARE(frmcaritab->grid->dataset(), dm->qcaritabnama);
        QCOMPARE(deskreading::searchHits(), (QStringList{"101000001", "201000003"}));
    }

    // Checking the other choice without searching leaves the grid on the name query and its two
    // hits.
    void choiceAloneChangesNothing() {
        search("Ani", false);
        frmcaritab->edrek->setChecked(true);
        QCOMPARE(frmcaritab->grid->dataset(), dm->qcaritabnama);
        QCOMPARE(deskreading::searchHits(), (QStringList{"101000001", "201000003"}));
    }

    // The two searches leave both queries open. Batal closes only the query the grid shows and
    // empties the grid.
    void batalClosesOnlyTheConnectedQuery() {
        search("Ani", false);
        search("2010", true);
        frmcaritab->Batal->trigger();
        QVERIFY(!dm->qcaritabrek->isOpen());
        QVERIFY(dm->qcaritabnama->isOpen()); // still open in the background
        QCOMPARE(frmcaritab->grid->panelCount(), 0);
    }

    // One transaction of 800 gives the card a balance to show. The panel's button makes its record
    // current before the card opens modally.
    void kartuTabOpensTheCard() {
        fx->db.exec("INSERT INTO trantab (Cabang, rekening, sandi, debet, kredit, saldo) "
                    "VALUES ('201','201000003','01',0,800,800)");
        frmmenu->RANSAKSIKASLAINNYA1->trigger();
        search("Ani", false);
        const int row = frmcaritab->grid->valueText(0, "rekening") == "201000003" ? 0 : 1;
        QTest::mouseClick(frmcaritab->grid->button(row), Qt::LeftButton);
        QVERIFY(fx->dialogs.shown.isEmpty());
        QCOMPARE(dm->qcaritabnama->recNo(), row);
        QCOMPARE(fx->host.modal.last(), frmKartu);
        QVERIFY(frmKartu->isVisible());
        // The number selected, the header empty until the user leaves the field.
        QCOMPARE(frmKartu->edrekening->selectedText(), QString("201000003"));
        QCOMPARE(frmKartu->dbnama->text(), QString());
        frmKartu->edrekeningExit();
        QCOMPARE(frmKartu->dbnama->text(), QString("Ani Wijaya"));
        QCOMPARE(frmKartu->edsaldo->text(), QString("800"));
        // Closing the card returns to the search window, which still holds its results.
        frmKartu->TutupExecute();
        // The search is as it was.
        QVERIFY(frmcaritab->isVisible());
        QCOMPARE(deskreading::searchHits(), (QStringList{"101000001", "201000003"}));
    }

    // Tutup only hides the window: the keyword, the choice and the open results are all there when
    // the menu opens it again.
    void stateSurvivesClosing() {
        frmmenu->RANSAKSIKASLAINNYA1->trigger();
        search("2010", true);
        frmcaritab->Tutup->trigger();
        QVERIFY(!frmcaritab->isVisible());
        frmmenu->RANSAKSIKASLAINNYA1->trigger();
        QCOMPARE(frmcaritab->edcari->text(), QString("2010"));
        QVERIFY(frmcaritab->edrek->isChecked());
        QCOMPARE(deskreading::searchHits(), QStringList{"201000003"});
        frmcaritab->Batal->trigger();
        QCOMPARE(frmcaritab->grid->panelCount(), 0);
    }
};

// QTEST_MAIN makes the application and runs the private slots in order, with init before each
// test.
QTEST_MAIN(TestCaritab)
#include "tst_caritab.moc"
