#include "accounts/uOtorisasi.h"
#include "accounts/ucaritab.h"
#include "accounts/ukartutab.h"
#include "app/umenu.h"
#include "core/config.h"
#include "daily/urekaptab.h"
#include "login/uLogin.h"
#include "reports/reportwindow.h"
#include "tests/support/bankfixtures.h"
#include "tests/support/desksession.h"
#include "tests/support/recordingcanvas.h"
#include "widgets/fieldlabel.h"
#include "widgets/groupinggrid.h"
#include "widgets/recordpanelgrid.h"
#include "widgets/slidingnotification.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

// A teller's and an officer's day with the keyboard alone: every step below is a key pressed
// on the widget that has the focus, as a user's keyboard sends it. No mouse event anywhere.
namespace {

const QString rekening = "101000001";

QWidget* focused() {
    return QApplication::focusWidget();
}

QString focusName() {
    QWidget* w = focused();
    return w ? QString("%1 (%2) in %3")
                   .arg(w->objectName(), w->metaObject()->className(), w->window()->objectName())
             : QString("nothing");
}

// The program goes on with what it had queued (layouts, repaints) before the next key, as it
// does between a user's keystrokes.
bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* w = focused();
    if (!w)
        return false;
    QTest::keyClick(w, key, modifiers);
    QApplication::processEvents();
    return true;
}

bool type(const QString& text) {
    QWidget* w = focused();
    if (!w)
        return false;
    QTest::keyClicks(w, text);
    QApplication::processEvents();
    return true;
}

// Tab until the focus is on a widget `accepts`; false after a round of the window.
bool tabTo(const std::function<bool(QWidget*)>& accepts) {
    for (int i = 0; i < 40; ++i) {
        if (focused() && accepts(focused()))
            return true;
        if (!press(Qt::Key_Tab))
            return false;
    }
    return false;
}

bool tabTo(QWidget* target) {
    return tabTo([target](QWidget* w) { return w == target; });
}

// Enter on the focused menu button opens its menu; Down walks to `entry`, Enter picks it.
bool pickFromMenu(const QString& entry) {
    bool picked = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (int i = 0; i < 12; ++i) {
            if (menu->activeAction() && menu->activeAction()->text() == entry)
                break;
            QTest::keyClick(menu, Qt::Key_Down);
        }
        picked = menu->activeAction() && menu->activeAction()->text() == entry;
        QTest::keyClick(menu, picked ? Qt::Key_Return : Qt::Key_Escape);
    });
    press(Qt::Key_Return);
    return picked;
}

