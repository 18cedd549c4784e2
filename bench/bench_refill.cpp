// Refill and report speed: copies a generated result of N rows (default 100,000) into tran.db
// the way a report command does, then lays a report of the first rows out as a PDF.
//   bench_refill [ROWS] [REPORT_ROWS]
// Reads the workstation configuration (TABUNGAN_CONFIG) for the database server; the store is
// a temporary folder.
#include "core/config.h"
#include "core/dataerror.h"
#include "core/formats.h"
#include "data/query.h"
#include "reports/localtable.h"
#include "reports/refill.h"
#include "reports/reportdocument.h"
#include "reports/reportfile.h"
#include "reports/stagingtables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void generate(Query& source, int rows) {
    Query depth("depth");
    depth.setSql({QStringLiteral("set max_recursive_iterations = %1").arg(rows + 1)});
    depth.execSql();
    source.setSql(
        {QStringLiteral(
             "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
             "select concat('101-', lpad(i, 7, '0')) as rekening, concat('Nasabah ', i) as nama, "
             "i * 1000.5 as debet, 0 as kredit, lpad(i mod 3, 2, '0') as sandi, 'TL101' as "
             "petugasid, "
             "'BELUM' as otorisasi from n")
             .arg(rows)});
    source.open();
}

double copy(Query& source) {
    LocalTable tbtran("tran.db");
    QElapsedTimer timer;
    timer.start();
    refill::empty(tbtran);
    refill::copyRows(tbtran, source,
                     {"rekening", "nama", "debet", "kredit", "sandi", "petugasid", "otorisasi"});
    tbtran.close();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    core::pinCNumbers(); // numbers printed here read the same everywhere
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int reportRows = argc > 2 ? std::atoi(argv[2]) : 2000;
    Config::instance().load();
    QTemporaryDir store;
    Config::instance().localStore = store.path();
    Config::instance().reportFolder = QStringLiteral(TABUNGAN_SOURCE_DIR "/reports/files");
    try {
        staging::createStore("101");
        Query source("source");
        generate(source, rows);
        std::printf("refill of tran.db, %d rows:\n", source.recordCount());
        for (int run = 1; run <= 3; ++run)
            std::printf("  run %d: %.1f ms\n", run, copy(source));

        generate(source, reportRows);
        copy(source);
        QElapsedTimer timer;
        timer.start();
        ReportDocument report(reports::resolveReportPath("c:\\vidazuravu\\tabcabT.rpt"));
        const double read = timer.nsecsElapsed() / 1e6;
        const int pages = report.exportPdf(store.filePath("tabcabT.pdf"));
        std::printf("report tabcabT.rpt, %d rows: read %.1f ms, laid out and written as PDF "
                    "(%d pages) %.1f ms\n",
                    report.rowCount(), read, pages, timer.nsecsElapsed() / 1e6);
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
