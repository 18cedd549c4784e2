/*
 * Tests the savings card's passbook printing against a test database: line numbering across the
 * fold and the page end, time order, the stored passbook state and audit trail, confirmation,
 * concurrent and failed moves, the printer profile and the raw ESC/P2 path. Each test drives
 * frmKartu's handlers through run() and print(), whose output lands on a RecordingCanvas and whose
 * questions and answers go through the session's RecordingDialogs. It then reads the posisibuku
 * row and the jejakaudit rows back with state() and trail(). The session, the canvas, a temporary
 * folder and a snapshot of Config are shared by every test, and init() resets the database,
 * dialogs, canvas and configuration before each one. The ESC/P2 tests drop the canvas so the print
 * takes the configured device or queue, then decode the bytes with decodeEscp2 and compare them
 * with graphicalPlaces of a canvas run.
 */
#include "accounts/escp2canvas.h"
#include "accounts/passbook.h"
#include "accounts/ukartutab.h"
#include "core/config.h"
#include "core/guard.h"
#include "data/connection.h"
#include "data/uDm.h"
#include "tests/support/bankfixtures.h"
#include "tests/support/desksession.h"
#include "tests/support/recordingcanvas.h"
#include "widgets/datefield.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <memory>
#include <thread>

// Where the passbook stopped, the teller's confirmation, the printer profile and the
// passbook printer's own language, on the savings card.
namespace {

// The account every test prints. The SQL in state() and the inserts name it literally, so changing
// it means changing those strings too.
const QString rekening = "101000001";

// Calls a TfrmKartu handler on frmKartu inside core::runCommand, so every lookup and print in
// these tests passes through that wrapper.
void run(void (TfrmKartu::*handler)()) {
    core::runCommand([handler] { (frmKartu->*handler)(); });
}

// Types the test account and fires the field's exit handler, which loads the card: the statement
// in dm->qkartutab, the next line and the last-printed label.
void lookup() {
    frmKartu->edrekening->setText(rekening);
    run(&TfrmKartu::edrekeningExit);
}

// The line prints, the cover print and the calibration by the name the tables use.
void print(const QString& command) {
    // Maps the names used in the data tables to the card's four print handlers; any other name
    // fails the test.
    if (command == "new lines")
        run(&TfrmKartu::cetbarisbaruExecute);
    else if (command == "typed")
        run(&TfrmKartu::cetkarExecute);
    else if (command == "cover")
        run(&TfrmKartu::cetheadExecute);
    else if (command == "calibration")
        run(&TfrmKartu::cetkalibrasiExecute);
    else
        QFAIL(qPrintable("no such print: " + command));
}

// The texts an ESC/P2 job places, as "page x y text" in 1/360 inch; "?" for a command that
// is not one the passbook printer is sent.
QStringList decodeEscp2(const QByteArray& bytes) {
    // Walks the bytes once, keeping the current page, x and y. Plain bytes collect into a text
    // that is placed at the current position when the next control byte arrives.
    QStringList out;
    int page = 0;
    int x = 0;
    int y = 0;
    QByteArray text;
    // Past the end this returns -1, so a command cut short yields values no placement uses instead
    // of reading beyond the array.
    auto byte = [&](int i) { return i < bytes.size() ? int(quint8(bytes[i])) : -1; };
    // Two bytes, low first, as ESC/P2 sends its parameters: 0x2C then 0x01 gives 44 + 256 = 300.
    auto word = [&](int i) { return byte(i) + 256 * byte(i + 1); };
    // Emits the collected text, then moves x past it so that a following text without its own ESC
    // $ lands after it. At 12 characters per inch a character is 30 units of 1/360 inch, so
    // "1.250" moves x by 150.
    auto flush = [&] {
        // An empty text places nothing, the same rule graphicalPlaces keeps.
        if (text.isEmpty())
            return;
        out << QString("%1 %2 %3 %4").arg(page).arg(x).arg(y).arg(QString::fromLatin1(text));
        x += int(text.size()) * Escp2Canvas::characterWidth;
        text.clear();
    };
    // Only form feed and ESC are treated as control bytes; every other byte, CR and LF included,
    // becomes part of the text.
    for (int i = 0; i < bytes.size();) {
        // A form feed places the text before it first, so every later text counts on the next
        // page.
        if (byte(i) == 0x0c) {
            flush();
            ++page;
            ++i;
        } else if (byte(i) != 0x1b) {
            text += bytes[i++];
        } else {
            // Any ESC ends the current text before its parameters are read, so a position change
            // applies only to what follows.
            flush();
            const char command = char(byte(i + 1));
            // ESC @ (reset) and ESC M (12 characters per inch) carry no parameters and move
            // nothing.
            if (command == '@' || command == 'M') {
                i += 2;
            } else if (command == 'x') {
                i += 3;
            } else if (command == '$') {
                // ESC $ sets the absolute horizontal position from its two-byte parameter.
                x = word(i + 2);
                i += 4;
            } else if (command == '(' && byte(i + 2) == 'U' && word(i + 3) == 1) {
                if (byte(i + 5) != 10) // 10/3600: positions in 1/360 inch
                    out << "?";
                i += 6;
            } else if (command == '(' && byte(i + 2) == 'V' && word(i + 3) == 2) {
                // ESC ( V with a two-byte body sets the absolute vertical position. x is kept, so
                // each row's texts need their own ESC $.
                y = word(i + 5);
                i += 7;
            } else {
                // Any other command stops decoding with "?" as the last entry, so the comparison
                // fails instead of misreading the rest of the job.
                out << "?";
                return out;
            }
        }
    }
    // Places the text after the last control byte; a job that ends with a form feed and a reset
    // leaves nothing to place here.
    flush();
    return out;
}

// What the graphical path was given, in the same terms: a right-aligned text starts its width
// at 12 characters per inch before its end. Empty texts place nothing.
QStringList graphicalPlaces(const QStringList& calls) {
    // The canvas works at 180 dots an inch, so doubling its x and y gives the 1/360 inch of the
    // raw job.
    QStringList out;
    int page = 0;
    for (const QString& call : calls) {
        // A "page" call starts a new page for the texts after it. It has fewer than four parts, so
        // the check below skips it.
        if (call == "page")
            ++page;
        const QStringList parts = call.split(' ');
        // The text is everything after the third space, so a text that contains spaces stays
        // whole, where parts[3] would hold only its first word.
        const QString text = call.section(' ', 3);
        // Skips the calls that place nothing, such as begin, end, page and empty texts.
        if (parts.size() < 4 || text.isEmpty())
            continue;
        // Example: "L 10 165 1" becomes x 20, y 330.
        int x = parts[1].toInt() * 2;
        // A right-aligned call gives the text's end, but the raw job positions its start, so the
        // width is taken off: "R 565 165 1.250" becomes 1130 − 5 × 30 = 980, the value escp2Queue
        // expects.
        if (parts[0] == "R")
            x -= int(text.size()) * Escp2Canvas::characterWidth;
        out << QString("%1 %2 %3 %4").arg(page).arg(x).arg(parts[2].toInt() * 2).arg(text);
    }
    return out;
}

} // namespace

