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

// Eight ASCII digits, the first in the lowest byte, as their number: three multiplications
// instead of a loop that waits on each digit.
std::uint32_t eightDigits(std::uint64_t word) {
    word -= 0x3030303030303030ULL;
    word = word * 10 + (word >> 8);
    word = ((word & 0x000000ff000000ffULL) * (100 + (1000000ULL << 32)) +
            ((word >> 16) & 0x000000ff000000ffULL) * (1 + (10000ULL << 32))) >>
           32;
    return static_cast<std::uint32_t>(word);
}

bool allDigits(std::uint64_t word) {
    return (((word + 0x4646464646464646ULL) | (word - 0x3030303030303030ULL)) &
            0x8080808080808080ULL) == 0;
}

// A DECIMAL cell as the server writes it ("-1666.67", `scale` digits after the point), without
// the C library's locale. Its digits as a whole number divided by the power of ten of its
// scale give the double nearest to it, as from_chars would, as long as both are exact in a
// double: at most 15 digits. Longer ones (and anything else) go to from_chars. The buffer
// holds at least 32 bytes from `begin`.
double decimalValue(const char* begin, const char* end, int scale) {
    static constexpr std::uint64_t scales[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};
    const auto length = end - begin;
    if (length <= 17 && scale <= 8) {
        // A copy behind sixteen zeros, the minus made a leading zero: the sixteen bytes before
        // the point are the whole part, the eight at the end hold the fraction.
        constexpr std::uint64_t zeros = 0x3030303030303030ULL;
        char text[48];
        std::memset(text, '0', 16);
        std::memcpy(text + 16, begin, 16);
        std::memcpy(text + 32, begin + 16, 16);
        char* const first = text + 16;
        const bool negative = *first == '-';
        if (negative)
            *first = '0';
        const char* const last = first + length;
        const char* const point = scale > 0 ? last - scale - 1 : last;
        const auto digits = length - (negative ? 1 : 0) - (scale > 0 ? 1 : 0);
        if (digits >= 1 && digits <= 15 && point >= first && (scale == 0 || *point == '.')) {
            std::uint64_t high;
            std::uint64_t low;
            std::uint64_t fraction = zeros;
            std::memcpy(&high, point - 16, 8);
            std::memcpy(&low, point - 8, 8);
            if (scale > 0) {
                std::memcpy(&fraction, last - 8, 8);
                const std::uint64_t kept = ~0ULL << 8 * (8 - scale);
                fraction = (fraction & kept) | (zeros & ~kept);
            }
            if (allDigits(high) && allDigits(low) && allDigits(fraction)) {
                const std::uint64_t whole =
                    eightDigits(high) * std::uint64_t{100000000} + eightDigits(low);
                const double value =
                    static_cast<double>(whole * scales[scale] + eightDigits(fraction)) /
                    static_cast<double>(scales[scale]);
                return negative ? -value : value;
            }
        }
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end)
        throw DataError(QStringLiteral("'%1' is not a valid floating point value")
                            .arg(QString::fromLatin1(begin, static_cast<int>(end - begin))));
    return value;
}

QDateTime toDateTime(const MYSQL_TIME& t) {
    return QDateTime(
        QDate(static_cast<int>(t.year), static_cast<int>(t.month), static_cast<int>(t.day)),
        QTime(static_cast<int>(t.hour), static_cast<int>(t.minute), static_cast<int>(t.second),
              static_cast<int>(t.second_part / 1000)));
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
    m_resultBinds.assign(n, MYSQL_BIND());
    for (unsigned int i = 0; i < n; ++i) {
        ResultField& f = m_fields[i];
        f.name = QString::fromUtf8(fields[i].name, static_cast<int>(fields[i].name_length));
        f.type = typeOf(fields[i]);
        f.isUnsigned = (fields[i].flags & UNSIGNED_FLAG) != 0;
        MYSQL_BIND& b = m_resultBinds[i];
        std::memset(&b, 0, sizeof b);
        switch (f.type) {
        case FieldType::Integer:
            f.buffer.resize(sizeof(long long));
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.is_unsigned = f.isUnsigned;
            break;
        case FieldType::Float:
            // The client library would turn a DECIMAL's text into a double with the C
            // library's strtod, which under the users' locale stops at the decimal point
            // ("8333.33" read as 8333). It hands over the text, and number() reads it.
            f.isDecimal = isDecimal(fields[i]);
            if (f.isDecimal) {
                f.scale = static_cast<int>(fields[i].decimals);
                f.buffer.resize(80); // 65 digits, sign and point at most
                b.buffer_type = MYSQL_TYPE_STRING;
            } else {
                f.buffer.resize(sizeof(double));
                b.buffer_type = MYSQL_TYPE_DOUBLE;
            }
            break;
        case FieldType::DateTime:
        case FieldType::Date:
            f.buffer.resize(sizeof(MYSQL_TIME));
            b.buffer_type = f.type == FieldType::Date ? MYSQL_TYPE_DATE : MYSQL_TYPE_DATETIME;
            break;
        case FieldType::Text:
            // Most cells fit; a longer one is fetched again whole (see appendTo).
            f.buffer.resize(std::min<unsigned long>(fields[i].length + 1, 1024));
            b.buffer_type = MYSQL_TYPE_STRING;
            break;
        }
        b.buffer = f.buffer.data();
        b.buffer_length = static_cast<unsigned long>(f.buffer.size());
        b.length = &f.length;
        b.is_null = reinterpret_cast<my_bool*>(&f.isNull);
        b.error = reinterpret_cast<my_bool*>(&f.error);
    }
    mysql_free_result(meta);
    if (n > 0 && mysql_stmt_bind_result(m_stmt, m_resultBinds.data()) != 0)
        fail();
}

