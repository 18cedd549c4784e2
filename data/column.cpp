/*
 * Holds one result column in memory and reads its cells back as any of the program's field types.
 * Floats go into a vector of doubles. Integers, dates (as Julian days) and date-times (as
 * wall-clock milliseconds) go into a vector of 64-bit integers. NULLs set a bit in a bitmap and
 * add a placeholder cell. Text cells start as codes into a list of distinct values, found through
 * an open-addressing lookup; once there are too many values, or at finish() when the cells' own
 * bytes would take less room, the column switches for good to storing each cell's bytes end to
 * end. Rows are appended in order, and finish() frees the lookup and trims spare capacity.
 */
#include "data/column.h"

#include <QHashFunctions>
#include <cstring>

namespace {

// The last bytes of a text, fewer than eight, as one word, read in two overlapping loads:
// fixed-size copies the compiler turns into moves, where a copy of a variable length would be
// a call into the C library.
inline std::uint64_t tailWord(const char* data, std::uint32_t length) {
    // The two loads overlap, but the shared bytes land on the same bit positions, so the OR keeps
    // each byte once. On a little-endian processor, five bytes give bytes 0–3 from the first load
    // and bytes 1–4, shifted up one byte, from the second.
    if (length >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, data, 4);
        std::memcpy(&last, data + length - 4, 4);
        return first | std::uint64_t{last} << 8 * (length - 4);
    }
    if (length >= 2) {
        std::uint16_t first;
        std::uint16_t last;
        std::memcpy(&first, data, 2);
        std::memcpy(&last, data + length - 2, 2);
        return first | std::uint64_t{last} << 8 * (length - 2);
    }
    return length == 1 ? static_cast<unsigned char>(*data) : 0;
}

// The multiplier of every mixing step, and of the recent-value slot index in valueCode().
constexpr std::uint64_t hashFactor = 0x9e3779b97f4a7c15ULL;

// A multiply and a shift per eight bytes: texts of a few words hash several times faster than
// with qHashBits, whose unseeded path is SipHash. The process's seed keeps the values that
// collide unknown to whoever writes them.
inline std::uint64_t hashBytes(const char* data, std::uint32_t length) {
    static const std::uint64_t seed = QHashSeed::globalSeed();
    // The length enters the start value so that texts differing only in trailing zero bytes, whose
    // tail words are equal, still hash apart.
    std::uint64_t hash = seed ^ (length * hashFactor);
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ word) * hashFactor;
        hash ^= hash >> 32;
    };
    for (; length >= 8; data += 8, length -= 8) {
        std::uint64_t word;
        std::memcpy(&word, data, 8);
        mix(word);
    }
    if (length > 0)
        mix(tailWord(data, length));
    return hash;
}

// Whether two texts of this length hold the same bytes, word by word.
inline bool sameBytes(const char* a, const char* b, std::uint32_t length) {
    for (; length >= 8; a += 8, b += 8, length -= 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    return tailWord(a, length) == tailWord(b, length);
}

// Distinct values a text column codes at most. Past that many the lookup outgrows the
// processor's cache and each new row waits on memory (measured: the bank's 100,000 accounts
// coded made opening the transactions an eighth slower); such a column keeps its cells' bytes.
constexpr std::size_t maxValues = 1 << 16;

// Shrinking copies the whole vector: worth it only when much of it lies unused.
template <typename Vector> void giveBackSlack(Vector& v) {
    // Example: 800 elements in room for 1,000 leave 200 unused, which is more than 100, so the
    // vector shrinks.
    if (v.capacity() - v.size() > v.size() / 8)
        v.shrink_to_fit();
}

// The date and time fields are read as if they were UTC, so the stored number is the wall clock,
// unchanged by any time zone or daylight saving; fromWallClockMs() gives back the same fields as
// local time.
qint64 wallClockMs(const QDateTime& value) {
    return QDateTime(value.date(), value.time(), Qt::UTC).toMSecsSinceEpoch();
}

QDateTime fromWallClockMs(qint64 ms) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return QDateTime(utc.date(), utc.time());
}

} // namespace

