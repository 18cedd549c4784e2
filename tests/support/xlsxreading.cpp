/*
 * Reads a saved workbook through an external Python script and turns the JSON it prints into
 * ReadSheet and ReadCell values that tests compare against. readWorkbook runs the script, fails
 * the current test on a timeout or a non-zero exit, then parses each sheet's rows, outline levels
 * and column widths; ReadSheet::cell gives bounds-checked access to the result.
 */
#include "tests/support/xlsxreading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

ReadCell ReadSheet::cell(int row, int column) const {
    // Rows can be ragged, so the column is checked against this row's own length; any position
    // outside gives an "empty" cell with an invalid value.
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return {QVariant(), QStringLiteral("empty"), {}, false};
    return rows[row][column];
}

QList<ReadSheet> readWorkbook(const QString& file) {
    QProcess reader;
    // Debian's interpreter, where python3-openpyxl is installed (not another one on PATH).
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TABUNGAN_SOURCE_DIR "/tests/support/readxlsx.py"), file});
    // Waits at most two minutes; a timeout is treated like a non-zero exit.
    const bool finished = reader.waitForFinished(120000);
    const QByteArray errors = reader.readAllStandardError();
    if (!finished || reader.exitCode() != 0) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("openpyxl cannot read %1: %2").arg(file, QString::fromUtf8(errors))),
            __FILE__, __LINE__);
        // qFail only records the failure, so returning an empty list keeps the caller from reading
        // partial output.
        return {};
    }
    QList<ReadSheet> out;
    for (const QJsonValue& s : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
        const QJsonObject o = s.toObject();
        ReadSheet sheet;
        sheet.title = o["title"].toString();
        sheet.freeze = o["freeze"].toString();
        // A sheet without "summaryBelow" counts as true.
        sheet.summaryBelow = o["summaryBelow"].toBool(true);
        for (const QJsonValue& row : o["rows"].toArray()) {
            QList<ReadCell> cells;
            for (const QJsonValue& c : row.toArray()) {
                const QJsonObject cell = c.toObject();
                cells << ReadCell{cell["value"].toVariant(), cell["type"].toString(),
                                  cell["format"].toString(), cell["bold"].toBool()};
            }
            sheet.rows << cells;
        }
        for (const QJsonValue& level : o["levels"].toArray())
            sheet.levels << level.toInt();
        for (const QJsonValue& width : o["widths"].toArray())
            sheet.widths << width.toDouble();
        out << sheet;
    }
    return out;
}
