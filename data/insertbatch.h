#pragma once

#include "data/query.h"

#include <QString>
#include <QVariantList>
#include <memory>

class MysqlStatement;

// Writes many rows through a single-row insert dataset ("insert into t(...) values (...)",
// every parameter in the values list). add() takes one row of values, in the order of the
// statement's parameters; the rows go to the server as multi-row inserts of a few hundred
// rows, one statement each instead of one round trip per row. Rows not yet sent when the batch
// is destroyed without finish() are dropped: the command that filled it failed.
class InsertBatch {
  public:
    explicit InsertBatch(Query& insert);
    ~InsertBatch();
    InsertBatch(const InsertBatch&) = delete;
    InsertBatch& operator=(const InsertBatch&) = delete;

    void add(const QVariantList& row);
    void finish(); // sends the rows still waiting

  private:
    void send(int rows);

    int m_rowValues = 0; // parameters of one row, at least one
    QString m_head;      // the statement up to its values list
    QString m_row;       // the values list
    int m_batchRows = 0;
    QVariantList m_values;                  // of the rows waiting, row after row
    std::unique_ptr<MysqlStatement> m_full; // a full batch, prepared once
};
