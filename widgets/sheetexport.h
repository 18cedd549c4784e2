#pragma once

#include "core/spreadsheet.h"
#include "data/column.h"

#include <QAction>
#include <functional>

class QAbstractItemModel;
class QHeaderView;
class QTableView;

// Writes one cell of a dataset typed as the grid shows it: numbers through the column's display
// format (or the currency format), dates as dates, texts as texts; NULL stays empty.
void addDatasetCell(SpreadsheetWriter& sheet, const Column& column, int row,
                    const QString& displayFormat = {}, bool currency = false);

// A value of a table's column of the given type: numbers as numbers (as they stand), dates as
// dates; a text a number column cannot read (typed, not yet written) as the text.
void addValueCell(SpreadsheetWriter& sheet, FieldType type, const QVariant& value);

// The columns a table header shows, in the order the user sees them.
QList<int> shownColumns(const QHeaderView* header);
// Their captions and widths.
QList<SheetColumn> sheetColumns(const QHeaderView* header, const QAbstractItemModel* model);

// The rows a table view shows, the columns shown in their order and width, each cell written
// by `cell` (model row and column). False when `progress` cancels.
bool saveTableView(const QTableView* view, const QString& file,
                   const SpreadsheetWriter::Progress& progress,
                   const std::function<void(SpreadsheetWriter&, int row, int column)>& cell);

// "Simpan ke Excel" of a grid, for its context menu and its window's toolbar: asks for the file
// (named after the window), then runs `save` with a progress bar that shows on a long save and
// has "Batal". `save` returns false when cancelled.
using SaveToExcel = std::function<bool(const QString& file, const SpreadsheetWriter::Progress&)>;
QAction* makeSaveToExcelAction(QWidget* grid, SaveToExcel save);
