#pragma once

#include <QDateEdit>

// A date entry with a drop-down calendar that can also be empty (no date entered yet). Empty
// shows no text; the calendar then opens on today's month. Delete or Backspace over the whole
// text empties it again.
class DateField : public QDateEdit {
    Q_OBJECT
  public:
    explicit DateField(QWidget* parent = nullptr);

    bool isEmpty() const;
    void setEmpty();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
