#include "bench/benchsupport.h"

#include "core/config.h"

QStringList mariadbClientArgs(const DatabaseAlias& alias) {
    QStringList args{"-u" + alias.user, "-p" + alias.password};
    if (!alias.hosts.isEmpty())
        args << "-h" << alias.hosts.first().section(':', 0, 0) << "-P"
             << alias.hosts.first().section(':', 1, 1);
    else if (!alias.socket.isEmpty())
        args << "--socket=" + alias.socket;
    else
        args << "-h" << alias.host << "-P" << QString::number(alias.port);
    return args;
}
