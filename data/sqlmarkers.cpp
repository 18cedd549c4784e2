/*
 * Turns SQL with :name markers into the positional '?' form and checks that a statement only
 * reads. parseMarkers scans once, copying quoted spans whole, dropping comments and recording each
 * marker name in order. plainSelectFault reuses that scan so its word checks see the text as sent.
 */
#include "data/sqlmarkers.h"

#include "core/dataerror.h"

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == '_';
}

// Just past the quoted literal or `identifier` that begins at `start` (at the end of the text
// when it is not closed): a doubled quote stays inside, a backslash escapes the next
// character (not in `identifiers`).
int literalEnd(const QString& text, int start) {
    // For 'it''s' at 0, the doubled quote at 3 stays inside and the result is 7.
    const QChar quote = text[start];
    const int n = text.size();
    int i = start + 1;
    while (i < n) {
        const QChar d = text[i++];
        if (d == '\\' && quote != '`' && i < n)
            ++i;
        else if (d == quote && !(i < n && text[i] == quote))
            break;
        else if (d == quote)
            ++i;
    }
    return i;
}

} // namespace

MarkedSql parseMarkers(const QString& text) {
    MarkedSql out;
    out.sql.reserve(text.size());
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == '\'' || c == '"' || c == '`') {
            const int end = literalEnd(text, i);
            out.sql += QStringView(text).mid(i, end - i);
            i = end;
        } else if ((c == '-' && next == '-' && (i + 2 >= n || text[i + 2].isSpace())) || c == '#') {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (c == '/' && next == '*') {
            const int end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            // The space keeps tokens on either side apart; an unclosed comment swallows the rest.
            out.sql += ' ';
        } else if (c == ':' && next == ':') {
            // Kept whole so a cast isn't taken for a marker.
            out.sql += QStringLiteral("::");
            i += 2;
        } else if (c == ':' && !next.isNull() && isNameChar(next)) {
            int j = i + 1;
            while (j < n && isNameChar(text[j]))
                ++j;
            // A repeated name is recorded each time, so names matches the '?' positions one to
            // one.
            out.names << text.mid(i + 1, j - i - 1);
            out.sql += '?';
            i = j;
        } else if (c == '?') {
            throw DataError(QStringLiteral("Unexpected '?' in statement; use :name parameters"));
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

// Empty when the statement passes, else the message of the first broken rule, including a marker
// error.
QString plainSelectFault(const QString& statement) {
    QString sent;
    try {
        sent = parseMarkers(statement).sql; // comments dropped, as the server gets it
    } catch (const DataError& e) {
        return e.text();
    }
    // The words outside literals and `identifiers`, in capitals.
    QStringList words;
    const int n = sent.size();
    for (int i = 0; i < n;) {
        const QChar c = sent[i];
        if (c == '\'' || c == '"' || c == '`') {
            i = literalEnd(sent, i);
        } else if (c == ';') {
            return QStringLiteral("a query is one statement, without \";\"");
        } else if (isNameChar(c) || c == '$') {
            int j = i + 1;
            while (j < n && (isNameChar(sent[j]) || sent[j] == '$'))
                ++j;
            words << sent.mid(i, j - i).toUpper();
            i = j;
        } else {
            ++i;
        }
    }
    // With no words value(0) is empty, so blank text fails here.
    if (words.value(0) != QLatin1String("SELECT"))
        return QStringLiteral("a query is a SELECT statement");
    if (words.contains(QLatin1String("INTO")))
        return QStringLiteral("a query only reads: no SELECT ... INTO");
    if (words.contains(QLatin1String("UPDATE")) || words.contains(QLatin1String("LOCK")))
        return QStringLiteral("a query only reads: no FOR UPDATE or LOCK IN SHARE MODE");
    return {};
}
