/*
 * Tests the account card frmKartu: the lookup of a typed account number, the header, statement
 * grid and balance it fills, the resets that blank them, and its passbook prints. The helpers
 * lookup and printLines run edrekeningExit and cetkarExecute through core::runCommand. Prints go
 * to a RecordingCanvas whose calls list holds begin, page, end or abort entries and one entry per
 * text. Each text entry gives its alignment, x, y and value, and column(x) returns the 'y:text'
 * entries drawn at one x. init closes the card, empties the database, logs teller T01 of branch
 * 101 in, and resets the number, date and start line.
 */
#include "accounts/passbook.h"
#include "accounts/ukartutab.h"
#include "app/umenu.h"
#include "core/clock.h"
#include "core/guard.h"
#include "data/uDm.h"
#include "login/uLogin.h"
#include "tests/accounts/deskfixture.h"
#include "tests/support/bankfixtures.h"
#include "tests/support/recordingcanvas.h"
#include "widgets/datasetmodel.h"
#include "widgets/datefield.h"
#include "widgets/fieldlabel.h"

#include <QTest>
#include <memory>

namespace {

// Runs the field's exit handler directly, which does the lookup that leaving the field does,
// without needing focus.
void lookup(const QString& rekening) {
    frmKartu->edrekening->setText(rekening);
    core::runCommand([] { frmKartu->edrekeningExit(); });
}

// cetkarExecute takes the account number, the last printed date and the start line from the card's
// fields as they are when it runs.
void printLines() {
    core::runCommand([] { frmKartu->cetkarExecute(); });
}

// The eight header labels in a fixed order; the blank-card checks compare them with eight empty
// strings.
QStringList headerTexts() {
    QStringList out;
    for (FieldLabel* f :
         {frmKartu->dbcabang, frmKartu->dbnama, frmKartu->dbalamat, frmKartu->dbNoPengenal,
          frmKartu->dbnamaibu, frmKartu->dbblokir, frmKartu->dbalasan, frmKartu->dbbatasblokir})
        out << f->text();
    return out;
}

// Counts the rows of the statement grid's model; the reset checks expect 0 once the statement is
// closed.
int gridRows() {
    return frmKartu->gridkartu->model()->rowCount();
}

} // namespace

