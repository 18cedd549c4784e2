#include "data/connection.h"

#include "core/guard.h"

#include "core/config.h"
#include "core/dataerror.h"
#include "core/journal.h"

#include <QSet>
#include <mysql.h>
#include <sys/socket.h>
#include <utility>

namespace {

Connection::Cut nextCut = Connection::Cut::None;

QString libraryText(st_mysql* mysql) {
    return QString::fromUtf8(mysql_error(mysql)).trimmed();
}

// Which server and node the program works on, for the log: a cluster's node by its name in the
// cluster, one server by its machine's.
void logConnected(const DatabaseAlias& alias, bool cluster, const QStringList& node) {
    const QString server = alias.socket.isEmpty()
                               ? QStringLiteral("%1:%2").arg(alias.host).arg(alias.port)
                               : QStringLiteral("socket ") + alias.socket;
    journal::info(
        QStringLiteral("Terhubung ke server database %1, database %2, akun %3, %4 %5 (%6)")
            .arg(server, alias.database, alias.user,
                 cluster ? QStringLiteral("node cluster") : QStringLiteral("server"),
                 node.value(0, QStringLiteral("?")), node.value(1, QStringLiteral("?"))));
}

} // namespace

bool Connection::isLinkLost(int code) {
    static const QSet<int> codes = {2002, 2003, 2006, 2013, 2055, 1927, 4031, 1047};
    return codes.contains(code);
}

Connection& Connection::instance() {
    static Connection connection;
    return connection;
}

Connection::~Connection() {
    close();
}

void Connection::open() {
    const DatabaseAlias& alias = Config::instance().bpr;
    if (alias.hosts.isEmpty()) {
        openNode(alias.host, alias.port);
        return;
    }
    // Each node once, beginning with the one the last failure moved to.
    QString error;
    int code = 0;
    const int count = int(alias.hosts.size());
    for (int i = 0; i < count; ++i) {
        const int node = (m_node + i) % count;
        const QString& entry = alias.hosts[node];
        const int colon = int(entry.lastIndexOf(QLatin1Char(':')));
        try {
            openNode(colon < 0 ? entry : entry.left(colon),
                     colon < 0 ? alias.port : entry.mid(colon + 1).toInt());
            m_node = node;
            return;
        } catch (const DataError& e) {
            error = e.text();
            code = e.code();
        }
    }
    throw DataError(error, code);
}

