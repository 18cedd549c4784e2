/*
 * Builds the main window once, hidden: a toolbar with the branch label and four tool buttons, a
 * background picture, and a status bar that carries the user's name. Three of the buttons open
 * popup menus; KARTU TABUNGAN instead carries a single action. item() creates every menu entry
 * disabled, and only setCommand enables an entry, giving it a handler wrapped by core::guarded.
 * desk wires these handlers from outside, except Logout, which the window wires itself. The labels
 * edcabang, eduserid and ednama hold the login state that desk's context reads and writes. Logout
 * and closing the window share one path through closeEvent: the login password is cleared, the
 * login window regains focus, and only if the desk was showing are the grids reset and the logout
 * recorded.
 */
#include "app/umenu.h"

#include "widgets/groupinggrid.h"

#include "core/guard.h"
#include "core/keys.h"
#include "data/routines.h"
#include "login/uLogin.h"
#include "widgets/artwork.h"
#include "widgets/groupinggrid.h"
#include "widgets/statuspanes.h"

#include <QPainter>
#include <QStatusBar>
#include <QVBoxLayout>

Tfrmmenu* frmmenu = nullptr;

namespace {

// The stretched background picture; clicks on it do nothing.
class Background : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // The picture is rebuilt only when the widget's size differs from the cached pixmap's size. A
    // default pixmap is 0x0, so the first paint at any real size builds it, and later repaints at
    // the same size reuse it.
    void paintEvent(QPaintEvent*) override {
        if (m_cache.size() != size())
            m_cache = artwork::background(size());
        QPainter(this).drawPixmap(0, 0, m_cache);
    }

  private:
    QPixmap m_cache;
};

