#pragma once

#include <QStringList>

struct DatabaseAlias;

// The mariadb client's arguments for the server an alias names: its socket, else its host and
// port, else the first node of a cluster.
QStringList mariadbClientArgs(const DatabaseAlias& alias);
