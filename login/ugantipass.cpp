/*
 * Runs the password change dialog. It shows the logged-in user ID read-only and checks the typed
 * old password against the one kept in LoginContext at two points: when focus leaves that field
 * for another control, and again on OK. OK then requires the two new entries to match and to hold
 * at least six characters before routines::changePassword is called. Each refusal shows a message,
 * and BatalExecute resets all three password fields. Server refusal codes the dialog knows are
 * shown with the server's text; any other code propagates.
 */
#include "login/ugantipass.h"

#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/guard.h"
#include "core/logincontext.h"
#include "data/routines.h"
#include "widgets/artwork.h"

#include <QFocusEvent>
#include <QFrame>

Tfrmganti* frmganti = nullptr;

namespace {

// Shared by the exit check and the OK check, so both show the same text.
const QString wrongOldPassword = QStringLiteral("Password Lama Anda tidak benar....");

} // namespace

// Controls sit at absolute positions in a 650 x 413 dialog. The field lambda gives every entry the
// same pale input palette, and the three password fields are masked.
Tfrmganti::Tfrmganti(QWidget* parent) : QDialog(parent) {
    setObjectName("frmganti");
    setWindowTitle(QStringLiteral("Ganti Password"));
    resize(650, 413);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto label = [this](const QString& name, const QString& text, const QRect& place) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(place);
        return l;
    };
    auto field = [this](const QString& name, const QRect& place) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(place);
        QPalette info = e->palette();
        info.setColor(QPalette::Base, QColor(255, 255, 225));
        e->setPalette(info);
        return e;
    };

    Image1 = label("Image1", {}, QRect(24, 20, 96, 96));
    Image1->setPixmap(artwork::bankLogo(96));
    RzLabel4 = label("RzLabel4", QStringLiteral("BPR KORVENA "), QRect(140, 26, 480, 40));
    QFont big = font();
    big.setPixelSize(30);
    big.setBold(true);
    RzLabel4->setFont(big);
    RzLabel5 = label("RzLabel5", QStringLiteral("Sistem Perbankan Utama - GANTI PASSWORD"),
                     QRect(142, 70, 480, 22));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(15);
    RzLabel5->setFont(arial);

    NxLabel1 = label("NxLabel1", QStringLiteral("User ID"), QRect(142, 126, 130, 24));
    eduserid = field("eduserid", QRect(280, 124, 230, 26));
    // Read only: BatalExecute always fills it from the context, so the change applies to the
    // logged-in user.
    eduserid->setReadOnly(true);
    NxLabel2 = label("NxLabel2", QStringLiteral("Password Lama"), QRect(142, 162, 130, 24));
    edpassword = field("edpassword", QRect(280, 160, 230, 26));
    NxLabel4 = label("NxLabel4", QStringLiteral("Password Baru"), QRect(142, 198, 130, 24));
    edpassbaru = field("edpassbaru", QRect(280, 196, 230, 26));
    NxLabel3 = label("NxLabel3", QStringLiteral("Re - Password Baru"), QRect(142, 234, 130, 24));
    edrepassbaru = field("edrepassbaru", QRect(280, 232, 230, 26));
    for (QLineEdit* secret : {edpassword, edpassbaru, edrepassbaru})
        secret->setEchoMode(QLineEdit::Password);

    NxButton1 = new QPushButton(QStringLiteral("OK"), this);
    NxButton1->setObjectName("NxButton1");
    NxButton1->setGeometry(280, 276, 110, 30);
    NxButton2 = new QPushButton(QStringLiteral("TUTUP"), this);
    NxButton2->setObjectName("NxButton2");
    NxButton2->setGeometry(400, 276, 110, 30);
    for (QPushButton* button : {NxButton1, NxButton2}) {
        // Enter in a field presses nothing. A click does not take the focus: clicking
        // "TUTUP" must not count as leaving "Password Lama", or an empty field would keep
        // the window from closing.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
    }
    setTabOrder(eduserid, edpassword);
    setTabOrder(edpassword, edpassbaru);
    setTabOrder(edpassbaru, edrepassbaru);
    setTabOrder(edrepassbaru, NxButton1);
    setTabOrder(NxButton1, NxButton2);

    Image2 = label("Image2", {}, QRect(24, 324, 32, 32));
    Image2->setPixmap(artwork::bankLogo(32));
    RzBorder2 = new QFrame(this);
    RzBorder2->setObjectName("RzBorder2");
    RzBorder2->setFrameShape(QFrame::HLine);
    RzBorder2->setFrameShadow(QFrame::Sunken);
    RzBorder2->setGeometry(64, 338, 560, 3);
    RzLabel2 = label("RzLabel2",
                     QStringLiteral("Password minimal 6 (enam) karakter, bisa terdiri dari angka, "
                                    "huruf, ataupungabungan keduanya"),
                     QRect(64, 346, 560, 34));
    QPalette note = pal;
    note.setColor(QPalette::WindowText, Qt::black);
    RzLabel2->setPalette(note);
    QFont small = font();
    small.setPixelSize(11);
    RzLabel2->setFont(small);
    RzLabel2->setWordWrap(true);
    RzLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Only the old-password field is watched; its focus loss drives edpasswordExit through
    // eventFilter.
    edpassword->installEventFilter(this);
    connect(NxButton1, &QPushButton::clicked, this, core::guarded([this] { NxButton1Click(); }));
    connect(NxButton2, &QPushButton::clicked, this, core::guarded([this] { NxButton2Click(); }));
}

