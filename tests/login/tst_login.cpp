/*
 * Drives the desk's login, password change window, branch override window and audit trail window
 * through a DeskSession, and checks both what the user is shown (the session's recorded messages
 * and errors) and what the server keeps: petugas passwords, jejakaudit rows, kuncimasuk lockout
 * times and sesimasuk sessions. Before each test, init rebuilds the database with two staff
 * members and logs T01 in. The helper methods read the design back, print trail rows and move the
 * lockout's stored times to stand for passing minutes. The data functions feed table rows to the
 * slots of the same name, and some rows end in steps run straight on the server with the
 * workstation's own account.
 */
#include "accounts/uInfoS.h"
#include "analysis/ujejakaudit.h"
#include "app/umenu.h"
#include "core/logincontext.h"
#include "daily/urekaptab.h"
#include "data/connection.h"
#include "data/owntables.h"
#include "login/uLogin.h"
#include "login/uadmin.h"
#include "login/ugantipass.h"
#include "tests/support/desksession.h"
#include "widgets/groupinggrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QSysInfo>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <future>
#include <memory>
#include <thread>

namespace {

// The password window's messages, compared word for word with what the session's dialogs record;
// each passwordChange row names one of them as its expected message.
const QString wrongOld = "Password Lama Anda tidak benar....";
const QString differ = "Password Baru Anda Tidak Sama ...";
const QString tooShort = "Password minimal 6 (enam) karakter ....";
const QString changed =
    "Password anda berhasil diganti, silakan Logout dan login kembali untuk mengaktifkannya ....";
const QString notChanged = "Password anda gagal diganti, User ID tidak ditemukan ....";

// setText moves no focus, so filling the three fields this way does not count as leaving "Password
// Lama"; the tests of that check type keys and press Tab instead.
void fillIn(const QString& old, const QString& fresh, const QString& again) {
    frmganti->edpassword->setText(old);
    frmganti->edpassbaru->setText(fresh);
    frmganti->edrepassbaru->setText(again);
}

} // namespace

// init runs before every slot and leaves T01 logged in, with the right 'YA' in the column the
// fixture fills fifth, and T02 without it; the frm globals are single windows that outlive a test,
// which is why cleanup hides them.
class TestLogin : public QObject {
    Q_OBJECT
  private:
    // Made once in initTestCase and kept across every test; only its database is reset in init.
    std::unique_ptr<DeskSession> session;

