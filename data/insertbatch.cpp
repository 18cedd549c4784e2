#include "data/insertbatch.h"

#include "core/dataerror.h"
#include "data/connection.h"
#include "data/mysqlstatement.h"
#include "data/sqlmarkers.h"

#include <algorithm>

namespace {

const int maxBatchRows = 250; // measured: larger statements were no faster
const int maxMarkers = 65535; // of one server-side prepared statement

} // namespace

InsertBatch::InsertBatch(Query& insert) {
    insert.close();
    insert.ensurePrepared();
    const int start = valuesListStart(insert.m_driverSql);
    if (start < 0 || insert.m_markers.isEmpty())
        throw DataError(
            QStringLiteral("%1: not an insert of one row of parameters").arg(insert.m_name));
    m_rowValues = int(insert.m_markers.size());
    m_head = insert.m_driverSql.left(start);
    m_row = insert.m_driverSql.mid(start).trimmed();
    m_batchRows = std::min(maxBatchRows, maxMarkers / m_rowValues);
}

InsertBatch::~InsertBatch() {
    if (m_done.valid())
        m_done.wait();
}

void InsertBatch::add(const QVariantList& row) {
    if (row.size() != m_rowValues)
        throw DataError(QStringLiteral("Statement expects %1 parameters, %2 given")
                            .arg(m_rowValues)
                            .arg(row.size()));
    BoundValues& values = m_values[m_filling];
    for (const QVariant& value : row)
        values.append(value);
    if (values.size() >= m_batchRows * m_rowValues)
        send();
}

void InsertBatch::wait() {
    if (m_done.valid() && !m_done.get())
        m_sent->fail();
}

void InsertBatch::finish() {
    if (m_values[m_filling].size() > 0)
        send();
    wait();
    m_full.reset();
    m_rest.reset();
}

void InsertBatch::send() {
    wait(); // one statement at a time on the connection
    BoundValues& values = m_values[m_filling];
    const int rows = values.size() / m_rowValues;
    std::unique_ptr<MysqlStatement>& statement = rows == m_batchRows ? m_full : m_rest;
    if (!statement || rows != m_batchRows) {
        QString sql = m_head;
        sql.reserve(m_head.size() + rows * (m_row.size() + 1));
        for (int i = 0; i < rows; ++i) {
            if (i > 0)
                sql += QLatin1Char(',');
            sql += m_row;
        }
        statement = std::make_unique<MysqlStatement>(Connection::instance().handle(), sql);
    }
    m_sent = statement.get();
    m_filling = 1 - m_filling;
    m_values[m_filling].clear(); // the statement before has read it
    m_done = std::async(std::launch::async, [sent = m_sent, &values] { return sent->run(values); });
}
