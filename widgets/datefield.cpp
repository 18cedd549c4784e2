#include "widgets/datefield.h"

#include "core/clock.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace {

// The empty state is the lowest date, shown by its blank special value text.
const QDate emptyDate(100, 1, 1);

// The workstation's short date format with four-digit years.
QString localeDateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

} // namespace

DateField::DateField(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(localeDateFormat());
    setMinimumDate(emptyDate);
    // A blank nobody types: the edit takes any text that begins with this one as the empty
    // state, so with a typed blank, garbage typed over a date emptied it.
    setSpecialValueText(QStringLiteral("\u00A0"));
    setEmpty();
    calendarWidget()->installEventFilter(this);
}

bool DateField::isEmpty() const {
    return date() == emptyDate;
}

void DateField::setEmpty() {
    setDate(emptyDate);
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == calendarWidget() && event->type() == QEvent::Show && isEmpty()) {
        const QDate today = core::today();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateField::keyPressEvent(QKeyEvent* event) {
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && lineEdit()->selectedText() == lineEdit()->text()) {
        setEmpty();
        return;
    }
    QDateEdit::keyPressEvent(event);
}