class TestKartu : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<DeskFixture> fx;
    // The passbook prints draw here. failAtText names the text call at which the canvas fails, and
    // -1 means it never fails.
    std::unique_ptr<RecordingCanvas> canvas;

    // n transactions of an account, one a day from 16 March 2009, balance growing by 1,000.
    void transactions(const QString& rekening, int n) {
        // Each transaction has kredit 1,000 and saldo 1,000 × (i + 1), so n transactions end on a
        // balance of n × 1,000. For example, three give 3000 in the statement and 3,000 in the
        // balance field.
        for (int i = 0; i < n; ++i)
            fixture::transaction(fx->db, rekening,
                                 QDate(2009, 3, 16).addDays(i).toString("yyyy-MM-dd 10:00:00"), 0,
                                 1000, 1000 * (i + 1));
    }

  private slots:
    void initTestCase() {
        // A comma as the thousands separator.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fx = std::make_unique<DeskFixture>("kartu");
        canvas = std::make_unique<RecordingCanvas>();
    }
    void cleanupTestCase() {
        canvas.reset();
        fx.reset();
    }
    void init() {
        // The card is closed through its own Tutup command, which also closes its lookup queries,
        // as stateSurvivesClosing shows.
        if (frmKartu->isVisible())
            frmKartu->TutupExecute();
        fx->db.reset();
        fixture::serverLogin(fx->db, "T01", "101");
        fx->dialogs.clear();
        canvas->clear();
        // No failure unless a test sets one.
        canvas->failAtText = -1;
        frmKartu->edrekening->clear();
        frmKartu->edtanggal->setEmpty();
        frmKartu->edbaris->setText("1");
    }

    // The number is typed before the menu opens the card, which shows that opening keeps and
    // selects it instead of clearing it.
    void openedFromTheMenu() {
        fixture::account(fx->db, "101000001", "Ani Lestari", 5000);
        QVERIFY(frmmenu->KartuTabungan->isEnabled());
        frmKartu->edrekening->setText("101000001");
        frmmenu->KartuTabungan->trigger();
        QCOMPARE(fx->host.modal.last(), frmKartu);
        QVERIFY(frmKartu->isVisible());
        QCOMPARE(frmKartu->windowTitle(), QString("Kartu Tabungan"));
        QCOMPARE(frmKartu->size(), QSize(704, 568));
        // Shown with the number selected, nothing looked up yet.
        QCOMPARE(frmKartu->edrekening->selectedText(), QString("101000001"));
        QVERIFY(!dm->qcaritab->isOpen());
        QVERIFY(!dm->qkartutab->isOpen());
        QVERIFY(!frmKartu->gbcet->isVisible());
        QCOMPARE(frmKartu->edbaris->text(), QString("1"));
        QVERIFY(frmKartu->edtanggal->isEmpty());
    }

    // The number with a quote and a backslash is stored that way and must be found exactly. The
    // two strings that would widen a query built from text must find nothing, so the number
    // reaches the database as a value.
    void lookupFindsTheAccount_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("existing") << "101000001" << true;
        QTest::newRow("other branch") << "901000009" << true;
        QTest::newRow("with a quote, as typed") << "201'AB\\C" << true;
        QTest::newRow("unknown") << "999000000" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("quote changes nothing") << "101' OR '1'='1" << false;
        QTest::newRow("backslash changes nothing") << "101\\' OR 1=1 -- " << false;
    }
    // edsaldo is set to 'previous' first, so a stale text would show up in either branch.
    void lookupFindsTheAccount() {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        fixture::account(fx->db, "101000001", "Ani Lestari", 5000);
        fixture::account(fx->db, "901000009", "Budi Santoso", 5000);
        fixture::account(fx->db, "201'AB\\C", "Citra Dewi", 5000);
        frmKartu->edsaldo->setText("previous");
        lookup(typed);
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(dm->qcaritab->isOpen(), found);
        QCOMPARE(dm->qkartutab->isOpen(), found);
        if (found) {
            QVERIFY(fx->dialogs.messages().isEmpty());
            // The found row carries exactly the typed number, quote and backslash included.
            QCOMPARE(dm->qcaritab->fieldByName("rekening").asString(), typed);
            QCOMPARE(frmKartu->edsaldo->text(), QString("5,000"));
        } else {
            QCOMPARE(fx->dialogs.messages(), QStringList{"Nomor rekening tidak ditemukan !"});
            // The reset: the number selected again, header, statement and balance blank.
            QCOMPARE(frmKartu->edrekening->selectedText(), typed);
            QCOMPARE(headerTexts(), QStringList(8, QString()));
            QCOMPARE(gridRows(), 0);
            QCOMPARE(frmKartu->edsaldo->text(), QString());
        }
    }

    void headerAndStatement() {
        fixture::account(fx->db, "101000001", "Ani Lestari");
        fx->db.exec("UPDATE tabungan SET Blokir='TRUE', Alasan='Jaminan', BatasBlokir=250000");
        transactions("101000001", 3);
        lookup("101000001");
        QCOMPARE(headerTexts(), (QStringList{"101", "Ani Lestari", "Jl. Melati 7", "KTP-101000001",
                                             "Siti Aminah", "TRUE", "Jaminan", "250000"}));
        // Columns follow the header order checked below, so column 5 is saldo, and row 2 is the
        // third transaction.
        auto* model = frmKartu->gridkartu->datasetModel();
        QCOMPARE(model->rowCount(), 3);
        QStringList headers;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers, (QStringList{"cabang", "tanggal", "sandi", "debet", "kredit", "saldo",
                                       "petugasid"}));
        // No display formats in the statement.
        QCOMPARE(model->displayText(2, 5), QString("3000"));
        // The last transaction is current, in the grid as in the dataset.
        QCOMPARE(dm->qkartutab->recNo(), 2);
        QCOMPARE(frmKartu->gridkartu->currentIndex().row(), 2);
        QCOMPARE(frmKartu->edsaldo->text(), QString("3,000"));

        // Leaving again reads both again and ends on the last row again.
        frmKartu->gridkartu->selectRow(0);
        QCOMPARE(dm->qkartutab->recNo(), 0);
        // A fourth transaction, debet 500 and balance 2500, is added after the first lookup. The
        // second lookup has to see it and make row 3 current.
        fixture::transaction(fx->db, "101000001", "2009-03-20 09:00:00", 500, 0, 2500);
        lookup("101000001");
        QCOMPARE(gridRows(), 4);
        QCOMPARE(dm->qkartutab->recNo(), 3);
        QCOMPARE(frmKartu->gridkartu->currentIndex().row(), 3);
    }

    // With no transactions, qkartutab still opens with no rows, and the balance field shows the
    // account's own balance of 750.
    void accountWithoutTransactions() {
        fixture::account(fx->db, "101000001", "Ani Lestari", 750);
        lookup("101000001");
        QCOMPARE(frmKartu->dbnama->text(), QString("Ani Lestari"));
        QCOMPARE(frmKartu->edsaldo->text(), QString("750"));
        QVERIFY(dm->qkartutab->isOpen());
        QCOMPARE(gridRows(), 0);
    }

    // Half-way values round to the even whole number: 1234567.5 gives 1,234,568 and 1234566.5
    // gives 1,234,566. Negatives are shown in parentheses without a minus sign, and values beyond
    // the 32-bit range keep all their digits. A NULL balance gives an empty field.
    void balanceField_data() {
        QTest::addColumn<QVariant>("saldo");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half up to even") << QVariant(1234567.5) << "1,234,568";
        QTest::newRow("half down to even") << QVariant(1234566.5) << "1,234,566";
        QTest::newRow("negative in parentheses") << QVariant(-1500.0) << "(1,500)";
        QTest::newRow("zero") << QVariant(0.0) << "0";
        QTest::newRow("above 32 bits") << QVariant(3000000000.49) << "3,000,000,000";
        QTest::newRow("below 32 bits") << QVariant(-2147483649.0) << "(2,147,483,649)";
        QTest::newRow("trillions") << QVariant(1234567890123.0) << "1,234,567,890,123";
        QTest::newRow("NULL") << QVariant() << "";
    }
    // Starting from 'previous' shows that the NULL case really writes an empty text.
    void balanceField() {
        QFETCH(QVariant, saldo);
        QFETCH(QString, shown);
        fixture::account(fx->db, "101000001", "Ani Lestari", saldo);
        frmKartu->edsaldo->setText("previous");
        lookup("101000001");
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(frmKartu->edsaldo->text(), shown);
        QCOMPARE(frmKartu->dbnama->text(), QString("Ani Lestari"));
    }

    // Whenever the card shows no account, no balance stands beside the number: a teller would
    // read one customer's balance beside another number, or another teller's customer's.
    void noBalanceBesideNoAccount_data() {
        QTest::addColumn<QString>("after");
        QTest::newRow("Batal") << "Batal";
        QTest::newRow("a number not found") << "not found";
        QTest::newRow("the card opened again") << "reopened";
        QTest::newRow("the next user after logout and login") << "next user";
    }
    // Each case starts from an account looked up with a balance of 2,000, then leaves it in one of
    // four ways.
    void noBalanceBesideNoAccount() {
        QFETCH(QString, after);
        fixture::account(fx->db, "101000001", "Ani Lestari", 5000);
        transactions("101000001", 2);
        frmmenu->KartuTabungan->trigger();
        lookup("101000001");
        QCOMPARE(frmKartu->edsaldo->text(), QString("2,000"));
        if (after == "Batal") {
            frmKartu->Batal->trigger();
        } else if (after == "not found") {
            lookup("101000002");
        } else {
            // The reopen and next-user cases both close with Tutup. The next-user case then logs
            // out and logs T02 in before the menu opens the card again.
            frmKartu->Tutup->trigger();
            if (after == "next user") {
                // T02 is inserted so that its login succeeds.
                fx->db.exec("INSERT INTO petugas (petugasid, password, bagian, konsolidasi, nama) "
                            "VALUES ('T02', 'pw2', 'TABUNGAN', 'TIDAK', 'Budi Santoso')");
                frmmenu->LogoutExecute();
                frmLogin->eduserid->setText("T02");
                frmLogin->edpassword->setText("pw2");
                frmLogin->NxButton1Click();
                QVERIFY(frmmenu->isVisible());
                QCOMPARE(frmmenu->eduserid->text(), QString("T02"));
            }
            frmmenu->KartuTabungan->trigger();
        }
        QCOMPARE(headerTexts(), QStringList(8, QString()));
        QCOMPARE(gridRows(), 0);
        QCOMPARE(frmKartu->edsaldo->text(), QString());
        // The typed number stays, selected, and a lookup fills the balance again.
        QCOMPARE(frmKartu->edrekening->selectedText(),
                 after == "not found" ? QString("101000002") : QString("101000001"));
        lookup("101000001");
        QCOMPARE(frmKartu->edsaldo->text(), QString("2,000"));
    }

    // A read that fails while an account loads clears the whole card: no header, statement,
    // passbook state or balance of the account before stays beside the new number.
    void failedReadClearsTheCard_data() {
        QTest::addColumn<QString>("dataset");
        // Each row makes one of the three queries the lookup runs fail; the query is found on dm
        // by its object name.
        for (const char* name : {"qcaritab", "qkartutab", "qposisibuku"})
            QTest::newRow(name) << name;
    }
    void failedReadClearsTheCard() {
        QFETCH(QString, dataset);
        fixture::account(fx->db, "101000001", "Ani Lestari", 5000);
        fixture::account(fx->db, "101000002", "Budi Santoso", 5000);
        transactions("101000001", 2);
        transactions("101000002", 3);
        frmmenu->KartuTabungan->trigger();
        lookup("101000001");
        QCOMPARE(frmKartu->edsaldo->text(), QString("2,000"));
        QVERIFY(!frmKartu->lbposisi->text().isEmpty());
        Query* failing = dm->findChild<Query*>(dataset);
        QVERIFY(failing);
        // The SQL is swapped for one naming a table that does not exist and restored right after,
        // so only this lookup fails.
        const QStringList sql = failing->sql();
        failing->setSql({"select * from tidak_ada where rekening = :rekening"});
        lookup("101000002");
        failing->setSql(sql);
        QCOMPARE(fx->dialogs.errors().size(), 1);
        QCOMPARE(headerTexts(), QStringList(8, QString()));
        QCOMPARE(gridRows(), 0);
        QCOMPARE(frmKartu->edsaldo->text(), QString());
        // edbarisbaru and lbposisi hold the passbook state that the first lookup filled; after the
        // failure they must be empty too.
        QCOMPARE(frmKartu->edbarisbaru->text(), QString());
        QCOMPARE(frmKartu->lbposisi->text(), QString());
        // With the SQL restored, the same number loads normally.
        lookup("101000002");
        QCOMPARE(frmKartu->dbnama->text(), QString("Budi Santoso"));
        QCOMPARE(frmKartu->edsaldo->text(), QString("3,000"));
    }

    void typingEnterAndLeaving() {
        fixture::account(fx->db, "101ABC", "Ani Lestari", 5000);
        frmmenu->KartuTabungan->trigger();
        frmKartu->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmKartu));
        QVERIFY(frmKartu->edrekening->hasFocus());
        // Typed in lower case, the number shows in upper case, and the upper-case text is what
        // gets matched.
        QTest::keyClicks(frmKartu->edrekening, "101abd");
        QCOMPARE(frmKartu->edrekening->text(), QString("101ABD"));
        // Enter moves on and runs the lookup; a number not found brings the focus back.
        QTest::keyClick(frmKartu->edrekening, Qt::Key_Return);
        QCOMPARE(fx->dialogs.messages(), QStringList{"Nomor rekening tidak ditemukan !"});
        QVERIFY(frmKartu->edrekening->hasFocus());
        QCOMPARE(frmKartu->edrekening->selectedText(), QString("101ABD"));
        fx->dialogs.clear();
        // One Backspace clears the whole text because the failed lookup left it selected.
        QTest::keyClick(frmKartu->edrekening, Qt::Key_Backspace);
        QTest::keyClicks(frmKartu->edrekening, "101abc");
        QTest::keyClick(frmKartu->edrekening, Qt::Key_Enter);
        QVERIFY(fx->dialogs.messages().isEmpty());
        QVERIFY(!frmKartu->edrekening->hasFocus());
        QVERIFY(!frmKartu->edsaldo->hasFocus()); // skipped
        QCOMPARE(frmKartu->dbnama->text(), QString("Ani Lestari"));
        // Tab runs it too.
        frmKartu->edrekening->setFocus();
        frmKartu->edrekening->setText("101XYZ");
        QTest::keyClick(frmKartu->edrekening, Qt::Key_Tab);
        QCOMPARE(fx->dialogs.messages(), QStringList{"Nomor rekening tidak ditemukan !"});
        // Closing with "Tutup" does not look the number up.
        fx->dialogs.clear();
        frmKartu->edrekening->setText("101QQQ");
        frmKartu->Tutup->trigger();
        QVERIFY(!frmKartu->isVisible());
        QVERIFY(fx->dialogs.messages().isEmpty());
    }

    // Batal clears the account and closes its queries, but the print panel stays open with its
    // date and start line.
    void resetKeepsPrintPanel() {
        fixture::account(fx->db, "101000001", "Ani Lestari", 5000);
        lookup("101000001");
        // RzToolButton4 shows the print panel gbcet.
        frmKartu->RzToolButton4->trigger();
        frmKartu->edtanggal->setDate(QDate(2009, 3, 15));
        frmKartu->edbaris->setText("7");
        frmKartu->Batal->trigger();
        QVERIFY(!dm->qcaritab->isOpen());
        QVERIFY(!dm->qkartutab->isOpen());
        QCOMPARE(headerTexts(), QStringList(8, QString()));
        QCOMPARE(frmKartu->edrekening->selectedText(), QString("101000001"));
        QCOMPARE(frmKartu->edsaldo->text(), QString());
        QVERIFY(!frmKartu->gbcet->isHidden());
        QCOMPARE(frmKartu->edtanggal->date(), QDate(2009, 3, 15));
        QCOMPARE(frmKartu->edbaris->text(), QString("7"));
    }

    // Closing keeps the typed number and the print panel but not the account: on reopening the
    // number is selected with no name or balance. cxButton2 hides the panel.
    void stateSurvivesClosing() {
        fixture::account(fx->db, "101000001", "Ani Lestari", 5000);
        frmmenu->KartuTabungan->trigger();
        lookup("101000001");
        frmKartu->RzToolButton4->trigger();
        QVERIFY(frmKartu->gbcet->isVisible());
        frmKartu->edtanggal->setDate(QDate(2009, 3, 15));
        frmKartu->edbaris->setText("12");
        frmKartu->Tutup->trigger();
        QVERIFY(!frmKartu->isVisible());
        QVERIFY(!dm->qcaritab->isOpen());
        QVERIFY(!dm->qkartutab->isOpen());

        frmmenu->KartuTabungan->trigger();
        QCOMPARE(frmKartu->edrekening->selectedText(), QString("101000001"));
        QCOMPARE(frmKartu->edsaldo->text(), QString());
        QCOMPARE(frmKartu->dbnama->text(), QString());
        QVERIFY(frmKartu->gbcet->isVisible());
        QCOMPARE(frmKartu->edtanggal->date(), QDate(2009, 3, 15));
        QCOMPARE(frmKartu->edbaris->text(), QString("12"));
        frmKartu->cxButton2->click();
        QVERIFY(!frmKartu->gbcet->isVisible());
    }

    // Passbook lines.

    void passbookPositions_data() {
        QTest::addColumn<int>("startLine");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("numbers"); // y:line number, "page" for a new page
        QTest::newRow("line 0") << 0 << 2 << "132:0 165:1";
        QTest::newRow("line 1 over the fold")
            << 1 << 15
            << "165:1 198:2 231:3 264:4 297:5 330:6 363:7 396:8 429:9 462:10 495:11 528:12 "
               "561:13 594:14 726:18";
        QTest::newRow("line 15 steps over the fold") << 15 << 2 << "726:18 759:19";
        QTest::newRow("line 16 prints before the fold") << 16 << 3 << "660:16 693:17 726:18";
        QTest::newRow("line 31, then a new page") << 31 << 2 << "1155:31 page 165:1";
        QTest::newRow("line 32 on the first page") << 32 << 2 << "165:1 198:2";
        QTest::newRow("line 99 on the first page") << 99 << 1 << "165:1";
        QTest::newRow("two full pages")
            << 1 << 29
            << "165:1 198:2 231:3 264:4 297:5 330:6 363:7 396:8 429:9 462:10 495:11 528:12 "
               "561:13 594:14 726:18 759:19 792:20 825:21 858:22 891:23 924:24 957:25 990:26 "
               "1023:27 1056:28 1089:29 1122:30 1155:31 page 165:1";
    }
    void passbookPositions() {
        QFETCH(int, startLine);
        QFETCH(int, rows);
        QFETCH(QString, numbers);
        fixture::account(fx->db, "101000001", "Ani Lestari");
        transactions("101000001", rows);
        frmKartu->edrekening->setText("101000001");
        frmKartu->edbaris->setText(QString::number(startLine));
        printLines();
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(canvas->column(10).join(' '), numbers);
        // One job, begun and ended, seven texts a line.
        const int pages = canvas->calls.count("page");
        QCOMPARE(canvas->calls.first(), QString("begin"));
        QCOMPARE(canvas->calls.last(), QString("end"));
        QCOMPARE(canvas->calls.size(), 2 + pages + 7 * rows);
        QCOMPARE(canvas->calls.count("begin"), 1);
        // Every column of a line at its line's height.
        const QStringList lineNumbers = canvas->column(10);
        // The date, code, debit, credit, balance and teller columns must sit at the same heights
        // as the line number.
        for (int x : {75, 220, 400, 565, 720, 740}) {
            QStringList heights;
            for (const QString& entry : canvas->column(x))
                heights << entry.section(':', 0, 0);
            QStringList expected;
            for (const QString& entry : lineNumbers)
                expected << entry.section(':', 0, 0);
            QCOMPARE(heights, expected);
        }
    }

    void passbookLineColumns() {
        fixture::account(fx->db, "101000001", "Ani Lestari");
        fixture::transaction(fx->db, "101000001", "2009-03-16 10:15:00", 1234567.5, 0,
                             3000000000.0);
        // fixture::transaction returns the new row's id, which the UPDATE uses to set that row's
        // values to NULL.
        const int empty = fixture::transaction(fx->db, "101000001", "2009-03-17 08:00:00", 0, 0, 0);
        fx->db.exec(QString("UPDATE trantab SET sandi=NULL, debet=NULL, kredit=NULL, saldo=NULL, "
                            "petugasid=NULL WHERE id=%1")
                        .arg(empty));
        frmKartu->edrekening->setText("101000001");
        frmKartu->edbaris->setText("3");
        printLines();
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(canvas->calls,
                 (QStringList{"begin", "L 10 231 3", "L 75 231 16-03-2009", "L 220 231 02",
                              "R 400 231 1,234,568", "R 565 231 0", "R 720 231 3,000,000,000",
                              "L 740 231 TL101",
                              // NULL values print as empty texts.
                              "L 10 264 4", "L 75 264 17-03-2009", "L 220 264 ", "R 400 264 ",
                              "R 565 264 ", "R 720 264 ", "L 740 264 ", "end"}));
        // The fields stay as they were.
        QCOMPARE(frmKartu->edbaris->text(), QString("3"));
        QCOMPARE(frmKartu->edrekening->text(), QString("101000001"));
    }

    // The filter works on whole days after the last printed day. With that day set to the day of
    // the first two transactions, both are skipped, including the one at 23:59:59, and the one at
    // 00:00:00 of the next day prints. The other account's transaction never appears, and with no
    // date everything prints.
    void passbookDateFilter_data() {
        QTest::addColumn<QDate>("lastPrinted");
        QTest::addColumn<QString>("printed"); // dates printed
        QTest::newRow("empty date: every transaction")
            << QDate() << "15-03-2009 15-03-2009 16-03-2009 20-03-2009";
        QTest::newRow("later days only") << QDate(2009, 3, 15) << "16-03-2009 20-03-2009";
        QTest::newRow("day before")
            << QDate(2009, 3, 14) << "15-03-2009 15-03-2009 16-03-2009 20-03-2009";
        QTest::newRow("after the last") << QDate(2009, 3, 20) << "";
    }
    // The dates are read from the date column at x 75, with the height removed from each entry.
    void passbookDateFilter() {
        QFETCH(QDate, lastPrinted);
        QFETCH(QString, printed);
        fixture::account(fx->db, "101000001", "Ani Lestari");
        fixture::account(fx->db, "101000002", "Budi Santoso");
        for (const char* at : {"2009-03-15 08:00:00", "2009-03-15 23:59:59", "2009-03-16 00:00:00",
                               "2009-03-20 10:00:00"})
            fixture::transaction(fx->db, "101000001", at, 0, 500, 500);
        fixture::transaction(fx->db, "101000002", "2009-03-18 10:00:00", 0, 500, 500);
        frmKartu->edrekening->setText("101000001");
        if (lastPrinted.isValid())
            frmKartu->edtanggal->setDate(lastPrinted);
        printLines();
        QStringList dates;
        for (const QString& entry : canvas->column(75))
            dates << entry.section(':', 1);
        QCOMPARE(dates.join(' '), printed);
        // No qualifying transaction: no job at all, and nothing said. A job asks whether the
        // lines came out right.
        if (printed.isEmpty())
            QCOMPARE(canvas->calls, QStringList());
        QCOMPARE(fx->dialogs.texts("confirm").size(), printed.isEmpty() ? 0 : 1);
        QCOMPARE(fx->dialogs.shown.size(), printed.isEmpty() ? 0 : 1);
        QVERIFY(dm->qck->isOpen()); // left open
        // A confirmed job leaves its trail row: the account, lines, start line, first and last
        // transaction.
        QCOMPARE(fx->db.count("jejakaudit"), printed.isEmpty() ? 0 : 1);
        if (!printed.isEmpty()) {
            // With no date, the trail's range is counted from '0000-00-00 23:59:59', so MIN and
            // MAX cover every transaction of the account.
            const QString day =
                lastPrinted.isValid() ? lastPrinted.toString(Qt::ISODate) : QString("0000-00-00");
            const QString rows =
                QString("FROM trantab WHERE rekening = '101000001' AND tanggal > '%1 23:59:59'")
                    .arg(day);
            QCOMPARE(fx->db.scalar("SELECT CONCAT_WS('|', aksi, objek, rincian) FROM jejakaudit")
                         .toString(),
                     QString("CETAK BUKU|101000001|baris=%1 mulai=%2 pertama=%3 terakhir=%4")
                         .arg(printed.split(' ').size())
                         .arg(frmKartu->edbaris->text().toInt())
                         .arg(fx->db.scalar("SELECT MIN(id) " + rows).toString(),
                              fx->db.scalar("SELECT MAX(id) " + rows).toString()));
        }
    }

    // Printing also passes the typed number as a value: the number with a quote and a backslash
    // prints its 2 lines, and the two widening strings print none.
    void passbookAccountNumberIsBound_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("lines");
        QTest::newRow("quote and backslash, as typed") << "201'AB\\C" << 2;
        QTest::newRow("quote changes nothing") << "x' or '1'='1" << 0;
        QTest::newRow("backslash changes nothing") << "x\\' or 1=1 -- " << 0;
    }
    void passbookAccountNumberIsBound() {
        QFETCH(QString, typed);
        QFETCH(int, lines);
        fixture::account(fx->db, "201'AB\\C", "Citra Dewi");
        fixture::account(fx->db, "101000001", "Ani Lestari");
        transactions("201'AB\\C", 2);
        transactions("101000001", 3);
        frmKartu->edrekening->setText(typed);
        printLines();
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(canvas->column(10).size(), lines);
    }

    // The start line must be a whole number; letters, empty text and 1.5 are refused with an error
    // box before any job begins.
    void passbookLineFieldNotANumber_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("letters") << "abc" << 2
                                 << QStringList{"'abc' is not a valid integer value."};
        QTest::newRow("empty") << "" << 2 << QStringList{"'' is not a valid integer value."};
        QTest::newRow("fraction") << "1.5" << 2
                                  << QStringList{"'1.5' is not a valid integer value."};
        // The line is read only when there is something to print.
        QTest::newRow("nothing to print") << "abc" << 0 << QStringList();
    }
    void passbookLineFieldNotANumber() {
        QFETCH(QString, line);
        QFETCH(int, rows);
        QFETCH(QStringList, errors);
        fixture::account(fx->db, "101000001", "Ani Lestari");
        transactions("101000001", rows);
        frmKartu->edrekening->setText("101000001");
        frmKartu->edbaris->setText(line);
        printLines();
        QCOMPARE(fx->dialogs.errors(), errors);
        QCOMPARE(canvas->calls, QStringList()); // no job begun
    }

    // The canvas fails partway through the second line, so the job is aborted instead of ended and
    // the error box carries the failure text.
    void failureInsideAJobAbortsIt() {
        fixture::account(fx->db, "101000001", "Ani Lestari");
        transactions("101000001", 3);
        frmKartu->edrekening->setText("101000001");
        canvas->failAtText = 9; // on the second line
        printLines();
        QCOMPARE(fx->dialogs.errors(), QStringList{"Printer macet."});
        QCOMPARE(canvas->calls.first(), QString("begin"));
        QCOMPARE(canvas->calls.last(), QString("abort"));
        QVERIFY(!canvas->calls.contains("end"));
        // The next command prints a whole job of its own.
        canvas->failAtText = -1;
        canvas->clear();
        fx->dialogs.clear();
        printLines();
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(canvas->calls.first(), QString("begin"));
        QCOMPARE(canvas->calls.last(), QString("end"));
        QCOMPARE(canvas->column(10).join(' '), QString("165:1 198:2 231:3"));
    }

    // Passbook cover.

    void coverLabels_data() {
        QTest::addColumn<QString>("rekening");
        QTest::addColumn<QString>("label");
        // The number's prefix picks the label, and any other prefix gives an empty label. A
        // four-character '1010' still gets the head-office label, while '10' gets none.
        QTest::newRow("head office") << "101000001"
                                     << "KANTOR PUSAT";
        QTest::newRow("Soreka") << "201000001"
                                << "Cabang Soreka";
        QTest::newRow("Palinu") << "501000001"
                                << "Cabang Palinu";
        QTest::newRow("Bentiro") << "901000001"
                                 << "Cabang Bentiro";
        QTest::newRow("unknown prefix") << "999000001"
                                        << "";
        QTest::newRow("four characters") << "1010"
                                         << "KANTOR PUSAT";
        QTest::newRow("short number") << "10"
                                      << "";
    }
    // The cover draws five texts at x 270, 30 apart from y 320: label, number, name, address and
    // identity number. It also leaves a CETAK SAMPUL trail row for the number.
    void coverLabels() {
        QFETCH(QString, rekening);
        QFETCH(QString, label);
        fixture::account(fx->db, rekening, "Ani Lestari");
        lookup(rekening);
        frmKartu->RzToolButton1->trigger();
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(canvas->calls, (QStringList{"begin", "L 270 320 " + label, "L 270 350 " + rekening,
                                             "L 270 380 Ani Lestari", "L 270 410 Jl. Melati 7",
                                             "L 270 440 KTP-" + rekening, "end"}));
        QCOMPARE(fx->db.scalar("SELECT CONCAT_WS('|', aksi, objek) FROM jejakaudit").toString(),
                 "CETAK SAMPUL|" + rekening);
    }

    // NULL name, address and identity number print as empty texts, while the label still comes
    // from the 301 prefix.
    void coverWithEmptyValues() {
        fixture::account(fx->db, "301000001", "Ani Lestari");
        fx->db.exec("UPDATE pin SET nama=NULL, alamat=NULL, NoPengenal=NULL");
        lookup("301000001");
        frmKartu->RzToolButton1->trigger();
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(canvas->calls,
                 (QStringList{"begin", "L 270 320 Cabang Tambira", "L 270 350 301000001",
                              "L 270 380 ", "L 270 410 ", "L 270 440 ", "end"}));
    }

    // After Batal no account is loaded, so the cover shows the not-found message and begins no
    // job.
    void coverWithoutAnAccount() {
        frmKartu->Batal->trigger();
        frmKartu->RzToolButton1->trigger();
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(fx->dialogs.messages(), QStringList{"Nomor rekening tidak ditemukan !"});
        QCOMPARE(canvas->calls, QStringList());
    }

    // A number typed and printed at once, without leaving the field (toolbar buttons take no
    // focus), is looked up first: the print is of that account, or none when it does not
    // exist.
    void printLooksUpATypedNumber_data() {
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("printed"); // the account number printed; empty: nothing
        QTest::newRow("cover of another account") << true << "201000002"
                                                  << "201000002";
        QTest::newRow("cover of no account") << true << "209999999"
                                             << "";
        QTest::newRow("lines of another account") << false << "201000002"
                                                  << "201000002";
        QTest::newRow("lines of no account") << false << "209999999"
                                             << "";
    }
    // The card first holds a different account that was looked up. The typed number must replace
    // it before printing, which the changed header name shows.
    void printLooksUpATypedNumber() {
        QFETCH(bool, cover);
        QFETCH(QString, typed);
        QFETCH(QString, printed);
        fixture::account(fx->db, "101000001", "Ani Lestari");
        fixture::account(fx->db, "201000002", "Budi Santoso");
        transactions("101000001", 1);
        fixture::transaction(fx->db, "201000002", "2009-03-20 10:00:00", 0, 2500.5, 2500.5);
        lookup("101000001");
        frmKartu->edrekening->setText(typed);
        if (cover)
            frmKartu->RzToolButton1->trigger();
        else
            printLines();
        QVERIFY(fx->dialogs.errors().isEmpty());
        if (printed.isEmpty()) {
            QCOMPARE(fx->dialogs.messages(), QStringList{"Nomor rekening tidak ditemukan !"});
            QCOMPARE(canvas->calls, QStringList());
            return;
        }
        QVERIFY(fx->dialogs.messages().isEmpty());
        QCOMPARE(frmKartu->dbnama->text(), QString("Budi Santoso"));
        if (cover)
            QCOMPARE(canvas->column(270).mid(1, 2),
                     QStringList({"350:201000002", "380:Budi Santoso"}));
        else
            QCOMPARE(canvas->column(75), QStringList{"165:20-03-2009"});
    }

    // The last printed date typed as the field shows it is taken; text that is no date stops
    // the print with a message before any job.
    void typedPrintDate_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("printed"); // dates printed; "-": refused
        // The desk runs an English (US) locale, so the field shows and reads month first.
        // '3/15/2009' and '03/16/2009' are taken that way, while a two-digit year and bare digits
        // are refused.
        QTest::newRow("as shown") << "3/15/2009"
                                  << "16-03-2009 20-03-2009";
        QTest::newRow("with leading zeros") << "03/16/2009"
                                            << "20-03-2009";
        // No month 15: read day first, as Indonesian users type it.
        QTest::newRow("day first on a month-first desk") << "15/03/2009"
                                                         << "16-03-2009 20-03-2009";
        QTest::newRow("no month 15 either way") << "15/15/2009"
                                                << "-";
        QTest::newRow("two-digit year") << "3/15/09"
                                        << "-";
        QTest::newRow("digits only") << "03152009"
                                     << "-";
    }
    // The date is typed as keys and the print started by clicking cxButton1, so the field's own
    // parsing decides, and the typed text stays as typed. A refused date is named in the message
    // alongside today's date in the field's format.
    void typedPrintDate() {
        QFETCH(QString, typed);
        QFETCH(QString, printed);
        fixture::account(fx->db, "101000001", "Ani Lestari");
        for (const char* at : {"2009-03-15 08:00:00", "2009-03-16 00:00:00", "2009-03-20 10:00:00"})
            fixture::transaction(fx->db, "101000001", at, 0, 500.25, 500.25);
        lookup("101000001");
        frmKartu->RzToolButton4->trigger();
        frmKartu->edtanggal->setFocus();
        QTest::keyClicks(frmKartu->edtanggal, typed);
        QTest::mouseClick(frmKartu->cxButton1, Qt::LeftButton);
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(frmKartu->edtanggal->text(), typed);
        if (printed == "-") {
            QCOMPARE(fx->dialogs.messages(),
                     QStringList{QString("'%1' bukan tanggal. Ketik tanggal seperti %2.")
                                     .arg(typed, frmKartu->edtanggal->textOf(core::today()))});
            QCOMPARE(canvas->calls, QStringList());
            return;
        }
        QVERIFY(fx->dialogs.messages().isEmpty());
        QStringList dates;
        for (const QString& entry : canvas->column(75))
            dates << entry.section(':', 1);
        QCOMPARE(dates.join(' '), printed);
    }

    // Under the Indonesian short date format: a day or month of one digit is taken too.
    void indonesianDateTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date"); // invalid: not a date
        // Under this locale, '6/12' takes the current year and '6/12/26' reads 26 as 2026. The
        // server's ISO form is accepted and trailing letters after a full date are ignored, while
        // 31/02 and a month-first 12/31 give an invalid date.
        QTest::newRow("as shown") << "06/12/2026" << QDate(2026, 12, 6);
        QTest::newRow("one digit") << "6/12/2026" << QDate(2026, 12, 6);
        QTest::newRow("no such day") << "31/02/2026" << QDate();
        QTest::newRow("dashes; letters are not taken") << "06-12-2026x" << QDate(2026, 12, 6);
        QTest::newRow("short year") << "6/12/26" << QDate(2026, 12, 6);
        QTest::newRow("day and month of this year")
            << "6/12" << QDate(QDate::currentDate().year(), 12, 6);
        QTest::newRow("as the server writes it") << "2026-12-06" << QDate(2026, 12, 6);
        QTest::newRow("month first") << "12/31/2026" << QDate();
    }
    void indonesianDateTyped() {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        // The Indonesian locale is set only while the field is built, and textOf still gives day
        // first afterwards, so the field keeps the format it took at construction.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        DateField field;
        QLocale::setDefault(before);
        QCOMPARE(field.textOf(QDate(2026, 12, 6)), QString("06/12/2026"));
        QTest::keyClicks(&field, typed);
        QCOMPARE(field.date(), date);
        // Even text that is no date leaves the field non-empty, unlike a cleared field.
        QVERIFY(!field.isEmpty());
    }
};

// QTEST_MAIN makes the application and runs the private slots in order, with init before each
// test.
QTEST_MAIN(TestKartu)
#include "tst_kartu.moc"
