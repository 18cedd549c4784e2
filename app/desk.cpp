/*
 * Builds every window of the program once, hidden, and tears them down again at exit. The login
 * context installed here holds no data of its own: each of its methods reads or writes a control
 * of the main window or the login window, so it is only usable while those windows exist.
 * wireCommands ties the main window's menu actions to handlers that show the pre-built windows,
 * most of them modally. The daily and month-end report commands instead get the main window's
 * staging tables. destroyObjects undoes createObjects: first the context, then the windows in
 * reverse order, the data module and the login window last.
 */
#include "app/desk.h"

#include "accounts/uInfoS.h"
#include "accounts/uOtorisasi.h"
#include "accounts/ucaritab.h"
#include "accounts/ukartutab.h"
#include "accounts/umaintab.h"
#include "accounts/uprotab.h"
#include "analysis/uKelompok.h"
#include "analysis/uadscab.h"
#include "analysis/uadt.h"
#include "analysis/uchartcab.h"
#include "analysis/ucharttab.h"
#include "analysis/ujejakaudit.h"
#include "analysis/upivtran.h"
#include "app/umenu.h"
#include "core/keys.h"
#include "core/logincontext.h"
#include "core/windowhost.h"
#include "daily/laporanharian.h"
#include "daily/urekaptab.h"
#include "data/uDm.h"
#include "login/uLogin.h"
#include "login/uadmin.h"
#include "login/ugantipass.h"
#include "monthend/form5.h"
#include "monthend/unomitab.h"
#include "monthend/unomitabK.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The login context, read from and written to the windows' controls.
class WindowContext : public LoginContext {
  public:
    // Each getter reads the label's text at call time, so the value is whatever the main window's
    // labels show at that moment.
    QString userId() const override { return frmmenu->eduserid->text(); }
    void setUserId(const QString& userId) override { frmmenu->eduserid->setText(userId); }
    QString branch() const override { return frmmenu->edcabang->text(); }
    void setBranch(const QString& branch) override { frmmenu->edcabang->setText(branch); }
    void setUserName(const QString& name) override { frmmenu->ednama->setText(name); }
    // Consolidation is switched by enabling or disabling the KONSOLIDASI toolbar button, whose
    // menu holds the consolidated commands.
    void setConsolidation(bool enabled) override { frmmenu->RzToolButton2->setEnabled(enabled); }
    // The password is not stored here: it is read from the login window's field, so clearing that
    // field empties it for every later reader.
    QString loginPassword() const override { return frmLogin->edpassword->text(); }
    void showMainWindow() override {
        frmmenu->showMaximized();
        frmmenu->raise();
        frmmenu->activateWindow();
        // Work starts at the first menu button: Space or Enter opens it, the arrows go on.
        giveKeyboardFocus(frmmenu->RzToolButton4);
    }
};

// Its address goes to LoginContext::install, so it must outlive the install; as a namespace-scope
// object it lasts until the program ends.
WindowContext context;

// Centres on the primary screen's available area; with no primary screen the window keeps its
// position. Example: an available area of 1920x1040 at the origin has centre (959,519), and a
// 400x300 window has rect centre (199,149), so the window moves to (760,370).
void centre(QWidget* window) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

// Takes the pointer by reference so the global itself is set to null after the delete.
template <typename Window> void destroy(Window*& window) {
    delete window;
    window = nullptr;
}

void showModal(QWidget* window) {
    WindowHost::instance().showModal(window);
}

