/*
 * Status-bar panes that each drive themselves from their own QTimer. The marquee advances an
 * offset every 60 ms and repaints. The gauge rereads /proc/meminfo every 5 s, and the clock resets
 * its text every second. The Caps Lock pane flips on presses seen through an application-wide
 * event filter.
 */
#include "widgets/statuspanes.h"

#include "core/clock.h"
#include "core/formats.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>

MarqueePane::MarqueePane(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    m_timer.setInterval(60);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const int width = fontMetrics().horizontalAdvance(m_text);
        // The offset wraps at text width plus pane width, so the text fully leaves on the left
        // before re-entering; for a 200 px text in a 300 px pane it runs 0..499.
        m_offset = (m_offset + 1) % (width + this->width());
        update();
    });
    m_timer.start();
}

void MarqueePane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // At offset 0 the text starts just past the right edge.
    const int x = width() - m_offset;
    p.drawText(QRect(x, 0, fontMetrics().horizontalAdvance(m_text) + 4, height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

ResourceGauge::ResourceGauge(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setTextVisible(true);
    setFormat(QStringLiteral("%p%"));
    setToolTip(QStringLiteral("Memori bebas"));
    m_timer.setInterval(5000);
    connect(&m_timer, &QTimer::timeout, this, &ResourceGauge::refresh);
    m_timer.start();
    refresh();
}

void ResourceGauge::refresh() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // Without the file the gauge keeps its previous value.
    if (!meminfo.open(QIODevice::ReadOnly))
        return;
    qint64 total = 0;
    qint64 available = 0;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        // simplified collapses runs of spaces, so "MemTotal:   16000 kB" splits into name, number
        // and unit.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "MemTotal:")
            total = parts[1].toLongLong();
        else if (parts[0] == "MemAvailable:")
            available = parts[1].toLongLong();
    }
    if (total > 0)
        setValue(static_cast<int>(available * 100 / total));
}

CapsLockPane::CapsLockPane(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    // The state starts as off and is only flipped on each press.
    show(false);
    qApp->installEventFilter(this);
}

bool CapsLockPane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key event travels up through several widgets; count each press once.
        if (key->key() == Qt::Key_CapsLock && !key->isAutoRepeat() &&
            key->timestamp() != m_lastPress) {
            m_lastPress = key->timestamp();
            show(!m_on);
        }
    }
    // Never consumes the event, so the key still reaches its widget.
    return QLabel::eventFilter(watched, event);
}

void CapsLockPane::show(bool on) {
    m_on = on;
    setText(QStringLiteral("CAPS"));
    // The text never changes; the off state shows as a disabled label.
    setEnabled(on);
    setToolTip(on ? QStringLiteral("Caps Lock menyala") : QStringLiteral("Caps Lock mati"));
}

ClockPane::ClockPane(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ClockPane::refresh);
    m_timer.start();
    refresh();
}

void ClockPane::refresh() {
    setText(core::longDateTime(core::now()));
}
