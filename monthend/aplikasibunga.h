#pragma once

#include <QString>

class Query;
class QWidget;

namespace monthend {

// The server's month, "2026-12": the month the nominative view computes.
QString serverMonth();

// "Aplikasi Bunga": writes the figures of each row of the nominative list (as it stands, not
// read again) into trantab as month-end transactions: the interest ("31"), the fee ("41") and
// the tax ("51"), each when its figure is not zero, stamped with the user ID. The rows' balances
// chain from each account's balance at the moment of writing. Nothing is written when the list
// was read in another month than the server's (`listMonth`). After the confirmation, and a
// second one when the month already has month-end rows, every row is written in one database
// transaction that first claims the month: a failure rolls all of them back and is raised to
// the caller's error box. A progress dialog over the given window counts the accounts done.
void applyInterest(Query& list, const QString& listMonth, const QString& userId, QWidget* window);

} // namespace monthend
