#pragma once

#include <QStringList>

struct DatabaseAlias;

// The mariadb client's arguments for the server an alias names: its socket, else its host and
// port, else the first node of a cluster.
QStringList mariadbClientArgs(const DatabaseAlias& alias);

// The peak resident memory of this process so far, in kilobytes (0 when unknown).
long peakMemoryKb();
