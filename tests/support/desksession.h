#pragma once

#include "tests/support/fakes.h"
#include "tests/support/testdb.h"

#include <QStringList>

// The whole program on a private test database: every window and the data module created,
// message boxes recorded, modal windows shown without blocking, amounts read the Indonesian way.
class DeskSession {
  public:
    explicit DeskSession(const QString& name);
    ~DeskSession();

    // Logs out and in again through the login window; true when the desk shows.
    bool logIn(const QString& user, const QString& password);
    // The rows the total balance window lists ("product=total"), opened from the menu and
    // closed again.
    QStringList totals();

    TestDb db;
    RecordingDialogs dialogs;
    RecordingHost host;
};
