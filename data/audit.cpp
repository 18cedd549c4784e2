#include "data/audit.h"

#include "core/dataerror.h"
#include "data/routines.h"

#include <cmath>

namespace audit {

namespace {

// What the user has in hand once an action is done, whatever became of its trail row.
QString doneText(const QString& action) {
    if (action == coverPrint)
        return QStringLiteral("Sampul buku sudah dicetak");
    if (action == reportPrint)
        return QStringLiteral("Laporan sudah dicetak");
    if (action == reportPdf)
        return QStringLiteral("PDF sudah disimpan");
    if (action == excel)
        return QStringLiteral("Berkas Excel sudah disimpan");
    return QStringLiteral("Perintah %1 sudah dijalankan").arg(action);
}

} // namespace

void record(const QString& action, const QString& object, const QString& details) {
    try {
        routines::record(action, object, details);
    } catch (const DataError& e) {
        // The pages are printed or the file written: an error alone would read as if nothing
        // happened, and the user would do it again.
        throw DataError(QStringLiteral("%1, tetapi tidak dapat dicatat di jejak audit: %2")
                            .arg(doneText(action), e.text()),
                        e.code());
    }
}

QString amount(double value) {
    const double cents = std::round(value * 100);
    return std::fmod(cents, 100) == 0 ? QString::number(cents / 100, 'f', 0)
                                      : QString::number(cents / 100, 'f', 2);
}

} // namespace audit
