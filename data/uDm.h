#pragma once

#include "data/query.h"
#include "data/table.h"

#include <QObject>

// The data module: the connection and every shared dataset the windows work on.
class Tdm : public QObject {
    Q_OBJECT
  public:
    // Opens the connection; a failure is shown in the error box and start-up goes on.
    explicit Tdm(QObject* parent = nullptr);
    // Closes the connection.
    ~Tdm() override;

    Query* qrytab;            // every account of the nominative view
    Query* qrytmp1;           // scratch
    Query* qrytmp2;           // scratch
    Query* qcaritab;          // one account with its customer, by account number
    Query* qkartutab;         // the transactions of one account, in time order
    Query* qbulanini;         // the server's month
    Query* qakhirbulan;       // the server's month: its month-end rows, day and runs applied
    Query* qcaripetugas;      // one staff user by petugasid
    Query* qryadt;            // every transaction, with the calculated jumlah
    Query* qnomitab;          // the nominative view rows of one branch, with saldo_akhir
    Query* qnomiK;            // the nominative view rows of every branch, with saldo_akhir
    Table* tbprotab;          // protab, edited in place
    Table* tbtab;             // tabungan, edited in place
    Query* qlaptabc;          // one day's transactions of one branch, with customer names
    Query* qlaptab;           // one day's transactions of all branches, with customer names
    Query* qcaritabrek;       // accounts whose number is like p0, at most 7
    Query* qcaritabnama;      // accounts whose customer name is like p0, at most 21
    Query* qposting;          // the claim of a branch's day posted: who, when, how many lines
    Query* qmasuk;            // the login routine
    Query* qkeluar;           // ends the login session
    Query* qgantipassword;    // the password change routine
    Query* qgantiCabang;      // the working branch of the login session
    Query* qjejak;            // one row of the audit trail, stamped by the server
    Query* qjejakaudit;       // the audit trail of a range of days, of one action or every one
    Query* qotorisasi;        // the authorization routine
    Query* qubahtabel;        // the routine that saves a row of the product or account grid
    Query* qtoken;            // the token the next routine call's trail row records
    Query* qpastikan;         // settles whether the call with a token was saved
    Query* qaplikasibunga;    // the month-end routine
    Query* qpostingharian;    // the posting routine
    Query* qposisibukuPindah; // moves a passbook's state on
    Query* qptran;            // the transactions of one branch with day, month and year
    Query* qck;               // scratch: the transactions of an account after a date
    Query* qposisibuku;       // where an account's passbook stopped
    Query* qbarisbaru;        // an account's transactions after the last one printed, in time order
    Query* qRT;               // daily recap of one branch by ledger account
    Query* tbperkiraan;       // the chart of accounts, whole; the lookup of qRT.perkiraan
};

extern Tdm* dm;
