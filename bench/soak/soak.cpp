// The soak run: a bank's busy hour played against a database while faults strike. It drives,
// at once, the tellers' program (sessions booking deposits and withdrawals the way that
// program does, on a few hot accounts among the others), this client's workstations (each a
// soakdesk process running the windows' own commands), and a nemesis that kills or pauses the
// server, cuts links in the run's own proxy (between every client and the server) and kills
// workstations in the middle of a command. Every operation goes into the run's log with what
// its user was told; the checker (soakcheck) judges the database against it afterwards. This
// program prints what it injected and the load it held.
//
//   soak SETTINGS.ini
//
// The settings (written by ./run soak): [run] seconds, seed, log, desk, store-tool, reports;
// [server] host, port, pidfile, restart (a shell command that starts it again after a kill);
// [workstation] user, password, database; [teller] user, password; [staff] tellers, officers
// (ID:password:branch, comma separated); [accounts] hot, all (account numbers).

#include "bench/soak/operationlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <mysql.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Wall-clock milliseconds, the clock the operations log stamps its lines with, so run deadlines
// and logged times share one scale.
qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Held for each printed line, so lines from different threads never interleave.
std::mutex printing;
// Started at the top of main; say prefixes every line with the seconds elapsed since then.
QElapsedTimer runClock;

// After 12.3 s a line reads "[  12.3 s] text"; endl flushes it at once.
void say(const QString& text) {
    const std::lock_guard<std::mutex> lock(printing);
    QTextStream(stdout) << QString::asprintf("[%6.1f s] ", runClock.elapsed() / 1000.0) << text
                        << Qt::endl;
}

// ---------------------------------------------------------------- the proxy

// Relays every client's connection to the server, so that the nemesis can cut links at any
// moment, COMMIT on its way included.
class Proxy {
  public:
    Proxy(QString host, int port) : m_host(std::move(host)), m_port(port) {}

    // The address is loopback with port 0, so the kernel picks a free port, which is read back
    // with getsockname and returned; -1 when bind or listen fails.
    int listen() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 128) != 0)
            return -1;
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        // The accepting thread starts only once the port is known, and runs until stop.
        m_accepting = std::thread([this] { accept(); });
        return ntohs(address.sin_port);
    }

    // Cuts every link, or one in `every` of them.
    int cut(QRandomGenerator& random, int every) {
        // Under the mutex, so no link is added or removed while cutting.
        const std::lock_guard<std::mutex> lock(m_mutex);
        int cut = 0;
        // shutdown rather than close: the relay thread sees its sockets fail, leaves its loop and
        // itself removes and closes the pair. every 1 cuts all links; every 3 cuts each with odds
        // of one in three.
        for (auto& [client, server] : m_links)
            if (every <= 1 || random.bounded(every) == 0) {
                ::shutdown(client, SHUT_RDWR);
                ::shutdown(server, SHUT_RDWR);
                ++cut;
            }
        return cut;
    }

    // The order matters: closing the listener wakes the blocked accept, so the thread sees
    // m_stopping and ends. Only after it is joined does nothing append to m_relays any more, so
    // the links can be shut and every relay joined.
    void stop() {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_accepting.joinable())
            m_accepting.join();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& [client, server] : m_links) {
                ::shutdown(client, SHUT_RDWR);
                ::shutdown(server, SHUT_RDWR);
            }
        }
        for (std::thread& relay : m_relays)
            relay.join();
    }

  private:
    void accept() {
        // A failed accept, as when stop closes the listener, just loops back to test m_stopping.
        while (!m_stopping) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            // Each client gets a fresh server connection; while the server is down, the client is
            // dropped at once and must reconnect.
            const int server = connectServer();
            if (server < 0) {
                ::close(client);
                continue;
            }
            // The link and its relay thread are registered under the mutex, so cut and a relay's
            // own removal see the list whole.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_links.emplace_back(client, server);
            m_relays.emplace_back([this, client, server] { relay(client, server); });
        }
    }
    // Dials the server on loopback at m_port; -1 when it refuses, as while it is killed.
    int connectServer() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    void relay(int client, int server) {
        // Both sides are watched; the one-second timeout only wakes the loop, which then polls
        // again.
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buffer[16384];
        for (bool open = true; open;) {
            if (::poll(fds, 2, 1000) < 0)
                break;
            for (int i = 0; i < 2 && open; ++i) {
                // POLLHUP and POLLERR are read too, so a hung-up side yields 0 or -1 and ends the
                // relay.
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                // A chunk of up to 16 KiB goes to the other side; MSG_NOSIGNAL turns a send to a
                // closed peer into an error instead of a SIGPIPE ending soak, and anything short
                // of the whole chunk ends the relay.
                open = n > 0 && ::send(fds[1 - i].fd, buffer, size_t(n), MSG_NOSIGNAL) == n;
            }
        }
        // The relay alone removes its pair and closes both descriptors, whether cut, stop or
        // either side ended it.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_links.erase(std::remove(m_links.begin(), m_links.end(), std::make_pair(client, server)),
                      m_links.end());
        ::close(client);
        ::close(server);
    }

    QString m_host;
    int m_port;
    int m_listener = -1;
    // Read by the accepting thread and set by stop from another thread.
    std::atomic<bool> m_stopping{false};
    std::thread m_accepting;
    std::mutex m_mutex;
    // Client and server descriptors of each open link, guarded by m_mutex.
    std::vector<std::pair<int, int>> m_links;
    // One thread per accepted link, appended by the accepting thread and joined in stop.
    std::vector<std::thread> m_relays;
};

