// soakcheck --defaults-file FILE --database NAME --log DIR [--since "YYYY-MM-DD HH:MM:SS"]
//
// After a soak run: reads the bank's database and the run's operations log and names every
// anomaly, one line each ("anomaly: KIND: TEXT"), then the figures. Exit 0 without anomalies,
// 1 with, 2 when the check could not run.
//
// An operation told "unknown" may or may not have landed, and a "fail" may be a refusal
// because another operation got there first: counts are checked between what only the ok
// operations demand and what the ok and unknown ones allow.

#include "soakcheck.h"

#include <QCoreApplication>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <cstdio>

namespace {

using Ops = QList<const Op*>;

// The SumberDana value that marks rows a month-end run wrote; monthEnds groups only transactions
// with this source.
const QString monthEndSource = QStringLiteral("Proses Akhir Bulan");

// Joins operation ids with ", "; an empty list gives an empty string.
QString names(const Ops& ops) {
    QStringList out;
    for (const Op* op : ops)
        out << op->id;
    return out.join(", ");
}

struct Tally {
    Ops ok, fail, unknown;
    // Any outcome other than Ok or Fail counts as unknown. The pointers refer into the vector
    // readLog returned, which must outlive the tally.
    void add(const Op* op) {
        (op->outcome == Op::Ok ? ok : op->outcome == Op::Fail ? fail : unknown) << op;
    }
};

// Shows each row as #id (aksi by petugas at waktu); an empty list reads "none".
QString trailNames(const std::vector<const TrailRow*>& rows) {
    QStringList out;
    for (const TrailRow* t : rows)
        out << QStringLiteral("#%1 (%2 by %3 at %4)").arg(t->id).arg(t->aksi, t->petugas, t->waktu);
    return rows.empty() ? QStringLiteral("none") : out.join(", ");
}

QString tokenText(const QString& token) {
    return token.isEmpty() ? QStringLiteral("none") : token;
}

// "key=value" out of a trail row's details.
QString detail(const QString& rincian, const QString& key) {
    for (const QString& part : rincian.split(' '))
        if (part.startsWith(key + '='))
            return part.mid(key.size() + 1);
    return {};
}

// A number as the trail shows an amount: without the zeros after its last decimal.
QString trailNumber(QString value) {
    // Only a plain decimal with a point is trimmed: "12.500" becomes "12.5" and "12.00" becomes
    // "12", while "100" fails the pattern and keeps its zeros. Edits compare the logged value and
    // the trail's new value both in this form.
    static const QRegularExpression decimal(QStringLiteral("^-?\\d+\\.\\d+$"));
    if (!decimal.match(value).hasMatch())
        return value;
    while (value.endsWith('0'))
        value.chop(1);
    if (value.endsWith('.'))
        value.chop(1);
    return value;
}

// Cross-checks the logged operations against the bank's tables and audit trail. It keeps pointers
// into both, so the Bank and the ops vector must outlive it.
class Checker {
  public:
    Checker(const Bank& bank, const std::vector<Op>& ops) : m_bank(bank) {
        for (const Op& op : ops) {
            // Ops are grouped by kind for the checks; the pointers refer to the caller's vector.
            m_ops[op.kind] << &op;
            // Every booking's tag counts, whatever its outcome, so rows written by failed or
            // unknown bookings still count as the run's in runRow().
            if (op.kind == "book")
                m_runTags.insert(op.arg("tag"));
            // Ids listed by ok pending reads mark those transactions as pending during the run,
            // for authorizedInRun().
            if (op.kind == "read" && op.outcome == Op::Ok && op.arg("what") == "pending")
                for (const QString& id : op.result("ids").split(',', Qt::SkipEmptyParts))
                    m_listed.insert(id.toLongLong());
        }
        for (const TrailRow& t : bank.trail) {
            // Every aksi starting with OTORISASI is filed under one key, so trail("OTORISASI", id)
            // finds them all.
            const QString aksi = t.aksi.startsWith("OTORISASI") ? "OTORISASI" : t.aksi;
            m_trail[aksi + '|' + t.objek].push_back(&t);
            // The token index keeps the row's own aksi; for a repeated token, the later row
            // replaces the earlier one.
            if (!t.token.isNull())
                m_byToken.insert(t.token, &t);
        }
    }

    // The checks only append to m_anomalies, so this order is the order of the output; a second
    // call appends the same anomalies again.
    QStringList run() {
        books();
        chains();
        authorizations();
        passbooks();
        postings();
        monthEnds();
        edits();
        reads();
        return m_anomalies;
    }

  private:
    // Each anomaly becomes one output line: "anomaly: KIND: TEXT".
    void report(const QString& kind, const QString& text) {
        m_anomalies << QStringLiteral("anomaly: %1: %2").arg(kind, text);
    }

    std::vector<const TrailRow*> trail(const QString& aksi, const QString& objek) const {
        return m_trail.value(aksi + '|' + objek);
    }

    // More applied than the ok and unknown operations allow: a fail that landed when a failed
    // one can account for it, else something applied twice. What no operation asked for at all
    // is judged against the database by the trail checks.
    void excess(const QString& what, int applied, const Tally& t, const QString& rows) {
        // Example: one ok, no unknown, two fails. Applied once returns quietly; applied 3 times is
        // within 1 + 2 and reports failed-applied; applied 4 times reports twice. With no
        // operation at all the sum is zero and nothing is reported here.
        const int allowed = int(t.ok.size() + t.unknown.size());
        if (applied <= allowed || allowed + t.fail.size() == 0)
            return;
        const QString text = QStringLiteral("%1: applied %2 times (%3); ok: [%4], unknown: [%5], "
                                            "failed: [%6]")
                                 .arg(what)
                                 .arg(applied)
                                 .arg(rows, names(t.ok), names(t.unknown), names(t.fail));
        report(!t.fail.isEmpty() && applied <= allowed + t.fail.size() ? "failed-applied" : "twice",
               text);
    }

