/*
 * Implements the report-engine double and a reader for the local staging store. PEOpenPrintJob
 * hands out job ids and remembers each job's file, and PESetFormula remembers its formulas.
 * PEStartPrintJob then renders the file with ReportDocument and appends the text, or the
 * DataError's reason, to rendered. Every engine call is also appended to calls with its arguments.
 */
#include "tests/support/reportfakes.h"

#include "core/config.h"
#include "core/dataerror.h"
#include "reports/reportdocument.h"
#include "reports/reportfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <stdexcept>

bool RecordingReportEngine::PEOpenEngine() {
    calls << Call{"PEOpenEngine", {}};
    return true;
}

short RecordingReportEngine::PEOpenPrintJob(const QString& reportFilePath) {
    calls << Call{"PEOpenPrintJob", {reportFilePath}};
    // Pre-increment from 100 makes the first job 101. Ids keep rising across clear().
    m_paths.insert(++m_lastJob, reportFilePath);
    return m_lastJob;
}

bool RecordingReportEngine::PEOutputToWindow(short printJob, const QString& title, int left,
                                             int top, int width, int height, quint32 style,
                                             quintptr parentWindow) {
    calls << Call{"PEOutputToWindow",
                  {int(printJob), title, left, top, width, height, style, quint64(parentWindow)}};
    return true;
}

bool RecordingReportEngine::PEStartPrintJob(short printJob, int waitUntilDone) {
    calls << Call{"PEStartPrintJob", {int(printJob), waitUntilDone}};
    try {
        // A job without formulas renders with a default-constructed Formulas. Exceptions other
        // than DataError propagate to the caller.
        rendered << ReportDocument(reports::resolveReportPath(m_paths.value(printJob)),
                                   m_formulas.value(printJob))
                        .text();
    } catch (const DataError& e) {
        rendered << QStringLiteral("failed: ") + e.text();
    }
    // The result is true even when rendering failed, so the program proceeds and the test reads
    // the failure in rendered.
    return true;
}

bool RecordingReportEngine::PESetFormula(short printJob, const QString& name,
                                         const QString& value) {
    calls << Call{"PESetFormula", {int(printJob), name, value}};
    m_formulas[printJob].insert(name, value);
    return true;
}

QStringList RecordingReportEngine::names() const {
    QStringList out;
    for (const Call& call : calls)
        out << call.name;
    return out;
}

// Remembered paths and formulas are kept, so a job opened before clear() can still be started.
void RecordingReportEngine::clear() {
    calls.clear();
    rendered.clear();
}

QList<QVariantList> stagedRows(const QString& table, const QStringList& fields) {
    QList<QVariantList> rows;
    const QString connection = QStringLiteral("test-staged-rows");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(Config::instance().localStore).filePath(table));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            throw std::runtime_error("cannot read " + table.toStdString());
        QSqlQuery query(db);
        // The table argument is a file name in the local store. Its base name, e.g. "x" for
        // "x.db", is the table read.
        if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                            .arg(fields.join(", "), QFileInfo(table).completeBaseName())))
            throw std::runtime_error("cannot read " + table.toStdString());
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < fields.size(); ++i)
                row << (query.value(i).isNull() ? QVariant() : query.value(i));
            rows << row;
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}
