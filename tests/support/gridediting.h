#pragma once

#include <QModelIndex>
#include <QString>

class EditableGrid;
class QWidget;

// Editing the cells of an editable grid the way a user does.
namespace gridediting {

QModelIndex cell(EditableGrid* grid, int row, const QString& field);
// The row whose field holds `key`; -1 when none does.
int rowOf(EditableGrid* grid, const QString& field, const QString& key);
// Opens the cell editor the way a double click does and returns it.
QWidget* openEditor(EditableGrid* grid, const QModelIndex& index);
// The cell editor open in the grid; nullptr when none is.
QWidget* openedEditor(EditableGrid* grid);
// What the user sees of a cell: the text of an editor open on it, else the cell's text.
QString shownText(EditableGrid* grid, const QModelIndex& index);
// Replaces the editor's text key by key; empty text deletes it.
void typeOver(QWidget* editor, const QString& text);
// Leaves the current row for another one with the mouse.
void clickRow(EditableGrid* grid, int row);

} // namespace gridediting
