// Bank-scale cases, each measured against its limit in the same run, on the database named by
// the first argument (default "bench", made by `scripts/dbserver load-demo --database bench
// --bank`): bench_bank [DATABASE] [RESULTS.md|-] [GROUP]
// GROUP runs one group of cases: analysis, excel, daily, nominative or audit; "-" writes no
// results file.
// The program's own code paths run headless: the real windows, datasets and commands.
#include "analysis/uadt.h"
#include "analysis/ujejakaudit.h"
#include "app/desk.h"
#include "app/umenu.h"
#include "bench/benchsupport.h"
#include "core/config.h"
#include "core/dataerror.h"
#include "core/formats.h"
#include "core/guard.h"
#include "daily/laporanharian.h"
#include "daily/urekaptab.h"
#include "data/connection.h"
#include "data/uDm.h"
#include "login/uLogin.h"
#include "monthend/unomitabK.h"
#include "reports/reportengine.h"
#include "reports/stagingtables.h"
#include "tests/support/testdb.h"
#include "widgets/groupinggrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <tuple>
#include <vector>
#include <xlsxwriter.h>

namespace {

// One measured case. Each case sets ratio itself as seconds divided by limit, and met compares the
// ratio with maxRatio, which stays 1 unless the case raises it. Example: 0.45 s against a 0.3 s
// limit gives a ratio of 1.5, which is not met while maxRatio is 1.
struct Result {
    QString name;
    double seconds = 0;
    double limit = 0;    // seconds, or a ratio's reference time
    QString limitText;   // what the limit is
    double ratio = 0;    // seconds / limit
    double maxRatio = 1; // met when ratio <= maxRatio
    QString extra;       // memory and other figures
    QString unit = "s";  // of the figure and its limit
    bool met() const { return ratio <= maxRatio; }
};

// Every reported case, in report order; both writeResults and main's final verdict read this list.
std::vector<Result> results;

// Wall-clock seconds from a nanosecond timer. An exception thrown by the work passes straight
// through, and no time is returned.
double timed(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Takes the vector by value so the caller's order is left alone. For an even count it picks the
// upper of the two middle values. Example: runs 9,1,3,2,4 sort to 1,2,3,4,9, and index 2 gives 3.
double median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// The median of three runs: the machine is shared, single runs wander.
double median3(const std::function<double()>& run) {
    // The elements of a braced list are evaluated left to right, so the three runs happen one
    // after another.
    return median({run(), run(), run()});
}

// A case and its limit in turns, five rounds, and the median of each: the shared machine
// speeds up and slows down within a run, and in turns both meet the same moments.
constexpr int rounds = 5;
// Returns the pair (median of ours, median of limit). The two alternate and never overlap, so each
// of ours has a limit run right after it under the same machine load.
std::pair<double, double> inTurns(const std::function<double()>& ours,
                                  const std::function<double()>& limit) {
    std::vector<double> our;
    std::vector<double> their;
    for (int i = 0; i < rounds; ++i) {
        our.push_back(ours());
        their.push_back(limit());
    }
    return {median(our), median(their)};
}

// The same statement through the mariadb client, its output thrown away.
double clientSeconds(const QString& statement) {
    // Output goes to the null device, so only the query, the transfer and the client's start are
    // timed, not a disk write.
    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    const DatabaseAlias& alias = Config::instance().bpr;
    const QStringList args =
        mariadbClientArgs(alias) + QStringList{"--quick", alias.database, "-e", statement};
    QElapsedTimer timer;
    timer.start();
    client.start("mariadb", args);
    // -1 waits with no timeout, however long the statement runs.
    client.waitForFinished(-1);
    // A failed client stops the whole run with its error text, which main catches and prints.
    if (client.exitCode() != 0)
        throw DataError("mariadb client: " + QString::fromLocal8Bit(client.readAllStandardError()));
    return timer.nsecsElapsed() / 1e9;
}

qint64 bytesSent() {
    // Reads the server's count of bytes sent on this session. transactionAnalysis takes the
    // difference of two readings, one on each side of an open.
    Query q("status");
    q.setSql({"show session status like 'Bytes_sent'"});
    q.open();
    return q.fieldByName("Value").asInteger();
}

// Each line is printed and flushed at once, so the finished cases stay on screen even if a later
// case throws.
void report(const Result& r) {
    results.push_back(r);
    std::printf("%-58s %8.3f %s  limit %8.3f %s (%s)  ratio %5.2f of %.2f  %s  %s\n",
                qPrintable(r.name), r.seconds, qPrintable(r.unit), r.limit, qPrintable(r.unit),
                qPrintable(r.limitText), r.ratio, r.maxRatio, r.met() ? "met" : "NOT MET",
                qPrintable(r.extra));
    std::fflush(stdout);
}

// The limit of a save to Excel: libxlsxwriter alone writing the same cells (the grid's fields,
// every row, a new sheet when one is full) in its constant-memory mode, without formats and
// without the grid in between.
double rawXlsxWrite(const Query& dataset, const QStringList& fields, const QString& file) {
    return timed([&] {
        QList<const Column*> columns;
        for (const QString& field : fields)
            columns << &dataset.column(dataset.fieldIndex(field));
        // Options start zeroed. Constant-memory mode writes rows out as they come, which requires
        // row order, and zip64 allows files over 4 GB.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        lxw_worksheet* sheet = nullptr;
        lxw_row_t row = 0;
        // r counts dataset records and row counts sheet rows; both advance together, and row
        // restarts on each new sheet.
        for (int r = 0; r < dataset.recordCount(); ++r, ++row) {
            // LXW_ROW_MAX is one past the last row index, so reaching it opens a new sheet. Row 0
            // of each sheet is left for captions.
            if (!sheet || row == LXW_ROW_MAX) {
                sheet = workbook_add_worksheet(book, nullptr);
                row = 1; // under the captions
            }
            for (int c = 0; c < columns.size(); ++c) {
                const Column& column = *columns[c];
                // Null cells are skipped and left empty on the sheet.
                if (column.isNull(r))
                    continue;
                switch (column.type()) {
                case FieldType::Float:
                case FieldType::Integer:
                    worksheet_write_number(sheet, row, c, column.number(r), nullptr);
                    break;
                case FieldType::DateTime:
                case FieldType::Date: {
                    // Only whole seconds go into lxw_datetime; any milliseconds are dropped.
                    const QDateTime t = column.dateTime(r);
                    lxw_datetime when{t.date().year(),   t.date().month(),
                                      t.date().day(),    t.time().hour(),
                                      t.time().minute(), static_cast<double>(t.time().second())};
                    worksheet_write_datetime(sheet, row, c, &when, nullptr);
                    break;
                }
                case FieldType::Text:
                    // The temporary from utf8() lives to the end of this full expression, so the
                    // pointer stays valid through the call.
                    worksheet_write_string(sheet, row, c, column.utf8(r).constData(), nullptr);
                    break;
                }
            }
        }
        // The file is only completed when the workbook closes, so a failure shows here and stops
        // the case.
        if (workbook_close(book) != LXW_NO_ERROR)
            throw DataError("libxlsxwriter could not write " + file);
    });
}

// "Simpan ke Excel" of a grid against the raw write of the same cells; the peak memory shows
// whether the save made a copy of the grid.
void excelCase(const QString& name, GroupingGrid* grid, const Query& dataset,
               const QStringList& fields) {
    // Both workbooks go into a temporary folder that is removed when the case ends.
    QTemporaryDir folder;
    Result save{name};
    // The peak is a high-water mark for the whole process. A rise across the save means the save
    // needed more memory than anything earlier in the run.
    const long peakBefore = peakMemoryKb();
    save.seconds = timed([&] {
        if (!grid->saveToExcel(folder.filePath("grid.xlsx")))
            throw DataError("the save was cancelled");
    });
    const long peakAfter = peakMemoryKb();
    const qint64 bytes = QFileInfo(folder.filePath("grid.xlsx")).size();
    // The raw write runs after the grid's save, on the same dataset and fields.
    save.limit = rawXlsxWrite(dataset, fields, folder.filePath("raw.xlsx"));
    save.limitText = "libxlsxwriter's own write of the same cells";
    save.ratio = save.seconds / save.limit;
    save.maxRatio = 1.5;
    save.extra = QString("%1 rows, %2 MB file; peak memory %3 MB before, %4 MB after")
                     .arg(dataset.recordCount())
                     .arg(bytes / 1e6, 0, 'f', 1)
                     .arg(peakBefore / 1024)
                     .arg(peakAfter / 1024);
    report(save);
}

void startUpAndLogin(const QString& user, const QString& password) {
    // Covers createObjects and the login window appearing on screen, with a limit of 1 s.
    Result start{"7a start-up to the login window"};
    start.seconds = timed([] {
        desk::createObjects();
        frmLogin->show();
        if (!QTest::qWaitForWindowExposed(frmLogin))
            throw DataError("the login window did not show");
    });
    start.limit = 1.0;
    start.limitText = "1 s";
    start.ratio = start.seconds / start.limit;
    report(start);

    Result login{"7b login to the main window"};
    login.seconds = timed([&] {
        frmLogin->eduserid->setText(user);
        frmLogin->edpassword->setText(password);
        // The click runs the real login. The timing ends once the main window is on screen.
        frmLogin->NxButton1->click();
        if (!QTest::qWaitForWindowExposed(frmmenu))
            throw DataError("the main window did not show");
    });
    login.limit = 0.3;
    login.limitText = "0.3 s";
    login.ratio = login.seconds / login.limit;
    report(login);
    // Checked again after the timing: the desk must still be showing, or the run stops.
    if (!frmmenu->isVisible())
        throw DataError("login failed for " + user);
}

// Each round closes frmADT first, so every timed show starts from a closed window. sent keeps the
// byte count of the last round only.
void transactionAnalysis(bool withExcel) {
    Result open{"1 transaction analysis opened (qryadt + grid)"};
    qint64 sent = 0;
    std::tie(open.seconds, open.limit) = inTurns(
        [&sent] {
            frmADT->close();
            const qint64 before = bytesSent();
            const double seconds = timed([] {
                frmADT->show();
                // Runs the pending events of the show inside the timing.
                QCoreApplication::processEvents();
            });
            sent = bytesSent() - before;
            return seconds;
        },
        [] { return clientSeconds("select * from trantab"); });
    open.limitText = "mariadb --quick";
    open.ratio = open.seconds / open.limit;
    open.extra =
        QString("median of %1 in turns; %2 rows").arg(rounds).arg(dm->qryadt->recordCount());
    report(open);

    Result memory{"1m its dataset's memory against the bytes sent"};
    memory.unit = "MB";
    // Both figures are in MB (1e6 bytes). Example: a 55 MB dataset against 50 MB sent gives a
    // ratio of 1.1, which still meets maxRatio.
    memory.seconds = static_cast<double>(dm->qryadt->memoryBytes()) / 1e6;
    memory.limit = static_cast<double>(sent) / 1e6;
    memory.limitText = "the server sent";
    memory.ratio = memory.seconds / memory.limit;
    memory.maxRatio = 1.1;
    memory.extra =
        QString("%1 bytes a row").arg(memory.seconds * 1e6 / dm->qryadt->recordCount(), 0, 'f', 1);
    report(memory);

    Result group{"2 grouping it by cabang, then sandi (7 summaries)"};
    group.seconds = timed([] {
        // Cabang is grouped at level 0 and sandi at level 1 beneath it.
        frmADT->cxGrid1->groupBy("Cabang", 0);
        frmADT->cxGrid1->groupBy("sandi", 1);
        QCoreApplication::processEvents();
    });
    group.limit = 0.2;
    group.limitText = "0.2 s";
    group.ratio = group.seconds / group.limit;
    report(group);
    // Ungrouped in the reverse order, so the Excel save below works on the flat grid.
    frmADT->cxGrid1->ungroup("sandi");
    frmADT->cxGrid1->ungroup("Cabang");
    if (withExcel)
        excelCase("5a transaction analysis saved to Excel", frmADT->cxGrid1, *dm->qryadt,
                  {"Cabang", "tanggal", "rekening", "sandi", "debet", "kredit", "saldo",
                   "SumberDana", "petugasid", "Otorisasi"});
    frmADT->close();
}

void dailyCases() {
    // This engine lives on this stack frame and is installed as the report engine only while the
    // daily commands run.
    SilentEngine engine;
    ReportEngine::install(&engine);
    const struct {
        const char* name;
        std::function<void()> command;
    } cases[] = {
        {"6a Detail Transaksi Harian", [] { daily::MenuItem2Click(frmmenu->tbtran); }},
        {"6b Transaksi Antar Cabang Harian", [] { daily::tacExecute(frmmenu->tbtran); }},
        {"6c recap refresh", [] { frmrekaptab->batalExecute(); }},
    };
    for (const auto& c : cases) {
        Result r{c.name};
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i)
            runs.push_back(timed([&] {
                // runCommand reports a failed command by returning false, and that failure stops
                // the run.
                if (!core::runCommand(c.command))
                    throw DataError(QString("%1 failed").arg(c.name));
            }));
        // After sorting three runs, index 1 is the median.
        std::sort(runs.begin(), runs.end());
        r.seconds = runs[1];
        r.limit = 0.3;
        r.limitText = "0.3 s";
        r.ratio = r.seconds / r.limit;
        r.extra = "median of 3; query and staging, the preview's layout not included";
        report(r);
    }
    ReportEngine::install(nullptr);
}

// The same rows written the barest way: one SQLite transaction, one prepared insert.
double bareSqliteInsert(const Query& list) {
    // bare.db sits in the same local store as the program's staging tables. It is removed first so
    // each run starts on an empty file.
    const QByteArray path = QDir(Config::instance().localStore).filePath("bare.db").toUtf8();
    QFile::remove(QString::fromUtf8(path));
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    // Twelve dataset fields in the table's column order. The insert is positional, so the column
    // names in the create statement need not match these names.
    const char* fields[] = {"rekening", "nama",  "alamat", "sukubunga", "saldo",       "rendah",
                            "golongan", "bunga", "adm",    "pajak",     "saldo_akhir", "produkid"};
    sqlite3_exec(db,
                 "create table nomitab (Rekening varchar(30), Nama varchar(30), Alamat "
                 "varchar(40), Sukubunga real, Saldo money, Rendah money, Golongan varchar(4), "
                 "Bunga money, Adm money, Pajak money, Saldoakhir money, Produkid varchar(30))",
                 nullptr, nullptr, nullptr);
    // Field indexes are looked up once, outside the row loop.
    int columns[12];
    for (int i = 0; i < 12; ++i)
        columns[i] = list.fieldIndex(fields[i]);
    // The timer starts after the table exists, so only the inserts and the commit are measured.
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into nomitab values (?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert,
                       nullptr);
    for (int row = 0; row < list.recordCount(); ++row) {
        for (int i = 0; i < 12; ++i) {
            const Column& c = list.column(columns[i]);
            if (c.isNull(row)) {
                sqlite3_bind_null(insert, i + 1);
            } else if (c.type() == FieldType::Text) {
                int length = 0;
                const char* bytes = c.bytes(row, &length);
                // SQLITE_STATIC tells SQLite not to copy the text, so the column's bytes must stay
                // in place until the following step.
                sqlite3_bind_text(insert, i + 1, bytes, length, SQLITE_STATIC);
            } else {
                sqlite3_bind_double(insert, i + 1, c.number(row));
            }
        }
        // Step and reset reuse the one prepared statement for every row.
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return seconds;
}

void nominativeCases() {
    SilentEngine engine;
    ReportEngine::install(&engine);
    Result view{"3a the view vnomitab at full size (mariadb client)"};
    Result refresh{"3b consolidated nominative refresh (TfrmNomiK)"};
    // The refresh is the measured side and the client's read of vnomitab is the limit. The tie
    // assigns the first median to refresh and the second to view.
    std::tie(refresh.seconds, view.seconds) = inTurns(
        [] {
            frmNomiK->close();
            return timed([] {
                frmNomiK->show();
                QCoreApplication::processEvents();
            });
        },
        [] { return clientSeconds("select * from vnomitab"); });
    view.limit = 3.0;
    view.limitText = "3 s";
    view.ratio = view.seconds / view.limit;
    report(view);

    // The refresh's limit is the view's own median, and it may take up to 1.3 times as long.
    refresh.limit = view.seconds;
    refresh.limitText = "the same statement, mariadb client";
    refresh.ratio = refresh.seconds / refresh.limit;
    refresh.maxRatio = 1.3;
    refresh.extra = QString("median of %1 in turns; %2 accounts with saldo_akhir")
                        .arg(rounds)
                        .arg(dm->qnomiK->recordCount());
    report(refresh);

    Result print{"4 nominative Cetak into nomitab.db"};
    // Cetak is timed once, not as a median.
    print.seconds = timed([] {
        if (!core::runCommand([] { frmNomiK->CetakExecute(); }))
            throw DataError("Cetak failed");
    });
    // The bare insert reads the same qnomiK rows that Cetak has just written, so both write the
    // same number of rows.
    print.limit = bareSqliteInsert(*dm->qnomiK);
    print.limitText = "bare SQLite insert, one transaction";
    print.ratio = print.seconds / print.limit;
    print.maxRatio = 1.5;
    print.extra = QString("%1 rows").arg(dm->qnomiK->recordCount());
    report(print);
    excelCase("5b consolidated nominative list saved to Excel", frmNomiK->cxGrid1, *dm->qnomiK,
              {"rekening", "cabang", "nama", "alamat", "sukubunga", "SALDO", "RENDAH", "GOLONGAN",
               "bunga", "adm", "Pajak", "saldo_akhir"});
    frmNomiK->close();
    ReportEngine::install(nullptr);
}

// The audit trail window as it opens, on today's rows of a year's trail (bench/jejakaudit.sql).
// A day's list has the daily reports' limit; the same rows read past the index on waktu show
// what a read of the whole table would cost.
void auditTrail() {
    Result r{"8 Jejak Audit opened on today, of a year's trail"};
    // Each of the three runs shows, checks and closes the window. A day with no rows stops the
    // run, because nothing would have been measured.
    r.seconds = median3([] {
        return timed([] {
            frmjejakaudit->show();
            if (dm->qjejakaudit->recordCount() == 0)
                throw DataError("Jejak Audit: no rows today (bench/jejakaudit.sql not loaded?)");
            frmjejakaudit->close();
        });
    });
    r.limit = 0.3;
    r.limitText = "0.3 s";
    r.ratio = r.seconds / r.limit;
    // Shown once more outside the timing, only to count today's rows.
    frmjejakaudit->show();
    const int today = dm->qjejakaudit->recordCount();
    frmjejakaudit->close();
    // The trail is the routines' alone: its size, and the same rows read past the index, as the
    // database's administrator.
    QSqlDatabase admin =
        TestDb::addConnection("bench-admin", TestDb::admin(Config::instance().bpr));
    if (!admin.open())
        throw DataError(admin.lastError().text());
    QSqlQuery q(admin);
    // Forward-only, so rows are fetched without being kept for scrolling back.
    q.setForwardOnly(true);
    if (!q.exec("select count(*) from jejakaudit") || !q.next())
        throw DataError(q.lastError().text());
    const qint64 rows = q.value(0).toLongLong();
    const double scan = timed([&] {
        // ignore index keeps the server off the waktu index. The range runs from today's midnight
        // up to, but not including, the next one.
        if (!q.exec("select * from jejakaudit ignore index (jejakaudit_waktu) where waktu >= "
                    "curdate() and waktu < curdate() + interval 1 day"))
            throw DataError(q.lastError().text());
        // The rows are drained without reading their values, so the timing covers fetching them.
        while (q.next()) {
        }
    });
    r.extra = QString("median of 3; %1 rows of %2; the same rows past the index: %3 s")
                  .arg(today)
                  .arg(rows)
                  .arg(scan, 0, 'f', 3);
    report(r);
}

// Rewrites the results file, keeping everything from a "## Soak runs" heading to the end and
// appending it after the new table.
void writeResults(const QString& path, const QString& database) {
    QFile file(path);
    // The soak runs' figures come from ./run soak, not from here: they stay as they are.
    QString soakRuns;
    if (file.open(QIODevice::ReadOnly)) {
        const QString old = QString::fromUtf8(file.readAll());
        const int at = old.indexOf(QStringLiteral("\n## Soak runs"));
        if (at >= 0)
            soakRuns = old.mid(at);
        file.close();
    }
    // A file that cannot be opened for writing is skipped with no message; the printed lines
    // remain the only record.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QString text;
    text += "# Benchmark results\n\n";
    // The first arg call fills %1 to %3 with three strings, and the next two fill %4 and %5.
    text += QString("Written by `./run bench` on %1, database `%2`. Machine: %3, %4 cores, %5.\n\n")
                .arg(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm"), database,
                     QSysInfo::prettyProductName())
                .arg(QThread::idealThreadCount())
                .arg(QSysInfo::currentCpuArchitecture());
    text += "| case | time | limit | ratio | target | result | notes "
            "|\n|---|---|---|---|---|---|---|\n";
    // Each arg fills the lowest remaining marker, so the nine calls fill %1 to %9 in turn. %9
    // appears twice, putting the unit after both the time and the limit.
    for (const Result& r : results)
        text += QString("| %1 | %2 %9 | %3 %9 (%4) | %5 | ≤ %6 | %7 | %8 |\n")
                    .arg(r.name)
                    .arg(r.seconds, 0, 'f', 3)
                    .arg(r.limit, 0, 'f', 3)
                    .arg(r.limitText)
                    .arg(r.ratio, 0, 'f', 2)
                    .arg(r.maxRatio, 0, 'f', 2)
                    .arg(r.met() ? "met" : "**not met**")
                    .arg(r.extra)
                    .arg(r.unit);
    text += QString("\nPeak memory of the benchmark process: %1 MB.\n").arg(peakMemoryKb() / 1024);
    file.write((text + soakRuns).toUtf8());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    core::pinCNumbers(); // numbers printed here read the same everywhere
    QApplication::setQuitOnLastWindowClosed(false);
    // Example: "bench_bank bench - audit" uses database bench, writes no results file and runs
    // only the audit case.
    const QString database = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("bench");
    const QString resultsFile =
        argc > 2 && QByteArray(argv[2]) != "-" ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString group = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    // An empty group means every group runs.
    const auto runs = [&](const char* name) { return group.isEmpty() || group == name; };
    Config::instance().load();
    Config::instance().bpr.database = database;
    QTemporaryDir store; // a workstation of branch 101 of its own
    Config::instance().localStore = store.path();
    try {
        // The staging store for branch 101 is made in the temporary folder before start-up.
        staging::createStore("101");
        // Start-up and login are measured first; every later case needs the logged-in main window.
        startUpAndLogin("KABAG", "kabag123");
        // The excel group runs the transaction analysis too, because its save works on that grid;
        // the analysis group alone skips the save.
        if (runs("analysis") || runs("excel"))
            transactionAnalysis(runs("excel"));
        if (runs("daily"))
            dailyCases();
        if (runs("nominative"))
            nominativeCases();
        if (runs("audit"))
            auditTrail();
    } catch (const DataError& e) {
        std::fprintf(stderr, "bench_bank: %s\n", qPrintable(e.text()));
        return 1;
    }
    if (!resultsFile.isEmpty())
        writeResults(resultsFile, database);
    // The exit code stays 0 even when targets are missed; only this printed line tells.
    const bool allMet =
        std::all_of(results.begin(), results.end(), [](const Result& r) { return r.met(); });
    std::printf("peak memory %ld MB; %s\n", peakMemoryKb() / 1024,
                allMet ? "every target met" : "some targets NOT met");
    desk::destroyObjects();
    return 0;
}
