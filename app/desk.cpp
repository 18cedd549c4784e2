#include "app/desk.h"

#include "analysis/uKelompok.h"
#include "analysis/uadscab.h"
#include "analysis/uadt.h"
#include "analysis/uchartcab.h"
#include "analysis/ucharttab.h"
#include "analysis/upivtran.h"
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

template <typename Window> void destroy(Window*& window) {
    delete window;
    window = nullptr;
}

void showModal(QWidget* window) {
    WindowHost::instance().showModal(window);
}

// The main window's menu commands that open feature windows.
void wireCommands() {
    frmmenu->setCommand(frmmenu->AnalisaDataNasabah1, [] { showModal(frmadscab); });
    frmmenu->setCommand(frmmenu->PivotTabelTransaksi1, [] { showModal(frmpivtran); });
    frmmenu->setCommand(frmmenu->MenuItem10, [] { showModal(frmkelompok); });
    frmmenu->setCommand(frmmenu->AnalisaDataTransaksi1, [] { showModal(frmADT); });
    frmmenu->setCommand(frmmenu->GrafikTabunganCabang1, [] { showModal(frmchartcab); });
    frmmenu->setCommand(frmmenu->GrafikTransaksiCabang1, [] { showModal(frmcharttab); });
}

} // namespace

namespace desk {

void createObjects() {
    frmLogin = new TfrmLogin;
    centre(frmLogin);
    dm = new Tdm;
    frmmenu = new Tfrmmenu;
    frmkelompok = new Tfrmkelompok;
    frmADT = new TfrmADT;
    frmcharttab = new Tfrmcharttab;
    frmchartcab = new Tfrmchartcab;
    frmadscab = new Tfrmadscab;
    frmpivtran = new Tfrmpivtran;
    LoginContext::install(&context);
    wireCommands();
}

void destroyObjects() {
    LoginContext::install(nullptr);
    destroy(frmpivtran);
    destroy(frmadscab);
    destroy(frmchartcab);
    destroy(frmcharttab);
    destroy(frmADT);
    destroy(frmkelompok);
    delete frmmenu;
    frmmenu = nullptr;
    delete dm; // closes the connection
    dm = nullptr;
    delete frmLogin;
    frmLogin = nullptr;
}

} // namespace desk
