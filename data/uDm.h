#pragma once

#include "data/query.h"

#include <QObject>

// The data module: the connection and every shared dataset the windows work on.
class Tdm : public QObject {
    Q_OBJECT
  public:
    // Opens the connection; a failure is shown in the error box and start-up goes on.
    explicit Tdm(QObject* parent = nullptr);
    // Closes the connection.
    ~Tdm() override;

    Query* qrytmp1;      // scratch
    Query* qrytmp2;      // scratch
    Query* qcaripetugas; // one staff user by petugasid
    Query* qlaptabc;     // one day's transactions of one branch, with customer names
    Query* qlaptab;      // one day's transactions of all branches, with customer names
    Query* qtran;        // insert of one ledger row into harian
    Query* qRT;          // daily recap of one branch by ledger account
    Query* tbperkiraan;  // the chart of accounts, whole; the lookup of qRT.perkiraan
};

extern Tdm* dm;
