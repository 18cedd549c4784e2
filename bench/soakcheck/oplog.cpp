/*
 * Reads a soak run's operation logs into a flat list of Op records, and converts amounts between
 * text and whole cents. readLog opens every *.log file of a folder in name order. One LogFile per
 * file parses it line by line into a vector and an id-to-position index that all the files share,
 * so an operation begun in one file may end in another, but no id may begin twice across them.
 * Each line holds five tab-separated fields: B or E, the operation id and a time, then either the
 * kind and arguments or the outcome and results, written as space-separated key=value pairs. The
 * first malformed line throws CannotRun, naming the file and line.
 */
#include "soakcheck.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

// Accepts an optional minus, 1 to 16 digits, and an optional point with one or two digits followed
// only by zeros; anything else gives nullopt. For "-12.5": whole is 12, fraction "5" is padded to
// "50", giving 1250 cents, negated to -1250. "3.140" gives 314, and "1.234" fails. Sixteen digits
// times 100 stays within qint64.
std::optional<qint64> parseCents(const QString& text) {
    static const QRegularExpression amount(QStringLiteral("^(-?)(\\d{1,16})(?:\\.(\\d{1,2})0*)?$"));
    const QRegularExpressionMatch m = amount.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 whole = m.captured(2).toLongLong();
    // Without a decimal part the capture is empty and pads to "00", giving 0.
    const qint64 fraction = m.captured(3).leftJustified(2, '0').toLongLong();
    const qint64 cents = whole * 100 + fraction;
    return m.captured(1).isEmpty() ? cents : -cents;
}

// Always writes two decimals: -1250 gives "-12.50" and 5 gives "0.05".
QString formatCents(qint64 cents) {
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? "-" : "")
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

namespace {

bool isNumber(const QString& text) {
    // At most 18 digits, so a later toLongLong of a matching value cannot overflow.
    static const QRegularExpression number(QStringLiteral("^\\d{1,18}$"));
    return number.match(text).hasMatch();
}

// Whether a value has the form its key needs, whatever the kind of the operation.
bool wellFormed(const QString& key, const QString& value) {
    if (key == "debet" || key == "kredit" || key == "saldo")
        return parseCents(value).has_value();
    if (key == "id" || key == "jalan" || key == "baris")
        return isNumber(value);
    // An empty list is allowed; otherwise every comma-separated piece must be a number, so "1,,2"
    // fails on its empty piece. Keys not named in this function accept any value.
    if (key == "ids") {
        if (value.isEmpty())
            return true;
        for (const QString& id : value.split(','))
            if (!isNumber(id))
                return false;
    }
    return true;
}

// The keys begin() demands of each kind. Only a read reaches the last line, since begin() rejects
// unknown kinds first; a read needs what, plus cabang for a pending read or rekening for the
// others.
QStringList requiredArgs(const QString& kind, const QString& what) {
    if (kind == "book")
        return {"rekening", "debet", "kredit", "tag"};
    if (kind == "authorize")
        return {"id", "petugas"};
    if (kind == "passbook")
        return {"rekening", "petugas", "jalan"};
    if (kind == "posting")
        return {"cabang", "hari", "petugas"};
    if (kind == "monthend")
        return {"bulan", "petugas"};
    if (kind == "edit")
        return {"rekening", "field", "value", "petugas"};
    return {"what", what == "pending" ? "cabang" : "rekening"};
}

// Checked only for operations whose outcome is ok: a booking reports id and saldo, a posting
// reports baris, and a read reports ids, jalan or saldo for pending, passbook and balance reads.
QStringList requiredResults(const QString& kind, const QString& what) {
    if (kind == "book")
        return {"id", "saldo"};
    if (kind == "posting")
        return {"baris"};
    if (kind != "read")
        return {};
    if (what == "pending")
        return {"ids"};
    return {what == "passbook" ? "jalan" : "saldo"};
}

class LogFile {
  public:
    // Keeps references to the caller's ops and index, so it must not outlive them; every file of
    // one readLog call writes into the same pair.
    LogFile(const QString& name, std::vector<Op>& ops, QHash<QString, int>& index)
        : m_name(name), m_ops(ops), m_index(index) {}

    void read(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw CannotRun(QStringLiteral("%1: %2").arg(m_name, file.errorString()).toStdString());
        // A file holding a, newline, b, newline splits into "a", "b" and an empty last piece, and
        // only the first two are parsed.
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The last piece has no newline: a line cut short by a killed process, or nothing.
        for (int i = 0; i + 1 < lines.size(); ++i) {
            m_line = i + 1;
            line(QString::fromUtf8(lines[i]));
        }
    }

  private:
    // Throws, so any failed check ends parsing of the whole folder, and code after a check runs
    // only on valid input.
    [[noreturn]] void malformed(const QString& why) const {
        throw CannotRun(QStringLiteral("%1:%2: %3").arg(m_name).arg(m_line).arg(why).toStdString());
    }

