#pragma once

#include "analysis/analysiswindow.h"

class GroupingGrid;

// Branch customer analysis: the nominative view rows of the working branch, with the view's
// closing balance beside the client's own.
class Tfrmadscab : public AnalysisWindow {
    Q_OBJECT
  public:
    explicit Tfrmadscab();

    void FormShow() override;
    void FormClose() override;

    GroupingGrid* cxGrid1;
};

extern Tfrmadscab* frmadscab;
