#pragma once

#include "data/column.h"

#include <QAbstractTableModel>
#include <QBitArray>
#include <QSqlRecord>
#include <vector>

class Query;

// The rows of a table as an editable grid shows them: the rows read when the table opened, a
// row read again after each write, and the one row being typed into. It writes nothing itself:
// its table (below) saves a row through the server's routine and hands the row back.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // The table's columns (names, types, widths) and the rows as read, in their order.
    TableModel(const QSqlRecord& fields, Query* rows, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Cells show as the program shows values everywhere; a typed text shows as typed.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Takes a typed value into the row being typed into; false for another row while one holds
    // typed values.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const QSqlRecord& record() const { return m_fields; }
    int fieldIndex(const QString& name) const { return m_fields.indexOf(name); }

    // The row holding typed values or a new row, -1 when none.
    int editedRow() const { return m_edited; }
    bool isNew() const { return m_new; }
    bool isDirty() const;
    bool isDirty(const QModelIndex& index) const;
    // A value as stored, whatever was typed over it.
    QVariant stored(int row, int column) const;

    // A new empty row at `row`, the row typed into from now.
    void insertNew(int row);
    // Drops the typed values; a new row goes away.
    void revert();
    // The row as the server now holds it, after its write.
    void replaceRow(int row, const QVariantList& values);
    void removeStored(int row);
    // No rows and no columns (the table closed); it reads nothing of its rows from now.
    void clear();

  private:
    QSqlRecord m_fields;
    QList<FieldType> m_types;
    Query* m_read;
    // A view row's place: below the rows read, one of the rows read; else one of m_own.
    std::vector<int> m_places;
    // Rows read again or added since the opening, by place minus the rows read; a row read
    // again stands here in place of its read one.
    std::vector<QVariantList> m_own;
    std::vector<int> m_ownOf; // for each row read, its row in m_own, or -1
    int m_edited = -1;
    bool m_new = false;
    QVariantList m_typed;
    QBitArray m_isTyped;
};

// A table of the central database opened whole and edited in place (the product and account
// grids). Changes stay in the row until post() saves them through the server's routine, which
// checks the staff member logged in and writes the trail row with the row; one row at a time
// holds unsaved changes. A write the server refuses raises DataError with the server's text
// and leaves the typed values in the row for correction.
class Table : public QObject {
    Q_OBJECT
  public:
    Table(const QString& name, const QString& tableName, QObject* parent = nullptr);

    // Reads every row; nothing happens when the table is already open.
    void open();
    // Drops the rows, unsaved changes included: callers post first.
    void close();
    bool isOpen() const { return m_open; }

    // The rows for a grid: null until the table is first opened, a new model each opening.
    TableModel* model() const { return m_model; }

    // The value to store for text typed into a cell of `column`: numbers in the regional
    // notation or the server's (core::parseTypedNumber) become numbers; empty text stores no
    // value; other text goes as typed. DataError, in words for the user, when the column cannot
    // hold it: not a number, too many digits or decimals, outside the integer's range, longer
    // than the text column.
    QVariant typedValue(int column, const QString& text) const;

    bool isModified() const;
    // Saves the row with unsaved changes. A new row nobody typed into is dropped instead.
    void post();
    // Takes back the unsaved changes; a new row disappears.
    void cancel();
    // A new empty row at `row`, saved by post() once filled in. Nothing on a closed table.
    void insert(int row);
    // Deletes the row on the server at once; its unsaved changes go with it. Nothing on a
    // closed table.
    void remove(int row);

  signals:
    void opened();
    void closed();

  private:
    // The key of a row as stored.
    QVariant keyOf(int row) const;
    // Reads the row of key `key` as the server holds it now into grid row `row`.
    void readBack(int row, const QVariant& key);

    QString m_tableName;
    QString m_keyField;
    Query* m_rows;
    Query* m_row;
    TableModel* m_model = nullptr;
    bool m_open = false;
};
