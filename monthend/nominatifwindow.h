#pragma once

#include "reports/localtable.h"

#include <QAction>
#include <QDialog>
#include <QToolBar>

class GroupingGrid;
class Query;

// What the two nominative lists share: a maximized window with a toolbar and a grouping grid
// over the list dataset (every account of the nominative view with its calculated closing
// balance); a refresh on every showing that empties nomitab.db and reads the list again; and
// the print that copies the list into nomitab.db and has the report engine show it.
class NominatifWindow : public QDialog {
    Q_OBJECT
  public:
    void RefreshExecute(); // also on every showing
    void CetakExecute();
    void TutupExecute();

    // The server's month ("2026-12") in which the list was read; empty before the first read.
    QString listMonth() const { return m_month; }

    QToolBar* ToolBar1;
    QAction* Refresh;
    QAction* Cetak;
    QAction* Tutup;
    GroupingGrid* cxGrid1;
    LocalTable tbnomitab;

  protected:
    struct Report {
        QString file;
        QString title;
    };
    // `pajakHeader` heads the tax column. The toolbar gets "Refresh" and "Cetak"; the window
    // adds its own commands and then addTutup().
    NominatifWindow(const QString& name, const QString& caption, Query* list,
                    const QString& pajakHeader, const Report& report);
    void addTutup();
    // Sets the list's parameters after it has been prepared.
    virtual void setListParams(Query& list);
    void showEvent(QShowEvent* event) override;

  private:
    Query* m_list;
    Report m_report;
    QString m_month;
};
