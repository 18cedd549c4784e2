/*
 * Tests the workstation client and the crash tracer. Config::load is checked as the system file,
 * the user file and TABUNGAN_CONFIG are layered. The built binary's texts are checked for any
 * known password, a failed start-up is read back from the log, and fatal signals must leave a
 * trace. The tracer must record the last command from clicks, keys and menus. Client starts the
 * real binary with a chosen environment and reads its lines from journalctl, filtered by the
 * client's pid, or else from its standard error. One temporary folder serves as the XDG user and
 * system config folders for every case, and init clears both files before each case.
 */
#include "core/config.h"
#include "core/crashtrace.h"
#include "core/journal.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <csignal>
#include <memory>

namespace {

// The parent folders are made first, so the first write under "BPR KORVENA" succeeds. A failed
// open is recorded as a test failure and returns from this helper only, without writing.
void write(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// The installed program as a branch workstation runs it: the real client of this build,
// headless, its lines read back where it writes them.
class Client {
  public:
    // Starts the binary named by the TABUNGAN_CLIENT build macro, with no arguments, and does not
    // wait for it to start. The pid may therefore still be 0 here; waitFor picks it up later.
    explicit Client(const QProcessEnvironment& environment) {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(TABUNGAN_CLIENT), {});
    }
    // Kills a client that is still running and waits up to ten seconds, so no case's client
    // outlives that case.
    ~Client() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QProcess& process() { return m_process; }

    // The client's lines, or with `errorsOnly` its errors: the journal when there is one,
    // else its standard error.
    QString log(bool errorsOnly = false) {
        // Filters by the "tabungan" tag and by m_pid, which only waitFor sets, so this branch
        // finds the client's lines only after waitFor has run once.
        if (journal::available()) {
            QProcess journalctl;
            QStringList arguments{"-q", "-o",       "cat",
                                  "-t", "tabungan", QStringLiteral("_PID=%1").arg(m_pid)};
            // Priority "err" keeps error lines and anything more severe.
            if (errorsOnly)
                arguments << "-p"
                          << "err";
            journalctl.start("journalctl", arguments);
            journalctl.waitForFinished(10000);
            return QString::fromUtf8(journalctl.readAllStandardOutput());
        }
        // readAllStandardError drains Qt's buffer, so each call appends to m_stderr and later
        // calls still see the whole history.
        m_stderr += QString::fromUtf8(m_process.readAllStandardError());
        if (!errorsOnly)
            return m_stderr;
        QStringList errors;
        for (const QString& line : m_stderr.split('\n'))
            if (line.contains(QLatin1String("] err: ")))
                errors << line;
        return errors.join('\n');
    }
    // Waits until a line holds `text`; true when one does.
    bool waitFor(const QString& text, bool errorsOnly = false) {
        // processId() returns 0 once the client has exited, so the last nonzero pid is kept.
        // Journal lookups after a crash still find the client's lines.
        m_pid = m_process.processId() ? m_process.processId() : m_pid;
        // 300 rounds of waitForReadyRead(100) allow roughly thirty seconds when no output arrives.
        for (int i = 0; i < 300; ++i) {
            if (log(errorsOnly).contains(text))
                return true;
            m_process.waitForReadyRead(100);
        }
        return false;
    }

  private:
    QProcess m_process;
    // Last nonzero pid seen; 0 until waitFor first runs.
    qint64 m_pid = 0;
    // All standard error read so far.
    QString m_stderr;
};

QProcessEnvironment headless() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the client build its windows without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

} // namespace

