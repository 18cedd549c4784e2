#pragma once

#include "reports/localtable.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <functional>

class ClockPane;
class MarqueePane;

// The main window: the desk of a savings-department user after login. A toolbar whose menus
// open every feature window or run a report command, a background picture and a status bar.
// It holds the login context in its labels.
class Tfrmmenu : public QMainWindow {
    Q_OBJECT
  public:
    explicit Tfrmmenu(QWidget* parent = nullptr);

    void LogoutExecute();

    // Gives a menu command its handler; a command without one stays disabled.
    void setCommand(QAction* command, std::function<void()> handler);

    QToolBar* toolbar;
    QLabel* edcabang;
    QToolButton* RzToolButton4; // TABUNGAN
    QToolButton* RzToolButton1; // KARTU TABUNGAN
    QToolButton* RzToolButton3; // LAPORAN
    QToolButton* RzToolButton2; // KONSOLIDASI
    QLabel* eduserid;
    QLabel* ednama;
    MarqueePane* marquee;
    ClockPane* clock;

    QMenu* PopupMenu1;
    QAction* RANSAKSIKASLAINNYA1; // Pencarian Nasabah
    QAction* InformasiSaldoProduk1;
    QAction* OtorisasiTransaksi1;
    QAction* GantiPassword1;
    QAction* Logout1;
    QAction* KartuTabungan; // the toolbar button's command

    QMenu* PopupMenu3;
    QAction* MenuItem2; // Detail Transaksi Harian
    QAction* MenuItem1; // Rekap Transaksi Harian
    QAction* ransaksiAntarCabangHarian1;
    QAction* AnalisaDataNasabah1;
    QAction* PivotTabelTransaksi1;
    QMenu* ReversalPenarikan1; // Laporan Bulanan
    QAction* NominatifTabungan1;
    QAction* Form51; // Form5C
    QAction* DaftarPembayaranPajak1;

    QMenu* PopupMenu4;
    QAction* ProdukTabungan1;
    QAction* PengkinianDataNasabah1;
    QAction* MenuItem6; // Rekap Transaksi Harian Konsolidasi: no handler
    QAction* MenuItem7; // Detail Transaksi Harian Konsolidasi
    QMenu* MenuItem9;   // Laporan Bulanan
    QAction* NominatifTabungan2;
    QAction* ProsesBungaTabungan1; // Form5
    QAction* MenuItem10;           // Analisa Data Nasabah (consolidated)
    QAction* AnalisaDataTransaksi1;
    QAction* GrafikTabunganCabang1;
    QAction* GrafikTransaksiCabang1;
    QAction* PenarikanBungaDeposito1; // Remote Cabang
    QAction* JejakAudit1;

    // Staging tables of the report commands that have no window of their own.
    LocalTable tbtran{QStringLiteral("tran.db")};
    LocalTable tbform5{QStringLiteral("form5.db")};

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QToolButton* toolButton(const QString& name, const QString& caption, const QIcon& icon,
                            int width);
    QAction* item(QMenu* menu, const QString& name, const QString& caption, int icon = -1);
    void buildStatusBar();
};

extern Tfrmmenu* frmmenu;
