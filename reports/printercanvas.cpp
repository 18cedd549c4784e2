/*
 * Gives the passbook printing a canvas that writes either to the workstation's default printer or
 * to a PDF file. PrinterCanvas::instance answers the canvas set by install while one is set, else
 * one static QtPrinterCanvas shared by every caller. PrintJob begins a job when made and aborts it
 * when destroyed, unless finish ended it. QtPrinterCanvas makes one QPrinter per job in beginJob,
 * paints through its own QPainter while the job is active, and frees the printer in endJob or
 * abortJob.
 */
#include "reports/printercanvas.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <stdexcept>

namespace {

// While null, instance() answers the real canvas.
PrinterCanvas* replacement = nullptr;

// Texts stand 33 dots apart on a passbook; the font keeps its lines clear of each other
// whatever the printer's resolution.
constexpr int fontPixels = 22;

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

} // namespace

PrinterCanvas& PrinterCanvas::instance() {
    // Built on first use and kept for the program's life, even while a replacement is installed.
    static QtPrinterCanvas real;
    return replacement ? *replacement : real;
}

void PrinterCanvas::install(PrinterCanvas* canvas) {
    replacement = canvas;
}

bool PrinterCanvas::installed() {
    return replacement != nullptr;
}

PrintJob::PrintJob(PrinterCanvas& canvas) : m_canvas(canvas) {
    m_canvas.beginJob();
}

PrintJob::~PrintJob() {
    if (m_open)
        m_canvas.abortJob();
}

void PrintJob::finish() {
    // Cleared before endJob, so an endJob that throws is not followed by abortJob from the
    // destructor.
    m_open = false;
    m_canvas.endJob();
}

QtPrinterCanvas::QtPrinterCanvas(bool pdfOnly) : m_pdfOnly(pdfOnly) {}

QtPrinterCanvas::~QtPrinterCanvas() = default;

QString QtPrinterCanvas::newPdfPath() const {
    const QDir folder(Config::instance().pdfFolder);
    const QString stem = QStringLiteral("cetak-") + core::now().toString("yyyyMMdd-HHmmss");
    QString path = folder.filePath(stem + ".pdf");
    // A taken name gets a counter: when cetak-STAMP.pdf exists the next try is cetak-STAMP-2.pdf,
    // then -3, so two jobs in the same second get separate files.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1-%2.pdf").arg(stem).arg(n));
    return path;
}

void QtPrinterCanvas::beginJob() {
    if (m_painter.isActive())
        fail(QStringLiteral("Printer sedang mencetak"));
    m_pdfFile.clear();
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    // PDF when pdfOnly is set or no default printer exists; the folder is created first so the
    // writer can open its file there.
    if (!m_pdfOnly && !defaultPrinter.isNull()) {
        m_printer = std::make_unique<QPrinter>(defaultPrinter, QPrinter::HighResolution);
    } else {
        QDir().mkpath(Config::instance().pdfFolder);
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setResolution(pdfResolution);
        m_pdfFile = newPdfPath();
        m_printer->setOutputFileName(m_pdfFile);
    }
    m_printer->setDocName(QStringLiteral("Tabungan"));
    // On failure the printer and file name are dropped, so resolution() falls back to
    // pdfResolution and pdfFile() is empty; the error names the printer or the file.
    if (!m_painter.begin(m_printer.get())) {
        const QString where = m_pdfFile.isEmpty() ? m_printer->printerName() : m_pdfFile;
        m_pdfFile.clear();
        m_printer.reset();
        fail(QStringLiteral("Tidak dapat mencetak ke %1").arg(where));
    }
    QFont font = m_painter.font();
    // Pixels are device dots: at 180 dpi, 22 dots are about 0.12 inch, within the 33-dot spacing.
    font.setPixelSize(fontPixels);
    m_painter.setFont(font);
}

void QtPrinterCanvas::requireJob() const {
    if (!m_painter.isActive())
        fail(QStringLiteral("Printer: tidak ada pekerjaan cetak yang dimulai"));
}

void QtPrinterCanvas::newPage() {
    requireJob();
    if (!m_printer->newPage())
        fail(QStringLiteral("Printer tidak dapat memulai halaman baru"));
}

void QtPrinterCanvas::text(int x, int y, const QString& text, Align align) {
    requireJob();
    // An empty rectangle that does not clip: the text starts at x, or ends there.
    const int flags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip |
                      (align == Align::Right ? Qt::AlignRight : Qt::AlignLeft);
    m_painter.drawText(QRect(x, y, 0, 0), flags, text);
}

void QtPrinterCanvas::endJob() {
    requireJob();
    const bool done = m_painter.end();
    m_printer.reset();
    // A failed end removes a PDF's partial file before reporting.
    if (!done) {
        if (!m_pdfFile.isEmpty())
            QFile::remove(m_pdfFile);
        m_pdfFile.clear();
        fail(QStringLiteral("Pekerjaan cetak tidak dapat diselesaikan"));
    }
    if (!m_pdfFile.isEmpty())
        core::message(
            QStringLiteral(
                "Komputer ini tidak memiliki printer. Hasil cetak disimpan di berkas:\n%1")
                .arg(QDir::toNativeSeparators(m_pdfFile)));
}

int QtPrinterCanvas::resolution() const {
    // Outside a job there is no printer, so the PDF resolution is answered.
    return m_printer ? m_printer->resolution() : pdfResolution;
}

void QtPrinterCanvas::abortJob() {
    // No printer means no job is open (never begun, ended, or failed to begin), so a second call
    // does nothing.
    if (!m_printer)
        return;
    m_printer->abort();
    m_painter.end();
    m_printer.reset();
    if (!m_pdfFile.isEmpty())
        QFile::remove(m_pdfFile);
    m_pdfFile.clear();
}
