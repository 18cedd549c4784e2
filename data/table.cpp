#include "data/table.h"

#include "core/dataerror.h"
#include "core/formats.h"
#include "data/audit.h"
#include "data/column.h"
#include "data/connection.h"

#include <QLocale>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stored values read as the program shows them everywhere, and so do numbers typed but not yet
// written; other text typed but not yet written shows exactly as typed.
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
        // Typed text shows as typed; typed numbers are numbers by now.
        if (role != Qt::DisplayRole || value.isNull() ||
            (isDirty(index) && value.typeId() == QMetaType::QString))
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

    // The row whose changes are not yet written (one at a time), or -1.
    int editedRow = -1;

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!QSqlTableModel::setData(index, value, role))
            return false;
        editedRow = index.row();
        return true;
    }

    // A value of a row as it stands on the server, whatever was typed over it since.
    QVariant stored(int row, int column) const {
        return QSqlQueryModel::data(index(row, column), Qt::EditRole);
    }

  private:
    QList<FieldType> m_types;
};

// A value as the audit trail writes it: locale-free, "NULL" for no value.
QString trailValue(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Double)
        return audit::amount(value.toDouble());
    return value.toString();
}

LiveModel& live(QSqlTableModel* model) {
    return *static_cast<LiveModel*>(model);
}

// "column=value" for each of the columns of a row, as stored.
QString storedValues(const LiveModel& model, int row) {
    QStringList values;
    for (int c = 0; c < model.columnCount(); ++c)
        values << model.record().fieldName(c) + QLatin1Char('=') + trailValue(model.stored(row, c));
    return values.join(QStringLiteral("; "));
}

[[noreturn]] void refuse(const QString& text) {
    throw DataError(text);
}

QString quoted(const QString& typed) {
    return QStringLiteral("\"") + typed + QStringLiteral("\"");
}

[[noreturn]] void refuseWholeNumber(const QSqlField& field, const QString& typed) {
    refuse(QStringLiteral("Kolom %1 menerima bilangan bulat seperti %2, bukan %3")
               .arg(field.name(), QLocale().toString(500000), quoted(typed)));
}

// DECIMAL(p,s), FLOAT and DOUBLE columns; the driver reports them all as doubles.
QVariant typedDecimal(const QSqlField& field, const QString& typed) {
    const int scale = field.precision();
    const bool fixed = scale >= 0 && scale < 31; // FLOAT and DOUBLE report 31
    const core::TypedNumber number = core::parseTypedNumber(typed, fixed && scale == 0);
    if (fixed && scale == 0 && (number.text.isEmpty() || number.decimals > 0))
        refuseWholeNumber(field, typed);
    auto refuseNotNumber = [&] {
        refuse(QStringLiteral("Kolom %1 menerima angka seperti %2 atau %3, bukan %4")
                   .arg(field.name(), QLocale().toString(4.5),
                        QLocale().toString(1250000.75, 'f', 2), quoted(typed)));
    };
    if (number.text.isEmpty())
        refuseNotNumber();
    if (!fixed) {
        // Digits past the range of a double would read as infinity.
        bool ok = false;
        const double value = number.text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            refuseNotNumber();
        return value;
    }
    if (number.decimals > scale) {
        QString text = QStringLiteral("Kolom %1 menerima paling banyak %2 angka di belakang "
                                      "koma, bukan %3")
                           .arg(field.name())
                           .arg(scale)
                           .arg(quoted(typed));
        if (number.dotAsPoint)
            text += QStringLiteral("; tanpa koma, titik dibaca sebagai koma desimal: ribuan "
                                   "ditulis seperti %1")
                        .arg(QLocale().toString(1250000.0, 'f', scale));
        refuse(text);
    }
    // A signed DECIMAL(p,s) is p + 1 characters wide, one more with a point. The program
    // carries amounts as doubles, whose 15 significant digits keep every cent exact.
    const int digits = std::min(field.length() - 1 - (scale > 0 ? 1 : 0) - scale, 15 - scale);
    if (number.integerDigits > digits)
        refuse(QStringLiteral("Kolom %1 menerima paling banyak %2 angka di depan koma, bukan %3")
                   .arg(field.name())
                   .arg(digits)
                   .arg(quoted(typed)));
    return number.text.toDouble();
}

