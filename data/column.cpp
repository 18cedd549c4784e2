#include "data/column.h"

namespace {

qint64 wallClockMs(const QDateTime& value) {
    return QDateTime(value.date(), value.time(), Qt::UTC).toMSecsSinceEpoch();
}

QDateTime fromWallClockMs(qint64 ms) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return QDateTime(utc.date(), utc.time());
}

} // namespace

FieldType fieldTypeOf(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QDate:
        return FieldType::Date;
    default:
        return FieldType::Text;
    }
}

Column::Column(FieldDef def) : m_def(std::move(def)) {}

void Column::reserve(int rows) {
    m_nulls.reserve(rows);
    switch (m_def.type) {
    case FieldType::Text:
        m_ends.reserve(rows);
        break;
    case FieldType::Float:
        m_numbers.reserve(rows);
        break;
    default:
        m_integers.reserve(rows);
    }
}

void Column::appendNull() {
    m_nulls.push_back(true);
    switch (m_def.type) {
    case FieldType::Text:
        m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
        break;
    case FieldType::Float:
        m_numbers.push_back(0.0);
        break;
    default:
        m_integers.push_back(0);
    }
}

void Column::append(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        appendNull();
        return;
    }
    // A zero date ("0000-00-00", "2024-00-10": other programs write them) is no date.
    if ((m_def.type == FieldType::DateTime && !value.toDateTime().isValid()) ||
        (m_def.type == FieldType::Date && !value.toDate().isValid())) {
        appendNull();
        return;
    }
    m_nulls.push_back(false);
    switch (m_def.type) {
    case FieldType::Text: {
        const QByteArray bytes = value.typeId() == QMetaType::QByteArray
                                     ? value.toByteArray()
                                     : value.toString().toUtf8();
        m_text.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
        break;
    }
    case FieldType::Float:
        m_numbers.push_back(value.toDouble());
        break;
    case FieldType::Integer:
        m_integers.push_back(value.toLongLong());
        break;
    case FieldType::DateTime:
        m_integers.push_back(wallClockMs(value.toDateTime()));
        break;
    case FieldType::Date:
        m_integers.push_back(value.toDate().toJulianDay());
        break;
    }
}

void Column::appendInteger(qint64 value) {
    m_nulls.push_back(false);
    m_integers.push_back(value);
}

void Column::appendNumber(double value) {
    m_nulls.push_back(false);
    m_numbers.push_back(value);
}

void Column::appendText(const char* utf8, int length) {
    m_nulls.push_back(false);
    m_text.append(utf8, static_cast<std::size_t>(length));
    m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
}

void Column::appendDateTime(int year, int month, int day, int hour, int minute, int second) {
    const QDate date(year, month, day);
    if (!date.isValid()) {
        appendNull(); // a zero date, see append()
        return;
    }
    const qint64 julian = date.toJulianDay();
    m_nulls.push_back(false);
    if (m_def.type == FieldType::Date) {
        m_integers.push_back(julian);
        return;
    }
    static const qint64 epoch = QDate(1970, 1, 1).toJulianDay();
    m_integers.push_back(((julian - epoch) * 86400 + hour * 3600 + minute * 60 + second) * 1000);
}

const char* Column::bytes(int row, int* length) const {
    const std::uint32_t begin = row == 0 ? 0 : m_ends[row - 1];
    *length = static_cast<int>(m_ends[row] - begin);
    return m_text.data() + begin;
}

QByteArray Column::utf8(int row) const {
    int length = 0;
    const char* data = bytes(row, &length);
    return QByteArray(data, length);
}

QString Column::text(int row) const {
    if (m_nulls[row])
        return {};
    switch (m_def.type) {
    case FieldType::Text: {
        int length = 0;
        const char* data = bytes(row, &length);
        return QString::fromUtf8(data, length);
    }
    case FieldType::Float:
        return QString::number(m_numbers[row], 'g', 15);
    case FieldType::Integer:
        return QString::number(m_integers[row]);
    case FieldType::DateTime:
        return fromWallClockMs(m_integers[row]).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FieldType::Date:
        return QDate::fromJulianDay(m_integers[row]).toString(Qt::ISODate);
    }
    return {};
}

double Column::number(int row) const {
    if (m_nulls[row])
        return 0.0;
    switch (m_def.type) {
    case FieldType::Float:
        return m_numbers[row];
    case FieldType::Integer:
        return static_cast<double>(m_integers[row]);
    case FieldType::Text:
        return text(row).toDouble();
    default:
        return static_cast<double>(m_integers[row]);
    }
}

qint64 Column::integer(int row) const {
    if (m_nulls[row])
        return 0;
    if (m_def.type == FieldType::Float)
        return static_cast<qint64>(m_numbers[row]);
    if (m_def.type == FieldType::Text)
        return text(row).toLongLong();
    return m_integers[row];
}

QDateTime Column::dateTime(int row) const {
    if (m_nulls[row])
        return {};
    if (m_def.type == FieldType::DateTime)
        return fromWallClockMs(m_integers[row]);
    if (m_def.type == FieldType::Date)
        return QDateTime(QDate::fromJulianDay(m_integers[row]), QTime(0, 0));
    return QDateTime::fromString(text(row), Qt::ISODate);
}

QDate Column::date(int row) const {
    return dateTime(row).date();
}

QVariant Column::value(int row) const {
    if (m_nulls[row])
        return {};
    switch (m_def.type) {
    case FieldType::Text:
        return text(row);
    case FieldType::Float:
        return m_numbers[row];
    case FieldType::Integer:
        return m_integers[row];
    case FieldType::DateTime:
        return dateTime(row);
    case FieldType::Date:
        return date(row);
    }
    return {};
}

std::size_t Column::memoryBytes() const {
    return m_nulls.capacity() / 8 + m_numbers.capacity() * sizeof(double) +
           m_integers.capacity() * sizeof(qint64) + m_ends.capacity() * sizeof(std::uint32_t) +
           m_text.capacity();
}
