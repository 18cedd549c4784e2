#include "app/desk.h"

#include "accounts/uOtorisasi.h"
#include "accounts/ucaritab.h"
#include "accounts/ukartutab.h"
#include "app/umenu.h"
#include "core/logincontext.h"
#include "core/windowhost.h"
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

} // namespace

namespace desk {

void createObjects() {
    frmLogin = new TfrmLogin;
    centre(frmLogin);
    dm = new Tdm;
    frmmenu = new Tfrmmenu;
    frmKartu = new TfrmKartu;
    frmcaritab = new Tfrmcaritab;
    frmOtorisasi = new TfrmOtorisasi;
    LoginContext::install(&context);

    frmmenu->setCommand(frmmenu->KartuTabungan, [] { WindowHost::instance().showModal(frmKartu); });
    frmmenu->setCommand(frmmenu->RANSAKSIKASLAINNYA1,
                        [] { WindowHost::instance().showModal(frmcaritab); });
    frmmenu->setCommand(frmmenu->OtorisasiTransaksi1,
                        [] { WindowHost::instance().showModal(frmOtorisasi); });
}

void destroyObjects() {
    LoginContext::install(nullptr);
    delete frmOtorisasi;
    frmOtorisasi = nullptr;
    delete frmcaritab;
    frmcaritab = nullptr;
    delete frmKartu;
    frmKartu = nullptr;
    delete frmmenu;
    frmmenu = nullptr;
    delete dm; // closes the connection
    dm = nullptr;
    delete frmLogin;
    frmLogin = nullptr;
}

} // namespace desk
