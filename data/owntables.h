#pragma once

#include <QString>
#include <QStringList>

// The client's own tables and routines on the central database, beside the bank's.
// data/sql/upgrade.sql makes the tables, routines.sql the routines (installed in
// /usr/share/tabungan/sql/) and grants.sql lets the workstation's account use them; a bank's
// database that has not had them run lacks them.
namespace owntables {

// The tables of our own that the workstation's account reads, and the routines it calls.
// The others (the trail, the sessions, the lockout) only the routines see.
const QStringList& names();

// Those the database lacks, or that the account may not use.
QStringList missing();

// One message saying what is missing (names, or the server's text) and the scripts to run.
QString problem(const QString& what);

} // namespace owntables