    // Whether a claim's last move has its trail row: the one carrying the move's token, or
    // (a move without a token) any of the run's rows of that object.
    bool recorded(const Claim& claim, const QStringList& actions, const QString& objek) const {
        if (claim.token.isEmpty()) {
            for (const QString& aksi : actions)
                if (!trail(aksi, objek).empty())
                    return true;
            return false;
        }
        // With a token, the row carrying it must match one of the actions exactly and have the
        // same objek; a token without a row gives null and false.
        const TrailRow* row = m_byToken.value(claim.token);
        return row && actions.contains(row->aksi) && row->objek == objek;
    }

    const Transaction* transaction(qint64 id) const {
        const auto it = m_bank.byId.constFind(id);
        // byId maps an id to its position in transactions; an unknown id gives null.
        return it == m_bank.byId.constEnd() ? nullptr : &m_bank.transactions[*it];
    }

    QString rowText(const Transaction& t) const {
        return QStringLiteral("trantab id %1 (rekening %2 debet %3 kredit %4 saldo %5)")
            .arg(t.id)
            .arg(t.rekening, formatCents(t.debet), formatCents(t.kredit), formatCents(t.saldo));
    }

    // Judges each booking on its own, by the rows that carry its tag.
    void books() {
        for (const Op* op : m_ops.value("book")) {
            const QString tag = op->arg("tag");
            const std::vector<int> rows = m_bank.byTag.value(tag);
            QStringList found;
            for (int i : rows)
                found << rowText(m_bank.transactions[i]);
            const QString what = QStringLiteral("book %1 (rekening %2 tag %3)")
                                     .arg(op->id, op->arg("rekening"), tag);
            // An ok booking needs a row. When exactly one row exists, it must match the
            // acknowledged id and saldo and the logged account and amounts. With two or more rows,
            // the fields are not compared and the count goes to excess().
            if (op->outcome == Op::Ok) {
                if (rows.empty()) {
                    report("lost",
                           what +
                               QStringLiteral(": no trantab row carries SumberDana '%1'").arg(tag));
                    continue;
                }
                const Transaction& t = m_bank.transactions[rows.front()];
                // The log reader already required these values to parse as amounts, and an ok
                // booking to carry id and saldo.
                if (rows.size() == 1 &&
                    (t.id != op->result("id").toLongLong() || t.rekening != op->arg("rekening") ||
                     t.debet != *parseCents(op->arg("debet")) ||
                     t.kredit != *parseCents(op->arg("kredit")) ||
                     t.saldo != *parseCents(op->result("saldo")))) {
                    report("lost",
                           what + QStringLiteral(": acknowledged as id %1 saldo %2, but "
                                                 "the database holds %3")
                                      .arg(op->result("id"), op->result("saldo"), found[0]));
                    continue;
                }
            }
            // A one-op tally: an ok or unknown booking allows one row, so two rows report twice. A
            // failed booking with one row reports failed-applied, and a failed booking with no row
            // reports nothing.
            Tally tally;
            tally.add(op);
            excess(what, int(rows.size()), tally, found.join(", "));
        }
    }

    // A row is the run's when inRun accepts its tanggal or its source is the tag of any logged
    // booking.
    bool runRow(const Transaction& t) const {
        return m_bank.inRun(t.tanggal) || m_runTags.contains(t.sumber);
    }

    void chains() {
        // Accounts are sorted so the anomalies come out in a stable order.
        QStringList accounts = m_bank.byAccount.keys();
        accounts.sort();
        for (const QString& rekening : accounts) {
            const std::vector<int>& rows = m_bank.byAccount[rekening];
            for (size_t i = 1; i < rows.size(); ++i) {
                const Transaction& before = m_bank.transactions[rows[i - 1]];
                const Transaction& t = m_bank.transactions[rows[i]];
                // The bank's history before the run is not the run's to answer for.
                if (!runRow(t))
                    continue;
                // Each row's saldo must follow from the previous one: saldo 100.00, then debet
                // 30.00 and kredit 0.00, expects 70.00. Only the later row needs to be the run's,
                // so the first run row is checked against the last row before the run.
                const qint64 expected = before.saldo + t.kredit - t.debet;
                if (t.saldo != expected)
                    report("chain",
                           QStringLiteral("rekening %1: trantab id %2 saldo %3, then id %4 debet "
                                          "%5 kredit %6 saldo %7, not %8")
                               .arg(rekening)
                               .arg(before.id)
                               .arg(formatCents(before.saldo))
                               .arg(t.id)
                               .arg(formatCents(t.debet), formatCents(t.kredit),
                                    formatCents(t.saldo), formatCents(expected)));
            }
            // The last row's saldo is compared with the stored balance only when storedSaldo has
            // the account.
            const Transaction& last = m_bank.transactions[rows.back()];
            const auto stored = m_bank.storedSaldo.constFind(rekening);
            if (stored != m_bank.storedSaldo.constEnd() && *stored != last.saldo)
                report("stored-balance",
                       QStringLiteral("rekening %1: tabungan.saldo %2, last trantab id %3 saldo %4")
                           .arg(rekening, formatCents(*stored))
                           .arg(last.id)
                           .arg(formatCents(last.saldo)));
        }
    }

