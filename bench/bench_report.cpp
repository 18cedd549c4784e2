// The report engine at bank scale, each case against its limit:
//   1 first page of the consolidated nominative preview (nomitabK.rpt over every account of
//     the bank, as "Cetak" of the consolidated window stages it), limit 0.5 s from the engine's
//     fourth call to page 1 painted
//   2 the whole of that report exported as PDF, with pages per second, against its limit: the
//     same pages placed and kept beforehand (every glyph run, shade and rule of the header,
//     body and footer), drawn straight onto a QPdfWriter (no rows read, no layout, no
//     shaping), at most 1.2x
//   3 first page of the branch daily list (tabcabT.rpt) at 2,000 rows, limit 0.3 s
//   4 the report of case 2 saved as a spreadsheet ("Simpan Excel"), limit the PDF's time
// Each case runs in a process of its own, so that the peak memory it reports is its own.
//
//   bench_report [DATABASE [PDF]]         (default "bench"; the workstation configuration
//                                          through TABUNGAN_CONFIG; the PDF of case 2 is kept
//                                          as PDF when given)
//   bench_report preview|pdf|pdflimit|excel STORE REPORT (one case, run by the above)
#include "bench/benchsupport.h"
#include "core/config.h"
#include "core/dataerror.h"
#include "core/formats.h"
#include "data/uDm.h"
#include "monthend/unomitabK.h"
#include "reports/localtable.h"
#include "reports/refill.h"
#include "reports/reportdocument.h"
#include "reports/reportengine.h"
#include "reports/reportfile.h"
#include "reports/reportwindow.h"
#include "reports/stagingtables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <malloc.h>

namespace {

QString programPath(const QString& report) {
    return QStringLiteral("c:\\vidazuravu\\") + report;
}

// nomitab.db as the consolidated window's "Cetak" leaves it; returns the number of rows.
int stageNominativeList() {
    SilentEngine engine;
    ReportEngine::install(&engine);
    Tdm module;
    dm = &module;
    TfrmNomiK window;
    window.RefreshExecute();
    window.CetakExecute();
    const int rows = dm->qnomiK->recordCount();
    dm = nullptr;
    ReportEngine::install(nullptr);
    return rows;
}

// tran.db with one busy branch's day: 2,000 transactions with cents, under three codes.
void stageDailyList(int rows) {
    LocalTable tbtran("tran.db");
    refill::empty(tbtran);
    for (int i = 1; i <= rows; ++i) {
        tbtran.append();
        tbtran.setField("rekening", QStringLiteral("101-%1").arg(i % 700, 7, 10, QChar('0')));
        tbtran.setField("nama", QStringLiteral("Nasabah Nomor %1").arg(i % 700));
        tbtran.setField("debet", i % 2 ? 0.0 : 125000.5 + i);
        tbtran.setField("kredit", i % 2 ? 250000.25 + i : 0.0);
        tbtran.setField("sandi", QStringLiteral("0%1").arg(i % 3 + 1));
        tbtran.setField("petugasid", "TL101");
        tbtran.setField("otorisasi", i % 5 ? "KABAG" : "BELUM");
        tbtran.post();
    }
    tbtran.close();
}

// A child's figures for the driver, in the C locale whatever the user's.
void figures(const QList<double>& values) {
    QStringList out;
    for (double value : values)
        out << QString::number(value, 'f', 3);
    std::printf("%s\n", qPrintable(out.join(' ')));
}

// Child: the four engine calls, then page 1 painted; then the time until the page count is
// known while the window waits for input.
int preview(const QString& report) {
    QElapsedTimer timer;
    timer.start();
    reports::showReport(programPath(report), QStringLiteral("BPR KORVENA"));
    ReportWindow* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<ReportWindow*>(w))
            window = found;
    if (!window || !window->document()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(report),
                     window ? qPrintable(window->failureText()) : "no window");
        return 1;
    }
    window->grab(); // paints page 1
    const double first = timer.nsecsElapsed() / 1e9;
    const bool counted = QTest::qWaitFor([&] { return window->pageCount() > 0; }, 120000);
    const double all = timer.nsecsElapsed() / 1e9;
    figures({first, double(window->document()->rowCount()), all,
             double(counted ? window->pageCount() : 0), double(peakMemoryKb())});
    window->close();
    return 0;
}

// Child: the report read, then written whole as a PDF.
// The whole report written as PDF ("pdf": its pages) or as a spreadsheet ("excel": the file's
// size in MB), timed apart from reading it.
int exportReport(const QString& mode, const QString& report, const QString& folder) {
    QElapsedTimer timer;
    timer.start();
    ReportDocument document(reports::resolveReportPath(programPath(report)));
    const double read = timer.nsecsElapsed() / 1e9;
    timer.restart();
    double size = 0;
    if (mode == QLatin1String("pdf")) {
        size = document.exportPdf(folder + QStringLiteral("/bench.pdf"));
    } else {
        if (!document.exportExcel(folder + QStringLiteral("/bench.xlsx")))
            throw DataError(QStringLiteral("the save was cancelled"));
        size = QFileInfo(folder + QStringLiteral("/bench.xlsx")).size() / 1e6;
    }
    const double written = timer.nsecsElapsed() / 1e9;
    figures({read, double(document.rowCount()), written, size, double(peakMemoryKb())});
    return 0;
}

