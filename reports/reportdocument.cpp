#include "reports/reportdocument.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/dataerror.h"
#include "core/formats.h"
#include "core/logincontext.h"
#include "core/spreadsheet.h"
#include "data/query.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLocale>
#include <QMutex>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <deque>
#include <exception>
#include <malloc.h>
#include <vector>

namespace {

QString quoted(const QString& identifier) {
    return '"' + QString(identifier).replace('"', "\"\"") + '"';
}

// A read-only connection of the engine's own on one staging table file.
class StagingReader {
  public:
    explicit StagingReader(const QString& path) {
        static std::atomic<int> serial{0};
        m_connection = QStringLiteral("report-reader-%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            throw DataError(QStringLiteral("%1: %2").arg(path, db.lastError().databaseText()));
    }
    ~StagingReader() {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    QSqlDatabase database() const { return QSqlDatabase::database(m_connection, false); }

  private:
    QString m_connection;
};

// Layout units: 1/720 inch, ten to the point. Fonts are sized in them, so the page breaks are
// the same on the screen, the printer and the PDF.
constexpr qreal pt = 10;

QFont reportFont(qreal points, bool bold = false) {
    QFont font;
    // The bank's forms are set in Arial; where it is missing, a font as narrow keeps a list's
    // rows on one line (and the list half as long) rather than the wide default sans.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans Condensed")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qRound(points * pt));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A line of text as the font's glyphs side by side, without shaping: measured and painted
// from the same advances, and many times faster than shaping every cell of a long list.
QGlyphRun glyphRun(const QRawFont& font, const QString& text, qreal* width) {
    const QVector<quint32> indexes = font.glyphIndexesForString(text);
    const QVector<QPointF> advances = font.advancesForGlyphIndexes(indexes);
    QVector<QPointF> positions(indexes.size());
    qreal x = 0;
    for (int i = 0; i < indexes.size(); ++i) {
        positions[i] = QPointF(x, 0);
        x += advances[i].x();
    }
    *width = x;
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    return run;
}

// The text as it fits `room` on one line: whole, or cut where it still fits with "…" after it;
// with its glyphs, measured once.
struct Fitted {
    QString text;
    QGlyphRun run;
    qreal advance = 0;
};

Fitted fitted(const QRawFont& font, const QString& text, qreal room) {
    Fitted whole{text, {}, 0};
    whole.run = glyphRun(font, text, &whole.advance);
    if (whole.advance <= room)
        return whole;
    const QString ellipsis = QStringLiteral("\u2026");
    qreal advance = 0;
    int low = 0; // fits
    int high = int(text.size());
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        glyphRun(font, text.left(middle) + ellipsis, &advance);
        (advance <= room ? low : high) = middle;
    }
    if (low > 0 && text[low - 1].isHighSurrogate())
        --low;
    QString kept = text.left(low);
    while (kept.endsWith(QLatin1Char(' ')))
        kept.chop(1);
    Fitted cut{kept + ellipsis, {}, 0};
    cut.run = glyphRun(font, cut.text, &cut.advance);
    return cut;
}

const qreal smallPoints = 7.5; // the printing time and the footer
// A text on one line as wide as the page, its baseline at `baseline`: at the left, the centre
// or the right.
ReportDocument::PlacedRun alignedRun(const QRawFont& measure, const QRawFont& draw,
                                     const QString& text, qreal baseline, qreal width,
                                     Qt::Alignment align) {
    qreal advance = 0;
    QGlyphRun run = glyphRun(measure, text, &advance);
    run.setRawFont(draw);
    const qreal x = align & Qt::AlignRight     ? width - advance
                    : align & Qt::AlignHCenter ? (width - advance) / 2
                                               : 0;
    return {QPointF(x, baseline), run};
}

const qreal paddingV = 1.5 * pt;
const qreal paddingH = 4 * pt;
const QColor darkShade(210, 210, 210);
const QColor lightShade(238, 238, 238);
const QString signatureLine = QStringLiteral("\n\n\n\n(________________________)");

} // namespace

// The raw fonts of the lines' texts, made on the thread that measures with them: a font engine
// and its caches belong to the thread that made them.
struct ReportDocument::Glyphs {
    explicit Glyphs(qreal points)
        : plain(QRawFont::fromFont(reportFont(points))),
          bold(QRawFont::fromFont(reportFont(points, true))),
          small(QRawFont::fromFont(reportFont(smallPoints))) {}
    const QRawFont plain;
    const QRawFont bold;
    const QRawFont small; // the footer's
};

struct ReportDocument::Style {
    Style(const ReportFile& file, const QRectF& area)
        // Landscape lists carry many columns: a size smaller keeps a row on one line.
        : points(file.landscape ? 7 : 8), plain(reportFont(points)), bold(reportFont(points, true)),
          plainMetrics(plain), plainAscent(plainMetrics.ascent()),
          boldAscent(QFontMetricsF(bold).ascent()), plainHeight(plainMetrics.height()),
          boldHeight(QFontMetricsF(bold).height()), glyphs(points), width(area.width()) {
        qreal y = height(bank) + height(branch) + 4 * pt;
        for (int i = 0; i < file.titles.size(); ++i)
            y += height(i == 0 ? title : subtitle);
        headerHeight = y + 10 * pt;
        footerTop = area.height() - height(small) - 8 * pt;
        int share = 0;
        for (const ReportColumn& c : file.columns)
            share += c.width;
        int before = 0;
        for (const ReportColumn& c : file.columns) {
            left << width * before / share;
            before += c.width;
        }
        left << width;
    }
    static qreal height(const QFont& font) { return QFontMetricsF(font).height(); }

