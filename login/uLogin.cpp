/*
 * Runs the login window: a fixed-size form whose OK button sends the typed user ID, the password
 * and the workstation's branch from info.db to the server's login routine. It then reads the staff
 * row back and fills the shared LoginContext before the main window is shown. serverLogin turns
 * each refusal code from the routine into a message and a reset of the fields, and lets other
 * errors go on up. A sliding notification, built once in the constructor, greets the user by name
 * after each accepted login. Closing the window or pressing Keluar ends the application.
 */
#include "login/uLogin.h"

#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/guard.h"
#include "core/journal.h"
#include "core/logincontext.h"
#include "data/owntables.h"
#include "data/routines.h"
#include "data/uDm.h"
#include "widgets/artwork.h"
#include "widgets/slidingnotification.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TfrmLogin* frmLogin = nullptr;

// Every control sits at an absolute rectangle inside the fixed 600 x 377 area, so a change of size
// or font means moving the geometries by hand. tbinfo is only bound to info.db here; it is first
// opened by OK.
TfrmLogin::TfrmLogin(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      tbinfo("info.db") {
    setObjectName("frmLogin");
    setWindowTitle(QStringLiteral("Login"));
    setFixedSize(600, 377);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(0, 64, 0));
    setPalette(pal);
    QFont base(QStringLiteral("Segoe UI"));
    base.setPixelSize(13);
    setFont(base);

    // Each label is parented to this window, which owns and deletes it, and is placed by rectangle
    // rather than by a layout.
    auto label = [this](const QString& name, const QString& text, const QRect& place) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(place);
        return l;
    };

    Image1 = label("Image1", {}, QRect(24, 20, 96, 96));
    Image1->setPixmap(artwork::bankLogo(96));

    RzLabel4 = label("RzLabel4", QStringLiteral("BPR KORVENA "), QRect(140, 26, 440, 40));
    QFont big = base;
    big.setPixelSize(30);
    big.setBold(true);
    RzLabel4->setFont(big);

    RzLabel5 = label("RzLabel5", QStringLiteral("Sistem Perbankan Utama - LOGIN"),
                     QRect(142, 70, 440, 22));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(15);
    RzLabel5->setFont(arial);

    // The pale yellow input background for both fields is built from the window palette, so the
    // dark green text colour carries over.
    QPalette info = pal;
    info.setColor(QPalette::Base, QColor(255, 255, 225));
    info.setColor(QPalette::Text, QColor(0, 64, 0));

    NxLabel1 = label("NxLabel1", QStringLiteral("User ID"), QRect(142, 128, 90, 24));
    eduserid = new QLineEdit(this);
    eduserid->setObjectName("eduserid");
    eduserid->setGeometry(240, 126, 230, 26);
    eduserid->setPalette(info);

    NxLabel2 = label("NxLabel2", QStringLiteral("Password"), QRect(142, 164, 90, 24));
    edpassword = new QLineEdit(this);
    edpassword->setObjectName("edpassword");
    edpassword->setGeometry(240, 162, 230, 26);
    edpassword->setPalette(info);
    edpassword->setEchoMode(QLineEdit::Password);

    NxButton1 = new QPushButton(QStringLiteral("OK"), this);
    NxButton1->setObjectName("NxButton1");
    NxButton1->setGeometry(240, 204, 110, 30);
    NxButton2 = new QPushButton(QStringLiteral("Keluar"), this);
    NxButton2->setObjectName("NxButton2");
    NxButton2->setGeometry(360, 204, 110, 30);
    // Enter logs nobody in: nothing here is a default button.
    for (QPushButton* button : {NxButton1, NxButton2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Tab runs user ID, password, OK, Keluar. Since Enter presses nothing, the user reaches OK by
    // Tab or by a click.
    setTabOrder(eduserid, edpassword);
    setTabOrder(edpassword, NxButton1);
    setTabOrder(NxButton1, NxButton2);

    Image2 = label("Image2", {}, QRect(24, 262, 32, 32));
    Image2->setPixmap(artwork::bankLogo(32));
    RzBorder2 = new QFrame(this);
    RzBorder2->setObjectName("RzBorder2");
    RzBorder2->setFrameShape(QFrame::HLine);
    RzBorder2->setFrameShadow(QFrame::Sunken);
    RzBorder2->setGeometry(64, 276, 512, 3);

    QPalette note = pal;
    note.setColor(QPalette::WindowText, Qt::black);
    QFont small = base;
    small.setPixelSize(11);
    RzLabel2 = label("RzLabel2",
                     QStringLiteral("Semua proses transaksi yang dilakukan oleh UserId tersebut "
                                    "diatas akan otomatis tercatat pada pusat transaksi BPR "
                                    "Korvena."),
                     QRect(64, 284, 512, 34));
    RzLabel3 = label("RzLabel3",
                     QStringLiteral("Mohon diperhatikan TANGGAL pada sistem komputer anda sebelum "
                                    "memulai proses transaksi. Kesalahan TANGGAL akan menyebabkan "
                                    "proses terganggu. "),
                     QRect(64, 320, 512, 44));
    for (QLabel* l : {RzLabel2, RzLabel3}) {
        l->setWordWrap(true);
        l->setPalette(note);
        l->setFont(small);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    // Must run before any OK can be pressed, because NxButton1Click writes into RzLabel1 and
    // slides na1 in.
    buildNotification();

    // Both handlers go through core::guarded, so an error that serverLogin rethrows leaves
    // NxButton1Click through this wrapper.
    connect(NxButton1, &QPushButton::clicked, this, core::guarded([this] { NxButton1Click(); }));
    connect(NxButton2, &QPushButton::clicked, this, core::guarded([this] { NxButton2Click(); }));
}

// The greeting panel puts its children in na1->body() through a vertical layout. The name label
// gets the stretch, so a long name wraps there instead of squeezing the greeting or the icon.
void TfrmLogin::buildNotification() {
    na1 = new SlidingNotification(this);
    na1->setObjectName("na1");
    na1->resize(240, 153);
    na1->setCloseDelay(5000);
    na1->setAutoFillBackground(true);
    QPalette pal = na1->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 204));
    pal.setColor(QPalette::WindowText, QColor(0, 64, 0));
    na1->setPalette(pal);
    auto* layout = new QVBoxLayout(na1->body());
    layout->setContentsMargins(4, 0, 4, 4);
    NxLabel4 = new QLabel(QStringLiteral("Selamat datang di BPR KORVENA"), na1->body());
    NxLabel4->setObjectName("NxLabel4");
    NxLabel4->setWordWrap(true);
    NxLabel4->setAlignment(Qt::AlignCenter);
    Image3 = new QLabel(na1->body());
    Image3->setObjectName("Image3");
    Image3->setPixmap(artwork::icon(12).pixmap(24, 24));
    Image3->setCursor(Qt::PointingHandCursor);
    Image3->setToolTip(QStringLiteral("Ganti Password"));
    Image3->setAlignment(Qt::AlignCenter);
    RzLabel1 = new QLabel(na1->body());
    RzLabel1->setObjectName("RzLabel1");
    // Plain text, so a staff name containing markup characters is shown literally.
    RzLabel1->setTextFormat(Qt::PlainText);
    RzLabel1->setAlignment(Qt::AlignCenter);
    RzLabel1->setWordWrap(true);
    QFont name = RzLabel1->font();
    name.setBold(true);
    name.setPixelSize(16);
    RzLabel1->setFont(name);
    layout->addWidget(NxLabel4);
    layout->addWidget(Image3);
    layout->addWidget(RzLabel1, 1);
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. Only a show the program asks for clears the fields, so a restore keeps what was typed.
void TfrmLogin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmLogin::FormShow() {
    eduserid->clear();
    edpassword->clear();
    eduserid->setFocus();
}

void TfrmLogin::closeEvent(QCloseEvent* event) {
    // info.db is closed before the application is told to quit.
    tbinfo.close();
    QWidget::closeEvent(event);
    // The login window is the application's main window: closing it ends the program.
    QApplication::quit();
}

void TfrmLogin::NxButton1Click() {
    const QString userId = eduserid->text();
    // The session the server opens works for the workstation's branch.
    tbinfo.open();
    // The branch code comes from the cabangid field of the table's current record; the same value
    // goes to the server and, after success, to the context.
    const QString branch = tbinfo.fieldAsString("cabangid");
    if (!serverLogin(userId, branch))
        return;
    // The staff member as stored, whatever the letter case typed.
    Query* q = dm->qcaripetugas;
    // Closed and prepared again on each login, so this attempt's user ID, not a previous one,
    // selects the row.
    q->close();
    q->prepare();
    q->setParam(0, userId);
    q->open();
    LoginContext& context = LoginContext::instance();
    // Only the exact text YA grants consolidation; ya or Y leave it false.
    const bool consolidation =
        q->fieldByName("konsolidasi").value().toString() == QLatin1String("YA");
    context.setConsolidation(consolidation);
    context.setBranch(branch);
    context.setUserId(q->fieldByName("petugasid").asString());
    const QString nama = q->fieldByName("nama").asString();
    context.setUserName(nama);
    // The name is set before slideIn, so the panel appears already filled. It also replaces the
    // typed ID in eduserid until FormShow clears it at the next programmatic show.
    RzLabel1->setText(nama);
    na1->slideIn();
    eduserid->setText(nama);
    journal::info(QStringLiteral("Login diterima: user ID %1, cabang %2")
                      .arg(context.userId(), context.branch()));
    // Said once here rather than as a server error in the middle of a month-end.
    if (const QStringList absent = owntables::missing(); !absent.isEmpty())
        core::errorBox(owntables::problem(absent.join(QStringLiteral(", "))));
    // Called last, once branch, user ID, name and consolidation are all in the context.
    context.showMainWindow();
}

// Returns true as soon as the routine returns. On a DataError the code picks the reaction:
// UnknownUser, WrongPassword, Locked and NotSavingsUser are written to the journal, while Busy and
// the missing-object case are not.
bool TfrmLogin::serverLogin(const QString& userId, const QString& branch) {
    try {
        routines::login(userId, edpassword->text(), branch);
        return true;
    } catch (const DataError& e) {
        LoginContext& context = LoginContext::instance();
        switch (e.code()) {
        case routines::UnknownUser:
            journal::notice(
                QStringLiteral("Login ditolak: user ID %1 tidak ditemukan").arg(userId));
            core::message(QStringLiteral("User ID tidak ditemukan ..."));
            eduserid->selectAll();
            eduserid->setFocus();
            return false;
        case routines::WrongPassword:
        case routines::Locked:
            journal::notice(QStringLiteral("Login ditolak: user ID %1: %2").arg(userId, e.text()));
            // Consolidation is cleared for these two codes only; the other refusals leave the
            // context as it was.
            context.setConsolidation(false);
            edpassword->selectAll();
            edpassword->setFocus();
            // A wrong password says nothing; the one that locks the ID says until when.
            if (e.code() == routines::Locked)
                core::message(e.text());
            return false;
        case routines::NotSavingsUser:
            journal::notice(
                QStringLiteral("Login ditolak: user ID %1 bukan pengguna bagian TABUNGAN")
                    .arg(userId));
            core::message(
                QStringLiteral("Anda tidak terdaftar sebagai pengguna bagian TABUNGAN,...."));
            // Both fields are emptied because the ID itself is not admitted, unlike a bad
            // password, where the ID stays for another try.
            edpassword->clear();
            eduserid->clear();
            eduserid->setFocus();
            return false;
        // Shown with the server's own text; nothing is logged or reset, so the user can press OK
        // again unchanged.
        case routines::Busy:
            core::message(e.text());
            return false;
        default:
            // Nobody logs in on a database without the routines that keep the rules.
            if (routines::isMissingObject(e.code())) {
                // The box names the missing tables when owntables finds any, and falls back to the
                // server's text when it finds none.
                const QStringList absent = owntables::missing();
                core::errorBox(owntables::problem(
                    absent.isEmpty() ? e.text() : absent.join(QStringLiteral(", "))));
                return false;
            }
            // Any other code is rethrown unchanged and leaves NxButton1Click before the context is
            // touched.
            throw;
        }
    }
}

void TfrmLogin::NxButton2Click() {
    QApplication::quit();
}
