#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Our report file (reports/files/NAME.rpt): UTF-8 text, one "key: value" a line, "#" starts a
// comment line. Parts of a value are separated by "|". Keys:
//
//   table:  tran.db                        the staging table the report reads (a bare name
//                                          of the local store), or else
//   query:  select ... from vnomitab ...   one SELECT on the central database, read afresh
//                                          at every showing in a read-only transaction; it
//                                          selects, filters and orders the rows itself (no
//                                          where: or order:)
//   estimate: select ... from vnomitab ... a second SELECT, read when the query gives no rows
//                                          (the figures are not booked yet); the report then
//                                          shows the estimate-title: lines instead of title:
//   estimate-title: PERKIRAAN ...          repeatable, as title:
//   bank:   BPR KORVENA                    first line of every page's header, bold
//   branch: Cabang {branch}                second header line
//   title:  DAFTAR TRANSAKSI TABUNGAN      centred title lines, repeatable; the first is large
//   page:   portrait | landscape           A4; portrait when not given
//   where:  Pajak > 0                      only rows whose field compares so with the value
//                                          (=, <>, <, <=, >, >=; a number or a text)
//   group:  left(rekening,3) | Cabang {value} | Jumlah cabang {value}
//                                          rows grouped by a field (or its first n characters):
//                                          heading line and totals line of each group
//   order:  rekening, sandi                order of the rows (inside groups); then as staged
//   column: debet | Debet | ,0 | 14 | sum  field | heading | format | width [| sum | count]
//                                          format "text" prints the value as stored, else a
//                                          display format (",0", "0.00"); width is the column's
//                                          share of the line in characters; sum and count
//                                          give group and grand totals (repeatable, in order)
//   total:  TOTAL                          label of the grand total line
//   empty:  Tidak ada transaksi.           printed instead of rows when there are none
//   sign:   Dibuat oleh | Diperiksa oleh   signature boxes after the last row
//
// In header, title and group texts {branch} is the working branch of the login context,
// {date} today's date ("14 Juli 2025"), {month} this month ("Juli 2025") and, in group texts,
// {value} the group's value; any other {name} the value the command set for it.
struct ReportColumn {
    enum class Total { None, Sum, Count };
    static constexpr int maxWidth = 1000; // characters
    QString field;
    QString heading;
    QString format; // empty: the value as stored
    int width = 10;
    Total total = Total::None;
};

struct ReportFile {
    static constexpr int maxColumns = 100;
    QString table;
    QString query;
    QString estimate;
    QStringList estimateTitles;
    QString bank;
    QString branch;
    QStringList titles;
    bool landscape = false;
    QString whereField;
    QString whereOperator;
    QString whereValue;
    QString groupField;  // empty: no groups
    int groupPrefix = 0; // > 0: the group is the field's first characters
    QString groupHeading;
    QString groupFooter;
    QStringList order;
    QList<ReportColumn> columns;
    QString totalLabel;
    QString emptyText;
    QStringList signatures;

    // Reads and checks a report file; a DataError names the file (and the line) at fault.
    static ReportFile read(const QString& fileName);
    // Every field the report reads.
    QStringList fields() const;
};

namespace reports {

// The file that the program's "c:\vidazuravu\NAME.rpt" names on this workstation: NAME in the
// configured report folder, its letter case as the folder has it. Other paths stay as they are.
QString resolveReportPath(const QString& programPath);

} // namespace reports
