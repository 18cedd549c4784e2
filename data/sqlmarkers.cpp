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

int valuesListStart(const QString& sql) {
    int depth = 0;
    int groupStart = -1;
    int groupEnd = -1;
    int firstMarker = -1;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            for (++i; i < n && sql[i] != c; ++i)
                if (sql[i] == '\\' && c != '`')
                    ++i; // a doubled quote reads as two literals side by side
        } else if (c == '(') {
            if (depth++ == 0)
                groupStart = i;
        } else if (c == ')') {
            if (--depth == 0)
                groupEnd = i;
        } else if (c == '?' && firstMarker < 0) {
            firstMarker = i;
        }
    }
    if (depth != 0 || groupEnd < 0 || !sql.mid(groupEnd + 1).trimmed().isEmpty())
        return -1;
    if (firstMarker >= 0 && firstMarker < groupStart)
        return -1;
    return groupStart;
}
