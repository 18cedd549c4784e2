#pragma once

#include "core/spreadsheet.h"
#include "data/query.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <memory>

class FieldPanel;
class PivotView;
struct PivotData;

// A pivot table over a dataset: its rows arranged by the row fields down the side and the
// column fields across the top (outermost first), each cell summarising the data fields over
// the rows it holds: a number field sums, a text field counts the rows (its caption says so).
// An opened value is followed by its total; a grand total closes each side. The user drags
// field buttons between the data, column and row areas and the spare fields, opens or closes a
// value by a click on its header cell, and a whole field from that cell's menu. Areas and
// closed fields stay as they are while the dataset closes and opens again.
class PivotTable : public QWidget {
    Q_OBJECT
  public:
    enum Area { DataArea, ColumnArea, RowArea, SpareArea };

    explicit PivotTable(QWidget* parent = nullptr);
    ~PivotTable() override;

    void setDataset(Query* dataset);
    // The fields of each area, outermost first.
    void setFields(const QStringList& data, const QStringList& columns, const QStringList& rows);
    void moveField(const QString& field, Area area, int position = -1);
    QStringList fields(Area area) const;
    // Opens or closes every value of a row or column field.
    void setFieldExpanded(const QString& field, bool expanded);
    // Opens or closes one value: `line` of rowLabels() or columnLabels().
    void toggleLine(bool rows, int line);

    // What the table shows. Each line down the side and each column across the top is named
    // by its values joined by " / ", a total by the value and " Total", the grand total
    // "Total Keseluruhan"; a cell's text for one data field.
    QStringList rowLabels() const;
    QStringList columnLabels() const;
    QString valueText(int row, int column, int dataField = 0) const;
    QString dataCaption(int dataField) const;

    // Writes the table as it shows (open and closed values, totals) to a spreadsheet: the row
    // fields' values down the first columns, a column per column line and data field, the
    // cells as numbers. False when `progress` cancels; DataError when the file cannot be
    // written.
    bool saveToExcel(const QString& file, const SpreadsheetWriter::Progress& progress = {});
    // "Simpan ke Excel", in the table's context menu; windows put it on their toolbar too.
    QAction* saveToExcelAction;

  private:
    friend class PivotView;
    void toggleNode(bool rows, int node);
    void rebuild();
    void showFields();
    void dropped(Area area, int key, int position);

    QPointer<Query> m_dataset;
    QStringList m_names;        // every field the table knows; the panels' keys index it
    QList<QStringList> m_areas; // by Area
    QSet<QString> m_closed;     // fields whose values start closed
    std::unique_ptr<PivotData> m_data;
    QList<FieldPanel*> m_panels; // by Area
    PivotView* m_view;
};
