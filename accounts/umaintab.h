#pragma once

#include "widgets/tablewindow.h"

#include <QAction>

// The account table window: every row of tabungan, of all branches, edited in place. The
// balance and the row key are not shown.
class Tfrmmaintab : public TableWindow {
    Q_OBJECT
  public:
    explicit Tfrmmaintab(QWidget* parent = nullptr);

    void FormShow(); // opens tbtab
    void TutupExecute();

    QAction* Batal; // has no command
    QAction* Tutup;

  protected:
    void showEvent(QShowEvent* event) override;
};

extern Tfrmmaintab* frmmaintab;