    QHash<QString, QString> pairs(const QString& field) const {
        QHash<QString, QString> out;
        if (!field.isEmpty()) {
            // Splitting on single spaces means two spaces in a row make an empty piece, which
            // fails as not key=value.
            for (const QString& pair : field.split(' ')) {
                // eq is -1 when there is no '=' and 0 for an empty key, and both are rejected.
                // Only the first '=' splits, so a value may itself contain '='.
                const int eq = pair.indexOf('=');
                if (eq <= 0)
                    malformed(QStringLiteral("\"%1\" is not key=value").arg(pair));
                const QString key = pair.left(eq);
                // A repeated key is an error, not an overwrite.
                if (out.contains(key))
                    malformed(QStringLiteral("%1 given twice").arg(key));
                if (!wellFormed(key, pair.mid(eq + 1)))
                    malformed(QStringLiteral("%1 is not a well-formed value").arg(pair));
                out.insert(key, pair.mid(eq + 1));
            }
        }
        return out;
    }

    // Reports only the first missing key, in the order keys lists them.
    void require(const QHash<QString, QString>& pairs, const QStringList& keys) const {
        for (const QString& key : keys)
            if (!pairs.contains(key))
                malformed(QStringLiteral("%1 missing").arg(key));
    }

    void line(const QString& text) {
        const QStringList f = text.split('\t');
        // The checks run in this order: field count, id, time, then the B/E tag. A line wrong in
        // several ways reports the first of these.
        if (f.size() != 5)
            malformed(QStringLiteral("%1 fields, not 5").arg(f.size()));
        if (f[1].isEmpty())
            malformed(QStringLiteral("no operation id"));
        bool number = false;
        const qint64 time = f[2].toLongLong(&number);
        // Any non-negative integer passes; the unit itself cannot be checked.
        if (!number || time < 0)
            malformed(QStringLiteral("time \"%1\" is not milliseconds").arg(f[2]));
        if (f[0] == "B")
            begin(f[1], time, f[3], f[4]);
        else if (f[0] == "E")
            end(f[1], time, f[3], f[4]);
        else
            malformed(QStringLiteral("\"%1\" is neither B nor E").arg(f[0]));
    }

    void begin(const QString& id, qint64 time, const QString& kind, const QString& args) {
        static const QStringList kinds{"book",     "authorize", "passbook", "posting",
                                       "monthend", "edit",      "read"};
        // The index is shared across files, so a repeated id is caught even when it comes from
        // another log file.
        if (m_index.contains(id))
            malformed(QStringLiteral("operation %1 begins twice").arg(id));
        if (!kinds.contains(kind))
            malformed(QStringLiteral("unknown kind \"%1\"").arg(kind));
        Op op;
        op.id = id;
        op.kind = kind;
        op.begin = time;
        op.args = pairs(args);
        // Only a read needs what; for the other kinds requiredArgs ignores it.
        const QString what = op.arg("what");
        if (kind == "read" && what != "pending" && what != "passbook" && what != "balance")
            malformed(QStringLiteral("unknown read \"%1\"").arg(what));
        require(op.args, requiredArgs(kind, what));
        // The index is taken before push_back, so it is the position the op lands at.
        m_index.insert(id, int(m_ops.size()));
        m_ops.push_back(op);
    }

    void end(const QString& id, qint64 time, const QString& outcome, const QString& results) {
        if (!m_index.contains(id))
            malformed(QStringLiteral("operation %1 ends without its beginning").arg(id));
        Op& op = m_ops[m_index.value(id)];
        // An operation that already has an end is rejected.
        if (op.end)
            malformed(QStringLiteral("operation %1 ends twice").arg(id));
        if (outcome == "ok")
            op.outcome = Op::Ok;
        else if (outcome == "fail")
            op.outcome = Op::Fail;
        else if (outcome == "unknown")
            op.outcome = Op::Unknown;
        else
            malformed(QStringLiteral("unknown outcome \"%1\"").arg(outcome));
        op.end = time;
        op.results = pairs(results);
        // Fail and unknown outcomes may carry any results or none.
        if (op.outcome == Op::Ok)
            require(op.results, requiredResults(op.kind, op.arg("what")));
    }

    QString m_name;
    // One-based number of the line being parsed, used only to place malformed() messages.
    int m_line = 0;
    std::vector<Op>& m_ops;
    QHash<QString, int>& m_index;
};

} // namespace

std::vector<Op> readLog(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists())
        throw CannotRun(QStringLiteral("%1: no such folder").arg(folder).toStdString());
    std::vector<Op> ops;
    QHash<QString, int> index;
    // QDir::Name sorts the file names, so the order of ops, and which file a duplicate is blamed
    // on, follow those names. An empty folder gives an empty vector.
    for (const QString& name : dir.entryList({"*.log"}, QDir::Files, QDir::Name))
        LogFile(name, ops, index).read(dir.filePath(name));
    return ops;
}
