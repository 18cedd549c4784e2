/*
 * Drives an EditableGrid as a user would. It finds cells by field name, opens and types into cell
 * editors, reads what a cell shows and clicks other rows.
 */
#include "tests/support/gridediting.h"

#include "data/table.h"
#include "tests/support/badinput.h"
#include "widgets/editablegrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace gridediting {

QModelIndex cell(EditableGrid* grid, int row, const QString& field) {
    // The column number comes from the table's model but indexes the grid's model, so both must
    // share their column order.
    return grid->model()->index(row, grid->table()->model()->fieldIndex(field));
}

int rowOf(EditableGrid* grid, const QString& field, const QString& key) {
    // The first matching row wins, compared on the edit-role text.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (cell(grid, r, field).data(Qt::EditRole).toString() == key)
            return r;
    return -1;
}

QWidget* openEditor(EditableGrid* grid, const QModelIndex& index) {
    // Making the cell current first puts the editor on the current row, as a double click does.
    grid->setCurrentIndex(index);
    grid->edit(index);
    return openedEditor(grid);
}

QWidget* openedEditor(EditableGrid* grid) {
    // Only direct children of the viewport are searched. The first visible line edit or combo box
    // is taken as the editor.
    for (QWidget* w :
         grid->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
            return w;
    return nullptr;
}

QString shownText(EditableGrid* grid, const QModelIndex& index) {
    QWidget* editor = grid->indexWidget(index);
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->text();
    return index.data().toString();
}

void typeOver(QWidget* editor, const QString& text) {
    auto* combo = qobject_cast<QComboBox*>(editor);
    // A combo box must be editable to have a line edit to type into.
    QLineEdit* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(editor);
    badinput::typeOver(line, text);
}

void clickRow(EditableGrid* grid, int row) {
    // The current column is kept, so only the row changes.
    const QModelIndex target = grid->model()->index(row, grid->currentIndex().column());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(target).center());
}

} // namespace gridediting
