#pragma once

#include <QAction>
#include <QDialog>
#include <QToolBar>

class GroupingGrid;

// Authorization of the working branch's pending savings transactions, one at a time: the
// officer's staff ID replaces the marker "BELUM".
class TfrmOtorisasi : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmOtorisasi(QWidget* parent = nullptr);

    void BatalExecute();
    void refreshExecute();
    void OtorisasiExecute();
    void TutupExecute();

    QToolBar* toolbar;
    QAction* Otorisasi;
    QAction* Batal;
    QAction* Tutup;
    GroupingGrid* grid; // sorts, filters and groups a long list; no summaries

  protected:
    void showEvent(QShowEvent* event) override;
};

extern TfrmOtorisasi* frmOtorisasi;
