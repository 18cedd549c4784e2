#include "reports/reportdocument.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/dataerror.h"
#include "core/formats.h"
#include "core/logincontext.h"
#include "data/query.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <atomic>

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

enum class LineKind { Detail, GroupHeading, GroupTotal, GrandTotal, Empty };

struct Line {
    LineKind kind;
    QStringList cells; // one per column; headings and empty lines use the first only
};

double sumOf(const QVector<QVector<QVariant>>& rows, int from, int to, int column) {
    double sum = 0;
    for (int r = from; r < to; ++r) {
        bool ok = false;
        const double value = rows[r][column].toDouble(&ok);
        if (ok)
            sum += value;
    }
    return sum;
}

QFont reportFont(qreal points, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

ReportDocument::ReportDocument(const QString& reportFile)
    : m_file(ReportFile::read(reportFile)), m_branch(LoginContext::instance().branch()),
      m_printed(core::now()) {
    if (m_file.query.isEmpty())
        readTable();
    else
        readQuery();
}

ReportDocument::~ReportDocument() = default;

void ReportDocument::readTable() {
    const QString path = QDir(Config::instance().localStore).filePath(m_file.table);
    if (!QFileInfo(path).isFile())
        throw DataError(QStringLiteral("Table does not exist. File: %1").arg(path));
    StagingReader reader(path);
    QSqlQuery query(reader.database());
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
    const int width = selected.size();
    while (query.next()) {
        QVector<QVariant> row(width);
        for (int i = 0; i < width; ++i)
            row[i] = query.value(i);
        m_rows << row;
    }
}

void ReportDocument::readQuery() {
    Query query(QStringLiteral("report"));
    query.setSql({m_file.query});
    query.open();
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
        m_rows << row;
    }
}

