#pragma once

#include "widgets/editablegrid.h"

#include <QDialog>
#include <QToolBar>

class Table;

// A window of a toolbar over an editable grid on a live table, opened maximized. Every way of
// closing it (close button, Escape, a "Tutup" command) runs FormClose first: when the server
// refuses the row being edited, the error box shows and the window stays open with the row.
class TableWindow : public QDialog {
    Q_OBJECT
  public:
    TableWindow(const QString& name, const QString& caption, Table* table,
                QList<EditableColumn> columns, QWidget* parent = nullptr);

    // Window closed: writes the row being edited, then closes the table.
    void FormClose();
    void reject() override;

    QToolBar* ToolBar1;
    EditableGrid* DBGrid1;
};
