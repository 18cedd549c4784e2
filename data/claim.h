#pragma once

#include <QString>
#include <QVariantMap>

class Query;

// A command that runs once per period (a month's interest, a branch's day posted), or moves
// a state on once (where a passbook stopped), claims the period as the first statement of its
// own transaction, in a table of the client's own (upgrade.sql): a new row when none was seen,
// else the next run number over the one the user saw. So of two workstations only one commits
// the period: the other finds the key taken or the number moved on, waits for the first and
// fails, or (on a cluster) fails certification. Each claim writes a random token of its own,
// which tells after a link lost during COMMIT whether this claim was saved.
class Claim {
  public:
    // `fresh` inserts the first claim and `again` moves the run number on from :jalan; `read`
    // gives the row's token. `key` names the period's parameters, set on all three.
    Claim(Query& fresh, Query& again, Query& read, const QVariantMap& key);

    // Writes the claim over the run number the user saw (invalid: none was there), with the
    // statement's further `values`. False when another workstation has taken the period
    // meanwhile; other failures throw.
    bool take(const QVariant& runsSeen, const QVariantMap& values);

    // Whether the row holds this claim's token: a committed claim.
    bool landed();

  private:
    Query& m_fresh;
    Query& m_again;
    Query& m_read;
    QVariantMap m_key;
    QString m_token;
};