// ---------------------------------------------------------------- the tellers' program

struct TellerSettings {
    // The proxy's port, so teller connections pass through it and the link cuts reach them.
    int port = 0;
    QString user;
    QString password;
    QString database;
    QStringList hot;
    QStringList accounts;
};

// Amounts in cents: the program adds money as whole numbers.
qint64 cents(const char* text) {
    // Null reads as 0. "1234.5" gives 123450; "12.345" gives 1234, the third decimal dropped;
    // "-0.50" gives -50, the sign being tested on the text because the whole part "-0" is 0.
    const QString value = QString::fromLatin1(text ? text : "0");
    const int point = value.indexOf('.');
    const QString whole = point < 0 ? value : value.left(point);
    QString fraction = point < 0 ? QString() : value.mid(point + 1);
    fraction = (fraction + "00").left(2);
    const qint64 units = whole.toLongLong() * 100;
    return value.startsWith('-') ? units - fraction.toLongLong() : units + fraction.toLongLong();
}

// Inverse of cents for the SQL and the log: 123450 prints as "1234.50", and -50 as "-0.50".
QString money(qint64 value) {
    return QString::asprintf("%s%lld.%02lld", value < 0 ? "-" : "", llabs(value) / 100,
                             llabs(value) % 100);
}

// Shared by every teller thread: counts bookings retried after a deadlock or lock wait, printed
// with the load figures.
std::atomic<int> conflicts{0};

// One teller session of the bank's own program: the balance read locked, a row with the new
// balance, the trigger keeping the account; a deadlock is retried. The counters close before
// the run ends, as a bank's do: the day's posting and the month-end then find a day and a
// month that no longer change under them.
class Teller {
  public:
    // Each session logs into its own file named after it, and draws from its own seed.
    Teller(const TellerSettings& settings, const QString& name, const QString& logFile,
           quint32 seed)
        : m_settings(settings), m_name(name), m_log(logFile, name), m_random(seed) {}

    void run(const std::atomic<bool>& stopping) {
        // stopping is tested only between bookings, so a booking in progress ends and is logged
        // before the session closes.
        while (!stopping) {
            if (!m_mysql && !connect()) {
                // No connection while the server is down: waits 200 ms before trying again.
                QThread::msleep(200);
                continue;
            }
            book();
        }
        if (m_mysql)
            mysql_close(m_mysql);
    }

