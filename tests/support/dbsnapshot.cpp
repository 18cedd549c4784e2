/*
 * Captures every base table's rows as text, keyed by table and primary key, and compares two such
 * captures line by line. The constructor reads the database through TestDb. set() and move()
 * change only the in-memory map, so an expected snapshot is built by editing one taken before a
 * command. differencesTo() then walks the union of tables, keys and columns of both snapshots. It
 * reports each row or value that differs.
 */
#include "tests/support/dbsnapshot.h"

#include <QDateTime>
#include <QSqlField>
#include <QStringList>

namespace {

// Quoted, so that NULL and the text "NULL" differ; dates in one fixed notation.
QString valueText(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return "'" + value.toDateTime().toString("yyyy-MM-dd hh:mm:ss") + "'";
    case QMetaType::QDate:
        return "'" + value.toDate().toString("yyyy-MM-dd") + "'";
    default:
        return "'" + value.toString() + "'";
    }
}

} // namespace

DbSnapshot::DbSnapshot(TestDb& db) {
    for (const QString& table : db.tables()) {
        // The audit trail grows with every recorded command, the login's sessions and lockout
        // with every login; the trail and login tests check their rows.
        if (table == QLatin1String("jejakaudit") || table == QLatin1String("sesimasuk") ||
            table == QLatin1String("kuncimasuk"))
            continue;
        QStringList keyColumns;
        for (const QSqlRecord& key :
             db.records("SHOW KEYS FROM " + table + " WHERE Key_name = 'PRIMARY'"))
            keyColumns << key.value("Column_name").toString();
        QMap<QString, Row>& rows = m_tables[table];
        for (const QSqlRecord& record : db.records("SELECT * FROM " + table)) {
            QStringList key;
            for (const QString& column : keyColumns)
                key << record.value(column).toString();
            // Key values are joined by "|". For example, key columns holding 1010001 and 7 give
            // the key "1010001|7", which is the form set() and move() take.
            Row& row = rows[key.join('|')];
            // Column names are lower-cased so that set() matches them whatever case the caller
            // writes.
            for (int i = 0; i < record.count(); ++i)
                row[record.fieldName(i).toLower()] = valueText(record.value(i));
        }
    }
}

DbSnapshot& DbSnapshot::set(const QString& table, const QString& key, const QString& column,
                            const QVariant& value) {
    // Missing tables, rows and columns are created on the way, so set() can also describe a row
    // the command inserts.
    m_tables[table.toLower()][key][column.toLower()] = valueText(value);
    return *this;
}

DbSnapshot& DbSnapshot::move(const QString& table, const QString& from, const QString& to) {
    QMap<QString, Row>& rows = m_tables[table.toLower()];
    // take() on an absent key yields an empty Row, so the new key then holds only what set() adds.
    // insert() replaces any row already under `to`.
    rows.insert(to, rows.take(from));
    return *this;
}

QString DbSnapshot::differencesTo(const DbSnapshot& other) const {
    QStringList out;
    QStringList tables = m_tables.keys() + other.m_tables.keys();
    tables.removeDuplicates();
    for (const QString& table : tables) {
        // A table absent on one side reads as empty, so each of its rows reports as missing or
        // unexpected.
        const QMap<QString, Row> mine = m_tables.value(table);
        const QMap<QString, Row> theirs = other.m_tables.value(table);
        QStringList keys = mine.keys() + theirs.keys();
        keys.removeDuplicates();
        for (const QString& key : keys) {
            const QString where = table + "[" + key + "]";
            // This snapshot is the expected one, so "missing" means the other side lacks a row
            // this one holds.
            if (!theirs.contains(key)) {
                out << where + " missing";
                continue;
            }
            if (!mine.contains(key)) {
                out << where + " unexpected";
                continue;
            }
            const Row& a = mine[key];
            const Row& b = theirs[key];
            QStringList columns = a.keys() + b.keys();
            columns.removeDuplicates();
            // valueText() never yields the unquoted "(none)", so an absent column differs from any
            // value, NULL included.
            for (const QString& column : columns)
                if (a.value(column, "(none)") != b.value(column, "(none)"))
                    out << where + " " + column + ": " + a.value(column, "(none)") + " -> " +
                               b.value(column, "(none)");
        }
    }
    return out.join('\n');
}
