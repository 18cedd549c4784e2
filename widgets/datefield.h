#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

// A date entry that can also be empty (no date entered yet), typed in the workstation's short
// date format with four-digit years ("06/12/2026" in Indonesia; a day or month of one digit is
// taken too) or in the other forms users type dates in (06-12-2026, 6/12/26, 6/12 for this
// year, 2026-12-06), or picked from a drop-down calendar (the button at its right end, or
// Alt+Down). Keys that cannot be part of a date are not taken; what was typed stays as typed, so a
// text that is not a date can be refused by the command that reads it. The calendar opens on the
// date shown, or on today's month when there is none.
class DateField : public QLineEdit {
    Q_OBJECT
  public:
    explicit DateField(QWidget* parent = nullptr);

    bool isEmpty() const;
    void setEmpty();
    // The date typed or picked; invalid when the field is empty or its text is not a date.
    QDate date() const;
    void setDate(const QDate& date);
    // The date as the field shows it.
    QString textOf(const QDate& date) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showCalendar();
    QString m_format;
    QCalendarWidget* m_calendar = nullptr;
};
