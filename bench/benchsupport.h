#pragma once

#include "reports/reportengine.h"

#include <QStringList>

struct DatabaseAlias;

// The mariadb client's arguments for the server an alias names: its socket, else its host and
// port, else the first node of a cluster.
QStringList mariadbClientArgs(const DatabaseAlias& alias);

// The peak resident memory of this process so far, in kilobytes (0 when unknown).
long peakMemoryKb();

// A report engine that takes the calls without drawing: a benchmark of a command that ends in
// a print job times the command, not the drawing.
class SilentEngine : public ReportEngine {
  public:
    bool PEOpenEngine() override { return true; }
    short PEOpenPrintJob(const QString&) override { return 1; }
    bool PEOutputToWindow(short, const QString&, int, int, int, int, quint32, quintptr) override {
        return true;
    }
    bool PEStartPrintJob(short, int) override { return true; }
    bool PESetFormula(short, const QString&, const QString&) override { return true; }
};