qint64 MysqlStatement::affectedRows() const {
    return static_cast<qint64>(mysql_stmt_affected_rows(m_stmt));
}

bool MysqlStatement::fetch() {
    const int rc = mysql_stmt_fetch(m_stmt);
    if (rc == 0 || rc == MYSQL_DATA_TRUNCATED)
        return true;
    if (rc == MYSQL_NO_DATA)
        return false;
    fail();
}

double MysqlStatement::number(const ResultField& field) const {
    double v = 0;
    if (!field.isDecimal) {
        std::memcpy(&v, field.buffer.data(), sizeof v);
        return v;
    }
    const char* begin = field.buffer.data();
    return decimalValue(begin, begin + std::min<std::size_t>(field.length, field.buffer.size()),
                        field.scale);
}

QVariant MysqlStatement::value(int index) const {
    const ResultField& f = m_fields[index];
    if (f.isNull)
        return {};
    switch (f.type) {
    case FieldType::Integer: {
        long long v;
        std::memcpy(&v, f.buffer.data(), sizeof v);
        return f.isUnsigned ? QVariant(static_cast<qulonglong>(v)) : QVariant(v);
    }
    case FieldType::Float:
        return number(f);
    case FieldType::DateTime:
    case FieldType::Date: {
        MYSQL_TIME t;
        std::memcpy(&t, f.buffer.data(), sizeof t);
        const QDateTime dt = toDateTime(t);
        return f.type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    case FieldType::Text:
        return QString::fromUtf8(f.buffer.data(), static_cast<int>(f.length));
    }
    return {};
}

void MysqlStatement::fetchWhole(int index) {
    ResultField& f = m_fields[index];
    f.buffer.resize(f.length + 1);
    MYSQL_BIND& b = m_resultBinds[index];
    b.buffer = f.buffer.data();
    b.buffer_length = static_cast<unsigned long>(f.buffer.size());
    if (mysql_stmt_fetch_column(m_stmt, &b, static_cast<unsigned int>(index), 0) != 0)
        fail();
    f.error = 0;
    // Later rows keep the bigger buffer.
    mysql_stmt_bind_result(m_stmt, m_resultBinds.data());
}

void MysqlStatement::appendTo(Column& column, int index) {
    ResultField& f = m_fields[index];
    if (f.isNull) {
        column.appendNull();
        return;
    }
    if (f.type == FieldType::Text && f.error)
        fetchWhole(index); // longer than the buffer
    if (column.type() != f.type) {
        column.append(value(index));
        return;
    }
    switch (f.type) {
    case FieldType::Integer: {
        long long v;
        std::memcpy(&v, f.buffer.data(), sizeof v);
        column.appendInteger(v);
        break;
    }
    case FieldType::Float:
        column.appendNumber(number(f));
        break;
    case FieldType::DateTime:
    case FieldType::Date: {
        const auto& t = *reinterpret_cast<const MYSQL_TIME*>(f.buffer.data());
        column.appendDateTime(static_cast<int>(t.year), static_cast<int>(t.month),
                              static_cast<int>(t.day), static_cast<int>(t.hour),
                              static_cast<int>(t.minute), static_cast<int>(t.second));
        break;
    }
    case FieldType::Text:
        column.appendText(f.buffer.data(), static_cast<int>(f.length));
        break;
    }
}

void MysqlStatement::appendRow(const std::vector<Column*>& columns,
                               const std::vector<int>& sources) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        appendTo(*columns[i], sources[i]);
}
