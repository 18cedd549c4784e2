#pragma once

#include "analysis/analysiswindow.h"

class GroupingGrid;

// Bank-wide customer analysis: every account of the nominative view in a grid to sort, filter
// and group, groups summing and comparing their balances.
class Tfrmkelompok : public AnalysisWindow {
    Q_OBJECT
  public:
    explicit Tfrmkelompok();

    void FormShow() override;
    void FormClose() override;

    GroupingGrid* cxGrid1;
};

extern Tfrmkelompok* frmkelompok;
