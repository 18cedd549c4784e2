#pragma once

#include "widgets/datasetmodel.h"

#include <QDialog>

// The total balance window: the working branch's stored balances summed per product, with the
// grand total row. Computed when the window is shown.
class TfrmInfoS : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmInfoS(QWidget* parent = nullptr);

    void FormShow();  // runs the totals query
    void FormClose(); // closes qrytmp1
    void reject() override;

    DatasetGrid* cxGrid1;

  protected:
    void showEvent(QShowEvent* event) override;
};

extern TfrmInfoS* frmInfoS;
