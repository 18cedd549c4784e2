/*
 * A top-level preview window for a ReportDocument: a toolbar of print, export, close, page and
 * zoom commands sits above a scroll area holding a ReportPageView, or else a label giving why the
 * report could not be shown. showReport lays out the first page at once, then a zero-interval
 * timer lays out the rest in slices of about 15 ms between looks at the user's input; moving to a
 * later page lays out up to it on demand. Every layout step goes through layingOut, which turns a
 * DataError into the failure view and drops the document. Printing and exporting run through
 * withProgress's cancellable dialog, and a positive result is written to the audit log.
 */
#include "reports/reportwindow.h"

#include "core/config.h"
#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/guard.h"
#include "core/keys.h"
#include "data/audit.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

// One page of the report on white paper, painted when it shows: only the page on the screen
// is ever drawn.
class ReportPageView : public QWidget {
  public:
    explicit ReportPageView(QWidget* parent) : QWidget(parent) {}

    // Starts again at the first page and resizes to the new document's scaled paper size.
    void setDocument(ReportDocument* document) {
        m_document = document;
        m_page = 0;
        resize(sizeHint());
        update();
    }
    int page() const { return m_page; }
    void setPage(int page) {
        m_page = page;
        update();
    }
    qreal scale() const { return m_scale; }
    void setScale(qreal scale) {
        // Clamped, so zooming stops at the bounds: 0.5 * 1.25 = 0.625 becomes 0.6. The factors
        // 1.25 and 0.8 cancel, so a step in and a step out return to the same scale unless a bound
        // clipped it.
        m_scale = qBound(0.02, scale, 0.6);
        resize(sizeHint());
        update();
    }
    QSize sizeHint() const override {
        // The paper size times the scale, rounded to whole pixels; the scroll area sizes its
        // scroll bars by it.
        return m_document ? (m_document->paperSize() * m_scale).toSize() : QSize();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!m_document)
            return;
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.scale(m_scale, m_scale);
        // paintPage draws from the paint rect's top-left. The scale is set first, so this move is
        // in paper units.
        painter.translate(m_document->paintRect().topLeft());
        m_document->paintPage(painter, m_page);
    }

  private:
    ReportDocument* m_document = nullptr;
    int m_page = 0;
    // Replaced by fitWidth as soon as a report is shown.
    qreal m_scale = 0.15;
};

namespace {

// Room around the page in the preview, in pixels.
const int pageMargin = 12;

// The slice of page layout between two looks at the user's input.
const int sliceMilliseconds = 15;

} // namespace

