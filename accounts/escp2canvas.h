#pragma once

#include "reports/printercanvas.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The passbook printer driven in its own language, ESC/P2 (the Epson PLQ-20 family, and the
// Olivetti PR2 in its Epson emulation): every text at an absolute position in 1/360 inch, in
// the printer's own font at 12 characters per inch, without a driver. Positions come in dots of
// 1/180 inch, those of the PDF that the graphical path writes, so a text lands at the same place
// on both. A job is kept until its end and then sent whole: to a device (or any file) named by
// its path, or to a raw print queue through lp; an aborted job sends nothing.
class Escp2Canvas : public PrinterCanvas {
  public:
    static constexpr int dotsPerInch = 180;
    static constexpr int unitsPerInch = 360;
    // Units of one character at 12 characters per inch.
    static constexpr int characterWidth = unitsPerInch / 12;

    // A path ("/dev/usb/lp0") or the name of a raw print queue.
    void setDevice(const QString& device) { m_device = device; }

    void beginJob() override;
    void newPage() override;
    void text(int x, int y, const QString& text, Align align) override;
    void endJob() override;
    void abortJob() override;
    int resolution() const override { return dotsPerInch; }

  private:
    bool isPath() const { return m_device.startsWith(QLatin1Char('/')); }
    void requireJob() const;
    void sendToQueue();

    QString m_device;
    QFile m_file;
    QByteArray m_job;
    bool m_open = false;
};
