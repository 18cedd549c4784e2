#include "data/connection.h"

#include "core/config.h"
#include "core/dataerror.h"
#include "core/journal.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringDecoder>
#include <mysql.h>
#include <sys/socket.h>
#include <utility>

namespace {

const QString connectionName = QStringLiteral("db");

// Qt's driver reads the server's text about a failed prepared statement as Latin-1, though the
// connection speaks UTF-8, so a value quoted in it came out garbled: such a text is read again.
QString asUtf8(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(text.toLatin1());
    return utf8.hasError() ? text : decoded;
}

Connection::Cut nextCut = Connection::Cut::None;

int refuseInit(void**, const char*, void*) {
    return 1;
}
int refuseRead(void*, char*, unsigned int) {
    return -1;
}
void refuseEnd(void*) {}
int refuseError(void*, char* message, unsigned int length) {
    qstrncpy(message, "Program Tabungan tidak mengirim berkas ke server", length);
    return 2000; // CR_UNKNOWN_ERROR
}

st_mysql* rawHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        throw DataError(QStringLiteral("Koneksi database tidak tersedia"));
    return *static_cast<st_mysql* const*>(handle.constData());
}

// Which server and node the program works on, for the log: a cluster's node by its name in the
// cluster, one server by its machine's.
void logConnected(const DatabaseAlias& alias, bool cluster) {
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    const QString node =
        query.exec(cluster ? QStringLiteral("SELECT @@wsrep_node_name, VERSION()")
                           : QStringLiteral("SELECT @@hostname, VERSION()")) &&
                query.next()
            ? QStringLiteral("%1 (%2)").arg(query.value(0).toString(), query.value(1).toString())
            : QStringLiteral("?");
    const QString server = alias.socket.isEmpty()
                               ? QStringLiteral("%1:%2").arg(alias.host).arg(alias.port)
                               : QStringLiteral("socket ") + alias.socket;
    journal::info(QStringLiteral("Terhubung ke server database %1, database %2, akun %3, %4 %5")
                      .arg(server, alias.database, alias.user,
                           cluster ? QStringLiteral("node cluster") : QStringLiteral("server"),
                           node));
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

QString Connection::errorText(const QSqlError& error) {
    const QString text = asUtf8(error.databaseText()).trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

void Connection::configure(QSqlDatabase& db, const DatabaseAlias& alias) {
    const QString problem = alias.problem();
    if (!problem.isEmpty())
        throw DataError(problem + QStringLiteral(" (") + Config::instance().filesRead() +
                        QLatin1Char(')'));
    db.setDatabaseName(alias.database);
    db.setUserName(alias.user);
    db.setPassword(alias.password);
    // The timeouts hold for every statement on the handle, the datasets' own reads included.
    QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"),
                        QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(alias.readTimeout),
                        QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(alias.writeTimeout)};
    // The client library takes the socket only for the host "localhost".
    if (!alias.socket.isEmpty()) {
        db.setHostName(QStringLiteral("localhost"));
        options << QStringLiteral("UNIX_SOCKET=") + alias.socket;
    } else {
        db.setHostName(alias.host);
        db.setPort(alias.port);
    }
    const QList<std::pair<QString, QString>> tls{{QStringLiteral("SSL_CA"), alias.sslCa},
                                                 {QStringLiteral("SSL_CERT"), alias.sslCert},
                                                 {QStringLiteral("SSL_KEY"), alias.sslKey}};
    for (const auto& [name, file] : tls)
        if (!file.isEmpty())
            options << name + '=' + file;
    db.setConnectOptions(options.join(';'));
}

void Connection::open() {
    const DatabaseAlias& alias = Config::instance().bpr;
    if (alias.hosts.isEmpty()) {
        openNode(alias.host, alias.port);
        return;
    }
    // Each node once, beginning with the one the last failure moved to.
    QString error;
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
        }
    }
    throw DataError(error);
}

