#pragma once

#include "data/column.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

struct sqlite3_stmt;

// A handle on one table of the local store (alias bprlokalBDE): a SQLite file per table in the
// store's folder, e.g. "tran.db" holding the table "tran". Closed, open shared or open
// exclusive. The rows appended while it is open are stored in one transaction that ends when
// the handle closes, so a report reads every row at once and a big refill stays fast.
class LocalTable {
  public:
    explicit LocalTable(const QString& fileName);
    ~LocalTable();
    LocalTable(const LocalTable&) = delete;
    LocalTable& operator=(const LocalTable&) = delete;

    QString fileName() const { return m_fileName; }
    QString path() const;

    void setExclusive(bool exclusive); // only while closed
    bool exclusive() const { return m_exclusive; }
    void open();
    void close();
    // Closes like close(), for a write that failed on its way: the rows stored so far are
    // kept when the store takes them, and the file is free for other handles either way.
    // Never throws: it runs while an error is on its way.
    void release();
    bool isOpen() const { return m_open; }

    // Removes every row; needs the table closed or open exclusively.
    void emptyTable();

    // Creates the table file with these fields when it does not exist yet, and adds those a
    // table of an earlier version lacks.
    void createIfMissing(const QList<FieldDef>& fields);

    // Writing: begin a row, set fields by name (any letter case), store it. A value is copied
    // as the field can hold it: text cut to the field's size, a number into a text field as
    // its decimal text, NULL leaves the field empty; text that is no number cannot go into a
    // number field.
    void append();
    void setField(const QString& name, const QVariant& value);
    // The same for a whole column of rows: the field found once by name, the cell copied
    // straight from the dataset's storage (refills of a hundred thousand rows).
    int field(const QString& name) const { return fieldIndex(name); }
    void setField(int index, const Column& column, int row);
    void post();

    // Reading: the row presented first after opening.
    QVariant fieldValue(const QString& name) const;
    QString fieldAsString(const QString& name) const;

  private:
    enum class Kind { Text, Integer, Real, Other };
    struct FieldInfo {
        QString name;
        Kind kind = Kind::Other;
        int size = 0; // characters of a text field, 0 = unlimited
    };
    QString closeHandle(); // the store's error text, empty when the rows were stored
    void requireOpen() const;
    int fieldIndex(const QString& name) const;
    void readFields();
    void exec(const QString& statement);
    QVariant number(const FieldInfo& field, const QVariant& value) const;
    void prepareInsert();
    void finishInsert();
    [[noreturn]] void fail(const QString& text) const;

    QString m_fileName;
    QString m_table;
    QString m_connection;
    bool m_exclusive = false;
    bool m_open = false;
    bool m_inTransaction = false;
    QVector<FieldInfo> m_fields;
    bool m_pending = false;
    QVector<QVariant> m_row;
    QStringList m_cut; // fields of the pending row whose text was cut to the field's size
    // The insert, prepared once per opening and reused by every post. It works on SQLite
    // itself: through the driver a refill of a hundred thousand rows took twice as long.
    sqlite3_stmt* m_insert = nullptr;
    bool m_readDone = false;
    QVector<QVariant> m_firstRow;
};
