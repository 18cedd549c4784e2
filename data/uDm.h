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
    Query* qinstrantab;  // insert of one month-end row into trantab
    Query* qakhirbulan;  // how many month-end rows the current month already has
    Query* qcaripetugas; // one staff user by petugasid
    Query* qnomitab;     // the nominative rows of one branch, with saldo_akhir
    Query* qnomiK;       // the nominative rows of every branch, with saldo_akhir
};

extern Tdm* dm;
