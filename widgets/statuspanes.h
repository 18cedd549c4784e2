#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

// Status bar panes of the main window: a scrolling marquee, a system-resource gauge, a Caps
// Lock indicator and a clock. Each refreshes itself on a timer and touches no data.
class MarqueePane : public QWidget {
    Q_OBJECT
  public:
    explicit MarqueePane(const QString& text, QWidget* parent = nullptr);
    QString text() const { return m_text; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_text;
    int m_offset = 0;
    QTimer m_timer;
};

// Share of the workstation's memory still free.
class ResourceGauge : public QProgressBar {
    Q_OBJECT
  public:
    explicit ResourceGauge(QWidget* parent = nullptr);
    void refresh();

  private:
    QTimer m_timer;
};

// Follows the Caps Lock key as the user presses it.
class CapsLockPane : public QLabel {
    Q_OBJECT
  public:
    explicit CapsLockPane(QWidget* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool isOn() const { return m_on; }

  private:
    void show(bool on);
    bool m_on = false;
    quint64 m_lastPress = 0;
};

// The long date and the long time, kept current.
class ClockPane : public QLabel {
    Q_OBJECT
  public:
    explicit ClockPane(QWidget* parent = nullptr);
    void refresh();

  private:
    QTimer m_timer;
};
