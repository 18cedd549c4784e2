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

    Query* qrytab;       // every account of the nominative view
    Query* qrytmp1;      // scratch
    Query* qrytmp2;      // scratch
    Query* qcaripetugas; // one staff user by petugasid
    Query* qryadt;       // every transaction, with the calculated jumlah
    Query* qnomitab;     // the nominative view rows of one branch, with saldo_akhir
    Query* qptran;       // the transactions of one branch with day, month and year
};

extern Tdm* dm;
