#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Where a passbook stopped (posisibuku): the last transaction printed on it and the next free
// line. Only a teller's confirmation that the lines came out right moves it.
namespace passbook {

struct State {
    // Moves so far; invalid while the passbook has no state (never printed here).
    QVariant runs;
    // The last transaction printed, and its time; NULL while none is.
    QVariant lastId;
    QVariant lastTime;
    int nextLine = 1;
    QString userId;
    QDateTime when;

    bool exists() const { return runs.isValid(); }
};

State readState(const QString& rekening);

// Moves the passbook's state on from `seen` to the last transaction printed and the next free
// line, and writes the trail row of the print, in one transaction. False, with nothing
// written, when another workstation has moved it since `seen` was read.
bool moveState(const QString& rekening, const State& seen, const QVariant& lastId, int nextLine,
               const QString& action, const QString& details);

} // namespace passbook