    const QFont bank = reportFont(11, true);
    const QFont branch = reportFont(9);
    const QFont title = reportFont(12, true);
    const QFont subtitle = reportFont(9);
    const QFont small = reportFont(smallPoints);
    const qreal smallAscent = QFontMetricsF(small).ascent(); // read on the placing thread too
    const qreal points;                                      // of the lines' texts
    const QFont plain;
    const QFont bold;
    const QFontMetricsF plainMetrics; // on the document's thread only, as the fonts
    // The lines' metrics, read on the placing thread too.
    const qreal plainAscent;
    const qreal boldAscent;
    const qreal plainHeight;
    const qreal boldHeight;
    const Glyphs glyphs; // the document's thread's, and the fonts every run is drawn with
    const qreal width;
    qreal headerHeight = 0; // the column headings start below it
    qreal bodyTop = 0;      // below the column headings
    qreal footerTop = 0;
    QVector<qreal> left;      // of each column, then the right edge
    QVector<PlacedRun> frame; // the texts every page repeats, shaped once
};

ReportDocument::ReportDocument(const QString& reportFile, const reports::Formulas& formulas)
    : m_file(ReportFile::read(reportFile)),
      m_branch(formulas.value(QStringLiteral("branch"), LoginContext::instance().branch())),
      m_day(formulas.contains(QStringLiteral("date"))
                ? QDate::fromString(formulas.value(QStringLiteral("date")), Qt::ISODate)
                : core::today()),
      m_printed(core::now()), m_formulas(formulas) {
    m_grandSums = QVector<double>(m_file.columns.size(), 0);
    // The rows first: an estimate brings its own titles, and the header is laid out for them.
    if (m_file.query.isEmpty())
        readTable();
    else
        readQuery(reportFile);
    m_style = std::make_unique<Style>(m_file, paintRect());
    m_style->bodyTop = m_style->headerHeight + lineHeight(Line{LineKind::Headings, 0});
    m_style->frame = frameRuns();
}

// The open read of the report's rows, in the report's order.
struct ReportDocument::Source {
    explicit Source(const QString& path) : reader(path), query(reader.database()) {}
    StagingReader reader;
    QSqlQuery query;
    QSet<std::pair<qint64, QString>> cut; // row and field, lower case
};

ReportDocument::~ReportDocument() = default;

void ReportDocument::readTable() {
    const QString path = QDir(Config::instance().localStore).filePath(m_file.table);
    if (!QFileInfo(path).isFile())
        throw DataError(QStringLiteral("Table does not exist. File: %1").arg(path));
    m_source = std::make_unique<Source>(path);
    QSqlQuery& query = m_source->query;
    query.setForwardOnly(true); // read once: no cache of every row beside ours
    const QString table = QFileInfo(m_file.table).completeBaseName();
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        throw DataError(QStringLiteral("%1: %2").arg(path, query.lastError().databaseText()));
    QStringList present;
    while (query.next())
        present << query.value(1).toString();
    auto column = [&](const QString& field) {
        for (const QString& name : std::as_const(present))
            if (name.compare(field, Qt::CaseInsensitive) == 0)
                return quoted(name);
        throw DataError(QStringLiteral("Field '%1' not found in %2").arg(field, m_file.table));
    };

    // The texts staging cut to their field's size (a store without the list has none).
    if (query.exec(QStringLiteral("SELECT baris, kolom FROM terpotong")))
        while (query.next())
            m_source->cut.insert(
                {query.value(0).toLongLong(), query.value(1).toString().toLower()});
    QStringList selected;
    for (const ReportColumn& c : std::as_const(m_file.columns))
        selected << column(c.field);
    QStringList order;
    if (!m_file.groupField.isEmpty()) {
        const QString group = m_file.groupPrefix > 0 ? QStringLiteral("substr(%1, 1, %2)")
                                                           .arg(column(m_file.groupField))
                                                           .arg(m_file.groupPrefix)
                                                     : column(m_file.groupField);
        selected << group;
        order << group;
    }
    for (const QString& field : std::as_const(m_file.order))
        order << column(field);
    order << QStringLiteral("rowid");
    selected << QStringLiteral("rowid");
    QString statement = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(", "), quoted(table));
    if (!m_file.whereField.isEmpty())
        statement +=
            QStringLiteral(" WHERE %1 %2 ?").arg(column(m_file.whereField), m_file.whereOperator);
    statement += QStringLiteral(" ORDER BY ") + order.join(", ");

