/*
 * Shows a frameless, always-on-top tool window that slides up from below the primary screen to its
 * lower-right corner and beeps. It then hides itself after the close delay. The delay timer starts
 * only when the slide animation finishes, so the 400 ms slide is not counted.
 */
#include "widgets/slidingnotification.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

SlidingNotification::SlidingNotification(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_body(new QWidget(this)), m_slide(new QPropertyAnimation(this, "pos", this)) {
    // Shown without taking focus from the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Tutup"));
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 6);
    layout->addWidget(close, 0, Qt::AlignRight);
    layout->addWidget(m_body, 1);
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &QWidget::hide);
    m_slide->setDuration(400);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // The countdown starts once the window has fully arrived.
    connect(m_slide, &QPropertyAnimation::finished, &m_delay, qOverload<>(&QTimer::start));
}

void SlidingNotification::slideIn() {
    // Stopped so that a countdown from an earlier call cannot hide this new appearance early.
    m_delay.stop();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // 8 px margin inside the available area: for 0,0–1919,1039 and a 300×100 window, the target is
    // (1611, 931).
    const QPoint shown(area.right() - width() - 8, area.bottom() - height() - 8);
    const QPoint hidden(shown.x(), area.bottom() + 1);
    move(hidden);
    show();
    raise();
    QApplication::beep();
    // A slide still running from an earlier call restarts from the hidden point.
    m_slide->stop();
    m_slide->setStartValue(hidden);
    m_slide->setEndValue(shown);
    m_slide->start();
}
