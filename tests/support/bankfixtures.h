#pragma once

#include "tests/support/testdb.h"

#include <QString>
#include <QVariant>

// Customers, accounts and transactions for fixtures. Values are written as given; a null
// QVariant writes NULL.
namespace fixture {

// A customer with one account of product P1 at the branch its number begins with; the
// customer's ID is the account number, the identity number "KTP-" and the account number.
void account(TestDb& db, const QString& rekening, const QString& nama, const QVariant& saldo = 0);

// One transaction (code "01" for a credit, "02" otherwise), booked at the account's branch
// unless another is given; returns its id.
// The account's stored balance follows it (the server's trigger).
int transaction(TestDb& db, const QString& rekening, const QString& tanggal, const QVariant& debet,
                const QVariant& kredit, const QVariant& saldo, const QVariant& otorisasi = {},
                const QString& cabang = {});

// A value as it stands in a statement: NULL, a number, or a quoted text.
QString sqlValue(const QVariant& value);

} // namespace fixture
