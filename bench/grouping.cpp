// Grouping the transaction analysis grid at bank size: two million transactions grouped by
// branch, then by transaction code, with the grid's seven group summaries and its footer
// totals, against the limit of half a second.
//
//   bench_grouping [rows]      (default 2000000)

#include "widgets/grouping.h"
#include "bench/benchsupport.h"
#include "core/formats.h"
#include "data/column.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Deterministic 64-bit generator: each call advances the state by a fixed step and scrambles it
// with xor-shifts and multiplies, so one seed always yields the same transactions and every run
// times the same data.
struct Rng {
    quint64 state;
    quint64 next() {
        quint64 z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Reduces a draw modulo n to 0..n-1; below(9) gives 0 to 8.
    int below(int n) { return static_cast<int>(next() % static_cast<quint64>(n)); }
};

// The columns of qryadt, filled the way a bank's transactions look.
std::vector<std::unique_ptr<Column>> transactions(int rows) {
    const QList<FieldDef> defs{
        {"Cabang", FieldType::Text, 3},       {"tanggal", FieldType::DateTime},
        {"rekening", FieldType::Text, 30},    {"sandi", FieldType::Text, 3},
        {"debet", FieldType::Float},          {"kredit", FieldType::Float},
        {"saldo", FieldType::Float},          {"SumberDana", FieldType::Text, 11},
        {"petugasid", FieldType::Text, 10},   {"Otorisasi", FieldType::Text, 11},
        {"TglOtorisasi", FieldType::Text, 25}};
    std::vector<std::unique_ptr<Column>> columns;
    for (const FieldDef& def : defs) {
        columns.push_back(std::make_unique<Column>(def));
        // Reserved up front so two million appends don't regrow the columns.
        columns.back()->reserve(rows);
    }
    const char* const sandi[] = {"01", "02", "31", "41", "51"};
    // The weights sum to 100 and line up with sandi, so "01" falls on about 40% of rows and "51"
    // on about 8%.
    const int weights[] = {40, 35, 9, 8, 8};
    const char* const sources[] = {"TUNAI", "TRANSFER", "PINDAHBUKU", "Proses Akhir Bulan"};
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    Rng rng{20240101};
    for (int r = 0; r < rows; ++r) {
        // Branches 1 to 9 give Cabang 101 to 901; branch 1 with account 42 yields rekening
        // 1010000042.
        const int branch = 1 + rng.below(9);
        const int account = rng.below(100000);
        int pick = rng.below(100);
        int code = 0;
        // Walks the weights: pick 80 loses 40 (code 1), then 35 (code 2), leaving 5, which is
        // below 9, so code 2 and sandi "31".
        while (pick >= weights[code])
            pick -= weights[code++];
        // Whole thousands from 1,000 to 5,000,000.
        const double amount = 1000.0 * (1 + rng.below(5000));
        // Codes 02, 41 and 51 withdraw (debet) and 01 and 31 deposit (kredit); the other column
        // gets 0.
        const bool out = code == 1 || code == 3 || code == 4;
        columns[0]->append(QString::number(branch * 100 + 1));
        columns[1]->append(start.addSecs(static_cast<qint64>(r) * 12));
        columns[2]->append(
            QStringLiteral("%1%2").arg(branch * 100 + 1).arg(account, 7, 10, QChar('0')));
        columns[3]->append(QString::fromLatin1(sandi[code]));
        columns[4]->append(out ? amount : 0.0);
        columns[5]->append(out ? 0.0 : amount);
        columns[6]->append(1000.0 * rng.below(50000));
        // Codes 31, 41 and 51 all carry the month-end source; 01 and 02 draw one of the first
        // three.
        columns[7]->append(QString::fromLatin1(sources[code >= 2 ? 3 : rng.below(3)]));
        columns[8]->append(QStringLiteral("TL%1").arg(branch * 100 + 1));
        // About one row in ten is left unauthorised (null Otorisasi); TglOtorisasi is null on
        // every row.
        if (rng.below(10) == 0)
            columns[9]->appendNull();
        else
            columns[9]->append(QStringLiteral("SPV%1").arg(branch * 100 + 1));
        columns[10]->appendNull();
    }
    return columns;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    core::pinCNumbers(); // numbers printed here read the same everywhere
    // Any formatting through the default QLocale from here on uses Indonesian conventions.
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    // atoi takes the row count from the first argument; without one, two million.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 2000000;
    const double limit = 0.5;

    // The data is built once, outside the timed runs.
    const auto columns = transactions(rows);
    const Column& cabang = *columns[0];
    const Column& sandi = *columns[3];
    const Column& debet = *columns[4];
    const Column& kredit = *columns[5];
    const Column& saldo = *columns[6];

    // The transaction analysis grid's group summaries, measured columns debet (0), kredit (1),
    // and its footer's saldo (2).
    const std::vector<std::pair<SummaryItem, int>> summaries{
        {{SummaryKind::Sum, "debet", "Total Penarikan : Rp ,0"}, 0},
        {{SummaryKind::Sum, "kredit", "Total Penyetoran  : Rp ,0"}, 1},
        {{SummaryKind::Count, "rekening", "Jumlah Transaksi : ,0"}, -1},
        {{SummaryKind::Maximum, "debet", "MAX Penarikan : Rp ,0"}, 0},
        {{SummaryKind::Maximum, "kredit", "MAX Penyetoran : Rp ,0"}, 1},
        {{SummaryKind::Average, "debet", "AVG Penarikan : Rp ,0"}, 0},
        {{SummaryKind::Average, "kredit", "AVG Penyetoran : Rp ,0"}, 1}};

    std::vector<double> seconds;
    QString sample;
    // Five timed runs, each building the grouping and all its summary texts from scratch.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Rebuilt every run because Grouping takes the row list by move.
        std::vector<int> all(rows);
        for (int r = 0; r < rows; ++r)
            all[r] = r;
        // Rows are grouped by Cabang, then sandi; the measures are passed in the order debet,
        // kredit, saldo, which gives the 0, 1 and 2 the summary list refers to, and the count
        // takes -1.
        const Grouping grouping(std::move(all), {{&cabang, false}, {&sandi, false}},
                                {&debet, &kredit, &saldo}, 0);
        // Every group row's summaries, as the grid shows them.
        for (int node = 1; node < grouping.nodeCount(); ++node) {
            QStringList parts;
            for (const auto& [item, measure] : summaries)
                parts << summaryText(item, summaryValue(grouping, node, item.kind, measure));
            // The root's first child has its texts kept as the printed sample.
            if (node == grouping.root().children.front())
                sample = parts.join(", ");
        }
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    // With five sorted runs, index 2 is the median and seconds.front() the best.
    const double median = seconds[seconds.size() / 2];
    std::printf("grouping %d transactions by Cabang, sandi, 7 summaries: median %.3f s, best "
                "%.3f s, limit %.1f s, ratio %.2f, peak memory %ld MB: %s\n",
                rows, median, seconds.front(), limit, median / limit, peakMemoryKb() / 1024,
                median <= limit ? "met" : "NOT MET");
    std::printf("first group: %s\n", qPrintable(sample));
    // Exit status 1 tells the caller the median missed the limit.
    return median <= limit ? 0 : 1;
}
