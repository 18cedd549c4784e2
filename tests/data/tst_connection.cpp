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
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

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
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                  "-subj", "/CN=another CA", "-keyout", files.filePath("key.pem"),
                                  "-out", files.filePath("another-ca.pem")});
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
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
