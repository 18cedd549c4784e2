/*
 * Formats numbers with display formats such as ",0.00" or ";"-separated sections, and turns those
 * formats into spreadsheet number formats, reads numbers and dates as users type them, and writes
 * dates in the program-wide short format. A display format is split at semicolons outside quotes,
 * and each section is parsed into a Section; render then writes a magnitude through it with the
 * locale's separators. The one piece of shared state is the DateSettings instance: useDayKeyFormat
 * overwrites it, resetToLocale rebuilds it, and formatShortDate and spreadsheetDateFormat read it
 * on every call.
 */
#include "core/formats.h"

#include "core/clock.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <clocale>
#include <cmath>

namespace core {

namespace {

// One section of a display format: minIntDigits counts the "0"s before the point, minDecimals the
// "0"s after it, and maxDecimals the "0"s and "#"s after it; maxDecimals -1 marks a section with
// no placeholder at all.
struct Section {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Semicolons inside quotes stay in their section, and the quotes are kept for parseSection to
// strip; a format without ";" gives one section, an empty format one empty section.
QStringList splitSections(const QString& format) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            current += c;
        } else if (c == ';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

bool isPlaceholder(QChar c) {
    return c == '0' || c == '#';
}

// Example "Rp ,0.00": first is 3 (the comma) and last is 7, so prefix "Rp ", suffix empty,
// grouping on, minIntDigits 1, minDecimals 2, maxDecimals 2. A "#" before the point only widens
// first and last.
Section parseSection(const QString& text) {
    Section s;
    // The number runs from the first format character to the last digit placeholder;
    // literals before and after it (quoted or not) print as they stand.
    int first = -1;
    int last = -1;
    QChar quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (isPlaceholder(c) || c == ',' || c == '.') {
            if (first < 0)
                first = i;
            if (isPlaceholder(c))
                last = i;
        }
    }
    // Quote characters are dropped and what they enclose is kept.
    auto literal = [](const QString& part) {
        QString out;
        QChar q;
        for (QChar c : part) {
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    out += c;
            } else if (c == '\'' || c == '"') {
                q = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    // A section without a digit placeholder prints as its literal text alone, such as a zero
    // section "-".
    if (first < 0 || last < 0) {
        s.prefix = literal(text);
        s.maxDecimals = -1; // no number at all
        return s;
    }
    s.prefix = literal(text.left(first));
    s.suffix = literal(text.mid(last + 1));
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = text[i];
        if (c == ',')
            s.grouping = true;
        else if (c == '.')
            afterPoint = true;
        else if (c == '0') {
            if (afterPoint) {
                ++s.minDecimals;
                ++s.maxDecimals;
            } else {
                ++s.minIntDigits;
            }
        } else if (c == '#' && afterPoint) {
            ++s.maxDecimals;
        }
    }
    return s;
}

// Rounds magnitude times 10^maxDecimals half up, which is away from zero since magnitude is never
// negative. Example ",0.##" of 1234.5: the digits are "123450", giving "1234" and "50"; the
// optional "0" is chopped to "5", and the result is "1.234,5" under a locale with "." grouping and
// a "," point.
QString render(const Section& s, double magnitude) {
    if (s.maxDecimals < 0)
        return s.prefix;
    const QLocale locale;
    const long double scale = std::pow(10.0L, s.maxDecimals);
    const long double scaled = std::floor(static_cast<long double>(magnitude) * scale + 0.5L);
    QString digits = QString::number(static_cast<double>(scaled), 'f', 0);
    // Pads so at least one integer digit remains: 0.05 with two decimals gives "5", then "005",
    // which splits into "0" and "05".
    while (digits.size() <= s.maxDecimals)
        digits.prepend('0');
    QString intPart = digits.left(digits.size() - s.maxDecimals);
    QString decPart = digits.right(s.maxDecimals);
    while (decPart.size() > s.minDecimals && decPart.endsWith('0'))
        decPart.chop(1);
    // Leading zeros beyond what the format asks for go.
    while (intPart.size() > 1 && intPart.startsWith('0') && intPart.size() > s.minIntDigits)
        intPart.remove(0, 1);
    // With no "0" before the point, a lone zero goes, so "#.00" of 0.5 shows the point and "50".
    if (intPart == "0" && s.minIntDigits == 0)
        intPart.clear();
    // Inserts from the right, so earlier positions stay valid: "1234567" becomes "1234.567" and
    // then "1.234.567".
    if (s.grouping) {
        const QString sep = locale.groupSeparator();
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, sep);
    }
    QString number = intPart;
    if (!decPart.isEmpty())
        number += locale.decimalPoint() + decPart;
    // When both parts are empty ("#" of 0.3), a bare "0" is shown.
    if (number.isEmpty())
        number = "0";
    return s.prefix + number + s.suffix;
}

// Rounds as render does, with no decimals for a section without a number, so -0.004 under "0.00"
// shows no minus sign.
bool roundsToZero(const Section& s, double magnitude) {
    const int decimals = std::max(0, s.maxDecimals);
    return std::floor(static_cast<long double>(magnitude) * std::pow(10.0L, decimals) + 0.5L) == 0;
}

} // namespace

// Only an exact 0.0 takes the zero section, so 0.001 under "0;-0;nil" renders "0" through the
// positive section.
QString formatFloat(const QString& format, double value) {
    if (std::isnan(value) || std::isinf(value))
        return QLocale().toString(value);
    const QStringList sections = splitSections(format);
    const Section positive = parseSection(sections.value(0));
    const double magnitude = std::fabs(value);
    if (value == 0.0 && sections.size() >= 3 && !sections[2].isEmpty())
        return render(parseSection(sections[2]), 0.0);
    // A negative section renders the magnitude, so it must carry its own sign, such as "(0)".
    // Without one, the locale's minus precedes even the prefix: "Rp ,0" of -5 gives "-Rp 5".
    if (value < 0.0 && !roundsToZero(positive, magnitude)) {
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return render(parseSection(sections[1]), magnitude);
        return QLocale().negativeSign() + render(positive, magnitude);
    }
    return render(positive, magnitude);
}

namespace {

// A literal of a spreadsheet number format: quoted, a quote inside it outside the quotes.
QString quotedLiteral(const QString& text) {
    // Nothing comes back for an empty text, so a section without a prefix gets no empty ""
    // literal.
    if (text.isEmpty())
        return {};
    QString inner = text;
    // Each inner quote closes the literal, adds an escaped quote and reopens it: a"b becomes
    // "a"\""b".
    return '"' + inner.replace('"', QStringLiteral("\"\\\"\"")) + '"';
}

// With `whole` and no fixed decimals, maxDecimals drops to 0 (a section without a number stays
// -1), so "0.##" becomes "0"; otherwise ",0.00" becomes "#,##0.00".
QString spreadsheetSection(Section s, bool whole = false) {
    if (whole && s.minDecimals == 0)
        s.maxDecimals = std::min(s.maxDecimals, 0);
    if (s.maxDecimals < 0)
        return quotedLiteral(s.prefix);
    // formatFloat shows at least one integer digit ("0", "0,5").
    QString number = QString(std::max(1, s.minIntDigits), '0');
    if (s.grouping)
        number.prepend(QStringLiteral("#,##"));
    if (s.maxDecimals > 0)
        number += '.' + QString(s.minDecimals, '0') + QString(s.maxDecimals - s.minDecimals, '#');
    return quotedLiteral(s.prefix) + number + quotedLiteral(s.suffix);
}

} // namespace

// Converts each section on its own, so the positive, negative and zero order survives the join.
QString spreadsheetFormat(const QString& displayFormat, bool whole) {
    QStringList out;
    for (const QString& section : splitSections(displayFormat))
        out << spreadsheetSection(parseSection(section), whole);
    return out.join(';');
}

// Reads only the first section: "0.##" gives 2, while "0.00", "0" and a section without a number
// give 0.
int optionalDecimals(const QString& displayFormat) {
    const Section s = parseSection(splitSections(displayFormat).value(0));
    return s.minDecimals == 0 ? std::max(0, s.maxDecimals) : 0;
}

QString formatCurrency(double value) {
    return QLocale().toCurrencyString(value);
}

// Group 1 is the decimal mark plus the decimals. For a sample "Rp 1,00" it is ",00", so decimals
// is 2 and the result is "\"Rp \"#,##0.00"; for "Rp1" group 1 is absent and decimals is 0.
QString spreadsheetCurrencyFormat() {
    // What QLocale writes around the amount ("Rp", "Rp "), and as many decimals.
    const QLocale locale;
    const QString sample = locale.toCurrencyString(1.0);
    static const QRegularExpression number(QStringLiteral("\\d(\\D?\\d+)?"));
    const QRegularExpressionMatch match = number.match(sample);
    const int decimals = match.capturedLength(1) > 0 ? match.capturedLength(1) - 1 : 0;
    return quotedLiteral(sample.left(match.capturedStart())) +
           spreadsheetSection(Section{{}, {}, true, 1, decimals, decimals}) +
           quotedLiteral(sample.mid(match.capturedEnd()));
}

// Exponent forms such as "1e+20" keep their "." untouched; other texts get the regional point, so
// 2.5 becomes "2,5" under a comma locale.
QString floatToStr(double value) {
    QString text = QString::number(value, 'g', 15);
    if (text.contains('e') || text.contains('E'))
        return text;
    return text.replace('.', QLocale().decimalPoint());
}

TypedNumber parseTypedNumber(const QString& typed, bool wholeNumbers) {
    const QLocale locale;
    const QString point = locale.decimalPoint();
    QString text = typed.trimmed();
    QString sign;
    // Only "-" is kept as a sign; "+" is dropped.
    if (text.startsWith('-') || text.startsWith('+')) {
        if (text.startsWith('-'))
            sign = QStringLiteral("-");
        text.remove(0, 1);
    }
    QString decimalMark = point;
    QString groupMark = locale.groupSeparator();
    TypedNumber number;
    // Under "," and ".": "500.000" in a whole-number column counts as grouped and reads 500000;
    // elsewhere it means 500.000, with decimals 3 and dotAsPoint set.
    if (point != "." && !text.contains(point) && text.contains('.')) {
        const bool grouping =
            groupMark == "." &&
            (text.count('.') > 1 || (wholeNumbers && text.size() - text.indexOf('.') == 4));
        if (!grouping) {
            decimalMark = QStringLiteral(".");
            groupMark.clear();
            number.dotAsPoint = true;
        }
    }
    const QStringList parts = text.split(decimalMark);
    // More than one decimal mark fails, and an empty text is what signals the failure.
    if (parts.size() > 2)
        return {};
    QString whole = parts[0];
    const QString fraction = parts.value(1);
    if (!groupMark.isEmpty() && whole.contains(groupMark)) {
        const QStringList groups = whole.split(groupMark);
        // The first group holds one to three digits and every later group exactly three, so
        // "1.25.000" fails.
        if (groups[0].isEmpty() || groups[0].size() > 3)
            return {};
        for (int i = 1; i < groups.size(); ++i)
            if (groups[i].size() != 3)
                return {};
        whole = groups.join(QString());
    }
    auto digitsOnly = [](const QString& s) {
        for (QChar c : s)
            if (c < '0' || c > '9')
                return false;
        return true;
    };
    // Rejects a sign or a mark typed alone, such as "-" or ",".
    if (!digitsOnly(whole) || !digitsOnly(fraction) || (whole.isEmpty() && fraction.isEmpty()))
        return {};
    // Leading zeros go, so "007,5" gives integerDigits 1 and the text "7.5", while ",5" gives
    // "0.5" with integerDigits 0.
    while (whole.startsWith('0'))
        whole.remove(0, 1);
    number.integerDigits = whole.size();
    number.decimals = fraction.size();
    number.text = sign + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!fraction.isEmpty())
        number.text += '.' + fraction;
    return number;
}

