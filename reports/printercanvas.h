#pragma once

#include <QPainter>
#include <QString>
#include <memory>

class QPrinter;

// A print job that places texts at device positions of the printer page: printer dots, x to
// the right and y downward from the top left of the printable area, the text's top at y.
// The passbook prints through it; tests record what it is given.
class PrinterCanvas {
  public:
    enum class Align { Left, Right }; // Right: the text ends at x

    virtual ~PrinterCanvas() = default;
    // Begins a job; its first page takes text at once.
    virtual void beginJob() = 0;
    virtual void newPage() = 0;
    virtual void text(int x, int y, const QString& text, Align align) = 0;
    virtual void endJob() = 0;
    // Ends a job begun, discarding what it holds where the output allows.
    virtual void abortJob() = 0;
    // Device dots per inch of the job's positions.
    virtual int resolution() const = 0;

    static PrinterCanvas& instance();
    // Replaces the printer (tests); nullptr brings the real one back.
    static void install(PrinterCanvas* canvas);
    static bool installed();
};

// One job from begin to end: a job that a failure leaves is aborted, never left open.
class PrintJob {
  public:
    explicit PrintJob(PrinterCanvas& canvas);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    PrinterCanvas& canvas() const { return m_canvas; }
    void finish();

  private:
    PrinterCanvas& m_canvas;
    bool m_open = true;
};

// The real canvas: the workstation's default printer at its own resolution. A workstation
// without a printer gets each job as a PDF file in the configured folder, at the resolution of
// a passbook printer, and the user is told the file's name.
class QtPrinterCanvas : public PrinterCanvas {
  public:
    // pdfOnly: always a PDF file, as on a workstation without a printer.
    explicit QtPrinterCanvas(bool pdfOnly = false);
    ~QtPrinterCanvas() override;

    void beginJob() override;
    void newPage() override;
    void text(int x, int y, const QString& text, Align align) override;
    void endJob() override;
    void abortJob() override;
    int resolution() const override;

    // The file of the last PDF job; empty when it went to a printer or was aborted.
    QString pdfFile() const { return m_pdfFile; }

    static constexpr int pdfResolution = 180;

  private:
    QString newPdfPath() const;
    void requireJob() const;

    bool m_pdfOnly;
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    QString m_pdfFile;
};
