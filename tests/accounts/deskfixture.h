#pragma once

#include "app/desk.h"
#include "tests/support/fakes.h"
#include "tests/support/testdb.h"

// The whole desk on a private database: every window created in its order, boxes recorded,
// windows shown without blocking.
struct DeskFixture {
    explicit DeskFixture(const QString& name) : db(name) { desk::createObjects(); }
    ~DeskFixture() { desk::destroyObjects(); }

    TestDb db;
    RecordingDialogs dialogs;
    RecordingHost host;
};
