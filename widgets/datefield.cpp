/*
 * A line edit for dates in the workstation's short date format, with four-digit years. A validator
 * limits typing to digits and separators, up to a date's length. date() reads the text with that
 * format, also accepting a one-digit day and month, and otherwise falls back to
 * core::parseTypedDate. A popup calendar, opened by the trailing arrow, Alt+Down or F4, writes the
 * picked date back in the same format.
 */
#include "widgets/datefield.h"

#include "core/clock.h"
#include "core/formats.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QValidator>
#include <algorithm>

namespace {

// The workstation's short date format with four-digit years.
QString localeDateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // For example "dd/MM/yy" becomes "dd/MM/yyyy"; a format that already has "yyyy" is left as it
    // is.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The date in `text` read with `format`, its day and month also with one digit.
QDate parseDate(const QString& text, const QString& format) {
    QString lenient = format;
    // The strict format is tried first, then this lenient one, so a day typed as a single digit
    // such as 5 also reads.
    lenient.replace(QLatin1String("dd"), QLatin1String("d"));
    lenient.replace(QLatin1String("MM"), QLatin1String("M"));
    for (const QString& f : {format, lenient}) {
        const QDate date = QDate::fromString(text.trimmed(), f);
        if (date.isValid())
            return date;
    }
    return {};
}

// Takes the digits and the separators of the format and of the other forms users type dates
// in, as many characters as a date has.
class DateKeys : public QValidator {
  public:
    DateKeys(const QString& format, QObject* parent) : QValidator(parent) {
        // Slash, dash and dot are always accepted; any other non-letter of the format, such as a
        // space, is added to them.
        QString separators = QStringLiteral("/-.");
        for (const QChar c : format)
            if (!c.isLetter() && !separators.contains(c))
                separators += c;
        // As long as a date with a two-digit day and month.
        QString longest = format;
        // Cutting day and month to one letter and then doubling gives two digits whatever the
        // format wrote. For example "d/M/yyyy" becomes "dd/MM/yyyy", 10 characters.
        longest.replace(QLatin1String("dd"), QLatin1String("d"))
            .replace(QLatin1String("MM"), QLatin1String("M"))
            .replace(QLatin1String("d"), QLatin1String("dd"))
            .replace(QLatin1String("M"), QLatin1String("MM"));
        m_allowed = QRegularExpression(QStringLiteral("^[0-9%1]{0,%2}$")
                                           .arg(QRegularExpression::escape(separators))
                                           .arg(std::max<qsizetype>(longest.size(), 10)));
    }
    State validate(QString& input, int&) const override {
        // Never Intermediate: a keystroke is either taken or refused; whether the text is a real
        // date is left to date().
        return m_allowed.match(input).hasMatch() ? Acceptable : Invalid;
    }

  private:
    QRegularExpression m_allowed;
};

} // namespace

DateField::DateField(QWidget* parent) : QLineEdit(parent), m_format(localeDateFormat()) {
    setValidator(new DateKeys(m_format, this));
    QAction* drop =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Kalender"));
    connect(drop, &QAction::triggered, this, &DateField::showCalendar);
}

bool DateField::isEmpty() const {
    return text().trimmed().isEmpty();
}

void DateField::setEmpty() {
    clear();
}

QDate DateField::date() const {
    const QDate shown = parseDate(text(), m_format);
    // When the field's own format cannot read the text, other typed forms are tried through
    // core::parseTypedDate.
    return shown.isValid() ? shown : core::parseTypedDate(text());
}

void DateField::setDate(const QDate& date) {
    setText(textOf(date));
}

QString DateField::textOf(const QDate& date) const {
    return date.toString(m_format);
}

void DateField::showCalendar() {
    // The calendar is created on first use and then reused; the field is its parent.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        // The Popup flag makes it a top-level window that closes on a click outside it.
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& picked) {
            setDate(picked);
            m_calendar->hide();
            setFocus();
        });
        // activated (Enter or a double-click) is forwarded to clicked, so the keyboard picks a
        // date the same way the mouse does.
        connect(m_calendar, &QCalendarWidget::activated, m_calendar, &QCalendarWidget::clicked);
    }
    const QDate shown = date();
    // An empty or unreadable field opens the calendar on core::today().
    const QDate open = shown.isValid() ? shown : core::today();
    m_calendar->setSelectedDate(open);
    m_calendar->setCurrentPage(open.year(), open.month());
    m_calendar->adjustSize();
    // The calendar sits just below the field's bottom-left corner, in screen coordinates.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void DateField::keyPressEvent(QKeyEvent* event) {
    // Alt must be the only modifier for Down; F4 opens the calendar with any modifiers. In both
    // cases the key is consumed and never reaches the line edit.
    if ((event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) ||
        event->key() == Qt::Key_F4) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
