#pragma once

#include "analysis/analysiswindow.h"

class DrillDownChart;

// Balances per branch, and per account of one branch.
class Tfrmchartcab : public AnalysisWindow {
    Q_OBJECT
  public:
    explicit Tfrmchartcab();

    void FormShow() override;
    void FormClose() override;

    DrillDownChart* cxGrid1ChartView1;
};

extern Tfrmchartcab* frmchartcab;
