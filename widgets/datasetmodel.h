#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

#include "core/spreadsheet.h"
#include "data/query.h"

// The text a cell of a dataset shows: NULL as empty, numbers with the display format when one
// is given, else in the currency format for currency fields (or when asked), else plainly.
QString cellText(const Column& column, int row, const QString& displayFormat = {},
                 bool currency = false);

// One column of a grid over a dataset: the field, its header and how its values read.
struct GridColumn {
    QString field;
    QString header;               // empty = the field's name
    QString displayFormat;        // e.g. ",0" or "Rp ,0"; empty = the field's own text
    Qt::Alignment alignment = {}; // empty = numbers right, text left
    int width = 0;                // pixels; 0 = fit
};

// Where a cell's text stands: as the column asks, else numbers right and text left.
Qt::Alignment cellAlignment(const GridColumn& column, const Column* field);

// Shows a dataset in a grid: follows its open/closed state and reads cells straight from the
// dataset's compact columns. Without explicit columns every field of the dataset shows.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DatasetModel(Query* dataset, QList<GridColumn> columns = {},
                          QObject* parent = nullptr);

    Query* dataset() const { return m_dataset; }
    const QList<GridColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text a cell shows (also for tests and printing).
    QString displayText(int row, int column) const;
    // The dataset's column under grid column `column`; null when the dataset lacks it.
    const Column* fieldColumn(int column) const;

  private:
    void reload();
    QPointer<Query> m_dataset;
    QList<GridColumn> m_explicit;
    QList<GridColumn> m_columns;
    QVector<int> m_fieldIndex; // per grid column, -1 when the dataset lacks the field
};

// A read-only grid on a DatasetModel whose current row and the dataset's current row stay
// the same, in both directions.
class DatasetGrid : public QTableView {
    Q_OBJECT
  public:
    explicit DatasetGrid(QWidget* parent = nullptr);
    void setDatasetModel(DatasetModel* model);
    DatasetModel* datasetModel() const { return m_model; }

    // Writes the rows to a spreadsheet, the columns shown in their order and width, cells typed
    // as they show. False when `progress` cancels; DataError when the file cannot be written.
    bool saveToExcel(const QString& file, const SpreadsheetWriter::Progress& progress = {});
    // "Simpan ke Excel", in the grid's context menu; windows put it on their toolbar too.
    QAction* saveToExcelAction;

  private:
    void applyWidths();
    DatasetModel* m_model = nullptr;
    bool m_syncing = false;
};
