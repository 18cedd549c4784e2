#pragma once

#include <QString>

class LocalTable;

// The three daily transaction reports of the main window. Each reads today's transactions,
// rewrites tran.db (the main window's handle) and has the report engine show its report;
// none has a window of its own or says anything on success.
namespace daily {

// Today as the day key "yyyy-mm-dd" that the daily statements compare with LEFT(tanggal,10),
// made in one of two ways. The date-format way formats today with the program-wide short date
// format, which the caller has first set with DateSettings::useDayKeyFormat() (it stays so for
// the rest of the run); the parts way joins year, month and day and leaves the settings alone.
QString dayKeyFromDateFormat();
QString dayKeyFromParts();

// "Detail Transaksi Harian": the transactions booked at the working branch.
void MenuItem2Click(LocalTable& tbtran);
// "Detail Transaksi Harian Konsolidasi": the transactions of all branches.
void MenuItem7Click(LocalTable& tbtran);
// "Transaksi Antar Cabang Harian": transactions on accounts of the branch's customers booked
// at a branch other than the account's own.
void tacExecute(LocalTable& tbtran);

} // namespace daily
