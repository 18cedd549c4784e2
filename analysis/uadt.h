#pragma once

#include "analysis/analysiswindow.h"

class GroupingGrid;

// Transaction analysis: every savings transaction of every branch, groups summing and
// comparing withdrawals and deposits.
class TfrmADT : public AnalysisWindow {
    Q_OBJECT
  public:
    explicit TfrmADT();

    void FormShow() override;
    void FormClose() override;

    GroupingGrid* cxGrid1;
};

extern TfrmADT* frmADT;
