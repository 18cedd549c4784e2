#pragma once

#include <QString>

class LocalTable;

namespace monthend {

// The Form 5 summaries in the scratch dataset qrytmp1, opened: per account group, owner group
// and interest rate, the number of accounts (jumlah) and their balance (saldo), read from the
// nominative view. Bank-wide for "Form5"; one branch for "Form5C", its code bound to the
// statement rather than written into it.
void openForm5();
void openForm5C(const QString& branch);

// The main window's month-end print commands. "Form5" and "Form5C" rewrite form5.db (the main
// window's handle) with the summaries of the bank or of the login context's branch and have
// the report engine show them; "Daftar Pembayaran Pajak" only shows its report, which reads
// its own source.
void Form5Execute(LocalTable& tbform5);
void Form5CExecute(LocalTable& tbform5);
void DaftarPembayaranPajak1Click();

} // namespace monthend
