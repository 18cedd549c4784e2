/*
 * Drives the login window and main menu window through a test database seeded with five staff
 * rows, checking what each login attempt shows and enables. Each slot types credentials and clicks
 * OK through typeLogin, then reads the menu's visibility and fields, the KONSOLIDASI button
 * (RzToolButton2) and the messages and errors the dialog recorder caught. The same frmLogin and
 * frmmenu objects live through every slot, and init only clears the recorder and hides two
 * windows, so each slot logs in again rather than trusting earlier state. initTestCase must build
 * the database, recorder and windows before any other slot, and cleanupTestCase destroys the
 * windows before the database.
 */
#include "app/desk.h"
#include "app/umenu.h"
#include "core/config.h"
#include "core/logincontext.h"
#include "daily/urekaptab.h"
#include "data/connection.h"
#include "login/uLogin.h"
#include "reports/localtable.h"
#include "tests/support/fakes.h"
#include "tests/support/reportfakes.h"
#include "tests/support/testdb.h"
#include "widgets/slidingnotification.h"

#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {

// Goes through the OK button's mouse click, the path that logs in, since Enter in the fields does
// not (see enterDoesNotLogIn); usable only after desk::createObjects has built frmLogin.
void typeLogin(const QString& user, const QString& password) {
    frmLogin->eduserid->setText(user);
    frmLogin->edpassword->setText(password);
    QTest::mouseClick(frmLogin->NxButton1, Qt::LeftButton);
}

} // namespace

class TestApp : public QObject {
    Q_OBJECT
  private:
    // Reset last in cleanupTestCase, after desk::destroyObjects, so the windows never outlive the
    // data they read.
    std::unique_ptr<TestDb> db;
    // Its messages() and errors() lists are what each slot compares; init empties them so only the
    // current slot's dialogs count.
    std::unique_ptr<RecordingDialogs> dialogs;

