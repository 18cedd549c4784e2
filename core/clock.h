#pragma once

#include <QDate>
#include <QDateTime>

// The workstation's date and time; tests fix them.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;

    static const Clock& instance();
    static void install(const Clock* clock);
};

namespace core {
QDateTime now();
QDate today();
} // namespace core
