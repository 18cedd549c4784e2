/*
 * Presents a Query as a read-only Qt table. DatasetModel maps grid columns to dataset fields by
 * name and formats cells, and it rebuilds that map whenever the dataset opens or closes, so
 * indexes match the current result. DatasetGrid shows the model, keeps its selection and the
 * dataset's current row in step, applies column widths, and saves the shown cells to a
 * spreadsheet. cellText and cellAlignment hold the formatting rules shared with export and
 * printing.
 */
#include "widgets/datasetmodel.h"

#include "widgets/sheetexport.h"

#include "core/formats.h"
#include "data/query.h"

#include <QHeaderView>

DatasetModel::DatasetModel(Query* dataset, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_explicit(std::move(columns)) {
    // Both signals rebuild the model; while the dataset is closed it has no rows and every field
    // index is -1.
    connect(dataset, &Query::opened, this, &DatasetModel::reload);
    connect(dataset, &Query::closed, this, &DatasetModel::reload);
    reload();
}

void DatasetModel::reload() {
    // The whole rebuild sits between beginResetModel and endResetModel, so views drop every index
    // they cached for the old columns.
    beginResetModel();
    m_columns = m_explicit;
    m_fieldIndex.clear();
    // Automatic columns exist only while the dataset is open; explicit columns stay even when it
    // is closed.
    if (m_columns.isEmpty() && m_dataset && m_dataset->isOpen())
        for (int i = 0; i < m_dataset->fieldCount(); ++i)
            m_columns << GridColumn{m_dataset->column(i).name()};
    for (const GridColumn& c : std::as_const(m_columns))
        m_fieldIndex << (m_dataset && m_dataset->isOpen() ? m_dataset->fieldIndex(c.field) : -1);
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataset || !m_dataset->isOpen())
        return 0;
    return m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns.size();
}

// Precedence: an explicit display format wins, then the currency flag or the field's own currency
// setting, then plain text. Float goes through floatToStr, while Integer uses the column's own
// text.
QString cellText(const Column& c, int row, const QString& format, bool currency) {
    if (c.isNull(row))
        return {};
    switch (c.type()) {
    case FieldType::Float:
    case FieldType::Integer:
        if (!format.isEmpty())
            return core::formatFloat(format, c.number(row));
        if (currency || c.def().currency)
            return core::formatCurrency(c.number(row));
        return c.type() == FieldType::Float ? core::floatToStr(c.number(row)) : c.text(row);
    case FieldType::DateTime:
        return core::dateTimeToStr(c.dateTime(row));
    case FieldType::Date:
        return core::formatShortDate(c.date(row));
    case FieldType::Text:
        return c.text(row);
    }
    return {};
}

Qt::Alignment cellAlignment(const GridColumn& column, const Column* field) {
    if (column.alignment)
        return column.alignment | Qt::AlignVCenter;
    const bool number =
        field && (field->type() == FieldType::Float || field->type() == FieldType::Integer);
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QString DatasetModel::displayText(int row, int column) const {
    // value(column, -1) turns a grid column outside the list into -1, so bad columns and rows
    // outside the dataset give empty text.
    const int field = m_fieldIndex.value(column, -1);
    if (field < 0 || !m_dataset || row < 0 || row >= m_dataset->recordCount())
        return {};
    // No currency flag is passed, so only the field's own currency setting can select the currency
    // format.
    return cellText(m_dataset->column(field), row, m_columns[column].displayFormat);
}

const Column* DatasetModel::fieldColumn(int column) const {
    const int field = m_fieldIndex.value(column, -1);
    return field >= 0 && m_dataset ? &m_dataset->column(field) : nullptr;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return displayText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const int field = m_fieldIndex.value(index.column(), -1);
        return QVariant::fromValue(cellAlignment(m_columns[index.column()],
                                                 field >= 0 ? &m_dataset->column(field) : nullptr));
    }
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and roles other than display text fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& c = m_columns[section];
    return c.header.isEmpty() ? c.field : c.header;
}

DatasetGrid::DatasetGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The arrows move the row; Tab goes on to the next control.
    setTabKeyNavigation(false);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setVisible(false);
    // The context-menu action saves through this grid's own saveToExcel, with the file and
    // progress it is given.
    saveToExcelAction = makeSaveToExcelAction(
        this, [this](const QString& file, const SpreadsheetWriter::Progress& progress) {
            return saveToExcel(file, progress);
        });
    addAction(saveToExcelAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool DatasetGrid::saveToExcel(const QString& file, const SpreadsheetWriter::Progress& progress) {
    return saveTableView(
        this, file, progress, [this](SpreadsheetWriter& sheet, int row, int column) {
            // Each cell is typed from the dataset field under that grid column; a column whose
            // field the dataset lacks becomes an empty cell.
            const Column* field = m_model ? m_model->fieldColumn(column) : nullptr;
            if (field)
                addDatasetCell(sheet, *field, row, m_model->columns()[column].displayFormat);
            else
                sheet.addEmpty();
        });
}

void DatasetGrid::setDatasetModel(DatasetModel* model) {
    m_model = model;
    setModel(model);
    Query* dataset = model->dataset();
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, dataset](const QModelIndex& current) {
                // m_syncing stops the two handlers from feeding each other. Moving the dataset
                // here emits currentChanged, whose handler returns at once while the flag is set,
                // and the other way round.
                if (m_syncing || !current.isValid())
                    return;
                m_syncing = true;
                dataset->moveTo(current.row());
                m_syncing = false;
            });
    connect(dataset, &Query::currentChanged, this, [this](int row) {
        if (m_syncing || row < 0 || row >= m_model->rowCount())
            return;
        m_syncing = true;
        // Keeps the cursor in its current column; std::max turns the -1 of no current index into
        // column 0.
        const QModelIndex index = m_model->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        scrollTo(index);
        m_syncing = false;
    });
    // Widths are set again after every model reset, so they hold each time the dataset reopens.
    connect(model, &QAbstractItemModel::modelReset, this, &DatasetGrid::applyWidths);
    applyWidths();
}

void DatasetGrid::applyWidths() {
    // A width of 0 leaves the column as the view sizes it.
    for (int i = 0; i < m_model->columns().size(); ++i)
        if (m_model->columns()[i].width > 0)
            setColumnWidth(i, m_model->columns()[i].width);
}
