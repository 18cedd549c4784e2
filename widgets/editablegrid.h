#pragma once

#include "core/spreadsheet.h"

#include <QAbstractItemDelegate>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTableView>

class CellDelegate;
class Table;

// One column of an editable grid: the table's field, and the values its cell editor offers in
// a drop-down (other text can still be typed).
struct EditableColumn {
    QString field;
    QStringList pickList;
};

// A plain data grid editing a live table in place. A changed row is written when the user
// leaves it; Insert adds a row above the current one and Down on the last row appends one;
// Ctrl+Delete deletes the current row after a confirmation; Esc takes back the current row's
// unwritten changes. When the server refuses a write, its text shows in the error box and the
// user stays on the row to correct it. Cells are edited as text, numbers in the regional
// notation; the table turns the text into the column's value (Table::typedValue) when the
// cursor leaves the cell or the row, and a text the column cannot hold is refused there, in the
// error box, and stays in its editor for correction. Empty text stores no value.
class EditableGrid : public QTableView {
    Q_OBJECT
  public:
    EditableGrid(Table* table, QList<EditableColumn> columns, QWidget* parent = nullptr);

    Table* table() const { return m_table; }
    // Writes the row being edited, the open cell editor's text included (window closing);
    // DataError when the column or the server refuses it.
    void post();

    // Writes the table's rows to a spreadsheet, the columns shown in their order and width,
    // numbers and dates typed. False when `progress` cancels; DataError when the file cannot
    // be written.
    bool saveToExcel(const QString& file, const SpreadsheetWriter::Progress& progress = {});
    // "Simpan ke Excel", in the grid's context menu; the window puts it on its toolbar too.
    QAction* saveToExcelAction;

    // The grid's keys, in a line for the window's status bar.
    static QString keysHint() {
        return QStringLiteral("Tab: kolom berikutnya   Ctrl+Tab: keluar dari tabel   Insert: "
                              "baris baru   Ctrl+Del: hapus baris   Esc: batalkan perubahan "
                              "baris");
    }

  protected:
    void commitData(QWidget* editor) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    // Hands the editor's text to the row; DataError when the column refuses it.
    void commitEditor(QWidget* editor);
    bool leaveRow();
    void arrange();
    void insertRow();
    void deleteRow();
    int firstColumn() const;

    Table* m_table;
    QList<EditableColumn> m_columns;
    QHash<int, QStringList> m_pickLists; // by model column
    CellDelegate* m_delegate;
    QPointer<QWidget> m_editor;  // the cell editor last opened
    QPointer<QWidget> m_refused; // an editor whose text was just refused
};
