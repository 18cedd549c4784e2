#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// Text a user may type into any field, by class. Short enough for the narrow columns where
// that matters; `long300` is longer than any text column but Memo.
namespace badinput {

inline const QString quotes = QStringLiteral("O'Ne\"il");               // both kinds
inline const QString backslash = QStringLiteral("C:\\Tab\\");           // one at the end
inline const QString backslashQuote = QStringLiteral("\\' OR 1=1 -- "); // escapes the quote
inline const QString percent = QStringLiteral("%");
inline const QString underscore = QStringLiteral("_");
inline const QString sqlOr = QStringLiteral("' OR '1'='1");
inline const QString sqlDrop = QStringLiteral("\"; DROP TABLE trantab; --");
inline const QString long300 = QStringLiteral("1234567890").repeated(30);
inline const QString nonLatin = QString::fromUtf8("Ñusantara 日本 ✓");
inline const QString nonLatinShort = QString::fromUtf8("Ñu日本✓😀"); // a four-byte letter too
inline const QString blank = QStringLiteral("   ");
inline const QString negative = QStringLiteral("-5");
inline const QString huge = QStringLiteral("99999999999999999999");

// Types the text key by key into the widget, as a keyboard or input method sends it: letters
// beyond Latin-1 arrive as the text of a key event (QTest::keyClicks drops them).
void type(QWidget* widget, const QString& text);
// Deletes the field's text and types the new one.
void typeOver(QLineEdit* field, const QString& text);

} // namespace badinput
