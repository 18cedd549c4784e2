/*
 * Reads a report file's "key: value" lines into a ReportFile and checks them, throwing a DataError
 * that names the file and, while lines are still being read, the line. Reader holds the file name
 * and a running line count: read() walks the lines, readEntry sends each key to its own parsing
 * (parts splits "|" values, readGroup and readColumn check their pieces), and then whole-file
 * rules are checked once the count is back at 0. fields() gathers every field the report uses, and
 * resolveReportPath maps the program's fixed folder prefix onto the configured report folder.
 */
#include "reports/reportfile.h"

#include "core/config.h"
#include "core/dataerror.h"
#include "data/sqlmarkers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The prefix the program's report paths start with; resolveReportPath compares it without regard
// to letter case.
const QString programFolder = QStringLiteral("c:\\vidazuravu\\");

class Reader {
  public:
    explicit Reader(const QString& fileName) : m_fileName(fileName) {}

    [[noreturn]] void fail(const QString& text) const {
        if (m_line > 0)
            throw DataError(
                QStringLiteral("%1, line %2: %3").arg(m_fileName).arg(m_line).arg(text));
        throw DataError(QStringLiteral("%1: %2").arg(m_fileName, text));
    }

    ReportFile read() {
        QFile file(m_fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            fail(file.errorString());
        ReportFile report;
        // Text mode turns "\r\n" into "\n" on reading. A final newline leaves an empty last piece,
        // which is skipped as a blank line.
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        for (const QString& raw : lines) {
            ++m_line;
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            // A missing colon (-1) or a leading one (0, an empty key) is refused. The value is
            // everything after the first colon, so "title: Jam: 10" gives the value "Jam: 10".
            // Keys are lowercased, values keep their case.
            const int colon = line.indexOf(':');
            if (colon <= 0)
                fail(QStringLiteral("expected \"key: value\""));
            readEntry(report, line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        m_line = 0;
        // Exactly one source is allowed: both empty or both given fails.
        if (report.table.isEmpty() == report.query.isEmpty())
            fail(QStringLiteral("a report reads a table or a query"));
        // where: and order: belong to table reports only.
        if (!report.query.isEmpty() && (!report.whereField.isEmpty() || !report.order.isEmpty()))
            fail(QStringLiteral("a query selects and orders its rows itself"));
        // estimate and estimate-title come both or neither, and an estimate only goes with a
        // query.
        if (report.estimate.isEmpty() != report.estimateTitles.isEmpty() ||
            (!report.estimate.isEmpty() && report.query.isEmpty()))
            fail(QStringLiteral("an estimate comes with its titles, beside a query"));
        if (report.columns.isEmpty())
            fail(QStringLiteral("no columns"));
        return report;
    }

  private:
    // Every "|" splits, and each part is trimmed. A trailing "|" still counts as a part:
    // "a|b|c|d|" has 5 parts, the last one empty.
    QStringList parts(const QString& value, int least, int most) const {
        QStringList out;
        for (const QString& part : value.split('|'))
            out << part.trimmed();
        if (out.size() < least || out.size() > most)
            fail(QStringLiteral("expected %1 to %2 parts separated by \"|\"").arg(least).arg(most));
        return out;
    }

    void readEntry(ReportFile& report, const QString& key, const QString& value) {
        if (key == "table") {
            // A table of the local store by its bare name: the file stays in the store's
            // folder.
            static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9_]+\\.db$"));
            if (!bare.match(value).hasMatch())
                fail(QStringLiteral("a table is named bare, as tran.db, without a folder"));
            report.table = value;
        } else if (key == "query" || key == "estimate") {
            // A non-empty result is the reason the SELECT is refused, and it becomes the error
            // text as it stands.
            const QString fault = plainSelectFault(value);
            if (!fault.isEmpty())
                fail(fault);
            (key == "query" ? report.query : report.estimate) = value;
        } else if (key == "estimate-title") {
            report.estimateTitles << value;
        } else if (key == "bank") {
            report.bank = value;
        } else if (key == "branch") {
            report.branch = value;
        } else if (key == "title") {
            report.titles << value;
        } else if (key == "page") {
            if (value != "portrait" && value != "landscape")
                fail(QStringLiteral("page is portrait or landscape"));
            report.landscape = value == "landscape";
        } else if (key == "where") {
            // Two-character operators come first among the alternatives. With ">" tried first,
            // "Pajak >= 0" would match as ">" with the value "= 0".
            static const QRegularExpression form(
                QStringLiteral("^(\\w+)\\s*(<>|<=|>=|=|<|>)\\s*(.+)$"));
            const auto match = form.match(value);
            if (!match.hasMatch())
                fail(QStringLiteral("expected \"field operator value\""));
            report.whereField = match.captured(1);
            report.whereOperator = match.captured(2);
            report.whereValue = match.captured(3);
        } else if (key == "group") {
            readGroup(report, parts(value, 1, 3));
        } else if (key == "order") {
            // Empty items are dropped, so "rekening, , sandi," gives two fields. Later order:
            // lines append to earlier ones.
            for (const QString& field : value.split(','))
                if (!field.trimmed().isEmpty())
                    report.order << field.trimmed();
        } else if (key == "column") {
            // The check runs before appending, so the 100th column is accepted and the 101st
            // fails.
            if (report.columns.size() == ReportFile::maxColumns)
                fail(QStringLiteral("more than %1 columns").arg(ReportFile::maxColumns));
            report.columns << readColumn(parts(value, 4, 5));
        } else if (key == "total") {
            report.totalLabel = value;
        } else if (key == "empty") {
            report.emptyText = value;
        } else if (key == "sign") {
            report.signatures = parts(value, 1, 6);
        } else {
            fail(QStringLiteral("unknown key \"%1\"").arg(key));
        }
    }

    void readGroup(ReportFile& report, const QStringList& p) {
        // Matches "LEFT( rekening , 3 )" too, giving the field rekening and the prefix 3.
        static const QRegularExpression left(
            QStringLiteral("^left\\(\\s*(\\w+)\\s*,\\s*(\\d+)\\s*\\)$"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression plain(QStringLiteral("^\\w+$"));
        const auto match = left.match(p[0]);
        if (match.hasMatch()) {
            report.groupField = match.captured(1);
            // 0 or a number past an int would silently group by the whole field.
            bool ok = false;
            // The pattern allows only digits, so toInt fails only on overflow, as with
            // "99999999999". "0" parses but is below 1.
            report.groupPrefix = match.captured(2).toInt(&ok);
            if (!ok || report.groupPrefix < 1)
                fail(QStringLiteral("in left(field,n) n is a whole number from 1, not %1")
                         .arg(match.captured(2)));
        } else if (plain.match(p[0]).hasMatch()) {
            report.groupField = p[0];
        } else {
            fail(QStringLiteral("a group is a field or left(field,n)"));
        }
        // value() gives an empty string for a missing part, so "group: sandi" has neither a
        // heading nor a footer.
        report.groupHeading = p.value(1);
        report.groupFooter = p.value(2);
    }

    ReportColumn readColumn(const QStringList& p) {
        ReportColumn column;
        column.field = p[0];
        column.heading = p[1];
        // "text" is stored as an empty format, which means the value as stored.
        column.format = p[2] == "text" ? QString() : p[2];
        bool ok = false;
        column.width = p[3].toInt(&ok);
        if (!ok || column.width <= 0)
            fail(QStringLiteral("width \"%1\" is not a positive number").arg(p[3]));
        // The layout adds the widths up: bounded, no line of columns outgrows an int.
        if (column.width > ReportColumn::maxWidth)
            fail(QStringLiteral("width %1 is more than %2")
                     .arg(column.width)
                     .arg(ReportColumn::maxWidth));
        const QString total = p.value(4);
        if (total == "sum")
            column.total = ReportColumn::Total::Sum;
        else if (total == "count")
            column.total = ReportColumn::Total::Count;
        else if (!total.isEmpty())
            fail(QStringLiteral("a column total is sum or count"));
        // The field is checked last, so a column with no field and a bad width reports the width.
        if (column.field.isEmpty())
            fail(QStringLiteral("column without field"));
        return column;
    }

    QString m_fileName;
    int m_line = 0;
};

} // namespace

ReportFile ReportFile::read(const QString& fileName) {
    return Reader(fileName).read();
}

// Columns come first, then the group, where and order fields. Empty names are skipped, and
// duplicates are compared without case, keeping the first spelling: a column "Rekening" and the
// group "rekening" give only "Rekening".
QStringList ReportFile::fields() const {
    QStringList out;
    auto add = [&out](const QString& field) {
        if (!field.isEmpty() && !out.contains(field, Qt::CaseInsensitive))
            out << field;
    };
    for (const ReportColumn& column : columns)
        add(column.field);
    add(groupField);
    add(whereField);
    for (const QString& field : order)
        add(field);
    return out;
}

namespace reports {

// Paths outside the prefix come back unchanged. Otherwise the rest of the path, with backslashes
// turned into slashes, is looked up in the configured folder. If neither the exact name nor any
// entry equal to it without regard to case exists, the folder path is still returned, and the
// failure is left to whoever opens it.
QString resolveReportPath(const QString& programPath) {
    if (!programPath.startsWith(programFolder, Qt::CaseInsensitive))
        return programPath;
    const QString name = programPath.mid(programFolder.size()).replace('\\', '/');
    if (Config::instance().reportFolder.isEmpty())
        throw DataError(Config::instance().missing(QStringLiteral("reports/folder")));
    const QDir folder(Config::instance().reportFolder);
    if (!folder.exists(name)) {
        // The program names its files as on a workstation where letter case does not count.
        for (const QString& entry : folder.entryList(QDir::Files))
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return folder.filePath(entry);
    }
    return folder.filePath(name);
}

} // namespace reports