QPageLayout ReportDocument::pageLayout() const {
    return QPageLayout(QPageSize(QPageSize::A4),
                       m_file.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

QString ReportDocument::expand(QString text, const QString& value) const {
    const QLocale locale;
    const QDate today = core::today();
    text.replace(QStringLiteral("{branch}"), m_branch);
    text.replace(QStringLiteral("{date}"), locale.toString(today, QStringLiteral("d MMMM yyyy")));
    text.replace(QStringLiteral("{month}"), locale.toString(today, QStringLiteral("MMMM yyyy")));
    text.replace(QStringLiteral("{value}"), value);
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

std::unique_ptr<QTextDocument> ReportDocument::body() const {
    const QList<ReportColumn>& columns = m_file.columns;
    const int count = columns.size();
    auto cellText = [&](int row, int c) {
        const QVariant& value = m_rows[row][c];
        if (value.isNull())
            return QString();
        bool number = false;
        const double amount = value.toDouble(&number);
        if (columns[c].format.isEmpty() || !number)
            return value.toString();
        return core::formatFloat(columns[c].format, amount);
    };
    auto totals = [&](LineKind kind, const QString& label, int from, int to) {
        Line line{kind, QStringList()};
        for (int c = 0; c < count; ++c) {
            switch (columns[c].total) {
            case ReportColumn::Total::Sum:
                line.cells << core::formatFloat(columns[c].format.isEmpty() ? QStringLiteral(",0")
                                                                            : columns[c].format,
                                                sumOf(m_rows, from, to, c));
                break;
            case ReportColumn::Total::Count:
                line.cells << core::formatFloat(QStringLiteral(",0"), to - from);
                break;
            case ReportColumn::Total::None:
                line.cells << (c == 0 ? label : QString());
            }
        }
        return line;
    };

    // The lines first, so that the table is made in one go.
    QVector<Line> lines;
    const bool grouped = !m_file.groupField.isEmpty();
    // The group's value follows the columns' values in a row.
    auto groupOf = [&](int row) {
        return grouped && row >= 0 && row < m_rows.size() ? m_rows[row][count].toString()
                                                          : QString();
    };
    int start = 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const QString group = groupOf(r);
        if (grouped && (r == 0 || group != groupOf(r - 1))) {
            start = r;
            lines << Line{LineKind::GroupHeading, {expand(m_file.groupHeading, group)}};
        }
        Line detail{LineKind::Detail, {}};
        for (int c = 0; c < count; ++c)
            detail.cells << cellText(r, c);
        lines << detail;
        if (grouped && (r + 1 == m_rows.size() || group != groupOf(r + 1)))
            lines << totals(LineKind::GroupTotal, expand(m_file.groupFooter, group), start, r + 1);
    }
    bool anyTotal = false;
    for (const ReportColumn& c : columns)
        anyTotal = anyTotal || c.total != ReportColumn::Total::None;
    if (m_rows.isEmpty())
        lines << Line{
            LineKind::Empty,
            {m_file.emptyText.isEmpty() ? QStringLiteral("Tidak ada data.") : m_file.emptyText}};
    else if (anyTotal)
        lines << totals(LineKind::GrandTotal, m_file.totalLabel, 0, m_rows.size());

    // Without a layout while it is filled: one present would be redone at every insertion.
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    // Lengths of the formats are pixels of 96 to the inch; the layout scales them to the device.
    const qreal pt = 96.0 / 72.0;
    doc->setDocumentMargin(0);
    // Landscape lists carry many columns: a size smaller keeps a row on one line.
    const qreal size = m_file.landscape ? 7 : 8;
    const QFont plain = reportFont(size);
    doc->setDefaultFont(plain);

    QTextTableFormat format;
    format.setHeaderRowCount(1); // the column headings repeat on every page
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    int share = 0;
    for (const ReportColumn& c : columns)
        share += c.width;
    QVector<QTextLength> widths;
    for (const ReportColumn& c : columns)
        widths << QTextLength(QTextLength::PercentageLength, 100.0 * c.width / share);
    format.setColumnWidthConstraints(widths);

    QTextCursor cursor(doc.get());
    QTextTable* table = cursor.insertTable(lines.size() + 1, count, format);
    QTextCharFormat boldText;
    boldText.setFont(reportFont(size, true));
    QTextCharFormat plainText;
    plainText.setFont(plain);
    // A cell's look: its text and shading. No ruled lines: collapsed cell borders make the
    // layout of a long list several times slower.
    struct Look {
        const QTextCharFormat& text;
        QColor shade;
    };
    auto put = [&](int row, int c, const QString& text, Qt::Alignment align, const Look& look) {
        QTextTableCell cell = table->cellAt(row, c);
        QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        if (look.shade.isValid())
            cellFormat.setBackground(look.shade);
        cellFormat.setTopPadding(1.5 * pt);
        cellFormat.setBottomPadding(1.5 * pt);
        cellFormat.setLeftPadding(4 * pt);
        cellFormat.setRightPadding(4 * pt);
        cell.setFormat(cellFormat);
        QTextCursor at = cell.firstCursorPosition();
        QTextBlockFormat block;
        block.setAlignment(align);
        at.setBlockFormat(block);
        at.insertText(text, look.text);
    };
    auto alignOf = [&](int c) {
        return columns[c].format.isEmpty() ? Qt::AlignLeft : Qt::AlignRight;
    };
    const Look heading{boldText, QColor(210, 210, 210)};
    const Look detail{plainText, QColor()};
    const Look groupHeading{boldText, QColor(238, 238, 238)};
    const Look groupTotal{boldText, QColor(238, 238, 238)};
    const Look grandTotal{boldText, QColor(210, 210, 210)};
    for (int c = 0; c < count; ++c)
        put(0, c, columns[c].heading, alignOf(c) | Qt::AlignVCenter, heading);
    for (int i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const int row = i + 1;
        switch (line.kind) {
        case LineKind::Detail:
            for (int c = 0; c < count; ++c)
                put(row, c, line.cells[c], alignOf(c), detail);
            break;
        case LineKind::GroupHeading:
        case LineKind::Empty:
            table->mergeCells(row, 0, 1, count);
            put(row, 0, line.cells[0], Qt::AlignLeft,
                line.kind == LineKind::Empty ? detail : groupHeading);
            break;
        case LineKind::GroupTotal:
        case LineKind::GrandTotal: {
            const Look& look = line.kind == LineKind::GrandTotal ? grandTotal : groupTotal;
            int labelSpan = 0;
            while (labelSpan < count && columns[labelSpan].total == ReportColumn::Total::None)
                ++labelSpan;
            if (labelSpan > 1)
                table->mergeCells(row, 0, 1, labelSpan);
            for (int c = 0; c < count; ++c)
                if (c == 0 || c >= labelSpan)
                    put(row, c, line.cells[c], c < labelSpan ? Qt::AlignLeft : alignOf(c), look);
            break;
        }
        }
    }

    if (!m_file.signatures.isEmpty()) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertBlock(); // a line of space after the totals
        QTextTableFormat boxes;
        boxes.setBorder(0);
        boxes.setCellPadding(2 * pt);
        boxes.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QTextTable* signs = cursor.insertTable(1, m_file.signatures.size(), boxes);
        for (int c = 0; c < m_file.signatures.size(); ++c) {
            QTextBlockFormat centred;
            centred.setAlignment(Qt::AlignCenter);
            QTextCursor box = signs->cellAt(0, c).firstCursorPosition();
            box.setBlockFormat(centred);
            // Room to sign between the role and the name line.
            box.insertText(m_file.signatures[c] +
                               QStringLiteral("\n\n\n\n(________________________)"),
                           plainText);
        }
    }
    return doc;
}

int ReportDocument::print(QPrinter* printer) const {
    QPainter painter;
    if (!painter.begin(printer))
        throw DataError(QStringLiteral("Cannot print to %1")
                            .arg(printer->outputFileName().isEmpty() ? printer->printerName()
                                                                     : printer->outputFileName()));
    const QRectF page(QPointF(0, 0), printer->pageRect(QPrinter::DevicePixel).size());
    const QString branch = expand(m_file.branch);
    const QStringList titleLines = titles();
    const QFont bankFont = reportFont(11, true);
    const QFont branchFont = reportFont(9);
    const QFont titleFont = reportFont(12, true);
    const QFont subtitleFont = reportFont(9);
    const QFont smallFont = reportFont(7.5);
    const qreal pt = printer->logicalDpiY() / 72.0;
    auto height = [printer](const QFont& font) { return QFontMetricsF(font, printer).height(); };
    auto text = [&](const QFont& font, qreal y, Qt::Alignment align, const QString& line) {
        painter.setFont(font);
        painter.drawText(QRectF(0, y, page.width(), height(font)), align | Qt::AlignVCenter, line);
    };
    auto rule = [&](qreal y, qreal width) {
        painter.setPen(QPen(Qt::black, width * pt));
        painter.drawLine(QPointF(0, y), QPointF(page.width(), y));
        painter.setPen(Qt::black);
    };

    const qreal titlesTop = height(bankFont) + height(branchFont) + 4 * pt;
    qreal headerHeight = titlesTop;
    for (int i = 0; i < titleLines.size(); ++i)
        headerHeight += height(i == 0 ? titleFont : subtitleFont);
    headerHeight += 10 * pt;
    const qreal footerHeight = height(smallFont) + 8 * pt;
    const qreal bodyHeight = page.height() - headerHeight - footerHeight;
    const qreal footerTop = page.height() - footerHeight;

    // The device first: laid out before it, the preview's pages come out at screen scale.
    std::unique_ptr<QTextDocument> doc = body();
    doc->documentLayout()->setPaintDevice(printer);
    doc->setPageSize(QSizeF(page.width(), bodyHeight));
    const int pages = doc->pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer->newPage();
        painter.setPen(Qt::black);
        text(bankFont, 0, Qt::AlignLeft, m_file.bank);
        text(smallFont, 0, Qt::AlignRight, printedAt());
        text(branchFont, height(bankFont), Qt::AlignLeft, branch);
        qreal y = titlesTop;
        for (int i = 0; i < titleLines.size(); ++i) {
            const QFont& font = i == 0 ? titleFont : subtitleFont;
            text(font, y, Qt::AlignHCenter, titleLines[i]);
            y += height(font);
        }
        rule(headerHeight - 5 * pt, 1);

        painter.save();
        painter.translate(0, headerHeight - p * bodyHeight);
        doc->drawContents(&painter, QRectF(0, p * bodyHeight, page.width(), bodyHeight));
        painter.restore();

        rule(footerTop + 3 * pt, 0.5);
        text(smallFont, footerTop + 5 * pt, Qt::AlignLeft, titleLines.value(0));
        text(smallFont, footerTop + 5 * pt, Qt::AlignRight,
             QStringLiteral("Halaman %1 dari %2").arg(p + 1).arg(pages));
    }
    painter.end();
    return pages;
}

int ReportDocument::exportPdf(const QString& pdfFile) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    printer.setPageLayout(pageLayout());
    printer.setDocName(m_file.titles.value(0));
    return print(&printer);
}

QString ReportDocument::text() const {
    const QStringList header =
        QStringList{m_file.bank, expand(m_file.branch)} + titles() + QStringList{printedAt()};
    return header.join('\n') + '\n' + body()->toPlainText();
}
