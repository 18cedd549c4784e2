#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A saved workbook as an independent reader (Python's openpyxl) sees it.
struct ReadCell {
    QVariant value; // a number as double, a text, a date as ISO text; invalid when empty
    QString type;   // "number", "text", "date" or "empty"
    QString format; // the number format
    bool bold = false;
};

struct ReadSheet {
    QString title;
    QList<QList<ReadCell>> rows;
    QList<int> levels; // outline level per row
    QString freeze;    // the first cell below the frozen rows, "A6"
    QList<double> widths;
    bool summaryBelow = true;
    // The cell or an empty one where the row is shorter.
    ReadCell cell(int row, int column) const;
};

// Fails the test (QFAIL-style, through QTest) when the file cannot be read.
QList<ReadSheet> readWorkbook(const QString& file);