  private:
    // The five-second connect, read and write timeouts make a paused server or a dead link an
    // error within seconds instead of a hang; it connects to the proxy on loopback.
    bool connect() {
        m_mysql = mysql_init(nullptr);
        const unsigned int timeout = 5;
        mysql_options(m_mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        mysql_options(m_mysql, MYSQL_OPT_READ_TIMEOUT, &timeout);
        mysql_options(m_mysql, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
        if (!mysql_real_connect(m_mysql, "127.0.0.1", qPrintable(m_settings.user),
                                qPrintable(m_settings.password), qPrintable(m_settings.database),
                                unsigned(m_settings.port), nullptr, 0)) {
            mysql_close(m_mysql);
            m_mysql = nullptr;
            return false;
        }
        return true;
    }
    void disconnect() {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }

    bool query(const QString& sql) { return mysql_query(m_mysql, qPrintable(sql)) == 0; }
    // The one value of a statement's result; empty when it failed.
    QByteArray value(const QString& sql) {
        // A failed statement or result gives a null array; no row or a NULL column gives an empty,
        // non-null one, so a missing account reads as a balance of 0 through cents.
        if (!query(sql))
            return {};
        MYSQL_RES* result = mysql_store_result(m_mysql);
        if (!result)
            return {};
        MYSQL_ROW row = mysql_fetch_row(result);
        const QByteArray text = row && row[0] ? QByteArray(row[0]) : QByteArray("");
        mysql_free_result(result);
        return text;
    }

    void book() {
        // Half the bookings go to a hot account, where sessions queue on the same rows' FOR UPDATE
        // locks.
        const QStringList& from = m_random.bounded(2) == 0 ? m_settings.hot : m_settings.accounts;
        const QString rekening = from.at(int(m_random.bounded(from.size())));
        // In cents: from 1,000.00 up to 500,999.99.
        const qint64 amount = 1000'00 + m_random.bounded(500000'00);
        // Four bookings in ten are withdrawals.
        const bool withdrawal = m_random.bounded(10) < 4;
        // The tag is unique per teller and is written into the row's SumberDana, tying the row to
        // this log entry.
        const QString tag = QStringLiteral("%1/%2").arg(m_name).arg(++m_tags);
        const QString op =
            m_log.begin("book", QStringLiteral("rekening=%1 debet=%2 kredit=%3 tag=%4")
                                    .arg(rekening, money(withdrawal ? amount : 0),
                                         money(withdrawal ? 0 : amount), tag));
        // Deadlock retries stay inside one logged operation: one begin line and one end line,
        // however many attempts.
        for (;;) {
            const QString told =
                attempt(rekening, withdrawal ? amount : 0, withdrawal ? 0 : amount, tag);
            if (told == QLatin1String("retry")) {
                ++conflicts;
                continue;
            }
            // The log gets "ok" with "id=N saldo=S" as results, mid(3) dropping the "ok ".
            if (told.startsWith(QLatin1String("ok")))
                m_log.end(op, "ok", told.mid(3));
            else
                m_log.end(op, told);
            return;
        }
    }

    // "ok id=N saldo=S", "fail", "unknown" or "retry" (a deadlock, rolled back).
    QString attempt(const QString& rekening, qint64 debet, qint64 kredit, const QString& tag) {
        // MySQL's deadlock (1213) and lock wait timeout (1205) leave the link usable, so the
        // transaction is rolled back and retried with the same amounts. Any other error before
        // COMMIT drops the link, and the user is told fail because nothing was committed.
        auto failed = [this]() -> QString {
            const unsigned int code = mysql_errno(m_mysql);
            if (code == 1213 || code == 1205) {
                query("ROLLBACK");
                return "retry";
            }
            disconnect(); // whatever happened, the transaction is gone with the link
            return "fail";
        };
        if (!query("START TRANSACTION"))
            return failed();
        const QByteArray saldo =
            value(QStringLiteral("SELECT saldo FROM tabungan WHERE rekening = '%1' FOR UPDATE")
                      .arg(rekening));
        if (saldo.isNull())
            return failed();
        const qint64 before = cents(saldo.constData());
        // Not enough money: rolled back and told fail, with the connection kept.
        if (debet > before) {
            query("ROLLBACK"); // refused: not enough money, nothing booked
            return "fail";
        }
        // A balance of 1,000.00 (100000) plus a deposit of 2,500.00 (250000) gives 350000, written
        // as 3500.00.
        const qint64 after = before - debet + kredit;
        // One booking in three waits for authorisation ('BELUM'); the others leave Otorisasi NULL.
        const bool authorize = m_random.bounded(3) == 0;
        // Cabang is the account's first three characters, sandi is 02 for a withdrawal and 01 for
        // a deposit, and petugasid is TL plus the branch.
        if (!query(QStringLiteral("INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, "
                                  "kredit, saldo, SumberDana, petugasid, Otorisasi) VALUES "
                                  "(LEFT('%1', 3), NOW(), '%1', '%2', %3, %4, %5, '%6', '%7', %8)")
                       .arg(rekening, debet ? "02" : "01", money(debet), money(kredit),
                            money(after), tag, "TL" + rekening.left(3),
                            authorize ? "'BELUM'" : "NULL")))
            return failed();
        // Read on the same connection before COMMIT, so it is this insert's id.
        const QByteArray id = value("SELECT LAST_INSERT_ID()");
        if (id.isNull())
            return failed();
        // A deadlock at COMMIT rolls the transaction back, so it is told fail; any other error
        // leaves the outcome unknown, and it is not retried.
        if (!query("COMMIT")) {
            // The error code is read before disconnect closes the handle.
            const unsigned int code = mysql_errno(m_mysql);
            disconnect();
            // The COMMIT may have landed before the link went.
            return code == 1213 ? QStringLiteral("fail") : QStringLiteral("unknown");
        }
        // Reports the id and the balance written, such as "ok id=77 saldo=3500.00".
        return QStringLiteral("ok id=%1 saldo=%2").arg(QString::fromLatin1(id), money(after));
    }

    TellerSettings m_settings;
    QString m_name;
    OperationLog m_log;
    QRandomGenerator m_random;
    // Null when there is no connection; connect and disconnect keep it so.
    MYSQL* m_mysql = nullptr;
    // Counts the bookings begun, numbering the tags.
    int m_tags = 0;
};

// ---------------------------------------------------------------- the workstations

struct Staff {
    // The fields come from an "ID:password:branch" entry, and the role from the settings key it
    // was read under.
    QString id;
    QString password;
    QString branch;
    QString role;
};

// Owns the desk processes it starts (raw QProcess pointers in m_running, deleted on a kill or at
// the end); it is used from main's thread alone.
class Workstations {
  public:
    Workstations(QSettings& settings, int port, const QString& logDir)
        : m_settings(settings), m_port(port), m_logDir(logDir) {}

