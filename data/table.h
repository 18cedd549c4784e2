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
    // Cells show as the program shows values everywhere; changed cells show the text as typed.
    QSqlTableModel* model() const { return m_model; }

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
    QString m_tableName;
    QSqlTableModel* m_model = nullptr;
    bool m_open = false;
    int m_inserted = -1; // the new row not yet written
};
