/*
 * Checks the core helpers with Qt Test against fixed inputs: parsing dates as users type them,
 * turning a display format into a spreadsheet number format and into text, the spreadsheet writer,
 * adding a full stop, half-even rounding, the program-wide date settings, the command guard and
 * the message boxes. initTestCase sets an Indonesian default locale before any test runs, so every
 * expected text assumes "." between thousands and "," before decimals. Each data-driven test pairs
 * a _data slot, which declares columns and rows, with a slot of the same name that fetches them by
 * column name and type. The box tests answer the real modal box from a zero-delay timer.
 */
#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/formats.h"
#include "core/guard.h"
#include "core/spreadsheet.h"
#include "tests/support/fakes.h"
#include "tests/support/xlsxreading.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <clocale>

namespace {
// Text with tags in it, shared by the box test's rows and its body. A box that rendered rich text
// would show it differently from the text passed in.
const QString markupText = QStringLiteral("Duplicate entry '<b>P01</b><br>' for key PRIMARY");
}

class TestCore : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before all other slots; the grouping dots and decimal commas expected below depend
    // on it.
    void initTestCase() {
        // A workstation with Indonesian regional settings: "." groups thousands.
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    }

    // Dates as users type them; a two-digit year lies at most ten years ahead.
    void typedDates_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("date"); // yyyy-MM-dd hh:mm:ss; empty: not a date
        QTest::newRow("day first") << "13/12/2026"
                                   << "2026-12-13 00:00:00";
        QTest::newRow("dots, one digit") << "3.2.2026"
                                         << "2026-02-03 00:00:00";
        // No year typed: the year comes from the fixed clock's 2026.
        QTest::newRow("this year") << "13-12"
                                   << "2026-12-13 00:00:00";
        // With the clock in 2026, "36" gives 2036, exactly ten years ahead, so it stays in this
        // century.
        QTest::newRow("short year ahead") << "1/1/36"
                                          << "2036-01-01 00:00:00";
        // "37" would give 2037, eleven years ahead, so the year falls back to 1937.
        QTest::newRow("short year behind") << "1/1/37"
                                           << "1937-01-01 00:00:00";
        QTest::newRow("server's form") << "2026-2-3"
                                       << "2026-02-03 00:00:00";
        // Blanks around the entry are ignored, and a one-digit hour is accepted.
        QTest::newRow("with seconds") << " 13/12/2026 9:05:07 "
                                      << "2026-12-13 09:05:07";
        // 2025 is no leap year, so the day does not exist and the expected text is empty.
        QTest::newRow("no 29 February") << "29/02/2025"
                                        << "";
        QTest::newRow("mixed separators") << "13/12-2026"
                                          << "";
        QTest::newRow("no such hour") << "13/12/2026 25:00"
                                      << "";
        // A year of three digits gives no date at all.
        QTest::newRow("year of three digits") << "13/12/202"
                                              << "";
    }
    void typedDates() {
        QFETCH(QString, typed);
        QFETCH(QString, date);
        // While this clock exists, these rows expect today to be 13 December 2026 at 09:00; the
        // rows without a year or with a two-digit year depend on it.
        FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        // An invalid QDateTime turns into an empty string, which is what the rows that are not
        // dates expect.
        QCOMPARE(core::parseTypedDateTime(typed).toString("yyyy-MM-dd hh:mm:ss"), date);
        // parseTypedDate must accept only what the full parse accepts with no time typed. "
        // 13/12/2026 9:05:07 " parses as a date and time but not as a plain date, while "13-12"
        // parses as both.
        QCOMPARE(core::parseTypedDate(typed).isValid(),
                 !date.isEmpty() && date.endsWith("00:00:00") && !typed.contains(':'));
    }

    // A display format as a spreadsheet's number format: the spreadsheet program then shows
    // the number as the grid does, with the user's separators.
    void spreadsheetFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("expected");
        // A leading comma asks for grouping, written as "#,##0".
        QTest::newRow("grouped") << ",0" << false << "#,##0";
        // Text around the number becomes a double-quoted literal.
        QTest::newRow("currency prefix") << "Rp ,0" << false << "\"Rp \"#,##0";
        QTest::newRow("summary text")
            << "Total Saldo : Rp ,0" << false << "\"Total Saldo : Rp \"#,##0";
        // The negative section is converted on its own, with its parentheses quoted as literals.
        QTest::newRow("negatives in parentheses") << ",0;(,0)" << false << "#,##0;\"(\"#,##0\")\"";
        QTest::newRow("fixed decimals") << ",0.00" << false << "#,##0.00";
        // Fixed decimals stay even when the number is whole; the flag changes only formats with
        // optional decimals.
        QTest::newRow("fixed decimals of a whole number") << ",0.00" << true << "#,##0.00";
        QTest::newRow("optional decimals") << ",0.##" << false << "#,##0.##";
        // A spreadsheet would show "5," under a format with optional decimals.
        QTest::newRow("optional decimals of a whole number") << ",0.##" << true << "#,##0";
        QTest::newRow("no grouping") << "0.00" << false << "0.00";
    }
    void spreadsheetFormat() {
        QFETCH(QString, format);
        QFETCH(bool, whole);
        QFETCH(QString, expected);
        QCOMPARE(core::spreadsheetFormat(format, whole), expected);
    }

    // A sheet that is full goes on in the next one, headings and captions repeated; numbers are
    // written so that a reader takes them whole, whatever the thread's C locale says (the
    // user's decimal comma).
    void writerSplitsFullSheetsAndKeepsNumbers() {
        // The folder and the book in it are removed when the test returns.
        QTemporaryDir folder;
        const QString file = folder.filePath("buku.xlsx");
        // Copied into a std::string because the text that setlocale returns can be overwritten by
        // the next setlocale call.
        const std::string before = std::setlocale(LC_NUMERIC, nullptr);
        // Without that locale the test fails here, instead of passing under the usual decimal
        // point.
        QVERIFY2(std::setlocale(LC_NUMERIC, "id_ID.UTF-8"), "the id_ID.UTF-8 locale is missing");
        {
            // Six rows per sheet, counting the three rows above the data. That leaves three data
            // rows per sheet, so seven rows fill 3 + 3 + 1 over three sheets. This matches the
            // reads below, where data starts at row 3 and the book has three sheets.
            SpreadsheetWriter sheet(file, "Daftar: 1/2", 6); // ":" and "/" are not allowed
            sheet.setHeadings({"BPR KORVENA"});
            sheet.setColumns({{"REKENING", 100}, {"SALDO", 120}});
            for (int i = 0; i < 7; ++i) {
                sheet.beginRow();
                sheet.addText(QString("0101%1").arg(i));
                // Each amount is written while the C locale uses a decimal comma, yet the reader
                // must still get 1234567.89 + i.
                sheet.addNumber(1234567.89 + i, ",0.00");
            }
            // commit() reports whether the book was written. The writer's scope ends right after
            // it, before the locale is restored and before the file is read.
            QVERIFY(sheet.commit());
        }
        // Restored before reading, so the reader parses under the thread's earlier locale.
        std::setlocale(LC_NUMERIC, before.c_str());
        const QList<ReadSheet> book = readWorkbook(file);
        QCOMPARE(book.size(), 3);
        QCOMPARE(book[0].title, QString("Daftar_ 1_2"));
        QCOMPARE(book[2].title, QString("Daftar_ 1_2 (3)"));
        // Counts data rows over all sheets, so the account numbers must run on from one sheet to
        // the next.
        int row = 0;
        for (const ReadSheet& sheet : book) {
            QCOMPARE(sheet.cell(0, 0).value.toString(), QString("BPR KORVENA"));
            QCOMPARE(sheet.cell(2, 1).value.toString(), QString("SALDO"));
            // A freeze at A4 keeps the three top rows in view on every sheet.
            QCOMPARE(sheet.freeze, QString("A4"));
            for (int r = 3; r < sheet.rows.size(); ++r, ++row) {
                QCOMPARE(sheet.cell(r, 0).value.toString(), QString("0101%1").arg(row));
                QCOMPARE(sheet.cell(r, 1).type, QString("number"));
                // Compared in whole cents to avoid an exact floating comparison. For the third
                // row, 1234569.89 gives 123456989.
                QCOMPARE(std::llround(sheet.cell(r, 1).value.toDouble() * 100),
                         123456789LL + row * 100);
                QCOMPARE(sheet.cell(r, 1).format, QString("#,##0.00"));
            }
        }
        // All seven rows were found, with none lost or doubled at a sheet break.
        QCOMPARE(row, 7);
    }

    void formatFloat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouped") << ",0" << 1234567.0 << "1.234.567";
        // Ties round away from zero here, unlike roundHalfEven, which gives 2 for 2.5.
        QTest::newRow("halves away from zero") << ",0" << 2.5 << "3";
        QTest::newRow("small") << ",0" << 999.4 << "999";
        QTest::newRow("zero") << ",0" << 0.0 << "0";
        QTest::newRow("negative plain") << ",0" << -1500.0 << "-1.500";
        QTest::newRow("negative in parentheses") << ",0;(,0)" << -1500.0 << "(1.500)";
        QTest::newRow("positive with negative section") << ",0;(,0)" << 1500.0 << "1.500";
        // -0.3 shows as 0, and a zero result takes the positive section rather than "(0)".
        QTest::newRow("rounds to zero is not negative") << ",0;(,0)" << -0.3 << "0";
        // 2147483648 is one past the largest 32-bit signed integer.
        QTest::newRow("currency prefix") << "Rp ,0" << 2147483648.0 << "Rp 2.147.483.648";
        QTest::newRow("summary text")
            << "Total Saldo : Rp ,0" << 1000.0 << "Total Saldo : Rp 1.000";
        QTest::newRow("decimals") << ",0.00" << 1234.5 << "1.234,50";
        // Optional decimals keep the one digit that is not zero, after a decimal comma.
        QTest::newRow("optional decimals") << "0.##" << 2.5 << "2,5";
        QTest::newRow("no grouping") << "0" << 123456.0 << "123456";
        // A single-quoted part is shown as it stands, without the quotes.
        QTest::newRow("quoted literal") << "'Rp' ,0" << 10.0 << "Rp 10";
        // A third section is used for zero.
        QTest::newRow("zero section") << ",0;(,0);'-'" << 0.0 << "-";
        QTest::newRow("huge") << ",0" << 1e15 << "1.000.000.000.000.000";
    }
    void formatFloat() {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(core::formatFloat(format, value), expected);
    }

    void fullStop_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // These rows agree with a rule that adds a full stop only when the last character comes
        // after "." in character order. ")" comes before it; digits, letters and ":" come after.
        // Empty text stays empty.
        QTest::newRow("letter") << "Table not found"
                                << "Table not found.";
        QTest::newRow("digit") << "error 1045"
                               << "error 1045.";
        QTest::newRow("full stop") << "Selesai."
                                   << "Selesai.";
        QTest::newRow("dots") << "Gagal ...."
                              << "Gagal ....";
        QTest::newRow("parenthesis sorts before the full stop") << "code (111)"
                                                                << "code (111)";
        QTest::newRow("colon sorts after it") << "value:"
                                              << "value:.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fullStop() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(core::withFullStop(text), expected);
    }

    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("expected");
        // Ties go to the even neighbour: 1.5 and 2.5 both give 2, 3.5 gives 4, and -2.5 gives -2.
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("3.5") << 3.5 << qint64(4);
        QTest::newRow("0.3") << 0.3 << qint64(0);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        // The result type is qint64, so 3000000000 is kept even though it lies beyond the 32-bit
        // range.
        QTest::newRow("beyond 32 bits") << 3000000000.5 << qint64(3000000000);
    }
    void roundHalfEven() {
        QFETCH(double, value);
        QFETCH(qint64, expected);
        QCOMPARE(core::roundHalfEven(value), expected);
    }

    // The date settings are program-wide. The test therefore starts and ends on the locale's
    // format, so no other test sees its change.
    void dateSettingsStayChanged() {
        core::DateSettings::resetToLocale();
        const QDate day(2026, 3, 5);
        // The Indonesian locale's short date is day/month/year.
        QCOMPARE(core::formatShortDate(day), QString("05/03/2026"));
        core::DateSettings::useDayKeyFormat();
        QCOMPARE(core::formatShortDate(day), QString("2026-03-05"));
        // In the day-key format a time is written with dots, and a time of exactly midnight is
        // left out, as the next check shows.
        QCOMPARE(core::dateTimeToStr(QDateTime(day, QTime(9, 7, 1))),
                 QString("2026-03-05 09.07.01"));
        QCOMPARE(core::dateTimeToStr(QDateTime(day, QTime(0, 0))), QString("2026-03-05"));
        core::DateSettings::resetToLocale();
    }

    void guardShowsTheErrorAndGoesOn() {
        // The error is read from this recorder below, not from a box on the screen.
        RecordingDialogs dialogs;
        bool after = false;
        // runCommand catches the thrown DataError and shows its text as an error with a full stop
        // added; the command after it still runs.
        core::runCommand([] { throw DataError("MySQL server has gone away"); });
        core::runCommand([&] { after = true; });
        QCOMPARE(dialogs.errors(), QStringList{"MySQL server has gone away."});
        QVERIFY(after);
    }

    // A server's text quoting data that looks like markup shows as it is, in every box.
    void boxesShowTextAsTyped_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        const QString text = markupText;
        QTest::newRow("message") << "message" << text;
        QTest::newRow("confirmation") << "confirm" << text;
        // The error box adds a full stop, as withFullStop does; the other two boxes show the text
        // unchanged.
        QTest::newRow("error") << "error" << text + '.';
    }
    void boxesShowTextAsTyped() {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        Qt::TextFormat format = Qt::AutoText;
        QString boxText;
        // Posted with zero delay, so it runs only once the box's own event loop takes events. It
        // reads the box and closes it, so the call below returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no modal box, nothing is recorded and the comparisons below fail.
            if (!box)
                return;
            format = box->textFormat();
            boxText = box->text();
            box->done(QMessageBox::No);
        });
        if (kind == "message")
            core::message(markupText);
        else if (kind == "confirm")
            core::confirm(markupText);
        else
            core::errorBox(markupText);
        QCOMPARE(boxText, shown);
        // Plain text format means the tags show as typed, not as bold text and a line break.
        QCOMPARE(format, Qt::PlainText);
    }

    // Every question of the program posts, applies interest, moves a passbook or deletes:
    // Enter and Escape answer No; only Yes itself goes on.
    void questionsDefaultToNo_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Enter") << "Enter" << false;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("the Yes button") << "Yes" << true;
    }
    void questionsDefaultToNo() {
        QFETCH(QString, answer);
        QFETCH(bool, yes);
        // Set inside the timer, before the box is answered.
        bool noIsDefault = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // True only when the box has a default button and that button is the No button.
            noIsDefault =
                box->defaultButton() != nullptr &&
                static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::No);
            if (answer == "Yes")
                box->button(QMessageBox::Yes)->click();
            else
                QTest::keyClick(box, answer == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
        });
        // confirm returns true only when the Yes button was clicked.
        QCOMPARE(core::confirm("Rekap transaksi cabang 101 tanggal 2026-12-13 sudah diposting "
                               "oleh KABAG pukul 16:30 (10 baris). Yakin akan memposting lagi ?"),
                 yes);
        QVERIFY(noIsDefault);
    }
};

// Creates the QApplication the boxes need and runs every private slot in order, data rows
// included.
QTEST_MAIN(TestCore)
#include "tst_core.moc"
