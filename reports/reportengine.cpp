#include "reports/reportengine.h"

#include "core/dataerror.h"
#include "reports/reportdocument.h"
#include "reports/reportfile.h"
#include "reports/reportwindow.h"

#include <QApplication>
#include <QHash>
#include <QRect>

namespace {

// Our engine: a job is a report file waiting for its window; starting it reads the report
// file and its staging table and shows the preview. Every window lives on its own until the
// user closes it.
class PreviewEngine : public ReportEngine {
  public:
    bool PEOpenEngine() override { return true; }

    short PEOpenPrintJob(const QString& reportFilePath) override {
        ++m_lastJob;
        m_jobs.insert(m_lastJob, Job{reportFilePath, QString(), QRect(), {}});
        return m_lastJob;
    }

    bool PEOutputToWindow(short printJob, const QString& title, int left, int top, int width,
                          int height, quint32, quintptr) override {
        const auto job = m_jobs.find(printJob);
        if (job == m_jobs.end())
            return false;
        job->title = title;
        job->geometry = QRect(left, top, width, height);
        return true;
    }

    bool PESetFormula(short printJob, const QString& name, const QString& value) override {
        const auto job = m_jobs.find(printJob);
        if (job == m_jobs.end())
            return false;
        job->formulas.insert(name, value);
        return true;
    }

    bool PEStartPrintJob(short printJob, int) override {
        const auto found = m_jobs.find(printJob);
        if (found == m_jobs.end() || found->geometry.isNull())
            return false;
        const Job job = *found;
        m_jobs.erase(found);
        auto* window = new ReportWindow(job.title, job.geometry);
        window->setAttribute(Qt::WA_DeleteOnClose);
        try {
            window->showReport(std::make_unique<ReportDocument>(
                reports::resolveReportPath(job.path), job.formulas));
        } catch (const DataError& e) {
            window->showFailure(job.path, e.text());
        }
        // Over a modal window (the nominative lists print from one) a plain window would be
        // blocked behind it; the preview then takes its place as the modal one until closed.
        if (QApplication::activeModalWidget())
            window->setWindowModality(Qt::ApplicationModal);
        window->show();
        window->raise();
        window->activateWindow();
        return true;
    }

  private:
    struct Job {
        QString path;
        QString title;
        QRect geometry;
        reports::Formulas formulas;
    };
    QHash<short, Job> m_jobs;
    short m_lastJob = 0;
};

ReportEngine* installed = nullptr;

} // namespace

ReportEngine& ReportEngine::instance() {
    static PreviewEngine real;
    return installed ? *installed : real;
}

void ReportEngine::install(ReportEngine* engine) {
    installed = engine;
}

namespace reports {

void showReport(const QString& reportFile, const QString& title, const Formulas& formulas) {
    ReportEngine& engine = ReportEngine::instance();
    engine.PEOpenEngine();
    const short job = engine.PEOpenPrintJob(reportFile);
    engine.PEOutputToWindow(job, title, 30, 30, 800, 600, 0, 0);
    for (auto it = formulas.begin(); it != formulas.end(); ++it)
        engine.PESetFormula(job, it.key(), it.value());
    engine.PEStartPrintJob(job, -1);
}

} // namespace reports
