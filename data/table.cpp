/*
 * Keeps an editable grid over a table read whole, and turns text typed into a cell into a value
 * the column can hold before it is saved. TableModel maps each view row through m_places, either
 * to a row of the Query read at opening or to a row in m_own. m_own holds new rows and rows read
 * back after a write. Only one row at a time carries typed values, kept apart in m_typed and
 * m_isTyped. Table opens the Query, describes the columns through the client library, finds the
 * primary key and builds a fresh model. post() sends the typed cells as JSON text through
 * routines::changeRow, then reads the saved row back by its key into the model.
 */
#include "data/table.h"

#include "core/dataerror.h"
#include "core/formats.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/query.h"
#include "data/routines.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSqlField>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mysql.h>

// m_types is taken from each column's meta type, and it picks alignment and display formatting in
// data().
TableModel::TableModel(const QSqlRecord& fields, Query* rows, QObject* parent)
    : QAbstractTableModel(parent), m_fields(fields), m_read(rows) {
    for (int i = 0; i < fields.count(); ++i)
        m_types << fieldTypeOf(fields.field(i).metaType());
    // Places 0 to recordCount()-1 stand for the rows read, so view row i shows read row i until an
    // insert, read-back or removal changes the mapping; larger places reach into m_own.
    m_places.resize(rows->recordCount());
    for (int i = 0; i < rows->recordCount(); ++i)
        m_places[i] = i;
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_places.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_fields.count();
}

// Places below the read count index the Query's columns, and larger ones index m_own; for example,
// with 10 rows read, place 12 is m_own[2].
QVariant TableModel::stored(int row, int column) const {
    const int place = m_places[row];
    const int read = m_read->recordCount();
    if (place >= read)
        return m_own[place - read].value(column);
    return m_read->column(column).value(place);
}

// A new row counts as unsaved even with nothing typed into it; with no edited row, the model is
// never dirty.
bool TableModel::isDirty() const {
    return m_edited >= 0 && (m_new || m_isTyped.count(true) > 0);
}

bool TableModel::isDirty(const QModelIndex& index) const {
    return index.isValid() && index.row() == m_edited && m_isTyped.testBit(index.column());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const FieldType type = m_types.value(index.column(), FieldType::Text);
    if (role == Qt::TextAlignmentRole) {
        const bool number = type == FieldType::Integer || type == FieldType::Float;
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Typed values apply only to the edited row and only to columns typed into; every other cell
    // falls back to its stored value.
    const bool typed = index.row() == m_edited && m_isTyped.testBit(index.column());
    const QVariant value = typed ? m_typed[index.column()] : stored(index.row(), index.column());
    // Typed text shows as typed; typed numbers are numbers by now.
    if (role != Qt::DisplayRole || value.isNull() ||
        (typed && value.typeId() == QMetaType::QString))
        return value;
    // The format follows the column's FieldType, not the value's own type. EditRole has already
    // returned the raw value above, so an editor starts from the unformatted value.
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

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_fields.fieldName(section);
    // A row with values not yet saved (new, typed into, or refused by the server) is marked, so
    // that typed values never pass for stored ones.
    return section == m_edited && isDirty() ? QStringLiteral("*") : QString::number(section + 1);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                           : Qt::NoItemFlags;
}

// Once a row holds typed values, edits to any other row are refused until revert() or replaceRow()
// clears m_edited. The first edit makes its row the edited one and sizes the typed storage to the
// column count.
bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || (m_edited >= 0 && index.row() != m_edited))
        return false;
    if (m_edited < 0) {
        m_edited = index.row();
        m_typed = QVariantList(m_fields.count());
        m_isTyped = QBitArray(m_fields.count());
    }
    m_typed[index.column()] = value;
    m_isTyped.setBit(index.column());
    emit dataChanged(index, index);
    // The vertical header is refreshed too, because a dirty row shows a star instead of its
    // number.
    emit headerDataChanged(Qt::Vertical, index.row(), index.row());
    return true;
}

// The new row gets an empty value list at the end of m_own and the place just past it. For
// example, with 10 rows read and 2 already in m_own, it takes place 12 and is inserted at view row
// `row`, which shifts the later rows down.
void TableModel::insertNew(int row) {
    beginInsertRows({}, row, row);
    m_own.push_back(QVariantList(m_fields.count()));
    m_places.insert(m_places.begin() + row, m_read->recordCount() + int(m_own.size()) - 1);
    endInsertRows();
    m_edited = row;
    m_new = true;
    m_typed = QVariantList(m_fields.count());
    m_isTyped = QBitArray(m_fields.count());
    emit headerDataChanged(Qt::Vertical, row, row);
}

