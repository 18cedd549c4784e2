#include "data/insertbatch.h"

#include "core/dataerror.h"
#include "data/connection.h"
#include "data/mysqlstatement.h"
#include "data/sqlmarkers.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <mysql.h>
#include <utility>

namespace {

const int loadRows = 2000;    // of one LOAD DATA: 500 to 20,000 measured alike
const int maxBatchRows = 250; // of one insert: measured, larger statements were no faster
const int maxMarkers = 65535; // of one server-side prepared statement

// The server refuses LOAD DATA LOCAL: local_infile is off (4166; 1148 before MariaDB 10.5).
bool loadRefused(int code) {
    return code == 4166 || code == 1148;
}

// "insert into t(a, b)\nvalues " with the values list "(?,?)": the LOAD DATA LOCAL of the same
// table and columns, reading the rows that follow the statement, with the escape or (`escape`
// empty) without one. Empty when the values are more than a parameter per column.
QByteArray loadStatement(const QString& head, const QString& row, int values,
                         const QString& escape) {
    static const QRegularExpression insert(
        QStringLiteral("^\\s*insert\\s+into\\s+([^\\s(]+)\\s*(\\([^()]*\\))?\\s*values\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = insert.match(head);
    QString markers = row;
    markers.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!match.hasMatch() || markers != "(" + QStringList(values, "?").join(',') + ")")
        return QByteArray();
    return QStringLiteral("LOAD DATA LOCAL INFILE 'insertbatch' INTO TABLE %1 CHARACTER SET "
                          "utf8mb4 FIELDS TERMINATED BY '\\t' ESCAPED BY '%2' LINES "
                          "TERMINATED BY '\\n' %3")
        .arg(match.captured(1), escape, match.captured(2))
        .toUtf8();
}

// One value in the form LOAD DATA reads: \N for NULL, numbers and times as the server writes
// them, text in UTF-8 with the field and line ends and the escape itself escaped. True when
// it wrote an escape: the rows then need the statement with one.
bool appendField(QByteArray& data, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        data += "\\N";
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        data += QByteArray::number(v.toLongLong());
        return false;
    case QMetaType::Double:
    case QMetaType::Float:
        data += QByteArray::number(v.toDouble(), 'g', 17);
        return false;
    case QMetaType::QDate:
        data += v.toDate().toString(Qt::ISODate).toLatin1();
        return false;
    case QMetaType::QDateTime:
        data += v.toDateTime().toString(Qt::ISODate).replace('T', ' ').toLatin1();
        return false;
    default: {
        bool escaped = false;
        for (const char c : v.toString().toUtf8()) {
            const char* escape = c == '\\'   ? "\\\\"
                                 : c == '\t' ? "\\t"
                                 : c == '\n' ? "\\n"
                                 : c == '\0' ? "\\0"
                                             : nullptr;
            if (escape)
                data += escape;
            else
                data += c;
            escaped = escaped || escape;
        }
        return escaped;
    }
    }
}

// The client library asks for the file's content: the rows in memory, whatever the name.
struct Reader {
    const QByteArray* data;
    qsizetype at;
};
int readInit(void** reader, const char*, void* rows) {
    *reader = rows;
    return 0;
}
int readRows(void* reader, char* buffer, unsigned int length) {
    auto* r = static_cast<Reader*>(reader);
    const qsizetype n = std::min<qsizetype>(length, r->data->size() - r->at);
    std::memcpy(buffer, r->data->constData() + r->at, static_cast<std::size_t>(n));
    r->at += n;
    return static_cast<int>(n);
}
void readEnd(void*) {}
int readError(void*, char*, unsigned int) {
    return 0; // reading memory does not fail
}

using Outcome = InsertBatch::Outcome;

Outcome failure(MYSQL* mysql) {
    return {static_cast<int>(mysql_errno(mysql)), QString::fromUtf8(mysql_error(mysql))};
}

Outcome load(MYSQL* mysql, const QByteArray& statement, const QByteArray& rows) {
    Reader reader{&rows, 0};
    mysql_set_local_infile_handler(mysql, readInit, readRows, readEnd, readError, &reader);
    const int rc = mysql_real_query(mysql, statement.constData(),
                                    static_cast<unsigned long>(statement.size()));
    Connection::refuseFileRequests(mysql);
    if (rc != 0)
        return failure(mysql);
    if (mysql_warning_count(mysql) == 0)
        return {};
    // The server cannot stop LOAD DATA LOCAL halfway, so it takes a value that an insert
    // would refuse (too long, not a number) with a warning: here that is the insert's error.
    if (mysql_query(mysql, "SHOW WARNINGS LIMIT 1") != 0)
        return failure(mysql);
    MYSQL_RES* result = mysql_store_result(mysql);
    const MYSQL_ROW warning = result ? mysql_fetch_row(result) : nullptr;
    Outcome outcome = failure(mysql);
    if (warning)
        outcome = {QByteArray(warning[1]).toInt(), QString::fromUtf8(warning[2])};
    if (result)
        mysql_free_result(result);
    return outcome;
}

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
    m_load = loadStatement(m_head, m_row, m_rowValues, QStringLiteral("\\\\"));
    if (m_load.isEmpty())
        return;
    // The server reads unescaped rows faster (5-10 % of a month-end's time): rows that hold
    // no NULL, tab, line end or backslash go without the escape.
    m_loadPlain = loadStatement(m_head, m_row, m_rowValues, QString());
    // No rows: asks whether the server takes LOAD DATA LOCAL, and writes nothing.
    const Outcome probe = load(Connection::instance().handle(), m_load, QByteArray());
    if (loadRefused(probe.code)) {
        m_load.clear();
        return;
    }
    if (probe.code != 0)
        Connection::instance().fail(probe.code, probe.text);
    m_batchRows = loadRows;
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
    if (m_load.isEmpty()) {
        for (const QVariant& value : row)
            m_values[m_filling].append(value);
    } else {
        QByteArray& data = m_data[m_filling];
        for (int i = 0; i < m_rowValues; ++i) {
            if (i > 0)
                data += '\t';
            if (appendField(data, row[i]))
                m_escaped[m_filling] = true;
        }
        data += '\n';
    }
    if (++m_rows == m_batchRows)
        send();
}

