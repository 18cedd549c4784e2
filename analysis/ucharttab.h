#pragma once

#include "analysis/analysiswindow.h"

class DrillDownChart;

// Debits beside credits per branch, and per transaction of one branch.
class Tfrmcharttab : public AnalysisWindow {
    Q_OBJECT
  public:
    explicit Tfrmcharttab();

    void FormShow() override;
    void FormClose() override;

    DrillDownChart* cxGrid1ChartView1;
};

extern Tfrmcharttab* frmcharttab;