    void start(const Staff& staff, qint64 untilMs, quint32 seed) {
        // The names ws1, ws2 and so on keep counting, so a replacement never reuses a killed
        // desk's name or folder.
        const QString name = QStringLiteral("ws%1").arg(++m_count);
        const QString folder = QDir(m_logDir).filePath("../desks/" + name);
        QDir().mkpath(folder + "/local");
        // The store tool runs to completion to prepare the desk's local store for the staff
        // member's branch.
        QProcess::execute(m_settings.value("run/store-tool").toString(),
                          {folder + "/local", staff.branch});
        QSettings ini(folder + "/tabungan.ini", QSettings::IniFormat);
        ini.setValue("bpr/host", "127.0.0.1");
        // The proxy's port, so the desk's links are cut along with the tellers'.
        ini.setValue("bpr/port", m_port);
        ini.setValue("bpr/user", m_settings.value("workstation/user"));
        ini.setValue("bpr/password", m_settings.value("workstation/password"));
        ini.setValue("bpr/database", m_settings.value("workstation/database"));
        ini.setValue("bpr/read-timeout", 10);
        ini.setValue("bpr/write-timeout", 10);
        ini.setValue("bprlokalBDE/path", folder + "/local");
        ini.setValue("reports/folder", m_settings.value("run/reports"));
        ini.setValue("printer/pdffolder", folder);
        ini.sync();
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TABUNGAN_CONFIG", folder + "/tabungan.ini");
        // Not on the command line, which every user of the machine can read.
        environment.insert("SOAKDESK_PASSWORD", staff.password);
        process->setProcessEnvironment(environment);
        // The desk's journal, as a workstation keeps it.
        process->setStandardOutputFile(folder + "/journal.txt", QIODevice::Append);
        process->setStandardErrorFile(folder + "/journal.txt", QIODevice::Append);
        // Seconds left until the run's end, at least 1: a desk started with 30,500 ms left runs 30
        // s, so replacements end with the others.
        const int seconds = int(std::max<qint64>(1, (untilMs - nowMs()) / 1000));
        QStringList arguments{
            "--log",      QDir(m_logDir).filePath(name + ".log"),
            "--name",     name,
            "--role",     staff.role,
            "--user",     staff.id,
            "--accounts", m_settings.value("accounts/all").toStringList().join(','),
            "--seconds",  QString::number(seconds),
            "--seed",     QString::number(seed)};
        // run/edits defaults to true; false adds --no-edits.
        if (!m_settings.value("run/edits", true).toBool())
            arguments << "--no-edits";
        process->start(m_settings.value("run/desk").toString(), arguments);
        // Running before the nemesis may pick it (this thread runs no event loop to learn it).
        process->waitForStarted(10000);
        m_running.push_back({process, staff, name});
    }

