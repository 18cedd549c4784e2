/*
 * Tests the printer canvas on a workstation without a printer, where each print job ends up as a
 * PDF file in the configured folder. Before each case, init points that folder into a temporary
 * directory, empties it and clears the recorded dialogs. The fixed clock makes the expected file
 * names follow from its time stamp.
 */
#include "core/config.h"
#include "reports/printercanvas.h"
#include "tests/support/fakes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Counts page objects in the PDF. The negative lookahead skips the "/Pages" tree node. Decoding as
// Latin-1 keeps every byte as one character, and a file that cannot be opened gives -1.
int pages(const QString& pdf) {
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return QString::fromLatin1(file.readAll()).count(QRegularExpression("/Type\\s*/Page\\b(?!s)"));
}

} // namespace

// The real canvas on a workstation without a printer: each job becomes a PDF file.
class TestPrinterCanvas : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir folder;
    RecordingDialogs dialogs;
    // Supplies the 2009-03-16 10:15:30 stamp that appears as 20090316-101530 in the expected file
    // names.
    FixedClock clock{QDateTime(QDate(2009, 3, 16), QTime(10, 15, 30))};

  private slots:
    void init() {
        Config::instance().pdfFolder = folder.path() + "/print";
        QDir(Config::instance().pdfFolder).removeRecursively();
        dialogs.clear();
    }

    void jobBecomesAPdfFile() {
        QtPrinterCanvas canvas(true);
        canvas.beginJob();
        canvas.text(10, 165, "1", PrinterCanvas::Align::Left);
        canvas.text(400, 165, "1.000", PrinterCanvas::Align::Right);
        canvas.newPage();
        canvas.text(10, 165, "1", PrinterCanvas::Align::Left);
        canvas.endJob();
        const QString expected = Config::instance().pdfFolder + "/cetak-20090316-101530.pdf";
        QCOMPARE(canvas.pdfFile(), expected);
        QCOMPARE(pages(expected), 2);
        QCOMPARE(dialogs.messages(),
                 QStringList{"Komputer ini tidak memiliki printer. Hasil cetak disimpan di "
                             "berkas:\n" +
                             QDir::toNativeSeparators(expected)});
    }

    void jobsOfOneSecondKeepTheirFiles() {
        QtPrinterCanvas canvas(true);
        for (int i = 0; i < 2; ++i) {
            canvas.beginJob();
            canvas.text(270, 320, "KANTOR PUSAT", PrinterCanvas::Align::Left);
            canvas.endJob();
        }
        // A second job in the same second gets the "-2" suffix rather than overwriting the first,
        // so two files remain.
        QCOMPARE(canvas.pdfFile(), Config::instance().pdfFolder + "/cetak-20090316-101530-2.pdf");
        QCOMPARE(QDir(Config::instance().pdfFolder).entryList(QDir::Files).size(), 2);
    }

    void abortedJobLeavesNoFile() {
        QtPrinterCanvas canvas(true);
        {
            PrintJob job(canvas);
            canvas.text(10, 165, "1", PrinterCanvas::Align::Left);
            // Left without finish(), as when a print step fails.
        }
        // The abandoned job leaves no file name and shows no dialog.
        QVERIFY(canvas.pdfFile().isEmpty());
        QCOMPARE(QDir(Config::instance().pdfFolder).entryList(QDir::Files), QStringList());
        QVERIFY(dialogs.shown.isEmpty());
        // The canvas takes the next job.
        canvas.beginJob();
        canvas.endJob();
        QCOMPARE(pages(canvas.pdfFile()), 1);
    }

    void folderThatCannotBeWritten() {
        // A folder under /proc cannot be created, so starting or continuing a job throws instead
        // of reporting through a dialog.
        Config::instance().pdfFolder = "/proc/tabungan-no-such-folder";
        QtPrinterCanvas canvas(true);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, canvas.beginJob());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, canvas.newPage());
        QVERIFY(dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestPrinterCanvas)
#include "tst_printercanvas.moc"
