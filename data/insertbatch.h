#pragma once

#include "data/mysqlstatement.h"
#include "data/query.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <future>
#include <memory>

// Writes many rows through a single-row insert dataset ("insert into t(...) values (...)",
// every parameter in the values list). add() takes one row of values, in the order of the
// statement's parameters. The rows go to the server a few thousand at a time as the data of
// a LOAD DATA LOCAL of the same table and columns, read from memory: the server then writes
// them as fast as an INSERT ... SELECT. Where the server does not take LOAD DATA LOCAL
// (local_infile off), or the values are more than the columns' parameters, they go as
// multi-row inserts of a few hundred rows instead. Either way the statement runs on a thread
// of its own while the caller fills the next one, and the connection is the batch's until
// wait() or finish() returns. Rows not yet sent when the batch is destroyed without finish()
// are dropped: the command that filled it failed.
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

    int rowsPerStatement() const { return m_batchRows; }

    // What became of a statement: the server's error, code 0 when the rows were written.
    struct Outcome {
        int code = 0;
        QString text;
    };

  private:
    void send();

    int m_rowValues = 0; // parameters of one row, at least one
    int m_batchRows = 0;
    int m_rows = 0;    // rows waiting
    int m_filling = 0; // which of the two buffers below takes the rows waiting

    QByteArray m_load;      // the LOAD DATA statement; empty when the rows go as inserts
    QByteArray m_loadPlain; // the same without an escape
    QByteArray m_data[2];   // its rows, as the server reads them
    bool m_escaped[2] = {}; // whether they hold an escape

    QString m_head; // the insert up to its values list
    QString m_row;  // the values list
    BoundValues m_values[2];
    std::unique_ptr<MysqlStatement> m_full; // a full batch, prepared once
    std::unique_ptr<MysqlStatement> m_rest; // the last, shorter one

    std::future<Outcome> m_done; // of the statement on its way
};
