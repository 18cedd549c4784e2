#pragma once

#include "reports/reportdocument.h"

#include <QPrinter>
#include <QTimer>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QScrollArea;
class ReportPageView;

// The report engine's preview window: the pages of one report with "Cetak", "Simpan PDF" and
// "Simpan Excel",
// or, when the report could not be read, which file it was and why. Page 1 shows at once; the
// later page breaks are found in small slices while the window waits for the user, and the
// page count fills in when the last one is known.
class ReportWindow : public QWidget {
    Q_OBJECT
  public:
    ReportWindow(const QString& title, const QRect& geometry);
    ~ReportWindow() override;

    void showReport(std::unique_ptr<ReportDocument> document);
    void showFailure(const QString& reportFile, const QString& reason);

    ReportDocument* document() const { return m_document.get(); }
    QString failureText() const;
    int pageCount() const;   // 0 until known
    int currentPage() const; // from 0
    QString pageLabelText() const;
    void setCurrentPage(int page);

    void print();
    void exportPdf();
    void exportExcel();

    QAction* printAction;
    QAction* exportAction;
    QAction* excelAction;
    QAction* closeAction;

  private:
    void enableActions(bool enabled);
    // Runs layout work; a row that cannot be read ends the preview with the reason.
    bool layingOut(const std::function<void()>& layout);
    void layOutSlice();
    void showPageNumber();
    void zoomBy(qreal factor);
    void fitWidth();
    void fitPage();
    // Runs an export or print with a progress bar that shows when it takes over a second and
    // can be cancelled; returns what the run returns.
    int withProgress(const QString& label,
                     const std::function<int(const ReportDocument::Progress&)>& run);

    enum class Fit { Width, Page, None };

    bool eventFilter(QObject* watched, QEvent* event) override;

    QList<QAction*> m_actions; // everything that works on the pages
    std::unique_ptr<ReportDocument> m_document;
    QPrinter m_printer;
    QTimer m_layoutSlices;
    QScrollArea* m_scroll = nullptr;
    ReportPageView* m_page = nullptr;
    QLabel* m_failure = nullptr;
    QLabel* m_pageLabel = nullptr;
    Fit m_fit = Fit::Width;
};
