#pragma once

#include "widgets/tablewindow.h"

#include <QAction>

// The product table window: every row of protab, of all branches, edited in place.
class Tfrmprotab : public TableWindow {
    Q_OBJECT
  public:
    explicit Tfrmprotab(QWidget* parent = nullptr);

    void BatalExecute(); // opens tbprotab; also runs when the window is shown
    void TutupExecute();

    QAction* Batal;
    QAction* Tutup;

  protected:
    void showEvent(QShowEvent* event) override;
};

extern Tfrmprotab* frmprotab;