ReportWindow::ReportWindow(const QString& title, const QRect& geometry)
    : QWidget(nullptr, Qt::Window), m_printer(QPrinter::HighResolution) {
    setObjectName("ReportWindow");
    setWindowTitle(title);
    move(geometry.topLeft());
    resize(geometry.size());

    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    printAction = toolbar->addAction(QStringLiteral("Cetak"), this, &ReportWindow::print);
    exportAction = toolbar->addAction(QStringLiteral("Simpan PDF"), this, &ReportWindow::exportPdf);
    excelAction =
        toolbar->addAction(QStringLiteral("Simpan Excel"), this, &ReportWindow::exportExcel);
    // Beside the print commands: in the engine's narrow window the last buttons fold away.
    closeAction = toolbar->addAction(QStringLiteral("Tutup"), this, &QWidget::close);
    setCommandKey(toolbar, printAction, commandkeys::print);
    setCommandKey(toolbar, exportAction, commandkeys::pdf);
    setCommandKey(toolbar, excelAction, commandkeys::excel);
    setCommandKey(toolbar, closeAction, commandkeys::close);
    toolbar->addSeparator();
    auto* first = toolbar->addAction(QStringLiteral("|\u25C0"));
    first->setToolTip(QStringLiteral("Halaman pertama"));
    auto* previous = toolbar->addAction(QStringLiteral("\u25C0"));
    previous->setToolTip(QStringLiteral("Halaman sebelumnya"));
    m_pageLabel = new QLabel(toolbar);
    m_pageLabel->setTextFormat(Qt::PlainText);
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    toolbar->addWidget(m_pageLabel);
    auto* next = toolbar->addAction(QStringLiteral("\u25B6"));
    next->setToolTip(QStringLiteral("Halaman berikutnya"));
    auto* last = toolbar->addAction(QStringLiteral("\u25B6|"));
    last->setToolTip(QStringLiteral("Halaman terakhir"));
    toolbar->addSeparator();
    auto* fitWidth = toolbar->addAction(QStringLiteral("Lebar halaman"));
    auto* fitPage = toolbar->addAction(QStringLiteral("Satu halaman"));
    auto* zoomIn = toolbar->addAction(QStringLiteral("Perbesar"));
    auto* zoomOut = toolbar->addAction(QStringLiteral("Perkecil"));
    const QList<std::pair<QAction*, QKeySequence>> keys{
        {first, QKeySequence(QKeySequence::MoveToStartOfDocument)},
        {previous, QKeySequence(QKeySequence::MoveToPreviousPage)},
        {next, QKeySequence(QKeySequence::MoveToNextPage)},
        {last, QKeySequence(QKeySequence::MoveToEndOfDocument)},
        {fitWidth, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {fitPage, QKeySequence(Qt::CTRL | Qt::Key_0)},
        {zoomIn, QKeySequence(QKeySequence::ZoomIn)},
        {zoomOut, QKeySequence(QKeySequence::ZoomOut)}};
    for (const auto& [action, key] : keys)
        setCommandKey(toolbar, action, key);
    // The close action is not in this list, so it stays usable in the failure view and before any
    // report is shown.
    m_actions = {printAction, excelAction, exportAction, first,  previous, next,
                 last,        fitWidth,    fitPage,      zoomIn, zoomOut};
    // Nothing but close works until showReport hands over a document.
    enableActions(false);

    m_page = new ReportPageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_page);
    m_scroll->setVisible(false);
    // The page follows the room it is shown in, which is known only once the window is laid
    // out on the screen.
    m_scroll->viewport()->installEventFilter(this);
    m_failure = new QLabel(this);
    // File names and reasons show as they are, even where they look like markup.
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failure->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_failure, 1);

    // Previous and next may ask for a page past either end; setCurrentPage clamps it.
    connect(first, &QAction::triggered, this, [this] { setCurrentPage(0); });
    connect(previous, &QAction::triggered, this, [this] { setCurrentPage(currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { setCurrentPage(currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] {
        // Lays out every page first, which can take long on a large report. The window moves only
        // if no row failed.
        if (layingOut([this] { m_document->layOutAll(); }))
            setCurrentPage(m_document->pageCount() - 1);
    });
    connect(fitWidth, &QAction::triggered, this, &ReportWindow::fitWidth);
    connect(fitPage, &QAction::triggered, this, &ReportWindow::fitPage);
    connect(zoomIn, &QAction::triggered, this, [this] { zoomBy(1.25); });
    connect(zoomOut, &QAction::triggered, this, [this] { zoomBy(0.8); });
    connect(&m_layoutSlices, &QTimer::timeout, this, &ReportWindow::layOutSlice);
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::showReport(std::unique_ptr<ReportDocument> document) {
    document->layOutTo(0); // the page shown first; a row it cannot read fails the report here
    m_document = std::move(document);
    m_printer.setPageLayout(m_document->pageLayout());
    m_printer.setDocName(windowTitle());
    // Without a printer the print dialog prints to a PDF file: in the folder this workstation
    // keeps them in, as the passbook's, not the user's home.
    if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty())
        m_printer.setOutputFileName(
            QDir(Config::instance().pdfFolder).filePath(windowTitle() + QStringLiteral(".pdf")));
    m_page->setDocument(m_document.get());
    m_failure->setVisible(false);
    m_scroll->setVisible(true);
    fitWidth();
    enableActions(true);
    showPageNumber();
    // A zero interval fires whenever the event loop is idle and repeats until layOutSlice stops
    // the timer.
    m_layoutSlices.start(0);
}

void ReportWindow::showFailure(const QString& reportFile, const QString& reason) {
    // The timer stops and the page view lets go of the document before it is released, so neither
    // a slice nor a paint reaches a deleted document.
    m_layoutSlices.stop();
    m_page->setDocument(nullptr);
    m_document.reset();
    m_scroll->setVisible(false);
    m_failure->setText(
        QStringLiteral("Berkas laporan tidak dapat dibuka\n%1\n\n%2").arg(reportFile, reason));
    m_failure->setVisible(true);
    enableActions(false);
    // With no document this clears the page label.
    showPageNumber();
}

void ReportWindow::enableActions(bool enabled) {
    for (QAction* action : std::as_const(m_actions))
        action->setEnabled(enabled);
}

// After a false result m_document is null, so callers must not touch it again.
bool ReportWindow::layingOut(const std::function<void()>& layout) {
    try {
        layout();
        return true;
    } catch (const DataError& e) {
        // The message names the report's table, then the reason.
        showFailure(m_document->file().table, e.text());
        return false;
    }
}

// Works in layOut(100) steps until layout is done or 15 ms have passed. For example, with 4 ms
// steps a slice runs four of them, the last ending at 16 ms. isLaidOut is read first, so a
// document already laid out by the last-page command stops the timer with no more work.
void ReportWindow::layOutSlice() {
    QElapsedTimer slice;
    slice.start();
    bool done = m_document->isLaidOut();
    if (!layingOut([&] {
            while (!done && !slice.hasExpired(sliceMilliseconds))
                done = m_document->layOut(100);
        }))
        return;
    if (done) {
        m_layoutSlices.stop();
        m_page->update(); // its footer now carries the page count
    }
    // Updated at every slice, so the label follows the layout as it goes on.
    showPageNumber();
}

QString ReportWindow::pageLabelText() const {
    return m_pageLabel->text();
}

void ReportWindow::showPageNumber() {
    m_pageLabel->setText(m_document ? m_document->pageNumberText(currentPage()) : QString());
}

QString ReportWindow::failureText() const {
    // Visibility is judged relative to this window, so the answer holds even before the window
    // itself is shown.
    return m_failure->isVisibleTo(this) ? m_failure->text() : QString();
}

int ReportWindow::pageCount() const {
    return m_document ? m_document->pageCount() : 0;
}

int ReportWindow::currentPage() const {
    return m_page->page();
}

void ReportWindow::setCurrentPage(int page) {
    // Lays out up to the page asked for; a failure leaves the failure view and returns.
    if (!m_document || !layingOut([this, page] { m_document->layOutTo(page); }))
        return;
    // Past the end gives the last page known so far; -1 from the first page gives 0.
    page = qBound(0, page, m_document->pagesKnown() - 1);
    m_page->setPage(page);
    // A new page is shown from its top.
    m_scroll->verticalScrollBar()->setValue(0);
    showPageNumber();
}

void ReportWindow::zoomBy(qreal factor) {
    // A hand-set zoom drops the fit mode, so later resizes keep the scale.
    m_fit = Fit::None;
    m_page->setScale(m_page->scale() * factor);
}

void ReportWindow::fitWidth() {
    m_fit = Fit::Width;
    if (m_document)
        m_page->setScale((m_scroll->viewport()->width() - 2 * pageMargin) /
                         m_document->paperSize().width());
}

void ReportWindow::fitPage() {
    m_fit = Fit::Page;
    if (m_document) {
        const QSizeF paper = m_document->paperSize();
        const QSize room = m_scroll->viewport()->size() - QSize(2 * pageMargin, 2 * pageMargin);
        // The smaller ratio, so the page fits both ways.
        m_page->setScale(qMin(room.width() / paper.width(), room.height() / paper.height()));
    }
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event) {
    // The viewport gets its real size only once the window is laid out, and each resize applies
    // the fit mode again.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        if (m_fit == Fit::Width)
            fitWidth();
        else if (m_fit == Fit::Page)
            fitPage();
    }
    return QWidget::eventFilter(watched, event);
}

int ReportWindow::withProgress(const QString& label,
                               const std::function<int(const ReportDocument::Progress&)>& run) {
    // Range 0..0 shows a busy bar until the callback sets the page count. The dialog appears only
    // after a second, and it blocks this window alone.
    QProgressDialog progress(label, QStringLiteral("Batal"), 0, 0, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    try {
        // The callback answers false once the user has cancelled, and the document's print or
        // export is handed that answer.
        return run([&](int page, int pages) {
            progress.setMaximum(pages);
            progress.setValue(page); // takes the user's input, the cancel button too
            return !progress.wasCanceled();
        });
    } catch (const DataError& e) {
        core::errorBox(e.text(), e.code());
        // An error counts as nothing done, so the callers write no audit record.
        return 0;
    }
}

void ReportWindow::print() {
    if (!m_document)
        return;
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Cetak"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The output file's folder is created first, as with the PDF folder set up for workstations
    // without a printer.
    if (!m_printer.outputFileName().isEmpty())
        QDir().mkpath(QFileInfo(m_printer.outputFileName()).absolutePath());
    const int pages = withProgress(QStringLiteral("Mencetak laporan\u2026"),
                                   [this](const ReportDocument::Progress& progress) {
                                       return m_document->print(&m_printer, progress);
                                   });
    // Only a print that put out at least one page is audited.
    if (pages > 0)
        core::runCommand([&] {
            audit::record(
                audit::reportPrint, windowTitle(),
                QStringLiteral("baris=%1 halaman=%2").arg(m_document->rowCount()).arg(pages));
        });
}

void ReportWindow::exportPdf() {
    if (!m_document)
        return;
    // Suggested in the configured PDF folder and named after the window title.
    const QString suggested =
        QDir(Config::instance().pdfFolder).filePath(windowTitle() + QStringLiteral(".pdf"));
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Simpan PDF"), suggested,
                                                      QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    const int pages = withProgress(QStringLiteral("Menyimpan PDF\u2026"),
                                   [this, &file](const ReportDocument::Progress& progress) {
                                       return m_document->exportPdf(file, progress);
                                   });
    if (pages > 0)
        core::runCommand([&] {
            audit::record(audit::reportPdf, windowTitle(),
                          QStringLiteral("baris=%1 halaman=%2 berkas=%3")
                              .arg(m_document->rowCount())
                              .arg(pages)
                              .arg(file));
        });
}

void ReportWindow::exportExcel() {
    if (!m_document)
        return;
    const QString suggested =
        QDir(Config::instance().pdfFolder).filePath(windowTitle() + QStringLiteral(".xlsx"));
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Simpan Excel"),
                                                      suggested, QStringLiteral("Excel (*.xlsx)"));
    if (file.isEmpty())
        return;
    // exportExcel's bool goes through withProgress as 1 or 0, and an error also gives 0.
    const bool saved = withProgress(QStringLiteral("Menyimpan Excel\u2026"),
                                    [this, &file](const ReportDocument::Progress& progress) {
                                        return int(m_document->exportExcel(file, progress));
                                    });
    // Only a saved workbook is audited.
    if (saved)
        core::runCommand([&] {
            audit::record(
                audit::excel, windowTitle(),
                QStringLiteral("baris=%1 berkas=%2").arg(m_document->rowCount()).arg(file));
        });
}
