#include "data/connection.h"

#include "core/config.h"
#include "core/dataerror.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringDecoder>
#include <mysql.h>

namespace {

const QString connectionName = QStringLiteral("db");

// Client errors that mean the link to the server is gone.
bool isConnectionLost(const QSqlError& error) {
    static const QSet<QString> codes = {"2002", "2003", "2006", "2013", "2055", "1927", "4031"};
    return codes.contains(error.nativeErrorCode());
}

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

st_mysql* rawHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        throw DataError(QStringLiteral("Koneksi database tidak tersedia"));
    return *static_cast<st_mysql* const*>(handle.constData());
}

} // namespace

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
        throw DataError(problem + QStringLiteral(" (") + Config::instance().path() + ')');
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
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    if (!db.isValid())
        throw DataError(QStringLiteral("Driver QMYSQL tidak tersedia"));
    const DatabaseAlias& alias = Config::instance().bpr;
    configure(db, alias);
    if (!db.open()) {
        const QString text = errorText(db.lastError());
        db.close();
        throw DataError(text);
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
    QSqlQuery(db).exec(QStringLiteral("SET NAMES utf8mb4"));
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

st_mysql* Connection::handle() {
    return rawHandle(database());
}

void Connection::transaction() {
    QSqlDatabase db = database();
    if (!db.transaction())
        fail(db.lastError());
}

void Connection::commit() {
    // Never on a connection opened afresh: its transaction would not be ours.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.commit())
        fail(db.lastError());
}

void Connection::rollback() {
    if (isOpen())
        QSqlDatabase::database(connectionName, false).rollback();
}

void Connection::fail(const QSqlError& error) {
    if (isConnectionLost(error))
        close();
    throw DataError(errorText(error), error.nativeErrorCode().toInt());
}
