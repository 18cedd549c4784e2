#include "data/audit.h"

#include "data/routines.h"

#include <cmath>

namespace audit {

void record(const QString& action, const QString& object, const QString& details) {
    routines::record(action, object, details);
}

QString amount(double value) {
    const double cents = std::round(value * 100);
    return std::fmod(cents, 100) == 0 ? QString::number(cents / 100, 'f', 0)
                                      : QString::number(cents / 100, 'f', 2);
}

} // namespace audit