// Child: the limit of the PDF: every page placed (its glyph runs at their places), kept in
// memory, then timed while drawn onto a writer set up as the report's. Reports, as its first
// figure, the time the rows took to be read, laid out and placed.
int pdfLimit(const QString& report, const QString& folder) {
    QElapsedTimer timer;
    timer.start();
    ReportDocument document(reports::resolveReportPath(programPath(report)));
    document.layOutAll();
    const int pages = document.pageCount();
    std::vector<ReportDocument::PlacedPage> placedPages;
    for (int p = 0; p < pages; ++p)
        placedPages.push_back(document.placedPage(p));
    // The writer's page buffers kept on the heap, as the report's own painting keeps them.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    const double placed = timer.nsecsElapsed() / 1e9;
    timer.restart();
    QFile file(folder + QStringLiteral("/limit.pdf"));
    if (!file.open(QIODevice::WriteOnly))
        throw DataError(file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(720); // the report's layout units
        writer.setPageLayout(document.pageLayout());
        QPainter painter(&writer);
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                writer.newPage();
            document.paintPlaced(painter, placedPages[p]);
        }
    }
    file.close();
    const double written = timer.nsecsElapsed() / 1e9;
    figures({placed, double(document.rowCount()), written, double(pages), double(peakMemoryKb())});
    return 0;
}

QList<double> runChild(const QString& mode, const QString& store, const QString& report) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {mode, store, report});
    child.waitForFinished(-1);
    const QStringList out =
        QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(' ');
    if (child.exitCode() != 0 || out.size() != 5)
        throw DataError(QStringLiteral("%1 %2 failed").arg(mode, report));
    QList<double> figures;
    for (const QString& figure : out)
        figures << figure.toDouble();
    return figures;
}

void result(const char* name, double seconds, double limit, const QString& notes,
            double maxRatio = 1) {
    std::printf("%-48s %s s  limit %s s  ratio %s of %s  %s  %s\n", name,
                qPrintable(QString::number(seconds, 'f', 3)),
                qPrintable(QString::number(limit, 'f', 3)),
                qPrintable(QString::number(seconds / limit, 'f', 2)),
                qPrintable(QString::number(maxRatio, 'f', 1)),
                seconds <= limit * maxRatio ? "met" : "NOT MET", qPrintable(notes));
    std::fflush(stdout);
}

int drive(const QString& database, const QString& keptPdf) {
    Config::instance().bpr.database = database;
    QTemporaryDir store;
    Config::instance().localStore = store.path();
    staging::createStore("101");
    const int accounts = stageNominativeList();
    stageDailyList(2000);

    QList<double> f = runChild("preview", store.path(), "nomitabK.rpt");
    result("report 1 consolidated nominative preview, page 1", f[0], 0.5,
           QStringLiteral("%1 accounts; page count known after %2 s (%3 pages); peak %4 MB")
               .arg(accounts)
               .arg(f[2], 0, 'f', 2)
               .arg(int(f[3]))
               .arg(int(f[4]) / 1024));
    f = runChild("pdf", store.path(), "nomitabK.rpt");
    const QList<double> limit = runChild("pdflimit", store.path(), "nomitabK.rpt");
    if (limit[3] != f[3])
        throw DataError(QStringLiteral("the limit drew %1 pages, the report %2")
                            .arg(int(limit[3]))
                            .arg(int(f[3])));
    result("report 2 consolidated nominative list as PDF", f[2], limit[2],
           QStringLiteral(
               "%1 pages, %2 pages/s; read before it in %3 s; peak %4 MB; limit: "
               "the same pages placed beforehand, straight onto QPdfWriter, %5 pages/s, read, laid "
               "out and placed before it in %6 s")
               .arg(int(f[3]))
               .arg(f[3] / f[2], 0, 'f', 0)
               .arg(f[0], 0, 'f', 2)
               .arg(int(f[4]) / 1024)
               .arg(limit[3] / limit[2], 0, 'f', 0)
               .arg(limit[0], 0, 'f', 2),
           1.2);
    const double pdfSeconds = f[2];
    f = runChild("excel", store.path(), "nomitabK.rpt");
    result("report 4 the same list saved as Excel", f[2], pdfSeconds,
           QStringLiteral("limit: the PDF of report 2; %1 rows, %2 MB file; read before it in "
                          "%3 s; peak %4 MB")
               .arg(int(f[1]))
               .arg(f[3], 0, 'f', 1)
               .arg(f[0], 0, 'f', 2)
               .arg(int(f[4]) / 1024));
    if (!keptPdf.isEmpty()) {
        QFile::remove(keptPdf);
        QFile::copy(store.filePath("bench.pdf"), keptPdf);
    }
    f = runChild("preview", store.path(), "tabcabT.rpt");
    result("report 3 branch daily list preview, page 1", f[0], 0.3,
           QStringLiteral("%1 rows; page count known after %2 s (%3 pages); peak %4 MB")
               .arg(int(f[1]))
               .arg(f[2], 0, 'f', 2)
               .arg(int(f[3]))
               .arg(int(f[4]) / 1024));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    core::pinCNumbers(); // numbers printed here read the same everywhere
    QApplication::setQuitOnLastWindowClosed(false);
    Config::instance().load();
    Config::instance().reportFolder = QStringLiteral(TABUNGAN_SOURCE_DIR "/reports/files");
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 3) {
            Config::instance().localStore = args[1];
            if (args[0] == "preview")
                return preview(args[2]);
            if (args[0] == "pdf" || args[0] == "excel")
                return exportReport(args[0], args[2], args[1]);
            if (args[0] == "pdflimit")
                return pdfLimit(args[2], args[1]);
        }
        return drive(args.value(0, QStringLiteral("bench")), args.value(1));
    } catch (const DataError& e) {
        std::fprintf(stderr, "bench_report: %s\n", qPrintable(e.text()));
        return 1;
    }
}