// The icon is drawn at 16x16 pixels, centred in a pane of fixed width, 24 pixels unless a width is
// given.
QLabel* glyphPane(int icon, int width = 24) {
    auto* label = new QLabel;
    label->setPixmap(artwork::icon(icon).pixmap(16, 16));
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

Tfrmmenu::Tfrmmenu(QWidget* parent) : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName("frmmenu");
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QPalette pal = palette();
    // The window's background takes the palette's button colour.
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    // No toolkit menu on a right click: its "TELLER" entry hid the toolbar, and every command
    // with it, for good.
    setContextMenuPolicy(Qt::NoContextMenu);

    // The toolbar's title and object name are both TELLER. It can be neither moved nor floated
    // off.
    toolbar = new QToolBar(QStringLiteral("TELLER"), this);
    toolbar->setObjectName("TELLER");
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setStyleSheet(QStringLiteral(
        "QToolBar { border-top: 2px groove palette(mid);"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #c9d8cc); }"));
    QFont toolbarFont = font;
    toolbarFont.setPixelSize(13);
    toolbarFont.setBold(true);
    toolbar->setFont(toolbarFont);
    addToolBar(Qt::TopToolBarArea, toolbar);

    // The starting text is only a placeholder; the login context writes the branch into this label
    // through setBranch.
    edcabang = new QLabel(QStringLiteral("edcabang"), toolbar);
    edcabang->setObjectName("edcabang");
    edcabang->setTextFormat(Qt::PlainText); // a branch code typed in the override is shown as typed
    edcabang->setFont(toolbarFont);
    edcabang->setContentsMargins(8, 0, 12, 0);
    toolbar->addWidget(edcabang);

    // The menus are built before the buttons that show them. Each entry is kept in a public member
    // so that desk can give it its handler.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    RANSAKSIKASLAINNYA1 = item(PopupMenu1, "RANSAKSIKASLAINNYA1", "Pencarian Nasabah", 21);
    PopupMenu1->addSeparator()->setObjectName("N3");
    InformasiSaldoProduk1 = item(PopupMenu1, "InformasiSaldoProduk1", "Informasi Saldo Produk");
    OtorisasiTransaksi1 = item(PopupMenu1, "OtorisasiTransaksi1", "Otorisasi Transaksi", 29);
    PopupMenu1->addSeparator()->setObjectName("N2");
    GantiPassword1 = item(PopupMenu1, "GantiPassword1", "Ganti Password", 12);
    Logout1 = item(PopupMenu1, "Logout1", "Logout", 19);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName("PopupMenu3");
    MenuItem2 = item(PopupMenu3, "MenuItem2", "Detail Transaksi Harian");
    MenuItem1 = item(PopupMenu3, "MenuItem1", "Rekap Transaksi Harian");
    ransaksiAntarCabangHarian1 =
        item(PopupMenu3, "ransaksiAntarCabangHarian1", "Transaksi Antar Cabang Harian");
    PopupMenu3->addSeparator()->setObjectName("MenuItem3");
    AnalisaDataNasabah1 = item(PopupMenu3, "AnalisaDataNasabah1", "Analisa Data Nasabah");
    PivotTabelTransaksi1 = item(PopupMenu3, "PivotTabelTransaksi1", "Pivot Tabel Transaksi");
    // This is a submenu, not an action, so it gets no handler; the entries inside it do.
    ReversalPenarikan1 = PopupMenu3->addMenu(QStringLiteral("Laporan Bulanan"));
    ReversalPenarikan1->setObjectName("ReversalPenarikan1");
    NominatifTabungan1 = item(ReversalPenarikan1, "NominatifTabungan1", "Nominatif Tabungan");
    Form51 = item(ReversalPenarikan1, "Form51", "Form5C");
    DaftarPembayaranPajak1 =
        item(ReversalPenarikan1, "DaftarPembayaranPajak1", "Daftar Pembayaran Pajak");

    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName("PopupMenu4");
    ProdukTabungan1 = item(PopupMenu4, "ProdukTabungan1", "Produk Tabungan");
    PengkinianDataNasabah1 =
        item(PopupMenu4, "PengkinianDataNasabah1", "Pemeliharaan Data Nasabah");
    PopupMenu4->addSeparator()->setObjectName("N1");
    MenuItem6 = item(PopupMenu4, "MenuItem6", "Rekap Transaksi Harian Konsolidasi");
    MenuItem7 = item(PopupMenu4, "MenuItem7", "Detail Transaksi Harian Konsolidasi");
    PopupMenu4->addSeparator()->setObjectName("MenuItem8");
    MenuItem9 = PopupMenu4->addMenu(QStringLiteral("Laporan Bulanan"));
    MenuItem9->setObjectName("MenuItem9");
    NominatifTabungan2 = item(MenuItem9, "NominatifTabungan2", "Nominatif Tabungan Konsolidasi");
    ProsesBungaTabungan1 = item(MenuItem9, "ProsesBungaTabungan1", "Form5");
    MenuItem10 = item(PopupMenu4, "MenuItem10", "Analisa Data Nasabah");
    AnalisaDataTransaksi1 = item(PopupMenu4, "AnalisaDataTransaksi1", "Analisa Data Transaksi");
    GrafikTabunganCabang1 = item(PopupMenu4, "GrafikTabunganCabang1", "Grafik Tabungan Cabang");
    GrafikTransaksiCabang1 = item(PopupMenu4, "GrafikTransaksiCabang1", "Grafik Transaksi Cabang");
    PopupMenu4->addSeparator()->setObjectName("N4");
    PenarikanBungaDeposito1 = item(PopupMenu4, "PenarikanBungaDeposito1", "Remote Cabang");
    JejakAudit1 = item(PopupMenu4, "JejakAudit1", "Jejak Audit");

    // Created directly rather than through item(), so it belongs to no menu, and it is disabled by
    // hand to match the other commands until desk wires it.
    KartuTabungan = new QAction(artwork::icon(23), QStringLiteral("KARTU TABUNGAN"), this);
    KartuTabungan->setObjectName("KartuTabungan");
    KartuTabungan->setEnabled(false);

    // The last argument is the button's width in pixels; toolButton fixes every button's height at
    // 32.
    RzToolButton4 = toolButton("RzToolButton4", "TABUNGAN", artwork::largeIcon(1), 141);
    RzToolButton4->setMenu(PopupMenu1);
    RzToolButton1 = toolButton("RzToolButton1", "KARTU TABUNGAN", artwork::icon(23), 154);
    // As the default action, KartuTabungan's enabled state and trigger pass to this button, so the
    // button stays disabled until the action is wired.
    RzToolButton1->setDefaultAction(KartuTabungan);
    RzToolButton3 = toolButton("RzToolButton3", "LAPORAN", artwork::icon(6), 128);
    RzToolButton3->setMenu(PopupMenu3);
    RzToolButton2 = toolButton("RzToolButton2", "KONSOLIDASI", artwork::icon(15), 141);
    RzToolButton2->setMenu(PopupMenu4);
    // A right click on KONSOLIDASI also opens its menu, at the click point. This button's own
    // CustomContextMenu policy routes the click to the lambda below.
    RzToolButton2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RzToolButton2, &QToolButton::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu4->exec(RzToolButton2->mapToGlobal(at)); });

    auto* central = new QWidget(this);
    auto* background = new Background(central);
    // Kept hidden: it only stores the logged-in user id for the context, and a hidden widget takes
    // no room in the layout.
    eduserid = new QLabel(QStringLiteral("eduserid"), central);
    eduserid->setObjectName("eduserid");
    eduserid->setTextFormat(Qt::PlainText);
    eduserid->setVisible(false);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(eduserid, 0, Qt::AlignRight);
    // The stretch factor of 1 gives the background all the space left under the toolbar.
    layout->addWidget(background, 1);
    setCentralWidget(central);

    buildStatusBar();

    // Logout is the one command this window wires itself; every other command is wired by desk.
    setCommand(Logout1, [this] { LogoutExecute(); });
}