// Booleans and character types count as integers; every type not listed, byte arrays among them,
// is text.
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

Column::Column(FieldDef def) : m_def(std::move(def)) {
    if (m_def.type == FieldType::Text)
        m_valueEnds.push_back(0); // code 0: the empty text, which NULL cells point at too
}

void Column::reserve(int rows) {
    switch (m_def.type) {
    case FieldType::Text:
        m_cells.reserve(rows);
        break;
    case FieldType::Float:
        m_numbers.reserve(rows);
        break;
    default:
        m_integers.reserve(rows);
    }
}

void Column::appendNull() {
    // One bit per row, packed in 64-bit words: row 70 sets bit 6 of word 1.
    const auto word = static_cast<std::size_t>(m_rows) / 64;
    if (word >= m_nulls.size())
        m_nulls.resize(word + 1, 0);
    m_nulls[word] |= std::uint64_t{1} << (m_rows % 64);
    ++m_rows;
    switch (m_def.type) {
    case FieldType::Text:
        // A NULL text cell has zero length: in byte mode its end equals the previous cell's end,
        // and in coded mode it points at code 0.
        m_cells.push_back(m_cellBytes ? static_cast<std::uint32_t>(m_text.size()) : 0);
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
    if (m_def.type == FieldType::Text) {
        // Byte arrays are kept as they are; every other value is stored as its UTF-8 text.
        const QByteArray bytes = value.typeId() == QMetaType::QByteArray
                                     ? value.toByteArray()
                                     : value.toString().toUtf8();
        appendText(bytes.constData(), static_cast<int>(bytes.size()));
        return;
    }
    ++m_rows;
    switch (m_def.type) {
    case FieldType::Text:
        break;
    case FieldType::Float:
        m_numbers.push_back(value.toDouble());
        break;
    case FieldType::Integer:
        m_integers.push_back(value.toLongLong());
        break;
    // Date-times become wall-clock milliseconds and dates become Julian days, both in the integer
    // vector.
    case FieldType::DateTime:
        m_integers.push_back(wallClockMs(value.toDateTime()));
        break;
    case FieldType::Date:
        m_integers.push_back(value.toDate().toJulianDay());
        break;
    }
}

void Column::appendText(const char* utf8, int length) {
    ++m_rows;
    const auto size = static_cast<std::uint32_t>(length);
    // Counts every cell's length in both modes; storeCellBytes() reserves this total and finish()
    // weighs it against the coded size.
    m_cellLength += size;
    // This runs before the row is coded, so the column switches once its value ends exceed
    // maxValues and then stays in byte mode. The earlier cells are rewritten as bytes first.
    if (!m_cellBytes && m_valueEnds.size() > maxValues)
        storeCellBytes();
    if (m_cellBytes) {
        m_text.insert(m_text.end(), utf8, utf8 + size);
        m_cells.push_back(static_cast<std::uint32_t>(m_text.size()));
        return;
    }
    m_cells.push_back(valueCode(utf8, size));
}

std::uint32_t Column::valueCode(const char* utf8, std::uint32_t length) {
    if (length == 0)
        return 0;
    // Values longer than eight bytes first try the previous row's code, comparing its length and
    // then its bytes, before hashing.
    if (length > 8) {
        // Neighbouring rows often share their value.
        const std::uint32_t previous = m_cells.empty() ? 0 : m_cells.back();
        const std::uint32_t begin = previous == 0 ? 0 : m_valueEnds[previous - 1];
        if (previous != 0 && m_valueEnds[previous] - begin == length &&
            sameBytes(m_text.data() + begin, utf8, length))
            return previous;
        return lookUpCode(utf8, length);
    }
    std::uint64_t bytes;
    if (length == 8)
        std::memcpy(&bytes, utf8, 8);
    else
        bytes = tailWord(utf8, length);
    // A value of up to eight bytes fits whole in one word. The top four bits of the word times
    // hashFactor pick one of 16 recent slots, and a slot that matches both word and length skips
    // the hash lookup. The length must match too, because "a" and "a" followed by a zero byte give
    // the same word.
    RecentValue& recent = m_recent[(bytes * hashFactor) >> 60];
    if (recent.bytes != bytes || recent.length != length)
        recent = {bytes, length, lookUpCode(utf8, length)};
    return recent.code;
}

std::uint32_t Column::lookUpCode(const char* utf8, std::uint32_t length) {
    const auto equals = [&](std::uint32_t code) {
        const std::uint32_t begin = m_valueEnds[code - 1];
        return m_valueEnds[code] - begin == length &&
               sameBytes(m_text.data() + begin, utf8, length);
    };
    // Growing at half full always leaves an empty slot, so the probe loop below ends. The first
    // call finds the lookup empty and builds it.
    if (m_valueEnds.size() * 2 >= m_lookup.size())
        growLookup();
    const std::size_t hash = hashBytes(utf8, length);
    // A slot holds the hash's upper 32 bits as a tag and the code plus one below them. 0 marks an
    // empty slot, and a tag mismatch skips the byte comparison.
    const std::uint64_t tag = static_cast<std::uint64_t>(hash >> 32) << 32;
    const std::size_t mask = m_lookup.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_lookup[i];
        if (slot == 0) {
            // A new value takes the next code, which is the count of value ends: the first value
            // after the empty text gets code 1, and its end is appended after its bytes.
            const auto code = static_cast<std::uint32_t>(m_valueEnds.size());
            m_text.insert(m_text.end(), utf8, utf8 + length);
            m_valueEnds.push_back(static_cast<std::uint32_t>(m_text.size()));
            m_lookup[i] = tag | (code + 1);
            return code;
        }
        const auto code = static_cast<std::uint32_t>(slot) - 1;
        if ((slot & ~0xffffffffULL) == tag && equals(code))
            return code;
    }
}

