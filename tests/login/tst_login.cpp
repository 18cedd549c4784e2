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
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QSysInfo>
#include <QTest>
#include <QWindow>
#include <memory>

namespace {

const QString wrongOld = "Password Lama Anda tidak benar....";
const QString differ = "Password Baru Anda Tidak Sama ...";
const QString tooShort = "Password minimal 6 (enam) karakter ....";
const QString changed =
    "Password anda berhasil diganti, silakan Logout dan login kembali untuk mengaktifkannya ....";
const QString notChanged = "Password anda gagal diganti, User ID tidak ditemukan ....";

void fillIn(const QString& old, const QString& fresh, const QString& again) {
    frmganti->edpassword->setText(old);
    frmganti->edpassbaru->setText(fresh);
    frmganti->edrepassbaru->setText(again);
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<DeskSession> session;

    // Every table, view and trigger of the test database as the server would make it again.
    QString schema() {
        QStringList out;
        for (const QSqlRecord& row : session->db.records("SHOW FULL TABLES")) {
            const QString name = row.value(0).toString();
            out << session->db.records("SHOW CREATE TABLE " + name).first().value(1).toString();
        }
        for (const QSqlRecord& row : session->db.records("SHOW TRIGGERS"))
            out << row.value(0).toString() + ' ' + row.value(3).toString();
        // What the client's account may do.
        for (const QSqlRecord& row : session->db.records(
                 "SELECT Table_name, Column_name, Column_priv FROM mysql.columns_priv WHERE Db = "
                 "DATABASE() ORDER BY 1, 2"))
            out << row.value(0).toString() + '.' + row.value(1).toString() + ' ' +
                       row.value(2).toString();
        for (const QSqlRecord& row : session->db.records(
                 "SELECT Table_name, Table_priv FROM mysql.tables_priv WHERE Db = DATABASE() "
                 "ORDER BY 1"))
            out << row.value(0).toString() + ' ' + row.value(1).toString();
        // AUTO_INCREMENT counters are no part of the design.
        return out.join('\n').replace(QRegularExpression(" AUTO_INCREMENT=\\d+"), QString());
    }
    // The trail rows after id `after`: action, staff ID, branch, object and details.
    QStringList trailAfter(int after) {
        QStringList rows;
        for (const QSqlRecord& row : session->db.records(
                 QString("SELECT CONCAT_WS('|', aksi, petugasid, IFNULL(cabang, ''), "
                         "IFNULL(objek, ''), IFNULL(rincian, '')), workstation FROM jejakaudit "
                         "WHERE id > %1 ORDER BY id")
                     .arg(after))) {
            rows << row.value(0).toString();
            if (row.value(1).toString() != QSysInfo::machineHostName())
                rows << "workstation " + row.value(1).toString();
        }
        return rows;
    }
    int lastTrailId() {
        return session->db.scalar("SELECT IFNULL(MAX(id), 0) FROM jejakaudit").toInt();
    }
    // The server's clock of the program's connection, at a time of a fixed day; empty: the
    // server's own again.
    void serverTimeAt(const QString& time) {
        QSqlQuery q(Connection::instance().database());
        QVERIFY(q.exec(time.isEmpty()
                           ? QString("SET timestamp = DEFAULT")
                           : "SET timestamp = UNIX_TIMESTAMP('2026-01-05 " + time + ":00')"));
    }
    QString stored(const QString& id) {
        return session->db.scalar("SELECT password FROM petugas WHERE petugasid='" + id + "'")
            .toString();
    }
    void openGanti() {
        frmmenu->GantiPassword1->trigger();
        QCOMPARE(session->host.modal.last(), frmganti);
        QApplication::setActiveWindow(frmganti);
        QVERIFY(QTest::qWaitForWindowActive(frmganti));
    }
    void expectReset() {
        QCOMPARE(frmganti->eduserid->text(), LoginContext::instance().userId());
        QVERIFY(frmganti->edpassword->text().isEmpty());
        QVERIFY(frmganti->edpassbaru->text().isEmpty());
        QVERIFY(frmganti->edrepassbaru->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), frmganti->edpassword);
    }