// Each programmatic show resets the fields and refreshes the ID, so a reopened dialog never shows
// earlier passwords.
void Tfrmganti::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        core::runCommand([this] { BatalExecute(); });
}

bool Tfrmganti::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the field for another control of this window; a message box or another window
    // taking the focus is no leaving.
    if (watched == edpassword && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Excluding ActiveWindowFocusReason also stops the message box opened by oldPasswordHolds
        // from firing a second check when it takes the focus.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            core::runCommand([this] { edpasswordExit(); });
    }
    // The event is always passed on, so the field still loses focus normally.
    return QDialog::eventFilter(watched, event);
}

void Tfrmganti::BatalExecute() {
    eduserid->setText(LoginContext::instance().userId());
    edpassword->clear();
    edpassbaru->clear();
    edrepassbaru->clear();
    edpassword->selectAll();
    edpassword->setFocus();
}

// Compares exactly, letter case counting; a wrong old password says so and resets.
bool Tfrmganti::oldPasswordHolds() {
    // For example, a login password Rahasia1 typed as Rahasia1 passes, while rahasia1 fails.
    if (edpassword->text() == LoginContext::instance().loginPassword())
        return true;
    core::message(wrongOldPassword);
    BatalExecute();
    return false;
}

// The result is ignored: on leaving the field, only the message and the reset matter.
void Tfrmganti::edpasswordExit() {
    oldPasswordHolds();
}

void Tfrmganti::NxButton1Click() {
    // Tested here as well: a wrong old password never reaches the database.
    if (!oldPasswordHolds())
        return;
    // Compared before the length, so a mismatch is reported even when both entries are short.
    if (edpassbaru->text() != edrepassbaru->text()) {
        core::message(QStringLiteral("Password Baru Anda Tidak Sama ..."));
        BatalExecute();
        return;
    }
    // The rule the window states under its fields.
    if (edpassbaru->text().size() < 6) {
        core::message(QStringLiteral("Password minimal 6 (enam) karakter ...."));
        BatalExecute();
        return;
    }
    // The server checks the old password against the stored one (a wrong one counts towards the
    // lockout) and stores the new one with its trail row.
    try {
        // Sends the typed old password rather than the context's copy, so the server checks what
        // the user entered.
        routines::changePassword(edpassword->text(), edpassbaru->text());
    } catch (const DataError& e) {
        switch (e.code()) {
        case routines::WrongOldPassword:
        case routines::PasswordTooShort:
        case routines::StaffGone:
        case routines::Locked:
            core::message(e.text());
            BatalExecute();
            return;
        default:
            // Other codes are rethrown out of the guarded handler, with the fields left as typed.
            throw;
        }
    }
    // The context's loginPassword is not updated here. Until the next login, the old-password
    // check still compares against the password used to log in.
    core::message(QStringLiteral("Password anda berhasil diganti, silakan Logout dan login kembali "
                                 "untuk mengaktifkannya ...."));
    BatalExecute();
}

void Tfrmganti::NxButton2Click() {
    // Closing leaves the fields as typed; the next programmatic show resets them.
    close();
}
