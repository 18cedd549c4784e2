// Month-end and the daily posting at bank scale, each case against its limit in the same run:
//   refresh   qnomiK opened (the view into the dataset, with saldo_akhir)
//             against the same statement through the mariadb client to /dev/null, at most 1.3x
//   aplikasi  "Aplikasi Bunga" over that list: the server's routine computes the rows from the
//             view and writes them in one transaction; against the server's own statements
//             that do the same (the view's rows into a temporary table, then one
//             INSERT ... SELECT into trantab: its trigger updates tabungan, which the view
//             reads, so no one statement can do both), at most 1.2x
//   posting   "Posting Transaksi" of the recap of the busiest day of the busiest branch, until
//             "Proses Posting Berhasil": the server's routine computes the recap's lines,
//             compares them with the lines on the screen and writes them into harian, at most
//             0.3 s
// Writes into the database and takes its rows out again afterwards, and lets the server purge
// them before the next case. The limit's tables and the clean-up need more than the
// workstation account may do: they run as root over the server's socket, as the tests set up
// their databases.
//
//   QT_QPA_PLATFORM=offscreen TABUNGAN_CONFIG=var/tabungan.ini build/bench/bench_monthend
//       [DATABASE [RUNS]]     (default: the configured database, best of 5 runs)

#include "bench/benchsupport.h"
#include "core/config.h"
#include "core/dialogs.h"
#include "core/formats.h"
#include "daily/urekaptab.h"
#include "data/connection.h"
#include "data/routines.h"
#include "data/uDm.h"
#include "monthend/aplikasibunga.h"
#include "tests/support/fakes.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>