// Also rebuilds the lookup that finish() gave back, should rows follow.
void Column::growLookup() {
    // The size is the smallest power of two, from 64 up, that exceeds twice the entries: 41
    // entries need more than 82 slots, so 128.
    std::size_t size = 64;
    while (size <= m_valueEnds.size() * 2)
        size *= 2;
    m_lookup.assign(size, 0);
    const std::size_t mask = m_lookup.size() - 1;
    // Codes stand for distinct values, so each goes into the first free slot without comparing
    // bytes. Code 0, the empty text, is never placed in the lookup.
    for (std::uint32_t code = 1; code < m_valueEnds.size(); ++code) {
        const std::uint32_t begin = m_valueEnds[code - 1];
        const std::size_t hash = hashBytes(m_text.data() + begin, m_valueEnds[code] - begin);
        std::size_t i = hash & mask;
        while (m_lookup[i] != 0)
            i = (i + 1) & mask;
        m_lookup[i] = (static_cast<std::uint64_t>(hash >> 32) << 32) | (code + 1);
    }
}

void Column::finish() {
    // Frees the lookup, which lookUpCode() rebuilds if rows follow. For the check below: 1,000
    // distinct three-byte cells cost 3,000 bytes as cell bytes, against 3,000 plus 1,001 four-byte
    // ends when coded, so the column switches.
    std::vector<std::uint64_t>().swap(m_lookup);
    // Values that hardly repeat take less room as the cells' own bytes.
    if (m_def.type == FieldType::Text && !m_cellBytes &&
        m_cellLength < m_text.size() + m_valueEnds.size() * sizeof(std::uint32_t))
        storeCellBytes();
    giveBackSlack(m_nulls);
    giveBackSlack(m_numbers);
    giveBackSlack(m_integers);
    giveBackSlack(m_cells);
    giveBackSlack(m_valueEnds);
    giveBackSlack(m_text);
}

void Column::storeCellBytes() {
    std::vector<char> text;
    text.reserve(m_cellLength);
    // Each code becomes that cell's end offset in the new text. NULL cells, code 0, add no bytes.
    for (std::uint32_t& cell : m_cells) {
        int length = 0;
        const char* data = valueBytes(cell, &length);
        text.insert(text.end(), data, data + length);
        cell = static_cast<std::uint32_t>(text.size());
    }
    m_text.swap(text);
    std::vector<std::uint32_t>().swap(m_valueEnds);
    std::vector<std::uint64_t>().swap(m_lookup);
    m_cellBytes = true;
}