    // Pending while the run went on: booked in it, listed by a workstation, or authorized by
    // an operation that may have landed. Old stamps of the bank's history have no trail rows.
    bool authorizedInRun(qint64 id, const QHash<QString, Tally>& byStaff) const {
        const Transaction* t = transaction(id);
        // The id counts as in the run when its transaction is a run row or a pending read listed
        // it. Otherwise, any staff member with an ok or unknown authorize of it is enough.
        if ((t && runRow(*t)) || m_listed.contains(id))
            return true;
        for (const Tally& tally : byStaff)
            if (!tally.ok.isEmpty() || !tally.unknown.isEmpty())
                return true;
        return false;
    }

    void authorizations() {
        // Ids come from authorize ops and, even with no op, from any OTORISASI trail row, so
        // orphan rows are examined too. QMap visits the ids in ascending order.
        QMap<qint64, QHash<QString, Tally>> ids;
        for (const Op* op : m_ops.value("authorize"))
            ids[op->arg("id").toLongLong()][op->arg("petugas")].add(op);
        for (const TrailRow& t : m_bank.trail)
            if (t.aksi.startsWith("OTORISASI"))
                ids[t.objek.toLongLong()];

        for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
            const qint64 id = it.key();
            const QHash<QString, Tally>& byStaff = it.value();
            const std::vector<const TrailRow*> rows = trail("OTORISASI", QString::number(id));
            const Transaction* t = transaction(id);
            // Without a transaction the stamp is null; the checks below also test t before
            // trusting the stamp.
            const QString stamp = t ? t->otorisasi : QString();
            const QString stored = t ? QStringLiteral("trantab id %1 Otorisasi=%2")
                                           .arg(id)
                                           .arg(stamp.isNull() ? "NULL" : stamp)
                                     : QStringLiteral("no trantab id %1").arg(id);
            // Rows of this id made by one staff member; each call rescans rows.
            const auto by = [&](const QString& staff) {
                std::vector<const TrailRow*> out;
                for (const TrailRow* row : rows)
                    if (row->petugas == staff)
                        out.push_back(row);
                return out;
            };
            // More than one OTORISASI row for one id is reported, whoever made them.
            if (rows.size() > 1)
                report("stamp-twice",
                       QStringLiteral("trantab id %1: %2 authorization trail rows %3")
                           .arg(id)
                           .arg(rows.size())
                           .arg(trailNames(rows)));
            QSet<QString> lost;
            QStringList staff = byStaff.keys();
            staff.sort();
            for (const QString& p : staff) {
                const Tally& tally = byStaff[p];
                // Staff with no ok authorize are owed nothing. Staff with an ok one pass when the
                // transaction's stamp names them and a trail row by them exists. Otherwise they
                // are reported lost, even if another staff member's stamp and row are present.
                if (tally.ok.isEmpty() || (t && stamp == p && !by(p).empty()))
                    continue;
                lost.insert(p);
                report("lost",
                       QStringLiteral("authorize %1 (id %2 by %3): %4, trail rows by %3: %5")
                           .arg(names(tally.ok))
                           .arg(id)
                           .arg(p, stored, trailNames(by(p))));
            }
            // An empty stamp or BELUM is not judged further. A real stamp is blamed on failed ops
            // only when the staff member it names had no ok or unknown ones.
            if (t && !stamp.isEmpty() && stamp != "BELUM") {
                const Tally tally = byStaff.value(stamp);
                // value() gives an empty tally when the stamp's staff member has no op, so such a
                // stamp falls through to the trail-missing test.
                if (tally.ok.isEmpty() && tally.unknown.isEmpty() && !tally.fail.isEmpty())
                    report("failed-applied",
                           QStringLiteral("authorize %1 (id %2 by %3) failed, yet %4, trail rows "
                                          "by %3: %5")
                               .arg(names(tally.fail))
                               .arg(id)
                               .arg(stamp, stored, trailNames(by(stamp))));
                else if (!lost.contains(stamp) && by(stamp).empty() && authorizedInRun(id, byStaff))
                    report("trail-missing",
                           QStringLiteral("%1 without its OTORISASI trail row (authorize ops: %2)")
                               .arg(stored, names(allOf(byStaff))));
            }
            // A row by anyone other than the stamp's staff member is an orphan, unless that staff
            // member was already reported lost, since that report names their rows.
            for (const TrailRow* row : rows)
                if ((!t || stamp != row->petugas) && !lost.contains(row->petugas))
                    report("trail-orphan", QStringLiteral("trail row %1 for trantab id %2, but %3")
                                               .arg(trailNames({row}))
                                               .arg(id)
                                               .arg(stored));
        }
    }

    static Ops allOf(const QHash<QString, Tally>& byStaff) {
        Ops out;
        for (const Tally& t : byStaff)
            out << t.ok << t.unknown << t.fail;
        // Sorted by id as text, so "10" comes before "9".
        std::sort(out.begin(), out.end(), [](const Op* a, const Op* b) { return a->id < b->id; });
        return out;
    }

