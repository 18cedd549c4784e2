#include "accounts/passbook.h"

#include "accounts/escp2canvas.h"
#include "core/config.h"
#include "core/dataerror.h"
#include "core/formats.h"
#include "data/query.h"
#include "reports/printercanvas.h"

#include <QHash>
#include <QStringList>
#include <array>

namespace passbook {

namespace {

constexpr int linePitch = 33;
constexpr int firstCounter = 5;
constexpr int foldCounter = 19;
constexpr int afterFoldCounter = 22;
constexpr int lastCounter = 35;

using Align = PrinterCanvas::Align;

// The columns of a line; the ruler of the calibration page marks each one's edge with "|".
struct Column {
    int x;
    Align align;
    const char* ruler;
};
constexpr std::array<Column, 7> columns{{{10, Align::Left, ""},
                                         {75, Align::Left, "|tanggal"},
                                         {220, Align::Left, "|sandi"},
                                         {400, Align::Right, "debet|"},
                                         {565, Align::Right, "kredit|"},
                                         {720, Align::Right, "saldo|"},
                                         {740, Align::Left, "|petugas"}}};

// The line counter as the line print steps it.
class Counter {
  public:
    explicit Counter(int startLine) : m_counter(qint64(startLine) + 4) {}
    // Steps over the fold, and from past the page's last line to the first of a new page:
    // true when a new page begins.
    bool settle() {
        if (m_counter == foldCounter)
            m_counter = afterFoldCounter;
        if (m_counter <= lastCounter)
            return false;
        m_counter = firstCounter;
        return true;
    }
    void advance() { ++m_counter; }
    qint64 value() const { return m_counter; }
    qint64 line() const { return m_counter - 4; }

  private:
    qint64 m_counter;
};

// Where the layout's positions land on the canvas of a job begun: moved by the profile's
// offsets, the lines the profile's pitch apart, both converted into the canvas's dots.
class Placement {
  public:
    explicit Placement(const PrinterCanvas& canvas) {
        const PassbookPrinter& profile = Config::instance().passbook;
        const double dotsPerMm = canvas.resolution() / 25.4;
        m_left = qRound(profile.left * dotsPerMm);
        m_top = qRound(profile.top * dotsPerMm);
        m_pitch = profile.pitch > 0 ? qRound(profile.pitch * dotsPerMm) : linePitch;
    }
    int x(int layoutX) const { return m_left + layoutX; }
    int y(int layoutY) const { return m_top + layoutY; }
    int lineY(qint64 counter) const { return m_top + int(counter * m_pitch); }

  private:
    int m_left;
    int m_top;
    int m_pitch;
};

void printLine(PrinterCanvas& canvas, const Placement& at, qint64 counter,
               const std::array<QString, columns.size()>& texts) {
    for (size_t i = 0; i < columns.size(); ++i)
        canvas.text(at.x(columns[i].x), at.lineY(counter), texts[i], columns[i].align);
}

QString text(const Field& field) {
    return field.isNull() ? QString() : field.asString();
}

QString amount(const Field& field) {
    return field.isNull() ? QString() : core::formatFloat(QStringLiteral(",0"), field.asFloat());
}

QString day(const Field& field) {
    return field.isNull() ? QString() : field.asDateTime().toString(QStringLiteral("dd-MM-yyyy"));
}

} // namespace

int startLine(const QString& text) {
    bool ok = false;
    const int line = text.toInt(&ok);
    if (!ok)
        throw DataError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    // No card line is numbered below 0: such lines would print above the page, out of sight.
    if (line < 0)
        throw DataError(QStringLiteral("Nomor baris %1 tidak ada pada kartu").arg(line));
    return line;
}

int nextLine(int startLine, int rows) {
    Counter counter(startLine);
    for (int i = 0; i < rows; ++i) {
        counter.settle();
        counter.advance();
    }
    counter.settle();
    return int(counter.line());
}

void printLines(PrinterCanvas& canvas, Query& transactions, int startLine) {
    const int rows = transactions.recordCount();
    if (rows == 0)
        return;
    PrintJob job(canvas);
    const Placement at(canvas);
    Counter counter(startLine);
    // The job prints on its first page: a page is only ejected once it holds a line.
    bool pageHasLines = false;
    transactions.first();
    for (int i = 0; i < rows; ++i, transactions.next(), counter.advance()) {
        if (counter.settle() && pageHasLines) {
            canvas.newPage();
            pageHasLines = false;
        }
        printLine(
            canvas, at, counter.value(),
            {QString::number(counter.line()), day(transactions.fieldByName("tanggal")),
             text(transactions.fieldByName("sandi")), amount(transactions.fieldByName("debet")),
             amount(transactions.fieldByName("kredit")), amount(transactions.fieldByName("saldo")),
             text(transactions.fieldByName("petugasid"))});
        pageHasLines = true;
    }
    job.finish();
}

QString branchLabel(const QString& rekening) {
    static const QHash<QString, QString> labels{
        {"101", "KANTOR PUSAT"},   {"201", "Cabang Soreka"}, {"301", "Cabang Tambira"},
        {"401", "Cabang Gerunda"}, {"501", "Cabang Palinu"}, {"601", "Cabang Wairopa"},
        {"701", "Cabang Kedasi"},  {"801", "Cabang Marobo"}, {"901", "Cabang Bentiro"},
    };
    return labels.value(rekening.left(3));
}

void printCover(PrinterCanvas& canvas, const Query& account) {
    // Everything is read before the job begins: a closed dataset stops the print here.
    const QString rekening = text(account.fieldByName("rekening"));
    const QStringList lines{branchLabel(rekening), rekening, text(account.fieldByName("nama")),
                            text(account.fieldByName("alamat")),
                            text(account.fieldByName("nopengenal"))};
    PrintJob job(canvas);
    const Placement at(canvas);
    for (int i = 0; i < lines.size(); ++i)
        canvas.text(at.x(270), at.y(320 + 30 * i), lines[i], Align::Left);
    job.finish();
}

void printCalibration(PrinterCanvas& canvas) {
    PrintJob job(canvas);
    const Placement at(canvas);
    for (Counter counter(1); !counter.settle(); counter.advance()) {
        std::array<QString, columns.size()> texts;
        texts[0] = QString::number(counter.line());
        for (size_t i = 1; i < columns.size(); ++i)
            texts[i] = QLatin1String(columns[i].ruler);
        printLine(canvas, at, counter.value(), texts);
    }
    job.finish();
}

PrinterCanvas& printer() {
    if (PrinterCanvas::installed())
        return PrinterCanvas::instance();
    const PassbookPrinter& profile = Config::instance().passbook;
    if (!profile.unusable.isEmpty())
        throw DataError(profile.unusable + QStringLiteral(" (") + Config::instance().filesRead() +
                        QLatin1Char(')'));
    if (profile.language.isEmpty())
        return PrinterCanvas::instance();
    static Escp2Canvas raw;
    raw.setDevice(profile.device);
    return raw;
}

} // namespace passbook
