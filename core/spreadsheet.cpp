/*
 * Streams rows into an xlsx workbook through libxlsxwriter in constant-memory mode, writing to a
 * hidden temporary file beside the target that commit() renames over it. setHeadings and
 * setColumns only store their values; startSheet applies them when beginRow opens a sheet.
 * beginRow does this on the first row and again whenever the next row index would reach
 * rowsPerSheet. Cells fill left to right after each beginRow, and formats are made once and cached
 * by number format and boldness. The C numeric locale is held for the writer's whole life and
 * swapped back only around progress callbacks.
 */
#include "core/spreadsheet.h"

#include "core/dataerror.h"
#include "core/formats.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// A spreadsheet column is measured in characters of the default font (7 pixels, plus 5 of
// padding); a pixel width from the grid comes out about as wide.
double columnChars(int pixels) {
    // Example: 68 pixels give (68 - 5) / 7 = 9 characters; 12 pixels or fewer give the minimum of
    // 1.
    return std::max(1.0, (pixels - 5) / 7.0);
}

// Sheet names take at most 31 characters and none of []:*?/\.
QString sheetTitle(QString name, int number) {
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar& c : name)
        if (forbidden.contains(c))
            c = '_';
    const QString suffix = number > 1 ? QStringLiteral(" (%1)").arg(number) : QString();
    // Room is kept for the suffix: on sheet 2 the suffix " (2)" takes 4 characters, leaving 27 for
    // the name.
    name = name.trimmed().left(31 - suffix.size());
    return (name.isEmpty() ? QStringLiteral("Data") : name) + suffix;
}

lxw_datetime toLxw(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    // Milliseconds become fractional seconds: 12 s and 500 ms give 12.5.
    return lxw_datetime{d.year(), d.month(),  d.day(),
                        t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

} // namespace

// The temporary name starts with a dot and ends in six X's, which QTemporaryFile replaces; it lies
// in the target's folder, so the final rename stays in one folder.
SpreadsheetWriter::SpreadsheetWriter(const QString& fileName, const QString& sheetName,
                                     int rowsPerSheet)
    : m_fileName(fileName), m_sheetName(sheetName), m_rowsPerSheet(rowsPerSheet),
      m_temp(QFileInfo(fileName).absoluteDir().filePath(
          QStringLiteral(".") + QFileInfo(fileName).fileName() + QStringLiteral(".XXXXXX"))) {
    // Opening creates the file and reserves the unique name; it is closed again because
    // libxlsxwriter opens the path itself.
    if (!m_temp.open())
        throw DataError(QStringLiteral("%1: %2").arg(fileName, m_temp.errorString()));
    m_temp.close();
    // Owner read-write and everyone else read-only, in place of the owner-only mode a temporary
    // file is created with, so the renamed file has ordinary permissions.
    m_temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Constant memory: each row leaves memory when the next begins, so rows go in order.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray path = QFile::encodeName(m_temp.fileName());
    m_book = workbook_new_opt(path.constData(), &options);
    if (!m_book)
        throw DataError(QStringLiteral("%1: the workbook cannot be made").arg(fileName));
}

SpreadsheetWriter::~SpreadsheetWriter() {
    // Not committed: the rows written so far are dropped unwritten, the temporary file goes.
    if (m_book)
        lxw_workbook_free(m_book);
}

SpreadsheetWriter::CNumbers::CNumbers()
    : c(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))), user(uselocale(c)) {}

SpreadsheetWriter::CNumbers::~CNumbers() {
    // The previous locale is put back before the C locale is freed, because a locale still in use
    // must not be freed.
    uselocale(user);
    freelocale(c);
}

void SpreadsheetWriter::check(int error) const {
    if (error != LXW_NO_ERROR)
        throw DataError(QStringLiteral("%1: %2").arg(
            m_fileName, QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error)))));
}

void SpreadsheetWriter::setHeadings(const QStringList& lines) {
    m_headings = lines;
}

