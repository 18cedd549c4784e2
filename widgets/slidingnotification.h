#pragma once

#include <QTimer>
#include <QWidget>

class QPropertyAnimation;

// A small window that slides into view at the bottom right of the screen, on top of all
// others, and closes itself a while after it has arrived (or at once through its close button).
class SlidingNotification : public QWidget {
    Q_OBJECT
  public:
    explicit SlidingNotification(QWidget* parent = nullptr);

    // Content goes into this area.
    QWidget* body() const { return m_body; }
    void setCloseDelay(int milliseconds) { m_delay.setInterval(milliseconds); }
    int closeDelay() const { return m_delay.interval(); }
    void slideIn();

  private:
    QWidget* m_body;
    QTimer m_delay;
    QPropertyAnimation* m_slide;
};
