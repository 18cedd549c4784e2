#pragma once

#include "reports/localtable.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QToolBar>

class DateField;
class GroupingGrid;

// The audit trail for the head of department: who did what, when and where, over a range of
// days (today when the window opens), in a grouping grid, printed through jejak.db. "Tampilkan"
// picks out the self-authorizations or the refused logins.
class TfrmJejakAudit : public QDialog {
    Q_OBJECT
  public:
    TfrmJejakAudit();

    void RefreshExecute();
    void CetakExecute();
    void TutupExecute();
    void cbtampilChange();

    QToolBar* ToolBar1;
    QLabel* Label1;
    DateField* eddari;
    QLabel* Label2;
    DateField* edsampai;
    QLabel* Label3;
    QComboBox* cbtampil;
    QAction* Refresh;
    QAction* Cetak;
    QAction* Tutup;
    GroupingGrid* cxGrid1;
    LocalTable tbjejak;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    // The range and the pick the rows were read for, as the report prints them.
    QDate m_dari;
    QDate m_sampai;
    int m_pick = 0;
};

extern TfrmJejakAudit* frmjejakaudit;