void SpreadsheetWriter::setColumns(const QList<SheetColumn>& columns) {
    m_columns = columns;
}

void SpreadsheetWriter::groupRowsAbove() {
    m_groupsAbove = true;
}

lxw_format* SpreadsheetWriter::format(const QString& numberFormat, bool bold) {
    // Key example: bold with "0.00" is "b|0.00" and plain is "|0.00"; an empty number format keys
    // only the boldness.
    const QString key = (bold ? QStringLiteral("b|") : QStringLiteral("|")) + numberFormat;
    // A reference into the hash: a missing key is inserted as null and filled in place.
    lxw_format*& found = m_formats[key];
    if (!found) {
        found = workbook_add_format(m_book);
        if (!numberFormat.isEmpty())
            format_set_num_format(found, numberFormat.toUtf8().constData());
        if (bold)
            format_set_bold(found);
    }
    return found;
}

// A new sheet: heading lines, then the captions, frozen at the top.
void SpreadsheetWriter::startSheet() {
    // Sheet numbers start at 1, which puts no suffix on the first sheet's title.
    ++m_sheetCount;
    m_sheet =
        workbook_add_worksheet(m_book, sheetTitle(m_sheetName, m_sheetCount).toUtf8().constData());
    if (!m_sheet)
        throw DataError(QStringLiteral("%1: the sheet cannot be added").arg(m_fileName));
    if (m_groupsAbove)
        worksheet_outline_settings(m_sheet, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);
    for (int i = 0; i < m_columns.size(); ++i)
        check(worksheet_set_column(m_sheet, i, i, columnChars(m_columns[i].pixels), nullptr));
    m_row = 0;
    lxw_format* bold = format({}, true);
    for (const QString& line : std::as_const(m_headings))
        check(worksheet_write_string(m_sheet, m_row++, 0, line.toUtf8().constData(), bold));
    if (!m_headings.isEmpty())
        ++m_row; // a blank line before the captions
    if (!m_columns.isEmpty()) {
        for (int i = 0; i < m_columns.size(); ++i)
            check(worksheet_write_string(m_sheet, m_row, i,
                                         m_columns[i].caption.toUtf8().constData(), bold));
        ++m_row;
        // Freezes every row above m_row, so the headings and captions stay on screen.
        worksheet_freeze_panes(m_sheet, m_row, 0);
    }
    // Example: two heading lines, a blank line and the captions leave m_row at 4; it is stepped
    // back to 3, so the first beginRow writes row 4.
    m_row -= 1; // beginRow() moves to the first free row
}

void SpreadsheetWriter::beginRow(int outlineLevel, bool bold) {
    // Row indexes are 0-based, so a new sheet starts when the next index would equal rowsPerSheet;
    // the last row of a sheet is rowsPerSheet - 1.
    if (!m_sheet || m_row + 1 >= m_rowsPerSheet)
        startSheet();
    ++m_row;
    ++m_rows;
    m_column = 0;
    m_bold = bold;
    if (outlineLevel > 0) {
        lxw_row_col_options options{};
        // Levels above 7 are clamped, since 7 is the deepest outline a sheet allows.
        options.level = static_cast<uint8_t>(std::min(outlineLevel, 7));
        check(worksheet_set_row_opt(m_sheet, m_row, LXW_DEF_ROW_HEIGHT, nullptr, &options));
    }
}

void SpreadsheetWriter::addText(const QString& text) {
    // Empty text writes no cell, but the column still advances.
    if (!text.isEmpty())
        check(worksheet_write_string(m_sheet, m_row, m_column,
                                     text.left(32767) // a cell holds at most that many characters
                                         .toUtf8()
                                         .constData(),
                                     m_bold ? format({}, true) : nullptr));
    ++m_column;
}

