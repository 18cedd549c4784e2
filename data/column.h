#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <string>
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
class Column {
  public:
    explicit Column(FieldDef def);

    const FieldDef& def() const { return m_def; }
    const QString& name() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    int rowCount() const { return static_cast<int>(m_nulls.size()); }
    void reserve(int rows);

    // Appends one cell, converted to the column's type; an invalid/null variant is NULL, and so
    // is a date that is no date.
    void append(const QVariant& value);
    void appendNull();
    // Typed appends for the reading hot path.
    void appendInteger(qint64 value);
    void appendNumber(double value);
    void appendText(const char* utf8, int length);
    void appendDateTime(int year, int month, int day, int hour, int minute, int second);

    bool isNull(int row) const { return m_nulls[row]; }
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
    double numberUnchecked(int row) const { return m_numbers[row]; }
    qint64 integerUnchecked(int row) const { return m_integers[row]; }

    std::size_t memoryBytes() const;

  private:
    FieldDef m_def;
    std::vector<bool> m_nulls;
    std::vector<double> m_numbers; // Float
    std::vector<qint64>
        m_integers; // Integer; DateTime as ms of the wall-clock time; Date as Julian day
    std::vector<std::uint32_t> m_ends; // Text: end offset of each cell in m_text
    std::string m_text;
};
