#include "widgets/editablegrid.h"

#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/formats.h"
#include "core/guard.h"
#include "core/keys.h"
#include "data/table.h"
#include "widgets/sheetexport.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlField>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <utility>

namespace {

// The text a cell editor starts from: numbers as the grid shows them, dates as the server
// writes them.
QString editText(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        return core::floatToStr(value.toDouble());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

} // namespace

// Text editors for every cell; a column with a pick list gets a drop-down that still takes
// any text. The text goes into the row as the value the table makes of it.
// Ctrl+Tab and Ctrl+Shift+Tab leave the grid; Tab alone goes from cell to cell.
bool isLeavingKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           (key->modifiers() & Qt::ControlModifier);
}

class CellDelegate : public QStyledItemDelegate {
  public:
    CellDelegate(Table* table, const QHash<int, QStringList>& pickLists,
                 QPointer<QWidget>& openEditor, QObject* parent)
        : QStyledItemDelegate(parent), m_table(table), m_pickLists(pickLists),
          m_openEditor(openEditor) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        QWidget* editor;
        const QStringList pickList = m_pickLists.value(index.column());
        if (pickList.isEmpty()) {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            editor = line;
        } else {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(pickList);
            editor = combo;
        }
        m_openEditor = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = editText(index.data(Qt::EditRole));
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setEditText(text);
        else
            static_cast<QLineEdit*>(editor)->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const auto* combo = qobject_cast<QComboBox*>(editor);
        const QString text = combo ? combo->currentText() : static_cast<QLineEdit*>(editor)->text();
        // An editor opened and closed without a change leaves the row as it is.
        if (text == editText(index.data(Qt::EditRole)))
            return;
        try {
            model->setData(index, m_table->typedValue(index.column(), text));
        } catch (const DataError& error) {
            m_refusal = error.text();
        }
    }

    // Why the text last handed over stayed out of the row; empty when it went in.
    QString takeRefusal() { return std::exchange(m_refusal, QString()); }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // The grid hands the text over itself when the cursor leaves the cell or the row; focus
        // going to a box or another window leaves the editor open as it is.
        if (event->type() == QEvent::FocusOut || isLeavingKey(event))
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }

  private:
    Table* m_table;
    const QHash<int, QStringList>& m_pickLists;
    QPointer<QWidget>& m_openEditor;
    mutable QString m_refusal;
};

namespace {

const QString deleteQuestion = QStringLiteral("Hapus data ini?");

} // namespace

EditableGrid::EditableGrid(Table* table, QList<EditableColumn> columns, QWidget* parent)
    : QTableView(parent), m_table(table), m_columns(std::move(columns)) {
    m_delegate = new CellDelegate(table, m_pickLists, m_editor, this);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(20);
    // Row changes go through the cursor, where the row being left is written first.
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMaximumSectionSize(320);
    connect(table, &Table::opened, this, &EditableGrid::arrange);
    saveToExcelAction = makeSaveToExcelAction(
        this, [this](const QString& file, const SpreadsheetWriter::Progress& progress) {
            return saveToExcel(file, progress);
        });
    addAction(saveToExcelAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Escape takes back the row being edited; once nothing is, it closes the window.
    escapeTakesBackFirst(
        this, [table] { return table->isModified(); }, [table] { table->cancel(); });
}

bool EditableGrid::saveToExcel(const QString& file, const SpreadsheetWriter::Progress& progress) {
    const QSqlRecord record = m_table->model() ? m_table->model()->record() : QSqlRecord();
    return saveTableView(this, file, progress,
                         [this, &record](SpreadsheetWriter& sheet, int row, int column) {
                             addValueCell(sheet, fieldTypeOf(record.field(column).metaType()),
                                          model()->data(model()->index(row, column), Qt::EditRole));
                         });
}

void EditableGrid::arrange() {
    QItemSelectionModel* oldSelection = selectionModel();
    setModel(m_table->model());
    delete oldSelection;
    QHeaderView* header = horizontalHeader();
    m_pickLists.clear();
    for (int c = 0; c < model()->columnCount(); ++c)
        header->setSectionHidden(c, true);
    for (int i = 0; i < m_columns.size(); ++i) {
        const int c = m_table->model()->fieldIndex(m_columns[i].field);
        if (c < 0)
            continue;
        header->setSectionHidden(c, false);
        header->moveSection(header->visualIndex(c), i);
        m_pickLists.insert(c, m_columns[i].pickList);
    }
    resizeColumnsToContents();
    if (model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, firstColumn()));
}

