#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Number and date texts as the workstation's regional settings and the program-wide date
// settings make them. One place, so every window and report writes amounts alike.
namespace core {

// Display formats such as ",0", ",0;(,0)" and "Rp ,0": "0" a digit, "#" an optional digit,
// "." the decimal point, "," asks for thousands separators, other characters print as they
// stand; ";" separates the positive, negative and zero sections. Halves round away from zero.
QString formatFloat(const QString& format, double value);

// The workstation's currency format, for currency fields without a display format.
QString formatCurrency(double value);

// The same formats as a spreadsheet's number format ("#,##0.00", "\"Rp \"#,##0"): the
// spreadsheet program shows the number as the grid does, with the user's separators.
// `whole`: for a value the format shows without decimals ("0.##" of 5): a spreadsheet would
// still show the decimal point after it, so the optional decimals are left out.
QString spreadsheetFormat(const QString& displayFormat, bool whole = false);
// The optional decimals of the format ("0.##": 2), after which the value may show none; 0
// when the format has fixed decimals or none.
int optionalDecimals(const QString& displayFormat);
QString spreadsheetCurrencyFormat();
// The short date (and with the time) of the program-wide date settings.
QString spreadsheetDateFormat(bool withTime);

// A floating-point number as plain decimal text (no grouping, up to 15 significant digits),
// with the workstation's decimal separator.
QString floatToStr(double value);

// A number typed by a user, in the server's notation.
struct TypedNumber {
    QString text;            // e.g. "-1250000.75"; empty when the typed text is not a number
    int integerDigits = 0;   // before the point, leading zeros left out
    int decimals = 0;        // after the point as typed: "4,50" has two
    bool dotAsPoint = false; // a lone dot was read as the decimal point (see below)
};

// Reads a number in the regional notation ("1.250.000,75", "4,5" under id_ID) or in the
// server's ("4.5", as the program always took it). Where the regional point is a comma and the
// text has none, dots are the server's: a lone dot is the decimal point ("4.5", "4.500" is
// 4.5), and only several dots ("1.250.000") group thousands. In a column of whole numbers
// (`wholeNumbers`) a lone dot followed by exactly three digits groups thousands too ("500.000"),
// as nobody types a decimal point there. Grouped digits come in threes; a leading "-" or "+"
// and blanks around the number are taken.
TypedNumber parseTypedNumber(const QString& typed, bool wholeNumbers);

// QApplication takes the C library's number conversions from the user's locale, where the
// decimal separator is a comma: a library below us that reads "4.5" with strtod would get 4,
// and printf would write "1,5". Called right after the application object is made; numbers
// shown and typed still go through QLocale, which keeps the regional settings.
void pinCNumbers();

// Rounds to the nearest whole number, halves to the even neighbour (2.5 gives 2).
qint64 roundHalfEven(double value);

// Program-wide date settings: the separator that stands for "/" in the short date format.
struct DateSettings {
    QChar separator;
    QString shortFormat; // letters d, m, y and "/" for the separator, e.g. "dd/mm/yyyy"

    static DateSettings& instance();
    // What the daily reports and the recap set and never restore: dates read "yyyy-mm-dd".
    static void useDayKeyFormat();
    // Back to the workstation's regional settings (start-up, tests).
    static void resetToLocale();
};

QString formatShortDate(const QDate& date);
// Date and time: the short date, then the long time unless it is midnight.
QString dateTimeToStr(const QDateTime& value);
// The clock pane: the long date followed by the long time.
QString longDateTime(const QDateTime& value);

// A date as users type it, whatever the short date format shows today: 13/12/2026,
// 13-12-2026, 13.12.2026, 13/12/26, 13/12 (this year) or 2026-12-13; invalid when the text is
// none of these, or no day of the calendar. A date and time also takes a time after the date
// (09:30 or 09:30:15); without one it is the day's start.
QDate parseTypedDate(const QString& text);
QDateTime parseTypedDateTime(const QString& text);
// What to type instead, for a message about a date that could not be read.
QString typedDateHint();

} // namespace core
