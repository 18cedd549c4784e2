/*
 * Turns a grid's contents into a spreadsheet file. The cell helpers write a number, date, text or
 * empty cell according to a column's type. shownColumns and sheetColumns list the visible columns
 * in on-screen order, with their captions and widths. saveTableView walks the view's visible rows,
 * calls a caller-supplied writer for each shown column, then commits. makeSaveToExcelAction puts a
 * save function behind a file dialog and a window-modal progress dialog, runs it through
 * core::runCommand, and records an audit entry only when the save reports success.
 */
#include "widgets/sheetexport.h"

#include "core/config.h"
#include "core/guard.h"
#include "data/audit.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTableView>

void addDatasetCell(SpreadsheetWriter& sheet, const Column& column, int row,
                    const QString& displayFormat, bool currency) {
    if (column.isNull(row)) {
        sheet.addEmpty();
        return;
    }
    switch (column.type()) {
    case FieldType::Float:
    case FieldType::Integer:
        // Currency formatting applies only when no display format is given, so a non-empty
        // displayFormat wins even for a currency column.
        if (displayFormat.isEmpty() && (currency || column.def().currency))
            sheet.addCurrency(column.number(row));
        else
            sheet.addNumber(column.number(row), displayFormat);
        return;
    case FieldType::DateTime:
        sheet.addDateTime(column.dateTime(row));
        return;
    case FieldType::Date:
        sheet.addDate(column.date(row));
        return;
    case FieldType::Text:
        sheet.addText(column.text(row));
        return;
    }
}

void addValueCell(SpreadsheetWriter& sheet, FieldType type, const QVariant& value) {
    if (value.isNull()) {
        sheet.addEmpty();
        return;
    }
    bool number = false;
    // QVariant reads a decimal the server sent as text the C way, whatever the locale.
    const double amount = value.toDouble(&number);
    // A number column whose value does not convert, such as half-typed text, skips the date checks
    // and lands in the text branch instead of writing 0.
    if ((type == FieldType::Float || type == FieldType::Integer) && number)
        sheet.addNumber(amount);
    else if (type == FieldType::DateTime && value.toDateTime().isValid())
        sheet.addDateTime(value.toDateTime());
    else if (type == FieldType::Date && value.toDate().isValid())
        sheet.addDate(value.toDate());
    else
        sheet.addText(value.toString());
}

QList<int> shownColumns(const QHeaderView* header) {
    QList<int> out;
    // Walking visual positions makes the result follow columns as the user has dragged them;
    // logicalIndex maps each position back to the model's column.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

QList<SheetColumn> sheetColumns(const QHeaderView* header, const QAbstractItemModel* model) {
    QList<SheetColumn> out;
    // Same order as shownColumns, so the i-th SheetColumn describes the i-th cell that
    // saveTableView writes in each row.
    for (int logical : shownColumns(header))
        out << SheetColumn{model->headerData(logical, Qt::Horizontal).toString(),
                           header->sectionSize(logical)};
    return out;
}

bool saveTableView(const QTableView* view, const QString& file,
                   const SpreadsheetWriter::Progress& progress,
                   const std::function<void(SpreadsheetWriter&, int row, int column)>& cell) {
    const QAbstractItemModel* model = view->model();
    const QList<int> shown = shownColumns(view->horizontalHeader());
    SpreadsheetWriter sheet(file, view->window()->windowTitle());
    sheet.setColumns(sheetColumns(view->horizontalHeader(), model));
    const int rows = model ? model->rowCount() : 0;
    // The progress total counts every model row, hidden ones included.
    sheet.setProgress(progress, rows);
    for (int row = 0; row < rows; ++row) {
        if (view->isRowHidden(row))
            continue;
        sheet.beginRow();
        for (int column : shown)
            cell(sheet, row, column);
        // Cancellation is checked after each written row; returning here skips commit.
        if (sheet.cancelled())
            return false;
    }
    return sheet.commit();
}

QAction* makeSaveToExcelAction(QWidget* grid, SaveToExcel save) {
    auto* action = new QAction(QStringLiteral("Simpan ke Excel"), grid);
    QObject::connect(action, &QAction::triggered, grid, [grid, save] {
        QWidget* window = grid->window();
        // The suggested name is the window title plus ".xlsx", placed in the configured pdfFolder.
        const QString suggested = QDir(Config::instance().pdfFolder)
                                      .filePath(window->windowTitle() + QStringLiteral(".xlsx"));
        const QString file = QFileDialog::getSaveFileName(
            window, QStringLiteral("Simpan ke Excel"), suggested, QStringLiteral("Excel (*.xlsx)"));
        // An empty name means the dialog was cancelled, so nothing is saved.
        if (file.isEmpty())
            return;
        QProgressDialog progress(QStringLiteral("Menyimpan ke Excel\u2026"),
                                 QStringLiteral("Batal"), 0, 0, window);
        progress.setWindowTitle(window->windowTitle());
        progress.setWindowModality(Qt::WindowModal);
        // The 0..0 range keeps the bar busy-style until the first callback sets a maximum; the
        // dialog appears only if the save lasts over a second.
        progress.setMinimumDuration(1000);
        qint64 rows = 0;
        core::runCommand([&] {
            const bool saved = save(file, [&](qint64 done, qint64 total) {
                rows = done;
                // Rows in thousands: the bar counts in int.
                progress.setMaximum(static_cast<int>(total / 1000) + 1);
                progress.setValue(static_cast<int>(done / 1000));
                // Returning false tells the writer to stop once "Batal" has been pressed.
                return !progress.wasCanceled();
            });
            // The audited row count is the last done value the writer reported.
            if (saved)
                audit::record(audit::excel, window->windowTitle(),
                              QStringLiteral("baris=%1 berkas=%2").arg(rows).arg(file));
        });
    });
    return action;
}
