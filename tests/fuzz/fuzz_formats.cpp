// Display formats: any format text and any number give some text without crashing; the plain
// ",0" format always reads back as the rounded number. Any text typed as a date gives a valid
// date or none, and a date read back from its own form is the same date.
#include "core/formats.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool localeSet = [] {
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        return true;
    }();
    (void)localeSet;
    if (size < sizeof(double))
        return 0;
    double value;
    std::memcpy(&value, data, sizeof(double));
    const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data + sizeof(double)),
                                             static_cast<int>(size - sizeof(double)));
    (void)core::formatFloat(format, value);
    const QDateTime typed = core::parseTypedDateTime(format);
    if (typed.isValid() &&
        core::parseTypedDateTime(typed.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))) != typed)
        std::abort();
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        QString text = core::formatFloat(",0", value);
        text.remove('.');
        bool ok = false;
        const double back = text.toDouble(&ok);
        // std::round is exact: floor(x + 0.5) takes 0.49999999999999994 to 1.
        const double expected = std::round(value);
        if (!ok || (back != expected && !(back == 0 && expected == 0)))
            std::abort();
    }
    return 0;
}
