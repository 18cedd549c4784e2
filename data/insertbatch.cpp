#include "data/insertbatch.h"

#include "core/dataerror.h"
#include "data/connection.h"
#include "data/mysqlstatement.h"
#include "data/sqlmarkers.h"

#include <algorithm>
#include <utility>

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

InsertBatch::~InsertBatch() = default;

void InsertBatch::add(const QVariantList& row) {
    if (row.size() != m_rowValues)
        throw DataError(QStringLiteral("Statement expects %1 parameters, %2 given")
                            .arg(m_rowValues)
                            .arg(row.size()));
    if (m_values.isEmpty())
        m_values.reserve(m_batchRows * m_rowValues);
    m_values += row;
    if (m_values.size() >= m_batchRows * m_rowValues)
        send(m_batchRows);
}

void InsertBatch::finish() {
    const int rows = int(m_values.size()) / m_rowValues;
    if (rows > 0)
        send(rows);
    m_full.reset();
}

void InsertBatch::send(int rows) {
    const QVariantList values = std::exchange(m_values, {});
    auto text = [this](int count) {
        QString sql = m_head;
        sql.reserve(m_head.size() + count * (m_row.size() + 1));
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                sql += QLatin1Char(',');
            sql += m_row;
        }
        return sql;
    };
    if (rows == m_batchRows) {
        if (!m_full)
            m_full = std::make_unique<MysqlStatement>(Connection::instance().handle(), text(rows));
        m_full->execute(values);
    } else {
        MysqlStatement(Connection::instance().handle(), text(rows)).execute(values);
    }
}