    void passbooks() {
        // Accounts come from passbook ops, CETAK BUKU trail rows and posisibuku rows dated in the
        // run, so a move with no op is still examined.
        QMap<QString, Tally> accounts;
        for (const Op* op : m_ops.value("passbook"))
            accounts[op->arg("rekening")].add(op);
        for (const TrailRow& t : m_bank.trail)
            if (t.aksi == "CETAK BUKU")
                accounts[t.objek];
        for (auto it = m_bank.passbooks.cbegin(); it != m_bank.passbooks.cend(); ++it)
            if (m_bank.inRun(it->tanggal))
                accounts[it.key()];

        for (auto it = accounts.cbegin(); it != accounts.cend(); ++it) {
            const QString& rekening = it.key();
            const Tally& tally = it.value();
            const std::vector<const TrailRow*> prints = trail("CETAK BUKU", rekening);
            const auto pos = m_bank.passbooks.constFind(rekening);
            const bool hasRow = pos != m_bank.passbooks.constEnd();
            const QString state = hasRow ? QStringLiteral("posisibuku jalan=%1").arg(pos->jalan)
                                         : QStringLiteral("no posisibuku row");
            // Each ok op moved the passbook from its jalan, so the row must reach one past the
            // highest: ok moves from 3 and 5 need jalan 6.
            int need = 0;
            for (const Op* op : tally.ok)
                need = std::max(need, op->arg("jalan").toInt() + 1);
            // Also lost when there are fewer CETAK BUKU rows than ok ops. A lost account skips the
            // excess, orphan and missing-trail checks.
            const bool lost = !tally.ok.isEmpty() && (!hasRow || pos->jalan < need ||
                                                      prints.size() < size_t(tally.ok.size()));
            const QString what = QStringLiteral("passbook of %1").arg(rekening);
            if (lost)
                report("lost",
                       QStringLiteral("%1: ok [%2] need jalan >= %3 and %4 CETAK BUKU rows; "
                                      "%5, trail rows: %6")
                           .arg(what, names(tally.ok))
                           .arg(need)
                           .arg(tally.ok.size())
                           .arg(state, trailNames(prints)));
            else
                excess(what, int(prints.size()), tally,
                       "CETAK BUKU rows " + trailNames(prints) +
                           unexplainedMoves(tally, hasRow ? pos->jalan : 0));
            // More CETAK BUKU rows than the row's jalan can hold is an orphan: three rows against
            // jalan 2, for example.
            if (!lost && !prints.empty() && (!hasRow || pos->jalan < int(prints.size())))
                report("trail-orphan", QStringLiteral("%1: %2 CETAK BUKU trail rows %3, but %4")
                                           .arg(what)
                                           .arg(prints.size())
                                           .arg(trailNames(prints), state));
            // Only a row moved during the run needs a trail row, and that row may be CETAK BUKU or
            // CETAK SAMPUL.
            if (!lost && hasRow && m_bank.inRun(pos->tanggal) &&
                !recorded(*pos, {"CETAK BUKU", "CETAK SAMPUL"}, rekening))
                report("trail-missing",
                       QStringLiteral("%1: moved to jalan %2 by %3 at %4 (token %5) without its "
                                      "trail row")
                           .arg(what)
                           .arg(pos->jalan)
                           .arg(pos->petugas, pos->tanggal, tokenText(pos->token)));
            // Each move goes from the state the teller read: no two from one state, and none
            // from a state older than a move already acknowledged.
            for (const Op* a : tally.ok)
                for (const Op* b : tally.ok) {
                    const int ja = a->arg("jalan").toInt();
                    const int jb = b->arg("jalan").toInt();
                    // The id comparison reports each same-start pair once. Example: ok A from
                    // jalan 4, with A endedBefore B, and ok B from jalan 3, is reported as
                    // backwards. These pairs are checked even for a lost account.
                    if ((a->id < b->id && ja == jb) || (a->endedBefore(*b) && jb < ja))
                        report("passbook-backwards",
                               QStringLiteral("%1: ok %2 moved it from jalan %3 and ok %4 from "
                                              "jalan %5")
                                   .arg(what, a->id)
                                   .arg(ja)
                                   .arg(b->id)
                                   .arg(jb));
                }
        }
    }

    // The failed moves from a state that no ok or unknown operation moved from, though the
    // passbook went past it: the ones that landed.
    static QString unexplainedMoves(const Tally& tally, int jalan) {
        // Example: an ok move from 2, failed moves from 2 and 4, and the row at jalan 5. The fail
        // from 4 is listed; the fail from 2 is not, since an ok move started there. The text is
        // appended to the excess rows and shows only if excess() reports.
        QSet<int> made;
        for (const Ops& ops : {tally.ok, tally.unknown})
            for (const Op* op : ops)
                made.insert(op->arg("jalan").toInt());
        QStringList moves;
        for (const Op* op : tally.fail) {
            const int from = op->arg("jalan").toInt();
            if (!made.contains(from) && from < jalan)
                moves << QStringLiteral("%1 from jalan %2").arg(op->id).arg(from);
        }
        return moves.isEmpty() ? QString() : "; moved by failed " + moves.join(", ");
    }

