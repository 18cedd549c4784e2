/*
 * Sends log lines to the systemd journal as structured fields. When the journal's socket cannot be
 * written, it prints them to standard error instead, with the process id and a level name. The
 * three public levels only choose a syslog priority; error() also appends the server code to the
 * text and sends it as a field of its own.
 */
#include "core/journal.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstdio>
#include <sys/uio.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

namespace journal {

namespace {

const char* levelName(int priority) {
    switch (priority) {
    case LOG_ERR:
        return "err";
    case LOG_NOTICE:
        return "notice";
    default:
        return "info";
    }
}

void write(int priority, const QString& text, int serverCode) {
    const QByteArray message = text.toUtf8();
    if (!available()) {
        std::fprintf(stderr, "tabungan[%lld] %s: %s\n",
                     static_cast<long long>(QCoreApplication::applicationPid()),
                     levelName(priority), message.constData());
        std::fflush(stderr);
        return;
    }
    // The fields a filter picks lines by: journalctl -t tabungan SERVER_ERROR=1146.
    QList<QByteArray> fields{"MESSAGE=" + message, "PRIORITY=" + QByteArray::number(priority),
                             "SYSLOG_IDENTIFIER=tabungan",
                             QByteArray("TABUNGAN_VERSION=") + version()};
    // A zero code means there is none, so no SERVER_ERROR field is sent.
    if (serverCode != 0)
        fields << "SERVER_ERROR=" + QByteArray::number(serverCode);
    // The iovecs point into the buffers held by fields, which live until the send returns.
    QList<iovec> vector;
    for (QByteArray& field : fields)
        vector << iovec{field.data(), size_t(field.size())};
    sd_journal_sendv(vector.data(), int(vector.size()));
}

} // namespace

const char* version() {
    return TABUNGAN_VERSION;
}

bool available() {
    // Checked once per process, so a journal that starts later is not noticed.
    static const bool journal = ::access("/run/systemd/journal/socket", W_OK) == 0;
    return journal;
}

void info(const QString& text) {
    write(LOG_INFO, text, 0);
}

void notice(const QString& text) {
    write(LOG_NOTICE, text, 0);
}

void error(const QString& text, int serverCode) {
    write(LOG_ERR,
          serverCode != 0 ? QStringLiteral("%1 [kode server %2]").arg(text).arg(serverCode) : text,
          serverCode);
}

} // namespace journal
