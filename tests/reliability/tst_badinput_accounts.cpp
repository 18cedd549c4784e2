// Bad input in the account windows: the savings card's account number and passbook fields,
// the customer search, and the cells of the product and account grids. Every case runs
// through the real window against the real server, and afterwards the whole database holds
// what it held before plus exactly what the user meant to write.
#include "accounts/ucaritab.h"
#include "accounts/ukartutab.h"
#include "accounts/umaintab.h"
#include "accounts/uprotab.h"
#include "app/umenu.h"
#include "core/clock.h"
#include "data/table.h"
#include "data/uDm.h"
#include "login/uLogin.h"
#include "tests/support/badinput.h"
#include "tests/support/bankfixtures.h"
#include "tests/support/dbsnapshot.h"
#include "tests/support/deskreading.h"
#include "tests/support/desksession.h"
#include "tests/support/gridediting.h"
#include "tests/support/recordingcanvas.h"
#include "widgets/datefield.h"
#include "widgets/fieldlabel.h"
#include "widgets/recordpanelgrid.h"

#include <QApplication>
#include <QTest>
#include <memory>

using namespace badinput;
using namespace gridediting;

namespace {

const QString notFound = QStringLiteral("Nomor rekening tidak ditemukan !");
const QString noKeyword =
    QStringLiteral("Isikan kata kunci dan kriteria pencarian terlebih dahulu ... ");

} // namespace

// Each slot drives the application's own windows (frmKartu, frmcaritab, frmprotab, frmmaintab) and
// the data module dm inside one DeskSession that lives for the whole run. init rebuilds the same
// fixture data before every test function and data row. cleanup closes whatever windows that row
// left open, so no row sees another's state.
class TestBadInputAccounts : public QObject {
    Q_OBJECT
  private:
    // Owns the test database, the recorded dialogs with their queued answers, and the login. It is
    // created in initTestCase and released after canvas in cleanupTestCase.
    std::unique_ptr<DeskSession> session;
    // Records what the print path draws, both calls and text by column, so the print tests can
    // compare printed lines without a printer. It is cleared in init.
    std::unique_ptr<RecordingCanvas> canvas;

    TestDb& db() { return session->db; }
    // Takes a fresh snapshot and compares the difference list to an empty string, so a failure
    // prints every table, row and field that differs from the prediction. A failed QCOMPARE
    // returns only from this helper; QTest records the failure and the calling test carries on to
    // its next line.
    void expectDatabase(const DbSnapshot& expected) {
        QCOMPARE(expected.differencesTo(DbSnapshot(db())), QString());
    }
    // Opens the card through its menu action and makes it the active window, because the key
    // clicks that follow go to the focused widget. Focus must start in the account number field,
    // which the typing tests rely on.
    void openKartu() {
        frmmenu->KartuTabungan->trigger();
        QApplication::setActiveWindow(frmKartu);
        QVERIFY(QTest::qWaitForWindowActive(frmKartu));
        QVERIFY(frmKartu->edrekening->hasFocus());
    }

    // The card of the account with transactions, its print panel shown.
    void openPrintPanel() {
        openKartu();
        // 101000001 is the fixture account that init gives three March 2009 transactions, which
        // the print tests expect to see printed.
        frmKartu->edrekening->setText("101000001");
        frmKartu->RzToolButton4->trigger();
    }

