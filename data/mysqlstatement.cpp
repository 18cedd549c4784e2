#include "data/mysqlstatement.h"

#include "core/dataerror.h"
#include "data/connection.h"

#include <QDateTime>
#include <QStringEncoder>
#include <charconv>
#include <cstring>
#include <mysql.h>

namespace {

FieldType typeOf(const MYSQL_FIELD& field) {
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return FieldType::Integer;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return FieldType::Float;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return FieldType::DateTime;
    case MYSQL_TYPE_DATE:
        return FieldType::Date;
    default:
        return FieldType::Text;
    }
}

bool isDecimal(const MYSQL_FIELD& field) {
    return field.type == MYSQL_TYPE_DECIMAL || field.type == MYSQL_TYPE_NEWDECIMAL;
}

// A DECIMAL cell as the server writes it ("-1666.67", `scale` digits after the point), without
// the C library's locale. Its digits as a whole number divided by the power of ten of its
// scale give the double nearest to it, as from_chars would, as long as both are exact in a
// double: at most 15 digits. Longer ones (and anything else) go to from_chars.
double decimalValue(const char* begin, const char* end, int scale) {
    static constexpr double scales[] = {1,      10,      100,      1000,     10000,
                                        100000, 1000000, 10000000, 100000000};
    const bool negative = begin < end && *begin == '-';
    const char* const first = negative ? begin + 1 : begin;
    if (end - first <= 16 && scale <= 8) {
        const char* const point = scale > 0 ? end - scale - 1 : end;
        std::uint64_t whole = 0;
        int digits = 0;
        bool plain = point >= first && (scale == 0 || *point == '.');
        for (const char* c = first; plain && c < end; ++c) {
            const unsigned digit = static_cast<unsigned char>(*c) - unsigned{'0'};
            if (digit < 10) {
                whole = whole * 10 + digit;
                ++digits;
            } else {
                plain = c == point;
            }
        }
        if (plain && digits >= 1 && digits <= 15) {
            const double value = static_cast<double>(whole) / scales[scale];
            return negative ? -value : value;
        }
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end)
        throw DataError(QStringLiteral("'%1' is not a valid floating point value")
                            .arg(QString::fromLatin1(begin, static_cast<int>(end - begin))));
    return value;
}

std::uint64_t littleEndian(const unsigned char* bytes, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// A text, DECIMAL or other value that the binary protocol sends after its length.
struct Counted {
    std::size_t prefix; // bytes of the length
    std::size_t length; // bytes of the value
};

Counted counted(const unsigned char* cell) {
    switch (cell[0]) {
    case 252:
        return {3, littleEndian(cell + 1, 2)};
    case 253:
        return {4, littleEndian(cell + 1, 3)};
    case 254:
        return {9, littleEndian(cell + 1, 8)};
    default:
        return {1, cell[0]};
    }
}

// How many bytes a value of this type takes in a row of the binary protocol, its length
// included.
std::size_t wireLength(int type, const unsigned char* cell) {
    switch (type) {
    case MYSQL_TYPE_TINY:
        return 1;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
        return 2;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_FLOAT:
        return 4;
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_DOUBLE:
        return 8;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIME:
        return 1 + std::size_t{cell[0]};
    default: {
        const Counted value = counted(cell);
        return value.prefix + value.length;
    }
    }
}

// A TIME as the server writes it in text: hours past 24 and a sign allowed.
QString timeText(const unsigned char* cell, int scale) {
    const int length = cell[0];
    if (length == 0)
        return QStringLiteral("00:00:00");
    const bool negative = cell[1] != 0;
    const auto hours = littleEndian(cell + 2, 4) * 24 + cell[6];
    QString text = QStringLiteral("%1%2:%3:%4")
                       .arg(negative ? "-" : "")
                       .arg(hours, 2, 10, QChar('0'))
                       .arg(cell[7], 2, 10, QChar('0'))
                       .arg(cell[8], 2, 10, QChar('0'));
    if (scale > 0 && scale <= 6) {
        const auto micro = length >= 12 ? littleEndian(cell + 9, 4) : 0;
        text += '.' + QStringLiteral("%1").arg(micro, 6, 10, QChar('0')).left(scale);
    }
    return text;
}

} // namespace

MysqlStatement::MysqlStatement(MYSQL* mysql, const QString& sql)
    : m_mysql(mysql), m_stmt(mysql_stmt_init(mysql)) {
    if (!m_stmt)
        throw DataError(QString::fromUtf8(mysql_error(mysql)));
    const QByteArray text = sql.toUtf8();
    if (mysql_stmt_prepare(m_stmt, text.constData(), static_cast<unsigned long>(text.size())) !=
        0) {
        // No destructor runs for a constructor that throws.
        try {
            fail();
        } catch (...) {
            mysql_stmt_close(m_stmt);
            throw;
        }
    }
}

MysqlStatement::~MysqlStatement() {
    mysql_stmt_close(m_stmt);
}

