#pragma once

#include "data/column.h"

#include <QString>
#include <QVariant>
#include <cstddef>
#include <exception>
#include <vector>

struct st_mysql;
struct st_mysql_stmt;
struct st_mysql_bind;

// Parameter values converted once into the client library's binary form, with the storage its
// binds point into. A statement reads them while it executes: they stay untouched until then.
class BoundValues {
  public:
    BoundValues();
    ~BoundValues();
    BoundValues(const BoundValues&) = delete;
    BoundValues& operator=(const BoundValues&) = delete;

    void append(const QVariant& value);
    void clear(); // keeps the storage for the next values
    int size() const { return static_cast<int>(m_values.size()); }
    st_mysql_bind* binds(); // valid until the next append() or clear()

  private:
    struct Value {
        int type;           // enum_field_types
        std::size_t offset; // in m_data
        unsigned long length;
    };
    std::size_t store(const void* data, std::size_t size);

    std::vector<Value> m_values;
    std::vector<char> m_data;
    std::vector<st_mysql_bind> m_binds;
};

// One server-side prepared statement on the program's connection, read straight through the
// client library: rows stream from the server into the dataset's columns without buffering the
// whole result twice or making a QVariant per cell. Values are always bound, never spliced in.
class MysqlStatement {
  public:
    MysqlStatement(st_mysql* mysql, const QString& sql);
    ~MysqlStatement();
    MysqlStatement(const MysqlStatement&) = delete;
    MysqlStatement& operator=(const MysqlStatement&) = delete;

    void execute(const QVariantList& values);
    qint64 affectedRows() const;

    // Binds the values and executes, touching nothing but this statement and its connection:
    // it may run on another thread while the program's thread leaves the connection alone.
    // Returns the server's error number, 0 when it went well; errorText() gives its text.
    int run(BoundValues& values);
    QString errorText() const;

    // The result, after execute().
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    QString fieldName(int index) const { return m_fields[index].name; }
    FieldType fieldType(int index) const { return m_fields[index].type; }
    // Reads every row, appending the value of field sources[i] to columns[i] (converting when
    // types differ). Cells go from the server's packets straight into the columns.
    void read(const std::vector<Column*>& columns, const std::vector<int>& sources);

  private:
    [[noreturn]] void fail() const;
    struct ResultField {
        QString name;
        FieldType type;
        int wire = 0; // enum_field_types, as the server sends the value
        bool isUnsigned = false;
        bool isDecimal = false;   // sent as text; read here, never by the client library
        int scale = 0;            // of a DECIMAL or a TIME: the digits after its point
        Column* target = nullptr; // while reading
    };
    static void readCell(void* statement, unsigned int index, unsigned char** cell);
    void append(ResultField& field, const unsigned char* cell);

    st_mysql* m_mysql;
    st_mysql_stmt* m_stmt;
    std::vector<ResultField> m_fields;
    std::exception_ptr m_readFailure; // raised from a cell: thrown once the library returns
};