// Each test slot checks one rule of the passbook print on the same logged-in session, with the
// database and the configuration reset between slots.
class TestPassbook : public QObject {
    Q_OBJECT
  private:
    // Created once for the suite. It holds the test database, the dialog recorder and the
    // logged-in teller.
    std::unique_ptr<DeskSession> session;
    // The ESC/P2 and printer-settings tests reset this so the print takes the real printer path,
    // then recreate it. init recreates it if a test stopped in between.
    std::unique_ptr<RecordingCanvas> canvas;
    // Holds the printer ini files and the raw device files for the whole suite.
    QTemporaryDir files;
    // Assigned back to Config::instance() in init, so changes made by profile(), rawDevice() or
    // loadPrinter() last for one test only.
    Config suite; // the suite's configuration, as the test database set it

    TestDb& db() { return session->db; }
    RecordingDialogs& dialogs() { return session->dialogs; }

    // n transactions, one a day from 16 March 2009 at 10:00, each a credit of 1.250,40.
    QList<int> transactions(int n, int firstDay = 0) {
        // Returns the new ids in booking order, which is also date order. firstDay continues a
        // run: transactions(1, 3) books 19 March with a balance of 1250.4 × 4 = 5001.6.
        QList<int> ids;
        for (int i = firstDay; i < firstDay + n; ++i)
            ids << fixture::transaction(
                db(), rekening, QDate(2009, 3, 16).addDays(i).toString("yyyy-MM-dd 10:00:00"), 0,
                1250.4, 1250.4 * (i + 1));
        return ids;
    }
    // Empty while the passbook has none.
    QString state() {
        // The fields are jalan|idterakhir|tanggalterakhir|baris|petugasid, so section 1 is the
        // last id and section 3 the line. A NULL id or date reads "-", as in "1|-|1|TL101".
        return db()
            .scalar("SELECT IFNULL((SELECT CONCAT_WS('|', jalan, IFNULL(idterakhir, '-'), "
                    "IFNULL(tanggalterakhir, '-'), baris, petugasid) FROM posisibuku "
                    "WHERE rekening = '101000001'), '')")
            .toString();
    }
    QStringList trail() {
        // Audit rows in insertion order. CONCAT_WS skips a NULL rincian, so such a row has three
        // fields ("TL102|CETAK BUKU|101000001"), while an empty rincian leaves a trailing bar.
        QStringList rows;
        for (const QSqlRecord& r :
             db().records("SELECT CONCAT_WS('|', petugasid, aksi, objek, rincian) FROM jejakaudit "
                          "ORDER BY id"))
            rows << r.value(0).toString();
        return rows;
    }
    // The workstation file's [printer] lines over the suite's own file.
    void loadPrinter(const QString& lines) {
        // The counter gives each load a file name of its own, so no load rereads a file written
        // for an earlier data row.
        static int n = 0;
        const QString path = files.filePath(QString("printer%1.ini").arg(++n));
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(("[printer]\n" + lines + "\n").toUtf8());
        ini.close();
        // The load rebuilds the configuration from both files; bpr is then copied back from the
        // suite's snapshot.
        Config::instance().load({path, qEnvironmentVariable("TABUNGAN_CONFIG")});
        Config::instance().bpr = suite.bpr;
    }
    // Values are in millimetres. A zero pitch keeps the default line spacing, as the "defaults"
    // and "offsets" rows of profilePlacesTexts show.
    void profile(double top, double left, double pitch) {
        Config::instance().passbook.top = top;
        Config::instance().passbook.left = left;
        Config::instance().passbook.pitch = pitch;
    }
    // The device is either a path, opened as a file, or a queue name, handed to lp, as
    // escp2PlacesLikeTheGraphicalPath and escp2Queue use it.
    void rawDevice(const QString& device) {
        Config::instance().passbook.language = "escp2";
        Config::instance().passbook.device = device;
    }

  private slots:
    void initTestCase() {
        // The snapshot is taken after the session has set up the test database's configuration and
        // before any test changes it.
        session = std::make_unique<DeskSession>("passbook");
        suite = Config::instance();
        fixture::staff(db(), "TL101", "kasir101", "TABUNGAN", "TIDAK", "Teller Pusat");
        // Every print and trail row made through the card is by TL101. Other teller names appear
        // only in rows the tests write directly.
        QVERIFY(session->logIn("TL101", "kasir101"));
        canvas = std::make_unique<RecordingCanvas>();
    }
    void cleanupTestCase() {
        // The canvas goes before the session that owns the database and the card.
        canvas.reset();
        session.reset();
    }
    void init() {
        // Every test starts from an empty database that holds the server login and the account
        // again.
        db().reset();
        fixture::serverLogin(db(), "TL101", "101");
        dialogs().clear();
        dialogs().answers.clear();
        dialogs().onConfirm = nullptr;
        // A test that failed while its canvas was reset leaves it null; recreating it here keeps
        // the next test recording.
        if (!canvas)
            canvas = std::make_unique<RecordingCanvas>();
        canvas->clear();
        // Undoes any profile, raw device or printer file that a previous test set.
        Config::instance() = suite;
        fixture::account(db(), rekening, "Ani Lestari");
        frmKartu->Batal->trigger();
        frmKartu->edtanggal->setEmpty();
        frmKartu->edbaris->setText("1");
        frmKartu->cbbukubaru->setChecked(false);
    }