    // Kills one workstation in the middle of whatever it does, and starts another in its place.
    QString killOne(QRandomGenerator& random, qint64 untilMs) {
        // Only desks whose process is still running can be picked.
        std::vector<size_t> alive;
        for (size_t i = 0; i < m_running.size(); ++i)
            if (m_running[i].process->state() == QProcess::Running)
                alive.push_back(i);
        // None alive: an empty name, and nothing is killed or started.
        if (alive.empty())
            return QString();
        const size_t victim = alive[random.bounded(int(alive.size()))];
        // Copied before erase, which would otherwise invalidate it.
        const Desk desk = m_running[victim];
        ::kill(pid_t(desk.process->processId()), SIGKILL);
        // Waits up to 5 s for the killed process to be reaped before the QProcess is deleted.
        desk.process->waitForFinished(5000);
        delete desk.process;
        m_running.erase(m_running.begin() + long(victim));
        // The same staff member starts again on a new desk with a fresh seed.
        start(desk.staff, untilMs, random.generate());
        return desk.name;
    }

    void waitAll(int graceMs) {
        for (const Desk& desk : m_running) {
            // Each desk is waited for up to graceMs in turn, so the total wait can exceed graceMs.
            if (!desk.process->waitForFinished(graceMs)) {
                say("workstation still running at the end, killed: " + desk.name);
                desk.process->kill();
                desk.process->waitForFinished(5000);
            }
            delete desk.process;
        }
        m_running.clear();
    }

