#pragma once

#include "data/mysqlstatement.h"
#include "data/query.h"

#include <QString>
#include <QVariantList>
#include <future>
#include <memory>

// Writes many rows through a single-row insert dataset ("insert into t(...) values (...)",
// every parameter in the values list). add() takes one row of values, in the order of the
// statement's parameters; the rows go to the server as multi-row inserts of a few hundred
// rows, one statement each instead of one round trip per row. While the server writes one
// statement, the caller fills the next: the statement runs on a thread of its own, and the
// connection is the batch's until wait() or finish() returns. Rows not yet sent when the batch
// is destroyed without finish() are dropped: the command that filled it failed.
class InsertBatch {
  public:
    explicit InsertBatch(Query& insert);
    ~InsertBatch(); // waits for the statement on its way, whatever becomes of it
    InsertBatch(const InsertBatch&) = delete;
    InsertBatch& operator=(const InsertBatch&) = delete;

    void add(const QVariantList& row);
    // Waits for the rows sent so far; throws the server's error when their statement failed.
    void wait();
    void finish(); // sends the rows still waiting and waits for them

  private:
    void send();

    int m_rowValues = 0; // parameters of one row, at least one
    QString m_head;      // the statement up to its values list
    QString m_row;       // the values list
    int m_batchRows = 0;
    BoundValues m_values[2]; // one filled here while the server reads the other
    int m_filling = 0;
    std::unique_ptr<MysqlStatement> m_full; // a full batch, prepared once
    std::unique_ptr<MysqlStatement> m_rest; // the last, shorter one
    MysqlStatement* m_sent = nullptr;       // the statement on its way
    std::future<bool> m_done;               // its outcome
};
