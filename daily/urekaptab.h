#pragma once

#include "reports/localtable.h"

#include <QAction>
#include <QDialog>
#include <QToolBar>

class DatasetGrid;

// The daily recap: today's transactions of the working branch summed into journal lines by
// ledger account (qRT), which can be posted into the general daily ledger harian and printed.
// The one feature window that opens modeless.
class Tfrmrekaptab : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmrekaptab(QWidget* parent = nullptr);

    void batalExecute(); // refresh; also on show and after a posting
    void cetakExecute();
    void PostExecute();
    void TutupExecute();
    void FormClose();

    QToolBar* ToolBar1;
    QAction* cetak;
    QAction* Post;
    QAction* Tutup;
    QAction* batal; // no button
    DatasetGrid* DBGrid1;
    LocalTable tbrt;

    void done(int result) override; // every way of closing the window

    // The branch and day key the rows on the screen were read for (empty until a refresh
    // succeeded): posting and print take them, whoever is logged in by then.
    QString rowsBranch() const { return m_branch; }
    QString rowsDay() const { return m_day; }

    // Posts the lines on the screen as the recap of `branch` and `day` (the posting command's
    // work after its question; benchmarks call it for a day of their choosing).
    // True when posted; false when the user declined to post a posted day again.
    bool post(const QString& branch, const QString& day);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString m_branch;
    QString m_day;
};

extern Tfrmrekaptab* frmrekaptab;
