// Bad input in the windows of the login context: login, password change, branch override with
// the branch-scoped lists, and authorization under a hostile user ID. Every case runs through
// the real window against the real server, and afterwards the whole database holds what it
// held before plus exactly what the user meant to write.
#include "accounts/uInfoS.h"
#include "accounts/uOtorisasi.h"
#include "app/umenu.h"
#include "core/logincontext.h"
#include "login/uLogin.h"
#include "login/uadmin.h"
#include "login/ugantipass.h"
#include "tests/support/badinput.h"
#include "tests/support/bankfixtures.h"
#include "tests/support/dbsnapshot.h"
#include "tests/support/deskreading.h"
#include "tests/support/desksession.h"
#include "widgets/slidingnotification.h"

#include <QApplication>
#include <QSqlRecord>
#include <QTest>
#include <memory>

using namespace badinput;

namespace {

const QString notFound = QStringLiteral("User ID tidak ditemukan ...");
const QString tooShort = QStringLiteral("Password minimal 6 (enam) karakter ....");
const QString changed = QStringLiteral("Password anda berhasil diganti, silakan Logout dan login "
                                       "kembali untuk mengaktifkannya ....");

} // namespace

class TestBadInputStaff : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<DeskSession> session;
    // Pending transaction ids by branch code.
    QMap<QString, int> pending;

    TestDb& db() { return session->db; }
    // Compares the database now with the expected picture; the differences on failure.
    void expectDatabase(const DbSnapshot& expected) {
        QCOMPARE(expected.differencesTo(DbSnapshot(db())), QString());
    }
    void fillInPasswords(const QString& old, const QString& fresh) {
        frmmenu->GantiPassword1->trigger();
        QApplication::setActiveWindow(frmganti);
        QVERIFY(QTest::qWaitForWindowActive(frmganti));
        type(frmganti->edpassword, old);
        QTest::keyClick(frmganti->edpassword, Qt::Key_Tab); // tests the old password
        type(frmganti->edpassbaru, fresh);
        type(frmganti->edrepassbaru, fresh);
    }

  private slots:
    void initTestCase() {
        session = std::make_unique<DeskSession>("badinput_staff");
        QVERIFY(QTest::qWaitForWindowExposed(frmLogin));
    }
    void cleanupTestCase() { session.reset(); }
    void init() {
        db().reset();
        fixture::staff(db(), "T01", "Rahasia1", "TABUNGAN", "YA", "Ani Lestari");
        fixture::staff(db(), quotes, sqlOr, "TABUNGAN", "TIDAK", "Budi Santoso");
        fixture::staff(db(), nonLatinShort, nonLatin, "TABUNGAN", "TIDAK", nonLatin);
        // Accounts of ordinary branches and of branch codes with a quote and with letters
        // beyond Latin-1, each with one pending transaction at its branch.
        pending.clear();
        const QList<QPair<QString, int>> accounts{{"101000001", 1000},
                                                  {"201000003", 700},
                                                  {"2'1000004", 300},
                                                  {QString::fromUtf8("日本✓000005"), 400}};
        for (const auto& [rekening, saldo] : accounts) {
            fixture::account(db(), rekening, "Nasabah " + rekening, saldo);
            pending[rekening.left(3)] = fixture::transaction(db(), rekening, "2009-03-16 10:00:00",
                                                             0, saldo, saldo, "BELUM");
        }
        QVERIFY(session->logIn("T01", "Rahasia1"));
        session->dialogs.clear();
    }
    void cleanup() {
        for (QWidget* w : {static_cast<QWidget*>(frmganti), static_cast<QWidget*>(frmadmin),
                           static_cast<QWidget*>(frmInfoS), static_cast<QWidget*>(frmOtorisasi)})
            w->hide();
    }

    // The user ID is looked up as typed, the password compared exactly: a fragment of a
    // statement is just a user ID nobody has, or a wrong password.
    void login_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        QTest::newRow("user: quote statement") << sqlOr << "x" << false << QStringList{notFound};
        QTest::newRow("user: backslash before a quote")
            << backslashQuote << "x" << false << QStringList{notFound};
        QTest::newRow("user: statement") << sqlDrop << "x" << false << QStringList{notFound};
        QTest::newRow("user: percent") << percent << "x" << false << QStringList{notFound};
        QTest::newRow("user: underscore") << "T0_"
                                          << "Rahasia1" << false << QStringList{notFound};
        QTest::newRow("user: 300 characters") << long300 << "x" << false << QStringList{notFound};
        QTest::newRow("user: empty") << ""
                                     << "" << false << QStringList{notFound};
        QTest::newRow("user: blank") << blank << "" << false << QStringList{notFound};
        QTest::newRow("user: negative") << negative << "x" << false << QStringList{notFound};
        QTest::newRow("user: huge") << huge << "x" << false << QStringList{notFound};
        QTest::newRow("user: quotes, as stored") << quotes << sqlOr << true << none;
        QTest::newRow("user: non-Latin, as stored") << nonLatinShort << nonLatin << true << none;
        // The server compares user IDs without letter case.
        QTest::newRow("user: non-Latin, other case")
            << nonLatinShort.toLower() << nonLatin << true << none;
        // The password of the quotes user, typed for another.
        QTest::newRow("password: quote statement") << "T01" << sqlOr << false << none;
        QTest::newRow("password: percent") << "T01" << percent << false << none;
        QTest::newRow("password: backslash") << "T01" << backslash << false << none;
        QTest::newRow("password: 300 characters") << "T01" << long300 << false << none;
        QTest::newRow("password: empty") << "T01"
                                         << "" << false << none;
        QTest::newRow("password: blank") << "T01" << blank << false << none;
        QTest::newRow("password: non-Latin, other case")
            << nonLatinShort << nonLatin.toLower() << false << none;
    }
    void login() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, admitted);
        QFETCH(QStringList, messages);
        const DbSnapshot before(db());
        frmmenu->LogoutExecute();
        typeOver(frmLogin->eduserid, user);
        typeOver(frmLogin->edpassword, password);
        QTest::mouseClick(frmLogin->NxButton1, Qt::LeftButton);
        frmLogin->na1->hide();
        QCOMPARE(frmmenu->isVisible(), admitted);
        QCOMPARE(session->dialogs.messages(), messages);
        QVERIFY(session->dialogs.errors().isEmpty());
        if (admitted) {
            // The desk holds the ID as stored, which the server found for the one typed.
            QStringList held;
            for (const QSqlRecord& row : db().records("SELECT petugasid FROM petugas"))
                if (row.value(0).toString().compare(user, Qt::CaseInsensitive) == 0)
                    held << row.value(0).toString();
            QCOMPARE(QStringList{LoginContext::instance().userId()}, held);
        } else if (messages.isEmpty()) // a wrong password takes the consolidation right
            QVERIFY(!frmmenu->RzToolButton2->isEnabled());
        expectDatabase(before);
    }

    // The new password is stored exactly as typed, for the logged-in user only, and holds at
    // the next login.
    void newPassword_data() {
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("stored");
        const QStringList ok{changed};
        const QStringList none;
        QTest::newRow("quotes") << quotes << ok << none << true;
        QTest::newRow("backslash at the end") << backslash << ok << none << true;
        QTest::newRow("backslash before a quote") << backslashQuote << ok << none << true;
        QTest::newRow("wildcards") << "%_%_%_" << ok << none << true;
        QTest::newRow("quote statement") << sqlOr << ok << none << true;
        QTest::newRow("statement") << sqlDrop << ok << none << true;
        QTest::newRow("non-Latin") << nonLatin << ok << none << true;
        QTest::newRow("four-byte letter") << nonLatinShort << ok << none << true;
        QTest::newRow("six blanks") << "      " << ok << none << true;
        QTest::newRow("huge number") << huge << ok << none << true;
        QTest::newRow("300 characters")
            << long300 << none << QStringList{"Data too long for column 'password' at row 1."}
            << false;
        QTest::newRow("empty") << "" << QStringList{tooShort} << none << false;
        QTest::newRow("blank") << blank << QStringList{tooShort} << none << false;
        QTest::newRow("negative number") << negative << QStringList{tooShort} << none << false;
    }
    void newPassword() {
        QFETCH(QString, fresh);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, errors);
        QFETCH(bool, stored);
        DbSnapshot expected(db());
        fillInPasswords("Rahasia1", fresh);
        QTest::mouseClick(frmganti->NxButton1, Qt::LeftButton);
        QCOMPARE(session->dialogs.messages(), messages);
        QCOMPARE(session->dialogs.errors(), errors);
        if (stored)
            expected.set("petugas", "T01", "password", fresh);
        expectDatabase(expected);
        frmganti->NxButton2Click();
        QCOMPARE(session->logIn("T01", fresh), stored);
        QCOMPARE(session->logIn("T01", "Rahasia1"), !stored);
    }

    // Whatever the desk's user ID holds, the server changes the password of the staff member
    // logged in on the connection, and no other.
    void passwordOfHostileUserId_data() {
        QTest::addColumn<QString>("userId");
        QTest::newRow("quote statement") << "T01" + sqlOr;
        QTest::newRow("backslash before a quote") << backslashQuote;
        QTest::newRow("statement") << sqlDrop;
        QTest::newRow("percent") << percent;
        QTest::newRow("underscore") << "T0_";
        QTest::newRow("300 characters") << long300;
        QTest::newRow("another staff member") << nonLatinShort;
        QTest::newRow("empty") << "";
    }
    void passwordOfHostileUserId() {
        QFETCH(QString, userId);
        DbSnapshot expected(db());
        LoginContext::instance().setUserId(userId);
        fillInPasswords("Rahasia1", "Baru123");
        QCOMPARE(frmganti->eduserid->text(), userId);
        QTest::mouseClick(frmganti->NxButton1, Qt::LeftButton);
        QCOMPARE(session->dialogs.messages(), QStringList{changed});
        QVERIFY(session->dialogs.errors().isEmpty());
        expected.set("petugas", "T01", "password", "Baru123");
        expectDatabase(expected);
    }

    // The override takes the text as typed; the branch-scoped lists then show the rows of
    // exactly that code, or nothing.
    void overrideBranch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<QString>("pendingOf"); // branch whose pending row is listed
        QTest::newRow("quote, as stored") << "2'1" << QStringList{"P1=Rp 300", "=Rp 300"} << "2'1";
        QTest::newRow("non-Latin, as stored")
            << QString::fromUtf8("日本✓") << QStringList{"P1=Rp 400", "=Rp 400"}
            << QString::fromUtf8("日本✓");
        QTest::newRow("quote statement") << "101" + sqlOr << QStringList{} << "";
        QTest::newRow("double quote statement") << "101\" OR \"1\"=\"1" << QStringList{} << "";
        QTest::newRow("backslash before a quote") << backslashQuote << QStringList{} << "";
        QTest::newRow("statement") << sqlDrop << QStringList{} << "";
        QTest::newRow("percent") << percent << QStringList{} << "";
        QTest::newRow("underscore") << "10_" << QStringList{} << "";
        QTest::newRow("backslash") << backslash << QStringList{} << "";
        QTest::newRow("300 characters") << long300 << QStringList{} << "";
        QTest::newRow("non-Latin") << nonLatin << QStringList{} << "";
        QTest::newRow("empty") << "" << QStringList{} << "";
        QTest::newRow("blank") << blank << QStringList{} << "";
        QTest::newRow("negative") << "-101" << QStringList{} << "";
        QTest::newRow("huge") << huge << QStringList{} << "";
        // The server compares codes without trailing blanks.
        QTest::newRow("trailing blank") << "201 " << QStringList{"P1=Rp 700", "=Rp 700"} << "201";
    }
    void overrideBranch() {
        QFETCH(QString, typed);
        QFETCH(QStringList, totals);
        QFETCH(QString, pendingOf);
        const DbSnapshot before(db());
        frmmenu->PenarikanBungaDeposito1->trigger();
        typeOver(frmadmin->RzEdit1, typed);
        frmadmin->close();
        QCOMPARE(LoginContext::instance().branch(), typed);
        QCOMPARE(session->totals(), totals);
        frmmenu->OtorisasiTransaksi1->trigger();
        QCOMPARE(deskreading::pendingIds(),
                 pendingOf.isEmpty() ? QList<int>() : QList<int>{pending[pendingOf]});
        frmOtorisasi->close();
        QVERIFY(session->dialogs.shown.isEmpty());
        expectDatabase(before);
    }

    // Whatever the desk's user ID holds, the server stamps the chosen row alone, with the staff
    // member logged in on the connection.
    void authorizeAsHostileUserId_data() {
        QTest::addColumn<QString>("userId");
        QTest::newRow("quotes") << quotes;
        QTest::newRow("backslash at the end") << backslash;
        QTest::newRow("quote statement") << sqlOr;
        QTest::newRow("percent") << percent;
        QTest::newRow("four-byte letter") << nonLatinShort;
        QTest::newRow("300 characters") << long300;
    }
    void authorizeAsHostileUserId() {
        QFETCH(QString, userId);
        DbSnapshot expected(db());
        LoginContext::instance().setUserId(userId);
        frmmenu->OtorisasiTransaksi1->trigger();
        QCOMPARE(deskreading::pendingIds(), QList<int>{pending["101"]});
        frmOtorisasi->Otorisasi->trigger();
        QVERIFY(session->dialogs.shown.isEmpty());
        expected.set("trantab", QString::number(pending["101"]), "Otorisasi", "T01");
        QCOMPARE(deskreading::pendingIds(), QList<int>());
        expectDatabase(expected);
    }
};

QTEST_MAIN(TestBadInputStaff)
#include "tst_badinput_staff.moc"