  private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>("app");
        dialogs = std::make_unique<RecordingDialogs>();
        // Four TABUNGAN staff differ only in the letter case of the fifth value (YA, ya, Ya) or in
        // TIDAK, and one is KREDIT; loginProcedure's rows of the same names depend on these.
        fixture::staff(*db, "T01", "Rahasia1", "TABUNGAN", "YA", "Ani Lestari");
        fixture::staff(*db, "T02", "pw2", "TABUNGAN", "ya", "Budi Santoso");
        fixture::staff(*db, "T03", "pw3", "TABUNGAN", "Ya", "Citra Dewi");
        fixture::staff(*db, "T04", "pw4", "TABUNGAN", "TIDAK", "Dedi Kurnia");
        fixture::staff(*db, "K01", "pw5", "KREDIT", "YA", "Eka Putri");
        desk::createObjects();
        frmLogin->show();
        // Waits for the window to be exposed so the focus check and mouse clicks reach a shown
        // widget.
        QVERIFY(QTest::qWaitForWindowExposed(frmLogin));
    }
    void cleanupTestCase() {
        desk::destroyObjects();
        dialogs.reset();
        db.reset();
    }
    void init() {
        dialogs->clear();
        // Hiding the menu returns to the login window without a logout, so LoginContext and the
        // menu fields keep what the last slot left.
        frmmenu->hide();
        frmLogin->na1->hide();
    }

    // Qt Test runs slots in declaration order, so this one sees the menu fields still holding
    // their initial texts, which equal their object names.
    void beforeAnyLogin() {
        QVERIFY(!frmmenu->isVisible());
        QCOMPARE(frmmenu->eduserid->text(), QString("eduserid"));
        QCOMPARE(frmmenu->edcabang->text(), QString("edcabang"));
        QVERIFY(frmmenu->ednama->text().isEmpty());
        QVERIFY(frmmenu->RzToolButton2->isEnabled());
        // Accepts either focus on the ID field or no focused widget at all.
        QVERIFY(frmLogin->eduserid->hasFocus() || !QApplication::focusWidget());
        // Commands whose windows are not built are there, disabled; logout works.
        QVERIFY(frmmenu->Logout1->isEnabled());
        QVERIFY(!frmmenu->MenuItem6->isEnabled());
    }

    void loginProcedure_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("admitted");
        // The expected enabled state of RzToolButton2 after the attempt, starting from the enabled
        // state set in loginProcedure; for example, a wrong password turns it off, and among
        // admitted users only the exact value YA keeps it on.
        QTest::addColumn<bool>("konsolidasi");
        QTest::newRow("unknown user") << "X99"
                                      << "x"
                                      << "User ID tidak ditemukan ..." << false << true;
        QTest::newRow("wrong password") << "T01"
                                        << "salah"
                                        << "" << false << false;
        // The stored password is Rahasia1, so the lower-case attempt is refused like any wrong
        // password, with no message.
        QTest::newRow("password in other case") << "T01"
                                                << "rahasia1"
                                                << "" << false << false;
        QTest::newRow("other department")
            << "K01"
            << "pw5"
            << "Anda tidak terdaftar sebagai pengguna bagian TABUNGAN,...." << false << true;
        QTest::newRow("YA") << "T01"
                            << "Rahasia1"
                            << "" << true << true;
        QTest::newRow("ya") << "T02"
                            << "pw2"
                            << "" << true << false;
        QTest::newRow("Ya") << "T03"
                            << "pw3"
                            << "" << true << false;
        QTest::newRow("TIDAK") << "T04"
                               << "pw4"
                               << "" << true << false;
    }
    void loginProcedure() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, admitted);
        QFETCH(bool, konsolidasi);
        // Earlier rows may have turned the button off; switching it on first lets the expected
        // value show what this attempt alone changed.
        frmmenu->RzToolButton2->setEnabled(true);
        typeLogin(user, password);
        // An empty expected message means no message was shown at all, not one empty string.
        QCOMPARE(dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(dialogs->errors().isEmpty());
        QCOMPARE(frmmenu->isVisible(), admitted);
        QCOMPARE(frmmenu->RzToolButton2->isEnabled(), konsolidasi);
        if (admitted) {
            QCOMPARE(frmmenu->eduserid->text(), user);
            QCOMPARE(frmmenu->edcabang->text(), QString("101"));
            // After admission, the login window's ID field and RzLabel1 both show the staff name
            // that ednama holds.
            QCOMPARE(frmLogin->eduserid->text(), frmmenu->ednama->text());
            QCOMPARE(frmLogin->RzLabel1->text(), frmmenu->ednama->text());
            QVERIFY(frmLogin->na1->isVisible());
            QCOMPARE(frmLogin->na1->closeDelay(), 5000);
            QCOMPARE(frmLogin->edpassword->text(), password); // the login password stays
        } else if (message.startsWith("Anda")) {
            QVERIFY(frmLogin->eduserid->text().isEmpty());
            QVERIFY(frmLogin->edpassword->text().isEmpty());
        } else if (message.isEmpty()) {
            QCOMPARE(frmLogin->edpassword->selectedText(), password);
        } else {
            QCOMPARE(frmLogin->eduserid->selectedText(), user);
        }
    }

    void welcomeNameIsShown() {
        typeLogin("T01", "Rahasia1");
        QCOMPARE(frmmenu->ednama->text(), QString("Ani Lestari"));
        QCOMPARE(frmLogin->eduserid->text(), QString("Ani Lestari"));
    }

    void logoutThenAnotherUser() {
        typeLogin("T01", "Rahasia1");
        // The branch is overridden to show that logout leaves edcabang as it was, while the next
        // login reads 101 from info.db again.
        LoginContext::instance().setBranch("555"); // an override
        frmmenu->LogoutExecute();
        QVERIFY(!frmmenu->isVisible());
        QVERIFY(frmLogin->edpassword->text().isEmpty());
        QCOMPARE(LoginContext::instance().loginPassword(), QString());
        // Logout clears nothing else.
        QCOMPARE(frmmenu->eduserid->text(), QString("T01"));
        QCOMPARE(frmmenu->edcabang->text(), QString("555"));
        QCOMPARE(frmLogin->eduserid->text(), QString("Ani Lestari"));
        typeLogin("T02", "pw2");
        QVERIFY(frmmenu->isVisible());
        QCOMPARE(frmmenu->eduserid->text(), QString("T02"));
        QCOMPARE(frmmenu->edcabang->text(), QString("101")); // info.db again
        QCOMPARE(frmmenu->ednama->text(), QString("Budi Santoso"));
        // T02's flag is ya, not YA, so consolidation stays off.
        QVERIFY(!frmmenu->RzToolButton2->isEnabled());
    }

    void wrongPasswordAfterLoginDisablesConsolidation() {
        typeLogin("T01", "Rahasia1");
        frmmenu->LogoutExecute();
        // Logout turns the button back on; the failed password then turns it off although no one
        // is admitted.
        QVERIFY(frmmenu->RzToolButton2->isEnabled());
        typeLogin("T01", "nope");
        QVERIFY(!frmmenu->isVisible());
        QVERIFY(!frmmenu->RzToolButton2->isEnabled());
    }

    void enterDoesNotLogIn() {
        frmLogin->eduserid->setText("T01");
        frmLogin->edpassword->setText("Rahasia1");
        // Neither Return in the password field nor Enter on the keypad in the ID field logs in.
        QTest::keyClick(frmLogin->edpassword, Qt::Key_Return);
        QTest::keyClick(frmLogin->eduserid, Qt::Key_Enter);
        QVERIFY(!frmmenu->isVisible());
    }

    // The server finds the ID without letter case and trailing blanks; the desk holds it as
    // stored.
    void userIdIsHeldAsStored() {
        typeLogin("t01 ", "Rahasia1");
        QVERIFY(frmmenu->isVisible());
        QCOMPARE(frmmenu->eduserid->text(), QString("T01"));
    }

    void serverGoneAtLogin() {
        DatabaseAlias& alias = Config::instance().bpr;
        // The copy is restored below; an empty host list, port 1 and a missing socket make the
        // connection fail, and close() forces the next login to connect with these settings.
        const DatabaseAlias saved = alias;
        alias.hosts.clear();
        alias.port = 1;
        alias.socket = "/nonexistent/mysqld.sock";
        Connection::instance().close();
        typeLogin("T01", "Rahasia1");
        QCOMPARE(dialogs->errors().size(), 1); // the data layer's text, not a login message
        QVERIFY(dialogs->messages().isEmpty());
        QVERIFY(!frmmenu->isVisible());
        alias = saved;
        // The failed attempt leaves nothing behind that blocks a later login with the restored
        // settings.
        typeLogin("T01", "Rahasia1"); // the next attempt connects again
        QVERIFY(frmmenu->isVisible());
    }

    void dailyCommandsAreWired() {
        // Both recorders live for the whole slot; host.modeless and host.modal and engine.calls
        // are what the checks read.
        RecordingHost host;
        RecordingReportEngine engine;
        typeLogin("T01", "Rahasia1");
        frmmenu->MenuItem1->trigger();
        QCOMPARE(host.modeless, QList<QWidget*>{frmrekaptab});
        QVERIFY(host.modal.isEmpty());
        frmrekaptab->close();
        for (QAction* command :
             {frmmenu->MenuItem2, frmmenu->MenuItem7, frmmenu->ransaksiAntarCabangHarian1})
            command->trigger();
        QVERIFY(dialogs->errors().isEmpty());
        QStringList files;
        // Collects the first argument of each PEOpenPrintJob call, in call order, so the list also
        // checks the order in which the three commands were triggered.
        for (const RecordingReportEngine::Call& call : engine.calls)
            if (call.name == "PEOpenPrintJob")
                files << call.args[0].toString();
        QCOMPARE(files, (QStringList{"c:\\vidazuravu\\tabcabT.rpt", "c:\\vidazuravu\\tabcabTK.rpt",
                                     "c:\\vidazuravu\\tactab.rpt"}));
        QVERIFY(!frmmenu->tbtran.isOpen());
    }

    // Every command on a window's toolbar has a key, shown in its tooltip, unique in its window,
    // and reached by Tab; a kind of command has one key in every window (a "Batal" that reads
    // again and one that empties the window are two kinds). The main window's drop-down buttons
    // keep the keys they have (none). A new button without a key fails here.
    void everyCommandHasAKey() {
        // Only actions with these texts must carry these keys; other commands only need a key that
        // is unique within their window.
        const QMap<QString, QKeySequence> sameEverywhere{
            {"Tutup", QKeySequence(Qt::Key_Escape)},
            {"Cetak", QKeySequence(Qt::CTRL | Qt::Key_P)},
            {"Refresh", QKeySequence(Qt::Key_F5)},
            {"Cari", QKeySequence(Qt::Key_F3)},
            {"Simpan ke Excel", QKeySequence(Qt::CTRL | Qt::Key_E)}};
        QStringList seen;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == frmmenu || window == frmLogin)
                continue;
            QMap<QString, QString> keysOfWindow;
            for (QToolBar* toolbar : window->findChildren<QToolBar*>()) {
                for (QAction* action : toolbar->actions()) {
                    QWidget* button = toolbar->widgetForAction(action);
                    // Separators and actions shown by widgets other than QToolButton are skipped,
                    // for example an embedded field.
                    if (action->isSeparator() || !qobject_cast<QToolButton*>(button))
                        continue;
                    const QString where = window->objectName() + " " + action->text();
                    // An empty string here means the action has no shortcut.
                    const QString key = action->shortcut().toString(QKeySequence::NativeText);
                    QVERIFY2(!key.isEmpty(), qPrintable(where + ": no key"));
                    // A Refresh on F5 passes only if its tooltip ends with (F5).
                    QVERIFY2(action->toolTip().endsWith("(" + key + ")"),
                             qPrintable(where + ": " + action->toolTip()));
                    QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(where));
                    // keysOfWindow is rebuilt for each window and maps a key to the first command
                    // that used it, for the failure text.
                    QVERIFY2(!keysOfWindow.contains(key),
                             qPrintable(where + ": " + key + " also " + keysOfWindow.value(key)));
                    keysOfWindow.insert(key, action->text());
                    if (sameEverywhere.contains(action->text()))
                        QCOMPARE(action->shortcut(), sameEverywhere.value(action->text()));
                    seen << action->text();
                }
            }
        }
        // The windows were looked at: their commands are among what was checked.
        for (const QString& command : {"Tutup", "Cari", "Otorisasi", "Posting Transaksi",
                                       "Aplikasi Bunga", "CETAK", "Batal", "Refresh"})
            QVERIFY2(seen.contains(command), qPrintable(command));
    }

    // A right click anywhere on the main window offers no menu that could hide the toolbar;
    // "KONSOLIDASI" keeps its own.
    void rightClickOffersNoToolbarMenu_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("toolbar") << "TELLER";
        QTest::newRow("branch label") << "edcabang";
        QTest::newRow("status bar") << "StatusBar";
        QTest::newRow("KONSOLIDASI") << "RzToolButton2";
    }
    void rightClickOffersNoToolbarMenu() {
        QFETCH(QString, place);
        typeLogin("T01", "Rahasia1");
        QWidget* target = frmmenu->findChild<QWidget*>(place);
        QVERIFY(target);
        QWidget* offered = nullptr;
        // The zero timer fires inside a menu's own event loop if one opens with exec, or at
        // processEvents below otherwise; either way it records and closes any popup so the slot
        // cannot hang.
        QTimer::singleShot(0, [&offered] {
            offered = QApplication::activePopupWidget();
            if (offered)
                offered->close();
        });
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        QCoreApplication::processEvents();
        // Only the KONSOLIDASI button offers a menu, PopupMenu4; every other place must offer
        // none.
        QCOMPARE(offered,
                 place == "RzToolButton2" ? static_cast<QWidget*>(frmmenu->PopupMenu4) : nullptr);
        QVERIFY(frmmenu->toolbar->isVisible());
    }

    void workstationWithoutBranchRow() {
        // The login window's table is closed first so LocalTable can empty info.db.
        frmLogin->tbinfo.close();
        LocalTable info("info.db");
        info.emptyTable();
        // A marker value shows that a login failing for lack of a branch row leaves edcabang
        // untouched.
        frmmenu->edcabang->setText("lama");
        typeLogin("T01", "Rahasia1");
        QCOMPARE(dialogs->errors().size(), 1);
        QVERIFY(!frmmenu->isVisible());
        QCOMPARE(frmmenu->edcabang->text(), QString("lama"));
        // Closed again so the appended row is written through a fresh open; the next login then
        // reads 301.
        frmLogin->tbinfo.close();
        info.open();
        info.append();
        info.setField("CABANGID", "301");
        info.post();
        info.close();
        typeLogin("T01", "Rahasia1");
        QCOMPARE(frmmenu->edcabang->text(), QString("301"));
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the slots in declaration order.
QTEST_MAIN(TestApp)
#include "tst_app.moc"