void InsertBatch::wait() {
    if (!m_done.valid())
        return;
    const Outcome outcome = m_done.get();
    if (outcome.code != 0)
        Connection::instance().fail(outcome.code, outcome.text);
}

void InsertBatch::finish() {
    if (m_rows > 0)
        send();
    wait();
    m_full.reset();
    m_rest.reset();
}

void InsertBatch::send() {
    wait(); // one statement at a time on the connection
    const int rows = std::exchange(m_rows, 0);
    const int sending = m_filling;
    m_filling = 1 - m_filling;
    MYSQL* mysql = Connection::instance().handle();
    if (!m_load.isEmpty()) {
        m_data[m_filling].resize(0); // the statement before has read it
        m_escaped[m_filling] = false;
        const QByteArray& statement = m_escaped[sending] ? m_load : m_loadPlain;
        m_done = std::async(std::launch::async, [mysql, &statement, &rows = m_data[sending]] {
            return load(mysql, statement, rows);
        });
        return;
    }
    std::unique_ptr<MysqlStatement>& statement = rows == m_batchRows ? m_full : m_rest;
    if (!statement || rows != m_batchRows) {
        QString sql = m_head;
        sql.reserve(m_head.size() + rows * (m_row.size() + 1));
        for (int i = 0; i < rows; ++i) {
            if (i > 0)
                sql += QLatin1Char(',');
            sql += m_row;
        }
        statement = std::make_unique<MysqlStatement>(mysql, sql);
    }
    m_values[m_filling].clear(); // the statement before has read it
    m_done = std::async(std::launch::async, [sent = statement.get(), &values = m_values[sending]] {
        const int code = sent->run(values);
        return Outcome{code, code != 0 ? sent->errorText() : QString()};
    });
}