void MysqlStatement::fail() const {
    // An error the server sends after some rows (a query killed or out of time, the server
    // gone) is left on the connection, not on the statement.
    if (mysql_stmt_errno(m_stmt) == 0 && mysql_errno(m_mysql) != 0)
        Connection::instance().fail(static_cast<int>(mysql_errno(m_mysql)),
                                    QString::fromUtf8(mysql_error(m_mysql)));
    Connection::instance().fail(static_cast<int>(mysql_stmt_errno(m_stmt)), errorText());
}

BoundValues::BoundValues() = default;
BoundValues::~BoundValues() = default;

std::size_t BoundValues::store(const void* data, std::size_t size) {
    // Numbers and times start on an 8-byte boundary: the library reads them in place.
    const std::size_t offset = (m_data.size() + 7) & ~std::size_t(7);
    m_data.resize(offset + size);
    std::memcpy(m_data.data() + offset, data, size);
    return offset;
}

void BoundValues::append(const QVariant& v) {
    Value value{MYSQL_TYPE_NULL, 0, 0};
    if (v.isValid() && !v.isNull()) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool: {
            const long long n = v.toLongLong();
            value = {MYSQL_TYPE_LONGLONG, store(&n, sizeof n), 0};
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            value = {MYSQL_TYPE_DOUBLE, store(&d, sizeof d), 0};
            break;
        }
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const bool date = v.typeId() == QMetaType::QDate;
            const QDateTime dt = v.toDateTime();
            MYSQL_TIME t;
            std::memset(&t, 0, sizeof t);
            t.year = static_cast<unsigned>(dt.date().year());
            t.month = static_cast<unsigned>(dt.date().month());
            t.day = static_cast<unsigned>(dt.date().day());
            t.hour = static_cast<unsigned>(dt.time().hour());
            t.minute = static_cast<unsigned>(dt.time().minute());
            t.second = static_cast<unsigned>(dt.time().second());
            t.time_type = date ? MYSQL_TIMESTAMP_DATE : MYSQL_TIMESTAMP_DATETIME;
            value = {date ? MYSQL_TYPE_DATE : MYSQL_TYPE_DATETIME, store(&t, sizeof t), 0};
            break;
        }
        default: {
            // Straight into the storage, without a byte array of its own.
            const QString text = v.toString();
            QStringEncoder utf8(QStringEncoder::Utf8);
            const std::size_t offset = m_data.size();
            m_data.resize(offset + static_cast<std::size_t>(utf8.requiredSpace(text.size())));
            const char* end = utf8.appendToBuffer(m_data.data() + offset, text);
            const auto length = static_cast<std::size_t>(end - (m_data.data() + offset));
            m_data.resize(offset + length);
            value = {MYSQL_TYPE_STRING, offset, static_cast<unsigned long>(length)};
        }
        }
    }
    m_values.push_back(value);
}

void BoundValues::clear() {
    m_values.clear();
    m_data.clear();
}

MYSQL_BIND* BoundValues::binds() {
    m_binds.assign(m_values.size(), MYSQL_BIND());
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const Value& v = m_values[i];
        MYSQL_BIND& b = m_binds[i];
        b.buffer_type = static_cast<enum_field_types>(v.type);
        if (v.type != MYSQL_TYPE_NULL) {
            b.buffer = m_data.data() + v.offset;
            b.buffer_length = v.length;
        }
    }
    return m_binds.data();
}

int MysqlStatement::run(BoundValues& values) {
    if ((values.size() > 0 && mysql_stmt_bind_param(m_stmt, values.binds()) != 0) ||
        mysql_stmt_execute(m_stmt) != 0)
        return static_cast<int>(mysql_stmt_errno(m_stmt));
    return 0;
}

QString MysqlStatement::errorText() const {
    return QString::fromUtf8(mysql_stmt_error(m_stmt));
}

void MysqlStatement::execute(const QVariantList& values) {
    const unsigned long count = mysql_stmt_param_count(m_stmt);
    if (count != static_cast<unsigned long>(values.size()))
        throw DataError(QStringLiteral("Statement expects %1 parameters, %2 given")
                            .arg(count)
                            .arg(values.size()));
    BoundValues bound;
    for (const QVariant& v : values)
        bound.append(v);
    if (run(bound) != 0)
        fail();

    MYSQL_RES* meta = mysql_stmt_result_metadata(m_stmt);
    if (!meta)
        return; // no result set (insert, update)
    const unsigned int n = mysql_num_fields(meta);
    MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    m_fields.resize(n);
    for (unsigned int i = 0; i < n; ++i) {
        ResultField& f = m_fields[i];
        f.name = QString::fromUtf8(fields[i].name, static_cast<int>(fields[i].name_length));
        f.type = typeOf(fields[i]);
        f.wire = fields[i].type;
        f.isUnsigned = (fields[i].flags & UNSIGNED_FLAG) != 0;
        // The client library would turn a DECIMAL's text into a double with the C library's
        // strtod, which under the users' locale stops at the decimal point ("8333.33" read
        // as 8333). Cells are read here, from the server's bytes.
        f.isDecimal = isDecimal(fields[i]);
        f.scale = static_cast<int>(fields[i].decimals);
    }
    mysql_free_result(meta);
}

