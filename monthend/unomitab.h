#pragma once

#include "monthend/nominatifwindow.h"

// The branch nominative list: the accounts of the login context's branch. Closing it closes
// its handle on nomitab.db.
class Tfrmnomitab : public NominatifWindow {
    Q_OBJECT
  public:
    Tfrmnomitab();

    void FormClose();
    void done(int result) override; // every way of closing the window

  protected:
    void setListParams(Query& list) override;
};

extern Tfrmnomitab* frmnomitab;
