/*
 * Writes a once-per-period claim through three queries the caller supplies, and checks it
 * afterwards. take() binds the period key, the further values and this object's random token, then
 * runs either the insert or the run-number update. landed() reads the row back and compares its
 * token with this object's own.
 */
#include "data/claim.h"

#include "core/dataerror.h"
#include "data/query.h"

#include <QUuid>

namespace {

// Another workstation holds or has just taken the period: its key (1062), a lock it keeps
// while it writes (1205), or a conflicting commit on a cluster (1213).
bool isTaken(int code) {
    return code == 1062 || code == 1205 || code == 1213;
}

void setParams(Query& q, const QVariantMap& values) {
    for (auto it = values.begin(); it != values.end(); ++it)
        q.setParam(it.key(), it.value());
}

} // namespace

Claim::Claim(Query& fresh, Query& again, Query& read, const QVariantMap& key)
    : m_fresh(fresh), m_again(again), m_read(read), m_key(key),
      m_token(QUuid::createUuid().toString(QUuid::Id128)) {}

bool Claim::take(const QVariant& runsSeen, const QVariantMap& values) {
    // A null or invalid run number means no earlier claim was seen, so the insert runs; any other
    // value selects the update over that number.
    Query& q = runsSeen.isValid() && !runsSeen.isNull() ? m_again : m_fresh;
    try {
        q.close();
        q.prepare();
        setParams(q, m_key);
        setParams(q, values);
        q.setParam("token", m_token);
        if (&q == &m_again)
            q.setParam("jalan", runsSeen);
        q.execSql();
        // One row written is the claim; zero rows, as when the run number has moved on, means
        // another workstation has it.
        return q.rowsAffected() == 1;
    } catch (const DataError& e) {
        if (isTaken(e.code()))
            return false;
        throw;
    }
}

bool Claim::landed() {
    m_read.close();
    m_read.prepare();
    setParams(m_read, m_key);
    m_read.open();
    return !m_read.isEmpty() && !m_read.fieldByName("token").isNull() &&
           m_read.fieldByName("token").asString() == m_token;
}
