#include "data/table.h"

#include "core/formats.h"
#include "data/column.h"
#include "data/connection.h"

#include <QSqlField>
#include <QSqlRecord>

namespace {

// Stored values read as the program shows them everywhere; a value typed but not yet written
// shows exactly as typed.
class LiveModel : public QSqlTableModel {
  public:
    LiveModel(QObject* parent, const QSqlDatabase& db) : QSqlTableModel(parent, db) {}

    void readTypes() {
        m_types.clear();
        const QSqlRecord fields = record();
        for (int i = 0; i < fields.count(); ++i)
            m_types << fieldTypeOf(fields.field(i).metaType());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const FieldType type = m_types.value(index.column(), FieldType::Text);
        if (role == Qt::TextAlignmentRole && index.isValid()) {
            const bool number = type == FieldType::Integer || type == FieldType::Float;
            return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) |
                                       Qt::AlignVCenter);
        }
        const QVariant value = QSqlTableModel::data(index, role);
        if (role != Qt::DisplayRole || value.isNull() || isDirty(index))
            return value;
        switch (type) {
        case FieldType::Float:
            return core::floatToStr(value.toDouble());
        case FieldType::DateTime:
            return core::dateTimeToStr(value.toDateTime());
        case FieldType::Date:
            return core::formatShortDate(value.toDate());
        default:
            return value;
        }
    }

  private:
    QList<FieldType> m_types;
};

} // namespace

Table::Table(const QString& name, const QString& tableName, QObject* parent)
    : QObject(parent), m_tableName(tableName) {
    setObjectName(name);
}

void Table::fail() {
    Connection::instance().fail(m_model->lastError());
}

void Table::open() {
    if (m_open)
        return;
    // A fresh model per opening: nothing of an earlier connection is kept.
    auto* model = new LiveModel(this, Connection::instance().database());
    model->setTable(m_tableName);
    model->setEditStrategy(QSqlTableModel::OnRowChange);
    if (!model->select()) {
        const QSqlError error = model->lastError();
        delete model;
        Connection::instance().fail(error);
    }
    model->readTypes();
    QSqlTableModel* old = m_model;
    m_model = model;
    m_open = true;
    m_inserted = -1;
    emit opened();
    delete old;
}

void Table::close() {
    if (!m_open)
        return;
    m_model->clear();
    m_open = false;
    m_inserted = -1;
    emit closed();
}

bool Table::isModified() const {
    return m_open && m_model->isDirty();
}

void Table::post() {
    if (!isModified())
        return;
    if (m_inserted >= 0) {
        const QSqlRecord typed = m_model->record(m_inserted);
        bool empty = true;
        for (int i = 0; i < typed.count(); ++i)
            empty = empty && !typed.isGenerated(i);
        if (empty) {
            cancel();
            return;
        }
    }
    if (!m_model->submitAll())
        fail();
    m_inserted = -1;
}

void Table::cancel() {
    if (!m_open)
        return;
    m_model->revertAll();
    m_inserted = -1;
}

void Table::insert(int row) {
    // A table whose opening failed has no rows to insert into; the error was shown then.
    if (!m_open)
        return;
    post();
    if (!m_model->insertRow(row))
        fail();
    m_inserted = row;
}

void Table::remove(int row) {
    if (!m_open)
        return;
    if (row == m_inserted) {
        cancel();
        return;
    }
    bool typed = false;
    for (int c = 0; c < m_model->columnCount(); ++c)
        typed = typed || m_model->isDirty(m_model->index(row, c));
    // Writing another row may drop an empty new row above this one: follow the row.
    const QPersistentModelIndex target = m_model->index(row, 0);
    if (typed)
        m_model->revertRow(row);
    else
        post();
    if (!m_model->removeRow(target.row())) {
        const QSqlError error = m_model->lastError();
        m_model->revertRow(target.row());
        Connection::instance().fail(error);
    }
    // The model keeps a blank row in place of a deleted one until it reads the table again.
    if (!m_model->select())
        fail();
}
