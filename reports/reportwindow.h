#pragma once

#include <QPrinter>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class ReportDocument;

// The report engine's preview window: the pages of one report with Print and Export PDF, or,
// when the report could not be read, which file it was and why.
class ReportWindow : public QWidget {
    Q_OBJECT
  public:
    ReportWindow(const QString& title, const QRect& geometry);
    ~ReportWindow() override;

    void showReport(std::unique_ptr<ReportDocument> document);
    void showFailure(const QString& reportFile, const QString& reason);

    const ReportDocument* document() const { return m_document.get(); }
    QString failureText() const;
    int pageCount() const; // of the preview

    void print();
    void exportPdf();

    QAction* printAction;
    QAction* exportAction;

  private:
    void enableActions(bool enabled);

    QList<QAction*> m_actions; // everything that works on the pages
    std::unique_ptr<ReportDocument> m_document;
    QPrinter m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_failure = nullptr;
    QLabel* m_pageLabel = nullptr;
};