void TableModel::revert() {
    // m_edited and the typed bits are cleared before either branch, so the row is clean whichever
    // path follows.
    const int row = std::exchange(m_edited, -1);
    m_isTyped.fill(false);
    if (row < 0)
        return;
    // For a new row only its place is erased, so the view loses the row while its entry stays in
    // m_own.
    if (std::exchange(m_new, false)) {
        beginRemoveRows({}, row, row);
        m_places.erase(m_places.begin() + row);
        endRemoveRows();
        return;
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

// The read-back values are appended to m_own and the row's place moves there, so the read row
// behind it is no longer shown. The edited state is cleared because the row now matches the
// server.
void TableModel::replaceRow(int row, const QVariantList& values) {
    m_own.push_back(values);
    m_places[row] = m_read->recordCount() + int(m_own.size()) - 1;
    m_edited = -1;
    m_new = false;
    m_isTyped.fill(false);
    emit headerDataChanged(Qt::Vertical, row, row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Columns and places go as well, so both counts read zero; m_read is kept, but no place refers to
// it any more.
void TableModel::clear() {
    beginResetModel();
    m_fields = QSqlRecord();
    m_types.clear();
    m_places.clear();
    m_own.clear();
    m_edited = -1;
    m_new = false;
    endResetModel();
}

// An edited row below the removed one moves up by one, so m_edited follows it. Table::remove()
// reverts the edited row itself before it gets here.
void TableModel::removeStored(int row) {
    beginRemoveRows({}, row, row);
    m_places.erase(m_places.begin() + row);
    if (m_edited > row)
        --m_edited;
    endRemoveRows();
}

namespace {

// Every refusal in these helpers ends as a DataError whose text names the column and what was
// typed.
[[noreturn]] void refuse(const QString& text) {
    throw DataError(text);
}

QString quoted(const QString& typed) {
    return QStringLiteral("\"") + typed + QStringLiteral("\"");
}

// Shared by integer columns and by DECIMAL columns without decimals.
[[noreturn]] void refuseWholeNumber(const QSqlField& field, const QString& typed) {
    refuse(QStringLiteral("Kolom %1 menerima bilangan bulat seperti %2, bukan %3")
               .arg(field.name(), QLocale().toString(500000), quoted(typed)));
}

// DECIMAL(p,s), FLOAT and DOUBLE columns; the driver reports them all as doubles.
QVariant typedDecimal(const QSqlField& field, const QString& typed) {
    // The driver's precision is the column's decimals, and 0 to 30 marks a fixed DECIMAL. For
    // scale 0, the parser is told a whole number is wanted, and a fraction is refused below.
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
    // FLOAT and DOUBLE take any finite double; no width or decimal limit applies to them.
    if (!fixed) {
        // Digits past the range of a double would read as infinity.
        bool ok = false;
        const double value = number.text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            refuseNotNumber();
        return value;
    }
    // Too many decimals is refused rather than rounded. When the parser read a dot as the decimal
    // point, the message adds how thousands are written.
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

// The minimum fits a signed 64-bit value and the maximum an unsigned one, so every listed type's
// bounds survive unchanged, including quint64's maximum.
template <typename T> std::pair<qint64, quint64> rangeOf() {
    return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

// The range of an integer column by the type the driver gives it (TINYINT reads as char).
std::pair<qint64, quint64> integerRange(int typeId) {
    // LongLong, and any type not listed, takes the signed 64-bit range.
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
    // Negative text is read as signed and checked against the minimum, and other text as unsigned
    // against the maximum. Values above the largest qint64 stay unsigned in the QVariant, and all
    // others become qint64. A failed conversion, such as more digits than 64 bits can hold, also
    // ends in the range refusal.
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

// A date as users type it, never handed to the server to misread or refuse in English.
QVariant typedDate(const QSqlField& field, const QString& typed) {
    // typeOf() gives DATETIME and TIMESTAMP columns the QDateTime type; DATE columns are parsed
    // without a time.
    const bool withTime = field.metaType().id() == QMetaType::QDateTime;
    const QVariant value = withTime ? QVariant(core::parseTypedDateTime(typed))
                                    : QVariant(core::parseTypedDate(typed));
    if (withTime ? !value.toDateTime().isValid() : !value.toDate().isValid())
        refuse(QStringLiteral("Kolom %1: %2 bukan tanggal yang dikenali. %3")
                   .arg(field.name(), quoted(typed), core::typedDateHint()));
    return value;
}

// A typed value as the routine takes it: text, null for no value. Decimals are written with
// the column's places, so that no binary fraction reaches the server.
QJsonValue jsonValue(const QVariant& value, const QSqlField& field) {
    // Cells cleared to empty text arrive here as null values and go out as JSON null. A double in
    // a fixed DECIMAL column is written with exactly the column's places, so 1250000.75 in a
    // column of scale 2 gives "1250000.75". FLOAT and DOUBLE use 17 significant digits so that the
    // double reads back the same.
    if (value.isNull())
        return QJsonValue::Null;
    if (value.typeId() == QMetaType::Double) {
        const int scale = field.precision();
        return scale >= 0 && scale < 31 ? QString::number(value.toDouble(), 'f', scale)
                                        : QString::number(value.toDouble(), 'g', 17);
    }
    // A date-time is written in the server's own layout; a QDate falls to toString(), which gives
    // its ISO form.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return value.toString();
}

} // namespace

// m_rows reads the whole table for the grid, and m_row reads one row back by key after each write.
// Both are children of the Table, so they are destroyed with it.
Table::Table(const QString& name, const QString& tableName, QObject* parent)
    : QObject(parent), m_tableName(tableName), m_rows(new Query(name, this)),
      m_row(new Query(name + QStringLiteral("Baris"), this)) {
    setObjectName(name);
    m_rows->setSql({QStringLiteral("select * from ") + tableName});
}

namespace {

// Maps the client library's column type and unsigned flag to the meta type the rest of this file
// switches on. YEAR is always a signed Int, BIT reads as a 64-bit integer, and every decimal kind
// becomes Double. Other types become bytes or text by their character set number.
QMetaType typeOf(const MYSQL_FIELD& field) {
    const bool isUnsigned = (field.flags & UNSIGNED_FLAG) != 0;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
        return QMetaType(isUnsigned ? QMetaType::UChar : QMetaType::Char);
    case MYSQL_TYPE_SHORT:
        return QMetaType(isUnsigned ? QMetaType::UShort : QMetaType::Short);
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return QMetaType(isUnsigned ? QMetaType::UInt : QMetaType::Int);
    case MYSQL_TYPE_YEAR:
        return QMetaType(QMetaType::Int);
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_BIT:
        return QMetaType(isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong);
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QMetaType(QMetaType::Double);
    case MYSQL_TYPE_DATE:
        return QMetaType(QMetaType::QDate);
    case MYSQL_TYPE_TIME:
        return QMetaType(QMetaType::QTime);
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    default:
        return QMetaType(field.charsetnr == 63 ? QMetaType::QByteArray : QMetaType::QString);
    }
}

// The columns of a table as the server describes them: type, width in bytes as the connection
// reads them, digits after the point.
QSqlRecord describe(const QString& table) {
    // LIMIT 0 returns no rows but full column metadata, and the result is freed once the fields
    // are copied.
    MYSQL_RES* result =
        Connection::instance().result(QStringLiteral("SELECT * FROM `%1` LIMIT 0").arg(table));
    QSqlRecord fields;
    const MYSQL_FIELD* described = mysql_fetch_fields(result);
    for (unsigned int i = 0; i < mysql_num_fields(result); ++i) {
        QSqlField field(QString::fromUtf8(described[i].name), typeOf(described[i]), table);
        // The length is the width in bytes as the connection reports it, which typedText() divides
        // by four. The decimals become the precision that typedDecimal() and jsonValue() read.
        field.setLength(static_cast<int>(described[i].length));
        field.setPrecision(static_cast<int>(described[i].decimals));
        field.setRequired((described[i].flags & NOT_NULL_FLAG) != 0);
        field.setAutoValue((described[i].flags & AUTO_INCREMENT_FLAG) != 0);
        fields.append(field);
    }
    mysql_free_result(result);
    return fields;
}

} // namespace

// The row query is reopened before the description, so the field count check below compares the
// description with what was actually read.
void Table::open() {
    if (m_open)
        return;
    m_rows->close();
    m_rows->open();
    // The columns' types and widths, for typed values; the key, to save and read back a row.
    const QSqlRecord fields = describe(m_tableName);
    // Column 4 of SHOW KEYS is the key's column name. A table without a primary key gives an empty
    // name, and opening then fails below.
    m_keyField =
        Connection::instance()
            .firstRow(
                QStringLiteral("SHOW KEYS FROM `%1` WHERE Key_name = 'PRIMARY'").arg(m_tableName))
            .value(4);
    // The throw comes before m_open is set, so the table stays closed and insert() and remove() do
    // nothing.
    if (fields.count() != m_rows->fieldCount() || m_keyField.isEmpty())
        throw DataError(QStringLiteral("Tabel %1 tidak dapat dibaca.").arg(m_tableName));
    m_row->setSql(
        {QStringLiteral("select * from %1 where %2 = :kunci").arg(m_tableName, m_keyField)});
    // A fresh model per opening: nothing of an earlier connection is kept.
    TableModel* old = m_model;
    // The old model is deleted only after opened() is emitted, so views can switch to the new
    // model before the old one goes.
    m_model = new TableModel(fields, m_rows, this);
    m_open = true;
    emit opened();
    delete old;
}

// The model is cleared rather than deleted, so a view still holding it sees an empty grid.
void Table::close() {
    if (!m_open)
        return;
    m_open = false;
    m_model->clear();
    m_rows->close();
    emit closed();
}

// Empty text is a null value in any column. Otherwise the meta type set by describe() picks the
// check, and types such as TIME or byte columns pass the text unchecked.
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
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return typedDate(field, text);
    default:
        return text;
    }
}

bool Table::isModified() const {
    return m_open && m_model->isDirty();
}

// Uses the stored key, not a typed one, so an edit to the key column still finds the server's row.
QVariant Table::keyOf(int row) const {
    return m_model->stored(row, m_model->fieldIndex(m_keyField));
}

// m_row is closed before rebinding, so the new key takes effect when it opens.
void Table::readBack(int row, const QVariant& key) {
    m_row->close();
    m_row->setParam("kunci", key);
    m_row->open();
    // A row another workstation deleted right after the write shows as it was read (a new one
    // goes) until the table is read again.
    if (m_row->isEmpty()) {
        m_model->revert();
        return;
    }
    QVariantList values;
    for (int c = 0; c < m_row->fieldCount(); ++c)
        values << m_row->field(c).value();
    // The values come in the order of m_row's fields, which matches the model's columns because
    // both select every column of the same table.
    m_model->replaceRow(row, values);
}

// Only typed cells are sent, keyed by column name. A new row sends no key, and the key the routine
// returns is used to read it back. If changeRow throws, readBack() is never reached, so the typed
// values stay in the row.
void Table::post() {
    if (!isModified())
        return;
    const int row = m_model->editedRow();
    QJsonObject values;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->isDirty(m_model->index(row, c)))
            values.insert(m_model->record().fieldName(c),
                          jsonValue(m_model->data(m_model->index(row, c), Qt::EditRole),
                                    m_model->record().field(c)));
    // A new row with nothing typed into it has no values to send, so cancel() drops it instead.
    if (values.isEmpty()) {
        cancel();
        return;
    }
    const bool added = m_model->isNew();
    const QVariant key = routines::changeRow(
        added ? audit::gridInsert : audit::gridChange, m_tableName, added ? QVariant() : keyOf(row),
        QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
    readBack(row, key);
}

void Table::cancel() {
    if (m_open)
        m_model->revert();
}

void Table::insert(int row) {
    // A table whose opening failed has no rows to insert into; the error was shown then.
    if (!m_open)
        return;
    // A pending row is saved first because the model holds typed values for only one row; if
    // saving throws, no new row is inserted.
    post();
    m_model->insertNew(row);
}

void Table::remove(int row) {
    if (!m_open)
        return;
    // Removing the edited row drops its typed values first. A new row exists only in the model, so
    // nothing is sent to the server for it.
    if (row == m_model->editedRow()) {
        const bool added = m_model->isNew();
        cancel();
        if (added)
            return;
    }
    // Saving another row may drop an empty new row above this one: follow the row.
    const QPersistentModelIndex target = m_model->index(row, 0);
    // If post() throws here, nothing is deleted.
    post();
    // The delete carries no values, and the row leaves the grid only after the routine returns
    // without throwing.
    routines::changeRow(audit::gridDelete, m_tableName, keyOf(target.row()), QVariant());
    m_model->removeStored(target.row());
}