void Connection::openNode(const QString& host, int port) {
    close();
    const DatabaseAlias& alias = Config::instance().bpr;
    // A node of a cluster is reached by TCP at its own address; one server as the file says.
    DatabaseAlias node = alias;
    if (!node.hosts.isEmpty()) {
        node.hosts.clear();
        node.socket.clear();
        node.host = host;
        node.port = port;
    }
    const QString problem = node.problem();
    if (!problem.isEmpty())
        throw DataError(problem + QStringLiteral(" (") + Config::instance().filesRead() +
                        QLatin1Char(')'));
    st_mysql* mysql = mysql_init(nullptr);
    if (!mysql)
        throw DataError(QStringLiteral("Pustaka klien database tidak dapat dimulai"));
    // The timeouts hold for every statement on the handle, the datasets' own reads included.
    const unsigned int connectTimeout = 5;
    const auto readTimeout = static_cast<unsigned int>(node.readTimeout);
    const auto writeTimeout = static_cast<unsigned int>(node.writeTimeout);
    const unsigned int noFiles = 0;
    mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_optionsv(mysql, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    // During a LOAD DATA LOCAL the server names the file the client library sends: any file
    // of the workstation, were a server (or whoever stands in for it) to ask. None is sent.
    mysql_optionsv(mysql, MYSQL_OPT_LOCAL_INFILE, &noFiles);
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QList<std::pair<mysql_option, QString>> tls{{MYSQL_OPT_SSL_CA, node.sslCa},
                                                      {MYSQL_OPT_SSL_CERT, node.sslCert},
                                                      {MYSQL_OPT_SSL_KEY, node.sslKey}};
    for (const auto& [option, file] : tls)
        if (!file.isEmpty())
            mysql_optionsv(mysql, option, file.toLocal8Bit().constData());
    if (node.sslRequired()) {
        // The handshake and the check of the server's certificate (its authority and its name)
        // come before the account name or anything made from the password is sent: a server
        // that offers no TLS, or cannot prove it is the bank's, learns nothing.
        const my_bool on = 1;
        mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    }
    // The client library takes the socket only for the host "localhost".
    const bool bySocket = !node.socket.isEmpty();
    const QByteArray hostName = bySocket ? QByteArrayLiteral("localhost") : node.host.toUtf8();
    const QByteArray socket = node.socket.toLocal8Bit();
    if (!mysql_real_connect(mysql, hostName.constData(), node.user.toUtf8().constData(),
                            node.password.toUtf8().constData(), node.database.toUtf8().constData(),
                            bySocket ? 0 : static_cast<unsigned int>(node.port),
                            bySocket ? socket.constData() : nullptr, 0)) {
        const int code = static_cast<int>(mysql_errno(mysql));
        QString text = libraryText(mysql);
        mysql_close(mysql);
        if (node.sslRequired() && code == 2026) // CR_SSL_CONNECTION_ERROR
            text = QStringLiteral("Server database %1 tidak dapat membuktikan dirinya lewat TLS "
                                  "(ssl=required di bagian [bpr], otoritas %2): koneksi ditolak "
                                  "sebelum akun dikirim. %3")
                       .arg(bySocket ? node.socket
                                     : QStringLiteral("%1:%2").arg(node.host).arg(node.port),
                            node.sslCa, text);
        throw DataError(text, code);
    }
    m_mysql = mysql;
    // A row another session holds (a teller's booking, a workstation's open transaction) is
    // waited for a few seconds, not the server's default minute: the command then says the
    // data is in use and writes nothing.
    try {
        exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout=10"));
        m_cluster = firstRow(QStringLiteral("SHOW VARIABLES LIKE 'wsrep_on'"))
                        .value(1)
                        .compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
        m_fragments = false;
        m_state = State::None;
        logConnected(node, m_cluster,
                     firstRow(m_cluster ? QStringLiteral("SELECT @@wsrep_node_name, VERSION()")
                                        : QStringLiteral("SELECT @@hostname, VERSION()")));
        if (m_cluster) {
            // A node outside the primary component refuses every statement.
            if (firstRow(QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'"))
                    .value(1)
                    .compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0)
                throw DataError(
                    QStringLiteral("WSREP has not yet prepared node for application use"), 1047);
            // Reads, updates and deletes first wait for what the other nodes committed before
            // them: a list read after another workstation's commit shows it, and an
            // authorization sees another officer's stamp.
            exec(QStringLiteral("SET SESSION wsrep_sync_wait=3"));
        }
        if (m_afterConnect)
            m_afterConnect();
    } catch (const DataError&) {
        close();
        throw;
    }
}

void Connection::setAfterConnect(std::function<void()> afterConnect) {
    m_afterConnect = std::move(afterConnect);
}

void Connection::close() {
    if (m_mysql)
        mysql_close(std::exchange(m_mysql, nullptr));
}

bool Connection::isOpen() const {
    return m_mysql != nullptr;
}

st_mysql* Connection::handle() {
    if (!isOpen())
        open();
    return m_mysql;
}

void Connection::send(const QString& sql) {
    st_mysql* mysql = handle();
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        failOnLink();
}

void Connection::failOnLink() {
    fail(static_cast<int>(mysql_errno(m_mysql)), libraryText(m_mysql));
}

void Connection::exec(const QString& sql) {
    send(sql);
    if (!dropResults())
        failOnLink();
}

st_mysql_res* Connection::result(const QString& sql) {
    send(sql);
    MYSQL_RES* result = mysql_store_result(m_mysql);
    if (!result)
        failOnLink();
    return result;
}

// What a statement still has to say (rows, a procedure's final status) is read and dropped:
// until then the link takes no other statement. False when the server reports an error.
bool Connection::dropResults() {
    do {
        if (MYSQL_RES* result = mysql_store_result(m_mysql))
            mysql_free_result(result);
        else if (mysql_errno(m_mysql) != 0)
            return false;
    } while (mysql_next_result(m_mysql) == 0);
    return mysql_errno(m_mysql) == 0;
}

QStringList Connection::firstRow(const QString& sql) {
    MYSQL_RES* result = this->result(sql);
    QStringList values;
    if (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned int i = 0; i < mysql_num_fields(result); ++i)
            values << (row[i] ? QString::fromUtf8(row[i], static_cast<qsizetype>(lengths[i]))
                              : QString());
    }
    mysql_free_result(result);
    if (mysql_more_results(m_mysql) && (mysql_next_result(m_mysql) != 0 || !dropResults()))
        failOnLink();
    return values;
}

QString Connection::conflictText() {
    return QStringLiteral("Workstation lain mengubah data yang sama pada saat yang sama. Tidak "
                          "ada yang disimpan; perintah ini dapat dijalankan lagi.");
}

void Connection::transaction(Length length) {
    handle();
    endFragments();
    try {
        if (length == Length::Long && m_cluster) {
            exec(QStringLiteral("SET SESSION wsrep_trx_fragment_unit='rows', "
                                "wsrep_trx_fragment_size=10000"));
            m_fragments = true;
        }
        exec(QStringLiteral("START TRANSACTION"));
    } catch (const DataError&) {
        endFragments();
        throw;
    }
    m_state = State::Open;
}

void Connection::commit() {
    if (m_state == State::Ended) {
        rollback();
        throw DataError(m_endText, m_endCode);
    }
    // Never on a connection opened afresh: its transaction would not be ours.
    if (!isOpen())
        fail(2006, QStringLiteral("Server has gone away"));
    if (const Cut cut = std::exchange(nextCut, Cut::None); cut != Cut::None) {
        if (cut == Cut::AfterCommit)
            mysql_send_query(m_mysql, "COMMIT", 6);
        ::shutdown(mysql_get_socket(m_mysql), SHUT_RDWR);
    }
    exec(QStringLiteral("COMMIT"));
    m_state = State::None;
    endFragments();
}

void Connection::callSaved(const std::function<void()>& call, const std::function<bool()>& landed) {
    const int node = m_node;
    try {
        // The routine commits on the server: a cut before the call never reaches it, a cut
        // after it loses only the answer.
        const Cut cut = std::exchange(nextCut, Cut::None);
        if (cut == Cut::BeforeCommit)
            ::shutdown(mysql_get_socket(handle()), SHUT_RDWR);
        call();
        if (cut == Cut::AfterCommit) {
            ::shutdown(mysql_get_socket(handle()), SHUT_RDWR);
            fail(2013, QStringLiteral("Lost connection to server during query"));
        }
        core::commandSaved();
        return;
    } catch (const DataError& e) {
        if (!isLinkLost(e.code()))
            throw;
        const OutcomeUnknown unknown(
            QStringLiteral("Koneksi ke server database terputus saat menyimpan, dan belum dapat "
                           "dipastikan apakah sudah tersimpan. Periksa datanya sebelum "
                           "menjalankan perintah ini lagi."),
            e.code());
        rollback();
        // Any node of a cluster settles it for good (`landed` fences the call off as it
        // answers); the one the desk worked on is tried first, as before the cut.
        m_node = node;
        bool saved = false;
        try {
            open();
            saved = landed();
        } catch (const DataError&) {
            throw unknown;
        }
        if (!saved)
            throw DataError(QStringLiteral("Koneksi ke server database terputus saat menyimpan, "
                                           "dan server tidak menyimpannya: tidak ada yang "
                                           "ditulis. Perintah ini dapat dijalankan lagi."),
                            e.code());
        core::commandSaved();
    }
}

void Connection::cutLinkAtNextCommit(Cut cut) {
    nextCut = cut;
}

void Connection::rollback() {
    quiet("ROLLBACK");
    m_state = State::None;
    endFragments();
}

void Connection::endFragments() {
    if (std::exchange(m_fragments, false))
        quiet("SET SESSION wsrep_trx_fragment_size=0");
}

void Connection::quiet(const char* sql) {
    if (m_mysql && mysql_query(m_mysql, sql) == 0)
        dropResults();
}

void Connection::fail(int code, const QString& text) {
    const bool lost = isLinkLost(code);
    const QString shown = code == 1213 ? conflictText() : text;
    if (m_state == State::Open && (lost || code == 1213)) {
        // The server has rolled the transaction back already (or lost it with the link); a
        // COMMIT now would answer OK with nothing saved. Statements that still follow go into
        // a transaction of their own that commit() never commits, not one each.
        if (!lost) {
            quiet("ROLLBACK");
            quiet("START TRANSACTION");
        }
        m_state = State::Ended;
        m_endCode = code;
        m_endText = shown;
    }
    if (lost) {
        close();
        ++m_node;
    }
    throw DataError(shown, code);
}
