/*
 * Sends text to a widget as QTest key clicks, one code point at a time. typeOver first selects and
 * deletes a line edit's text.
 */
#include "tests/support/badinput.h"

#include <QLineEdit>
#include <QTest>

namespace badinput {

void type(QWidget* widget, const QString& text) {
    for (const char32_t letter : text.toUcs4()) {
        // Code points below 0x80 go through keyClick as a char. Any other code point arrives as
        // the text of a Key_unknown click.
        if (letter < 0x80)
            QTest::keyClick(widget, char(letter));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown,
                                QString::fromUcs4(&letter, 1), Qt::NoModifier);
    }
}

void typeOver(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    type(field, text);
}

} // namespace badinput
