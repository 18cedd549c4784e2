#pragma once

#include <QString>

// What the program tells the bank's IT staff: lines in the systemd journal (identifier
// "tabungan"), or on standard error where no journal runs (a plain terminal, CI). Never a
// password or the workstation file's secret.
namespace journal {

// The program's version, as the build gives it.
const char* version();

// True when the lines go to the journal.
bool available();

// Start, the files read, the server connected, an accepted login.
void info(const QString& text);
// Outcomes the staff look for: a refused login, a month-end, a posting.
void notice(const QString& text);
// An error box's text, with the server's error number when the server raised it.
void error(const QString& text, int serverCode = 0);

} // namespace journal
