#pragma once

#include "data/column.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

struct st_mysql;
struct st_mysql_stmt;
struct st_mysql_bind;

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

    // The result, after execute().
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    QString fieldName(int index) const { return m_fields[index].name; }
    FieldType fieldType(int index) const { return m_fields[index].type; }
    bool fetch(); // false after the last row
    // Appends the current row's value of field sources[i] to columns[i] (converting when
    // types differ).
    void appendRow(const std::vector<Column*>& columns, const std::vector<int>& sources);

  private:
    struct ResultField {
        QString name;
        FieldType type;
        bool isUnsigned = false;
        bool isDecimal = false; // sent as text; read here, never by the client library
        int scale = 0;          // of a DECIMAL: the digits after its point

        std::vector<char> buffer;
        unsigned long length = 0;
        char isNull = 0;
        char error = 0;
    };
    [[noreturn]] void fail() const;
    void appendTo(Column& column, int index);
    void fetchWhole(int index);
    QVariant value(int index) const;
    double number(const ResultField& field) const;

    st_mysql* m_mysql;
    st_mysql_stmt* m_stmt;
    std::vector<ResultField> m_fields;
    std::vector<st_mysql_bind> m_resultBinds;
    std::vector<QByteArray> m_paramData;
};