namespace {

// Every question answered Yes; an error ends the benchmark. `told` runs at each message.
class YesDialogs : public Dialogs {
  public:
    std::function<void()> told;
    void message(const QString&) override {
        if (told)
            told();
    }
    bool confirm(const QString&) override { return true; }
    void error(const QString& text) override { throw std::runtime_error(text.toStdString()); }
};

QSqlDatabase admin;

void exec(const QString& sql) {
    QSqlQuery q(admin);
    if (!q.exec(sql))
        throw std::runtime_error((q.lastError().text() + " in: " + sql).toStdString());
}

qint64 scalar(const QString& sql) {
    QSqlQuery q(admin);
    if (!q.exec(sql) || !q.next())
        throw std::runtime_error((q.lastError().text() + " in: " + sql).toStdString());
    return q.value(0).toLongLong();
}

double seconds(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e9;
}

// The statement through the mariadb client, rows thrown away.
void mariadbClient(const QString& sql) {
    const DatabaseAlias& a = Config::instance().bpr;
    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start("mariadb", mariadbClientArgs(a) + QStringList{"--quick", a.database, "-e", sql});
    if (!client.waitForFinished(-1) || client.exitCode() != 0)
        throw std::runtime_error("mariadb client failed");
}

// Each case starts on a server that has finished purging the rows the case before deleted:
// else the purge threads, on the same two cores, slow whichever case follows a clean-up.
void settle() {
    QElapsedTimer waited;
    waited.start();
    while (scalar("SELECT count FROM information_schema.INNODB_METRICS "
                  "WHERE name = 'trx_rseg_history_len'") > 0 &&
           waited.elapsed() < 60000)
        QThread::msleep(100);
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void line(const char* name, double ours, double limit, double ratio, const char* what) {
    std::printf("%-9s %8.3f s  limit %8.3f s (%s)  ratio %.2f of %.1f  %s  peak %ld MB\n", name,
                ours, limit, what, ours / limit, ratio, ours / limit <= ratio ? "met" : "NOT MET",
                peakKb() / 1024);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    core::pinCNumbers(); // numbers printed here read the same everywhere
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    YesDialogs dialogs;
    Dialogs::install(&dialogs);
    Config::instance().load();
    if (argc > 1)
        Config::instance().bpr.database = QString::fromLocal8Bit(argv[1]);
    Tdm module;
    dm = &module;
    // The staff member logged in, as the main window would hold it.
    FakeLoginContext context("KABAG", "101");
    try {
        admin = TestDb::addConnection("bench-admin", TestDb::admin(Config::instance().bpr));
        if (!admin.open())
            throw std::runtime_error(admin.lastError().text().toStdString());
        Query& list = *dm->qnomiK;
        double refresh = 1e9, client = 1e9;
        for (int i = 0; i < runs; ++i) {
            client = std::min(client, seconds([] { mariadbClient("select * from vnomitab "); }));
            refresh = std::min(refresh, seconds([&] {
                                   list.close();
                                   list.open();
                               }));
        }
        std::printf("%d accounts in the list\n", list.recordCount());
        line("refresh", refresh, client, 1.3, "mariadb client");

        // The month-end as the server's own statements, in one transaction: the rows from the
        // view with each account's balance, then into trantab in account order.
        exec("CREATE TEMPORARY TABLE bench_saldo AS SELECT Id, saldo FROM tabungan");
        const qint64 lastId = scalar("SELECT COALESCE(MAX(id), 0) FROM trantab");
        const QString restore = "UPDATE tabungan t JOIN bench_saldo s ON s.Id = t.Id "
                                "SET t.saldo = s.saldo WHERE t.saldo <> s.saldo";
        const QStringList serverSide{
            "START TRANSACTION",
            "CREATE OR REPLACE TEMPORARY TABLE bench_rows (rekening VARCHAR(30) NOT NULL, "
            "sandi CHAR(2) NOT NULL, cabang VARCHAR(10), debet DECIMAL(60,0), "
            "kredit DECIMAL(60,0), saldo DECIMAL(60,2), PRIMARY KEY (rekening, sandi))",
            "INSERT INTO bench_rows SELECT n.rekening, k.sandi, n.cabang, "
            "CASE k.sandi WHEN '41' THEN n.adm WHEN '51' THEN n.pajak ELSE 0 END, "
            "IF(k.sandi = '31', n.bunga, 0), n.saldo + n.bunga - IF(k.sandi = '31', 0, n.adm) - "
            "IF(k.sandi = '51', n.pajak, 0) FROM (SELECT v.cabang, v.rekening, t.saldo, "
            "ROUND(v.bunga) AS bunga, ROUND(v.adm) AS adm, ROUND(v.Pajak) AS pajak, "
            "v.bunga <> 0 AS b, v.adm <> 0 AS a, v.Pajak <> 0 AS p FROM vnomitab v "
            "JOIN tabungan t ON t.rekening = v.rekening) n JOIN (SELECT '31' AS sandi UNION ALL "
            "SELECT '41' UNION ALL SELECT '51') k ON (k.sandi = '31' AND n.b) OR "
            "(k.sandi = '41' AND n.a) OR (k.sandi = '51' AND n.p)",
            "INSERT INTO trantab (cabang, rekening, sandi, debet, kredit, saldo, sumberdana, "
            "petugasid) SELECT cabang, rekening, sandi, debet, kredit, saldo, "
            "'Proses Akhir Bulan', 'KABAG' FROM bench_rows ORDER BY rekening, sandi",
            "COMMIT"};
        // The routine works for the staff member logged in on the program's connection.
        QSqlQuery staff(admin);
        if (!staff.exec("SELECT password FROM petugas WHERE petugasid = 'KABAG'") || !staff.next())
            throw std::runtime_error("no staff member KABAG in the bank");
        routines::login("KABAG", staff.value(0).toString(), "101");
        double server = 1e9, ours = 1e9, oursCpu = 0;
        qint64 rows = 0;
        for (int i = 0; i < runs; ++i) {
            settle();
            server = std::min(server, seconds([&] {
                                  for (const QString& statement : serverSide)
                                      exec(statement);
                              }));
            rows = scalar(QString("SELECT COUNT(*) FROM trantab WHERE id > %1").arg(lastId));
            exec(QString("DELETE FROM trantab WHERE id > %1").arg(lastId));
            exec(restore);
            settle();
            const double cpu = cpuSeconds();
            const double wall = seconds(
                [&] { monthend::applyInterest(list, monthend::serverMonth(), "KABAG", nullptr); });
            if (wall < ours) {
                ours = wall;
                oursCpu = cpuSeconds() - cpu;
            }
            if (scalar(QString("SELECT COUNT(*) FROM trantab WHERE id > %1").arg(lastId)) != rows)
                throw std::runtime_error("the two ways wrote different numbers of rows");
            exec(QString("DELETE FROM trantab WHERE id > %1").arg(lastId));
            exec(restore);
        }
        std::printf("%lld rows written; the client spent %.3f s of processor time on them\n", rows,
                    oursCpu);
        line("aplikasi", ours, server, 1.2, "INSERT ... SELECT");

        // The recap of the day with the most transactions of one branch, on the screen, then
        // posted: the routine reads the day's transactions again to compute the lines.
        QSqlQuery busiest(admin);
        if (!busiest.exec("SELECT cabang, DATE_FORMAT(tanggal, '%Y-%m-%d') AS hari, COUNT(*) "
                          "FROM trantab GROUP BY cabang, hari ORDER BY COUNT(*) DESC LIMIT 1") ||
            !busiest.next())
            throw std::runtime_error("no transactions in the bank");
        const QString branch = busiest.value(0).toString();
        const QString day = busiest.value(1).toString();
        context.setBranch(branch);
        routines::overrideBranch(branch);
        Tfrmrekaptab recap;
        Query& lines = *dm->qRT;
        const qint64 lastLine = scalar("SELECT COALESCE(MAX(id), 0) FROM harian");
        double posting = 1e9;
        int posted = 0;
        for (int i = 0; i < runs; ++i) {
            // On the screen first; the window shows today's recap again after a posting.
            lines.close();
            lines.prepare();
            lines.setParam("p0", day);
            lines.setParam("p1", branch);
            lines.open();
            posted = lines.recordCount();
            settle();
            // Until the officer is told it is posted; the recap read again afterwards is the
            // recap's own refresh.
            QElapsedTimer timer;
            double tookUntilTold = 0;
            dialogs.told = [&] { tookUntilTold = timer.nsecsElapsed() / 1e9; };
            timer.start();
            recap.post(branch, day);
            dialogs.told = nullptr;
            if (tookUntilTold == 0)
                throw std::runtime_error("the posting said nothing");
            posting = std::min(posting, tookUntilTold);
            if (scalar(QString("SELECT COUNT(*) FROM harian WHERE id > %1").arg(lastLine)) !=
                posted)
                throw std::runtime_error("the posting wrote other lines than the recap's");
            exec(QString("DELETE FROM harian WHERE id > %1").arg(lastLine));
        }
        std::printf("branch %s, %s: %lld transactions, %d recap lines posted\n", qPrintable(branch),
                    qPrintable(day), busiest.value(2).toLongLong(), posted);
        line("posting", posting, 0.3, 1.0, "fixed");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_monthend: %s\n", e.what());
        return 1;
    }
    return 0;
}