void pinCNumbers() {
    std::setlocale(LC_NUMERIC, "C");
}

// nearbyint follows the current floating-point rounding mode, which is round-to-nearest-even
// unless something changes it.
qint64 roundHalfEven(double value) {
    return static_cast<qint64>(std::nearbyint(value));
}

namespace {

// Example "dd.MM.yy": separator ".", pattern "dd/mm/yy", and then "yyyy". Quotes and spaces are
// skipped, runs of separators collapse into one "/", and only the first separator character is
// kept.
DateSettings fromLocale() {
    // Letters of the locale's short format, its separator turned into "/", years in four digits.
    DateSettings s;
    s.separator = '/';
    bool sawSeparator = false;
    QString pattern;
    for (QChar c : QLocale().dateFormat(QLocale::ShortFormat)) {
        if (c == 'd' || c == 'M' || c == 'y') {
            pattern += c == 'M' ? QChar('m') : c;
        } else if (!c.isSpace() && c != '\'') {
            if (!sawSeparator) {
                s.separator = c;
                sawSeparator = true;
            }
            if (!pattern.endsWith('/'))
                pattern += '/';
        }
    }
    if (!pattern.contains("yyyy"))
        pattern.replace(QRegularExpression("y+"), "yyyy");
    s.shortFormat = pattern.isEmpty() ? QStringLiteral("dd/mm/yyyy") : pattern;
    return s;
}

} // namespace

