#pragma once

#include <QObject>
#include <QSqlTableModel>

// A table of the central database opened whole and edited in place (the product and account
// grids). Changes stay in the rows until post() writes them; one row at a time holds unwritten
// changes. A write the server refuses raises DataError with the server's text and leaves the
// typed values in the row for correction.
class Table : public QObject {
    Q_OBJECT
  public:
    Table(const QString& name, const QString& tableName, QObject* parent = nullptr);

    // Reads every row; nothing happens when the table is already open.
    void open();
    // Drops the rows, unwritten changes included: callers post first.
    void close();
    bool isOpen() const { return m_open; }

    // The rows for a grid: null until the table is first opened, a new model each opening.
    // Cells show as the program shows values everywhere; changed text cells show as typed.
    QSqlTableModel* model() const { return m_model; }

    // The value to store for text typed into a cell of `column`: numbers in the regional
    // notation or the server's (core::parseTypedNumber) become numbers; empty text stores no
    // value; other text goes as typed. DataError, in words for the user, when the column cannot
    // hold it: not a number, too many digits or decimals, outside the integer's range, longer
    // than the text column.
    QVariant typedValue(int column, const QString& text) const;

    bool isModified() const;
    // Writes the row with unwritten changes. A new row nobody typed into is dropped instead.
    void post();
    // Takes back the unwritten changes; a new row disappears.
    void cancel();
    // A new empty row at `row`, written by post() once filled in. Nothing on a closed table.
    void insert(int row);
    // Deletes the row on the server at once; its unwritten changes go with it. Nothing on a
    // closed table.
    void remove(int row);

  signals:
    void opened();
    void closed();

  private:
    [[noreturn]] void fail();
    // "key=value" of a row's primary key, as stored.
    QString rowKey(int row) const;
    QString m_tableName;
    QSqlTableModel* m_model = nullptr;
    bool m_open = false;
    int m_inserted = -1; // the new row not yet written
};
