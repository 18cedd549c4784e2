#include "app/desk.h"

#include "app/umenu.h"
#include "core/logincontext.h"
#include "core/windowhost.h"
#include "daily/laporanharian.h"
#include "daily/urekaptab.h"
#include "data/uDm.h"
#include "login/uLogin.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The login context, read from and written to the windows' controls.
class WindowContext : public LoginContext {
  public:
    QString userId() const override { return frmmenu->eduserid->text(); }
    void setUserId(const QString& userId) override { frmmenu->eduserid->setText(userId); }
    QString branch() const override { return frmmenu->edcabang->text(); }
    void setBranch(const QString& branch) override { frmmenu->edcabang->setText(branch); }
    void setUserName(const QString& name) override { frmmenu->ednama->setText(name); }
    void setConsolidation(bool enabled) override { frmmenu->RzToolButton2->setEnabled(enabled); }
    QString loginPassword() const override { return frmLogin->edpassword->text(); }
    void showMainWindow() override {
        frmmenu->showMaximized();
        frmmenu->raise();
        frmmenu->activateWindow();
    }
};

WindowContext context;

void centre(QWidget* window) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

// The main window's commands and the windows or report commands they run.
void wireCommands() {
    frmmenu->setCommand(frmmenu->MenuItem2, [] { daily::MenuItem2Click(frmmenu->tbtran); });
    frmmenu->setCommand(frmmenu->MenuItem1,
                        [] { WindowHost::instance().showModeless(frmrekaptab); });
    frmmenu->setCommand(frmmenu->ransaksiAntarCabangHarian1,
                        [] { daily::tacExecute(frmmenu->tbtran); });
    frmmenu->setCommand(frmmenu->MenuItem7, [] { daily::MenuItem7Click(frmmenu->tbtran); });
}

} // namespace

namespace desk {

void createObjects() {
    frmLogin = new TfrmLogin;
    centre(frmLogin);
    dm = new Tdm;
    frmmenu = new Tfrmmenu;
    // The feature windows follow in their fixed order (the recap window is the 17th).
    frmrekaptab = new Tfrmrekaptab;
    centre(frmrekaptab);
    LoginContext::install(&context);
    wireCommands();
}

void destroyObjects() {
    LoginContext::install(nullptr);
    delete frmrekaptab;
    frmrekaptab = nullptr;
    delete frmmenu;
    frmmenu = nullptr;
    delete dm; // closes the connection
    dm = nullptr;
    delete frmLogin;
    frmLogin = nullptr;
}

} // namespace desk
