#pragma once

#include "reports/printercanvas.h"

#include <QList>
#include <QStringList>

// Records every call of a print job instead of printing. Texts read "L x y text" or
// "R x y text" by their alignment. A scripted failure throws at the given text.
class RecordingCanvas : public PrinterCanvas {
  public:
    RecordingCanvas() { PrinterCanvas::install(this); }
    ~RecordingCanvas() override { PrinterCanvas::install(nullptr); }

    void beginJob() override;
    void newPage() override;
    void text(int x, int y, const QString& text, Align align) override;
    void endJob() override;
    void abortJob() override;
    // The resolution of the PDF a workstation without a printer gets.
    int resolution() const override { return QtPrinterCanvas::pdfResolution; }

    // Every call: "begin", "page", "L 10 165 1", "end", "abort".
    QStringList calls;
    // The texts printed at this x, as "y:text", with "page" for each new page.
    QStringList column(int x) const;
    // Throws on the text with this index (0 = the first text since the last clear); -1: never.
    int failAtText = -1;
    void clear() {
        calls.clear();
        m_texts = 0;
    }

  private:
    int m_texts = 0;
};
