/*
 * Serves the time from the Clock last passed to install(), or from the system clock while none is;
 * core::now and core::today both read through instance().
 */
#include "core/clock.h"

namespace {
const Clock* installed = nullptr;
}

QDateTime Clock::now() const {
    return QDateTime::currentDateTime();
}

const Clock& Clock::instance() {
    static Clock real;
    return installed ? *installed : real;
}

void Clock::install(const Clock* clock) {
    installed = clock;
}

namespace core {
QDateTime now() {
    return Clock::instance().now();
}
QDate today() {
    return now().date();
}
} // namespace core
