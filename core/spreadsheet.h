#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <clocale>
#include <functional>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One column of a saved sheet: its caption and its width as the grid shows it.
struct SheetColumn {
    QString caption;
    int pixels = 64;
};

// Writes one .xlsx workbook row after row, cells typed: numbers with the display format the
// grid uses (so the spreadsheet shows and sums them), dates as dates, texts as texts (account
// numbers keep their leading zeros). Rows go straight to the file, so a grid of two million
// rows costs no copy of itself. A sheet that is full (1,048,576 rows) continues on the next
// one, which repeats the heading lines and the column captions.
//
// The file is written under a temporary name beside the one asked for and takes that name in
// commit(); a writer dropped before commit() (cancelled, or a failure thrown) leaves nothing.
class SpreadsheetWriter {
  public:
    // Called every so many rows with the rows written and the rows to write; false cancels.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    static constexpr int sheetRows = 1048576;
    static constexpr int progressRows = 4096; // how often the progress is told

    // DataError when the folder cannot take the file.
    SpreadsheetWriter(const QString& fileName, const QString& sheetName,
                      int rowsPerSheet = sheetRows);
    ~SpreadsheetWriter();
    SpreadsheetWriter(const SpreadsheetWriter&) = delete;
    SpreadsheetWriter& operator=(const SpreadsheetWriter&) = delete;

    // Heading lines (title, bank, branch) above the captions, set before the first row.
    void setHeadings(const QStringList& lines);
    // Writes the captions, in bold, and freezes them on screen.
    void setColumns(const QList<SheetColumn>& columns);

    // Starts the next row: its outline level (0: outside any group) and whether it is a group
    // or total row, in bold. Its cells follow from the first column on.
    void beginRow(int outlineLevel = 0, bool bold = false);
    void addText(const QString& text);
    // `displayFormat` as core::formatFloat takes it; empty: the number as it stands.
    void addNumber(double value, const QString& displayFormat = {});
    // In the workstation's currency format.
    void addCurrency(double value);
    // The short date, with the time unless it is midnight.
    void addDateTime(const QDateTime& value);
    void addDate(const QDate& value);
    void addEmpty();

    // Groups fold upward: a group's row stands above its rows.
    void groupRowsAbove();

    // Told the rows written every so many rows, out of `total`; it may cancel.
    void setProgress(const Progress& progress, qint64 total);
    // Asked after each row: true once the progress has cancelled the save.
    bool cancelled();

    // Completes the file and gives it its name, unless the progress cancels at the last
    // moment: false then, and nothing is left. DataError when the file cannot be written.
    bool commit();

    qint64 rowsWritten() const { return m_rows; }

  private:
    void startSheet();
    lxw_format* format(const QString& numberFormat, bool bold);
    // A display format's two spreadsheet formats: with decimals, and for values showing none.
    struct NumberFormat {
        lxw_format* decimals = nullptr;
        lxw_format* whole = nullptr;
        double scale = 1.0; // 10 to the optional decimals; 1: the format has none
    };
    const NumberFormat& numberFormat(const QString& displayFormat);
    void check(int error) const;
    bool userProgress(); // false: cancelled

    // libxlsxwriter writes numbers with printf: under id_ID that gives "1234567,89", which no
    // spreadsheet reads. While the writer lives, this thread writes numbers the C way; the
    // progress (the user's window) runs under the user's locale.
    struct CNumbers {
        locale_t c;
        locale_t user;
        CNumbers();
        ~CNumbers();
    } m_numbers;
    QString m_fileName;
    QString m_sheetName;
    int m_rowsPerSheet;
    QTemporaryFile m_temp;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    int m_sheetCount = 0;
    bool m_groupsAbove = false;
    QStringList m_headings;
    QList<SheetColumn> m_columns;
    QHash<QString, lxw_format*> m_formats;        // by number format, bold marked
    QHash<QString, NumberFormat> m_numberFormats; // by display format, bold marked
    int m_row = -1;                               // on the current sheet
    int m_column = 0;
    bool m_bold = false;
    qint64 m_rows = 0;
    Progress m_progress;
    qint64 m_total = 0;
    bool m_cancelled = false;
};
