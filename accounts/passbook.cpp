#include "accounts/passbook.h"

#include "core/dataerror.h"
#include "core/formats.h"
#include "data/query.h"
#include "reports/printercanvas.h"

#include <QHash>
#include <QStringList>

namespace passbook {

namespace {

constexpr int linePitch = 33;
constexpr int firstCounter = 5;
constexpr int foldCounter = 19;
constexpr int afterFoldCounter = 22;
constexpr int lastCounter = 35;

using Align = PrinterCanvas::Align;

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

void printLines(PrinterCanvas& canvas, Query& transactions, int startLine) {
    const int rows = transactions.recordCount();
    if (rows == 0)
        return;
    PrintJob job(canvas);
    qint64 counter = qint64(startLine) + 4;
    // The job prints on its first page: a page is only ejected once it holds a line.
    bool pageHasLines = false;
    transactions.first();
    for (int i = 0; i < rows; ++i, transactions.next(), ++counter) {
        if (counter == foldCounter)
            counter = afterFoldCounter;
        if (counter > lastCounter) {
            if (pageHasLines)
                canvas.newPage();
            pageHasLines = false;
            counter = firstCounter;
        }
        const int y = int(counter * linePitch);
        canvas.text(10, y, QString::number(counter - 4), Align::Left);
        canvas.text(75, y, day(transactions.fieldByName("tanggal")), Align::Left);
        canvas.text(220, y, text(transactions.fieldByName("sandi")), Align::Left);
        canvas.text(400, y, amount(transactions.fieldByName("debet")), Align::Right);
        canvas.text(565, y, amount(transactions.fieldByName("kredit")), Align::Right);
        canvas.text(720, y, amount(transactions.fieldByName("saldo")), Align::Right);
        canvas.text(740, y, text(transactions.fieldByName("petugasid")), Align::Left);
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
    for (int i = 0; i < lines.size(); ++i)
        canvas.text(270, 320 + 30 * i, lines[i], Align::Left);
    job.finish();
}

} // namespace passbook