// Built from the locale on first use; callers get a reference that the static setters change.
DateSettings& DateSettings::instance() {
    static DateSettings settings = fromLocale();
    return settings;
}

void DateSettings::useDayKeyFormat() {
    DateSettings& s = instance();
    s.separator = '-';
    s.shortFormat = QStringLiteral("yyyy/mm/dd");
}

// Rereads the current QLocale, so a locale changed after start-up is picked up.
void DateSettings::resetToLocale() {
    instance() = fromLocale();
}

// "m" becomes "M" because "m" means minutes to Qt, and the separator is quoted so "." or a letter
// stays literal: "dd/mm/yyyy" with "-" becomes "dd'-'MM'-'yyyy".
QString formatShortDate(const QDate& date) {
    const DateSettings& s = DateSettings::instance();
    QString qtFormat;
    for (QChar c : s.shortFormat) {
        if (c == '/')
            qtFormat += QStringLiteral("'") + s.separator + QStringLiteral("'");
        else if (c == 'm')
            qtFormat += 'M';
        else
            qtFormat += c;
    }
    return QLocale().toString(date, qtFormat);
}

static QString longTimeFormat() {
    // Drops the time-zone letter "t" and trims the blank it leaves.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove('t');
    return format.trimmed();
}

QString dateTimeToStr(const QDateTime& value) {
    QString text = formatShortDate(value.date());
    // A time of exactly 00:00:00 is left out, so such a value shows as a date alone.
    if (value.time() != QTime(0, 0))
        text += ' ' + QLocale().toString(value.time(), longTimeFormat());
    return text;
}