template <typename T> std::pair<qint64, quint64> rangeOf() {
    return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

// The range of an integer column by the type the driver gives it (TINYINT reads as char).
std::pair<qint64, quint64> integerRange(int typeId) {
    switch (typeId) {
    case QMetaType::Char:
        return rangeOf<qint8>();
    case QMetaType::UChar:
        return rangeOf<quint8>();
    case QMetaType::Short:
        return rangeOf<qint16>();
    case QMetaType::UShort:
        return rangeOf<quint16>();
    case QMetaType::Int:
        return rangeOf<qint32>();
    case QMetaType::UInt:
        return rangeOf<quint32>();
    case QMetaType::ULongLong:
        return rangeOf<quint64>();
    default:
        return rangeOf<qint64>();
    }
}

QVariant typedInteger(const QSqlField& field, const QString& typed) {
    const core::TypedNumber number = core::parseTypedNumber(typed, true);
    if (number.text.isEmpty() || number.decimals > 0)
        refuseWholeNumber(field, typed);
    const auto [min, max] = integerRange(field.metaType().id());
    bool ok = false;
    QVariant value;
    if (number.text.startsWith('-')) {
        const qint64 n = number.text.toLongLong(&ok);
        ok = ok && n >= min;
        value = n;
    } else {
        const quint64 n = number.text.toULongLong(&ok);
        ok = ok && n <= max;
        value = n > quint64(std::numeric_limits<qint64>::max()) ? QVariant(n) : QVariant(qint64(n));
    }
    if (!ok)
        refuse(QStringLiteral("Kolom %1 menerima bilangan bulat dari %2 sampai %3, bukan %4")
                   .arg(field.name(), QLocale().toString(min), QLocale().toString(max),
                        quoted(typed)));
    return value;
}

QVariant typedText(const QSqlField& field, const QString& typed) {
    // The connection reads text as utf8mb4, which reports four bytes for each character.
    const int width = field.length() / 4;
    const int length = typed.toUcs4().size();
    if (width > 0 && length > width)
        refuse(QStringLiteral("Kolom %1 menerima paling banyak %2 karakter; yang diketik %3")
                   .arg(field.name())
                   .arg(width)
                   .arg(length));
    return typed;
}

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

QVariant Table::typedValue(int column, const QString& text) const {
    if (text.isEmpty())
        return {};
    const QSqlField field = m_model->record().field(column);
    switch (field.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return typedDecimal(field, text);
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return typedInteger(field, text);
    case QMetaType::QString:
        return typedText(field, text);
    default:
        return text; // dates: the server reads them as it writes them
    }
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
    // What the trail keeps of the write, taken before the model forgets the stored values.
    LiveModel& model = live(m_model);
    QString action;
    QString object = m_tableName;
    QStringList details;
    if (m_inserted >= 0) {
        action = audit::gridInsert;
        const QSqlRecord typed = m_model->record(m_inserted);
        for (int c = 0; c < typed.count(); ++c)
            if (typed.isGenerated(c))
                details << typed.fieldName(c) + QLatin1Char('=') + trailValue(typed.value(c));
    } else if (model.editedRow >= 0) {
        const int row = model.editedRow;
        action = audit::gridChange;
        object += QLatin1Char(' ') + rowKey(row);
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (m_model->isDirty(m_model->index(row, c)))
                details << QStringLiteral("%1: %2 -> %3")
                               .arg(
                                   m_model->record().fieldName(c), trailValue(model.stored(row, c)),
                                   trailValue(m_model->data(m_model->index(row, c), Qt::EditRole)));
    }
    // The row and its trail row are written together or not at all.
    Connection& connection = Connection::instance();
    connection.transaction();
    try {
        if (!m_model->submitAll())
            fail();
        if (!action.isEmpty())
            audit::record(action, object, details.join(QStringLiteral("; ")));
        connection.commit();
    } catch (...) {
        connection.rollback();
        throw;
    }
    m_inserted = -1;
    model.editedRow = -1;
}

QString Table::rowKey(int row) const {
    const QSqlIndex key = m_model->primaryKey();
    QStringList values;
    for (int i = 0; i < key.count(); ++i)
        values << key.fieldName(i) + QLatin1Char('=') +
                      trailValue(live(m_model).stored(row, m_model->fieldIndex(key.fieldName(i))));
    return values.join(QStringLiteral("; "));
}

void Table::cancel() {
    if (!m_open)
        return;
    m_model->revertAll();
    m_inserted = -1;
    live(m_model).editedRow = -1;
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
    const QString object = m_tableName + QLatin1Char(' ') + rowKey(target.row());
    const QString details = storedValues(live(m_model), target.row());
    // The delete and its trail row are written together or not at all.
    Connection& connection = Connection::instance();
    connection.transaction();
    try {
        if (!m_model->removeRow(target.row())) {
            const QSqlError error = m_model->lastError();
            m_model->revertRow(target.row());
            connection.fail(error);
        }
        audit::record(audit::gridDelete, object, details);
        connection.commit();
    } catch (...) {
        connection.rollback();
        throw;
    }
    // The model keeps a blank row in place of a deleted one until it reads the table again.
    if (!m_model->select())
        fail();
}
