#pragma once

#include "data/column.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Query;

// A field of one row of a dataset. Turning a NULL value into text or a number is an error.
class Field {
  public:
    Field(const Query* query, int column, int row) : m_query(query), m_column(column), m_row(row) {}

    QString name() const;
    bool isNull() const;
    QVariant value() const; // invalid when NULL
    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    QDateTime asDateTime() const;

  private:
    const Column& column() const;
    [[noreturn]] void nullConversion(const char* type) const;
    const Query* m_query;
    int m_column;
    int m_row;
};

// A query dataset on the central database: a statement with :name markers, parameters set by
// position or name (a repeated name shares one value), one buffered read-only result that is
// navigated row by row. Declared fields restrict what is exposed; calculated and lookup fields
// are filled once per row when the result is read.
class Query : public QObject {
    Q_OBJECT
  public:
    using Calculation = std::function<QVariant(const Query&, int row)>;

    explicit Query(const QString& name, QObject* parent = nullptr);
    ~Query() override;

    // Statement.
    QStringList sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void clearSql();
    void addSql(const QString& line);
    void prepare();

    // Parameters: each name once, in the order of its first marker, so that a position
    // names the same parameter however often a name repeats. A new statement clears them.
    int paramCount();
    QString paramName(int index);
    void setParam(int index, const QVariant& value);
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    // Fields.
    void setDeclaredFields(const QList<FieldDef>& fields);
    void addCalculatedField(const FieldDef& def, Calculation calculation);
    void addLookupField(const FieldDef& def, const QString& keyField, Query* lookup,
                        const QString& lookupKey, const QString& resultField);

    // Reading and writing.
    void open();
    // Opens inside a read-only transaction that ends once the rows are read, so the server
    // refuses any write the statement would make (a function it calls, say), and stops it
    // after the workstation's report-timeout (error 1969). For statement texts from outside
    // the program; never while a transaction of a command is open.
    void openReadOnly();
    void close();
    bool isOpen() const { return m_open; }
    // Walking a dataset whose opening failed is an error, not an empty walk: a command would
    // otherwise report success over rows it never saw.
    void checkOpen() const;
    void execSql();
    int rowsAffected() const { return m_rowsAffected; }

    // Navigation over the buffered rows.
    int recordCount() const;
    int recNo() const { return m_current; } // -1 when there is no row
    void first();                           // the dataset must be open
    void next();
    void prior();
    void last();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    bool isEmpty() const { return recordCount() == 0; }

    int fieldCount() const { return static_cast<int>(m_columns.size()); }
    int fieldIndex(const QString& name) const; // -1 when absent
    const Column& column(int index) const { return *m_columns[index]; }
    Field field(int index) const;
    Field fieldByName(const QString& name) const;      // of the current row
    Field fieldAt(int row, const QString& name) const; // of any row

    // Bytes the buffered rows take (benchmarks).
    std::size_t memoryBytes() const;

  signals:
    void opened();
    void closed();
    void currentChanged(int row);

  private:
    struct Calculated {
        FieldDef def;
        Calculation calculation;
    };
    struct Lookup {
        FieldDef def;
        QString keyField;
        Query* dataset;
        QString lookupKey;
        QString resultField;
    };

    void ensurePrepared();
    QVariantList boundValues() const;
    void readResult(class MysqlStatement& statement);
    void addComputedColumns();
    int requireField(const QString& name) const;

    QString m_name;
    QStringList m_sql;
    bool m_prepared = false;
    QString m_driverSql;
    QStringList m_markers;             // every marker's name, in order
    QStringList m_params;              // each name once
    QHash<QString, QVariant> m_values; // by lower-case name

    QList<FieldDef> m_declared;
    std::vector<Calculated> m_calculated;
    std::vector<Lookup> m_lookups;

    std::vector<std::unique_ptr<Column>> m_columns;
    QHash<QString, int> m_index; // lower-case name -> column
    bool m_open = false;
    int m_current = -1;
    bool m_eof = true;
    int m_rowsAffected = 0;
};
