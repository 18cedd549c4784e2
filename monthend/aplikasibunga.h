#pragma once

#include <QString>

class Query;
class QWidget;

namespace monthend {

// "Aplikasi Bunga": writes each row of the nominative list (as it stands, not read again) into
// trantab as month-end transactions: the interest ("31"), the fee ("41") and the tax ("51"),
// each when its figure is not zero, stamped with the user ID. After the confirmation, and a
// second one when the month already has month-end rows, every row is written in one database
// transaction: a failure rolls all of them back and is raised to the caller's error box.
// A progress dialog over the given window counts the accounts done.
void applyInterest(Query& list, const QString& userId, QWidget* window);

} // namespace monthend
