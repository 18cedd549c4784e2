/*
 * Builds a maximized dialog holding a toolbar with the grid's Excel action, the editable grid, and
 * a status bar of key hints. Closing goes through reject, which writes the pending row and closes
 * the table inside core::runCommand. The dialog is dismissed only when that command reports
 * success.
 */
#include "widgets/tablewindow.h"

#include "core/guard.h"
#include "data/table.h"
#include "widgets/commands.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

TableWindow::TableWindow(const QString& name, const QString& caption, Table* table,
                         QList<EditableColumn> columns, QWidget* parent)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(caption);
    resize(1000, 640);
    setWindowState(Qt::WindowMaximized);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    DBGrid1 = new EditableGrid(table, std::move(columns), this);
    DBGrid1->setObjectName("DBGrid1");
    addExcelCommand(ToolBar1, DBGrid1->saveToExcelAction);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(DBGrid1, 1);
    auto* keys = new QStatusBar(this);
    keys->setObjectName("keys");
    keys->setSizeGripEnabled(false);
    keys->addWidget(new QLabel(EditableGrid::keysHint(), keys), 1);
    layout->addWidget(keys);
}

void TableWindow::FormClose() {
    // Posting comes first so the edited row is written while the table is still open.
    DBGrid1->post();
    DBGrid1->table()->close();
}

void TableWindow::reject() {
    // When runCommand returns false, the dialog stays open with the row.
    if (core::runCommand([this] { FormClose(); }))
        QDialog::reject();
}
