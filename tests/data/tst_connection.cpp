#include "core/config.h"
#include "core/dataerror.h"
#include "core/guard.h"
#include "data/connection.h"
#include "data/routines.h"
#include "data/table.h"
#include "data/uDm.h"
#include "tests/support/fakes.h"
#include "tests/support/testdb.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The folder of the test server: its workstation file lies in it.
QString serverHome() {
    return QFileInfo(Config::defaultPath()).absolutePath();
}

// A second private server beside the test server, serving TLS with a certificate of its own
// authority (scripts/dbserver start --tls).
QString tlsHome() {
    return serverHome() + "/tls";
}

bool dbserver(const QString& home, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TABUNGAN_SOURCE_DIR "/scripts/dbserver"),
                  QStringList{"--home", home} + arguments);
    const bool ok = process.waitForFinished(180000) && process.exitCode() == 0;
    if (!ok)
        qWarning("%s", process.readAll().constData());
    return ok;
}

// One value of the program's connection, read through a dataset (the client library's own
// statements on the connection's handle).
QString sessionValue(const QString& select) {
    Query q("q");
    q.setSql({select});
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

bool openssl(const QStringList& arguments) {
    QProcess process;
    process.start("openssl", arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// A server of an attacker's on the workstation's configured address: it greets as MariaDB
// does (offering TLS or not), takes the TLS handshake with a certificate of its choosing, and
// records every byte it receives in the clear or decrypted.
class FakeServer : public QThread {
  public:
    FakeServer(bool offersTls, const QString& certificate, const QString& key)
        : m_offersTls(offersTls), m_certificate(certificate), m_key(key) {
        start();
        m_ready.acquire();
    }
    ~FakeServer() override { wait(); }
    quint16 port() const { return m_port; }
    QByteArray plain;     // received before any TLS
    QByteArray decrypted; // received over a TLS link it completed

  protected:
    void run() override {
        Listener server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_ready.release();
        if (!server.waitForNewConnection(20000))
            return;
        const int fd = int(server.descriptor);
        const timeval patience{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        const QByteArray hello = greeting();
        ::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
        // The client's answer: its login, or the 36 bytes that ask for TLS, read to the byte
        // so that what follows them stays for the TLS handshake.
        const qsizetype wanted = m_offersTls ? 36 : 4096;
        char buffer[4096];
        while (plain.size() < wanted) {
            const ssize_t n = ::recv(fd, buffer, size_t(wanted - plain.size()), 0);
            if (n <= 0)
                break;
            plain.append(buffer, qsizetype(n));
        }
        if (!m_offersTls || plain.size() < wanted) {
            ::close(fd);
            return;
        }
        QSslSocket socket;
        socket.setSocketDescriptor(server.descriptor);
        QFile certificate(m_certificate), key(m_key);
        certificate.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        socket.setLocalCertificate(QSslCertificate(certificate.readAll()));
        socket.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.startServerEncryption();
        if (socket.waitForEncrypted(5000))
            while (socket.waitForReadyRead(3000))
                decrypted += socket.readAll();
    }

  private:
    struct Listener : QTcpServer {
        qintptr descriptor = -1;
        void incomingConnection(qintptr socket) override { descriptor = socket; }
    };
    // MariaDB's first packet (protocol 10), with the capabilities a server of the bank's has.
    QByteArray greeting() const {
        quint32 capabilities =
            0x1 | 0x2 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x80000;
        if (m_offersTls)
            capabilities |= 0x800; // CLIENT_SSL
        QByteArray p;
        p += char(10);
        p += QByteArray("5.5.5-10.11.19-MariaDB") + '\0';
        p += QByteArray("\x07\0\0\0", 4);   // connection id
        p += QByteArray("abcdefgh") + '\0'; // the scramble's first part
        p += char(capabilities & 0xff);
        p += char((capabilities >> 8) & 0xff);
        p += char(45);                // utf8mb4
        p += QByteArray("\x02\0", 2); // autocommit
        p += char((capabilities >> 16) & 0xff);
        p += char((capabilities >> 24) & 0xff);
        p += char(21);                          // the scramble's length
        p += QByteArray(10, '\0');              // reserved, MariaDB's own capabilities
        p += QByteArray("ijklmnopqrst") + '\0'; // its second part
        p += QByteArray("mysql_native_password") + '\0';
        QByteArray packet(4, '\0');
        qToLittleEndian<quint32>(quint32(p.size()), packet.data()); // sequence 0 in byte 4
        packet[3] = 0;
        return packet + p;
    }

    bool m_offersTls;
    QString m_certificate;
    QString m_key;
    quint16 m_port = 0;
    QSemaphore m_ready;
};

} // namespace

class TestConnection : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestDb> db;
    DatabaseAlias test; // the test server, as the test program's configuration names it
    int port = 0;
    QTemporaryDir files;

    // A workstation file with the given [bpr] lines, loaded as the program's configuration.
    // QSettings keeps what it read of a path while the file's size and time stay the same:
    // files written within a second alike take a name of their own.
    void loadIni(const QString& bpr, const QString& name = "tabungan.ini") {
        const QString path = files.filePath(name);
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(("[bpr]\n" + bpr + "\n").toUtf8());
        ini.close();
        Config::instance().load(path);
        Connection::instance().close();
    }
    QString accountLines() const {
        return QString("database=%1\nuser=%2\npassword=%3\n")
            .arg(test.database, test.user, test.password);
    }
    QString fill(QString lines) const {
        return lines.replace("%SOCKET%", test.socket)
            .replace("%PORT%", QString::number(port))
            .replace("%TLSDIR%", tlsHome() + "/mysql/tls")
            .replace("%FILES%", files.path());
    }

  private slots:
    void initTestCase() {
        if (!qEnvironmentVariableIsEmpty("TABUNGAN_CLUSTER_CONFIG"))
            QSKIP("the workstation file, the account and TLS of one server; the cluster's "
                  "nodes are tested in tst_data and tst_cluster");
        db = std::make_unique<TestDb>("connection");
        test = Config::instance().bpr;
        port = db->scalar("SELECT @@port").toInt();
        QVERIFY(dbserver(tlsHome(), {"start", "--tls"}));
        // An authority the TLS server's certificate does not come from.
        QVERIFY(::openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                           "/CN=another CA", "-keyout", files.filePath("key.pem"), "-out",
                           files.filePath("another-ca.pem")}));
        // A fake server's certificates: one signed by itself for the right address, one signed
        // by the bank's authority for another server's name.
        QVERIFY(::openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                           files.filePath("self-signed-key.pem"), "-out",
                           files.filePath("self-signed-cert.pem")}));
        QVERIFY(::openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=db.lain.example",
                           "-keyout", files.filePath("another-name-key.pem"), "-out",
                           files.filePath("another-name.csr")}));
        QFile extension(files.filePath("another-name.ext"));
        QVERIFY(extension.open(QIODevice::WriteOnly));
        extension.write("subjectAltName=DNS:db.lain.example\n");
        extension.close();
        const QString authority = tlsHome() + "/mysql/tls/";
        QVERIFY(::openssl({"x509", "-req", "-in", files.filePath("another-name.csr"), "-days", "1",
                           "-CA", authority + "ca-cert.pem", "-CAkey", authority + "ca-key.pem",
                           "-set_serial", "7", "-extfile", extension.fileName(), "-out",
                           files.filePath("another-name-cert.pem")}));
    }
    void cleanup() {
        Config::instance().bpr = test;
        Connection::instance().close();
    }
    void cleanupTestCase() {
        QVERIFY(dbserver(tlsHome(), {"stop"}));
        db.reset();
    }

    // The socket is used whenever it is named (the host is then ignored), host and port
    // otherwise; a file that names neither, or a setting that is not understood, is one error
    // box at start-up, naming what is wrong.
    void workstationFile_data() {
        QTest::addColumn<QString>("bpr");
        QTest::addColumn<QString>("client"); // where the server sees the client come from
        QTest::addColumn<QString>("error");
        QTest::newRow("socket and host, as in README") << "host=127.0.0.1\nport=1\nsocket=%SOCKET%"
                                                       << "localhost"
                                                       << "";
        QTest::newRow("socket alone") << "socket=%SOCKET%"
                                      << "localhost"
                                      << "";
        QTest::newRow("host and port") << "host=127.0.0.1\nport=%PORT%"
                                       << "127.0.0.1:"
                                       << "";
        QTest::newRow("neither socket nor host") << "port=%PORT%"
                                                 << ""
                                                 << "tidak menyebut socket maupun host";
        QTest::newRow("ssl with a value it does not know") << "socket=%SOCKET%\nssl=yes"
                                                           << ""
                                                           << "hanya mengenal nilai required";
        QTest::newRow("ssl required without its authority") << "socket=%SOCKET%\nssl=required"
                                                            << ""
                                                            << "ssl=required di bagian [bpr] "
                                                               "memerlukan ssl-ca";
        QTest::newRow("read timeout that is no number") << "socket=%SOCKET%\nread-timeout=lama"
                                                        << ""
                                                        << "jumlah detik";
        QTest::newRow("report timeout zero") << "socket=%SOCKET%\nreport-timeout=0"
                                             << ""
                                             << "jumlah detik";
        // A port that is none would reach the client library's default port, maybe another
        // server's.
        const QString port = "port di bagian [bpr] harus berupa nomor port dari 1 sampai 65535";
        QTest::newRow("port empty") << "host=127.0.0.1\nport="
                                    << "" << port;
        QTest::newRow("port not a number") << "host=127.0.0.1\nport=33o6"
                                           << "" << port;
        QTest::newRow("port zero") << "host=127.0.0.1\nport=0"
                                   << "" << port;
        QTest::newRow("port negative") << "host=127.0.0.1\nport=-3306"
                                       << "" << port;
        QTest::newRow("port beyond 65535") << "host=127.0.0.1\nport=65536"
                                           << "" << port;
        QTest::newRow("port beyond an int") << "host=127.0.0.1\nport=4294970602"
                                            << "" << port;
        QTest::newRow("port with a socket") << "socket=%SOCKET%\nport=x"
                                            << "" << port;
        QTest::newRow("port of a cluster") << "hosts=127.0.0.1\nport="
                                           << "" << port;
        QTest::newRow("port of a hosts entry empty")
            << "hosts=127.0.0.1:%PORT%,127.0.0.2:"
            << ""
            << "hosts di bagian [bpr]: port pada 127.0.0.2: harus";
        QTest::newRow("port of a hosts entry not a number")
            << "hosts=127.0.0.1:33o6"
            << ""
            << "hosts di bagian [bpr]: port pada 127.0.0.1:33o6 harus";
        QTest::newRow("port of a hosts entry beyond 65535")
            << "hosts=127.0.0.1:70000,127.0.0.1:%PORT%"
            << ""
            << "hosts di bagian [bpr]: port pada 127.0.0.1:70000 harus";
        QTest::newRow("hosts entry with its own port") << "hosts=127.0.0.1:%PORT%"
                                                       << "127.0.0.1:"
                                                       << "";
        QTest::newRow("hosts entry on the port= of the file") << "hosts=127.0.0.1\nport=%PORT%"
                                                              << "127.0.0.1:"
                                                              << "";
    }
    void workstationFile() {
        QFETCH(QString, bpr);
        QFETCH(QString, client);
        QFETCH(QString, error);
        loadIni(fill(bpr) + '\n' + accountLines());
        RecordingDialogs dialogs;
        Tdm module;
        if (!error.isEmpty()) {
            QCOMPARE(dialogs.errors().size(), 1);
            QVERIFY2(dialogs.errors().first().contains(error), qPrintable(dialogs.errors()[0]));
            QVERIFY2(dialogs.errors().first().contains(Config::instance().path()),
                     qPrintable(dialogs.errors()[0]));
            return;
        }
        QCOMPARE(dialogs.errors(), QStringList{});
        const QString from = sessionValue(
            "select host from information_schema.processlist where id = connection_id()");
        QVERIFY2(from.startsWith(client), qPrintable(from));
    }

    // The program has no account of its own: a file without user= or password= is refused,
    // naming the key and the files read.
    void account_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("seen"); // current_user(), or the start of the refusal
        QTest::newRow("no user") << "password=abcd\n"
                                 << "user di bagian [bpr] tidak diisi";
        QTest::newRow("no password") << "user=tabungan\n"
                                     << "password di bagian [bpr] tidak diisi";
        QTest::newRow("password empty") << "user=tabungan\npassword=\n"
                                        << "password di bagian [bpr] tidak diisi";
        QTest::newRow("workstation's own account") << accountLines() << "tabungan@";
    }
    void account() {
        QFETCH(QString, lines);
        QFETCH(QString, seen);
        loadIni(fill("socket=%SOCKET%\n") + lines, QTest::currentDataTag() + QString(".ini"));
        QString got;
        try {
            got = sessionValue("select current_user()");
        } catch (const DataError& e) {
            got = e.text();
            QVERIFY2(got.contains(Config::instance().path()), qPrintable(got));
        }
        QVERIFY2(got.startsWith(seen), qPrintable(got));
    }

    // A value with ';' or ',' reads whole when quoted; unquoted, the file is refused naming the
    // key, rather than read cut (QSettings takes the rest after ';' for a comment and a value
    // with ',' for a list).
    void valueWithSeparator_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("password"); // as read, when the file is taken
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << "password=abcd"
                               << "abcd"
                               << "";
        QTest::newRow("semicolon") << "password=ab;cd"
                                   << ""
                                   << "password di bagian [bpr] memuat ; atau ,";
        QTest::newRow("comma") << "password=ab,cd"
                               << ""
                               << "password di bagian [bpr] memuat ; atau ,";
        QTest::newRow("semicolon, quoted") << "password=\"ab;cd\""
                                           << "ab;cd"
                                           << "";
        QTest::newRow("comma, quoted") << "password=\"ab,cd\""
                                       << "ab,cd"
                                       << "";
        QTest::newRow("comment line") << "; password=ab,cd\npassword=abcd"
                                      << "abcd"
                                      << "";
        QTest::newRow("user with a comma") << "password=abcd\nuser=a,b"
                                           << ""
                                           << "user di bagian [bpr] memuat ; atau ,";
        QTest::newRow("hosts is a list") << "password=abcd\nhosts=127.0.0.1:1,127.0.0.1:2"
                                         << "abcd"
                                         << "";
        QTest::newRow("hosts with a semicolon") << "password=abcd\nhosts=127.0.0.1:1;127.0.0.1:2"
                                                << ""
                                                << "hosts di bagian [bpr] memuat ; atau ,";
        QTest::newRow("another section") << "password=abcd\n[bprlokalBDE]\npath=/data;lokal"
                                         << ""
                                         << "path di bagian [bprlokalBDE] memuat ; atau ,";
    }
    void valueWithSeparator() {
        QFETCH(QString, lines);
        QFETCH(QString, password);
        QFETCH(QString, error);
        loadIni(fill("socket=%SOCKET%\nuser=kasir\n") + lines,
                QTest::currentDataTag() + QString(".ini"));
        const DatabaseAlias& read = Config::instance().bpr;
        if (error.isEmpty()) {
            QCOMPARE(read.problem(), QString());
            QCOMPARE(read.password, password);
        } else {
            QVERIFY2(read.problem().startsWith(error), qPrintable(read.problem()));
        }
    }

    // The system-wide file is read under the user's: a cut value there is named with its file.
    void valueWithSeparatorInTheSystemFile() {
        QFile system(files.filePath("system.ini"));
        QVERIFY(system.open(QIODevice::WriteOnly));
        system.write("[bpr]\npassword=ab;cd\n");
        system.close();
        QFile user(files.filePath("user.ini"));
        QVERIFY(user.open(QIODevice::WriteOnly));
        user.write(fill("[bpr]\nsocket=%SOCKET%\n").toUtf8());
        user.close();
        Config::instance().load(QStringList{user.fileName(), system.fileName()});
        const QString problem = Config::instance().bpr.problem();
        QVERIFY2(problem.startsWith("password di bagian [bpr] memuat ; atau ,"),
                 qPrintable(problem));
        QVERIFY2(problem.endsWith(system.fileName()), qPrintable(problem));
    }

    // The account tabungan does what the program does (the whole suite runs with it) and
    // nothing else.
    void accountMayNot_data() {
        QTest::addColumn<QString>("statement");
        QTest::newRow("drop a table") << "drop table trantab";
        QTest::newRow("change a table") << "alter table trantab add column x int";
        QTest::newRow("create a database") << "create database elsewhere";
        QTest::newRow("hand on rights") << "grant select on petugas to 'tabungan'@'localhost'";
        QTest::newRow("read the server's accounts") << "select * from mysql.user";
        QTest::newRow("read the ledger") << "select * from harian";
        QTest::newRow("change an amount") << "update trantab set debet = 0";
        QTest::newRow("delete a transaction") << "delete from trantab";
        QTest::newRow("grant oneself consolidation") << "update petugas set konsolidasi = 'YA'";
        QTest::newRow("add a staff user")
            << "insert into petugas (petugasid, password) values ('X', 'x')";
        QTest::newRow("date a transaction") << "insert into trantab (rekening, tanggal) "
                                               "values ('101.01', '2020-01-01')";
        // A balance moves only by a transaction, and an account keeps the key it was given.
        QTest::newRow("set a balance") << "update tabungan set saldo = 1000000";
        QTest::newRow("open an account with a balance")
            << "insert into tabungan (rekening, saldo) values ('101.99', 1000000)";
        QTest::newRow("change an account's key") << "update tabungan set Id = Id + 1000";
        QTest::newRow("open an account under a chosen key")
            << "insert into tabungan (Id, rekening) values (999, '101.98')";
        // The audit trail is only ever added to, at the server's time.
        QTest::newRow("change the trail") << "update jejakaudit set aksi = 'X'";
        QTest::newRow("delete the trail") << "delete from jejakaudit";
        QTest::newRow("date a trail row")
            << "insert into jejakaudit (waktu, aksi) values ('2020-01-01', 'LOGIN')";
        // A passbook's state moves only with its run number, at the server's time.
        QTest::newRow("date a passbook's state") << "update posisibuku set tanggal = '2020-01-01'";
        QTest::newRow("delete a passbook's state") << "delete from posisibuku";
    }
    void accountMayNot() {
        QFETCH(QString, statement);
        QCOMPARE(test.user, QString("tabungan"));
        Query q("q");
        q.setSql({statement});
        try {
            q.execSql();
            QFAIL("the server carried it out");
        } catch (const DataError& e) {
            QVERIFY2(e.text().contains("denied", Qt::CaseInsensitive), qPrintable(e.text()));
        }
    }

    // A workstation that requires TLS connects to a server that offers it, with the server's
    // certificate checked against the authority the file names, and every statement goes over
    // the encrypted link (the datasets' reads and the connection's own alike); it refuses a server
    // without TLS or with a certificate of another authority.
    void encryptedLink_data() {
        QTest::addColumn<QString>("bpr");
        QTest::addColumn<QString>("error");
        QTest::newRow("server with TLS") << ""
                                         << "";
        QTest::newRow("server without TLS")
            << "host=127.0.0.1\nport=%PORT%\nssl=required\nssl-ca=%TLSDIR%/ca-cert.pem"
            << "koneksi ditolak sebelum akun dikirim. TLS/SSL error: SSL is required";
        QTest::newRow("certificate of another authority") << "ssl-ca=%FILES%/another-ca.pem"
                                                          << "self-signed certificate";
    }
    void encryptedLink() {
        QFETCH(QString, bpr);
        QFETCH(QString, error);
        // The TLS server's own file (host, port, ssl=required, its authority, its account),
        // with the keys of the case in place of its own.
        QFile tlsIni(tlsHome() + "/tabungan.ini");
        QVERIFY(tlsIni.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(tlsIni.readAll()).split('\n');
        lines.removeFirst(); // [bpr]
        if (bpr.contains("%PORT%"))
            lines = accountLines().split('\n');
        for (const QString& line : bpr.split('\n'))
            lines.removeIf([&](const QString& own) {
                return own.section('=', 0, 0) == line.section('=', 0, 0);
            });
        loadIni(fill(bpr) + '\n' + lines.join('\n'));
        RecordingDialogs dialogs;
        Tdm module;
        if (!error.isEmpty()) {
            QCOMPARE(dialogs.errors().size(), 1);
            QVERIFY2(dialogs.errors().first().contains(error, Qt::CaseInsensitive),
                     qPrintable(dialogs.errors()[0]));
            QVERIFY(!Connection::instance().isOpen());
            return;
        }
        QCOMPARE(dialogs.errors(), QStringList{});
        const QString cipher = "select variable_value from information_schema.session_status "
                               "where variable_name = 'Ssl_cipher'";
        QVERIFY(!sessionValue(cipher).isEmpty());
        QVERIFY(!Connection::instance().firstRow(cipher).value(0).isEmpty());
    }

    // A server on the configured address that cannot prove it is the bank's never receives the
    // account's name or anything made from its password: one that offers no TLS, one with a
    // certificate no authority of the workstation signed, one with the bank's authority's
    // certificate for another server's name. The user reads the refusal, naming the server.
    void credentialsNeverReachAFakeServer_data() {
        QTest::addColumn<bool>("offersTls");
        QTest::addColumn<QString>("certificate"); // its files' names in `files`
        QTest::addColumn<QString>("reason");      // the client library's, after ours
        QTest::newRow("no TLS offered") << false << ""
                                        << "SSL is required";
        QTest::newRow("self-signed certificate") << true << "self-signed"
                                                 << "self-signed";
        QTest::newRow("certificate for another name")
            << true << "another-name"
            << "Validation of SSL server certificate failed";
    }
    void credentialsNeverReachAFakeServer() {
        QFETCH(bool, offersTls);
        QFETCH(QString, certificate);
        QFETCH(QString, reason);
        const QString user = "kasir_rahasia";
        const QString password = "Sandi-Rahasia9";
        FakeServer fake(offersTls, files.filePath(certificate + "-cert.pem"),
                        files.filePath(certificate + "-key.pem"));
        loadIni(QString("host=127.0.0.1\nport=%1\nssl=required\nssl-ca=%2\nuser=%3\n"
                        "password=%4\n")
                    .arg(fake.port())
                    .arg(tlsHome() + "/mysql/tls/ca-cert.pem", user, password),
                QTest::currentDataTag() + QString(".ini"));
        QString refusal;
        try {
            Connection::instance().handle();
        } catch (const DataError& e) {
            refusal = e.text();
        }
        fake.wait();
        QVERIFY2(refusal.startsWith(QString("Server database 127.0.0.1:%1 tidak dapat "
                                            "membuktikan dirinya lewat TLS")
                                        .arg(fake.port())),
                 qPrintable(refusal));
        QVERIFY2(refusal.contains("koneksi ditolak sebelum akun dikirim"), qPrintable(refusal));
        QVERIFY2(refusal.contains(reason), qPrintable(refusal));
        QVERIFY2(!fake.plain.contains(user.toUtf8()), fake.plain.toHex().constData());
        // Nothing at all without TLS; with it, only the request for it (no account in it), then
        // nothing over the link: the client breaks the handshake off, or leaves once it has
        // read the name in the certificate.
        QCOMPARE(fake.plain.size(), offersTls ? 36 : 0);
        QCOMPARE(fake.decrypted, QByteArray());
    }

    // Each workstation its own account, made and retired by the administrator's command: its
    // file private, its password never in the command's output, no wildcard host; a desk sees
    // and ends only its own sessions and holds at most two; a retired desk's session ends.
    void workstationAccounts() {
        const QString cnf = serverHome() + "/mysql/client.cnf";
        auto admin = [&](const QStringList& arguments, QString* output = nullptr) {
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(TABUNGAN_SOURCE_DIR "/scripts/tabungan-admin",
                          QStringList{"--defaults-file", cnf} + arguments);
            const bool ok = process.waitForFinished(60000) && process.exitCode() == 0;
            if (output)
                *output = QString::fromUtf8(process.readAll());
            return ok;
        };
        auto add = [&](const QString& name, const QString& host, QString* output = nullptr) {
            return admin({"add", name, files.filePath(name + ".ini"), host, "--socket", test.socket,
                          "--database", test.database},
                         output);
        };
        // Two desks, as a bank makes them; anything left of an earlier run goes first.
        for (const QString& name : {"ws_satu", "ws_dua", "ws_subnet"})
            admin({"remove", name});
        QString said;
        QVERIFY2(add("ws_satu", "localhost", &said), qPrintable(said));
        QVERIFY(add("ws_dua", "localhost"));
        auto session = [&](const QString& name, const QString& connection) {
            Config desk;
            desk.load(files.filePath(name + ".ini"));
            QSqlDatabase db = TestDb::addConnection(connection, desk.bpr);
            if (!db.open())
                return std::make_pair(db, db.lastError().nativeErrorCode().toInt());
            return std::make_pair(db, 0);
        };
        QFile file(files.filePath("ws_satu.ini"));
        // Read and written by its owner alone (user, group, others).
        QCOMPARE(file.permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
        Config satuFile;
        satuFile.load(file.fileName());
        QCOMPARE(satuFile.bpr.user, QString("ws_satu"));
        QVERIFY(satuFile.bpr.password.size() >= 12);
        QVERIFY2(!said.contains(satuFile.bpr.password), qPrintable(said));
        {
            auto [satu, satuError] = session("ws_satu", "satu1");
            auto [satu2, satu2Error] = session("ws_satu", "satu2");
            auto [satu3, satu3Error] = session("ws_satu", "satu3");
            auto [dua, duaError] = session("ws_dua", "dua");
            QCOMPARE(satuError, 0);
            QCOMPARE(satu2Error, 0);
            QCOMPARE(satu3Error, 1226); // max_user_connections
            QCOMPARE(duaError, 0);
            QSqlQuery duaQuery(dua);
            QVERIFY(duaQuery.exec("SELECT CONNECTION_ID()") && duaQuery.next());
            const QString duaId = duaQuery.value(0).toString();
            QSqlQuery seen(satu);
            QVERIFY(seen.exec("SELECT DISTINCT user FROM information_schema.PROCESSLIST"));
            QStringList users;
            while (seen.next())
                users << seen.value(0).toString();
            QCOMPARE(users, QStringList{"ws_satu"});
            QSqlQuery kill(satu);
            QVERIFY(!kill.exec("KILL " + duaId));
            QCOMPARE(kill.lastError().nativeErrorCode(), QString("1095")); // not its owner
            QVERIFY(duaQuery.exec("SELECT 1"));
            // Retired: its open session ends, and it cannot log in again.
            QVERIFY(admin({"remove", "ws_dua"}));
            QVERIFY(!duaQuery.exec("SELECT 1"));
            QCOMPARE(db->scalar("SELECT COUNT(*) FROM mysql.user WHERE user = 'ws_dua'").toInt(),
                     0);
            QCOMPARE(session("ws_dua", "dua again").second, 1045);
        }
        for (const QString& name : {"satu1", "satu2", "satu3", "dua", "dua again"})
            QSqlDatabase::removeDatabase(name);
        // Hosts: one machine or a subnet, never a wildcard.
        QVERIFY(!admin({"add", "ws_subnet", files.filePath("x.ini"), "%"}, &said));
        QVERIFY2(said.contains("never a wildcard"), qPrintable(said));
        QVERIFY(!admin({"add", "ws_subnet", files.filePath("x.ini"), "10.1.%"}));
        QVERIFY(!QFile::exists(files.filePath("x.ini")));
        QVERIFY(admin({"add", "ws_subnet", files.filePath("x.ini"), "10.1.0.0/255.255.0.0"}));
        QCOMPARE(db->scalar("SELECT host FROM mysql.user WHERE user = 'ws_subnet'").toString(),
                 QString("10.1.0.0/255.255.0.0"));
        QVERIFY(admin({"remove", "ws_subnet"}));
        // The program as that desk: a save whose answer the cut took is settled on a connection
        // made afresh, within the desk's two sessions.
        Config::instance().load(file.fileName());
        Connection::cutLinkAtNextCommit(Connection::Cut::AfterCommit);
        bool settled = false;
        Connection::instance().callSaved(
            [] { Connection::instance().exec("DO 1"); },
            [&] {
                settled = true;
                return !Connection::instance().firstRow("SELECT CURRENT_USER()").isEmpty();
            });
        QVERIFY(settled);
        QVERIFY(Connection::instance().firstRow("SELECT CURRENT_USER()")[0].startsWith("ws_satu@"));
        Connection::instance().close();
        QVERIFY(admin({"remove", "ws_satu"}));
    }

    // A server that stops answering in the middle of a statement: after the read timeout the
    // command stops with the usual error box (a save says it was not saved, once its
    // connection has ended on the server), and the next command connects again.
    void stalledServer_data() {
        QTest::addColumn<bool>("dataset");
        QTest::newRow("dataset") << true;
        QTest::newRow("live table") << false;
    }
    void stalledServer() {
        QFETCH(bool, dataset);
        db->reset();
        db->exec("INSERT INTO protab (ProdukID, NamaProduk, SukuBunga) VALUES ('P1', 'A', 4.5)");
        db->exec("CREATE TRIGGER stall BEFORE UPDATE ON protab FOR EACH ROW DO SLEEP(60)");
        loadIni(fill("socket=%SOCKET%\nread-timeout=1\n") + accountLines());
        RecordingDialogs dialogs;
        Tdm module;
        if (dataset) {
            core::runCommand([] { sessionValue("select sleep(60)"); });
        } else {
            // The grid saves through its routine, for the staff member logged in.
            dm = &module;
            fixture::serverLogin(*db, "KB", "101");
            module.tbprotab->open();
            TableModel* model = module.tbprotab->model();
            model->setData(model->index(0, model->fieldIndex("NamaProduk")), "B");
            core::runCommand([&] { module.tbprotab->post(); });
            module.tbprotab->cancel();
        }
        db->exec("DROP TRIGGER stall");
        QCOMPARE(dialogs.errors().size(), 1);
        // A save is told truly: its connection ended on the server, nothing was saved.
        QVERIFY2(dialogs.errors().first().contains(dataset ? "Lost connection"
                                                           : "server tidak menyimpannya"),
                 qPrintable(dialogs.errors()[0]));
        for (const QSqlRecord& r : db->records(
                 "SELECT CONCAT_WS('|', waktu, aksi, objek, IFNULL(token,'-')) FROM jejakaudit"))
            qWarning() << "TRAIL" << r.value(0).toString();
        qWarning() << "NOW" << db->scalar("SELECT NOW(3)").toString()
                   << db->scalar("SELECT NamaProduk FROM protab").toString();
        QCOMPARE(db->scalar("SELECT NamaProduk FROM protab").toString(), QString("A"));
        QCOMPARE(sessionValue("select 'lagi'"), QString("lagi"));
        if (!dataset) {
            routines::logout();
            dm = nullptr;
        }
    }
};

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