    void postings() {
        // Days are keyed "cabang hari", the same text POSTING HARIAN trail rows carry as objek.
        QMap<QString, Tally> days;
        for (const Op* op : m_ops.value("posting"))
            days[op->arg("cabang") + ' ' + op->arg("hari")].add(op);
        // The ledger rows a branch's postings wrote, by the staff member who posted.
        QMap<QString, int> expected;
        QMap<QString, std::vector<const TrailRow*>> byPoster;
        for (const TrailRow& t : m_bank.trail)
            if (t.aksi == "POSTING HARIAN") {
                days[t.objek];
                // The branch is the first word of the trail row's objek; baris counts are summed
                // per branch and poster, across all days.
                const QString key = t.objek.section(' ', 0, 0) + ' ' + t.petugas;
                // A trail row without baris= adds 0.
                expected[key] += detail(t.rincian, "baris").toInt();
                byPoster[key].push_back(&t);
            }
        // Postingharian rows dated in the run add their days even without an op or a trail row.
        for (auto it = m_bank.postings.cbegin(); it != m_bank.postings.cend(); ++it)
            if (m_bank.inRun(it->tanggal))
                days[it.key()];

        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            const QString& day = it.key();
            const Tally& tally = it.value();
            const std::vector<const TrailRow*> rows = trail("POSTING HARIAN", day);
            const auto claim = m_bank.postings.constFind(day);
            const bool hasRow = claim != m_bank.postings.constEnd();
            const QString state = hasRow ? QStringLiteral("postingharian jalan=%1 baris=%2")
                                               .arg(claim->jalan)
                                               .arg(claim->baris)
                                         : QStringLiteral("no postingharian row");
            const QString what = QStringLiteral("posting of %1").arg(day);
            // Lost when an ok posting has no postingharian row or fewer trail rows than ok ops;
            // otherwise the trail rows are counted against the ops.
            const bool lost =
                !tally.ok.isEmpty() && (!hasRow || rows.size() < size_t(tally.ok.size()));
            if (lost)
                report("lost", QStringLiteral("%1: ok [%2]; %3, trail rows: %4")
                                   .arg(what, names(tally.ok), state, trailNames(rows)));
            else
                excess(what, int(rows.size()), tally, "POSTING HARIAN rows " + trailNames(rows));
            // More trail rows than the claim's jalan is an orphan: two rows against jalan 1, for
            // example.
            if (!lost && !rows.empty() && (!hasRow || claim->jalan < int(rows.size())))
                report(
                    "trail-orphan",
                    QStringLiteral("%1: trail rows %2, but %3").arg(what, trailNames(rows), state));
            if (!lost && hasRow && m_bank.inRun(claim->tanggal) &&
                !recorded(*claim, {"POSTING HARIAN"}, day))
                report("trail-missing", QStringLiteral("%1: %2 by %3 at %4 (token %5) without its "
                                                       "trail row")
                                            .arg(what, state, claim->petugas, claim->tanggal,
                                                 tokenText(claim->token)));
        }

