#pragma once

#include "reports/reportengine.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

// Records the report engine's calls instead of opening windows. A started job's report file
// is rendered against its staging table as the real engine would lay it out, so a test reads
// what the preview would show (or why it could not be read).
class RecordingReportEngine : public ReportEngine {
  public:
    struct Call {
        QString name;
        QVariantList args;
    };
    RecordingReportEngine() { ReportEngine::install(this); }
    ~RecordingReportEngine() override { ReportEngine::install(nullptr); }

    bool PEOpenEngine() override;
    short PEOpenPrintJob(const QString& reportFilePath) override;
    bool PEOutputToWindow(short printJob, const QString& title, int left, int top, int width,
                          int height, quint32 style, quintptr parentWindow) override;
    bool PEStartPrintJob(short printJob, int waitUntilDone) override;
    bool PESetFormula(short printJob, const QString& name, const QString& value) override;

    QStringList names() const;
    void clear();

    QList<Call> calls;
    QStringList rendered; // per started job: the report's text, or "failed: " and the reason

  private:
    QHash<short, QString> m_paths;
    QHash<short, reports::Formulas> m_formulas;
    short m_lastJob = 100;
};

// The rows of a local-store table as a report reads them, in stored order; NULL stays invalid.
QList<QVariantList> stagedRows(const QString& table, const QStringList& fields);
