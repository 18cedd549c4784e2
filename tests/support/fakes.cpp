/*
 * Filters the recorded boxes by kind, keeping their shown order.
 */
#include "tests/support/fakes.h"

QStringList RecordingDialogs::texts(const QString& kind) const {
    QStringList out;
    for (const Shown& s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}