        // Branches and posters with ledger rows but no trail row are compared too, against an
        // expected 0.
        for (auto it = m_bank.ledgerRows.cbegin(); it != m_bank.ledgerRows.cend(); ++it)
            expected[it.key()];
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const int found = m_bank.ledgerRows.value(it.key());
            const QString cabang = it.key().section(' ', 0, 0);
            // Everything after the first space, so the poster's name may itself contain spaces.
            const QString petugas = it.key().section(' ', 1);
            const QString text =
                QStringLiteral("branch %1 by %2: harian holds %3 ledger rows since the start, "
                               "the postings' trail rows %4 say %5")
                    .arg(cabang, petugas)
                    .arg(found)
                    .arg(trailNames(byPoster.value(it.key())))
                    .arg(*it);
            // Example: trail rows saying baris=4 and baris=3 expect 7. Nine ledger rows report
            // twice, five report half, and none report lost if some ok posting of that branch and
            // poster acknowledged baris above 0.
            if (found > *it) {
                report("twice", text);
            } else if (found < *it) {
                Ops acknowledged;
                for (const Op* op : m_ops.value("posting"))
                    if (op->outcome == Op::Ok && op->arg("cabang") == cabang &&
                        op->arg("petugas") == petugas && op->result("baris").toInt() > 0)
                        acknowledged << op;
                if (found == 0 && !acknowledged.isEmpty())
                    report("lost", QStringLiteral("posting %1: no ledger rows; %2")
                                       .arg(names(acknowledged), text));
                else
                    report("half", text);
            }
        }
    }

    void monthEnds() {
        // Each run writes its rows with one time: a run is the rows of one tanggal.
        QMap<QString, QMap<QString, std::vector<const Transaction*>>> runs;
        // Only month-end rows dated in the run are grouped, first by the first seven characters of
        // tanggal and then by the exact tanggal.
        for (const Transaction& t : m_bank.transactions)
            if (t.sumber == monthEndSource && m_bank.inRun(t.tanggal))
                runs[t.tanggal.left(7)][t.tanggal].push_back(&t);
        QMap<QString, Tally> months;
        // Months come from ops, APLIKASI BUNGA trail rows, runs of rows and aplikasibunga rows
        // dated in the run.
        for (const Op* op : m_ops.value("monthend"))
            months[op->arg("bulan")].add(op);
        for (const TrailRow& t : m_bank.trail)
            if (t.aksi == "APLIKASI BUNGA")
                months[t.objek];
        for (auto it = runs.cbegin(); it != runs.cend(); ++it)
            months[it.key()];
        for (auto it = m_bank.months.cbegin(); it != m_bank.months.cend(); ++it)
            if (m_bank.inRun(it->tanggal))
                months[it.key()];

        for (auto it = months.cbegin(); it != months.cend(); ++it) {
            const QString& bulan = it.key();
            const Tally& tally = it.value();
            std::vector<const TrailRow*> rows = trail("APLIKASI BUNGA", bulan);
            // Sorted by waktu as text, the order in which matchRuns walks them.
            std::sort(rows.begin(), rows.end(),
                      [](const TrailRow* a, const TrailRow* b) { return a->waktu < b->waktu; });
            const QMap<QString, std::vector<const Transaction*>> written = runs.value(bulan);
            const auto claim = m_bank.months.constFind(bulan);
            const bool hasRow = claim != m_bank.months.constEnd();
            const QString state = hasRow
                                      ? QStringLiteral("aplikasibunga jalan=%1").arg(claim->jalan)
                                      : QStringLiteral("no aplikasibunga row");
            const QString what = QStringLiteral("month-end of %1").arg(bulan);
            // A lost month skips every other check, including the pairing of runs with trail rows.
            if (!tally.ok.isEmpty() && (!hasRow || rows.size() < size_t(tally.ok.size()))) {
                report("lost", QStringLiteral("%1: ok [%2]; %3, trail rows: %4, runs of rows: %5")
                                   .arg(what, names(tally.ok), state, trailNames(rows))
                                   .arg(written.size()));
                continue;
            }
            excess(what, int(rows.size()), tally, "APLIKASI BUNGA rows " + trailNames(rows));
            if (!rows.empty() && (!hasRow || claim->jalan < int(rows.size())))
                report(
                    "trail-orphan",
                    QStringLiteral("%1: trail rows %2, but %3").arg(what, trailNames(rows), state));
            // matchRuns reports runs without trail rows itself; only when it found none is the
            // claim's own trail row checked.
            const bool unrecorded = matchRuns(what, rows, written, hasRow);
            if (!unrecorded && hasRow && m_bank.inRun(claim->tanggal) &&
                !recorded(*claim, {"APLIKASI BUNGA"}, bulan)) {
                // A claim with nothing of its run is half a run; with its rows, its trail is
                // missing.
                const bool nothing = written.empty() && rows.empty();
                report(nothing ? "half" : "trail-missing",
                       QStringLiteral("%1: %2 by %3 at %4 (token %5) without its trail row%6")
                           .arg(what, state, claim->petugas, claim->tanggal,
                                tokenText(claim->token), nothing ? " or any month-end rows" : ""));
            }
        }
    }

    // Pairs each run's rows with its trail row in time order: the rows of a run are written
    // before its trail row, and a later run of the month starts after the earlier committed
    // (to the second: a row's time has no fraction). True when rows without a trail were found.
    bool matchRuns(const QString& what, const std::vector<const TrailRow*>& rows,
                   const QMap<QString, std::vector<const Transaction*>>& written, bool hasClaim) {
        bool unrecorded = false;
        size_t next = 0;
        // A trail row that fits no run is half only when it says its run wrote transactions;
        // transaksi=0, or no transaksi at all, passes.
        const auto unmatchedTrail = [&](const TrailRow* t) {
            if (detail(t->rincian, "transaksi").toInt() > 0)
                report("half", QStringLiteral("%1: trail row %2 says transaksi=%3, no month-end "
                                              "rows of its run")
                                   .arg(what, trailNames({t}), detail(t->rincian, "transaksi")));
        };
        for (auto run = written.cbegin(); run != written.cend(); ++run) {
            const QString tanggal = run.key();
            const auto following = std::next(run);
            // Trail rows earlier than this run's time cannot belong to it, since a run's rows come
            // before its trail row.
            while (next < rows.size() && rows[next]->waktu < tanggal)
                unmatchedTrail(rows[next++]);
            // Example: runs at 10:00:00 and 10:05:00, trail rows at 10:00:01 and 10:05:02. The
            // first row is not after the next run, so it pairs with the first run. The second
            // pairs with the last run, which has no following run to bound it. Cutting waktu to 19
            // characters drops any fraction of a second.
            if (next < rows.size() &&
                (following == written.cend() || rows[next]->waktu.left(19) <= following.key())) {
                checkRun(what, tanggal, run.value(), rows[next++]);
                continue;
            }
            // No trail row fits this run: with a claim row the trail row is missing, and without
            // one the run is half done.
            unrecorded = true;
            const QString text = QStringLiteral("%1: %2 month-end rows at %3 without ")
                                     .arg(what)
                                     .arg(run->size())
                                     .arg(tanggal);
            if (hasClaim)
                report("trail-missing", text + "their APLIKASI BUNGA trail row");
            else
                report("half", text + "the aplikasibunga row");
        }
        // Trail rows left after the last run fit no run.
        while (next < rows.size())
            unmatchedTrail(rows[next++]);
        return unrecorded;
    }

    void checkRun(const QString& what, const QString& tanggal,
                  const std::vector<const Transaction*>& rows, const TrailRow* trailRow) {
        // Rows with sandi 31 are counted per account; two in one run for one account report twice.
        QMap<QString, QStringList> interest;
        for (const Transaction* t : rows)
            if (t->sandi == "31")
                interest[t->rekening] << QString::number(t->id);
        bool doubled = false;
        for (auto it = interest.cbegin(); it != interest.cend(); ++it)
            if (it->size() > 1) {
                doubled = true;
                report("twice", QStringLiteral("%1 at %2: rekening %3 has %4 '31' rows (trantab "
                                               "ids %5)")
                                    .arg(what, tanggal, it.key())
                                    .arg(it->size())
                                    .arg(it->join(", ")));
            }
        const int said = detail(trailRow->rincian, "transaksi").toInt();
        const int count = int(rows.size());
        // The count is compared only when no account was doubled. Example: transaksi=40 with 38
        // rows reports half, and with 41 rows reports twice.
        if (!doubled && count != said)
            report(count < said ? "half" : "twice",
                   QStringLiteral("%1 at %2: %3 month-end rows, trail row %4 says transaksi=%5")
                       .arg(what, tanggal)
                       .arg(count)
                       .arg(trailNames({trailRow}))
                       .arg(said));
    }

    void edits() {
        QMap<QString, Tally> changes;
        // One key per account, field, normalized value and staff member, joined with tabs, so ops
        // asking for the same change share one tally.
        for (const Op* op : m_ops.value("edit"))
            changes[QStringList{op->arg("rekening"), op->arg("field"),
                                trailNumber(op->arg("value")), op->arg("petugas")}
                        .join('\t')]
                .add(op);
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            const QStringList key = it.key().split('\t');
            // accountKey maps rekening to the tabungan Id the trail uses; an unknown account gives
            // an empty Id.
            const QString objek = "tabungan Id=" + m_bank.accountKey.value(key[0]);
            std::vector<const TrailRow*> rows;
            for (const TrailRow* t : trail("UBAH DATA", objek)) {
                if (t->petugas != key[3])
                    continue;
                // Example: the part "bunga: 1.50 -> 2.00" with field bunga matches value 2, since
                // both sides pass through trailNumber. A row counts once per key, however many of
                // its parts match.
                for (const QString& part : t->rincian.split("; "))
                    if (part.startsWith(key[1] + ": ") &&
                        trailNumber(part.section(" -> ", -1)) == key[2]) {
                        rows.push_back(t);
                        break;
                    }
            }
            const QString what = QStringLiteral("edit of %1 %2 to %3 by %4 (%5)")
                                     .arg(key[0], key[1], key[2], key[3], objek);
            // Lost when there are fewer matching rows than ok edits; otherwise the row count goes
            // to excess().
            if (rows.size() < size_t(it->ok.size()))
                report("lost", QStringLiteral("%1: ok [%2], UBAH DATA trail rows: %3")
                                   .arg(what, names(it->ok), trailNames(rows)));
            else
                excess(what, int(rows.size()), *it, "UBAH DATA rows " + trailNames(rows));
        }
    }

    void reads() {
        const Ops reads = m_ops.value("read");
        for (const Op* read : reads) {
            // Only ok reads carry a shown value to judge.
            if (read->outcome != Op::Ok)
                continue;
            const QString what = read->arg("what");
            if (what == "pending")
                pendingRead(*read);
            else if (what == "passbook")
                passbookRead(*read, reads);
            else
                balanceRead(*read);
        }
    }

    void pendingRead(const Op& read) {
        const QStringList ids = read.result("ids").split(',', Qt::SkipEmptyParts);
        // A listed id is stale when an ok authorize of it satisfies endedBefore for this read; ids
        // are compared as the logged text.
        for (const Op* op : m_ops.value("authorize"))
            if (op->outcome == Op::Ok && op->endedBefore(read) && ids.contains(op->arg("id")))
                report("stale", QStringLiteral("read %1 (pending of %2) lists trantab id %3, "
                                               "whose authorize %4 ended before it began")
                                    .arg(read.id, read.arg("cabang"), op->arg("id"), op->id));
    }

    void passbookRead(const Op& read, const Ops& reads) {
        const QString rekening = read.arg("rekening");
        const int shown = read.result("jalan").toInt();
        const Op* moved = nullptr;
        // Keeps the ok move of the account with the highest starting jalan among those that ended
        // before the read.
        for (const Op* op : m_ops.value("passbook"))
            if (op->outcome == Op::Ok && op->arg("rekening") == rekening && op->endedBefore(read) &&
                (!moved || op->arg("jalan").toInt() > moved->arg("jalan").toInt()))
                moved = op;
        // Example: a move from jalan 4 acknowledged before the read requires the read to show at
        // least 5. A stale read is not also compared with earlier reads.
        if (moved && shown < moved->arg("jalan").toInt() + 1) {
            report("stale", QStringLiteral("read %1 (passbook of %2) shows jalan %3, below %4 of "
                                           "passbook %5, acknowledged before it began")
                                .arg(read.id, rekening)
                                .arg(shown)
                                .arg(moved->arg("jalan").toInt() + 1)
                                .arg(moved->id));
            return;
        }
        const Op* seen = nullptr;
        // Among earlier ok passbook reads of the account, keeps the one showing the highest jalan;
        // showing less than it is backwards.
        for (const Op* other : reads)
            if (other->outcome == Op::Ok && other->arg("what") == "passbook" &&
                other->arg("rekening") == rekening && other->endedBefore(read) &&
                (!seen || other->result("jalan").toInt() > seen->result("jalan").toInt()))
                seen = other;
        if (seen && shown < seen->result("jalan").toInt())
            report("passbook-backwards",
                   QStringLiteral("read %1 (passbook of %2) shows jalan %3 after read %4 showed "
                                  "jalan %5")
                       .arg(read.id, rekening)
                       .arg(shown)
                       .arg(seen->id, seen->result("jalan")));
    }

    void balanceRead(const Op& read) {
        const QString rekening = read.arg("rekening");
        // The log reader already required a well-formed saldo for an ok balance read.
        const qint64 shown = *parseCents(read.result("saldo"));
        const Op* booked = nullptr;
        // Keeps the ok booking of the account with the highest acknowledged id that ended before
        // the read.
        for (const Op* op : m_ops.value("book"))
            if (op->outcome == Op::Ok && op->arg("rekening") == rekening && op->endedBefore(read) &&
                (!booked || op->result("id").toLongLong() > booked->result("id").toLongLong()))
                booked = op;
        const qint64 from = booked ? booked->result("id").toLongLong() : 0;
        const std::vector<int> rows = m_bank.byAccount.value(rekening);
        // The read may show the saldo of any row from that id on, so later bookings that landed
        // before the read still pass.
        QSet<qint64> possible;
        for (int i : rows)
            if (m_bank.transactions[i].id >= from)
                possible.insert(m_bank.transactions[i].saldo);
        // Example: a first row with debet 0.00, kredit 50.00 and saldo 150.00 gives an opening
        // balance of 100.00. An account without rows uses storedSaldo, which is 0 when the account
        // is missing there.
        if (!booked) {
            // Before any acknowledged booking: also the balance before the account's first row.
            if (rows.empty())
                possible.insert(m_bank.storedSaldo.value(rekening));
            else {
                const Transaction& first = m_bank.transactions[rows.front()];
                possible.insert(first.saldo - first.kredit + first.debet);
            }
        }
        if (!possible.contains(shown))
            report("stale",
                   QStringLiteral("read %1 (balance of %2) shows saldo %3, the saldo of no trantab "
                                  "row of the account from id %4%5")
                       .arg(read.id, rekening, formatCents(shown))
                       .arg(from)
                       .arg(booked ? " (book " + booked->id + ", acknowledged before it began)"
                                   : QString()));
    }

    const Bank& m_bank;
    // Ops by kind, pointing into the caller's vector.
    QHash<QString, Ops> m_ops;
    QSet<QString> m_runTags;
    // Transaction ids that some ok pending read listed.
    QSet<qint64> m_listed;
    // Trail rows keyed "aksi|objek", with the OTORISASI variants folded into one aksi.
    QHash<QString, std::vector<const TrailRow*>> m_trail;
    // Trail rows by their non-null token.
    QHash<QString, const TrailRow*> m_byToken;
    QStringList m_anomalies;
};