void Connection::openNode(const QString& host, int port) {
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    if (!db.isValid())
        throw DataError(QStringLiteral("Driver QMYSQL tidak tersedia"));
    const DatabaseAlias& alias = Config::instance().bpr;
    // A node of a cluster is reached by TCP at its own address; one server as the file says.
    DatabaseAlias node = alias;
    if (!node.hosts.isEmpty()) {
        node.hosts.clear();
        node.socket.clear();
        node.host = host;
        node.port = port;
    }
    configure(db, node);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db.close();
        throw DataError(errorText(error), error.nativeErrorCode().toInt());
    }
    // The client library checks the server's certificate against the authority it is given, but
    // falls back to a plain link when the server offers no TLS, and the driver has no option
    // that forbids it: the link is checked once it stands.
    if (alias.sslRequired() && !mysql_get_ssl_cipher(rawHandle(db))) {
        db.close();
        throw DataError(QStringLiteral("Server database tidak menawarkan koneksi terenkripsi "
                                       "(TLS), padahal bagian [bpr] meminta ssl=required: "
                                       "koneksi ditolak"));
    }
    refuseFileRequests(rawHandle(db));
    QSqlQuery query(db);
    query.exec(QStringLiteral("SET NAMES utf8mb4"));
    // A row another session holds (a teller's booking, a workstation's open transaction) is
    // waited for a few seconds, not the server's default minute: the command then says the
    // data is in use and writes nothing.
    query.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout=10"));
    m_cluster = query.exec(QStringLiteral("SHOW VARIABLES LIKE 'wsrep_on'")) && query.next() &&
                query.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    m_fragments = false;
    m_state = State::None;
    logConnected(node, m_cluster);
    if (m_cluster) {
        // A node outside the primary component refuses every statement.
        if (!query.exec(QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'")) || !query.next() ||
            query.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0) {
            db.close();
            throw DataError(QStringLiteral("WSREP has not yet prepared node for application use"),
                            1047);
        }
        // Reads, updates and deletes first wait for what the other nodes committed before
        // them: a list read after another workstation's commit shows it, and an authorization
        // sees another officer's stamp.
        if (!query.exec(QStringLiteral("SET SESSION wsrep_sync_wait=3"))) {
            const QString text = errorText(query.lastError());
            db.close();
            throw DataError(text);
        }
    }
    if (m_afterConnect) {
        try {
            m_afterConnect();
        } catch (const DataError&) {
            db.close();
            throw;
        }
    }
}

void Connection::setAfterConnect(std::function<void()> afterConnect) {
    m_afterConnect = std::move(afterConnect);
}

void Connection::close() {
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::database(connectionName, false).close();
}

bool Connection::isOpen() const {
    return QSqlDatabase::contains(connectionName) &&
           QSqlDatabase::database(connectionName, false).isOpen();
}

QSqlDatabase Connection::database() {
    if (!isOpen())
        open();
    return QSqlDatabase::database(connectionName, false);
}

void Connection::refuseFileRequests(st_mysql* mysql) {
    mysql_set_local_infile_handler(mysql, refuseInit, refuseRead, refuseEnd, refuseError, nullptr);
}

st_mysql* Connection::handle() {
    return rawHandle(database());
}

QString Connection::conflictText() {
    return QStringLiteral("Workstation lain mengubah data yang sama pada saat yang sama. Tidak "
                          "ada yang disimpan; perintah ini dapat dijalankan lagi.");
}

void Connection::transaction(Length length) {
    QSqlDatabase db = database();
    endFragments();
    if (length == Length::Long && m_cluster) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SET SESSION wsrep_trx_fragment_unit='rows', "
                                       "wsrep_trx_fragment_size=10000")))
            fail(query.lastError());
        m_fragments = true;
    }
    if (!db.transaction()) {
        const QSqlError error = db.lastError();
        endFragments();
        fail(error);
    }
    m_state = State::Open;
}

void Connection::commit() {
    if (m_state == State::Ended) {
        rollback();
        throw DataError(m_endText, m_endCode);
    }
    // Never on a connection opened afresh: its transaction would not be ours.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (const Cut cut = std::exchange(nextCut, Cut::None); cut != Cut::None && db.isOpen()) {
        st_mysql* mysql = rawHandle(db);
        if (cut == Cut::AfterCommit)
            mysql_send_query(mysql, "COMMIT", 6);
        ::shutdown(mysql_get_socket(mysql), SHUT_RDWR);
    }
    if (!db.commit())
        fail(db.lastError());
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
    }
}

void Connection::cutLinkAtNextCommit(Cut cut) {
    nextCut = cut;
}

void Connection::rollback() {
    if (isOpen())
        QSqlDatabase::database(connectionName, false).rollback();
    m_state = State::None;
    endFragments();
}

void Connection::endFragments() {
    if (!std::exchange(m_fragments, false) || !isOpen())
        return;
    QSqlQuery(QSqlDatabase::database(connectionName, false))
        .exec(QStringLiteral("SET SESSION wsrep_trx_fragment_size=0"));
}

void Connection::fail(const QSqlError& error) {
    fail(error.nativeErrorCode().toInt(), errorText(error));
}

void Connection::fail(int code, const QString& text) {
    const bool lost = isLinkLost(code);
    const QString shown = code == 1213 ? conflictText() : text;
    if (m_state == State::Open && (lost || code == 1213)) {
        // The server has rolled the transaction back already (or lost it with the link); a
        // COMMIT now would answer OK with nothing saved. Statements that still follow go into
        // a transaction of their own that commit() never commits, not one each.
        if (!lost) {
            QSqlDatabase db = QSqlDatabase::database(connectionName, false);
            db.rollback();
            db.transaction();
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