  private slots:
    void initTestCase() {
        // One session serves every test function, so everything it owns lives until
        // cleanupTestCase.
        session = std::make_unique<DeskSession>("badinput_accounts");
        canvas = std::make_unique<RecordingCanvas>();
        // The login window must be showing before init can log in through it.
        QVERIFY(QTest::qWaitForWindowExposed(frmLogin));
    }
    void cleanupTestCase() {
        // Released in the reverse of the order initTestCase made them.
        canvas.reset();
        session.reset();
    }
    // Runs before every row of every data-driven test. The database is emptied and refilled, so
    // each row starts from the same staff, accounts, transactions and products, and the card's
    // fields go back to a known start.
    void init() {
        db().reset();
        // The only user; init logs in with these credentials further down.
        fixture::staff(db(), "KB", "kabag123", "TABUNGAN", "YA", "Kepala Bagian");
        // Names and account numbers with every kind of character a keyword may hold.
        fixture::account(db(), "101000001", "Ani Lestari", 1000);
        fixture::account(db(), "101000002", "O'Brien \"Bob\"", 2000);
        fixture::account(db(), "201000003", "Dewi_Sari", 3000);
        fixture::account(db(), "301000004", "Diskon 50%", 4000);
        fixture::account(db(), "401000005", nonLatin, 5000);
        fixture::account(db(), "501000006", "Budi\\Santoso", 6000);
        // Holds a quote, a double quote and a backslash. The card lookup, the search hit and the
        // grid's unique-key row all expect this account number exactly as written here.
        fixture::account(db(), "201'AB\"C\\D", "Citra Dewi", 7000);
        // Stored upper-case, so a lower-case card entry or search keyword finds it only because
        // the field upper-cases its text or the search ignores case.
        fixture::account(db(), QString::fromUtf8("ÑU日本✓"), "Eko", 8000);
        // Adds transactions on 16, 17 and 18 March 2009 to 101000001, with a last argument of
        // 1100, 1200 and 1300 (1000 + 100 × (day − 15)). The print tests expect one printed date
        // per day that is later than the date in the field.
        for (int day = 16; day <= 18; ++day)
            fixture::transaction(db(), "101000001", QString("2009-03-%1 10:00:00").arg(day), 0, 100,
                                 1000 + 100 * (day - 15));
        // A failed login fails init, and with it the test row that follows.
        QVERIFY(session->logIn("KB", "kabag123"));
        // Drops the login's own dialogs and any unused answers, so each test sees only the dialogs
        // its own steps raise and answers only what it queues itself.
        session->dialogs.clear();
        session->dialogs.answers.clear();
        canvas->clear();
        // The card is one window reused across tests, so its account, date and line fields are
        // reset here. An empty date and a line number of 1 are the start the print tests assume.
        frmKartu->edrekening->clear();
        frmKartu->edtanggal->setEmpty();
        frmKartu->edbaris->setText("1");
        // Three products in two branches. P02 is the row the product grid tests edit, and its Adm
        // and MinimalBunga start at 0.
        db().exec("INSERT INTO protab (ProdukID, cabang, NamaProduk, SukuBunga, Adm, "
                  "caraperhitungan, MinimalBunga) VALUES "
                  "('P01','101','Tabungan Umum',2.5,5000,'STP',500000), "
                  "('P02','101','Tabungan Pelajar',1.5,0,'HARIAN',0), "
                  "('P03','201','Tabungan Pasar',2,3000,'STP',100000)");
        // Closed so that no earlier search result is still open when a test begins.
        dm->qcaritabrek->close();
        dm->qcaritabnama->close();
    }
    // Runs after each row even when it failed. An open cell editor is escaped first, then any
    // pending row edit is cancelled before the window closes, so the next row finds both grids
    // idle.
    void cleanup() {
        for (TableWindow* w :
             {static_cast<TableWindow*>(frmprotab), static_cast<TableWindow*>(frmmaintab)}) {
            if (QWidget* editor = openedEditor(w->DBGrid1))
                QTest::keyClick(editor, Qt::Key_Escape);
            if (w->DBGrid1->table()->isOpen())
                w->DBGrid1->table()->cancel();
            w->close();
        }
        // The card is closed through its own close handler, and only when it is shown.
        if (frmKartu->isVisible())
            frmKartu->TutupExecute();
        frmcaritab->close();
    }