  private:
    struct Desk {
        QProcess* process;
        Staff staff;
        QString name;
    };
    QSettings& m_settings;
    int m_port;
    QString m_logDir;
    int m_count = 0;
    std::vector<Desk> m_running;
};

// ---------------------------------------------------------------- the nemesis

class Server {
  public:
    explicit Server(QSettings& settings) : m_settings(settings) {}
    // Reads the pidfile on each call, so after a restart it gives whatever pid the file then
    // holds; 0 when the file can't be opened.
    pid_t pid() const {
        QFile file(m_settings.value("server/pidfile").toString());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return pid_t(file.readAll().trimmed().toInt());
    }
    void killHard() {
        const pid_t victim = pid();
        if (victim <= 0)
            return;
        ::kill(victim, SIGKILL);
        // kill with signal 0 only tests whether the process exists: this polls up to 100 times at
        // 100 ms, about 10 s, waiting for the old process to be gone before restart runs.
        for (int i = 0; i < 100 && ::kill(victim, 0) == 0; ++i)
            QThread::msleep(100);
    }
    // Runs the restart command through the shell with its output discarded; true when it exits
    // with 0.
    bool restart() {
        return QProcess::execute("/bin/sh", {"-c", m_settings.value("server/restart").toString() +
                                                       " >/dev/null 2>&1"}) == 0;
    }
    void pause() { ::kill(pid(), SIGSTOP); }
    void resume() { ::kill(pid(), SIGCONT); }

