#pragma once

#include "monthend/nominatifwindow.h"

// The consolidated nominative list: the accounts of every branch, and the month-end interest
// application from them. Its handle on nomitab.db stays as it is when the window closes.
class TfrmNomiK : public NominatifWindow {
    Q_OBJECT
  public:
    TfrmNomiK();

    void AplikasiExecute();

    QAction* Aplikasi;
    QAction* Jurnal;
    QAction* Informasi;
};

extern TfrmNomiK* frmNomiK;
