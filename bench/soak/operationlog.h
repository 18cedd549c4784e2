#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <unistd.h>

// The soak run's operations log of one process: a line when an operation begins ("B", its id,
// the time in ms, its kind and arguments) and one when it ends ("E", its id, the time, what
// its user was told: ok, fail or unknown, and its results). Each line goes out whole in one
// write, so a process killed in the middle leaves at most a last line without its end.
class OperationLog {
  public:
    OperationLog(const QString& file, const QString& name) : m_name(name) {
        m_fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    }
    ~OperationLog() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OperationLog(const OperationLog&) = delete;
    OperationLog& operator=(const OperationLog&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    QString begin(const QString& kind, const QString& args) {
        const QString op = QStringLiteral("%1/%2").arg(m_name).arg(++m_sequence);
        write({QStringLiteral("B"), op, now(), kind, args});
        return op;
    }
    void end(const QString& op, const QString& outcome, const QString& results = {}) {
        write({QStringLiteral("E"), op, now(), outcome, results});
    }

  private:
    static QString now() { return QString::number(QDateTime::currentMSecsSinceEpoch()); }
    void write(const QStringList& fields) {
        const QByteArray line = fields.join('\t').toUtf8() + '\n';
        if (::write(m_fd, line.constData(), size_t(line.size())) != line.size())
            qFatal("soak: the operations log cannot be written");
    }

    QString m_name;
    int m_fd = -1;
    int m_sequence = 0;
};