  private:
    QSettings& m_settings;
};

// The order matters: Fault(random.bounded(4)) maps 0 to 3 onto these four in turn.
enum class Fault { KillServer, PauseServer, CutLinks, KillWorkstation };

QString faultName(Fault fault) {
    switch (fault) {
    case Fault::KillServer:
        return "kill -9 of the server";
    case Fault::PauseServer:
        return "SIGSTOP/SIGCONT of the server";
    case Fault::CutLinks:
        return "links cut in the proxy";
    case Fault::KillWorkstation:
        return "kill -9 of a workstation";
    }
    return {};
}

// ---------------------------------------------------------------- the figures

struct Ended {
    // One finished or abandoned operation: its kind, its outcome and the milliseconds from begin
    // to end.
    QString kind;
    QString outcome;
    // -1 when no end line was found.
    qint64 ms;
};

QList<Ended> readLog(const QString& dir) {
    // Begun operations by id; ids are "name/sequence", distinct across the per-process files.
    std::map<QString, std::pair<QString, qint64>> begun;
    QList<Ended> ended;
    // Every *.log in the folder, the tellers' and the desks' alike.
    for (const QFileInfo& file : QDir(dir).entryInfoList({"*.log"}, QDir::Files)) {
        QFile f(file.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            // Lines with fewer than four tab-separated fields, such as the empty piece after the
            // last newline, are skipped.
            if (fields.size() < 4)
                continue;
            const QString op = QString::fromUtf8(fields[1]);
            if (fields[0] == "B") {
                QString kind = QString::fromUtf8(fields[3]);
                // Reads are told apart by the value of their first argument: args "report=abc x=1"
                // make the kind "read abc".
                if (kind == QLatin1String("read") && fields.size() > 4)
                    kind += ' ' + QString::fromUtf8(fields[4]).section(' ', 0, 0).section('=', 1);
                begun[op] = {kind, fields[2].toLongLong()};
            } else if (fields[0] == "E" && begun.count(op)) {
                ended.append({begun[op].first, QString::fromUtf8(fields[3]),
                              fields[2].toLongLong() - begun[op].second});
                begun.erase(op);
            }
        }
    }
    // Begun but never ended, as when a desk is killed mid-command: kept with the outcome "unknown
    // (killed)" and no time.
    for (const auto& [op, started] : begun)
        ended.append({started.first, "unknown (killed)", -1});
    return ended;
}

void printFigures(const QString& dir, double seconds) {
    const QList<Ended> ended = readLog(dir);
    std::map<QString, std::vector<qint64>> times;
    std::map<QString, std::map<QString, int>> outcomes;
    int bookings = 0;
    int commands = 0;
    // Every ended entry that isn't a booking counts as a command, killed ones included; bookings
    // count only when ok.
    for (const Ended& e : ended) {
        outcomes[e.kind][e.outcome]++;
        if (e.ms >= 0)
            times[e.kind].push_back(e.ms);
        if (e.kind == QLatin1String("book"))
            bookings += e.outcome == QLatin1String("ok");
        else
            ++commands;
    }
    // The rates divide by the configured run length, not the measured one.
    say(QString::asprintf("load: %.1f bookings/s held (ok), %.1f client commands/s, "
                          "%d deadlocks retried",
                          bookings / seconds, commands / seconds, conflicts.load()));
    // Only kinds with at least one timed entry appear in times, so no list here is empty.
    for (auto& [kind, list] : times) {
        std::sort(list.begin(), list.end());
        auto at = [&](double q) {
            // Index min(n-1, q·n): with 200 times, p50 is element 100 and p99 is element 198.
            return list[std::min(list.size() - 1, size_t(q * list.size()))];
        };
        QStringList told;
        for (const auto& [outcome, count] : outcomes[kind])
            told << QStringLiteral("%1 %2").arg(count).arg(outcome);
        // arg(kind, -16) left-aligns the kind in 16 characters.
        say(QStringLiteral("%1: p50 %2 ms, p99 %3 ms; %4")
                .arg(kind, -16)
                .arg(at(0.5))
                .arg(at(0.99))
                .arg(told.join(", ")));
    }
}

QList<Staff> staffOf(QSettings& settings, const QString& key, const QString& role) {
    QList<Staff> staff;
    for (const QString& entry : settings.value(key).toStringList()) {
        const QStringList parts = entry.split(':');
        // Entries that don't split into exactly three parts are skipped.
        if (parts.size() == 3)
            staff.append({parts[0], parts[1], parts[2], role});
    }
    return staff;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exits with 2 for usage or setup failures, and with 3 when a fault kind was never injected.
    if (argc != 2) {
        fprintf(stderr, "usage: soak SETTINGS.ini\n");
        return 2;
    }
    QSettings settings(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    const int seconds = settings.value("run/seconds").toInt();
    const quint32 seed = settings.value("run/seed").toUInt();
    const QString logDir = settings.value("run/log").toString();
    // Eight teller sessions unless run/tellers says otherwise.
    const int tellers = settings.value("run/tellers", 8).toInt();
    QDir().mkpath(logDir);
    // One generator feeds the teller seeds, the desk seeds and the fault order, gaps and choices,
    // so a seed repeats the same sequence of draws.
    QRandomGenerator random(seed);
    runClock.start();
    const qint64 untilMs = nowMs() + qint64(seconds) * 1000;

    Proxy proxy(settings.value("server/host").toString(), settings.value("server/port").toInt());
    // Every client, teller and desk alike, is pointed at this port.
    const int port = proxy.listen();
    if (port <= 0) {
        fprintf(stderr, "soak: the proxy cannot listen\n");
        return 2;
    }
    say(QStringLiteral("proxy on 127.0.0.1:%1 in front of the server on port %2; %3 s, seed %4")
            .arg(port)
            .arg(settings.value("server/port").toInt())
            .arg(seconds)
            .arg(seed));

    // Tellers use their own user but the workstations' database.
    TellerSettings tellerSettings{port,
                                  settings.value("teller/user").toString(),
                                  settings.value("teller/password").toString(),
                                  settings.value("workstation/database").toString(),
                                  settings.value("accounts/hot").toStringList(),
                                  settings.value("accounts/all").toStringList()};
    std::atomic<bool> stopping{false};
    // The counters close with a quarter of the run left: in a 600 s run, 150 s before the end.
    const qint64 closingMs = untilMs - qint64(seconds) * 1000 / 4;
    std::vector<std::unique_ptr<Teller>> sessions;
    std::vector<std::thread> threads;
    for (int i = 0; i < tellers; ++i) {
        const QString name = QStringLiteral("teller%1").arg(i + 1);
        // sessions owns each Teller; its thread holds a raw pointer, which stays valid because the
        // threads are joined before sessions is destroyed.
        sessions.push_back(std::make_unique<Teller>(
            tellerSettings, name, QDir(logDir).filePath(name + ".log"), random.generate()));
        Teller* teller = sessions.back().get();
        threads.emplace_back([teller, &stopping] { teller->run(stopping); });
    }

    Workstations desks(settings, port, logDir);
    for (const Staff& staff : staffOf(settings, "staff/tellers", "teller") +
                                  staffOf(settings, "staff/officers", "officer"))
        desks.start(staff, untilMs, random.generate());

    // Every kind of fault once, in the seed's order, then at random till the end.
    Server server(settings);
    std::vector<Fault> order{Fault::KillServer, Fault::PauseServer, Fault::CutLinks,
                             Fault::KillWorkstation};
    // QRandomGenerator serves as the uniform bit generator, so the shuffle follows the seed.
    std::shuffle(order.begin(), order.end(), random);
    int injected = 0;
    std::map<Fault, int> counts;
    // At least 3 s, otherwise a twelfth of the run: a 600 s run gives 50 s.
    const int gapMs = std::max(3000, seconds * 1000 / 12);
    // The only place stopping is set. It is checked every 100 ms while waiting, so if a fault is
    // in progress at closingMs, the close comes at the next wait.
    auto waitUntil = [&](qint64 when) {
        while (nowMs() < when) {
            if (!stopping && nowMs() >= closingMs) {
                stopping = true;
                say("the counters close: the tellers' program stops booking");
            }
            QThread::msleep(100);
        }
    };
    // A fault starts only while a whole gap remains before the end.
    while (nowMs() + gapMs < untilMs) {
        // The wait lies between half a gap and one and a half gaps, capped at the end: a 50 s gap
        // gives 25 to 75 s.
        waitUntil(std::min(untilMs, nowMs() + gapMs / 2 + random.bounded(gapMs)));
        // No fault in the last 3 s.
        if (nowMs() + 3000 >= untilMs)
            break;
        // The first four faults follow the shuffled order, so each kind occurs once when the run
        // lasts four faults; later ones are drawn uniformly.
        const Fault fault =
            injected < int(order.size()) ? order[size_t(injected)] : Fault(random.bounded(4));
        ++injected;
        counts[fault]++;
        switch (fault) {
        case Fault::KillServer: {
            say("fault: " + faultName(fault));
            server.killHard();
            // killHard first waits up to about 10 s for the process to vanish; a failed restart
            // ends the run with 2.
            const bool up = server.restart();
            say(up ? "server restarted" : "server did not restart");
            if (!up)
                return 2;
            break;
        }
        case Fault::PauseServer: {
            // Paused from 1 s up to just under 4 s.
            const int ms = 1000 + int(random.bounded(3000));
            say(QStringLiteral("fault: %1 for %2 ms").arg(faultName(fault)).arg(ms));
            server.pause();
            QThread::msleep(ulong(ms));
            server.resume();
            break;
        }
        case Fault::CutLinks: {
            // Even odds between cutting every link and cutting one in three.
            const int every = random.bounded(2) == 0 ? 1 : 3;
            const int cut = proxy.cut(random, every);
            say(QStringLiteral("fault: %1: %2 %3")
                    .arg(faultName(fault))
                    .arg(cut)
                    .arg(every == 1 ? "(every link)" : "(one in three)"));
            break;
        }
        case Fault::KillWorkstation:
            say("fault: " + faultName(fault) + ": " + desks.killOne(random, untilMs));
            break;
        }
    }
    // Waits out the rest of the run, which also closes the counters if the nemesis ended before
    // closingMs.
    waitUntil(untilMs);
    // Tellers finish their current booking and return.
    for (std::thread& thread : threads)
        thread.join();
    // Desks were told the seconds left; any desk still running after 60 s is killed.
    desks.waitAll(60000);
    // The proxy stops last, once no client needs it.
    proxy.stop();

    QStringList faults;
    for (const auto& [fault, count] : counts)
        faults << QStringLiteral("%1 x%2").arg(faultName(fault)).arg(count);
    say(QStringLiteral("faults injected: %1 (%2)").arg(injected).arg(faults.join(", ")));
    printFigures(logDir, seconds);
    // counts holds one key per kind injected, so a size of 4 means every kind struck.
    return counts.size() == 4 ? 0 : 3;
}
