#include "accounts/escp2canvas.h"

#include <QProcess>
#include <stdexcept>

namespace {

constexpr char esc = '\x1b';
constexpr char formFeed = '\x0c';

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

QByteArray twoBytes(int value) {
    return QByteArray(1, char(value & 0xff)) + char((value >> 8) & 0xff);
}

// Printable ASCII as it is; anything else prints as "?", which every character table of the
// printer has at the same place and width.
QByteArray printable(const QString& text) {
    QByteArray out;
    for (const char32_t c : text.toUcs4())
        out += c >= 0x20 && c < 0x7f ? char(c) : '?';
    return out;
}

} // namespace

void Escp2Canvas::requireJob() const {
    if (!m_open)
        fail(QStringLiteral("Printer: tidak ada pekerjaan cetak yang dimulai"));
}

void Escp2Canvas::beginJob() {
    if (m_open)
        fail(QStringLiteral("Printer sedang mencetak"));
    // A device is opened now, so that one that cannot be reached stops the print before any
    // line is laid out.
    if (isPath()) {
        m_file.setFileName(m_device);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
            fail(QStringLiteral("Printer buku tabungan %1 tidak dapat dibuka: %2. Periksa apakah "
                                "printer menyala dan tersambung, dan hak akses perangkatnya")
                     .arg(m_device, m_file.errorString()));
    }
    m_open = true;
    // Reset; the unit of positions 1/360 inch; letter quality at 12 characters per inch.
    m_job = QByteArray(1, esc) + '@';
    m_job += QByteArray(1, esc) + "(U" + twoBytes(1) + char(3600 / unitsPerInch);
    m_job += QByteArray(1, esc) + "x" + char(1);
    m_job += QByteArray(1, esc) + "M";
}

void Escp2Canvas::newPage() {
    requireJob();
    m_job += formFeed;
}

void Escp2Canvas::text(int x, int y, const QString& text, Align align) {
    requireJob();
    const QByteArray bytes = printable(text);
    const int scale = unitsPerInch / dotsPerInch;
    int column = x * scale;
    if (align == Align::Right)
        column -= int(bytes.size()) * characterWidth;
    // Absolute vertical position from the top of the page, then absolute horizontal.
    m_job += QByteArray(1, esc) + "(V" + twoBytes(2) + twoBytes(std::max(0, y * scale));
    m_job += QByteArray(1, esc) + "$" + twoBytes(std::max(0, column));
    m_job += bytes;
}

void Escp2Canvas::endJob() {
    requireJob();
    m_job += formFeed;
    m_job += QByteArray(1, esc) + '@';
    m_open = false;
    if (!isPath()) {
        sendToQueue();
        return;
    }
    const bool written = m_file.write(m_job) == m_job.size() && m_file.flush();
    const QString error = m_file.errorString();
    m_file.close();
    if (!written)
        fail(QStringLiteral("Pekerjaan cetak tidak dapat dikirim ke printer buku tabungan %1: %2")
                 .arg(m_device, error));
}

void Escp2Canvas::sendToQueue() {
    QProcess lp;
    lp.start(QStringLiteral("lp"),
             {QStringLiteral("-d"), m_device, QStringLiteral("-o"), QStringLiteral("raw"),
              QStringLiteral("-t"), QStringLiteral("Tabungan")});
    if (lp.waitForStarted(10000)) {
        lp.write(m_job);
        lp.closeWriteChannel();
        lp.waitForFinished(30000);
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0 ||
        lp.error() != QProcess::UnknownError)
        fail(QStringLiteral("Antrean cetak %1 tidak menerima pekerjaan cetak: %2")
                 .arg(m_device, lp.error() != QProcess::UnknownError
                                    ? lp.errorString()
                                    : QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
}

void Escp2Canvas::abortJob() {
    m_open = false;
    m_job.clear();
    if (m_file.isOpen())
        m_file.close();
}