const SpreadsheetWriter::NumberFormat&
SpreadsheetWriter::numberFormat(const QString& displayFormat) {
    // Also cached per boldness, since the bold and plain formats are separate objects.
    const QString key = (m_bold ? QStringLiteral("b|") : QStringLiteral("|")) + displayFormat;
    auto found = m_numberFormats.find(key);
    if (found == m_numberFormats.end()) {
        NumberFormat f;
        f.decimals = format(core::spreadsheetFormat(displayFormat), m_bold);
        f.whole = format(core::spreadsheetFormat(displayFormat, true), m_bold);
        // The scale is 10 to the power of the optional decimals, for example 100 for two.
        f.scale = std::pow(10.0, core::optionalDecimals(displayFormat));
        found = m_numberFormats.insert(key, f);
    }
    return *found;
}

void SpreadsheetWriter::addNumber(double value, const QString& displayFormat) {
    lxw_format* cellFormat = m_bold ? format({}, true) : nullptr;
    if (!displayFormat.isEmpty()) {
        const NumberFormat& f = numberFormat(displayFormat);
        // Whole once rounded to the decimals the format may show: as the grid shows it.
        const double scaled = std::round(std::fabs(value) * f.scale);
        // With scale 100, 12.30 gives 1230, not a multiple of 100, so the decimal format is used;
        // 12.004 rounds to 1200, a multiple, so the whole format is used. A scale of 1 always
        // takes the decimal format.
        cellFormat = f.scale > 1.0 && std::fmod(scaled, f.scale) == 0.0 ? f.whole : f.decimals;
    }
    check(worksheet_write_number(m_sheet, m_row, m_column++, value, cellFormat));
}

void SpreadsheetWriter::addCurrency(double value) {
    check(worksheet_write_number(m_sheet, m_row, m_column++, value,
                                 format(core::spreadsheetCurrencyFormat(), m_bold)));
}

void SpreadsheetWriter::addDateTime(const QDateTime& value) {
    // An invalid value leaves the cell empty but still takes its column.
    if (!value.isValid()) {
        ++m_column;
        return;
    }
    lxw_datetime when = toLxw(value);
    check(worksheet_write_datetime(
        m_sheet, m_row, m_column++, &when,
        format(core::spreadsheetDateFormat(value.time() != QTime(0, 0)), m_bold)));
}

void SpreadsheetWriter::addDate(const QDate& value) {
    addDateTime(QDateTime(value, QTime(0, 0)));
}

void SpreadsheetWriter::addEmpty() {
    ++m_column;
}

void SpreadsheetWriter::setProgress(const Progress& progress, qint64 total) {
    m_progress = progress;
    m_total = total;
}

bool SpreadsheetWriter::userProgress() {
    // The callback runs under the user's locale, and the C locale is in force again once it
    // returns.
    uselocale(m_numbers.user);
    const bool goOn = m_progress(m_rows, m_total);
    uselocale(m_numbers.c);
    return goOn;
}

bool SpreadsheetWriter::cancelled() {
    // Asked only when m_rows is a multiple of progressRows, including 0, and never again once
    // cancelled.
    if (!m_cancelled && m_progress && m_rows % progressRows == 0)
        m_cancelled = !userProgress();
    return m_cancelled;
}

bool SpreadsheetWriter::commit() {
    // One last progress call, even between steps, so the user can still cancel before the file
    // appears.
    if (m_cancelled || (m_progress && !userProgress()))
        return false;
    if (!m_sheet)
        startSheet(); // no rows: the captions alone
    // workbook_close frees the book even when it reports an error; clearing m_book first keeps the
    // destructor from freeing it a second time.
    lxw_workbook* book = std::exchange(m_book, nullptr);
    check(workbook_close(book));
    const QByteArray from = QFile::encodeName(m_temp.fileName());
    const QByteArray to = QFile::encodeName(m_fileName);
    // rename() replaces an older file of that name in one step.
    if (std::rename(from.constData(), to.constData()) != 0)
        throw DataError(QStringLiteral("%1: %2").arg(m_fileName, qt_error_string(errno)));
    // The temporary name no longer exists after the rename, so m_temp must not try to remove it.
    m_temp.setAutoRemove(false);
    return true;
}