    // The line after `rows` lines from `startLine` is the one the line print gives the next
    // row in the same job; a confirmed print leaves it as the passbook's next free line, and
    // the next new-lines print starts there.
    void nextLineFollowsTheCounter_data() {
        QTest::addColumn<int>("startLine");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("next");
        QTest::newRow("line 1") << 1 << 1 << 2;
        QTest::newRow("line 13 up to the fold") << 13 << 1 << 14;
        QTest::newRow("line 14 steps over the fold") << 14 << 1 << 18;
        QTest::newRow("line 14, two rows") << 14 << 2 << 19;
        QTest::newRow("line 15 prints on 18") << 15 << 1 << 19;
        QTest::newRow("line 16 before the fold") << 16 << 1 << 17;
        QTest::newRow("line 17 up to the fold") << 17 << 1 << 18;
        QTest::newRow("line 30") << 30 << 1 << 31;
        QTest::newRow("line 31, then the next page") << 31 << 1 << 1;
        QTest::newRow("a whole page") << 1 << 28 << 1;
        QTest::newRow("line 32 prints on a new page") << 32 << 1 << 2;
        QTest::newRow("line 0") << 0 << 1 << 1;
    }
    void nextLineFollowsTheCounter() {
        // Checks passbook::nextLine directly, then checks that both prints agree with it.
        QFETCH(int, startLine);
        QFETCH(int, rows);
        QFETCH(int, next);
        QCOMPARE(passbook::nextLine(startLine, rows), next);

        // One transaction more than `rows` puts the typed print's last row on the line that
        // follows `rows` rows, which must be `next`.
        transactions(rows + 1);
        frmKartu->edrekening->setText(rekening);
        frmKartu->edbaris->setText(QString::number(startLine));
        // No keeps the state unmoved, so the new-lines print below starts from no state at all.
        dialogs().answers = {false};
        print("typed");
        QVERIFY2(dialogs().errors().isEmpty(), qPrintable(dialogs().errors().join('\n')));
        // The number column gives "y:line" entries and a "page" entry at each page break; the
        // breaks are dropped before counting.
        QStringList numbers = canvas->column(10);
        numbers.removeAll("page");
        QCOMPARE(numbers.size(), rows + 1);
        QCOMPARE(numbers.last().section(':', 1), QString::number(next));

        // Removes the newest transaction so that the new-lines print has exactly `rows` to print.
        db().exec(QString("DELETE FROM trantab WHERE id = (SELECT MAX(id) FROM trantab)"));
        lookup();
        frmKartu->edbarisbaru->setText(QString::number(startLine));
        canvas->clear();
        print("new lines");
        // Every page break in the job also shows in the number column.
        QCOMPARE(canvas->column(10).count("page"), canvas->calls.count("page"));
        QCOMPARE(canvas->column(10).size() - canvas->calls.count("page"), rows);
        // The confirmed print leaves `next` as the passbook's line, both in the database and on
        // the card.
        QCOMPARE(state().section('|', 3, 3), QString::number(next));
        QCOMPARE(frmKartu->edbarisbaru->text(), QString::number(next));

        // One more transaction, dated after the others, must print alone on `next`.
        transactions(1, rows);
        canvas->clear();
        print("new lines");
        QCOMPARE(canvas->column(10).size(), 1);
        QCOMPARE(canvas->column(10).first().section(':', 1), QString::number(next));
        QVERIFY(dialogs().errors().isEmpty());
    }

    // Rows in time order whatever their ids (on a cluster each node steps its own): the
    // statement, the typed print and the new-lines print.
    void timeOrder() {
        // `late` is booked first and so gets the lower id, as the QVERIFY checks; printing by id
        // would put it first.
        const int late =
            fixture::transaction(db(), rekening, "2009-03-16 10:05:00", 0, 200.5, 1200.75);
        const int early =
            fixture::transaction(db(), rekening, "2009-03-16 10:00:00", 0, 1000.25, 1000.25);
        const int next =
            fixture::transaction(db(), rekening, "2009-03-17 09:00:00", 300.1, 0, 900.65);
        QVERIFY(late < early);
        lookup();
        QStringList statement;
        // The statement loaded by lookup, read in the order the card's query returns it.
        for (dm->qkartutab->first(); !dm->qkartutab->eof(); dm->qkartutab->next())
            statement << dm->qkartutab->fieldByName("tanggal").asDateTime().toString("HH:mm");
        QCOMPARE(statement, (QStringList{"10:00", "10:05", "09:00"}));
        const QStringList balances{"165:1.000", "198:1.201", "231:901"};
        dialogs().answers = {false};
        print("typed");
        QCOMPARE(canvas->column(720), balances);
        canvas->clear();
        print("new lines");
        QCOMPARE(canvas->column(720), balances);
        // The last printed is `next`, the last by time, not `late`, whose id is the lowest, and
        // the next line is 4.
        QCOMPARE(state(), QString("1|%1|2009-03-17 09:00:00|4|TL101").arg(next));
        QCOMPARE(trail(), QStringList{QString("TL101|CETAK BUKU|101000001|baris=3 mulai=1 "
                                              "pertama=%1 terakhir=%2")
                                          .arg(early)
                                          .arg(next)});
        // A row booked later at an earlier time than the last printed on the same second
        // follows by its id.
        const int sameTime =
            fixture::transaction(db(), rekening, "2009-03-17 09:00:00", 0, 50, 950.65);
        canvas->clear();
        print("new lines");
        QCOMPARE(canvas->column(720), QStringList{"264:951"});
        QCOMPARE(state().section('|', 1, 1), QString::number(sameTime));
    }