int EditableGrid::firstColumn() const {
    return horizontalHeader()->logicalIndex(0);
}

void EditableGrid::commitEditor(QWidget* editor) {
    QTableView::commitData(editor);
    const QString refusal = m_delegate->takeRefusal();
    if (refusal.isEmpty())
        return;
    // The text stays in its editor for correction.
    editor->setFocus();
    throw DataError(refusal);
}

void EditableGrid::commitData(QWidget* editor) {
    if (!core::runCommand([&] { commitEditor(editor); }))
        m_refused = editor;
}

void EditableGrid::post() {
    if (m_editor)
        commitEditor(m_editor);
    m_table->post();
}

bool EditableGrid::leaveRow() {
    return core::runCommand([this] { post(); });
}

QModelIndex EditableGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QTableView::moveCursor(action, modifiers);
    const int column = current.column();
    const bool append = action == MoveDown && current.row() == model()->rowCount() - 1;
    // Persistent: writing the row may drop an empty new row and move the rows below it.
    const QPersistentModelIndex target = QTableView::moveCursor(action, modifiers);
    if (!append && target.row() == current.row())
        return target;
    if (!leaveRow())
        return currentIndex();
    if (!append)
        return target;
    if (!core::runCommand([this] { m_table->insert(model()->rowCount()); }))
        return currentIndex();
    return model()->index(model()->rowCount() - 1, column);
}

void EditableGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // The cursor leaves a cell only with its text handed over.
    if (at.isValid() && at != currentIndex() && m_editor &&
        !core::runCommand([this] { commitEditor(m_editor); }))
        return;
    if (at.isValid() && currentIndex().isValid() && at.row() != currentIndex().row()) {
        const QPersistentModelIndex target = at;
        if (!leaveRow())
            return; // the user stays on the refused row
        if (target.row() != at.row()) {
            setCurrentIndex(target);
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void EditableGrid::keyPressEvent(QKeyEvent* event) {
    if (isLeavingKey(event)) {
        // The text being typed goes into the row first, as when the cursor leaves the cell.
        if (!m_editor || core::runCommand([this] { commitEditor(m_editor); }))
            QWidget::focusNextPrevChild(
                !(event->key() == Qt::Key_Backtab || event->modifiers() & Qt::ShiftModifier));
    } else if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        core::runCommand([this] { insertRow(); });
    } else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        core::runCommand([this] { deleteRow(); });
    } else {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void EditableGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // A refused text keeps its editor open on its cell; Esc abandons it.
    if (editor == m_refused) {
        m_refused = nullptr;
        if (hint != QAbstractItemDelegate::RevertModelCache)
            return;
    }
    // Rows are written or taken back when the user leaves or cancels the row, not when a cell
    // editor closes.
    if (hint == QAbstractItemDelegate::SubmitModelCache ||
        hint == QAbstractItemDelegate::RevertModelCache)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

void EditableGrid::insertRow() {
    if (!m_table->isOpen())
        return;
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : firstColumn();
    // Writing the row being left may drop an empty new row: insert where the cursor is then.
    post();
    const int row = std::max(currentIndex().row(), 0);
    m_table->insert(row);
    setCurrentIndex(model()->index(row, column));
}

void EditableGrid::deleteRow() {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !core::confirm(deleteQuestion))
        return;
    const int row = current.row();
    const int column = current.column();
    m_table->remove(row);
    if (model()->rowCount() > 0)
        setCurrentIndex(model()->index(std::min(row, model()->rowCount() - 1), column));
}
