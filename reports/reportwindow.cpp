#include "reports/reportwindow.h"

#include "core/config.h"
#include "core/dataerror.h"
#include "reports/reportdocument.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

ReportWindow::ReportWindow(const QString& title, const QRect& geometry)
    : QWidget(nullptr, Qt::Window), m_printer(QPrinter::HighResolution) {
    setObjectName("ReportWindow");
    setWindowTitle(title);
    move(geometry.topLeft());
    resize(geometry.size());

    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    printAction = toolbar->addAction(QStringLiteral("Print..."), this, &ReportWindow::print);
    exportAction =
        toolbar->addAction(QStringLiteral("Export PDF..."), this, &ReportWindow::exportPdf);
    toolbar->addSeparator();
    auto* previous = toolbar->addAction(QStringLiteral("\u25C0"));
    m_pageLabel = new QLabel(toolbar);
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    toolbar->addWidget(m_pageLabel);
    auto* next = toolbar->addAction(QStringLiteral("\u25B6"));
    toolbar->addSeparator();
    auto* fitWidth = toolbar->addAction(QStringLiteral("Fit width"));
    auto* fitPage = toolbar->addAction(QStringLiteral("Whole page"));
    auto* zoomIn = toolbar->addAction(QStringLiteral("Zoom +"));
    auto* zoomOut = toolbar->addAction(QStringLiteral("Zoom \u2212"));
    m_actions = {printAction, exportAction, previous, next, fitWidth, fitPage, zoomIn, zoomOut};
    enableActions(false);

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setVisible(false);
    m_failure = new QLabel(this);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failure->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_failure, 1);

    auto showPage = [this] {
        m_pageLabel->setText(m_document ? QStringLiteral("Halaman %1 / %2")
                                              .arg(m_preview->currentPage())
                                              .arg(m_preview->pageCount())
                                        : QString());
    };
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, showPage);
    connect(previous, &QAction::triggered, this, [this, showPage] {
        m_preview->setCurrentPage(m_preview->currentPage() - 1);
        showPage();
    });
    connect(next, &QAction::triggered, this, [this, showPage] {
        m_preview->setCurrentPage(m_preview->currentPage() + 1);
        showPage();
    });
    connect(fitWidth, &QAction::triggered, m_preview, &QPrintPreviewWidget::fitToWidth);
    connect(fitPage, &QAction::triggered, m_preview, &QPrintPreviewWidget::fitInView);
    connect(zoomIn, &QAction::triggered, m_preview, [this] { m_preview->zoomIn(); });
    connect(zoomOut, &QAction::triggered, m_preview, [this] { m_preview->zoomOut(); });
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        try {
            m_document->print(printer);
        } catch (const DataError& e) {
            QMessageBox::warning(this, windowTitle(), e.text());
        }
    });
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::showReport(std::unique_ptr<ReportDocument> document) {
    m_document = std::move(document);
    m_printer.setPageLayout(m_document->pageLayout());
    m_printer.setDocName(windowTitle());
    m_failure->setVisible(false);
    m_preview->setVisible(true);
    m_preview->fitToWidth();
    enableActions(true);
}

void ReportWindow::showFailure(const QString& reportFile, const QString& reason) {
    m_document.reset();
    m_preview->setVisible(false);
    m_failure->setText(
        QStringLiteral("Cannot open the report file\n%1\n\n%2").arg(reportFile, reason));
    m_failure->setVisible(true);
    enableActions(false);
}

void ReportWindow::enableActions(bool enabled) {
    for (QAction* action : std::as_const(m_actions))
        action->setEnabled(enabled);
}

QString ReportWindow::failureText() const {
    return m_failure->isVisibleTo(this) ? m_failure->text() : QString();
}

int ReportWindow::pageCount() const {
    return m_preview->pageCount();
}

void ReportWindow::print() {
    if (!m_document)
        return;
    QPrintDialog dialog(&m_printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        m_document->print(&m_printer);
    } catch (const DataError& e) {
        QMessageBox::warning(this, windowTitle(), e.text());
    }
}

void ReportWindow::exportPdf() {
    if (!m_document)
        return;
    const QString suggested =
        QDir(Config::instance().pdfFolder).filePath(windowTitle() + QStringLiteral(".pdf"));
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export PDF"), suggested,
                                                      QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    try {
        m_document->exportPdf(file);
    } catch (const DataError& e) {
        QMessageBox::warning(this, windowTitle(), e.text());
    }
}
