#pragma once

#include <QString>

class PrinterCanvas;
class Query;

// The paper passbook card: transaction lines and the cover, printed as texts at fixed device
// positions. A line counter gives a line's place: the line prints at y = counter x 33 and
// carries the number counter - 4. A page holds counters 5 to 18 and 22 to 35 (lines 1 to 14
// and 18 to 31); the fold steps from 19 to 22, and after 35 a new page starts at 5.
// The workstation's [printer] profile moves every position by its offsets and may set another
// line pitch.
namespace passbook {

// The card line typed by the user, as a whole number; anything else is a conversion error, and
// a negative number is refused.
int startLine(const QString& text);

// The line on which the next print goes on after `rows` lines from `startLine`: over the fold,
// and to line 1 of the next page after the page's last line.
int nextLine(int startLine, int rows);

// Prints every row of the transactions from the first, in one job, the first row on card line
// `startLine`. A NULL value prints as empty text.
void printLines(PrinterCanvas& canvas, Query& transactions, int startLine);

// The cover's first line: the branch named by the first three characters of the account
// number; empty for a prefix of no branch.
QString branchLabel(const QString& rekening);

// Prints the cover of the current account row (rekening, nama, alamat, nopengenal).
void printCover(PrinterCanvas& canvas, const Query& account);

// A page with every line position of a card page and the start (or, for the amounts, the end)
// of every column, to align the printer with the card.
void printCalibration(PrinterCanvas& canvas);

// The passbook printer of this workstation: the raw device or queue that [printer] passbook=
// names, else the graphical printer.
PrinterCanvas& printer();

} // namespace passbook
