#pragma once

#include "analysis/analysiswindow.h"

class PivotTable;

// The working branch's transactions in a pivot table by day, month and year.
class Tfrmpivtran : public AnalysisWindow {
    Q_OBJECT
  public:
    explicit Tfrmpivtran();

    void FormShow() override;
    void FormClose() override;

    PivotTable* cxDBPivotGrid1;
};

extern Tfrmpivtran* frmpivtran;