    query.prepare(statement);
    if (!m_file.whereField.isEmpty()) {
        bool number = false;
        const double value = m_file.whereValue.toDouble(&number);
        query.addBindValue(number ? QVariant(value) : QVariant(m_file.whereValue));
    }
    if (!query.exec())
        throw DataError(QStringLiteral("%1: %2").arg(path, query.lastError().databaseText()));
}

bool ReportDocument::readRows(int count) {
    QSqlQuery& query = m_source->query;
    // The columns' values, then the group's value.
    const int width = m_file.columns.size() + (m_file.groupField.isEmpty() ? 0 : 1);
    for (int i = 0; i < count; ++i) {
        if (!query.next()) {
            if (query.lastError().isValid())
                throw DataError(
                    QStringLiteral("%1: %2").arg(m_file.table, query.lastError().databaseText()));
            m_source.reset();
            finishLines();
            return true;
        }
        QVector<QVariant> row(width);
        for (int c = 0; c < width; ++c)
            row[c] = query.value(c);
        const qint64 rowid = query.value(width).toLongLong();
        for (int c = 0; c < m_file.columns.size(); ++c)
            if (m_source->cut.contains({rowid, m_file.columns[c].field.toLower()}))
                row[c] = row[c].toString() + QStringLiteral("\u2026");
        addRow(row);
    }
    return false;
}

void ReportDocument::addRow(const QVector<QVariant>& row) {
    const QList<ReportColumn>& columns = m_file.columns;
    const int count = columns.size();
    const int r = m_rows.size();
    const bool grouped = !m_file.groupField.isEmpty();
    if (grouped && (r == 0 || row[count].toString() != m_rows[r - 1][count].toString())) {
        if (r > 0)
            m_lines << Line{LineKind::GroupTotal, int(m_groups.size() - 1)};
        m_groups << Group{r, r, QVector<double>(count, 0)};
        m_lines << Line{LineKind::GroupHeading, int(m_groups.size() - 1)};
    }
    m_rows << row;
    m_lines << Line{LineKind::Detail, r};
    for (int c = 0; c < count; ++c) {
        if (columns[c].total != ReportColumn::Total::Sum)
            continue;
        bool ok = false;
        const double value = row[c].toDouble(&ok);
        if (!ok)
            continue;
        m_grandSums[c] += value;
        if (grouped)
            m_groups.last().sums[c] += value;
    }
    if (grouped)
        m_groups.last().to = r + 1;
}

void ReportDocument::finishLines() {
    if (!m_groups.isEmpty())
        m_lines << Line{LineKind::GroupTotal, int(m_groups.size() - 1)};
    bool anyTotal = false;
    for (const ReportColumn& c : m_file.columns)
        anyTotal = anyTotal || c.total != ReportColumn::Total::None;
    if (m_rows.isEmpty())
        m_lines << Line{LineKind::Empty, 0};
    else if (anyTotal)
        m_lines << Line{LineKind::GrandTotal, 0};
    if (!m_file.signatures.isEmpty())
        m_lines << Line{LineKind::Signatures, 0};
}

int ReportDocument::rowCount() {
    while (m_source)
        readRows(1000);
    return m_rows.size();
}

bool ReportDocument::isLaidOut() const {
    return !m_source && m_nextLine == m_lines.size();
}

// A query on the central database is read whole at once: the server sends its result in one
// piece, and the rows of a tax list are few beside a staging table's.
void ReportDocument::readQuery(const QString& reportFile) {
    Query query(QStringLiteral("report"));
    // The file is input: whatever it calls must not write, nor run without end.
    auto read = [&](const QString& sql) {
        query.close();
        query.setSql({sql});
        try {
            query.openReadOnly();
        } catch (const DataError& e) {
            if (e.code() != 1969) // max_statement_time
                throw;
            const int limit = Config::instance().bpr.reportTimeout;
            throw DataError(QStringLiteral("Laporan %1 dihentikan: datanya belum selesai dibaca "
                                           "setelah %2 detik, batas report-timeout workstation "
                                           "ini. Coba lagi saat server tidak sibuk, atau minta "
                                           "administrator memeriksa laporan ini.")
                                .arg(QFileInfo(reportFile).fileName())
                                .arg(limit),
                            e.code());
        }
    };
    read(m_file.query);
    if (query.recordCount() == 0 && !m_file.estimate.isEmpty()) {
        read(m_file.estimate);
        m_file.titles = m_file.estimateTitles;
    }
    auto column = [&](const QString& field) {
        const int index = query.fieldIndex(field);
        if (index < 0)
            throw DataError(
                QStringLiteral("Field '%1' not found in the report's query").arg(field));
        return index;
    };
    QVector<int> selected;
    for (const ReportColumn& c : std::as_const(m_file.columns))
        selected << column(c.field);
    const int group = m_file.groupField.isEmpty() ? -1 : column(m_file.groupField);
    const int width = selected.size() + (group >= 0 ? 1 : 0);
    for (int r = 0; r < query.recordCount(); ++r) {
        QVector<QVariant> row(width);
        for (int i = 0; i < selected.size(); ++i)
            row[i] = query.column(selected[i]).value(r);
        if (group >= 0) {
            const QString value = query.column(group).text(r);
            row[selected.size()] = m_file.groupPrefix > 0 ? value.left(m_file.groupPrefix) : value;
        }
        addRow(row);
    }
    finishLines();
}

QPageLayout ReportDocument::pageLayout() const {
    return QPageLayout(QPageSize(QPageSize::A4),
                       m_file.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

QRectF ReportDocument::paintRect() const {
    const QRectF points = pageLayout().paintRect(QPageLayout::Point);
    return QRectF(points.topLeft() * pt, points.size() * pt);
}

QSizeF ReportDocument::paperSize() const {
    return pageLayout().fullRect(QPageLayout::Point).size() * pt;
}

QString ReportDocument::expand(QString text, const QString& value) const {
    const QLocale locale;
    text.replace(QStringLiteral("{branch}"), m_branch);
    text.replace(QStringLiteral("{date}"), locale.toString(m_day, QStringLiteral("d MMMM yyyy")));
    text.replace(QStringLiteral("{month}"), locale.toString(m_day, QStringLiteral("MMMM yyyy")));
    text.replace(QStringLiteral("{value}"), value);
    // Any other value the command set ({dari}, {sampai}), as it set it.
    for (auto it = m_formulas.cbegin(); it != m_formulas.cend(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

QStringList ReportDocument::titles() const {
    QStringList lines;
    for (const QString& title : m_file.titles)
        lines << expand(title);
    return lines;
}

QString ReportDocument::printedAt() const {
    return QStringLiteral("Dicetak: ") +
           QLocale().toString(m_printed, QStringLiteral("dd-MM-yyyy HH:mm"));
}

QString ReportDocument::cellText(int row, int column) const {
    const QVariant& value = m_rows[row][column];
    if (value.isNull())
        return QString();
    bool number = false;
    const double amount = value.toDouble(&number);
    if (m_file.columns[column].format.isEmpty() || !number)
        return value.toString(); // a text staging cut carries its mark since it was read
    return core::formatFloat(m_file.columns[column].format, amount);
}

ReportDocument::Totals ReportDocument::totalsOf(const Line& line) const {
    if (line.kind == LineKind::GrandTotal)
        return {m_grandSums, int(m_rows.size())};
    const Group& group = m_groups[line.index];
    return {group.sums, group.to - group.from};
}

QString ReportDocument::totalFormat(const ReportColumn& column) {
    return column.format.isEmpty() ? QStringLiteral(",0") : column.format;
}

int ReportDocument::totalLabelSpan() const {
    int span = 0;
    while (span < m_file.columns.size() && m_file.columns[span].total == ReportColumn::Total::None)
        ++span;
    return span;
}

QString ReportDocument::groupValue(int group) const {
    return m_rows[m_groups[group].from][m_file.columns.size()].toString();
}

QVector<ReportDocument::Cell> ReportDocument::cellsOf(const Line& line) const {
    const QList<ReportColumn>& columns = m_file.columns;
    const int count = columns.size();
    auto right = [&](int c) { return !columns[c].format.isEmpty(); };
    QVector<Cell> cells;
    switch (line.kind) {
    case LineKind::Headings:
        for (int c = 0; c < count; ++c)
            cells << Cell{columns[c].heading, c, c, right(c)};
        break;
    case LineKind::Detail:
        for (int c = 0; c < count; ++c)
            cells << Cell{cellText(line.index, c), c, c, right(c)};
        break;
    case LineKind::GroupHeading:
        cells << Cell{expand(m_file.groupHeading, groupValue(line.index)), 0, count - 1, false};
        break;
    case LineKind::Empty:
        cells << Cell{m_file.emptyText.isEmpty() ? QStringLiteral("Tidak ada data.")
                                                 : m_file.emptyText,
                      0, count - 1, false};
        break;
    case LineKind::GroupTotal:
    case LineKind::GrandTotal: {
        const bool grand = line.kind == LineKind::GrandTotal;
        const Totals totals = totalsOf(line);
        const int labelSpan = totalLabelSpan();
        if (labelSpan > 0)
            cells << Cell{grand ? m_file.totalLabel
                                : expand(m_file.groupFooter, groupValue(line.index)),
                          0, labelSpan - 1, false};
        for (int c = labelSpan; c < count; ++c) {
            switch (columns[c].total) {
            case ReportColumn::Total::Sum:
                cells << Cell{core::formatFloat(totalFormat(columns[c]), totals.sums[c]), c, c,
                              true};
                break;
            case ReportColumn::Total::Count:
                cells << Cell{core::formatFloat(QStringLiteral(",0"), totals.rows), c, c, true};
                break;
            case ReportColumn::Total::None:
                break;
            }
        }
        break;
    }
    case LineKind::Signatures:
        break; // laid out on their own
    }
    return cells;
}

qreal ReportDocument::lineHeight(const Line& line) const {
    const Style& s = *m_style;
    if (line.kind == LineKind::Signatures) {
        // A line of space after the totals, then room to sign between role and name line.
        return 2 * s.plainMetrics.lineSpacing() +
               s.plainMetrics
                   .boundingRect(QRectF(0, 0, s.width, 1e6), Qt::AlignHCenter,
                                 m_file.signatures.value(0) + signatureLine)
                   .height() +
               2 * paddingV;
    }
    // Every other line is one line high: a text too long for its column is cut with "…".
    const bool bold = line.kind != LineKind::Detail && line.kind != LineKind::Empty;
    return (bold ? s.boldHeight : s.plainHeight) + 2 * paddingV;
}

bool ReportDocument::layOut(int lines) {
    const qreal room = m_style->footerTop - m_style->bodyTop;
    for (int i = 0; i < lines; ++i, ++m_nextLine) {
        // Rows are read as the layout reaches them.
        while (m_nextLine == m_lines.size() && m_source)
            readRows(200);
        if (m_nextLine == m_lines.size())
            break;
        const qreal height = lineHeight(m_lines[m_nextLine]);
        m_heights << height;
        if (m_pageStarts.isEmpty() || (m_pageFilled > 0 && m_pageFilled + height > room)) {
            m_pageStarts << m_nextLine;
            m_pageFilled = 0;
        }
        m_pageFilled += height;
    }
    return isLaidOut();
}

void ReportDocument::layOutAll() {
    while (!layOut(1000)) {
    }
}

int ReportDocument::pagesKnown() const {
    // The last page begun may still take lines.
    return isLaidOut() ? m_pageStarts.size() : qMax(0, int(m_pageStarts.size()) - 1);
}

int ReportDocument::pageCount() const {
    return isLaidOut() ? m_pageStarts.size() : 0;
}

int ReportDocument::lineCount(int page) const {
    const int end = page + 1 < m_pageStarts.size() ? m_pageStarts[page + 1] : m_lines.size();
    return end - m_pageStarts[page];
}

QString ReportDocument::pageNumberText(int page) const {
    const QLocale locale;
    return QStringLiteral("Halaman %1 dari %2")
        .arg(locale.toString(page + 1),
             isLaidOut() ? locale.toString(pageCount()) : QStringLiteral("\u2026"));
}

void ReportDocument::placeLine(const Line& line, qreal y, const Glyphs& glyphs,
                               QVector<PlacedText>& texts) const {
    const Style& s = *m_style;
    const bool plain = line.kind == LineKind::Detail || line.kind == LineKind::Empty;
    const QRawFont& measure = plain ? glyphs.plain : glyphs.bold;
    const QRawFont& draw = plain ? s.glyphs.plain : s.glyphs.bold;
    const qreal baseline = y + paddingV + (plain ? s.plainAscent : s.boldAscent);
    for (const Cell& cell : cellsOf(line)) {
        if (cell.text.isEmpty())
            continue;
        const QRectF bounds(QPointF(s.left[cell.first] + paddingH, y),
                            QPointF(s.left[cell.last + 1] - paddingH, y + lineHeight(line)));
        Fitted fit = fitted(measure, cell.text, bounds.width());
        fit.run.setRawFont(draw); // the same face and size: the painting thread's engine
        const QPointF origin(cell.right ? bounds.right() - fit.advance : bounds.left(), baseline);
        texts << PlacedText{std::move(fit.text),
                            cell.text,
                            plain ? s.plain : s.bold,
                            origin,
                            bounds,
                            line.kind == LineKind::Headings,
                            cell.right,
                            std::move(fit.run)};
    }
}

ReportDocument::PlacedPage ReportDocument::placePage(int page, const Glyphs& glyphs) const {
    const Style& s = *m_style;
    PlacedPage placed;
    placed.page = page;
    auto place = [&](const Line& line, qreal y, qreal height) {
        if (line.kind == LineKind::Signatures) {
            placed.signatures = QRectF(0, y, s.width, height);
            return;
        }
        if (line.kind == LineKind::Headings || line.kind == LineKind::GrandTotal)
            placed.shades << Shade{QRectF(0, y, s.width, height), darkShade};
        else if (line.kind == LineKind::GroupHeading || line.kind == LineKind::GroupTotal)
            placed.shades << Shade{QRectF(0, y, s.width, height), lightShade};
        placeLine(line, y, glyphs, placed.texts);
    };
    place(Line{LineKind::Headings, 0}, s.headerHeight, s.bodyTop - s.headerHeight);
    placed.pageNumber = alignedRun(glyphs.small, s.glyphs.small, pageNumberText(page),
                                   s.footerTop + 5 * pt + s.smallAscent, s.width, Qt::AlignRight);
    qreal y = s.bodyTop;
    const int first = m_pageStarts[page];
    for (int i = first; i < first + lineCount(page); ++i) {
        place(m_lines[i], y, m_heights[i]);
        y += m_heights[i];
    }
    return placed;
}

QVector<ReportDocument::PlacedText> ReportDocument::placedTexts(int page) {
    return placedPage(page).texts;
}

ReportDocument::PlacedPage ReportDocument::placedPage(int page) {
    if (!layOutTo(page))
        return {};
    return placePage(page, m_style->glyphs);
}

QVector<ReportDocument::PlacedRun> ReportDocument::frameRuns() const {
    const Style& s = *m_style;
    QVector<PlacedRun> runs;
    auto add = [&](const QFont& font, qreal top, Qt::Alignment align, const QString& text) {
        const QRawFont raw = QRawFont::fromFont(font);
        runs << alignedRun(raw, raw, text, top + QFontMetricsF(font).ascent(), s.width, align);
    };
    add(s.bank, 0, Qt::AlignLeft, m_file.bank);
    add(s.small, 0, Qt::AlignRight, printedAt());
    add(s.branch, Style::height(s.bank), Qt::AlignLeft, expand(m_file.branch));
    qreal y = Style::height(s.bank) + Style::height(s.branch) + 4 * pt;
    const QStringList titleLines = titles();
    for (int i = 0; i < titleLines.size(); ++i) {
        const QFont& font = i == 0 ? s.title : s.subtitle;
        add(font, y, Qt::AlignHCenter, titleLines[i]);
        y += Style::height(font);
    }
    add(s.small, s.footerTop + 5 * pt, Qt::AlignLeft, titleLines.value(0));
    return runs;
}

bool ReportDocument::layOutTo(int page) {
    while (!isLaidOut() && pagesKnown() <= page)
        layOut(20);
    return page >= 0 && page < pagesKnown();
}

void ReportDocument::paintPage(QPainter& painter, int page) {
    if (!layOutTo(page))
        return;
    paintPlaced(painter, placePage(page, m_style->glyphs));
}

void ReportDocument::paintPlaced(QPainter& painter, const PlacedPage& placed) const {
    const Style& s = *m_style;
    auto rule = [&](qreal y, qreal width) {
        painter.setPen(QPen(Qt::black, width * pt));
        painter.drawLine(QPointF(0, y), QPointF(s.width, y));
        painter.setPen(Qt::black);
    };
    painter.setPen(Qt::black);
    for (const PlacedRun& frame : s.frame)
        painter.drawGlyphRun(frame.origin, frame.run);
    painter.drawGlyphRun(placed.pageNumber.origin, placed.pageNumber.run);
    rule(s.headerHeight - 5 * pt, 1);

    for (const Shade& shade : placed.shades)
        painter.fillRect(shade.rect, shade.color);
    for (const PlacedText& placedText : placed.texts)
        painter.drawGlyphRun(placedText.origin, placedText.run);
    if (!placed.signatures.isEmpty()) {
        // A line of space after the totals, then each role above its name line.
        const int boxes = m_file.signatures.size();
        const qreal top = placed.signatures.top() + 2 * s.plainMetrics.lineSpacing() + paddingV;
        painter.setFont(s.plain);
        for (int c = 0; c < boxes; ++c)
            painter.drawText(
                QRectF(s.width * c / boxes, top, s.width / boxes, placed.signatures.height()),
                Qt::AlignHCenter | Qt::AlignTop, m_file.signatures[c] + signatureLine);
    }

    rule(s.footerTop + 3 * pt, 0.5);
}

// The pages placed on a thread of their own, a few ahead of the painting: the writer takes one
// core with the pages' texts, compressing them, and placing takes most of another (formatting
// the amounts and finding the glyphs). Placing reads the laid-out lines only, which stay as
// they are while pages are painted.
class ReportDocument::PagesAhead {
  public:
    PagesAhead(const ReportDocument& document, int pages)
        : m_thread(QThread::create([this, &document, pages] { place(document, pages); })) {
        m_thread->start();
    }
    ~PagesAhead() {
        {
            QMutexLocker lock(&m_mutex);
            m_stopped = true;
        }
        m_room.wakeAll();
        m_thread->wait();
    }

    // The next page in order, once placed. It stays until the next call, which hands it back
    // to the placing thread to be freed there, beside where it was made.
    const PlacedPage& next() {
        QMutexLocker lock(&m_mutex);
        m_spent.push_back(std::move(m_painting));
        while (m_ready.empty() && !m_failure)
            m_placed.wait(&m_mutex);
        if (m_ready.empty())
            std::rethrow_exception(m_failure);
        m_painting = std::move(m_ready.front());
        m_ready.pop_front();
        m_room.wakeAll();
        return m_painting;
    }

  private:
    // Enough to keep the writer fed; each page holds a few hundred texts.
    static constexpr int ahead = 4;

    void place(const ReportDocument& document, int pages) {
        try {
            const Glyphs glyphs(document.m_style->points);
            std::vector<PlacedPage> spent;
            for (int p = 0; p < pages; ++p) {
                spent.clear();
                PlacedPage page = document.placePage(p, glyphs);
                QMutexLocker lock(&m_mutex);
                while (m_ready.size() >= ahead && !m_stopped)
                    m_room.wait(&m_mutex);
                if (m_stopped)
                    return;
                m_ready.push_back(std::move(page));
                spent.swap(m_spent);
                m_placed.wakeAll();
            }
        } catch (...) {
            QMutexLocker lock(&m_mutex);
            m_failure = std::current_exception();
            m_placed.wakeAll();
        }
    }

    QMutex m_mutex;
    QWaitCondition m_room;   // for a page more
    QWaitCondition m_placed; // a page placed, or the placing failed
    std::deque<PlacedPage> m_ready;
    PlacedPage m_painting;
    std::vector<PlacedPage> m_spent; // painted, to be freed by the placing thread
    bool m_stopped = false;
    std::exception_ptr m_failure;
    std::unique_ptr<QThread> m_thread;
};

int ReportDocument::paintPages(QPagedPaintDevice* device, const Progress& progress) {
    layOutAll();
    // The PDF and print engines build every page in a buffer of a few hundred kilobytes. Above
    // its mapping threshold glibc maps each such buffer afresh and unmaps it when freed, so every
    // page would fault in new memory; kept on the heap, the pages reuse it (a fifth less time for
    // the bank's whole list).
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    QPainter painter;
    if (!painter.begin(device))
        return -1;
    const qreal scale = device->logicalDpiX() / (72 * pt);
    const int pages = pageCount();
    PagesAhead placed(*this, pages);
    for (int p = 0; p < pages; ++p) {
        const PlacedPage& page = placed.next();
        if (p > 0)
            device->newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPlaced(painter, page);
        painter.restore();
        if (progress && !progress(p + 1, pages)) {
            painter.end();
            return 0;
        }
    }
    painter.end();
    return pages;
}

int ReportDocument::print(QPrinter* printer, const Progress& progress) {
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return exportPdf(printer->outputFileName(), progress);
    const int pages = paintPages(printer, [&](int page, int pages) {
        if (!progress || progress(page, pages))
            return true;
        printer->abort();
        return false;
    });
    if (pages < 0)
        throw DataError(QStringLiteral("Cannot print to %1").arg(printer->printerName()));
    return pages;
}

int ReportDocument::exportPdf(const QString& pdfFile, const Progress& progress) {
    // Written under a name of its own and renamed once complete: a cancelled or failed run
    // leaves no half file under the name asked for.
    QSaveFile file(pdfFile);
    if (!file.open(QIODevice::WriteOnly))
        throw DataError(QStringLiteral("%1: %2").arg(pdfFile, file.errorString()));
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setResolution(int(72 * pt));
        writer.setPageLayout(pageLayout());
        writer.setTitle(m_file.titles.value(0));
        writer.setCreator(QStringLiteral("Tabungan"));
        pages = paintPages(&writer, progress);
    }
    if (pages <= 0) {
        file.cancelWriting();
        if (pages < 0)
            throw DataError(QStringLiteral("%1: %2").arg(pdfFile, file.errorString()));
        return 0;
    }
    if (!file.commit())
        throw DataError(QStringLiteral("%1: %2").arg(pdfFile, file.errorString()));
    return pages;
}

bool ReportDocument::exportExcel(const QString& xlsxFile, const Progress& progress) {
    rowCount(); // every row read, the totals with them
    const QList<ReportColumn>& columns = m_file.columns;
    const int count = columns.size();
    SpreadsheetWriter sheet(xlsxFile, m_file.titles.value(0));
    sheet.setHeadings(QStringList{m_file.bank, expand(m_file.branch)} + titles() +
                      QStringList{printedAt()});
    QList<SheetColumn> sheetColumns;
    for (const ReportColumn& c : columns)
        // The width in characters, and a little room: the sheet has no smaller type to shrink to.
        sheetColumns << SheetColumn{c.heading, (c.width + 3) * 7 + 5};
    sheet.setColumns(sheetColumns);
    sheet.groupRowsAbove();
    sheet.setProgress(
        [&](qint64 done, qint64 total) {
            return !progress || progress(static_cast<int>(done), static_cast<int>(total));
        },
        m_lines.size());
    const bool grouped = !m_groups.isEmpty();
    for (const Line& line : std::as_const(m_lines)) {
        switch (line.kind) {
        case LineKind::Detail:
            sheet.beginRow(grouped ? 1 : 0);
            for (int c = 0; c < count; ++c) {
                const QVariant& value = m_rows[line.index][c];
                bool number = false;
                const double amount = value.toDouble(&number);
                if (value.isNull())
                    sheet.addEmpty();
                else if (value.typeId() == QMetaType::QDateTime)
                    sheet.addDateTime(value.toDateTime());
                else if (value.typeId() == QMetaType::QDate)
                    sheet.addDate(value.toDate());
                else if (!columns[c].format.isEmpty() && number)
                    sheet.addNumber(amount, columns[c].format);
                else
                    sheet.addText(cellText(line.index, c));
            }
            break;
        case LineKind::GroupHeading:
        case LineKind::Empty:
            sheet.beginRow(0, true);
            sheet.addText(cellsOf(line).value(0).text);
            break;
        case LineKind::GroupTotal:
        case LineKind::GrandTotal: {
            // The totals as numbers, as summed for the printed lines: nothing to drift.
            const Totals totals = totalsOf(line);
            const int labelSpan = totalLabelSpan();
            sheet.beginRow(0, true);
            for (int c = 0; c < count; ++c) {
                if (c == 0 && labelSpan > 0)
                    sheet.addText(cellsOf(line).value(0).text);
                else if (columns[c].total == ReportColumn::Total::Sum && c >= labelSpan)
                    sheet.addNumber(totals.sums[c], totalFormat(columns[c]));
                else if (columns[c].total == ReportColumn::Total::Count && c >= labelSpan)
                    sheet.addNumber(totals.rows, QStringLiteral(",0"));
                else
                    sheet.addEmpty();
            }
            break;
        }
        case LineKind::Headings:
        case LineKind::Signatures:
            continue; // the headings are the sheet's captions; signatures are for paper
        }
        if (sheet.cancelled())
            return false;
    }
    return sheet.commit();
}

QString ReportDocument::lineText(const Line& line) const {
    if (line.kind == LineKind::Signatures)
        return m_file.signatures.join('\t');
    QStringList cells;
    for (const Cell& cell : cellsOf(line))
        cells << cell.text;
    return cells.join('\t');
}

QString ReportDocument::text() {
    rowCount(); // every row read
    QStringList out =
        QStringList{m_file.bank, expand(m_file.branch)} + titles() + QStringList{printedAt()};
    out << lineText(Line{LineKind::Headings, 0});
    for (const Line& line : m_lines)
        out << lineText(line);
    return out.join('\n');
}

QString ReportDocument::pageText(int page) {
    if (!layOutTo(page))
        return QString();
    QStringList out = QStringList{m_file.bank, printedAt(), expand(m_file.branch)} + titles();
    out << lineText(Line{LineKind::Headings, 0});
    const int first = m_pageStarts[page];
    for (int i = first; i < first + lineCount(page); ++i)
        out << lineText(m_lines[i]);
    out << titles().value(0) << pageNumberText(page);
    return out.join('\n');
}