// Enter on the box that is open when it shows (a file box takes its suggested name).
void acceptNextBox() {
    QTimer::singleShot(200, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
}

// The window manager activates a window that opens, and the one underneath when one closes.
void windowManagerActivates(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<DeskSession> session;
    std::unique_ptr<RecordingCanvas> canvas;
    QTemporaryDir pdfFolder;

    TestDb& db() { return session->db; }

    void logInByKeys(const QString& user, const QString& password) {
        windowManagerActivates(frmLogin);
        QCOMPARE(focused(), frmLogin->eduserid);
        QVERIFY(type(user));
        QVERIFY(press(Qt::Key_Tab));
        QCOMPARE(focused(), frmLogin->edpassword);
        QVERIFY(type(password));
        // Enter in the fields does not log in; Enter on OK does.
        QVERIFY(press(Qt::Key_Return));
        QVERIFY(!frmmenu->isVisible());
        QVERIFY(tabTo(frmLogin->NxButton1));
        QVERIFY(press(Qt::Key_Return));
        frmLogin->na1->hide();
        QVERIFY(frmmenu->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(frmmenu));
        QCOMPARE(focused(), frmmenu->RzToolButton4);
    }

    void logOutByKeys() {
        windowManagerActivates(frmmenu);
        QVERIFY2(tabTo(frmmenu->RzToolButton4), qPrintable(focusName()));
        QVERIFY(pickFromMenu("Logout"));
        QVERIFY(!frmmenu->isVisible());
        windowManagerActivates(frmLogin);
        QCOMPARE(focused(), frmLogin->eduserid);
        QVERIFY(frmLogin->eduserid->hasSelectedText());
        QCOMPARE(frmLogin->eduserid->selectedText(), frmLogin->eduserid->text());
    }

  private slots:
    void initTestCase() {
        session = std::make_unique<DeskSession>("keyboard");
        canvas = std::make_unique<RecordingCanvas>();
        QVERIFY(pdfFolder.isValid());
        Config::instance().pdfFolder = pdfFolder.path();
        fixture::staff(db(), "TL101", "kasir101", "TABUNGAN", "TIDAK", "Teller Pusat");
        fixture::staff(db(), "KABAG", "kabag123", "TABUNGAN", "YA", "Kepala Bagian");
        fixture::account(db(), rekening, "Ani Lestari");
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        for (int i = 1; i <= 3; ++i)
            fixture::transaction(db(), rekening, today + " 09:0" + QString::number(i), 0,
                                 100000 * i, 100000 * i * (i + 1) / 2, "BELUM");
        // The ledger accounts the day's recap posts to.
        db().exec("INSERT INTO protab (ProdukID, NamaProduk, rekbb) VALUES "
                  "('P1', 'TabunganKu', '201.01')");
        db().exec("INSERT INTO perkiraan (kode, perkiraan) VALUES "
                  "('201.01', 'Tabungan TabunganKu'), ('101.01.101', 'Kas Kantor Pusat')");
        db().exec("INSERT INTO rekkas (cabang, rekening) VALUES ('101', '101.01.101')");
        frmLogin->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmLogin));
    }
    void cleanupTestCase() {
        canvas.reset();
        session.reset();
    }

    void tellersDay() {
        logInByKeys("TL101", "kasir101");

        // The card by its toolbar button: Tab to it, Enter.
        QVERIFY(tabTo(frmmenu->RzToolButton1));
        QVERIFY(press(Qt::Key_Return));
        QVERIFY(frmKartu->isVisible());
        windowManagerActivates(frmKartu);
        QCOMPARE(focused(), frmKartu->edrekening);
        QVERIFY(type(rekening));
        QVERIFY(press(Qt::Key_Return));
        QCOMPARE(frmKartu->dbnama->text(), QString("Ani Lestari"));
        QCOMPARE(frmKartu->gridkartu->model()->rowCount(), 3);
        // Tab leaves the statement for the next control.
        QVERIFY(tabTo(frmKartu->gridkartu));
        QVERIFY(press(Qt::Key_Tab));
        QVERIFY2(focused() != frmKartu->gridkartu, qPrintable(focusName()));

        // CETAK opens the print panel at its new-lines print; Enter prints, the question is
        // answered Yes and the passbook's state moves.
        session->dialogs.answers = {true};
        QVERIFY(press(Qt::Key_C, Qt::AltModifier));
        QVERIFY(frmKartu->gbcet->isVisible());
        QCOMPARE(focused(), frmKartu->cxButton3);
        QVERIFY(press(Qt::Key_Return));
        QCOMPARE(session->dialogs.texts("confirm"),
                 QStringList{"Apakah baris-baris buku tabungan tercetak dengan benar?"});
        QCOMPARE(canvas->column(10).join(' '), QString("165:1 198:2 231:3"));
        QCOMPARE(db().scalar("SELECT baris FROM posisibuku").toInt(), 4);
        QVERIFY(press(Qt::Key_Escape));
        QVERIFY(!frmKartu->isVisible());

        // The customer by name, and the card from the result.
        windowManagerActivates(frmmenu);
        QVERIFY(tabTo(frmmenu->RzToolButton4));
        QVERIFY(pickFromMenu("Pencarian Nasabah"));
        QVERIFY(frmcaritab->isVisible());
        windowManagerActivates(frmcaritab);
        QCOMPARE(focused(), frmcaritab->edcari);
        QVERIFY(type("Ani"));
        QVERIFY(press(Qt::Key_Return));
        QCOMPARE(frmcaritab->grid->panelCount(), 1);
        // The result comes next after the choices.
        QVERIFY(press(Qt::Key_Tab));
        QCOMPARE(focused(), frmcaritab->ednama);
        QVERIFY(press(Qt::Key_Tab));
        QCOMPARE(focused(), frmcaritab->grid->button(0));
        QVERIFY(press(Qt::Key_Return));
        QVERIFY(frmKartu->isVisible());
        windowManagerActivates(frmKartu);
        QCOMPARE(frmKartu->edrekening->text(), rekening);
        QVERIFY(press(Qt::Key_Escape));
        QVERIFY(!frmKartu->isVisible());
        windowManagerActivates(frmcaritab);
        QVERIFY(press(Qt::Key_Escape));
        QVERIFY(!frmcaritab->isVisible());

        logOutByKeys();
    }

    void officersDay() {
        logInByKeys("KABAG", "kabag123");

        // The second pending transaction, chosen with the arrows, authorized by its key.
        QVERIFY(pickFromMenu("Otorisasi Transaksi"));
        QVERIFY(frmOtorisasi->isVisible());
        windowManagerActivates(frmOtorisasi);
        QCOMPARE(focused(), frmOtorisasi->grid->view());
        QVERIFY(press(Qt::Key_Down));
        QVERIFY(press(Qt::Key_O, Qt::AltModifier));
        QCOMPARE(db().scalar(QString("SELECT GROUP_CONCAT(Otorisasi ORDER BY id) FROM trantab"))
                     .toString(),
                 QString("BELUM,KABAG,BELUM"));
        QVERIFY(press(Qt::Key_Escape));
        QVERIFY(!frmOtorisasi->isVisible());

        // The day's recap, posted; then printed to the preview and saved as PDF.
        windowManagerActivates(frmmenu);
        QVERIFY(tabTo(frmmenu->RzToolButton3));
        QVERIFY(pickFromMenu("Rekap Transaksi Harian"));
        QVERIFY(frmrekaptab->isVisible());
        windowManagerActivates(frmrekaptab);
        QVERIFY2(focused() && !qobject_cast<QAbstractButton*>(focused()), qPrintable(focusName()));
        session->dialogs.clear();
        session->dialogs.answers = {true};
        QVERIFY(press(Qt::Key_P, Qt::AltModifier));
        QCOMPARE(session->dialogs.messages(), QStringList{"Proses Posting Berhasil ...."});
        QCOMPARE(db().scalar("SELECT CAST(SUM(kredit) AS CHAR) FROM harian WHERE kode = '201.01'")
                     .toString(),
                 QString("600000.0000"));

        QVERIFY(press(Qt::Key_P, Qt::ControlModifier));
        // Deleted once closed.
        const QPointer<ReportWindow> preview =
            qobject_cast<ReportWindow*>(QApplication::activeWindow());
        QVERIFY2(preview, qPrintable(focusName()));
        acceptNextBox();
        QVERIFY(press(Qt::Key_S, Qt::ControlModifier));
        const QStringList saved = QDir(pdfFolder.path()).entryList({"*.pdf"});
        QCOMPARE(saved.size(), 1);
        QFile pdf(QDir(pdfFolder.path()).filePath(saved.first()));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        windowManagerActivates(preview);
        QVERIFY(press(Qt::Key_Escape));
        QVERIFY(!preview || !preview->isVisible());
        windowManagerActivates(frmrekaptab);
        QVERIFY(press(Qt::Key_Escape));
        QVERIFY(!frmrekaptab->isVisible());

        logOutByKeys();
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