QString longDateTime(const QDateTime& value) {
    const QLocale locale;
    return locale.toString(value.date(), QLocale::LongFormat) + ' ' +
           locale.toString(value.time(), longTimeFormat());
}

QString spreadsheetDateFormat(bool withTime) {
    // Separators escaped: in a number format "." is the decimal point and "/" a fraction.
    const DateSettings& settings = DateSettings::instance();
    QString out;
    for (QChar c : settings.shortFormat)
        out += c == '/' ? QStringLiteral("\\") + settings.separator : QString(c);
    if (!withTime)
        return out;
    out += QStringLiteral("\\ ");
    // Every hour letter becomes "h" and every non-letter is escaped: "HH:mm:ss" gives
    // "hh\:mm\:ss".
    for (QChar c : longTimeFormat()) {
        if (c == 'H' || c == 'h')
            out += 'h';
        else if (c == 'm' || c == 's')
            out += c;
        else
            out += QStringLiteral("\\") + c;
    }
    return out;
}

namespace {

// The date part of a typed text; `rest` gets what follows it.
QDate typedDatePart(const QString& text, QString& rest) {
    // The ISO form is tried first so "2026-12-13" is not read day first. The "\2" back-reference
    // asks for the same separator twice: in "13/12-2026", "-2026" is left as the rest.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(.*)$"));
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})(?:\\2(\\d{4}|\\d{2}))?(.*)$"));
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch m = iso.match(trimmed);
    if (m.hasMatch()) {
        rest = m.captured(4);
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    m = dayFirst.match(trimmed);
    if (!m.hasMatch())
        return {};
    const int thisYear = today().year();
    int year = m.captured(4).isEmpty() ? thisYear : m.captured(4).toInt();
    // Example: in a year ending in 26, "36" stays in the same century and "37" moves back one.
    if (m.captured(4).size() == 2) {
        // Two digits: the year of that century that lies at most ten years ahead.
        year += thisYear / 100 * 100;
        if (year > thisYear + 10)
            year -= 100;
    }
    rest = m.captured(5);
    // An impossible day such as 31/02 gives an invalid QDate.
    return QDate(year, m.captured(3).toInt(), m.captured(1).toInt());
}

} // namespace

QDate parseTypedDate(const QString& text) {
    QString rest;
    const QDate date = typedDatePart(text, rest);
    // Anything but blanks after the date makes it invalid, so a time is only accepted by
    // parseTypedDateTime.
    return rest.trimmed().isEmpty() ? date : QDate();
}

QDateTime parseTypedDateTime(const QString& text) {
    QString rest;
    const QDate date = typedDatePart(text, rest);
    if (!date.isValid())
        return {};
    rest = rest.trimmed();
    if (rest.isEmpty())
        return QDateTime(date, QTime(0, 0));
    // Seconds are optional and read as 0 when absent; QTime's own check rejects an hour such as
    // 25.
    static const QRegularExpression time(
        QStringLiteral("^(\\d{1,2})[:.](\\d{2})(?:[:.](\\d{2}))?$"));
    const QRegularExpressionMatch m = time.match(rest);
    if (!m.hasMatch())
        return {};
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return t.isValid() ? QDateTime(date, t) : QDateTime();
}

QString typedDateHint() {
    return QStringLiteral("Ketik tanggal seperti 13/12/2026, 13-12-2026, 13/12/26, 13/12 atau "
                          "2026-12-13.");
}

} // namespace core
