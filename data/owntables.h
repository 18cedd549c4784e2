#pragma once

#include <QString>
#include <QStringList>

// The client's own tables on the central database, beside the bank's. data/sql/upgrade.sql
// makes them (installed as /usr/share/tabungan/sql/upgrade.sql) and grants.sql lets the
// workstation's account use them; a bank's database that has not had them run lacks them.
namespace owntables {

// Every table of our own, in the order upgrade.sql makes them.
const QStringList& names();

// Those the database lacks, or that the account may not use.
QStringList missing();

// One message naming the missing tables (of missing()) and the scripts to run; empty when
// none is missing.
QString problem(const QStringList& absent);

} // namespace owntables
