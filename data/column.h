#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <vector>

enum class FieldType { Text, Integer, Float, DateTime, Date };

// The field type that holds a value the driver reports with this type.
FieldType fieldTypeOf(QMetaType type);

// What a dataset exposes of a column: its name, type and, for text, its width.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;          // characters, text only; 0 = as the server sends it
    bool currency = false; // amount shown in the workstation's currency format
};

// One column of a buffered result, stored compactly by type: the analysis windows hold every
// transaction of the bank, so a cell is a number or a slice of one byte buffer, never a QVariant.
// A text cell is the number of its value among the column's distinct values, since most text
// columns repeat a few values over millions of rows (branch, code, teller); a column whose
// values hardly repeat, or that has very many, keeps each cell's bytes instead.
class Column {
  public:
    explicit Column(FieldDef def);

    const FieldDef& def() const { return m_def; }
    const QString& name() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    int rowCount() const { return m_rows; }
    void reserve(int rows);

    // Appends one cell, converted to the column's type; an invalid/null variant is NULL, and so
    // is a date that is no date.
    void append(const QVariant& value);
    void appendNull();
    // Typed appends for the reading hot path.
    void appendInteger(qint64 value) {
        m_integers.push_back(value);
        ++m_rows;
    }
    void appendNumber(double value) {
        m_numbers.push_back(value);
        ++m_rows;
    }
    void appendText(const char* utf8, int length);
    void appendDateTime(int year, int month, int day, int hour, int minute, int second);
    // Called once the rows are read: gives back what the reading held in reserve.
    void finish();

    bool isNull(int row) const {
        const auto word = static_cast<std::size_t>(row) / 64;
        return word < m_nulls.size() && (m_nulls[word] >> (row % 64) & 1) != 0;
    }
    // Typed reads; a NULL cell reads as empty text, 0 or an invalid date.
    QString text(int row) const;
    QByteArray utf8(int row) const;
    double number(int row) const;
    qint64 integer(int row) const;
    QDateTime dateTime(int row) const;
    QDate date(int row) const;
    QVariant value(int row) const;

    // The raw cell for fast grouping and sorting without conversions.
    const char* bytes(int row, int* length) const;
    // A text column that codes its values: how many distinct values (the empty text among
    // them), and the code of a cell's value; two cells hold the same text when their codes
    // are equal. 0 when the column keeps its cells' bytes.
    int valueCount() const { return m_cellBytes ? 0 : static_cast<int>(m_valueEnds.size()); }
    std::uint32_t valueCodeOf(int row) const { return m_cells[row]; }
    double numberUnchecked(int row) const { return m_numbers[row]; }
    qint64 integerUnchecked(int row) const { return m_integers[row]; }

    std::size_t memoryBytes() const;

  private:
    std::uint32_t valueCode(const char* utf8, std::uint32_t length);
    std::uint32_t lookUpCode(const char* utf8, std::uint32_t length);
    const char* valueBytes(std::uint32_t code, int* length) const;
    void growLookup();
    void storeCellBytes();

    FieldDef m_def;
    int m_rows = 0;
    // A bit per row, set for NULL; it reaches only as far as the last NULL, so the rows
    // after it (and a column without any) cost nothing here.
    std::vector<std::uint64_t> m_nulls;
    // The last date appended, whether it is one and its Julian day: rows come in date order.
    int m_lastYear = 0;
    int m_lastMonth = 0;
    int m_lastDay = 0;
    bool m_lastValid = false;
    qint64 m_lastJulian = 0;
    std::vector<double> m_numbers; // Float
    std::vector<qint64>
        m_integers; // Integer; DateTime as ms of the wall-clock time; Date as Julian day
    // Text. With distinct values: the code of each cell's value, NULL as code 0 (the empty
    // text), and the end offset of each value in m_text. With cell bytes: the end offset of
    // each cell in m_text.
    std::vector<std::uint32_t> m_cells;
    std::vector<std::uint32_t> m_valueEnds;
    std::vector<char> m_text;
    bool m_cellBytes = false;
    std::uint64_t m_cellLength = 0; // bytes of every cell, what storing them would take
    // While reading: by hash, its upper half beside the value's code + 1; 0 = free.
    std::vector<std::uint64_t> m_lookup;
    // While reading: the codes of short values (eight bytes at most: a branch, a code, a
    // teller) met lately, each in the place a few bits of its bytes choose. Most cells of a
    // coded column find their code here, without a hash or a probe.
    struct RecentValue {
        std::uint64_t bytes = 0;
        std::uint32_t length = 0; // 0: empty, since the empty text is not looked up
        std::uint32_t code = 0;
    };
    std::array<RecentValue, 16> m_recent{};
};
