#pragma once

#include "core/spreadsheet.h"
#include "widgets/datasetmodel.h"
#include "widgets/grouping.h"

#include <QTreeView>
#include <QWidget>

class FieldPanel;
class GroupingModel;
class GridHeader;
class FooterBar;

// A read-only grid for exploring a dataset, as the analysis and nominative windows use it.
// It follows the dataset as it opens and closes and keeps the dataset's current row and its
// own the same. The user
// - sorts by a click on a column header (again: the other direction);
// - filters by typing under a header: a row stays when its cell, as shown, contains the text,
//   letter case ignored; on a number column a leading "=", "<>", "<", "<=", ">" or ">="
//   compares numbers ("> 1000000"); on a date column a date typed as users do (13/12/2026,
//   13-12-2026, 13/12, 2026-12-13) picks out that day;
// - groups by dragging a header into the panel above the headers (several levels, in panel
//   order), ungroups by dragging a panel button out, and turns a level's order round by
//   clicking its button. A grouped column leaves the grid; its groups show as rows
//   "HEADER : value (summary, summary, ...)", collapsed at first; a click opens or closes one.
//   Groups are ordered by their value, or by the group summary the grid names for it, in
//   the direction of the grouping column (ascending when first grouped);
// - drags headers to reorder columns, and reads the footer totals under the grid.
// Column order, grouping, sorting and filters stay as they are while the dataset closes and
// opens again (between showings of a window).
class GroupingGrid : public QWidget {
    Q_OBJECT
  public:
    explicit GroupingGrid(QWidget* parent = nullptr);
    ~GroupingGrid() override;

    // Set up once. Fields are matched without regard to case; a field the dataset lacks
    // shows empty.
    void setDataset(Query* dataset, const QList<GridColumn>& columns);
    // `orderBy`: the item, a sum, whose value orders the groups; -1: groups follow their value.
    void setGroupSummaries(const QList<SummaryItem>& items, int orderBy = -1);
    void setFooterSummaries(const QList<SummaryItem>& items); // the footer shows when given

    // The user's actions, for code and tests; `field` names a column of the grid.
    void groupBy(const QString& field, int level = -1); // -1: innermost; moves a grouped one
    void ungroup(const QString& field);
    QStringList groupFields() const;
    void sortBy(const QString& field, Qt::SortOrder order); // a grouped field: its groups
    void setFilter(const QString& field, const QString& text);
    // True while a filter leaves rows out: the footer then says filteredNote() before its
    // totals, which are of the rows shown alone.
    bool isFiltered() const;
    static QString filteredNote() { return QStringLiteral("filter aktif"); }
    // The rows as the dataset gives them again: no filter, no sort (the groups stay).
    void clearFiltersAndSort();
    // The same for every grid of the program: the next user at the desk starts from the whole
    // list, not from the filter the last one left.
    static void clearEveryFilterAndSort();

    // What it shows: group rows carry the group's title in column 0; footerTexts() in the
    // order of the footer summaries.
    QTreeView* view() const { return m_view; }
    QAbstractItemModel* model() const;
    QStringList footerTexts() const;
    // The dataset row of the data row the user sees selected; -1 when there is none (nothing
    // selected, a group row, or a filter that hides every row). Commands that act on "the
    // row" ask this rather than the dataset, whose current row a filter, a sort or a group
    // row may leave out of sight.
    int selectedRow();

    // Writes the rows as the grid shows them (filtered, sorted, grouped; the columns shown, in
    // their order and width) to a spreadsheet: a row per group with its summaries, the groups
    // folding as outline levels, the footer totals last. False when `progress` cancels;
    // DataError when the file cannot be written.
    bool saveToExcel(const QString& file, const SpreadsheetWriter::Progress& progress = {});
    // "Simpan ke Excel", in the grid's context menu; windows put it on their toolbar too.
    QAction* saveToExcelAction;

  private:
    friend class GridHeader;
    int columnOf(const QString& field) const;
    void headerClicked(int column);
    void panelDropped(int column, int position);
    void toggleGroupOrder(int column);
    void applyFilterEditors();
    void showGrouping();
    void fitColumns();
    void followDataset();
    void settleFollow();

    GroupingModel* m_model;
    FieldPanel* m_panel;
    QTreeView* m_view;
    GridHeader* m_header;
    FooterBar* m_footer;
    bool m_syncing = false;
    bool m_followPending = false;
    bool m_fitted = false;
    bool m_everFitted = false; // later fits only widen
};