    // Every table, view and trigger of the test database as the server would make it again.
    QString schema() {
        // The text is built in a fixed order: CREATE statements in SHOW FULL TABLES order, then
        // triggers, then column, table and routine grants, then each routine's body, definer and
        // security type. Every query is ordered, so two calls on the same design give the same
        // text.
        QStringList out;
        // SHOW FULL TABLES also lists views, and SHOW CREATE TABLE answers for a view too, with
        // the statement in its second column.
        for (const QSqlRecord& row : session->db.records("SHOW FULL TABLES")) {
            const QString name = row.value(0).toString();
            out << session->db.records("SHOW CREATE TABLE " + name).first().value(1).toString();
        }
        // Column 0 of SHOW TRIGGERS is the trigger's name and column 3 its statement.
        for (const QSqlRecord& row : session->db.records("SHOW TRIGGERS"))
            out << row.value(0).toString() + ' ' + row.value(3).toString();
        // What the client's account may do.
        for (const QSqlRecord& row : session->db.records(
                 "SELECT Table_name, Column_name, Column_priv FROM mysql.columns_priv WHERE Db = "
                 "DATABASE() ORDER BY 1, 2"))
            out << row.value(0).toString() + '.' + row.value(1).toString() + ' ' +
                       row.value(2).toString();
        // Table grants per user, so a lost or extra right of the account shows in the comparison.
        for (const QSqlRecord& row : session->db.records(
                 "SELECT User, Table_name, Table_priv FROM mysql.tables_priv WHERE Db = DATABASE() "
                 "ORDER BY 1, 2"))
            out << row.value(0).toString() + ' ' + row.value(1).toString() + ' ' +
                       row.value(2).toString();
        for (const QSqlRecord& row : session->db.records(
                 "SELECT User, Routine_name, Proc_priv FROM mysql.procs_priv WHERE Db = DATABASE() "
                 "ORDER BY 1, 2"))
            out << row.value(0).toString() + ' ' + row.value(1).toString() + ' ' +
                       row.value(2).toString();
        // Definer and security type are part of the text, so a routine remade under another
        // definer or mode differs.
        for (const QSqlRecord& row : session->db.records(
                 "SELECT ROUTINE_NAME, ROUTINE_DEFINITION, DEFINER, SECURITY_TYPE FROM "
                 "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1"))
            out << row.value(0).toString() + ' ' + row.value(1).toString() + ' ' +
                       row.value(2).toString() + ' ' + row.value(3).toString();
        // AUTO_INCREMENT counters are no part of the design.
        return out.join('\n').replace(QRegularExpression(" AUTO_INCREMENT=\\d+"), QString());
    }
    // The trail rows after id `after`: action, staff ID, branch, object and details.
    QStringList trailAfter(int after) {
        // Each row becomes one pipe-joined text. CONCAT_WS skips NULL arguments, which is why the
        // branch, object and details go through IFNULL: without it an absent branch would shift
        // the later fields left. A refused login therefore reads "LOGIN DITOLAK|X'9||USER ID TIDAK
        // DITEMUKAN|".
        QStringList rows;
        for (const QSqlRecord& row : session->db.records(
                 QString("SELECT CONCAT_WS('|', aksi, petugasid, IFNULL(cabang, ''), "
                         "IFNULL(objek, ''), IFNULL(rincian, '')), workstation FROM jejakaudit "
                         "WHERE id > %1 ORDER BY id")
                     .arg(after))) {
            rows << row.value(0).toString();
            // A row written from another host adds a line of its own, so a wrong workstation shows
            // up as an extra row in the comparison instead of passing unseen.
            if (row.value(1).toString() != QSysInfo::machineHostName())
                rows << "workstation " + row.value(1).toString();
        }
        return rows;
    }
    // Gives 0 on an empty trail, so trailAfter on the result lists every row.
    int lastTrailId() {
        return session->db.scalar("SELECT IFNULL(MAX(id), 0) FROM jejakaudit").toInt();
    }
    // The lockout counts by the server's own clock, which no session can set: time passes for
    // it when what it stored of the wrong passwords so far moves back.
    void minutesPass(int minutes) {
        // Builds "salah1 = salah1 - INTERVAL m MINUTE, salah2 = ..." for all five stored times.
        // NULL minus an interval stays NULL, so empty slots stay empty. For example,
        // minutesPass(14) moves a wrong password stored at 16:05 back to 15:51.
        QString moved;
        for (int i = 1; i <= 5; ++i)
            moved += QString("%1salah%2 = salah%2 - INTERVAL %3 MINUTE")
                         .arg(i > 1 ? ", " : "")
                         .arg(i)
                         .arg(minutes);
        // There is no WHERE, so every staff member's stored times move together, as they would if
        // the clock itself moved on.
        session->db.exec("UPDATE kuncimasuk SET " + moved);
    }
    // What the login says of T01 locked, by the lockout the server holds.
    QString lockedMessage() {
        // The time is read from the server's row, not from the test's clock, so the expected text
        // follows whatever minutesPass has shifted: salah1 plus 15 minutes, shown as hours and
        // minutes.
        return "User ID ini terkunci sampai " +
               session->db
                   .scalar("SELECT DATE_FORMAT(salah1 + INTERVAL 15 MINUTE, '%H:%i') FROM "
                           "kuncimasuk WHERE petugasid = 'T01'")
                   .toString() +
               " karena 5 kali salah password berturut-turut. Silakan coba lagi setelah itu ....";
    }
    // The ID goes into the statement as it stands; the callers pass only the fixed IDs T01 and
    // T02.
    QString stored(const QString& id) {
        return session->db.scalar("SELECT password FROM petugas WHERE petugasid='" + id + "'")
            .toString();
    }
    // Opens the window through its menu action, as a user would, and checks that it is the latest
    // modal window the host was given. The window is made active because key clicks and focus
    // checks act on the active window.
    void openGanti() {
        frmmenu->GantiPassword1->trigger();
        QCOMPARE(session->host.modal.last(), frmganti);
        QApplication::setActiveWindow(frmganti);
        QVERIFY(QTest::qWaitForWindowActive(frmganti));
    }
    // The state the window returns to after each message it shows: the user ID from the login
    // context, the three password fields empty, and the focus back in the old password field.
    void expectReset() {
        QCOMPARE(frmganti->eduserid->text(), LoginContext::instance().userId());
        QVERIFY(frmganti->edpassword->text().isEmpty());
        QVERIFY(frmganti->edpassbaru->text().isEmpty());
        QVERIFY(frmganti->edrepassbaru->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), frmganti->edpassword);
    }

  private slots:
    // The login window must be on screen before any test logs in through it.
    void initTestCase() {
        session = std::make_unique<DeskSession>("login");
        QVERIFY(QTest::qWaitForWindowExposed(frmLogin));
    }
    void cleanupTestCase() { session.reset(); }
    // The dialog record and the modal list are cleared after the login, so the login's own
    // messages and windows do not count against the test.
    void init() {
        session->db.reset();
        fixture::staff(session->db, "T01", "Rahasia1", "TABUNGAN", "YA", "Ani Lestari");
        fixture::staff(session->db, "T02", "kasir202", "TABUNGAN", "TIDAK", "Budi Santoso");
        QVERIFY(session->logIn("T01", "Rahasia1"));
        session->dialogs.clear();
        session->host.modal.clear();
    }
    // A window left open by a failing test would otherwise be found visible by the next one.
    void cleanup() {
        frmganti->hide();
        frmadmin->hide();
        frmInfoS->hide();
        frmjejakaudit->hide();
    }

    // Actions are found by their object name, not their caption; the branch override window is
    // reached through the action named PenarikanBungaDeposito1.
    void commandsOpenTheirWindows_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::newRow("Ganti Password") << "GantiPassword1"
                                        << "frmganti";
        QTest::newRow("Remote Cabang") << "PenarikanBungaDeposito1"
                                       << "frmadmin";
    }
    void commandsOpenTheirWindows() {
        QFETCH(QString, command);
        QFETCH(QString, window);
        auto* action = frmmenu->findChild<QAction*>(command);
        QVERIFY(action && action->isEnabled());
        action->trigger();
        // Exactly one modal window: the action opens its own window and nothing else.
        QCOMPARE(session->host.modal.size(), 1);
        QCOMPARE(session->host.modal.first()->objectName(), window);
    }

    void passwordChange_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedAfter");
        // The old password is compared with case, so "rahasia1" fails just like "salah".
        QTest::newRow("wrong old password") << "salah"
                                            << "Baru123"
                                            << "Baru123" << wrongOld << "Rahasia1";
        QTest::newRow("old password in other case") << "rahasia1"
                                                    << "Baru123"
                                                    << "Baru123" << wrongOld << "Rahasia1";
        QTest::newRow("new passwords differ") << "Rahasia1"
                                              << "Baru123"
                                              << "Baru124" << differ << "Rahasia1";
        // The minimum is six characters: five gives the too-short message and six saves.
        QTest::newRow("five characters") << "Rahasia1"
                                         << "Baru1"
                                         << "Baru1" << tooShort << "Rahasia1";
        // Two empty new passwords agree with each other, so they fail on length, not as a
        // mismatch.
        QTest::newRow("both empty") << "Rahasia1"
                                    << ""
                                    << "" << tooShort << "Rahasia1";
        QTest::newRow("six characters") << "Rahasia1"
                                        << "Baru12"
                                        << "Baru12" << changed << "Baru12";
        // The server changes no row, yet the staff ID holds the new password.
        QTest::newRow("the password it has") << "Rahasia1"
                                             << "Rahasia1"
                                             << "Rahasia1" << changed << "Rahasia1";
        // A quote, a backslash and a double quote must reach the server as data and be stored
        // unchanged.
        QTest::newRow("quote and backslash") << "Rahasia1"
                                             << "O'Ne\\il\"x"
                                             << "O'Ne\\il\"x" << changed << "O'Ne\\il\"x";
    }
    // Every row ends the same way: exactly one message, no error, the stored password as the row
    // says, and the window reset but still open.
    void passwordChange() {
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, storedAfter);
        openGanti();
        fillIn(old, fresh, again);
        // A real mouse click, so the button's own click handling runs.
        QTest::mouseClick(frmganti->NxButton1, Qt::LeftButton);
        QCOMPARE(session->dialogs.messages(), QStringList{message});
        QVERIFY(session->dialogs.errors().isEmpty());
        QCOMPARE(stored("T01"), storedAfter);
        expectReset();
        QVERIFY(frmganti->isVisible());
    }

    // The link lost while the new password is on its way: the user reads whether it was
    // saved, the stored password says the same, and the login again that the connection
    // made afresh needs uses the password the server holds.
    void linkCutWhileChangingThePassword_data() { fixture::linkCutRows(); }
    // Each row of fixture::linkCutRows gives a point at which the link breaks around the commit,
    // and whether the change is then saved.
    void linkCutWhileChangingThePassword() {
        QFETCH(int, cut);
        QFETCH(bool, saved);
        openGanti();
        fillIn("Rahasia1", "Baru-123", "Baru-123");
        // Armed before the click, so the commit of the password change is the one that meets the
        // cut.
        Connection::cutLinkAtNextCommit(Connection::Cut(cut));
        QTest::mouseClick(frmganti->NxButton1, Qt::LeftButton);
        // Either the success message and no error, or no message and the fixed not-saved error;
        // never both.
        QCOMPARE(session->dialogs.messages(), saved ? QStringList{changed} : QStringList{});
        QCOMPARE(session->dialogs.errors(),
                 saved ? QStringList{} : QStringList{fixture::notSavedAfterCut});
        QCOMPARE(stored("T01"), saved ? QString("Baru-123") : QString("Rahasia1"));
        // The desk goes on working on a connection made afresh.
        Connection::instance().close();
        session->dialogs.clear();
        // Opening the trail window needs the server, so it shows whether the next command goes
        // through on the new connection with no error.
        frmmenu->JejakAudit1->trigger();
        QCOMPARE(session->dialogs.errors(), QStringList{});
        frmjejakaudit->hide();
    }

    void newPasswordHoldsAtTheNextLogin() {
        const QString fresh = "O'Ne\\il\"x";
        openGanti();
        fillIn("Rahasia1", fresh, fresh);
        // Calls the click handler directly rather than clicking the button.
        frmganti->NxButton1Click();
        QCOMPARE(session->dialogs.messages(), QStringList{changed});
        // Closes the window. After that the old password is refused and the new one, with its
        // quote and backslash, logs in.
        frmganti->NxButton2Click();
        QVERIFY(!session->logIn("T01", "Rahasia1"));
        QVERIFY(session->logIn("T01", fresh));
    }

    void oldPasswordTestedOnLeavingTheField_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the login password") << "Rahasia1" << true;
        QTest::newRow("another password") << "Rahasia2" << false;
        QTest::newRow("other letter case") << "RAHASIA1" << false;
        // An empty field is refused with the same message as a wrong password.
        QTest::newRow("empty") << "" << false;
    }
    void oldPasswordTestedOnLeavingTheField() {
        QFETCH(QString, old);
        QFETCH(bool, accepted);
        openGanti();
        expectReset(); // the window starts reset, the focus in "Password Lama"
        // Filled beforehand so that a refusal shows it clears the new password field as well, not
        // just the old one.
        frmganti->edpassbaru->setText("Baru123");
        // Typed key by key with the focus in the field, so Tab really leaves it and the check
        // runs.
        QTest::keyClicks(frmganti->edpassword, old);
        QTest::keyClick(frmganti->edpassword, Qt::Key_Tab);
        if (accepted) {
            QVERIFY(session->dialogs.messages().isEmpty());
            QCOMPARE(QApplication::focusWidget(), frmganti->edpassbaru);
            QCOMPARE(frmganti->edpassword->text(), old);
        } else {
            QCOMPARE(session->dialogs.messages(), QStringList{wrongOld});
            expectReset();
        }
        // Leaving the field only checks the password; nothing is saved either way.
        QCOMPARE(stored("T01"), QString("Rahasia1"));
    }

    // Closing with the field empty is no leaving of it: neither the TUTUP button nor the title
    // bar's close may show the wrong-password message.
    void closingIsNoLeavingOfTheField() {
        openGanti();
        QTest::mouseClick(frmganti->NxButton2, Qt::LeftButton); // "TUTUP", field empty
        QVERIFY(!frmganti->isVisible());
        openGanti();
        frmganti->close(); // the title bar's close button
        QVERIFY(!frmganti->isVisible());
        QVERIFY(session->dialogs.messages().isEmpty());
    }

    // The server finds the ID in any letter case; the desk then works as the ID is stored, so
    // that what it stamps (a self-authorization mark above all) names one staff member one way.
    void userIdAsStoredAtLogin() {
        // Logs in with the ID in lower case while T01 is still logged in; the login context must
        // then hold the stored form, "T01".
        QVERIFY(session->logIn("t01", "Rahasia1"));
        QCOMPARE(LoginContext::instance().userId(), QString("T01"));
        openGanti();
        QCOMPARE(frmganti->eduserid->text(), QString("T01"));
        fillIn("Rahasia1", "Baru123", "Baru123");
        frmganti->NxButton1Click();
        QCOMPARE(session->dialogs.messages(), QStringList{changed});
        QCOMPARE(stored("T01"), QString("Baru123"));
        // Only T01's row changes; T02 keeps its password.
        QCOMPARE(stored("T02"), QString("kasir202"));
    }

    // After a change the desk still tests "Password Lama" against the login password, and the
    // server against the stored one: a second change waits for the new login that the success
    // message asks for.
    void secondChangeWaitsForANewLogin() {
        openGanti();
        fillIn("Rahasia1", "Baru123", "Baru123");
        frmganti->NxButton1Click();
        // Baru123 is stored but is not yet the login password, so the desk refuses it as the old
        // one.
        fillIn("Baru123", "Ketiga3", "Ketiga3");
        frmganti->NxButton1Click();
        // The login password now fails at the server, which holds Baru123, so this too gets the
        // wrong-old-password message.
        fillIn("Rahasia1", "Ketiga3", "Ketiga3");
        frmganti->NxButton1Click();
        QCOMPARE(session->dialogs.messages(), (QStringList{changed, wrongOld, wrongOld}));
        QCOMPARE(stored("T01"), QString("Baru123"));
        frmganti->NxButton2Click();
        // After a new login with Baru123, the same change goes through.
        QVERIFY(session->logIn("T01", "Baru123"));
        openGanti();
        fillIn("Baru123", "Ketiga3", "Ketiga3");
        frmganti->NxButton1Click();
        QCOMPARE(stored("T01"), QString("Ketiga3"));
    }

    // The staff ID removed since login: the update changes no row, and the window says so.
    void updateMatchingNoRowSaysItFailed() {
        // The row is removed behind the desk's back; T01 stays logged in on the desk.
        session->db.exec("DELETE FROM petugas WHERE petugasid='T01'");
        openGanti();
        fillIn("Rahasia1", "Baru123", "Baru123");
        frmganti->NxButton1Click();
        QCOMPARE(session->dialogs.messages(), QStringList{notChanged});
        QVERIFY(session->dialogs.errors().isEmpty());
        expectReset();
        // T02 is the only row left, and it is untouched.
        QCOMPARE(session->db.count("petugas"), 1);
        QCOMPARE(stored("T02"), QString("kasir202"));
    }

    // The server refuses a value longer than the column. Its error is shown and the fields are
    // kept, unlike the message cases, which reset the window.
    void refusedUpdateKeepsTheFields() {
        const QString tooLong(51, 'x'); // the column holds 50
        openGanti();
        fillIn("Rahasia1", tooLong, tooLong);
        QTest::mouseClick(frmganti->NxButton1, Qt::LeftButton);
        QVERIFY(session->dialogs.messages().isEmpty());
        QCOMPARE(session->dialogs.errors(),
                 QStringList{"Data too long for column 'password' at row 1."});
        QCOMPARE(frmganti->edpassbaru->text(), tooLong);
        QCOMPARE(frmganti->edpassword->text(), QString("Rahasia1"));
        QCOMPARE(stored("T01"), QString("Rahasia1"));
    }

    // listed is what the savings-by-product window totals for the branch. Branch 101 holds two P01
    // accounts of 1.000.000 and 500.000, which sum to Rp 1.500.000, and branch 201 holds one P03
    // account of 700.000. Each total is shown as key=amount, with the grand total under an empty
    // key, and any other branch lists nothing.
    void branchOverride_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("listed");
        const QStringList head{"P01=Rp 1.500.000", "=Rp 1.500.000"};
        const QStringList other{"P03=Rp 700.000", "=Rp 700.000"};
        // Closing without editing keeps the login branch, 101.
        QTest::newRow("unchanged") << false << "" << false << "101" << head;
        QTest::newRow("another branch") << true << "201" << false << "201" << other;
        QTest::newRow("closed by Escape") << true << "201" << true << "201" << other;
        QTest::newRow("empty") << true << "" << false << "" << QStringList{};
        QTest::newRow("unknown digits") << true << "999" << false << "999" << QStringList{};
        QTest::newRow("letters") << true << "abc" << false << "abc" << QStringList{};
        // The typed text is taken as it is: the leading blank is not trimmed, so " 201" matches no
        // branch.
        QTest::newRow("blanks kept") << true << " 201" << false << " 201" << QStringList{};
        // A quote in the branch must run without an error and find nothing.
        QTest::newRow("quote") << true << "2'01" << false << "2'01" << QStringList{};
    }
    void branchOverride() {
        QFETCH(bool, edit);
        QFETCH(QString, typed);
        QFETCH(bool, byEscape);
        QFETCH(QString, branch);
        QFETCH(QStringList, listed);
        // The accounts are inserted here, not in init, because only this test lists balances.
        session->db.exec("INSERT INTO tabungan (rekening, Cabang, ProdukID, saldo) VALUES "
                         "('1010001','101','P01',1000000), ('1010002','101','P01',500000), "
                         "('2010001','201','P03',700000)");
        frmmenu->PenarikanBungaDeposito1->trigger();
        // The window opens with the current branch, 101 from the login.
        QCOMPARE(frmadmin->RzEdit1->text(), QString("101"));
        if (edit) {
            frmadmin->RzEdit1->clear();
            QTest::keyClicks(frmadmin->RzEdit1, typed);
        }
        // Escape and closing the window both keep whatever is in the field.
        if (byEscape)
            QTest::keyClick(frmadmin->RzEdit1, Qt::Key_Escape);
        else
            frmadmin->close();
        QVERIFY(!frmadmin->isVisible());
        // The override lands in both the login context and the menu's branch field.
        QCOMPARE(LoginContext::instance().branch(), branch);
        QCOMPARE(frmmenu->edcabang->text(), branch);
        frmmenu->InformasiSaldoProduk1->trigger();
        QVERIFY(session->dialogs.errors().isEmpty());
        QCOMPARE(session->totals(), listed);
    }

    // The window has room for its title and its controls, whatever the fonts.
    void branchOverrideFitsItsContents_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("the usual font") << 0;
        QTest::newRow("a large font") << 16;
    }
    void branchOverrideFitsItsContents() {
        QFETCH(int, points);
        const QFont usual = QApplication::font();
        if (points > 0) {
            QFont large = usual;
            large.setPointSize(points);
            // The large font is set only while the window is built, so its size is worked out
            // under that font; it is put back at once so later tests keep the usual font.
            QApplication::setFont(large);
        }
        Tfrmadmin window;
        QApplication::setFont(usual);
        QFont titleFont = window.font();
        titleFont.setBold(true);
        // The bold title's width plus a margin of two title bar heights must fit within the
        // window's width.
        const int title = QFontMetrics(titleFont).horizontalAdvance("ADMINISTRATOR TABUNGAN");
        QVERIFY2(window.width() >
                     title + 2 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight),
                 qPrintable(QString("%1 wide for a title of %2").arg(window.width()).arg(title)));
        // 277 by 80 is the least size the window keeps, even with the usual font.
        QVERIFY(window.width() >= 277);
        QVERIFY(window.height() >= 80);
        window.show();
        // Once shown and laid out, the label and the edit each lie inside the window, are not
        // squeezed below their size hints and do not overlap, and the label is wide enough for its
        // whole text.
        for (QWidget* control : std::initializer_list<QWidget*>{window.Label1, window.RzEdit1}) {
            QVERIFY(window.rect().contains(control->geometry()));
            QVERIFY(control->width() >= control->minimumSizeHint().width());
        }
        QVERIFY(window.Label1->width() >=
                window.Label1->fontMetrics().horizontalAdvance(window.Label1->text()));
        QVERIFY(!window.Label1->geometry().intersects(window.RzEdit1->geometry()));
        window.hide();
    }

    // 999 matches no branch yet is kept, and each opening of the window starts from it. The next
    // login, as T02 here, brings back the login branch, 101.
    void overrideEndsAtTheNextLogin() {
        frmmenu->PenarikanBungaDeposito1->trigger();
        frmadmin->RzEdit1->setText("999");
        frmadmin->close();
        QCOMPARE(LoginContext::instance().branch(), QString("999"));
        frmmenu->PenarikanBungaDeposito1->trigger();
        QCOMPARE(frmadmin->RzEdit1->text(), QString("999")); // each opening starts from it
        frmadmin->close();
        QVERIFY(session->logIn("T02", "kasir202"));
        QCOMPARE(LoginContext::instance().branch(), QString("101"));
    }

    // Each access command, run as the user runs it, leaves its rows in the trail, never a
    // password: the refused logins carry the ID as typed and no branch.
    void accessTrail_data() {
        // Each of rows is printed as trailAfter prints it: action|staff|branch|object|details.
        // Every login row starts with T01's logout, since T01 is logged in from init.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("login") << "login T02 kasir202"
                               << QStringList{"LOGOUT|T01|101|Ani Lestari|",
                                              "LOGIN|T02|101|Budi Santoso|"};
        QTest::newRow("login with the consolidation right")
            << "login t01 Rahasia1"
            << QStringList{"LOGOUT|T01|101|Ani Lestari|", "LOGIN|T01|101|Ani Lestari|konsolidasi"};
        QTest::newRow("unknown ID") << "login X'9 Rahasia1"
                                    << QStringList{"LOGOUT|T01|101|Ani Lestari|",
                                                   "LOGIN DITOLAK|X'9||USER ID TIDAK DITEMUKAN|"};
        // Longer than the trail's column: cut to its 30 characters, the row written all the same.
        const QString id40 = "ID" + QString(37, QChar(0x00e9)) + "Z";
        QTest::newRow("unknown ID of 40 characters")
            << "login " + id40 + " x"
            << QStringList{"LOGOUT|T01|101|Ani Lestari|",
                           "LOGIN DITOLAK|" + id40.left(30) + "||USER ID TIDAK DITEMUKAN|"};
        // The password differs from T02's only in case, and is refused.
        QTest::newRow("wrong password")
            << "login T02 Kasir202"
            << QStringList{"LOGOUT|T01|101|Ani Lestari|", "LOGIN DITOLAK|T02||PASSWORD SALAH|"};
        QTest::newRow("not a savings user")
            << "login K01 kredit01"
            << QStringList{"LOGOUT|T01|101|Ani Lestari|",
                           "LOGIN DITOLAK|K01||BUKAN BAGIAN TABUNGAN|"};
        QTest::newRow("logout") << "logout" << QStringList{"LOGOUT|T01|101|Ani Lestari|"};
        QTest::newRow("desk closed by the window manager")
            << "close" << QStringList{"LOGOUT|T01|101|Ani Lestari|"};
        QTest::newRow("password change")
            << "password Rahasia1 Baru1234" << QStringList{"GANTI PASSWORD|T01|101|T01|"};
        // A refused change or a wrong old password writes no row.
        QTest::newRow("password change refused") << "password Rahasia1 Baru1" << QStringList{};
        QTest::newRow("wrong old password") << "password Rahasia2 Baru1234" << QStringList{};
        QTest::newRow("branch override")
            << "branch 201" << QStringList{"REMOTE CABANG|T01|201|cabang|101 -> 201"};
        // An emptied override is written too, with an empty branch and "101 -> " as details.
        QTest::newRow("branch override emptied")
            << "branch " << QStringList{"REMOTE CABANG|T01||cabang|101 -> "};
        // The branch column keeps 10 characters, "201-lainny", while the details keep the whole
        // 11-character branch.
        QTest::newRow("branch override of 11 characters")
            << "branch 201-lainnya"
            << QStringList{"REMOTE CABANG|T01|201-lainny|cabang|101 -> 201-lainnya"};
        // Typing the branch already in use writes nothing.
        QTest::newRow("branch kept") << "branch 101" << QStringList{};
    }
    void accessTrail() {
        QFETCH(QString, command);
        QFETCH(QStringList, rows);
        // A staff member of another section, used by the "not a savings user" row.
        fixture::staff(session->db, "K01", "kredit01", "KREDIT", "TIDAK", "Citra Dewi");
        const int before = lastTrailId();
        // The first word picks how the command runs. "branch " splits into "branch" and an empty
        // word, so the override types nothing into the cleared field.
        const QStringList words = command.split(' ');
        if (words[0] == "login") {
            session->logIn(words[1], words[2]);
        } else if (words[0] == "logout") {
            frmmenu->Logout1->trigger();
        } else if (words[0] == "close") {
            QVERIFY(frmmenu->windowHandle());
            frmmenu->windowHandle()->close(); // the way the window manager's button closes it
        } else if (words[0] == "password") {
            openGanti();
            fillIn(words[1], words[2], words[2]);
            QTest::mouseClick(frmganti->NxButton1, Qt::LeftButton);
        } else {
            frmmenu->PenarikanBungaDeposito1->trigger();
            frmadmin->RzEdit1->clear();
            QTest::keyClicks(frmadmin->RzEdit1, words[1]);
            frmadmin->close();
        }
        // No command may show an error, the refused ones included.
        QCOMPARE(session->dialogs.errors(), QStringList{});
        const QStringList written = trailAfter(before);
        QCOMPARE(written, rows);
        // Whoever comes to the workstation next must not find the password waiting.
        if (words[0] == "logout" || words[0] == "close") {
            QVERIFY(!frmmenu->isVisible());
            QCOMPARE(frmLogin->edpassword->text(), QString());
        }
        // Pieces of each password used here, matched without regard to case; "Baru12" also covers
        // Baru1 and Baru1234, so no password or part of one may appear in any row.
        for (const QString& password : {"Rahasia", "asir202", "redit01", "Baru12"})
            QVERIFY2(!written.join('\n').contains(password, Qt::CaseInsensitive),
                     qPrintable(written.join('\n')));
    }

    // Five wrong passwords in a row for one ID within 15 minutes lock it for 15 minutes from
    // the fifth, by the server's clock: each attempt "HH:mm ID password". `said` marks, per
    // attempt, whether the login said the ID is locked (L) or nothing (.).
    void lockout_data() {
        QTest::addColumn<QStringList>("attempts");
        QTest::addColumn<bool>("in"); // after the last attempt
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("refusals"); // of the trail, in order
        // Five different wrong passwords one minute apart; three of them are T01's own password in
        // the wrong case, cut short or with a character added.
        const QStringList fiveWrong{"16:01 T01 salah1", "16:02 T01 salah2", "16:03 T01 rahasia1",
                                    "16:04 T01 Rahasia", "16:05 T01 Rahasia12"};
        const QString five = "PASSWORD SALAH,PASSWORD SALAH,PASSWORD SALAH,PASSWORD SALAH,"
                             "PASSWORD SALAH";
        // Four wrong passwords, then the right one: no lock, and four refusals in the trail.
        QTest::newRow("four wrong, then the right one")
            << (fiveWrong.mid(0, 4) << "16:05 T01 Rahasia1") << true << "....."
            << "PASSWORD SALAH,PASSWORD SALAH,PASSWORD SALAH,PASSWORD SALAH";
        // "....LL": the fifth wrong attempt already shows the lock message, and the right password
        // a minute later is refused as TERKUNCI.
        QTest::newRow("five wrong: the right one waits")
            << (QStringList(fiveWrong) << "16:06 T01 Rahasia1") << false << "....LL"
            << five + ",TERKUNCI";
        // 16:19 is 14 minutes after the fifth wrong attempt at 16:05, so the lock still holds.
        QTest::newRow("a minute before the end") << (QStringList(fiveWrong) << "16:19 T01 Rahasia1")
                                                 << false << "....LL" << five + ",TERKUNCI";
        // At 16:20, 15 minutes after the fifth, the lock is over; the lock message was shown only
        // on the fifth attempt.
        QTest::newRow("fifteen minutes after the fifth")
            << (QStringList(fiveWrong) << "16:20 T01 Rahasia1") << true << "....L." << five;
        QTest::newRow("the ID typed in other case is the same ID")
            << (QStringList(fiveWrong) << "16:06 t01 Rahasia1") << false << "....LL"
            << five + ",TERKUNCI";
        QTest::newRow("another ID is not locked")
            << (QStringList(fiveWrong) << "16:06 T02 kasir202") << true << "....L." << five;
        // The first wrong attempt at 16:00 and the fifth at 16:15 are 15 minutes apart, not within
        // 15 minutes, so nothing locks.
        QTest::newRow("five wrong over more than 15 minutes")
            << QStringList{"16:00 T01 a", "16:05 T01 b", "16:10 T01 c",
                           "16:14 T01 d", "16:15 T01 e", "16:16 T01 Rahasia1"}
            << true << "......" << five;
        // The accepted login at 16:03 starts the count again: c, d and e make only three in a row.
        QTest::newRow("an accepted login between")
            << QStringList{"16:01 T01 a", "16:02 T01 b", "16:03 T01 Rahasia1", "16:04 T01 c",
                           "16:05 T01 d", "16:06 T01 e", "16:07 T01 Rahasia1"}
            << true << "......." << five;
        // From a at 15:40 to e at 16:04 is more than 15 minutes, so e does not lock. From b to f
        // (16:01 to 16:05) the five fall within the window and f locks. The trail then shows six
        // wrong passwords and one locked refusal.
        QTest::newRow("the sixth wrong one of a series")
            << QStringList{"15:40 T01 a", "16:01 T01 b", "16:02 T01 c",       "16:03 T01 d",
                           "16:04 T01 e", "16:05 T01 f", "16:06 T01 Rahasia1"}
            << false << ".....LL" << five + ",PASSWORD SALAH,TERKUNCI";
    }
    void lockout() {
        QFETCH(QStringList, attempts);
        QFETCH(bool, in);
        QFETCH(QString, said);
        QFETCH(QString, refusals);
        // Logs T01 out first, so the first attempt is a fresh login.
        frmmenu->LogoutExecute();
        session->db.exec("DELETE FROM jejakaudit"); // the fixture's own login is no attempt
        bool last = false;
        QTime before;
        for (int i = 0; i < attempts.size(); ++i) {
            const QStringList words = attempts[i].split(' ');
            const QTime at = QTime::fromString(words[0], "HH:mm");
            // The gap since the previous attempt, in whole minutes, is taken off the stored times;
            // for example, 16:05 then 16:19 takes 14 minutes off before the last attempt.
            if (i > 0)
                minutesPass(before.secsTo(at) / 60);
            before = at;
            session->dialogs.clear();
            last = session->logIn(words[1], words[2]);
            // The expected lock text is worked out at that moment, from the server's row.
            QCOMPARE(session->dialogs.messages(),
                     said[i] == 'L' ? QStringList{lockedMessage()} : QStringList{});
            QCOMPARE(session->dialogs.errors(), QStringList{});
        }
        QCOMPARE(last, in);
        QStringList refused;
        // The objek of each refused login, in id order: the reason, such as PASSWORD SALAH or
        // TERKUNCI.
        for (const QSqlRecord& row : session->db.records(
                 "SELECT objek FROM jejakaudit WHERE aksi = 'LOGIN DITOLAK' ORDER BY id"))
            refused << row.value(0).toString();
        QCOMPARE(refused.join(','), refusals);
        // A refusal keeps the desk's consolidation right off, as a wrong password does.
        if (!in)
            QVERIFY(!frmmenu->RzToolButton2->isEnabled());
    }

    // KONSOLIDASI > "Jejak Audit" shows today's trail, the desk's own access in it; "Tampilkan"
    // picks out the refused logins.
    void trailWindowFromTheMenu() {
        // With init's login, T01's logout before the T02 attempt, the refused T02 login and this
        // login, the window lists four rows.
        QVERIFY(!session->logIn("T02", "salah"));
        QVERIFY(session->logIn("T01", "Rahasia1"));
        frmmenu->JejakAudit1->trigger();
        // The trail window is the only modal window the action opens.
        QCOMPARE(session->host.modal, QList<QWidget*>{frmjejakaudit});
        const QAbstractItemModel* model = frmjejakaudit->cxGrid1->model();
        auto shown = [model] {
            QStringList rows;
            for (int row = 0; row < model->rowCount(); ++row)
                rows << model->index(row, 2).data().toString() + ' ' +
                            model->index(row, 5).data().toString();
            return rows;
        };
        QCOMPARE(shown(),
                 (QStringList{"T01 LOGIN", "T01 LOGOUT", "T02 LOGIN DITOLAK", "T01 LOGIN"}));
        // The third entry of the "Tampilkan" choice keeps only the refused logins.
        frmjejakaudit->cbtampil->setCurrentIndex(2);
        QCOMPARE(shown(), QStringList{"T02 LOGIN DITOLAK"});
        frmjejakaudit->cbtampil->setCurrentIndex(0);
        QCOMPARE(session->dialogs.errors(), QStringList{});
    }

    // A filter and a sort left by one user are gone for the next: the list is whole again,
    // and while a filter is active the footer says so.
    void nextUserStartsFromTheWholeList() {
        frmmenu->JejakAudit1->trigger();
        GroupingGrid* grid = frmjejakaudit->cxGrid1;
        const int all = grid->model()->rowCount();
        QVERIFY(all > 0);
        QVERIFY(!grid->isFiltered());
        // A filter of aksi to LOGOUT and a descending sort, as one user might leave them.
        grid->setFilter("aksi", "LOGOUT");
        grid->sortBy("aksi", Qt::DescendingOrder);
        QVERIFY(grid->isFiltered());
        QVERIFY(grid->model()->rowCount() < all);
        // An active filter shows a text box inside the grid.
        QVERIFY(grid->findChild<QLineEdit*>() != nullptr);
        frmjejakaudit->hide();
        // The window is hidden, not destroyed, so the same grid object must drop its filter and
        // sort at the next opening.
        QVERIFY(session->logIn("T01", "Rahasia1"));
        frmmenu->JejakAudit1->trigger();
        QVERIFY(!grid->isFiltered());
        QCOMPARE(grid->model()->rowCount(), all + 2); // this logout and login
        // -1 means no column is sorted.
        QCOMPARE(grid->view()->header()->sortIndicatorSection(), -1);
        for (const QLineEdit* filter : grid->findChildren<QLineEdit*>())
            QCOMPARE(filter->text(), QString());
    }

    // A dishonest teller with the workstation's account and a MySQL client of his own. Each
    // step is "CODE statement": the server's error number (0: it runs); "2:" runs it on a
    // second connection of the same account, "admin:" as the database's administrator. Judged
    // by the data afterwards: T01's stored password, the trail's rows and T01's counted wrong
    // passwords.
    void attacksAsTheWorkstationAccount_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after");
        // The untouched data reads: password Rahasia1, no trail rows and no wrong passwords
        // counted.
        const QString untouched = "Rahasia1 0 0";
        // A real login through the routine, with its expected code 0 in front.
        const QString logIn = "0 CALL tab_masuk('T01', 'Rahasia1', 'ws', '101', 0)";
        const QString wrong = "CALL tab_masuk('T01', 'salah', 'ws', '101', 0)";
        const QString catat = "CALL tab_catat('CETAK LAPORAN', 'Laporan', '')";
        // 1143 and 1142 are the server's refusals of a column and of a table the account may not
        // use; the 45000-range numbers are the routines' own refusals, each row naming the case it
        // stands for.
        QTest::newRow("read the passwords")
            << QStringList{"1143 SELECT password FROM petugas"} << untouched;
        // SELECT * asks for every column, the password included, and is refused for the whole
        // table.
        QTest::newRow("every column of the staff")
            << QStringList{"1142 SELECT * FROM petugas"} << untouched;
        QTest::newRow("a password guessed in a condition")
            << QStringList{"1143 SELECT petugasid FROM petugas WHERE password = 'Rahasia1'"}
            << untouched;
        QTest::newRow("another's password set")
            << QStringList{"1142 UPDATE petugas SET password = 'x' WHERE petugasid = 'T01'"}
            << untouched;
        QTest::newRow("a trail row in another's name")
            << QStringList{"1142 INSERT INTO jejakaudit (petugasid, aksi) VALUES ('T01', "
                           "'LOGIN')"}
            << untouched;
        QTest::newRow("the trail read or held")
            << QStringList{"1142 SELECT COUNT(*) FROM jejakaudit",
                           "1142 SELECT id FROM jejakaudit FOR UPDATE"}
            << untouched;
        QTest::newRow("the sessions and the lockout")
            << QStringList{"1142 SELECT * FROM sesimasuk", "1142 SELECT * FROM kuncimasuk",
                           "1142 INSERT INTO sesimasuk (node) VALUES ('x')",
                           "1142 DELETE FROM kuncimasuk"}
            << untouched;
        // A temporary table of the same name would hide the real petugas for that session; the
        // account may not make one, so the refusal is 1044.
        QTest::newRow("a temporary table named like the staff")
            << QStringList{"1044 CREATE TEMPORARY TABLE petugas (petugasid VARCHAR(10), "
                           "password VARCHAR(50), bagian VARCHAR(30), konsolidasi VARCHAR(10), "
                           "nama VARCHAR(60))"}
            << untouched;
        // Each of these routines, called before any login, is refused with the same code.
        QTest::newRow("routines without a login")
            << QStringList{"45007 " + catat, "45007 CALL tab_ganti_password('Rahasia1', 'Baru123')",
                           "45007 CALL tab_ganti_cabang('201')",
                           "45007 CALL tab_jejak_audit(CURDATE(), CURDATE(), '')"}
            << untouched;
        // Inside an open transaction the login routine is refused with 45006 and records nothing,
        // so the rollback has nothing to take back.
        QTest::newRow("refusals taken back by a rollback")
            << QStringList{"0 START TRANSACTION", "45006 " + wrong, "45006 " + wrong,
                           "45006 " + wrong, "0 ROLLBACK"}
            << untouched;
        // With autocommit off, a plain read opens a transaction, and the login routine is refused
        // just the same.
        QTest::newRow("a transaction opened by a read, autocommit off")
            << QStringList{"0 SET autocommit = 0", "0 SELECT COUNT(*) FROM pin", "45006 " + wrong,
                           "0 ROLLBACK"}
            << untouched;
        // After a real login (one trail row), writing a LOGIN or LOGIN DITOLAK row through
        // tab_catat is refused.
        QTest::newRow("an access row written by hand")
            << QStringList{logIn, "45012 CALL tab_catat('LOGIN', 'x', '')",
                           "45012 CALL tab_catat('LOGIN DITOLAK', 'PASSWORD SALAH', '')"}
            << "Rahasia1 1 0";
        // The logout adds its row, making two, and ends the session, so tab_catat is then refused.
        QTest::newRow("the session after logout")
            << QStringList{logIn, "0 CALL tab_keluar()", "45007 " + catat} << "Rahasia1 2 0";
        // A failed login after a good one also ends that session: two rows, and one wrong password
        // counted.
        QTest::newRow("the session after a failed login")
            << QStringList{logIn, "45002 " + wrong, "45007 " + catat} << "Rahasia1 2 1";
        // The session belongs to its own connection; a second connection of the same account has
        // none.
        QTest::newRow("the session of another connection")
            << QStringList{logIn, "2:45007 " + catat} << "Rahasia1 1 0";
        // Moving mulai back makes the session older than its start is allowed to be, so it is no
        // longer taken.
        QTest::newRow("the session from before a restart of the server")
            << QStringList{logIn, "admin:0 UPDATE sesimasuk SET mulai = mulai - 60",
                           "45007 " + catat}
            << "Rahasia1 1 0";
        // The session row names the node and account it was made on; once the administrator
        // changes either, it no longer matches.
        QTest::newRow("the session of another node")
            << QStringList{logIn, "admin:0 UPDATE sesimasuk SET node = 'lain:3306'",
                           "45007 " + catat}
            << "Rahasia1 1 0";
        QTest::newRow("the session of another account")
            << QStringList{logIn, "admin:0 UPDATE sesimasuk SET akun = 'lain@localhost'",
                           "45007 " + catat}
            << "Rahasia1 1 0";
        // The first four wrong passwords get 45002 and the fifth gets 45003, the lock.
        const QStringList fiveWrong{"45002 " + wrong, "45002 " + wrong, "45002 " + wrong,
                                    "45002 " + wrong, "45003 " + wrong};
        // Moving the session's timestamp two hours ahead and changing its time zone does not end
        // the lock. The right password still gets 45003, leaving six trail rows and five wrong
        // passwords.
        QTest::newRow("the lockout outrun by the session's clock")
            << (QStringList(fiveWrong) << "0 SET timestamp = UNIX_TIMESTAMP() + 7200"
                                       << "0 SET time_zone = '+13:00'"
                                       << "45003 CALL tab_masuk('T01', 'Rahasia1', 'ws', '101', 0)")
            << "Rahasia1 6 5";
        // A session clock set to the first second of the epoch stops neither the login nor the
        // trail row.
        QTest::newRow("the session's clock before the server started")
            << QStringList{"0 SET timestamp = 1", logIn, "0 " + catat} << "Rahasia1 2 0";
        // The routine works on the logged-in staff member, T02 here, and Rahasia1 is not T02's old
        // password, so T01's row is untouched.
        QTest::newRow("another's password changed with one's own session")
            << QStringList{"0 CALL tab_masuk('T02', 'kasir202', 'ws', '101', 0)",
                           "45008 CALL tab_ganti_password('Rahasia1', 'Baru123')"}
            << "Rahasia1 2 0";
        // Wrong old passwords count toward the lockout just as wrong logins do. The fifth locks,
        // and after it even the right old password and a login are refused: seven trail rows, five
        // wrong passwords.
        QTest::newRow("the old password guessed")
            << QStringList{logIn,
                           "45008 CALL tab_ganti_password('a', 'Baru123')",
                           "45008 CALL tab_ganti_password('b', 'Baru123')",
                           "45008 CALL tab_ganti_password('c', 'Baru123')",
                           "45008 CALL tab_ganti_password('d', 'Baru123')",
                           "45003 CALL tab_ganti_password('e', 'Baru123')",
                           "45003 CALL tab_ganti_password('Rahasia1', 'Baru123')",
                           "45003 CALL tab_masuk('T01', 'Rahasia1', 'ws', '101', 0)"}
            << "Rahasia1 7 5";
        // The routine keeps the six-character minimum itself, not only the window.
        QTest::newRow("a short password stored by hand")
            << QStringList{logIn, "45009 CALL tab_ganti_password('Rahasia1', 'abc')"}
            << "Rahasia1 1 0";
        // T02 lacks the consolidation right, so the branch override and the trail are both
        // refused.
        QTest::newRow("the consolidation commands without the right")
            << QStringList{"0 CALL tab_masuk('T02', 'kasir202', 'ws', '101', 0)",
                           "45010 CALL tab_ganti_cabang('201')",
                           "45010 CALL tab_jejak_audit(CURDATE(), CURDATE(), '')"}
            << "Rahasia1 1 0";
    }
    void attacksAsTheWorkstationAccount() {
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        frmmenu->LogoutExecute();
        session->db.exec("DELETE FROM jejakaudit"); // the fixture's own login and logout
        // An empty result means every step met the code written in front of it.
        QCOMPARE(fixture::attack(session->db, steps), QString());
        // Joins T01's password, the trail's row count and how many of salah1 to salah5 are set (0
        // when T01 has no lockout row), for example "Rahasia1 6 5".
        QCOMPARE(session->db
                     .scalar("SELECT CONCAT_WS(' ', (SELECT password FROM petugas WHERE petugasid "
                             "= 'T01'), (SELECT COUNT(*) FROM jejakaudit), IFNULL((SELECT "
                             "(salah1 IS NOT NULL) + (salah2 IS NOT NULL) + (salah3 IS NOT NULL) "
                             "+ (salah4 IS NOT NULL) + (salah5 IS NOT NULL) FROM kuncimasuk "
                             "WHERE petugasid = 'T01'), 0))")
                     .toString(),
                 after);
    }

    // Another session of the workstation's account holds locks on every table it can read:
    // the lockout holds all the same, the fifth wrong password locks and the right one is then
    // refused.
    void lockoutHoldsUnderLocks() {
        frmmenu->LogoutExecute();
        QStringList locks;
        // Every table the account can read is locked FOR UPDATE; for petugas, only the columns it
        // may read.
        for (const QString& table : {"pin", "tabungan", "trantab", "protab", "perkiraan", "rekkas",
                                     "refak", "aplikasibunga", "postingharian", "posisibuku"})
            locks << QString("SELECT * FROM %1 FOR UPDATE").arg(table);
        locks << "SELECT petugasid, nama, bagian, konsolidasi FROM petugas FOR UPDATE";
        // begun is set once the other connection holds its locks, and waiting on it keeps the
        // logins below from running before the locks are there.
        std::promise<void> begun;
        std::thread other = fixture::otherWorkstation(locks, 4000, begun);
        begun.get_future().wait();
        // The locks are there: the administrator's own lock on the staff row cannot be had.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 session->db.exec("SELECT petugasid FROM petugas WHERE petugasid "
                                                  "= 'T01' FOR UPDATE NOWAIT"));
        session->dialogs.clear();
        // Five wrong passwords, then the right one: the fifth and the sixth attempt each show the
        // lock message.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!session->logIn("T01", "salah"));
        QVERIFY(!session->logIn("T01", "Rahasia1"));
        QCOMPARE(session->dialogs.messages(), (QStringList{lockedMessage(), lockedMessage()}));
        QCOMPARE(session->dialogs.errors(), QStringList{});
        // Waits for the other thread to end and let go of its locks before the next test.
        other.join();
    }

    // A refusal that cannot be recorded (the lockout's row held past the wait) refuses the
    // login, the right password too, and writes nothing; once the row is free the login goes.
    void loginRefusedWhenTheRefusalCannotBeRecorded() {
        frmmenu->LogoutExecute();
        session->db.exec("DELETE FROM jejakaudit");
        // A one-second lock wait on the desk's connection, so the login gives up quickly on the
        // held row.
        Connection::instance().exec("SET SESSION innodb_lock_wait_timeout = 1");
        // The test's own connection holds T01's lockout row in an open transaction until the
        // rollback below.
        session->db.exec("START TRANSACTION");
        session->db.exec("SELECT * FROM kuncimasuk WHERE petugasid = 'T01' FOR UPDATE");
        session->dialogs.clear();
        QVERIFY(!session->logIn("T01", "salah"));
        QVERIFY(!session->logIn("T01", "Rahasia1"));
        session->db.exec("ROLLBACK");
        const QString busy = "Server sedang sibuk, silakan coba lagi.";
        // Both logins say the server is busy instead of judging the password.
        QCOMPARE(session->dialogs.messages(), (QStringList{busy, busy}));
        QCOMPARE(session->db.count("jejakaudit"), 0);
        // salah1 is still NULL: the wrong password went unrecorded.
        QCOMPARE(session->db.scalar("SELECT salah1 IS NULL FROM kuncimasuk").toInt(), 1);
        QVERIFY(session->logIn("T01", "Rahasia1"));
        // Put back to the server default so later tests wait as usual.
        Connection::instance().exec("SET SESSION innodb_lock_wait_timeout = DEFAULT");
    }

    // The link is cut (or the server restarted): the command that meets the cut says so, and
    // the connection made afresh for the next one logs in again from what the desk holds,
    // without asking; the trail says so. A session the server dropped while the link stayed
    // is no session: the command is refused and the user is told to log in again.
    void sessionAfterTheLinkWasCut() {
        const int before = lastTrailId();
        // The test's connection ends the desk's connection by its ID, as a cut link would end it.
        session->db.exec("KILL " + Connection::instance().firstRow("SELECT CONNECTION_ID()")[0]);
        auto override = [](const QString& branch) {
            frmmenu->PenarikanBungaDeposito1->trigger();
            frmadmin->RzEdit1->setText(branch);
            frmadmin->close();
        };
        // The first command after the kill meets the dead link: one error, and the branch stays
        // 101.
        override("301");
        QCOMPARE(session->dialogs.errors().size(), 1);
        QCOMPARE(LoginContext::instance().branch(), QString("101"));
        session->dialogs.clear();
        // The next command runs on a new connection that logs in again without asking; the trail
        // shows that login marked "sambung ulang", then the override.
        override("201");
        QCOMPARE(session->dialogs.errors(), QStringList{});
        QCOMPARE(LoginContext::instance().branch(), QString("201"));
        QCOMPARE(trailAfter(before),
                 (QStringList{"LOGIN|T01|101|Ani Lestari|konsolidasi, sambung ulang",
                              "REMOTE CABANG|T01|201|cabang|101 -> 201"}));

        // Every session is deleted while the connection stays, so the server no longer knows the
        // login: the command is refused with the log-in-again message and the branch stays 201.
        session->db.exec("DELETE FROM sesimasuk");
        override("301");
        QCOMPARE(session->dialogs.errors(),
                 QStringList{"Sesi login di server tidak ada. Silakan Logout lalu login kembali."});
        QCOMPARE(LoginContext::instance().branch(), QString("201"));
    }

    // A bank's database without the client's own tables or routines. Without what the login
    // routine needs nobody logs in; without the rest the login names what is missing. Either
    // way the message names the scripts, and upgrade.sql and routines.sql (each a second time
    // changing nothing) and grants.sql bring the database back to what the suite's has: the
    // login is quiet and the posting claims its day again.
    void ownObjectsMissing_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("in");
        QTest::addColumn<QStringList>("named");
        // named lists only the names the message is checked for; the message may name more.
        QTest::newRow("every table")
            << QStringList{"TABLE aplikasibunga", "TABLE postingharian", "TABLE jejakaudit",
                           "TABLE posisibuku",    "TABLE sesimasuk",     "TABLE kuncimasuk"}
            << false << QStringList{"aplikasibunga", "postingharian", "posisibuku"};
        QTest::newRow("the login's lockout")
            << QStringList{"TABLE kuncimasuk"} << false << QStringList{"kuncimasuk"};
        QTest::newRow("the login routine")
            << QStringList{"PROCEDURE tab_masuk"} << false << QStringList{"tab_masuk"};
        // Without the trail's routine or the posting's table the login still goes through, with
        // one error naming what is missing.
        QTest::newRow("the trail's routine")
            << QStringList{"PROCEDURE tab_catat"} << true << QStringList{"tab_catat"};
        QTest::newRow("the posting's claim")
            << QStringList{"TABLE postingharian"} << true << QStringList{"postingharian"};
    }
    void ownObjectsMissing() {
        QFETCH(QStringList, dropped);
        QFETCH(bool, in);
        QFETCH(QStringList, named);
        // The design as the suite set it up, to compare with once the scripts have run.
        const QString suites = schema();
        frmmenu->LogoutExecute(); // while the trail is there to take the logout
        for (const QString& object : dropped)
            session->db.exec("DROP " + object);
        session->dialogs.clear();
        QCOMPARE(session->logIn("T01", "Rahasia1"), in);
        // Exactly one error either way, whether the login goes through or not.
        QCOMPARE(session->dialogs.errors().size(), 1);
        const QString text = session->dialogs.errors().first();
        for (const QString& script : {"upgrade.sql", "routines.sql", "grants.sql"})
            QVERIFY2(text.contains(script), qPrintable(text));
        for (const QString& name : named)
            QVERIFY2(text.contains(name), qPrintable(text));

        session->db.runScript("upgrade.sql");
        session->db.runScript("routines.sql");
        // Running both scripts a second time must leave the design as the first run left it.
        const QString once = schema();
        session->db.runScript("upgrade.sql");
        session->db.runScript("routines.sql");
        QCOMPARE(schema(), once);
        session->db.runScript("grants.sql");
        // grants.sql brings back the account's rights, so the whole design matches the suite's
        // again.
        QCOMPARE(schema(), suites);
        session->dialogs.clear();
        QVERIFY(session->logIn("T01", "Rahasia1"));
        QCOMPARE(session->dialogs.errors(), QStringList{});
        // Cancels and then runs the posting; its claim of the day lands as the one row of
        // postingharian.
        frmrekaptab->batalExecute();
        frmrekaptab->PostExecute();
        QCOMPARE(session->dialogs.messages(), QStringList{"Proses Posting Berhasil ...."});
        QCOMPARE(session->db.count("postingharian"), 1);
        frmrekaptab->hide();
    }
};

// Runs the slots as a test program with a QApplication; the included moc file supplies the
// Q_OBJECT code of the class above.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