    // The account number is looked up as it stands in the field (letters in capitals, at most
    // 30 characters): found when an account has that number, otherwise the message.
    void cardAccountNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name"); // empty: not found
        // Typed lower case; the field shows it upper-cased, and the lookup finds the account whose
        // number holds quotes and a backslash.
        QTest::newRow("quotes and backslash, as stored") << "201'ab\"c\\d"
                                                         << "201'AB\"C\\D"
                                                         << "Citra Dewi";
        QTest::newRow("non-Latin, as stored")
            << QString::fromUtf8("ñu日本✓") << QString::fromUtf8("ÑU日本✓") << "Eko";
        // Rows with an empty name expect only the not-found message and an unchanged database,
        // whatever the text holds.
        QTest::newRow("quote statement") << "101" + sqlOr << "101" + sqlOr << "";
        QTest::newRow("backslash before a quote") << backslashQuote << backslashQuote << "";
        QTest::newRow("statement") << sqlDrop << sqlDrop.toUpper() << "";
        QTest::newRow("percent") << percent << percent << "";
        QTest::newRow("underscore") << "10100000_"
                                    << "10100000_"
                                    << "";
        QTest::newRow("backslash") << backslash << backslash.toUpper() << "";
        QTest::newRow("300 characters") << long300 << long300.left(30) << "";
        QTest::newRow("non-Latin") << nonLatin << nonLatin.toUpper() << "";
        // An empty field is still looked up and gives the not-found message rather than being
        // skipped.
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("blank") << blank << blank << "";
        QTest::newRow("negative") << negative << negative << "";
        QTest::newRow("huge") << huge << huge << "";
    }
    // Snapshots the database, types over the field, checks what the field kept, and presses Return
    // to look it up. A hit shows the account's name and leaves the card's query on that exact
    // number. A miss shows only the not-found message and keeps focus in the field for another
    // try. No error dialog is allowed either way.
    void cardAccountNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, name);
        const DbSnapshot before(db());
        openKartu();
        typeOver(frmKartu->edrekening, typed);
        QCOMPARE(frmKartu->edrekening->text(), field);
        QTest::keyClick(frmKartu->edrekening, Qt::Key_Return);
        QVERIFY(session->dialogs.errors().isEmpty());
        QCOMPARE(frmKartu->dbnama->text(), name);
        if (name.isEmpty()) {
            QCOMPARE(session->dialogs.messages(), QStringList{notFound});
            QVERIFY(frmKartu->edrekening->hasFocus());
        } else {
            QVERIFY(session->dialogs.messages().isEmpty());
            // Reads the card's current query row to confirm that the stored number matched
            // exactly, not merely a row with the same name.
            QCOMPARE(dm->qcaritab->fieldByName("rekening").asString(), field);
        }
        expectDatabase(before);
    }

    // The date field takes only the keys of a date: other keys leave it as it was (empty or
    // not) and the print selects the transactions after that date; digits that make no date
    // stay as typed and the print refuses them with a message before any job.
    void cardLastPrintedDate_data() {
        QTest::addColumn<QDate>("start"); // null: empty
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left"); // what stays of it; empty: nothing
        // The first transaction day; starting from it leaves 17 and 18 March to print.
        const QDate day(2009, 3, 16);
        // A non-empty left column means the print must stop with the not-a-date message naming
        // that text. An empty one means the keys were ignored, the field shows what it showed
        // before typing, and the print runs.
        QTest::newRow("quote statement over the empty field") << QDate() << sqlOr << "11";
        QTest::newRow("quote statement over a date") << day << sqlOr << "11";
        QTest::newRow("statement") << day << sqlDrop << "--"; // dashes separate a date
        QTest::newRow("quotes") << day << quotes << "";
        QTest::newRow("backslash") << day << backslash << "";
        QTest::newRow("wildcards") << day << "%_"
                                   << "";
        QTest::newRow("non-Latin") << day << nonLatin << "";
        QTest::newRow("300 characters") << day << long300 << "1234567890";
        QTest::newRow("blank") << day << blank << "";
        QTest::newRow("blank over the empty field") << QDate() << blank << "";
        QTest::newRow("letter after a blank") << day << " x"
                                              << "";
        QTest::newRow("negative") << day << negative << "-5";
        QTest::newRow("huge") << day << huge << "9999999999";
    }
    // Puts the start date in the field or leaves it empty, selects everything so the typed keys
    // replace it, then prints. Either the kept text is no date, and one message names it with
    // today's date in the field's format and nothing is drawn. Or exactly one confirm is asked,
    // the field is as it was, and the printed date column lists each transaction day after the
    // start.
    void cardLastPrintedDate() {
        QFETCH(QDate, start);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        const DbSnapshot before(db());
        openPrintPanel();
        if (start.isValid())
            frmKartu->edtanggal->setDate(start);
        frmKartu->edtanggal->setFocus();
        frmKartu->edtanggal->selectAll();
        // Kept to show afterwards that the refused keys left the field's text as it was.
        const QString shown = frmKartu->edtanggal->text();
        type(frmKartu->edtanggal, typed);
        // No to the question after the job: the passbook's state, and the database, stay.
        session->dialogs.answers = {false};
        QTest::mouseClick(frmKartu->cxButton1, Qt::LeftButton); // leaves the field and prints
        // Canvas entries have the form y:text; section(':', 1) keeps the text after the first
        // colon, so an entry like 165:17-03-2009 gives 17-03-2009.
        QStringList printed;
        for (const QString& entry : canvas->column(75))
            printed << entry.section(':', 1);
        if (!left.isEmpty()) {
            QCOMPARE(frmKartu->edtanggal->text(), left);
            // Today's date is written with the field's own textOf, so the expected hint follows
            // the field's format and the application's clock.
            QCOMPARE(session->dialogs.messages(),
                     QStringList{QString("'%1' bukan tanggal. Ketik tanggal seperti %2.")
                                     .arg(left, frmKartu->edtanggal->textOf(core::today()))});
            // No canvas call at all: the refusal comes before any print job begins.
            QCOMPARE(canvas->calls, QStringList());
            expectDatabase(before);
            return;
        }
        QCOMPARE(session->dialogs.texts("confirm"),
                 QStringList{"Apakah baris-baris buku tabungan tercetak dengan benar?"});
        // Exactly one dialog, the confirm, which the queued false answers.
        QCOMPARE(session->dialogs.shown.size(), 1);
        // An empty start must leave the field empty; otherwise it must still hold the start date.
        QCOMPARE(frmKartu->edtanggal->isEmpty(), start.isNull());
        if (!start.isNull())
            QCOMPARE(frmKartu->edtanggal->date(), start);
        QCOMPARE(frmKartu->edtanggal->text(), shown);
        QStringList expected;
        // Builds the expected days. With no start, 16, 17 and 18 March all print; with 16 March
        // only 17-03-2009 and 18-03-2009 do.
        for (int d = 16; d <= 18; ++d)
            if (start.isNull() || QDate(2009, 3, d) > start)
                expected << QString("%1-03-2009").arg(d);
        QCOMPARE(printed, expected);
        expectDatabase(before);
    }

    // The card line is a whole number from 0; anything else is refused before a job begins.
    void cardLineNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error"); // empty: printed
        QTest::addColumn<QString>("lines"); // y:line of the line numbers printed
        const QString all = "165:1 198:2 231:3";
        // The error for text that is not a whole number quotes the text as typed, so an empty
        // entry gives two quotes with nothing between them.
        auto notANumber = [](const QString& text) {
            return "'" + text + "' is not a valid integer value.";
        };
        QTest::newRow("quote statement") << sqlOr << notANumber(sqlOr) << "";
        QTest::newRow("quotes") << quotes << notANumber(quotes) << "";
        QTest::newRow("backslash") << backslash << notANumber(backslash) << "";
        QTest::newRow("statement") << sqlDrop << notANumber(sqlDrop) << "";
        QTest::newRow("percent") << percent << notANumber(percent) << "";
        QTest::newRow("300 characters") << long300 << notANumber(long300) << "";
        QTest::newRow("non-Latin") << nonLatin << notANumber(nonLatin) << "";
        QTest::newRow("empty") << "" << notANumber("") << "";
        QTest::newRow("blank") << blank << notANumber(blank) << "";
        QTest::newRow("huge") << huge << notANumber(huge) << "";
        // One past 2147483647, which the next row accepts, so the boundary sits at the 32-bit
        // signed limit.
        QTest::newRow("just above 32 bits") << "2147483648" << notANumber("2147483648") << "";
        QTest::newRow("largest") << "2147483647"
                                 << "" << all;
        QTest::newRow("blanks around") << " 2 "
                                       << ""
                                       << "198:2 231:3 264:4";
        QTest::newRow("zero") << "0"
                              << ""
                              << "132:0 165:1 198:2";
        // Negative numbers parse but are refused with a message naming the line, down to the
        // smallest 32-bit value.
        QTest::newRow("negative") << negative << "Nomor baris -5 tidak ada pada kartu."
                                  << "";
        QTest::newRow("minus one") << "-1"
                                   << "Nomor baris -1 tidak ada pada kartu."
                                   << "";
        QTest::newRow("smallest") << "-2147483648"
                                  << "Nomor baris -2147483648 tidak ada pada kartu."
                                  << "";
    }
    // Types over the line field and prints with the confirm answered no. The errors must be
    // exactly the expected one or none, and the line column must match, empty when refused. The
    // field keeps the text as typed either way.
    void cardLineNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QString, lines);
        const DbSnapshot before(db());
        openPrintPanel();
        typeOver(frmKartu->edbaris, typed);
        session->dialogs.answers = {false};
        QTest::mouseClick(frmKartu->cxButton1, Qt::LeftButton);
        QCOMPARE(session->dialogs.errors(), error.isEmpty() ? QStringList() : QStringList{error});
        // Column 10 holds the printed line numbers as y:line entries, joined with single spaces to
        // match the data row.
        QCOMPARE(canvas->column(10).join(' '), lines);
        if (!error.isEmpty())
            QCOMPARE(canvas->calls, QStringList()); // no job begun
        QCOMPARE(frmKartu->edbaris->text(), typed);
        expectDatabase(before);
    }

    // The keyword is a LIKE pattern as typed: quotes match themselves, "%" and "_" are
    // wildcards and a backslash escapes the letter after it, as the server's rules say.
    void searchKeyword_data() {
        QTest::addColumn<bool>("byAccount");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        // All eight fixture account numbers, in the order the hits are listed. Rows that match
        // every account by number are named seven of all because the account search shows at most
        // seven.
        const QStringList all{
            "101000001", "101000002", "201'AB\"C\\D", "201000003",
            "301000004", "401000005", "501000006",    QString::fromUtf8("ÑU日本✓")};
        QTest::newRow("name: quote, as stored")
            << false << "O'Br" << QStringList{"101000002"} << none;
        QTest::newRow("name: double quotes, as stored")
            << false << "\"Bob\"" << QStringList{"101000002"} << none;
        QTest::newRow("name: quote statement") << false << sqlOr << none << none;
        QTest::newRow("name: backslash before a quote") << false << backslashQuote << none << none;
        QTest::newRow("name: statement") << false << sqlDrop << none << none;
        QTest::newRow("name: percent, every name") << false << percent << all << none;
        // Case is ignored: b%s matches Budi\Santoso through its B and a later s.
        QTest::newRow("name: percent as a wildcard")
            << false << "b%s" << QStringList{"501000006"} << none;
        QTest::newRow("name: underscore, any letter")
            << false << "i_S" << QStringList{"201000003", "501000006"} << none;
        // With the underscore escaped, only a real underscore fits, so Budi\Santoso drops out.
        QTest::newRow("name: backslash escapes a wildcard")
            << false << "i\\_S" << QStringList{"201000003"} << none;
        QTest::newRow("name: backslash escapes a percent")
            << false << "50\\%" << QStringList{"301000004"} << none;
        // The lone backslash escapes the S, so the pattern asks for BudiSantoso with nothing
        // between, which no name holds.
        QTest::newRow("name: a lone backslash escapes the letter after it")
            << false << "Budi\\Santoso" << none << none;
        // Two backslashes in the pattern stand for one backslash in the name.
        QTest::newRow("name: a doubled backslash is one")
            << false << "Budi\\\\Santoso" << QStringList{"501000006"} << none;
        QTest::newRow("name: 300 characters") << false << long300 << none << none;
        QTest::newRow("name: non-Latin, other case")
            << false << nonLatin.toLower() << QStringList{"401000005"} << none;
        QTest::newRow("name: blank, no name holds three") << false << blank << none << none;
        // Only the empty keyword is refused before any search, with the keyword message.
        QTest::newRow("name: empty") << false << "" << none << QStringList{noKeyword};
        QTest::newRow("name: negative") << false << negative << none << none;
        QTest::newRow("name: huge") << false << huge << none << none;
        QTest::newRow("account: quote, as stored")
            << true << "'" << QStringList{"201'AB\"C\\D"} << none;
        QTest::newRow("account: double quote, as stored")
            << true << "\"" << QStringList{"201'AB\"C\\D"} << none;
        QTest::newRow("account: non-Latin, other case")
            << true << QString::fromUtf8("ñu日") << QStringList{QString::fromUtf8("ÑU日本✓")}
            << none;
        QTest::newRow("account: quote statement") << true << sqlOr << none << none;
        QTest::newRow("account: statement") << true << sqlDrop << none << none;
        // The LIKE rules apply to account numbers too: a percent or an underscore matches all
        // eight accounts, more than the seven shown.
        QTest::newRow("account: percent, seven of all") << true << percent << all << none;
        QTest::newRow("account: underscore, seven of all") << true << underscore << all << none;
        QTest::newRow("account: 300 characters") << true << long300 << none << none;
        QTest::newRow("account: negative") << true << negative << none << none;
        QTest::newRow("account: huge") << true << huge << none << none;
    }
    // Opens the search from the menu, types the keyword, picks the account or name criterion by
    // clicking its button, and runs the search. It then compares the messages, the errors and the
    // hits.
    void searchKeyword() {
        QFETCH(bool, byAccount);
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        QFETCH(QStringList, messages);
        const DbSnapshot before(db());
        frmmenu->RANSAKSIKASLAINNYA1->trigger();
        typeOver(frmcaritab->edcari, keyword);
        QTest::mouseClick(byAccount ? frmcaritab->edrek : frmcaritab->ednama, Qt::LeftButton);
        frmcaritab->Cari->trigger();
        QCOMPARE(session->dialogs.messages(), messages);
        QVERIFY(session->dialogs.errors().isEmpty());
        // Beyond the limit, which hits are shown is the server's choice.
        const int limit = byAccount ? 7 : 21;
        if (found.size() <= limit) {
            QCOMPARE(deskreading::searchHits(), found);
        } else {
            QCOMPARE(deskreading::searchHits().size(), limit);
            for (const QString& hit : deskreading::searchHits())
                QVERIFY2(found.contains(hit), qPrintable(hit));
        }
        expectDatabase(before);
    }

    // A hit whose account number holds quotes and a backslash opens on the savings card as it
    // is, and is found there.
    void searchHitOpensTheCard() {
        frmmenu->RANSAKSIKASLAINNYA1->trigger();
        // Two typed backslashes are one literal backslash in the pattern, and only 201'AB"C\D
        // holds one.
        typeOver(frmcaritab->edcari, "\\\\");
        frmcaritab->edrek->setChecked(true);
        frmcaritab->Cari->trigger();
        QCOMPARE(deskreading::searchHits(), QStringList{"201'AB\"C\\D"});
        // Clicking the hit opens the card with the number placed in the account field and
        // selected.
        QTest::mouseClick(frmcaritab->grid->button(0), Qt::LeftButton);
        QCOMPARE(frmKartu->edrekening->selectedText(), QString("201'AB\"C\\D"));
        QApplication::setActiveWindow(frmKartu);
        QVERIFY(QTest::qWaitForWindowActive(frmKartu));
        // Return looks the number up. No dialog at all may appear, and the fixture's name shows
        // with its balance 7000, written 7.000 with a dot for thousands.
        QTest::keyClick(frmKartu->edrekening, Qt::Key_Return);
        QVERIFY(session->dialogs.shown.isEmpty());
        QCOMPARE(frmKartu->dbnama->text(), QString("Citra Dewi"));
        QCOMPARE(frmKartu->edsaldo->text(), QString("7.000"));
    }

    // A cell is written as typed when the user leaves the row; a value the column cannot hold
    // is refused, by the grid or in the server's words, the user stays on the row with the
    // text as typed, and nothing is written.
    void gridCell_data() {
        QTest::addColumn<bool>("products"); // else the account grid
        QTest::addColumn<QString>("key");   // ProdukID or rekening of the row
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");   // empty: written
        QTest::addColumn<QVariant>("stored"); // as the server gives it back; null: NULL
        // Filled in as column, limit and typed length: a 300-character text in the 100-character
        // Keterangan column gives Keterangan, 100, 300.
        const QString tooLong = "Kolom %1 menerima paling banyak %2 karakter; yang diketik %3.";
        const QString notDecimal =
            "Kolom Adm menerima angka seperti 4,5 atau 1.250.000,75, bukan \"%1\"";
        const QString notDate = "Kolom TglTutup: \"%1\" bukan tanggal yang dikenali. Ketik "
                                "tanggal seperti 13/12/2026, 13-12-2026, 13/12/26, 13/12 atau "
                                "2026-12-13.";
        // Starts a row on product P02 in the product grid. Returning the QTestData reference lets
        // the caller stream the expected error and stored value on.
        auto product = [](const char* name, const QString& field,
                          const QString& typed) -> QTestData& {
            return QTest::newRow(name) << true << "P02" << field << typed;
        };
        // The same, on account 101000002 in the account grid.
        auto account = [](const char* name, const QString& field,
                          const QString& typed) -> QTestData& {
            return QTest::newRow(name) << false << "101000002" << field << typed;
        };
        product("text: quotes", "Keterangan", quotes) << "" << QVariant(quotes);
        product("text: backslash", "Keterangan", backslash) << "" << QVariant(backslash);
        product("text: backslash before a quote", "Keterangan", backslashQuote)
            << "" << QVariant(backslashQuote);
        product("text: quote statement", "Keterangan", sqlOr) << "" << QVariant(sqlOr);
        product("text: statement", "Keterangan", sqlDrop) << "" << QVariant(sqlDrop);
        product("text: wildcards", "Keterangan", "%_") << "" << QVariant("%_");
        product("text: non-Latin", "Keterangan", nonLatin) << "" << QVariant(nonLatin);
        product("text: four-byte letter", "Keterangan", nonLatinShort)
            << "" << QVariant(nonLatinShort);
        product("text: blank", "Keterangan", blank) << "" << QVariant(blank);
        // Clearing NamaProduk stores NULL, not an empty string.
        product("text: empty", "NamaProduk", "") << "" << QVariant();
        product("text: 300 characters", "Keterangan", long300)
            << tooLong.arg("Keterangan").arg(100).arg(300) << QVariant();
        account("long text: 300 characters", "Memo", long300) << "" << QVariant(long300);
        account("long text: statement", "Memo", sqlDrop) << "" << QVariant(sqlDrop);
        account("short text: quotes", "SumberDana", quotes) << "" << QVariant(quotes);
        product("pick list: wildcards", "caraperhitungan", "%_") << "" << QVariant("%_");
        // The expected message makes sqlOr 11 characters long, one over the 10 that
        // caraperhitungan takes.
        product("pick list: quote statement", "caraperhitungan", sqlOr)
            << tooLong.arg("caraperhitungan").arg(10).arg(11) << QVariant();
        account("pick list: non-Latin", "Blokir", QString::fromUtf8("日本✓"))
            << "" << QVariant(QString::fromUtf8("日本✓"));
        product("key: quotes and backslash", "ProdukID", "P'1\"\\") << "" << QVariant("P'1\"\\");
        product("key: percent", "ProdukID", percent) << "" << QVariant(percent);
        product("key: four-byte letter", "ProdukID", nonLatinShort)
            << "" << QVariant(nonLatinShort);
        product("key: quote statement", "ProdukID", sqlOr)
            << tooLong.arg("ProdukID").arg(10).arg(11) << QVariant();
        // An empty key reaches the server as NULL and is refused in its words.
        product("key: empty", "ProdukID", "") << "Column 'ProdukID' cannot be null." << QVariant();
        // Giving 101000002 a number another account already has breaks the unique key on rekening.
        account("unique: another account's number", "rekening", "201'AB\"C\\D")
            << "Duplicate entry '201'AB\"C\\D' for key 'tabungan_rekening'" << QVariant();
        // Amounts come back with two decimals, so -5 is read back as -5.00.
        product("amount: negative", "Adm", negative) << "" << QVariant("-5.00");
        product("amount: huge", "Adm", huge)
            << "Kolom Adm menerima paling banyak 13 angka di depan koma, bukan \"" + huge + "\""
            << QVariant();
        product("amount: quote statement", "Adm", sqlOr) << notDecimal.arg(sqlOr) << QVariant();
        product("amount: non-Latin", "Adm", nonLatin) << notDecimal.arg(nonLatin) << QVariant();
        product("amount: blank", "Adm", blank) << notDecimal.arg(blank) << QVariant();
        product("amount: empty", "Adm", "") << "Column 'Adm' cannot be null." << QVariant();
        account("amount: negative limit", "BatasBlokir", negative) << "" << QVariant("-5.00");
        product("whole number: negative", "MinimalBunga", negative) << "" << QVariant("-5");
        // The largest 64-bit signed value is stored whole; the message for larger values names
        // both ends of that range.
        product("whole number: largest", "MinimalBunga", "9223372036854775807")
            << "" << QVariant("9223372036854775807");
        product("whole number: huge", "MinimalBunga", huge)
            << "Kolom MinimalBunga menerima bilangan bulat dari -9.223.372.036.854.775.808 sampai "
               "9.223.372.036.854.775.807, bukan \"" +
                   huge + "\""
            << QVariant();
        // The server's year-month-day form is accepted; 2024-02-30 has that form but is no day,
        // and is refused.
        account("date: as the server writes it", "TglTutup", "2024-03-31")
            << "" << QVariant("2024-03-31");
        account("date: no such day", "TglTutup", "2024-02-30")
            << notDate.arg("2024-02-30") << QVariant();
        account("date: quote statement", "TglTutup", sqlOr) << notDate.arg(sqlOr) << QVariant();
        account("date: negative", "TglTutup", negative) << notDate.arg(negative) << QVariant();
        account("date: huge", "TglTutup", huge) << notDate.arg(huge) << QVariant();
    }
    // Opens the grid's window from the menu, finds the row by key, types over the cell in an
    // opened editor, and presses Up to leave the row. A written row must leave the table
    // unmodified and change only that field in the database. A refused row keeps the cursor and
    // the typed text, and the database stays unchanged.
    void gridCell() {
        QFETCH(bool, products);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QVariant, stored);
        // Any %2 still in the expected error is replaced with the name of the current database
        // before comparing.
        error.replace("%2", db().scalar("SELECT DATABASE()").toString());
        const QString table = products ? "protab" : "tabungan";
        const QString keyField = products ? "ProdukID" : "rekening";
        // Snapshot rows are named by key: products by ProdukID, accounts by their Id, looked up
        // from the account number so the expected change can name the row.
        const QString rowKey =
            products
                ? key
                : db().scalar("SELECT Id FROM tabungan WHERE rekening=" + fixture::sqlValue(key))
                      .toString();
        // Taken before the window opens; the move and set calls below turn it into the state after
        // a write.
        DbSnapshot expected(db());
        (products ? frmmenu->ProdukTabungan1 : frmmenu->PengkinianDataNasabah1)->trigger();
        EditableGrid* grid =
            (products ? static_cast<TableWindow*>(frmprotab) : frmmaintab)->DBGrid1;
        const int row = rowOf(grid, keyField, key);
        // The row must not be the first, so the Up key below has a row above to move to, which is
        // what leaves the edited row.
        QVERIFY(row > 0);
        typeOver(openEditor(grid, cell(grid, row, field)), typed);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(session->dialogs.errors(), error.isEmpty() ? QStringList() : QStringList{error});
        if (error.isEmpty()) {
            QVERIFY(!grid->table()->isModified());
            // A new ProdukID moves the snapshot row to the typed key first, and the field is then
            // set under that new key.
            if (field == "ProdukID")
                expected.move(table, rowKey, typed);
            expected.set(table, field == "ProdukID" ? typed : rowKey, field, stored);
        } else {
            // The cursor stays on the row and the cell still shows the typed text, so the user can
            // correct it.
            QCOMPARE(grid->currentIndex().row(), row); // stays for correction
            QCOMPARE(shownText(grid, cell(grid, row, field)), typed);
        }
        expectDatabase(expected);
    }
};

// Creates the QApplication the windows need and runs every private slot as a test, with init and
// cleanup around each row.
QTEST_MAIN(TestBadInputAccounts)
#include "tst_badinput_accounts.moc"
