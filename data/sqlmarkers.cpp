#include "data/sqlmarkers.h"

#include "core/dataerror.h"

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == '_';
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
            // Copy the literal whole: a doubled quote stays inside, a backslash escapes the next
            // character (not in `identifiers`).
            out.sql += c;
            ++i;
            while (i < n) {
                const QChar d = text[i];
                out.sql += d;
                ++i;
                if (d == '\\' && c != '`' && i < n) {
                    out.sql += text[i];
                    ++i;
                } else if (d == c) {
                    if (i < n && text[i] == c) {
                        out.sql += c;
                        ++i;
                    } else {
                        break;
                    }
                }
            }
        } else if ((c == '-' && next == '-' && (i + 2 >= n || text[i + 2].isSpace())) || c == '#') {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (c == '/' && next == '*') {
            const int end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out.sql += ' ';
        } else if (c == ':' && next == ':') {
            out.sql += QStringLiteral("::");
            i += 2;
        } else if (c == ':' && !next.isNull() && isNameChar(next)) {
            int j = i + 1;
            while (j < n && isNameChar(text[j]))
                ++j;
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
