#pragma once

#include "reports/reportfile.h"

#include <QDateTime>
#include <QPageLayout>
#include <QVariant>
#include <QVector>
#include <memory>

class QPrinter;
class QTextDocument;

// A report file laid out over the rows of its staging table. Every page carries the header
// (bank, branch, title lines, date and time printed) and the footer (page i of n); the body is
// a QTextDocument whose column headings repeat on each page, with group and grand totals.
class ReportDocument {
  public:
    // Reads the report file and then its rows: its staging table from the local store, or its
    // query on the central database; a DataError names what could not be read.
    explicit ReportDocument(const QString& reportFile);
    ~ReportDocument();

    const ReportFile& file() const { return m_file; }
    int rowCount() const { return m_rows.size(); }
    QPageLayout pageLayout() const;

    // Lays the report out for the printer (its page layout set from pageLayout()) and paints
    // every page. Returns the number of pages.
    int print(QPrinter* printer) const;
    // Writes the report as a PDF file and returns its number of pages; throws DataError when
    // the file cannot be written.
    int exportPdf(const QString& pdfFile) const;

    // The header lines and the body's text as printed.
    QString text() const;

  private:
    QStringList titles() const;
    QString printedAt() const;
    QString expand(QString text, const QString& value = {}) const;
    std::unique_ptr<QTextDocument> body() const;
    void readTable();
    void readQuery();

    ReportFile m_file;
    QString m_branch;
    QDateTime m_printed;
    QVector<QVector<QVariant>> m_rows; // the columns' values, then the group's value
};