class TestWorkstation : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir;
    QString userFile() const { return dir.filePath("home/BPR KORVENA/tabungan.ini"); }
    QString systemFile() const { return dir.filePath("etc/BPR KORVENA/tabungan.ini"); }
    // The user's config folder and the system-wide one both in the temporary folder.
    void pointConfigFoldersHere(QProcessEnvironment* environment = nullptr) {
        const QString home = dir.filePath("home");
        const QString etc = dir.filePath("etc");
        if (environment) {
            environment->remove("TABUNGAN_CONFIG");
            environment->insert("XDG_CONFIG_HOME", home);
            environment->insert("XDG_CONFIG_DIRS", etc);
            return;
        }
        qunsetenv("TABUNGAN_CONFIG");
        qputenv("XDG_CONFIG_HOME", home.toUtf8());
        qputenv("XDG_CONFIG_DIRS", etc.toUtf8());
    }

  private slots:
    void initTestCase() { crashtrace::install(*qApp); }
    // Clears both layers so one row's files do not reach the next. named.ini is left in place, but
    // it is read only while TABUNGAN_CONFIG points at it.
    void init() {
        QFile::remove(userFile());
        QFile::remove(systemFile());
    }

    // The system-wide file under the user's own, key by key; TABUNGAN_CONFIG instead of both;
    // a setting that neither gives names its key and the files read.
    void settingsLayers_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("named"); // the file of TABUNGAN_CONFIG, empty: none
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("folder");
        // The system file gives two keys and the user file only host, so the "both" row shows a
        // per-key merge.
        const QString system = "[bpr]\nhost=pusat.korvena\n[reports]\nfolder=/usr/share/rpt\n";
        const QString user = "[bpr]\nhost=cabang.korvena\n";
        QTest::newRow("system-wide alone") << system << ""
                                           << ""
                                           << "pusat.korvena"
                                           << "/usr/share/rpt";
        QTest::newRow("user's alone") << "" << user << ""
                                      << "cabang.korvena"
                                      << "";
        QTest::newRow("both: the user's key wins, the others come from the system")
            << system << user << ""
            << "cabang.korvena"
            << "/usr/share/rpt";
        QTest::newRow("neither") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "";
        // Both files are written, yet only the named file is read, so folder comes out empty even
        // though the system file has one.
        QTest::newRow("TABUNGAN_CONFIG instead of both")
            << system << user << "[bpr]\nhost=uji.korvena\n"
            << "uji.korvena"
            << "";
    }
    void settingsLayers() {
        QFETCH(QString, system);
        QFETCH(QString, user);
        QFETCH(QString, named);
        QFETCH(QString, host);
        QFETCH(QString, folder);
        // Kept so the value set for the named row can be put back and does not reach later rows.
        const QString saved = qEnvironmentVariable("TABUNGAN_CONFIG");
        pointConfigFoldersHere();
        if (!system.isEmpty())
            write(systemFile(), system);
        if (!user.isEmpty())
            write(userFile(), user);
        if (!named.isEmpty()) {
            write(dir.filePath("named.ini"), named);
            qputenv("TABUNGAN_CONFIG", dir.filePath("named.ini").toUtf8());
        }
        Config config;
        config.load();
        // Restored before the comparisons, since a failing QCOMPARE returns at once.
        qputenv("TABUNGAN_CONFIG", saved.toUtf8());
        QCOMPARE(config.bpr.host, host);
        QCOMPARE(config.reportFolder, folder);
        if (!folder.isEmpty())
            return;
        // What the program says when it needs the report folder.
        const QString missing = config.missing("reports/folder");
        QVERIFY2(missing.startsWith("folder di bagian [reports] tidak diisi"), qPrintable(missing));
        // The message must list every file that would be read, with " (tidak ada)" after each
        // missing one. For "user's alone" it expects userFile() as is and systemFile() + " (tidak
        // ada)".
        const QStringList files = named.isEmpty() ? QStringList{userFile(), systemFile()}
                                                  : QStringList{dir.filePath("named.ini")};
        for (const QString& file : files) {
            const QString read = QFileInfo::exists(file) ? file : file + " (tidak ada)";
            QVERIFY2(missing.contains(read), qPrintable(missing));
        }
    }

    // A command that fails (the connection at start-up) is logged with the error box's text and
    // the server's error number, after the start line with the version and the files read;
    // never a password.
    // The program carries no account of its own: neither the password earlier versions had
    // built in nor any of the suite's servers' is in the binary's texts.
    void noPasswordInTheBinary() {
        QProcess strings;
        strings.start("strings", {TABUNGAN_CLIENT});
        QVERIFY(strings.waitForFinished(60000) && strings.exitCode() == 0);
        const QByteArray texts = strings.readAllStandardOutput();
        // A known form name proves the output really is the binary's texts, so finding no secret
        // means something.
        QVERIFY(texts.contains("TfrmLogin")); // its texts were read
        Config test;
        // The test suite's config at the default path supplies the server password, and
        // root.password sits in the mysql folder beside it.
        test.load(Config::defaultPath());
        QFile root(QFileInfo(test.path()).absolutePath() + "/mysql/root.password");
        QVERIFY(root.open(QIODevice::ReadOnly));
        for (const QByteArray& secret :
             {QByteArray("zlgcqc"), test.bpr.password.toUtf8(), root.readAll().trimmed()}) {
            // An empty secret would match any text, so each secret must be non-empty for the
            // search to test anything.
            QVERIFY(!secret.isEmpty());
            QVERIFY2(!texts.contains(secret), secret.constData());
        }
    }

    void failureReadBack_data() {
        // An empty ini sets no TABUNGAN_CONFIG, and init has removed both XDG files, so the client
        // reads no file.
        QTest::addColumn<QString>("ini"); // empty: no file at all
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("secret");
        QTest::newRow("no server on the socket")
            << "[bpr]\nsocket=/nonexistent/mysqld.sock\nuser=tabungan\npassword=Rahasia-Satu9\n"
            << "[kode server 2002]"
            << "Rahasia-Satu9";
        // %SOCKET% becomes the test server's socket, so the server is reached and refuses the
        // wrong password with 1045.
        QTest::newRow("the server refuses the account")
            << "[bpr]\nsocket=%SOCKET%\nuser=tabungan\npassword=Salah-Dua8\n"
            << "[kode server 1045]"
            << "Salah-Dua8";
        // The program has no account of its own to fall back on.
        QTest::newRow("no account named") << "[bpr]\nsocket=%SOCKET%\nuser=tabungan\n"
                                          << "password di bagian [bpr] tidak diisi"
                                          << "";
        QTest::newRow("no server named in either file")
            << ""
            << "Bagian [bpr] tidak menyebut socket maupun host"
            << "";
    }
    void failureReadBack() {
        QFETCH(QString, ini);
        QFETCH(QString, line);
        QFETCH(QString, secret);
        Config test;
        test.load(Config::defaultPath());
        QProcessEnvironment environment = headless();
        pointConfigFoldersHere(&environment);
        // Without a named file, the start line's list of files begins with the user file.
        QString file = userFile();
        if (!ini.isEmpty()) {
            write(dir.filePath("named.ini"), QString(ini).replace("%SOCKET%", test.bpr.socket));
            file = dir.filePath("named.ini");
            environment.insert("TABUNGAN_CONFIG", file);
        }
        Client client(environment);
        // Waits on error lines only, and prints the whole log if the line never comes.
        QVERIFY2(client.waitFor(line, true), qPrintable(client.log()));
        const QString log = client.log();
        QVERIFY2(log.contains(QStringLiteral("Tabungan %1 dimulai").arg(journal::version())),
                 qPrintable(log));
        QVERIFY2(log.contains("Konfigurasi workstation: berkas yang dibaca: " + file),
                 qPrintable(log));
        if (ini.isEmpty())
            QVERIFY2(log.contains(systemFile() + " (tidak ada)"), qPrintable(log));
        if (!secret.isEmpty())
            QVERIFY2(!log.contains(secret), qPrintable(log));
    }

    // A fatal signal: the version, the last command and a backtrace, then the client dies of
    // that same signal.
    void fatalSignalLeavesATrace_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("segmentation fault") << SIGSEGV << "SIGSEGV";
        QTest::newRow("abort") << SIGABRT << "SIGABRT";
        QTest::newRow("bus error") << SIGBUS << "SIGBUS";
        QTest::newRow("arithmetic") << SIGFPE << "SIGFPE";
        QTest::newRow("illegal instruction") << SIGILL << "SIGILL";
    }
    void fatalSignalLeavesATrace() {
        QFETCH(int, signal);
        QFETCH(QString, name);
        // The client runs with the test process's own config, reaching the test server. Waiting
        // for the connection line makes the signal land after start-up.
        Client client(headless()); // on the test server, as ctest names it
        QVERIFY2(client.waitFor("Terhubung ke server database"), qPrintable(client.log()));
        ::kill(pid_t(client.process().processId()), signal);
        QVERIFY(client.process().waitForFinished(20000));
        // CrashExit, with exitCode equal to the signal number, shows the client died of the very
        // signal that was sent.
        QCOMPARE(client.process().exitStatus(), QProcess::CrashExit);
        QCOMPARE(client.process().exitCode(), signal);
        const QString header = QStringLiteral("tabungan %1 berhenti karena sinyal %2 (%3)")
                                   .arg(journal::version())
                                   .arg(signal)
                                   .arg(name);
        // Still readable after exit, because Client keeps the pid for the journal query.
        QVERIFY2(client.waitFor(header), qPrintable(client.log()));
        // No command ran before the signal, so the last command is "-".
        QVERIFY2(client.waitFor("perintah terakhir: -\nbacktrace:\n"), qPrintable(client.log()));
        // A backtrace frame from the binary itself.
        QVERIFY2(client.waitFor("/tabungan("), qPrintable(client.log()));
    }

    // The last command names the window, the control and its caption.
    void lastCommand_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a button clicked") << "click"
                                          << "frmLogin/NxButton1 \"OK\"";
        QTest::newRow("Space on a button") << "space"
                                           << "frmLogin/NxButton1 \"OK\"";
        QTest::newRow("Enter in a field") << "enter"
                                          << "frmLogin/eduserid";
        QTest::newRow("a menu item") << "menu"
                                     << "frmLogin/MenuItem2 \"Detail Transaksi Harian\"";
    }
    void lastCommand() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The window and control names are set by hand. The tracer installed on qApp in
        // initTestCase sees this process's input.
        QWidget window;
        window.setObjectName("frmLogin");
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        field->setObjectName("eduserid");
        auto* button = new QPushButton("OK", &window);
        button->setObjectName("NxButton1");
        layout->addWidget(field);
        layout->addWidget(button);
        QMenu menu(&window);
        QAction* item = menu.addAction("Detail Transaksi Harian");
        item->setObjectName("MenuItem2");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Every input must then replace this earlier click as the last command.
        QTest::mouseClick(field, Qt::LeftButton); // a click elsewhere first
        if (input == "click") {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (input == "space") {
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
        } else if (input == "enter") {
            // The button is clicked before Return, so the expected field shows that Enter replaces
            // the button click.
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            // Opens the menu at the window's top-left corner, then clicks the centre of the item's
            // rectangle.
            menu.popup(window.mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
        }
        QCOMPARE(crashtrace::lastCommand(), expected);
    }
};

// QTEST_MAIN builds the QApplication that initTestCase hands to crashtrace::install.
QTEST_MAIN(TestWorkstation)
#include "tst_workstation.moc"
