#pragma once

#include "tests/support/testdb.h"

#include <QMap>
#include <QString>
#include <QVariant>

// What the whole test database holds at one moment: every row of every table (but the audit
// trail), by table and primary key, each value as text. A command is checked by comparing the database after it
// with the snapshot taken before, plus the values the user meant to write.
class DbSnapshot {
  public:
    explicit DbSnapshot(TestDb& db);

    // A value the command is meant to write, into the row with this primary key (key columns
    // joined by "|"); a null QVariant stands for NULL.
    DbSnapshot& set(const QString& table, const QString& key, const QString& column,
                    const QVariant& value);

    // A row whose primary key the command changes, under its new key (the key columns
    // themselves are set() like any value).
    DbSnapshot& move(const QString& table, const QString& from, const QString& to);

    // One line per difference from this snapshot ("table[key] column: 'this' -> 'other'",
    // "table[key] missing" or "unexpected"); empty when both hold the same.
    QString differencesTo(const DbSnapshot& other) const;

  private:
    using Row = QMap<QString, QString>; // lower-case column -> value text
    QMap<QString, QMap<QString, Row>> m_tables;
};
