#pragma once

#include <QHash>
#include <QString>

// The report engine: four calls that show a report file in a preview window of the engine's
// own. A report command makes them through showReport() once its staging table is closed;
// tests install a double that records them. The real engine (PreviewEngine) reads our report
// files (reports/files/*.rpt, see reportfile.h) and the staging table each names.
class ReportEngine {
  public:
    virtual ~ReportEngine() = default;

    virtual bool PEOpenEngine() = 0;
    // The full path of the report file, as the program names it ("c:\vidazuravu\NAME.rpt").
    virtual short PEOpenPrintJob(const QString& reportFilePath) = 0;
    virtual bool PEOutputToWindow(short printJob, const QString& title, int left, int top,
                                  int width, int height, quint32 style, quintptr parentWindow) = 0;
    // waitUntilDone: -1 is true.
    virtual bool PEStartPrintJob(short printJob, int waitUntilDone) = 0;
    // A value that the report's texts show for {name}: "branch", and "date" (yyyy-mm-dd), are
    // the branch and day the rows were read for, in place of the working branch and today.
    virtual bool PESetFormula(short printJob, const QString& name, const QString& value) = 0;

    static ReportEngine& instance();
    // Replaces the engine (tests); nullptr brings the real one back.
    static void install(ReportEngine* engine);
};

namespace reports {

using Formulas = QHash<QString, QString>;

// Has the engine show a report file titled `title` at 30, 30, 800 x 600: the four calls in
// their order (the formulas set before the job starts), every result ignored. The program says
// nothing on this road; a report file that cannot be read is told in the engine's own window.
void showReport(const QString& reportFile, const QString& title, const Formulas& formulas = {});

} // namespace reports