  private slots:
    void initTestCase() {
        session = std::make_unique<DeskSession>("login");
        QVERIFY(QTest::qWaitForWindowExposed(frmLogin));
    }
    void cleanupTestCase() { session.reset(); }
    void init() {
        session->db.reset();
        fixture::staff(session->db, "T01", "Rahasia1", "TABUNGAN", "YA", "Ani Lestari");
        fixture::staff(session->db, "T02", "kasir202", "TABUNGAN", "TIDAK", "Budi Santoso");
        QVERIFY(session->logIn("T01", "Rahasia1"));
        session->dialogs.clear();
        session->host.modal.clear();
    }
    void cleanup() {
        serverTimeAt(QString());
        frmganti->hide();
        frmadmin->hide();
        frmInfoS->hide();
        frmjejakaudit->hide();
    }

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
        QCOMPARE(session->host.modal.size(), 1);
        QCOMPARE(session->host.modal.first()->objectName(), window);
    }

    void passwordChange_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("wrong old password") << "salah"
                                            << "Baru123"
                                            << "Baru123" << wrongOld << "Rahasia1";
        QTest::newRow("old password in other case") << "rahasia1"
                                                    << "Baru123"
                                                    << "Baru123" << wrongOld << "Rahasia1";
        QTest::newRow("new passwords differ") << "Rahasia1"
                                              << "Baru123"
                                              << "Baru124" << differ << "Rahasia1";
        QTest::newRow("five characters") << "Rahasia1"
                                         << "Baru1"
                                         << "Baru1" << tooShort << "Rahasia1";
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
        QTest::newRow("quote and backslash") << "Rahasia1"
                                             << "O'Ne\\il\"x"
                                             << "O'Ne\\il\"x" << changed << "O'Ne\\il\"x";
    }
    void passwordChange() {
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, storedAfter);
        openGanti();
        fillIn(old, fresh, again);
        QTest::mouseClick(frmganti->NxButton1, Qt::LeftButton);
        QCOMPARE(session->dialogs.messages(), QStringList{message});
        QVERIFY(session->dialogs.errors().isEmpty());
        QCOMPARE(stored("T01"), storedAfter);
        expectReset();
        QVERIFY(frmganti->isVisible());
    }

    void newPasswordHoldsAtTheNextLogin() {
        const QString fresh = "O'Ne\\il\"x";
        openGanti();
        fillIn("Rahasia1", fresh, fresh);
        frmganti->NxButton1Click();
        QCOMPARE(session->dialogs.messages(), QStringList{changed});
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
        QTest::newRow("empty") << "" << false;
    }
    void oldPasswordTestedOnLeavingTheField() {
        QFETCH(QString, old);
        QFETCH(bool, accepted);
        openGanti();
        expectReset(); // the window starts reset, the focus in "Password Lama"
        frmganti->edpassbaru->setText("Baru123");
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
        QCOMPARE(stored("T01"), QString("Rahasia1"));
    }

    void closingIsNoLeavingOfTheField() {
        openGanti();
        QTest::mouseClick(frmganti->NxButton2, Qt::LeftButton); // "TUTUP", field empty
        QVERIFY(!frmganti->isVisible());
        openGanti();
        frmganti->close(); // the title bar's close button
        QVERIFY(!frmganti->isVisible());
        QVERIFY(session->dialogs.messages().isEmpty());
    }

    void userIdAsTypedAtLogin() {
        QVERIFY(session->logIn("t01", "Rahasia1")); // the server compares without letter case
        openGanti();
        QCOMPARE(frmganti->eduserid->text(), QString("t01"));
        fillIn("Rahasia1", "Baru123", "Baru123");
        frmganti->NxButton1Click();
        QCOMPARE(session->dialogs.messages(), QStringList{changed});
        QCOMPARE(stored("T01"), QString("Baru123"));
        QCOMPARE(stored("T02"), QString("kasir202"));
    }

    void secondChangeNeedsTheLoginPassword() {
        openGanti();
        fillIn("Rahasia1", "Baru123", "Baru123");
        frmganti->NxButton1Click();
        fillIn("Baru123", "Ketiga3", "Ketiga3");
        frmganti->NxButton1Click();
        QCOMPARE(stored("T01"), QString("Baru123"));
        fillIn("Rahasia1", "Ketiga3", "Ketiga3");
        frmganti->NxButton1Click();
        QCOMPARE(session->dialogs.messages(), (QStringList{changed, wrongOld, changed}));
        QCOMPARE(stored("T01"), QString("Ketiga3"));
    }

    // The staff ID removed since login: the update changes no row, and the window says so.
    void updateMatchingNoRowSaysItFailed() {
        session->db.exec("DELETE FROM petugas WHERE petugasid='T01'");
        openGanti();
        fillIn("Rahasia1", "Baru123", "Baru123");
        frmganti->NxButton1Click();
        QCOMPARE(session->dialogs.messages(), QStringList{notChanged});
        QVERIFY(session->dialogs.errors().isEmpty());
        expectReset();
        QCOMPARE(session->db.count("petugas"), 1);
        QCOMPARE(stored("T02"), QString("kasir202"));
    }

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

    void branchOverride_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("listed");
        const QStringList head{"P01=Rp 1.500.000", "=Rp 1.500.000"};
        const QStringList other{"P03=Rp 700.000", "=Rp 700.000"};
        QTest::newRow("unchanged") << false << "" << false << "101" << head;
        QTest::newRow("another branch") << true << "201" << false << "201" << other;
        QTest::newRow("closed by Escape") << true << "201" << true << "201" << other;
        QTest::newRow("empty") << true << "" << false << "" << QStringList{};
        QTest::newRow("unknown digits") << true << "999" << false << "999" << QStringList{};
        QTest::newRow("letters") << true << "abc" << false << "abc" << QStringList{};
        QTest::newRow("blanks kept") << true << " 201" << false << " 201" << QStringList{};
        QTest::newRow("quote") << true << "2'01" << false << "2'01" << QStringList{};
    }
    void branchOverride() {
        QFETCH(bool, edit);
        QFETCH(QString, typed);
        QFETCH(bool, byEscape);
        QFETCH(QString, branch);
        QFETCH(QStringList, listed);
        session->db.exec("INSERT INTO tabungan (rekening, Cabang, ProdukID, saldo) VALUES "
                         "('1010001','101','P01',1000000), ('1010002','101','P01',500000), "
                         "('2010001','201','P03',700000)");
        frmmenu->PenarikanBungaDeposito1->trigger();
        QCOMPARE(frmadmin->RzEdit1->text(), QString("101"));
        if (edit) {
            frmadmin->RzEdit1->clear();
            QTest::keyClicks(frmadmin->RzEdit1, typed);
        }
        if (byEscape)
            QTest::keyClick(frmadmin->RzEdit1, Qt::Key_Escape);
        else
            frmadmin->close();
        QVERIFY(!frmadmin->isVisible());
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
            QApplication::setFont(large);
        }
        Tfrmadmin window;
        QApplication::setFont(usual);
        QFont titleFont = window.font();
        titleFont.setBold(true);
        const int title = QFontMetrics(titleFont).horizontalAdvance("ADMINISTRATOR TABUNGAN");
        QVERIFY2(window.width() >
                     title + 2 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight),
                 qPrintable(QString("%1 wide for a title of %2").arg(window.width()).arg(title)));
        QVERIFY(window.width() >= 277);
        QVERIFY(window.height() >= 80);
        window.show();
        for (QWidget* control : std::initializer_list<QWidget*>{window.Label1, window.RzEdit1}) {
            QVERIFY(window.rect().contains(control->geometry()));
            QVERIFY(control->width() >= control->minimumSizeHint().width());
        }
        QVERIFY(window.Label1->width() >=
                window.Label1->fontMetrics().horizontalAdvance(window.Label1->text()));
        QVERIFY(!window.Label1->geometry().intersects(window.RzEdit1->geometry()));
        window.hide();
    }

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
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("login") << "login T02 kasir202"
                               << QStringList{"LOGOUT|T01|101|Ani Lestari|",
                                              "LOGIN|T02|101|Budi Santoso|"};
        QTest::newRow("login with the consolidation right")
            << "login t01 Rahasia1"
            << QStringList{"LOGOUT|T01|101|Ani Lestari|", "LOGIN|t01|101|Ani Lestari|konsolidasi"};
        QTest::newRow("unknown ID") << "login X'9 Rahasia1"
                                    << QStringList{"LOGOUT|T01|101|Ani Lestari|",
                                                   "LOGIN DITOLAK|X'9||USER ID TIDAK DITEMUKAN|"};
        // Longer than the trail's column: cut to its 30 characters, the row written all the same.
        const QString id40 = "ID" + QString(37, QChar(0x00e9)) + "Z";
        QTest::newRow("unknown ID of 40 characters")
            << "login " + id40 + " x"
            << QStringList{"LOGOUT|T01|101|Ani Lestari|",
                           "LOGIN DITOLAK|" + id40.left(30) + "||USER ID TIDAK DITEMUKAN|"};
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
        QTest::newRow("password change refused") << "password Rahasia1 Baru1" << QStringList{};
        QTest::newRow("wrong old password") << "password Rahasia2 Baru1234" << QStringList{};
        QTest::newRow("branch override")
            << "branch 201" << QStringList{"REMOTE CABANG|T01|201|cabang|101 -> 201"};
        QTest::newRow("branch override emptied")
            << "branch " << QStringList{"REMOTE CABANG|T01||cabang|101 -> "};
        QTest::newRow("branch override of 11 characters")
            << "branch 201-lainnya"
            << QStringList{"REMOTE CABANG|T01|201-lainny|cabang|101 -> 201-lainnya"};
        QTest::newRow("branch kept") << "branch 101" << QStringList{};
    }
    void accessTrail() {
        QFETCH(QString, command);
        QFETCH(QStringList, rows);
        fixture::staff(session->db, "K01", "kredit01", "KREDIT", "TIDAK", "Citra Dewi");
        const int before = lastTrailId();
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
        QCOMPARE(session->dialogs.errors(), QStringList{});
        const QStringList written = trailAfter(before);
        QCOMPARE(written, rows);
        // Whoever comes to the workstation next must not find the password waiting.
        if (words[0] == "logout" || words[0] == "close") {
            QVERIFY(!frmmenu->isVisible());
            QCOMPARE(frmLogin->edpassword->text(), QString());
        }
        for (const QString& password : {"Rahasia", "asir202", "redit01", "Baru12"})
            QVERIFY2(!written.join('\n').contains(password, Qt::CaseInsensitive),
                     qPrintable(written.join('\n')));
    }

    // Five wrong passwords in a row for one ID within 15 minutes lock it for 15 minutes from
    // the fifth, by the server's clock: each attempt "HH:mm ID password".
    void lockout_data() {
        QTest::addColumn<QStringList>("attempts");
        QTest::addColumn<bool>("in"); // after the last attempt
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("refusals"); // of the trail, in order
        const QString locked = "User ID ini terkunci sampai 16:20 karena 5 kali salah password "
                               "berturut-turut. Silakan coba lagi setelah itu ....";
        const QStringList fiveWrong{"16:01 T01 salah1", "16:02 T01 salah2", "16:03 T01 rahasia1",
                                    "16:04 T01 Rahasia", "16:05 T01 Rahasia12"};
        const QString five = "PASSWORD SALAH,PASSWORD SALAH,PASSWORD SALAH,PASSWORD SALAH,"
                             "PASSWORD SALAH";
        QTest::newRow("four wrong, then the right one")
            << (fiveWrong.mid(0, 4) << "16:05 T01 Rahasia1") << true << QStringList{}
            << "PASSWORD SALAH,PASSWORD SALAH,PASSWORD SALAH,PASSWORD SALAH";
        QTest::newRow("five wrong: the right one waits")
            << (QStringList(fiveWrong) << "16:06 T01 Rahasia1") << false
            << QStringList{locked, locked} << five + ",TERKUNCI";
        QTest::newRow("a minute before the end")
            << (QStringList(fiveWrong) << "16:19 T01 Rahasia1") << false
            << QStringList{locked, locked} << five + ",TERKUNCI";
        QTest::newRow("fifteen minutes after the fifth")
            << (QStringList(fiveWrong) << "16:20 T01 Rahasia1") << true << QStringList{locked}
            << five;
        QTest::newRow("the ID typed in other case is the same ID")
            << (QStringList(fiveWrong) << "16:06 t01 Rahasia1") << false
            << QStringList{locked, locked} << five + ",TERKUNCI";
        QTest::newRow("another ID is not locked")
            << (QStringList(fiveWrong) << "16:06 T02 kasir202") << true << QStringList{locked}
            << five;
        QTest::newRow("five wrong over more than 15 minutes")
            << QStringList{"16:00 T01 a", "16:05 T01 b", "16:10 T01 c",
                           "16:14 T01 d", "16:15 T01 e", "16:16 T01 Rahasia1"}
            << true << QStringList{} << five;
        QTest::newRow("an accepted login between")
            << QStringList{"16:01 T01 a", "16:02 T01 b", "16:03 T01 Rahasia1", "16:04 T01 c",
                           "16:05 T01 d", "16:06 T01 e", "16:07 T01 Rahasia1"}
            << true << QStringList{} << five;
        QTest::newRow("the sixth wrong one of a series")
            << QStringList{"15:40 T01 a", "16:01 T01 b", "16:02 T01 c",       "16:03 T01 d",
                           "16:04 T01 e", "16:05 T01 f", "16:06 T01 Rahasia1"}
            << false << QStringList{locked, locked} << five + ",PASSWORD SALAH,TERKUNCI";
    }
    void lockout() {
        QFETCH(QStringList, attempts);
        QFETCH(bool, in);
        QFETCH(QStringList, messages);
        QFETCH(QString, refusals);
        frmmenu->LogoutExecute();
        session->db.exec("DELETE FROM jejakaudit"); // the fixture's own login is no attempt
        session->dialogs.clear();
        bool last = false;
        for (const QString& attempt : attempts) {
            const QStringList words = attempt.split(' ');
            serverTimeAt(words[0]);
            last = session->logIn(words[1], words[2]);
        }
        QCOMPARE(last, in);
        QCOMPARE(session->dialogs.messages(), messages);
        QCOMPARE(session->dialogs.errors(), QStringList{});
        QStringList refused;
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
        QVERIFY(!session->logIn("T02", "salah"));
        QVERIFY(session->logIn("T01", "Rahasia1"));
        frmmenu->JejakAudit1->trigger();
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
        frmjejakaudit->cbtampil->setCurrentIndex(2);
        QCOMPARE(shown(), QStringList{"T02 LOGIN DITOLAK"});
        frmjejakaudit->cbtampil->setCurrentIndex(0);
        QCOMPARE(session->dialogs.errors(), QStringList{});
    }

    // A bank's database without the client's own tables: the login names the missing ones and
    // the script to run, in one box. upgrade.sql (the second run changes nothing) and
    // grants.sql bring the database back to what the suite's has, the login is quiet and the
    // posting claims its day again.
    void ownTablesMissing_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("all of them") << owntables::names();
        QTest::newRow("the posting's claim") << QStringList{"postingharian"};
    }
    void ownTablesMissing() {
        QFETCH(QStringList, dropped);
        const QString suites = schema();
        frmmenu->LogoutExecute(); // while the trail is there to take the logout
        for (const QString& table : dropped)
            session->db.exec("DROP TABLE " + table);
        session->dialogs.clear();
        QVERIFY(session->logIn("T01", "Rahasia1"));
        QCOMPARE(session->dialogs.errors().size(), 1);
        const QString text = session->dialogs.errors().first();
        QVERIFY2(text.contains("upgrade.sql"), qPrintable(text));
        for (const QString& table : owntables::names())
            QVERIFY2(text.contains(table) == dropped.contains(table), qPrintable(text));

        session->db.runScript("upgrade.sql");
        const QString once = schema();
        session->db.runScript("upgrade.sql");
        QCOMPARE(schema(), once);
        session->db.runScript("grants.sql");
        QCOMPARE(schema(), suites);
        session->dialogs.clear();
        QVERIFY(session->logIn("T01", "Rahasia1"));
        QCOMPARE(session->dialogs.errors(), QStringList{});
        frmrekaptab->batalExecute();
        frmrekaptab->PostExecute();
        QCOMPARE(session->dialogs.messages(), QStringList{"Proses Posting Berhasil ...."});
        QCOMPARE(session->db.count("postingharian"), 1);
        frmrekaptab->hide();
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