void print(const QString& line) {
    // Writes the line as UTF-8, with a newline, to stdout.
    std::fputs((line + '\n').toUtf8().constData(), stdout);
}

void figures(const std::vector<Op>& ops) {
    QMap<QString, std::array<int, 3>> byKind;
    std::array<int, 3> all{};
    for (const Op& op : ops) {
        // The outcome is used as an index into three slots, both per kind and in total; QMap
        // prints the kinds sorted.
        ++byKind[op.kind][op.outcome];
        ++all[op.outcome];
    }
    print(QStringLiteral("operations: %1").arg(ops.size()));
    print(QStringLiteral("ok: %1").arg(all[Op::Ok]));
    print(QStringLiteral("failed: %1").arg(all[Op::Fail]));
    print(QStringLiteral("unknown: %1").arg(all[Op::Unknown]));
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
        print(QStringLiteral("%1: ok %2, failed %3, unknown %4")
                  .arg(it.key())
                  .arg((*it)[Op::Ok])
                  .arg((*it)[Op::Fail])
                  .arg((*it)[Op::Unknown]));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString usage = QStringLiteral("usage: soakcheck --defaults-file FILE --database NAME "
                                         "--log DIR [--since \"YYYY-MM-DD HH:MM:SS\"]");
    QHash<QString, QString> options;
    const QStringList args = app.arguments().mid(1);
    // Arguments come in flag and value pairs. An unknown flag, or a flag without a value, prints
    // usage and exits 2. A repeated flag keeps its last value.
    for (int i = 0; i < args.size(); i += 2) {
        static const QStringList known{"--defaults-file", "--database", "--log", "--since"};
        if (!known.contains(args[i]) || i + 1 >= args.size()) {
            std::fprintf(stderr, "%s\n", qPrintable(usage));
            return 2;
        }
        options.insert(args[i], args[i + 1]);
    }
    if (!options.contains("--defaults-file") || !options.contains("--database") ||
        !options.contains("--log")) {
        std::fprintf(stderr, "%s\n", qPrintable(usage));
        return 2;
    }
    // The bank before the run has no bound when no start is given.
    const QString since = options.value("--since", "1000-01-01 00:00:00");
    static const QRegularExpression moment(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    // Only the shape is checked, not whether the date exists.
    if (!moment.match(since).hasMatch()) {
        std::fprintf(stderr, "soakcheck: --since \"%s\" is not YYYY-MM-DD HH:MM:SS\n",
                     qPrintable(since));
        return 2;
    }
    try {
        // The log is read before readBank runs, so a malformed log stops the check first.
        const std::vector<Op> ops = readLog(options.value("--log"));
        const Bank bank =
            readBank(options.value("--defaults-file"), options.value("--database"), since);
        const QStringList anomalies = Checker(bank, ops).run();
        for (const QString& line : anomalies)
            print(line);
        figures(ops);
        print(QStringLiteral("anomalies: %1").arg(anomalies.size()));
        // The figures and the count print even when there are anomalies; the exit code alone says
        // whether any were found.
        return anomalies.isEmpty() ? 0 : 1;
    } catch (const CannotRun& e) {
        std::fprintf(stderr, "soakcheck: cannot run: %s\n", e.what());
        return 2;
    }
}
