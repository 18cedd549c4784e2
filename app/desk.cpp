#include "app/desk.h"

#include "accounts/uInfoS.h"
#include "accounts/uOtorisasi.h"
#include "accounts/ucaritab.h"
#include "accounts/ukartutab.h"
#include "accounts/umaintab.h"
#include "accounts/uprotab.h"
#include "app/umenu.h"
#include "core/logincontext.h"
#include "core/windowhost.h"
#include "data/uDm.h"
#include "login/uLogin.h"
#include "login/uadmin.h"
#include "login/ugantipass.h"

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
    frmprotab = new Tfrmprotab;
    frmadmin = new Tfrmadmin;
    frmcaritab = new Tfrmcaritab;
    frmmaintab = new Tfrmmaintab;
    frmganti = new Tfrmganti;
    frmOtorisasi = new TfrmOtorisasi;
    frmInfoS = new TfrmInfoS;
    LoginContext::install(&context);

    auto modal = [](QWidget* window) {
        return [window] { WindowHost::instance().showModal(window); };
    };
    frmmenu->setCommand(frmmenu->KartuTabungan, modal(frmKartu));
    frmmenu->setCommand(frmmenu->RANSAKSIKASLAINNYA1, modal(frmcaritab));
    frmmenu->setCommand(frmmenu->InformasiSaldoProduk1, modal(frmInfoS));
    frmmenu->setCommand(frmmenu->OtorisasiTransaksi1, modal(frmOtorisasi));
    frmmenu->setCommand(frmmenu->GantiPassword1, modal(frmganti));
    frmmenu->setCommand(frmmenu->ProdukTabungan1, modal(frmprotab));
    frmmenu->setCommand(frmmenu->PengkinianDataNasabah1, modal(frmmaintab));
    frmmenu->setCommand(frmmenu->PenarikanBungaDeposito1, modal(frmadmin));
}

void destroyObjects() {
    LoginContext::install(nullptr);
    delete frmInfoS;
    frmInfoS = nullptr;
    delete frmOtorisasi;
    frmOtorisasi = nullptr;
    delete frmganti;
    frmganti = nullptr;
    delete frmmaintab;
    frmmaintab = nullptr;
    delete frmcaritab;
    frmcaritab = nullptr;
    delete frmadmin;
    frmadmin = nullptr;
    delete frmprotab;
    frmprotab = nullptr;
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