qint64 MysqlStatement::affectedRows() const {
    return static_cast<qint64>(mysql_stmt_affected_rows(m_stmt));
}

void MysqlStatement::read(const std::vector<Column*>& columns, const std::vector<int>& sources) {
    for (ResultField& f : m_fields)
        f.target = nullptr;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ResultField& f = m_fields[sources[i]];
        if (f.target)
            throw DataError(QStringLiteral("Field '%1' read into two columns").arg(f.name));
        f.target = columns[i];
    }
    // The library hands each cell of a row to readCell where it is in the packet, instead of
    // copying it into buffers of ours first.
    m_readFailure = nullptr;
    if (mysql_stmt_attr_set(m_stmt, STMT_ATTR_CB_USER_DATA, this) != 0 ||
        mysql_stmt_attr_set(m_stmt, STMT_ATTR_CB_RESULT,
                            reinterpret_cast<const void*>(&MysqlStatement::readCell)) != 0)
        fail();
    int rc;
    while ((rc = mysql_stmt_fetch(m_stmt)) == 0)
        if (m_readFailure)
            std::rethrow_exception(m_readFailure);
    if (rc != MYSQL_NO_DATA)
        fail();
    // A routine's rows are followed by its own status: an error raised after the rows is the
    // command's error, not something to lose.
    while (mysql_stmt_more_results(m_stmt))
        if (mysql_stmt_next_result(m_stmt) > 0)
            fail();
}

// Called by the client library for every cell, NULL or not: it must step over the cell's
// bytes, and must not throw through the library.
void MysqlStatement::readCell(void* statement, unsigned int index, unsigned char** cell) {
    auto* self = static_cast<MysqlStatement*>(statement);
    ResultField& field = self->m_fields[index];
    const unsigned char* value = cell ? *cell : nullptr;
    if (cell)
        *cell += wireLength(field.wire, *cell);
    if (!field.target || self->m_readFailure)
        return;
    try {
        self->append(field, value);
    } catch (...) {
        self->m_readFailure = std::current_exception();
    }
}

void MysqlStatement::append(ResultField& field, const unsigned char* cell) {
    Column& column = *field.target;
    if (!cell) {
        column.appendNull();
        return;
    }
    const auto appendNumber = [&](double v) {
        if (column.type() == FieldType::Float)
            column.appendNumber(v);
        else
            column.append(v);
    };
    switch (field.wire) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG: {
        const int size = static_cast<int>(wireLength(field.wire, cell));
        std::uint64_t bits = littleEndian(cell, size);
        if (!field.isUnsigned && size < 8 && (bits >> (8 * size - 1) & 1) != 0)
            bits |= ~std::uint64_t{0} << 8 * size; // negative: extend the sign
        const auto v = static_cast<qint64>(bits);
        if (column.type() == FieldType::Integer)
            column.appendInteger(v);
        else if (field.isUnsigned)
            column.append(QVariant(static_cast<qulonglong>(bits)));
        else
            column.append(QVariant(v));
        return;
    }
    case MYSQL_TYPE_FLOAT: {
        float v;
        std::memcpy(&v, cell, sizeof v);
        appendNumber(v);
        return;
    }
    case MYSQL_TYPE_DOUBLE: {
        double v;
        std::memcpy(&v, cell, sizeof v);
        appendNumber(v);
        return;
    }
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: {
        // Length 0 (the zero date), 4 (the date), 7 (and the time) or 11 (and microseconds).
        const int length = cell[0];
        int part[7] = {};
        if (length >= 4) {
            part[0] = static_cast<int>(littleEndian(cell + 1, 2));
            part[1] = cell[3];
            part[2] = cell[4];
        }
        if (length >= 7) {
            part[3] = cell[5];
            part[4] = cell[6];
            part[5] = cell[7];
        }
        if (length >= 11)
            part[6] = static_cast<int>(littleEndian(cell + 8, 4));
        if (column.type() == field.type) {
            column.appendDateTime(part[0], part[1], part[2], part[3], part[4], part[5]);
            return;
        }
        const QDate date(part[0], part[1], part[2]);
        if (field.type == FieldType::Date)
            column.append(date);
        else
            column.append(QDateTime(date, QTime(part[3], part[4], part[5], part[6] / 1000)));
        return;
    }
    case MYSQL_TYPE_TIME:
        column.append(timeText(cell, field.scale));
        return;
    default: {
        const Counted value = counted(cell);
        const char* text = reinterpret_cast<const char*>(cell + value.prefix);
        const auto length = static_cast<int>(value.length);
        if (field.isDecimal)
            appendNumber(decimalValue(text, text + length, field.scale));
        else if (column.type() == FieldType::Text)
            column.appendText(text, length);
        else
            column.append(QString::fromUtf8(text, length));
        return;
    }
    }
}