    // The move is saved but the state cannot be read after it (a link lost there, here the
    // right to read taken away while the question is open): the teller is not told the print
    // failed; the card shows the state the move wrote, and the next print goes on from it.
    void savedMoveWhoseReadingFails_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("new lines") << "new lines";
        QTest::newRow("cover of a new passbook") << "cover";
    }
    void savedMoveWhoseReadingFails() {
        QFETCH(QString, command);
        transactions(3);
        lookup();
        // For "cover" the card is set to a new passbook, so the cover also moves the state after
        // Yes.
        frmKartu->cbbukubaru->setChecked(command == "cover");
        dialogs().answers = {true};
        // The revoke runs while the confirmation is open, so the reading after the move has no
        // SELECT on posisibuku. The grant is given back right after the print so that state() can
        // read again.
        dialogs().onConfirm = [this] {
            db().exec("REVOKE SELECT ON posisibuku FROM tabungan_client");
        };
        print(command);
        dialogs().onConfirm = nullptr;
        db().exec("GRANT SELECT ON posisibuku TO tabungan_client");
        // Neither an error nor a message is shown, although the reading failed.
        QCOMPARE(dialogs().errors(), QStringList());
        QCOMPARE(dialogs().messages(), QStringList());
        const QString saved = state();
        QCOMPARE(saved.section('|', 0, 0), QString("1"));
        // The card's next line equals the saved one, so the card took it from the move it made.
        QCOMPARE(frmKartu->edbarisbaru->text(), saved.section('|', 3, 3));
        QVERIFY(frmKartu->lbposisi->text().startsWith("Terakhir dicetak "));
        QVERIFY(frmKartu->lbposisi->text().endsWith(" oleh TL101"));
        // The state shown is the one saved: the next print moves it on, not "moved meanwhile".
        transactions(1, 3);
        dialogs().clear();
        dialogs().answers = {true};
        frmKartu->cbbukubaru->setChecked(false);
        print("new lines");
        QCOMPARE(dialogs().messages(), QStringList());
        QCOMPARE(state().section('|', 0, 0), QString("2"));
    }

    // Only Yes moves the state and writes the trail; after No the same lines print again.
    void stateMovesOnlyOnYes_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void stateMovesOnlyOnYes() {
        QFETCH(bool, yes);
        const QList<int> ids = transactions(3);
        lookup();
        QCOMPARE(frmKartu->edbarisbaru->text(), QString("1"));
        QCOMPARE(frmKartu->lbposisi->text(), QString("Buku belum pernah dicetak dari program ini"));
        dialogs().answers = {yes};
        print("new lines");
        QCOMPARE(dialogs().texts("confirm"),
                 QStringList{"Apakah baris-baris buku tabungan tercetak dengan benar?"});
        QCOMPARE(canvas->column(10).join(' '), QString("165:1 198:2 231:3"));
        if (yes) {
            QCOMPARE(state(), QString("1|%1|2009-03-18 10:00:00|4|TL101").arg(ids[2]));
            QCOMPARE(trail(), QStringList{QString("TL101|CETAK BUKU|101000001|baris=3 mulai=1 "
                                                  "pertama=%1 terakhir=%2")
                                              .arg(ids[0])
                                              .arg(ids[2])});
            QVERIFY(frmKartu->lbposisi->text().startsWith("Terakhir dicetak "));
            QVERIFY(frmKartu->lbposisi->text().endsWith(" oleh TL101"));
        } else {
            // On No nothing is written, not even a state row.
            QCOMPARE(db().count("posisibuku"), 0);
            QCOMPARE(trail(), QStringList());
        }
        QCOMPARE(frmKartu->edbarisbaru->text(), yes ? QString("4") : QString("1"));

        const int fourth = transactions(1, 3).first();
        canvas->clear();
        dialogs().answers = {true};
        print("new lines");
        QCOMPARE(canvas->column(10).join(' '),
                 yes ? QString("264:4") : QString("165:1 198:2 231:3 264:4"));
        QCOMPARE(state().section('|', 0, 1), QString("%1|%2").arg(yes ? 2 : 1).arg(fourth));
        QCOMPARE(frmKartu->edbarisbaru->text(), QString("5"));

        // Everything is on the passbook: nothing to print, and it says so.
        canvas->clear();
        dialogs().clear();
        print("new lines");
        QCOMPARE(canvas->calls, QStringList());
        QCOMPARE(dialogs().messages(),
                 QStringList{"Semua transaksi rekening 101000001 sudah tercetak di buku."});
    }

    // The link lost while the passbook's state moves on after "Yes": the teller reads
    // whether it moved, and the card shows where the passbook stopped.
    void linkCutWhileTheStateMoves_data() { fixture::linkCutRows(); }
    void linkCutWhileTheStateMoves() {
        // Each row of fixture::linkCutRows gives where the link is cut and whether the commit
        // survives that cut.
        QFETCH(int, cut);
        QFETCH(bool, saved);
        transactions(3);
        lookup();
        dialogs().answers = {true};
        // The next commit is the state's move after Yes; its link is lost at the point `cut`
        // names.
        Connection::cutLinkAtNextCommit(Connection::Cut(cut));
        print("new lines");
        // Only a lost move is reported, with fixture::notSavedAfterCut; a move that was committed
        // is shown as moved.
        QCOMPARE(dialogs().errors(),
                 saved ? QStringList{} : QStringList{fixture::notSavedAfterCut});
        QCOMPARE(db().count("posisibuku"), saved ? 1 : 0);
        // The card's next line follows the database: 4 when the move stands, 1 when it does not.
        QCOMPARE(frmKartu->edbarisbaru->text(), saved ? QString("4") : QString("1"));
    }

    // The start line is the state's, and a teller may correct it (a paper jam).
    void startLineCorrected() {
        transactions(2);
        db().exec("INSERT INTO posisibuku (rekening, jalan, idterakhir, tanggalterakhir, baris, "
                  "petugasid) VALUES ('101000001', 3, NULL, NULL, 12, 'TL102')");
        lookup();
        QCOMPARE(frmKartu->edbarisbaru->text(), QString("12"));
        // The teller's 16 replaces the state's 12. Two rows go on 16 and 17 (y 660, 693), and the
        // state records 18, TL101 and jalan 4.
        frmKartu->edbarisbaru->setText("16");
        print("new lines");
        QCOMPARE(canvas->column(10).join(' '), QString("660:16 693:17"));
        QCOMPARE(state().section('|', 3, 4), QString("18|TL101"));
        QCOMPARE(state().section('|', 0, 0), QString("4"));
    }

    // The typed print moves the state too, on Yes.
    void typedPrintMovesTheState() {
        const QList<int> ids = transactions(3);
        // No answer is queued, and the test expects the state to move as after Yes.
        frmKartu->edrekening->setText(rekening);
        frmKartu->edtanggal->setDate(QDate(2009, 3, 16));
        frmKartu->edbaris->setText("13");
        print("typed");
        // Two rows print, on 13 and 14, and the next line steps over the fold to 18, as
        // nextLine(13, 2) gives.
        QCOMPARE(canvas->column(10).join(' '), QString("561:13 594:14"));
        QCOMPARE(state(), QString("1|%1|2009-03-18 10:00:00|18|TL101").arg(ids[2]));
        QCOMPARE(frmKartu->edbarisbaru->text(), QString("18"));
        // The typed fields stay as typed.
        QCOMPARE(frmKartu->edbaris->text(), QString("13"));
        QCOMPARE(trail().size(), 1);
        canvas->clear();
        // Everything up to ids[2] is recorded as printed, so a new-lines print afterwards has
        // nothing to place.
        print("new lines");
        QCOMPARE(canvas->calls, QStringList());
    }

    // A cover with "Buku baru" starts the passbook at line 1 after the last transaction
    // printed in the old one, once the teller confirms it.
    void newPassbookCover_data() {
        QTest::addColumn<bool>("printedBefore");
        QTest::addColumn<bool>("newBook");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("state"); // %1: the last id printed before
        QTest::addColumn<QStringList>("trail");
        QTest::newRow("a cover alone") << true << false << QList<bool>() << "1|%1|12|TL102"
                                       << QStringList{"TL101|CETAK SAMPUL|101000001|"};
        QTest::newRow("new book, yes") << true << true << QList<bool>{true} << "2|%1|1|TL101"
                                       << QStringList{"TL101|CETAK SAMPUL|101000001|buku baru"};
        QTest::newRow("new book, no")
            << true << true << QList<bool>{false} << "1|%1|12|TL102" << QStringList();
        QTest::newRow("new book never printed")
            << false << true << QList<bool>{true} << "1|-|1|TL101"
            << QStringList{"TL101|CETAK SAMPUL|101000001|buku baru"};
    }
    void newPassbookCover() {
        QFETCH(bool, printedBefore);
        QFETCH(bool, newBook);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, state);
        QFETCH(QStringList, trail);
        const QList<int> ids = transactions(2);
        if (printedBefore)
            db().exec(QString("INSERT INTO posisibuku (rekening, jalan, idterakhir, "
                              "tanggalterakhir, baris, petugasid) VALUES ('101000001', 1, %1, "
                              "'2009-03-16 10:00:00', 12, 'TL102')")
                          .arg(ids[0]));
        lookup();
        frmKartu->cbbukubaru->setChecked(newBook);
        dialogs().answers = answers;
        print("cover");
        QVERIFY(dialogs().errors().isEmpty());
        // The cover places five texts at x 270 in every row.
        QCOMPARE(canvas->column(270).size(), 5);
        QCOMPARE(dialogs().texts("confirm").size(), answers.size());
        // The date (section 2) is left out of the comparison. The local `state` column hides the
        // member function, hence this->.
        QCOMPARE(this->state().section('|', 0, 1) + "|" + this->state().section('|', 3),
                 state.arg(ids[0]));
        QCOMPARE(this->trail(), trail);
        const bool moved = !answers.isEmpty() && answers.first();
        // Buku baru stays checked only when a new book was asked for and not confirmed.
        QCOMPARE(frmKartu->cbbukubaru->isChecked(), newBook && !moved);
        if (!moved)
            return;
        // The next new lines go on from the old passbook's last one, on line 1.
        canvas->clear();
        print("new lines");
        QCOMPARE(canvas->column(10).join(' '), printedBefore ? QString("165:1") : "165:1 198:2");
        QCOMPARE(canvas->column(75).last(),
                 printedBefore ? QString("165:17-03-2009") : QString("198:17-03-2009"));
    }

    // Two tellers print the same passbook at once: the other confirms while our question is
    // open (committed, or still holding its row so that ours waits). The state moves once, by
    // the other, and we are told.
    // The workstation's account with a MySQL client of its own, on an account with three
    // transactions (%1 the last one) and another account's transaction %2: judged by the
    // passbook's state and the trail afterwards.
    void attacksAsTheWorkstationAccount_data() {
        // Each step is a number and a statement, which fixture::attack runs on the workstation's
        // own database account after %1 and %2 are filled in. `after` is state(), a space and the
        // count of fixture::commandTrail rows, so " 0" means no state and no row.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after"); // the state ("" none), trail rows
        // Logs in as TL101 through tab_masuk, the step every row but "without a login" starts
        // with.
        const QString teller = "0 CALL tab_masuk('TL101', 'rahasia-TL101', 'ws', '101', 0)";
        // The shared start of each tab_posisi_buku call; each row supplies its own arguments after
        // it.
        const QString move = "CALL tab_posisi_buku('101000001', NULL, ";
        QTest::newRow("a state written by hand")
            << QStringList{teller, "1142 INSERT INTO posisibuku (rekening, jalan, baris) VALUES "
                                   "('101000001', 1, 30)"}
            << " 0";
        QTest::newRow("the last line of another account's transaction")
            << QStringList{teller, "45025 " + move + "%2, 4, 'CETAK BUKU', NULL, 'a')"} << " 0";
        QTest::newRow("a line beyond the card")
            << QStringList{teller, "45025 " + move + "%1, 500, 'CETAK BUKU', NULL, 'a')"} << " 0";
        QTest::newRow("another action recorded with it")
            << QStringList{teller, "45025 " + move + "%1, 4, 'OTORISASI', NULL, 'a')"} << " 0";
        QTest::newRow("the account's own transaction")
            << QStringList{teller, "0 " + move + "%1, 4, 'CETAK BUKU', NULL, 'a')"}
            << "1|%1|2009-03-18 10:00:00|4|TL101 1";
        // A second call, still given NULL where the state already exists, leaves the state and the
        // trail as the first call wrote them.
        QTest::newRow("moved meanwhile, asked as never printed")
            << QStringList{teller, "0 " + move + "%1, 4, 'CETAK BUKU', NULL, 'a')",
                           "45024 " + move + "%1, 7, 'CETAK BUKU', NULL, 'b')"}
            << "1|%1|2009-03-18 10:00:00|4|TL101 1";
        QTest::newRow("without a login")
            << QStringList{"45007 " + move + "%1, 4, 'CETAK BUKU', NULL, 'a')"} << " 0";
        QTest::newRow("inside an open transaction")
            << QStringList{teller, "0 START TRANSACTION",
                           "45006 " + move + "%1, 4, 'CETAK BUKU', NULL, 'a')", "0 ROLLBACK"}
            << " 0";
    }
    void attacksAsTheWorkstationAccount() {
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        // `last` is the account's third transaction and `other` a transaction on a second account,
        // for %1 and %2.
        const int last = transactions(3).last();
        fixture::account(db(), "101000002", "Budi Santoso");
        const int other = fixture::transaction(db(), "101000002", "2009-03-20 10:00:00", 0, 5, 5);
        QStringList expanded;
        for (const QString& step : steps)
            expanded << QString(step)
                            .replace("%1", QString::number(last))
                            .replace("%2", QString::number(other));
        // An empty result is expected from fixture::attack for every row.
        QCOMPARE(fixture::attack(db(), expanded), QString());
        QCOMPARE(state() + ' ' + QString::number(db().count(fixture::commandTrail)),
                 QString(after).replace("%1", QString::number(last)));
    }

    void twoTellersAtOnce_data() {
        // With holdMs 0 the other program commits before our print goes on. With 1500 it keeps its
        // transaction open that long, so ours waits on its row.
        QTest::addColumn<bool>("printedBefore");
        QTest::addColumn<int>("holdMs");
        QTest::newRow("never printed, the other committed") << false << 0;
        QTest::newRow("never printed, ours waits") << false << 1500;
        QTest::newRow("printed before, the other committed") << true << 0;
        QTest::newRow("printed before, ours waits") << true << 1500;
    }
    void twoTellersAtOnce() {
        QFETCH(bool, printedBefore);
        QFETCH(int, holdMs);
        const QList<int> ids = transactions(3);
        // The earlier state by TL103, at jalan 1, is the row the other's UPDATE finds.
        if (printedBefore)
            db().exec(QString("INSERT INTO posisibuku (rekening, jalan, idterakhir, "
                              "tanggalterakhir, baris, petugasid) VALUES ('101000001', 1, %1, "
                              "'2009-03-16 10:00:00', 2, 'TL103')")
                          .arg(ids[0]));
        const QString other =
            printedBefore
                ? QString("UPDATE posisibuku SET jalan = jalan + 1, idterakhir = %1, baris = 4, "
                          "petugasid = 'TL102', token = 'lain' WHERE rekening = '101000001' AND "
                          "jalan = 1")
                      .arg(ids[2])
                : QString("INSERT INTO posisibuku (rekening, jalan, idterakhir, tanggalterakhir, "
                          "baris, petugasid, token) VALUES ('101000001', 1, %1, "
                          "'2009-03-18 10:00:00', 4, 'TL102', 'lain')")
                      .arg(ids[2]);
        // The other workstation's move, as its routine writes it.
        const QStringList statements{
            other, "INSERT INTO jejakaudit (petugasid, aksi, objek) VALUES ('TL102', "
                   "'CETAK BUKU', '101000001')"};
        lookup();
        std::promise<void> begun;
        std::thread thread;
        // Runs while our confirmation is open. Waiting on `begun` makes sure the other's
        // statements have started before ours go on. A promise's future can be taken only once, so
        // the print must ask once.
        dialogs().onConfirm = [&] {
            thread = fixture::otherProgram(statements, holdMs, begun);
            begun.get_future().wait();
            // Committed before ours goes on, or still open while ours waits for it.
            if (holdMs == 0)
                thread.join();
        };
        print("new lines");
        // With a hold the thread may still be running after the print, so it is joined before any
        // check.
        if (thread.joinable())
            thread.join();
        dialogs().onConfirm = nullptr;
        QVERIFY(dialogs().errors().isEmpty());
        // Our print does not move the state, and the teller is told who moved it.
        QCOMPARE(dialogs().messages(),
                 QStringList{"Buku tabungan ini baru saja dicetak di workstation lain oleh TL102. "
                             "Posisi buku tidak diubah; periksa buku dan nomor baris berikut "
                             "sebelum mencetak lagi."});
        QCOMPARE(state().section('|', 0, 1) + "|" + state().section('|', 3),
                 QString("%1|%2|4|TL102").arg(printedBefore ? 2 : 1).arg(ids[2]));
        QCOMPARE(trail(), QStringList{"TL102|CETAK BUKU|101000001"});
        QCOMPARE(frmKartu->edbarisbaru->text(), QString("4"));
    }

    // The state moved after the card showed it: the line shown is stale, so nothing prints
    // and the teller sees the new one.
    void stateMovedSinceShown() {
        const QList<int> ids = transactions(2);
        lookup();
        db().exec(QString("INSERT INTO posisibuku (rekening, jalan, idterakhir, tanggalterakhir, "
                          "baris, petugasid) VALUES ('101000001', 1, %1, '2009-03-17 10:00:00', "
                          "3, 'TL102')")
                      .arg(ids[1]));
        print("new lines");
        QCOMPARE(canvas->calls, QStringList());
        QCOMPARE(dialogs().messages().size(), 1);
        QVERIFY(dialogs().messages().first().contains("oleh TL102"));
        QCOMPARE(frmKartu->edbarisbaru->text(), QString("3"));
        QCOMPARE(trail(), QStringList());
    }

    // The profile moves every text by its offsets and sets the line pitch, in millimetres on a
    // canvas of 180 dots an inch.
    void profilePlacesTexts_data() {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<QStringList>("line"); // the first two line numbers
        QTest::addColumn<QString>("cover");    // the cover's account number
        QTest::newRow("defaults") << 0.0 << 0.0 << 0.0 << QStringList{"L 10 165 1", "L 10 198 2"}
                                  << "L 270 350 101000001";
        QTest::newRow("offsets") << 2.54 << 1.27 << 0.0 << QStringList{"L 19 183 1", "L 19 216 2"}
                                 << "L 279 368 101000001";
        QTest::newRow("pitch") << 0.0 << 0.0 << 4.2333 << QStringList{"L 10 150 1", "L 10 180 2"}
                               << "L 270 350 101000001";
        QTest::newRow("to the left and up, wider")
            << -1.0 << -1.0 << 5.0 << QStringList{"L 3 168 1", "L 3 203 2"}
            << "L 263 343 101000001";
    }
    void profilePlacesTexts() {
        QFETCH(double, top);
        QFETCH(double, left);
        QFETCH(double, pitch);
        QFETCH(QStringList, line);
        QFETCH(QString, cover);
        transactions(2);
        profile(top, left, pitch);
        print("new lines");
        // Call 0 is begin and each row places seven texts, so calls 1 and 8 are the first two line
        // numbers.
        QCOMPARE(canvas->calls.mid(1, 1) + canvas->calls.mid(8, 1), line);
        canvas->clear();
        print("cover");
        // Call 2 is the cover's account number.
        QCOMPARE(canvas->calls.at(2), cover);
        canvas->clear();
        print("calibration");
        QCOMPARE(canvas->calls.at(1), line.first());
    }

    // The calibration page: every line position with its number, and a mark at every
    // column's edge; it prints with no account and moves nothing.
    void calibration() {
        // There is no account on the card, and nothing is asked or shown.
        frmKartu->edrekening->clear();
        print("calibration");
        QVERIFY(dialogs().shown.isEmpty());
        QStringList lines;
        for (int line = 1; line <= 31; ++line)
            if (line < 15 || line > 17)
                lines << QString("%1:%2").arg((line + 4) * 33).arg(line);
        QCOMPARE(canvas->column(10), lines);
        QCOMPARE(canvas->calls.count("page"), 0);
        QCOMPARE(canvas->calls.first(), QString("begin"));
        QCOMPARE(canvas->calls.last(), QString("end"));
        for (const auto& [x, mark] :
             std::initializer_list<std::pair<int, QString>>{{75, "L 75 165 |tanggal"},
                                                            {220, "L 220 165 |sandi"},
                                                            {400, "R 400 165 debet|"},
                                                            {565, "R 565 165 kredit|"},
                                                            {720, "R 720 165 saldo|"},
                                                            {740, "L 740 165 |petugas"}}) {
            QCOMPARE(canvas->column(x).size(), 28);
            QVERIFY2(canvas->calls.contains(mark), qPrintable(mark));
        }
        QCOMPARE(trail(), QStringList());
        QCOMPARE(db().count("posisibuku"), 0);
    }

    // [printer] as the workstation file writes it; a value that cannot be used names its key
    // and stops a print before any job.
    void printerSettings_data() {
        // `read` lists top|left|pitch|language|device as loaded; without a passbook key, language
        // and device are both empty. `problem` is the start of the expected message.
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("read"); // top|left|pitch|language|device
        QTest::addColumn<QString>("problem");
        QTest::newRow("none") << ""
                              << "0|0|0||"
                              << "";
        QTest::newRow("offsets and pitch") << "top=2.5\nleft=-1.25\npitch=4.2333"
                                           << "2.5|-1.25|4.2333||"
                                           << "";
        QTest::newRow("raw device") << "passbook=escp2:/dev/usb/lp0"
                                    << "0|0|0|escp2|/dev/usb/lp0"
                                    << "";
        QTest::newRow("raw queue") << "passbook=escp2:PLQ20"
                                   << "0|0|0|escp2|PLQ20"
                                   << "";
        // A value that cannot be used leaves `read` empty, and the test goes on to check that the
        // print is refused.
        QTest::newRow("a length in words") << "top=dua"
                                           << ""
                                           << "top di bagian [printer] harus berupa jumlah "
                                              "milimeter dengan titik desimal, bukan dua";
        QTest::newRow("a negative pitch") << "pitch=-3"
                                          << ""
                                          << "pitch di bagian [printer] tidak boleh negatif";
        QTest::newRow("another language") << "passbook=lpt1"
                                          << ""
                                          << "passbook di bagian [printer] harus berupa "
                                             "escp2:/jalur/perangkat atau escp2:nama-antrean, "
                                             "bukan lpt1";
        QTest::newRow("no device") << "passbook=escp2:"
                                   << ""
                                   << "passbook di bagian [printer] harus berupa";
    }
    void printerSettings() {
        QFETCH(QString, lines);
        QFETCH(QString, read);
        QFETCH(QString, problem);
        loadPrinter(lines);
        const PassbookPrinter printer = Config::instance().passbook;
        // A usable file leaves `unusable` empty and the values parsed.
        if (problem.isEmpty()) {
            QCOMPARE(printer.unusable, QString());
            QCOMPARE(QString("%1|%2|%3|%4|%5")
                         .arg(printer.top)
                         .arg(printer.left)
                         .arg(printer.pitch)
                         .arg(printer.language, printer.device),
                     read);
            return;
        }
        // `unusable` is already set by the load, before any print.
        QVERIFY2(printer.unusable.startsWith(problem), qPrintable(printer.unusable));
        // The real printer is asked for: the test's canvas steps aside.
        transactions(1);
        lookup();
        canvas.reset();
        print("new lines");
        canvas = std::make_unique<RecordingCanvas>();
        // Exactly one error, the configuration's own message, and no confirmation or state, so the
        // print stopped before any job.
        QVERIFY2(dialogs().errors().size() == 1, qPrintable(dialogs().messages().join('\n')));
        QVERIFY2(dialogs().errors().first().startsWith(problem), qPrintable(dialogs().errors()[0]));
        QCOMPARE(dialogs().texts("confirm"), QStringList());
        QCOMPARE(db().count("posisibuku"), 0);
    }

    // The passbook printer's own language puts every text where the graphical path puts it
    // for the same profile: both prints across the fold and a page break, the cover and the
    // calibration.
    void escp2PlacesLikeTheGraphicalPath_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("startLine");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<int>("pages"); // form feeds before the last
        QTest::newRow("new lines from line 1") << "new lines" << 1 << 3 << 0.0 << 0.0 << 0.0 << 0;
        QTest::newRow("across the fold") << "new lines" << 13 << 3 << 0.0 << 0.0 << 0.0 << 0;
        QTest::newRow("a page break") << "new lines" << 30 << 3 << 0.0 << 0.0 << 0.0 << 1;
        QTest::newRow("a page break, with a profile")
            << "new lines" << 30 << 3 << 3.5 << -1.2 << 4.5 << 1;
        QTest::newRow("past the page") << "new lines" << 32 << 1 << 0.0 << 0.0 << 0.0 << 0;
        QTest::newRow("typed, two pages") << "typed" << 1 << 30 << 1.0 << 2.0 << 0.0 << 1;
        QTest::newRow("cover") << "cover" << 1 << 1 << 0.0 << 0.0 << 0.0 << 0;
        QTest::newRow("cover, with a profile") << "cover" << 1 << 1 << 2.0 << 3.0 << 5.0 << 0;
        QTest::newRow("calibration") << "calibration" << 1 << 0 << 0.0 << 0.0 << 0.0 << 0;
        QTest::newRow("calibration, with a profile")
            << "calibration" << 1 << 0 << -2.0 << 4.0 << 4.0 << 0;
    }
    void escp2PlacesLikeTheGraphicalPath() {
        QFETCH(QString, command);
        QFETCH(int, startLine);
        QFETCH(int, rows);
        QFETCH(double, top);
        QFETCH(double, left);
        QFETCH(double, pitch);
        QFETCH(int, pages);
        transactions(rows);
        profile(top, left, pitch);
        lookup();
        frmKartu->edbaris->setText(QString::number(startLine));
        frmKartu->edbarisbaru->setText(QString::number(startLine));
        // One No for each of the two prints, so neither moves the state and the raw print repeats
        // the same lines.
        dialogs().answers = {false, false};
        print(command);
        const QStringList graphical = graphicalPlaces(canvas->calls);
        QCOMPARE(canvas->calls.count("page"), pages);

        // Every row shares one device file in the suite's folder; removing it first leaves only
        // this job's bytes.
        const QString device = files.filePath("lp0");
        QFile::remove(device);
        rawDevice(device);
        // With the canvas gone and a raw device set, the second print writes ESC/P2 bytes to the
        // file.
        canvas.reset();
        print(command);
        canvas = std::make_unique<RecordingCanvas>();
        QVERIFY2(dialogs().errors().isEmpty(), qPrintable(dialogs().errors().join('\n')));
        QFile file(device);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Reset, 1/360 inch, letter quality, 12 characters per inch; a form feed and a reset
        // at the end.
        QVERIFY(bytes.startsWith(QByteArray("\x1b@\x1b(U\x01\x00\x0a\x1bx\x01\x1bM", 13)));
        QVERIFY(bytes.endsWith("\x0c\x1b@"));
        const QStringList raw = decodeEscp2(bytes);
        QVERIFY(!raw.isEmpty());
        // Every text, in order, at the same page and position as in the canvas run.
        QCOMPARE(raw, graphical);
        // The final form feed comes after the last text, so that text is on page `pages`.
        QCOMPARE(raw.last().section(' ', 0, 0).toInt(), pages);
    }

    // A device that cannot be opened stops the print before any line with a message that names
    // it; nothing is asked, the state and the trail stay.
    void escp2DeviceThatCannotBeOpened_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("new lines") << "new lines";
        QTest::newRow("typed") << "typed";
        QTest::newRow("new book cover") << "cover";
        QTest::newRow("calibration") << "calibration";
    }
    void escp2DeviceThatCannotBeOpened() {
        QFETCH(QString, command);
        transactions(2);
        lookup();
        // Buku baru is checked, so the cover is a new-book cover, which would otherwise ask and
        // move the state.
        frmKartu->cbbukubaru->setChecked(true);
        // A file inside a folder that does not exist cannot be opened for writing.
        const QString device = files.filePath("no-such-folder/lp0");
        rawDevice(device);
        canvas.reset();
        print(command);
        canvas = std::make_unique<RecordingCanvas>();
        QCOMPARE(dialogs().errors().size(), 1);
        QVERIFY2(dialogs().errors().first().startsWith(
                     QString("Printer buku tabungan %1 tidak dapat dibuka: ").arg(device)),
                 qPrintable(dialogs().errors().first()));
        QCOMPARE(dialogs().texts("confirm"), QStringList());
        QCOMPARE(db().count("posisibuku"), 0);
        QCOMPARE(trail(), QStringList());
        // The failed open creates no file.
        QVERIFY(!QFile::exists(device));
    }

    // A raw print queue takes the job through lp; a queue that refuses it is named with lp's
    // own words, and nothing moves.
    void escp2Queue_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("error");
        // Each script becomes the lp found first on PATH. "taken" saves the job and its arguments
        // beside itself; "refused" writes lp's error to stderr and exits 1.
        QTest::newRow("taken") << "cat > \"$(dirname \"$0\")/job\"; echo \"$@\" > "
                                  "\"$(dirname \"$0\")/args\""
                               << "";
        QTest::newRow("refused") << "cat > /dev/null; echo 'lp: The printer or class does not "
                                    "exist.' >&2; exit 1"
                                 << "Antrean cetak PLQ20 tidak menerima pekerjaan cetak: lp: The "
                                    "printer or class does not exist.";
    }
    void escp2Queue() {
        QFETCH(QString, script);
        QFETCH(QString, error);
        QTemporaryDir bin;
        QFile lp(bin.filePath("lp"));
        QVERIFY(lp.open(QIODevice::WriteOnly));
        lp.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        lp.close();
        // Execute permission for the owner, so the #!/bin/sh line runs it.
        lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // The folder goes before the rest of PATH, so this lp is the one the print finds.
        qputenv("PATH", bin.path().toUtf8() + ":" + path);
        transactions(2);
        lookup();
        rawDevice("PLQ20");
        canvas.reset();
        print("new lines");
        canvas = std::make_unique<RecordingCanvas>();
        // PATH is restored before any check, so a failed check does not leave it changed for later
        // tests.
        qputenv("PATH", path);
        if (!error.isEmpty()) {
            // The message quotes lp's stderr after the queue name, and no state is written.
            QCOMPARE(dialogs().errors(), QStringList{error});
            QCOMPARE(db().count("posisibuku"), 0);
            return;
        }
        QVERIFY(dialogs().errors().isEmpty());
        QFile args(bin.filePath("args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // lp is given the queue, raw mode and a job title.
        QCOMPARE(args.readAll().trimmed(), QByteArray("-d PLQ20 -o raw -t Tabungan"));
        QFile job(bin.filePath("job"));
        QVERIFY(job.open(QIODevice::ReadOnly));
        // Two rows at y 330 and 396, which are 165 and 198 doubled. The second balance, 1250.4 × 2
        // = 2500.8, shows as "2.501", starting at 1440 − 150 = 1290.
        QCOMPARE(decodeEscp2(job.readAll()),
                 (QStringList{"0 20 330 1", "0 150 330 16-03-2009", "0 440 330 01", "0 770 330 0",
                              "0 980 330 1.250", "0 1290 330 1.250", "0 1480 330 TL101",
                              "0 20 396 2", "0 150 396 17-03-2009", "0 440 396 01", "0 770 396 0",
                              "0 980 396 1.250", "0 1290 396 2.501", "0 1480 396 TL101"}));
        QCOMPARE(state().section('|', 3, 3), QString("3"));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, once per data row, with
// init before each.
QTEST_MAIN(TestPassbook)
#include "tst_passbook.moc"
