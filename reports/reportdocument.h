#pragma once

#include "reports/reportengine.h"
#include "reports/reportfile.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QGlyphRun>
#include <QPageLayout>
#include <QRectF>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// A report file laid out over the rows of its staging table, page by page. Every page carries
// the header (bank, branch, title lines, date and time printed), the column headings and the
// footer (page i of n); the body holds the rows with group and grand totals.
//
// Reading the rows and laying them out are two steps: the constructor opens the read of the
// rows in the report's order, and pages are broken in order, a slice of lines at a time, the
// rows read as the layout reaches them and the group and grand totals summed on the way, so
// that the first page shows before the last row is read. Pages are painted straight onto the
// device one after the other; nothing of a page is kept once it is painted. Printing and the
// PDF place the texts of the next few pages on a thread of their own while the writer takes
// the page before them.
class ReportDocument {
  public:
    // After each page written: the page (from 1) and the number of pages; false cancels.
    using Progress = std::function<bool(int page, int pages)>;

    // Reads the report file and opens the read of its rows: its staging table from the local
    // store, or its query on the central database; a DataError names what could not be read.
    // The formulas "branch" and "date" give the texts' {branch}, {date} and {month}.
    explicit ReportDocument(const QString& reportFile, const reports::Formulas& formulas = {});
    ~ReportDocument();

    const ReportFile& file() const { return m_file; }
    int rowCount(); // every row, read first when not yet read
    QPageLayout pageLayout() const;

    // Breaks pages over up to `lines` more lines; true once the last page is known.
    bool layOut(int lines);
    void layOutAll();
    // Lays out up to the page (from 0); false when the report has no such page.
    bool layOutTo(int page);
    bool isLaidOut() const;
    int pagesKnown() const; // pages whose lines are all known
    int pageCount() const;  // 0 until the last page is known

    // The page in layout units (1/720 inch) and one page painted there, its origin at the top
    // left of the printable area. Pages up to the one asked for are laid out first.
    QRectF paintRect() const;
    QSizeF paperSize() const;
    void paintPage(QPainter& painter, int page);
    // "Halaman 3 dari 1.812"; "Halaman 3 dari …" while the count is not known.
    QString pageNumberText(int page) const;

    // Lays the report out for the printer (its page layout set from pageLayout()) and paints
    // every page. Returns the number of pages, 0 when cancelled. A printer writing a PDF file
    // writes it as exportPdf() does.
    int print(QPrinter* printer, const Progress& progress = {});
    // Writes the report as a PDF file and returns its number of pages, 0 when cancelled. The
    // file takes its name only when complete. Throws DataError when it cannot be written.
    int exportPdf(const QString& pdfFile, const Progress& progress = {});

    // Writes the report as a spreadsheet: the header and title lines on top, the column
    // headings, then the rows with their group headings and group and grand totals, numbers
    // as numbers in the columns' formats. False when cancelled (then no file is left);
    // DataError when it cannot be written.
    bool exportExcel(const QString& xlsxFile, const Progress& progress = {});

    // The header lines and the body's text as printed, without page breaks.
    QString text();
    // What one page shows: header, column headings, its lines and its footer.
    QString pageText(int page);

    // A text of a page's column headings or body as it is drawn: cut with "…" where the whole
    // text does not fit, in its font, from `origin` on its baseline, inside `bounds` (its
    // column, or the columns it spans, less the padding), as the glyphs `run`.
    struct PlacedText {
        QString text;
        QString whole;
        QFont font;
        QPointF origin;
        QRectF bounds;
        bool heading;
        bool number;
        QGlyphRun run;
    };
    QVector<PlacedText> placedTexts(int page);

    // A page with all it shows placed: what print and PDF hand to the device, page after page.
    struct Shade {
        QRectF rect;
        QColor color;
    };
    struct PlacedRun {
        QPointF origin;
        QGlyphRun run;
    };
    struct PlacedPage {
        int page = 0;
        QVector<Shade> shades;
        QVector<PlacedText> texts;
        PlacedRun pageNumber;
        QRectF signatures; // empty when the page has none
    };
    // Laid out up to the page first; an empty page when there is no such page.
    PlacedPage placedPage(int page);
    // Paints a placed page at the top left of the painter's page, in layout units.
    void paintPlaced(QPainter& painter, const PlacedPage& placed) const;

  private:
    enum class LineKind {
        Headings, // the column headings on top of every page
        Detail,
        GroupHeading,
        GroupTotal,
        GrandTotal,
        Empty,
        Signatures
    };
    struct Line {
        LineKind kind;
        int index; // the row of a detail, the group of a group heading or total
    };
    // A text over columns first to last, on one line: numbers at the right, texts at the left.
    struct Cell {
        QString text;
        int first;
        int last;
        bool right;
    };
    struct Group {
        int from = 0;
        int to = 0;
        QVector<double> sums; // per column with a sum total
    };

    struct Style;  // fonts, metrics and column positions
    struct Glyphs; // the raw fonts one thread measures texts with
    struct Source; // the open read of the rows
    class PagesAhead;

    QStringList titles() const;
    QString printedAt() const;
    QString expand(QString text, const QString& value = {}) const;
    // Opens the read of the report's rows; readRows() takes them as the layout needs them and
    // builds the lines, group and grand totals on the way; true once every row is read.
    void readTable();
    void readQuery(const QString& reportFile);
    bool readRows(int count);
    void addRow(const QVector<QVariant>& row);
    void finishLines();
    QString cellText(int row, int column) const;
    // The columns before the first one with a total: where a total line's label stands.
    int totalLabelSpan() const;
    // A total line's sums per column and the number of rows it counts.
    struct Totals {
        const QVector<double>& sums;
        int rows;
    };
    Totals totalsOf(const Line& line) const;
    static QString totalFormat(const ReportColumn& column);
    QString groupValue(int group) const;
    QVector<Cell> cellsOf(const Line& line) const;
    QString lineText(const Line& line) const; // its cells separated by tabs
    qreal lineHeight(const Line& line) const;
    // Where each text of the line goes, measured with `glyphs`: a laid-out page is placed on
    // any thread, each with glyphs of its own; the runs draw with the document's fonts.
    void placeLine(const Line& line, qreal y, const Glyphs& glyphs,
                   QVector<PlacedText>& texts) const;
    PlacedPage placePage(int page, const Glyphs& glyphs) const;
    // The header's and footer's texts that every page repeats, shaped once.
    QVector<PlacedRun> frameRuns() const;
    int lineCount(int page) const;
    int paintPages(QPagedPaintDevice* device, const Progress& progress);

    ReportFile m_file;
    QString m_branch;
    QDate m_day; // of the rows: {date} and {month}
    QDateTime m_printed;
    reports::Formulas m_formulas;
    QVector<QVector<QVariant>> m_rows; // the columns' values, then the group's value
    std::unique_ptr<Source> m_source;  // while rows are left to read
    std::unique_ptr<Style> m_style;

    QVector<Group> m_groups;
    QVector<double> m_grandSums;
    QVector<Line> m_lines;
    QVector<qreal> m_heights;  // of the lines placed
    QVector<int> m_pageStarts; // the first line of each page begun
    int m_nextLine = 0;        // the first line not yet placed
    qreal m_pageFilled = 0;    // of the last page begun
};
