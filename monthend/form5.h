#pragma once

#include <QString>

namespace monthend {

// The Form 5 summaries in the scratch dataset qrytmp1, opened: per account group, owner group
// and interest rate, the number of accounts (jumlah) and their balance (saldo), read from the
// nominative view. Bank-wide for "Form5"; one branch for "Form5C", its code bound to the
// statement rather than written into it.
void openForm5();
void openForm5C(const QString& branch);

} // namespace monthend
