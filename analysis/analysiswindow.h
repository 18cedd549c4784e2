#pragma once

#include <QDialog>

class QAction;

// A read-only analysis window: opens maximized, reads its dataset when shown, closes it when
// closed (close box or Esc), and runs no commands of its own beyond saving its grid to a
// spreadsheet. A database error on opening shows in the error box.
class AnalysisWindow : public QDialog {
    Q_OBJECT
  public:
    virtual void FormShow() = 0;
    virtual void FormClose() = 0;

  protected:
    // `sizeable`: a resizable frame with all title buttons; otherwise a fixed frame with
    // only the close box, centred.
    AnalysisWindow(const QString& name, const QString& caption, bool sizeable);
    // The window's grid, under a toolbar with the grid's "Simpan ke Excel".
    void addGrid(QWidget* grid, QAction* saveToExcel);
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};