// InstantPopup makes a press open the button's menu at once, with no separate arrow to click.
QToolButton* Tfrmmenu::toolButton(const QString& name, const QString& caption, const QIcon& icon,
                                  int width) {
    auto* button = new QToolButton(toolbar);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    QFont font = button->font();
    font.setPixelSize(11);
    font.setBold(true);
    button->setFont(font);
    button->setFixedSize(width, 32);
    toolbar->addWidget(button);
    return button;
}

// An icon below 0, the default, means no icon. The action starts disabled so that an entry
// setCommand never reaches cannot be chosen.
QAction* Tfrmmenu::item(QMenu* menu, const QString& name, const QString& caption, int icon) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (icon >= 0)
        action->setIcon(artwork::icon(icon));
    action->setEnabled(false); // until a handler is given
    return action;
}

// Each call adds a new connection, so wiring one action twice would run both handlers on each
// trigger.
void Tfrmmenu::setCommand(QAction* command, std::function<void()> handler) {
    command->setEnabled(true);
    connect(command, &QAction::triggered, this, core::guarded(std::move(handler)));
}

// Panes run left to right in the order added. ednama gets stretch 1 and takes the spare width, and
// the permanent widgets, the last glyph and the clock, sit at the right end.
void Tfrmmenu::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    // The bar's height is fixed at 19 pixels, with no size grip.
    bar->setFixedHeight(19);
    bar->setSizeGripEnabled(false);
    bar->setStyleSheet(QStringLiteral(
        "QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f4f4,"
        " stop:1 #c9d8cc); } QStatusBar::item { border: none; }"
        " QStatusBar QLabel { padding: 0px; margin: 0px; }"));
    bar->setContentsMargins(0, 0, 0, 0);
    QFont paneFont = bar->font();
    paneFont.setPixelSize(11);
    bar->setFont(paneFont);
    marquee = new MarqueePane(QStringLiteral("BPR KORVENA - TABUNGAN, ") +
                              QStringLiteral("Melayani dengan hati, menabung untuk masa depan"));
    marquee->setFixedWidth(240);
    auto* gauge = new ResourceGauge;
    gauge->setFixedSize(90, 15);
    auto* caps = new CapsLockPane;
    caps->setFixedWidth(40);
    ednama = new QLabel;
    ednama->setObjectName("ednama");
    ednama->setTextFormat(Qt::PlainText);
    ednama->setMinimumWidth(160);
    clock = new ClockPane;
    clock->setMinimumWidth(260);
    bar->addWidget(glyphPane(0, 25));
    bar->addWidget(marquee);
    bar->addWidget(glyphPane(2));
    bar->addWidget(gauge);
    bar->addWidget(glyphPane(4));
    bar->addWidget(caps);
    bar->addWidget(glyphPane(3));
    bar->addWidget(ednama, 1);
    bar->addPermanentWidget(glyphPane(1));
    bar->addPermanentWidget(clock);
}

// close() goes through closeEvent below, which finishes the logout.
void Tfrmmenu::LogoutExecute() {
    // Emptying the password also forgets what the password change tests against.
    frmLogin->edpassword->clear();
    close();
}

// The window manager's close button leaves the desk as Logout does: a password left in the
// login window underneath would let the next person at the workstation in as this user.
void Tfrmmenu::closeEvent(QCloseEvent* event) {
    const bool loggedIn = isVisible(); // the desk hidden: nobody is there to log out
    // Cleared even when the desk was hidden, so a password left in the login window never survives
    // a close.
    frmLogin->edpassword->clear();
    // The base handler accepts the event, so the main window hides.
    QMainWindow::closeEvent(event);
    // The next user types over the last one's name.
    giveKeyboardFocus(frmLogin->eduserid);
    frmLogin->activateWindow();
    // Only a real logout resets filters and sort orders, for every grouping grid at once.
    if (loggedIn)
        GroupingGrid::clearEveryFilterAndSort();
    // After the desk has gone: a trail row that cannot be written keeps nobody logged in.
    if (loggedIn)
        core::runCommand([] { routines::logout(); });
}
