#pragma once

#include "data/column.h"

#include <QList>

// Fields of the workstation's local tables as set-up creates them. nomitab.db is not made by
// set-up: the branch nominative window defines it with nomitabFields().
namespace staging {

QList<FieldDef> infoFields();
QList<FieldDef> tranFields();
QList<FieldDef> form5Fields();
QList<FieldDef> rekaptabFields();
QList<FieldDef> nomitabFields(); // money fields are currency amounts
QList<FieldDef> jejakFields();   // the audit trail window's print: made by the window

// Creates info.db (holding branch), tran.db, form5.db and rekaptab.db in the configured store
// folder where they are missing.
void createStore(const QString& branch);

} // namespace staging