// The main window's menu commands that open feature windows.
void wireCommands() {
    frmmenu->setCommand(frmmenu->KartuTabungan, [] { showModal(frmKartu); });
    frmmenu->setCommand(frmmenu->RANSAKSIKASLAINNYA1, [] { showModal(frmcaritab); });
    frmmenu->setCommand(frmmenu->InformasiSaldoProduk1, [] { showModal(frmInfoS); });
    frmmenu->setCommand(frmmenu->OtorisasiTransaksi1, [] { showModal(frmOtorisasi); });
    frmmenu->setCommand(frmmenu->GantiPassword1, [] { showModal(frmganti); });
    frmmenu->setCommand(frmmenu->ProdukTabungan1, [] { showModal(frmprotab); });
    frmmenu->setCommand(frmmenu->PengkinianDataNasabah1, [] { showModal(frmmaintab); });
    frmmenu->setCommand(frmmenu->PenarikanBungaDeposito1, [] { showModal(frmadmin); });
    frmmenu->setCommand(frmmenu->AnalisaDataNasabah1, [] { showModal(frmadscab); });
    frmmenu->setCommand(frmmenu->PivotTabelTransaksi1, [] { showModal(frmpivtran); });
    frmmenu->setCommand(frmmenu->MenuItem10, [] { showModal(frmkelompok); });
    frmmenu->setCommand(frmmenu->AnalisaDataTransaksi1, [] { showModal(frmADT); });
    frmmenu->setCommand(frmmenu->GrafikTabunganCabang1, [] { showModal(frmchartcab); });
    frmmenu->setCommand(frmmenu->GrafikTransaksiCabang1, [] { showModal(frmcharttab); });
    frmmenu->setCommand(frmmenu->JejakAudit1, [] { showModal(frmjejakaudit); });
    // Report commands with no window of their own work on the main window's staging tables: tbtran
    // for the daily ones, tbform5 for Form5 and Form5C.
    frmmenu->setCommand(frmmenu->MenuItem2, [] { daily::MenuItem2Click(frmmenu->tbtran); });
    // The recap is the only window shown modeless. It was also centred when it was created.
    frmmenu->setCommand(frmmenu->MenuItem1,
                        [] { WindowHost::instance().showModeless(frmrekaptab); });
    frmmenu->setCommand(frmmenu->ransaksiAntarCabangHarian1,
                        [] { daily::tacExecute(frmmenu->tbtran); });
    frmmenu->setCommand(frmmenu->MenuItem7, [] { daily::MenuItem7Click(frmmenu->tbtran); });
    frmmenu->setCommand(frmmenu->NominatifTabungan1, [] { showModal(frmnomitab); });
    frmmenu->setCommand(frmmenu->NominatifTabungan2, [] { showModal(frmNomiK); });
    frmmenu->setCommand(frmmenu->ProsesBungaTabungan1,
                        [] { monthend::Form5Execute(frmmenu->tbform5); });
    frmmenu->setCommand(frmmenu->Form51, [] { monthend::Form5CExecute(frmmenu->tbform5); });
    // A plain function is passed directly, because setCommand takes any callable convertible to
    // std::function.
    frmmenu->setCommand(frmmenu->DaftarPembayaranPajak1, monthend::DaftarPembayaranPajak1Click);
}

} // namespace

namespace desk {

void createObjects() {
    installDesktopKeys();
    frmLogin = new TfrmLogin;
    centre(frmLogin);
    // The data module must exist before the feature windows. Tfrmpivtran's constructor, for one,
    // binds its pivot table to dm->qptran.
    dm = new Tdm;
    frmmenu = new Tfrmmenu;
    frmKartu = new TfrmKartu;
    frmkelompok = new Tfrmkelompok;
    frmADT = new TfrmADT;
    frmprotab = new Tfrmprotab;
    frmnomitab = new Tfrmnomitab;
    frmcharttab = new Tfrmcharttab;
    frmadmin = new Tfrmadmin;
    frmNomiK = new TfrmNomiK;
    frmcaritab = new Tfrmcaritab;
    frmmaintab = new Tfrmmaintab;
    frmganti = new Tfrmganti;
    frmchartcab = new Tfrmchartcab;
    frmrekaptab = new Tfrmrekaptab;
    centre(frmrekaptab);
    frmadscab = new Tfrmadscab;
    frmpivtran = new Tfrmpivtran;
    frmOtorisasi = new TfrmOtorisasi;
    frmInfoS = new TfrmInfoS;
    frmjejakaudit = new TfrmJejakAudit;
    // Installed only after frmmenu and frmLogin exist, because every method of the context reaches
    // into their widgets.
    LoginContext::install(&context);
    // Wiring comes last: setCommand enables each action as it is wired, and each handler shows a
    // window created above.
    wireCommands();
}

void destroyObjects() {
    // The context is removed first, so nothing reads through it the labels of windows about to be
    // deleted.
    LoginContext::install(nullptr);
    // Feature windows are deleted in the reverse of their creation order, all before frmmenu and
    // dm.
    destroy(frmjejakaudit);
    destroy(frmInfoS);
    destroy(frmOtorisasi);
    destroy(frmpivtran);
    destroy(frmadscab);
    destroy(frmrekaptab);
    destroy(frmchartcab);
    destroy(frmganti);
    destroy(frmmaintab);
    destroy(frmcaritab);
    destroy(frmNomiK);
    destroy(frmadmin);
    destroy(frmcharttab);
    destroy(frmnomitab);
    destroy(frmprotab);
    destroy(frmADT);
    destroy(frmkelompok);
    destroy(frmKartu);
    delete frmmenu;
    frmmenu = nullptr;
    delete dm; // closes the connection
    dm = nullptr;
    delete frmLogin;
    frmLogin = nullptr;
}

} // namespace desk
