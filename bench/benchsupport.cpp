/*
 * Helpers for the benchmarks: mariadb client arguments for a database alias, and peak resident
 * memory from Linux's /proc/self/status.
 */
#include "bench/benchsupport.h"

#include "core/config.h"

#include <QFile>

QStringList mariadbClientArgs(const DatabaseAlias& alias) {
    QStringList args{"-u" + alias.user, "-p" + alias.password};
    // A cluster's first node wins over a socket, and a socket over host and port; node "name:3307"
    // gives -h name -P 3307.
    if (!alias.hosts.isEmpty())
        args << "-h" << alias.hosts.first().section(':', 0, 0) << "-P"
             << alias.hosts.first().section(':', 1, 1);
    else if (!alias.socket.isEmpty())
        args << "--socket=" + alias.socket;
    else
        args << "-h" << alias.host << "-P" << QString::number(alias.port);
    return args;
}

long peakMemoryKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