void Column::appendDateTime(int year, int month, int day, int hour, int minute, int second) {
    // Consecutive rows of the same day reuse its validity and Julian day without building a QDate.
    if (year != m_lastYear || month != m_lastMonth || day != m_lastDay) {
        const QDate date(year, month, day);
        m_lastYear = year;
        m_lastMonth = month;
        m_lastDay = day;
        m_lastValid = date.isValid();
        m_lastJulian = date.toJulianDay();
    }
    if (!m_lastValid) {
        appendNull(); // a zero date, see append()
        return;
    }
    const qint64 julian = m_lastJulian;
    ++m_rows;
    if (m_def.type == FieldType::Date) {
        m_integers.push_back(julian);
        return;
    }
    static const qint64 epoch = QDate(1970, 1, 1).toJulianDay();
    // Milliseconds of the wall clock since the epoch: one day and one second past its midnight
    // gives (1 × 86400 + 1) × 1000 = 86,401,000.
    m_integers.push_back(((julian - epoch) * 86400 + hour * 3600 + minute * 60 + second) * 1000);
}

const char* Column::bytes(int row, int* length) const {
    if (!m_cellBytes)
        return valueBytes(m_cells[row], length);
    // In byte mode a cell's bytes run from the previous cell's end to its own: ends 3, 3, 7 give
    // row 2 four bytes starting at offset 3.
    const std::uint32_t begin = row == 0 ? 0 : m_cells[row - 1];
    *length = static_cast<int>(m_cells[row] - begin);
    return m_text.data() + begin;
}

const char* Column::valueBytes(std::uint32_t code, int* length) const {
    const std::uint32_t begin = code == 0 ? 0 : m_valueEnds[code - 1];
    *length = static_cast<int>(m_valueEnds[code] - begin);
    return m_text.data() + begin;
}

QByteArray Column::utf8(int row) const {
    int length = 0;
    const char* data = bytes(row, &length);
    return QByteArray(data, length);
}

QString Column::text(int row) const {
    if (isNull(row))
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
    if (isNull(row))
        return 0.0;
    switch (m_def.type) {
    case FieldType::Float:
        return m_numbers[row];
    case FieldType::Integer:
        return static_cast<double>(m_integers[row]);
    case FieldType::Text:
        // Text is parsed, and text that does not parse gives 0.
        return text(row).toDouble();
    default:
        return static_cast<double>(m_integers[row]);
    }
}

qint64 Column::integer(int row) const {
    if (isNull(row))
        return 0;
    if (m_def.type == FieldType::Float)
        return static_cast<qint64>(m_numbers[row]);
    if (m_def.type == FieldType::Text)
        return text(row).toLongLong();
    return m_integers[row];
}

QDateTime Column::dateTime(int row) const {
    if (isNull(row))
        return {};
    if (m_def.type == FieldType::DateTime)
        return fromWallClockMs(m_integers[row]);
    if (m_def.type == FieldType::Date)
        return QDateTime(QDate::fromJulianDay(m_integers[row]), QTime(0, 0));
    // Text is parsed as ISO 8601; any other text gives an invalid date-time.
    return QDateTime::fromString(text(row), Qt::ISODate);
}

QDate Column::date(int row) const {
    return dateTime(row).date();
}

QVariant Column::value(int row) const {
    // NULL gives an invalid QVariant, not a typed zero.
    if (isNull(row))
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
    // Counts allocated capacity, not the size in use, across all storage vectors.
    return m_nulls.capacity() * sizeof(std::uint64_t) + m_numbers.capacity() * sizeof(double) +
           m_integers.capacity() * sizeof(qint64) +
           (m_cells.capacity() + m_valueEnds.capacity()) * sizeof(std::uint32_t) +
           m_lookup.capacity() * sizeof(std::uint64_t) + m_text.capacity();
}
