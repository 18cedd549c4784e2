// One workstation of the soak run: this client's own windows and their handlers, driven the way
// a teller or an officer works through a busy hour, with the boxes answered and the printer
// recorded by the test doubles. It has no SQL of its own: what it reads it reads through the
// windows. Every command goes into the run's operations log with what the user was told.
//
//   SOAKDESK_PASSWORD=PW soakdesk --log FILE --name NAME --role teller|officer --user ID
//            --accounts R,R,... --seconds N --seed N [--no-edits]

#include "accounts/passbookstate.h"
#include "accounts/uOtorisasi.h"
#include "accounts/ukartutab.h"
#include "accounts/umaintab.h"
#include "app/desk.h"
#include "app/umenu.h"
#include "bench/soak/operationlog.h"
#include "core/config.h"
#include "core/dialogs.h"
#include "core/formats.h"
#include "core/guard.h"
#include "core/toolkittexts.h"
#include "daily/urekaptab.h"
#include "data/query.h"
#include "data/uDm.h"
#include "login/uLogin.h"
#include "monthend/unomitabK.h"
#include "tests/support/deskreading.h"
#include "tests/support/fakes.h"
#include "tests/support/gridediting.h"
#include "tests/support/recordingcanvas.h"
#include "widgets/editablegrid.h"
#include "widgets/groupinggrid.h"
#include "widgets/slidingnotification.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <QThread>

namespace {

// The boxes a user answers: Yes to a command's own question, No to doing a posted day or an
// applied month again (that is the other workstation's run), and every text kept for the
// outcome.
class SoakDialogs : public Dialogs {
  public:
    SoakDialogs() { Dialogs::install(this); }
    ~SoakDialogs() override { Dialogs::install(nullptr); }
    void message(const QString& text) override { shown << text; }
    bool confirm(const QString& text) override {
        shown << text;
        return !text.contains(QStringLiteral("lagi"));
    }
    void error(const QString& text) override {
        shown << text;
        errors << text;
    }
    void clear() {
        shown.clear();
        errors.clear();
    }
    QStringList shown;
    QStringList errors;
};

struct Settings {
    QString name;
    QString role;
    QString user;
    QString password;
    QStringList accounts;
    int seconds = 60;
    quint32 seed = 1;
    bool edits = true; // grid edits among an officer's commands
};

class Workstation {
  public:
    Workstation(const Settings& settings, OperationLog& log)
        : m_settings(settings), m_log(log), m_random(settings.seed) {}

    void run() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < qint64(m_settings.seconds) * 1000) {
            if (!frmmenu->isVisible() && !logIn()) {
                QThread::msleep(300);
                continue;
            }
            m_dialogs.clear();
            step();
            QApplication::processEvents();
            // A user reads an error box before going on: no storm of commands on a server
            // that is away.
            if (!m_dialogs.errors.isEmpty())
                QThread::msleep(500);
        }
        frmmenu->LogoutExecute();
    }

  private:
    bool logIn() {
        m_dialogs.clear();
        frmLogin->eduserid->setText(m_settings.user);
        frmLogin->edpassword->setText(m_settings.password);
        core::runCommand([] { frmLogin->NxButton1Click(); });
        frmLogin->na1->hide();
        return frmmenu->isVisible();
    }

    QString account() {
        return m_settings.accounts.at(int(m_random.bounded(m_settings.accounts.size())));
    }
    int pick(std::initializer_list<int> weights) {
        int total = 0;
        for (int w : weights)
            total += w;
        int at = int(m_random.bounded(total));
        int index = 0;
        for (int w : weights) {
            if (at < w)
                return index;
            at -= w;
            ++index;
        }
        return index - 1;
    }

    void step() {
        if (m_settings.role == QLatin1String("teller")) {
            switch (pick({5, 3, 1})) {
            case 0:
                balance();
                break;
            case 1:
                printPassbook();
                break;
            default:
                passbookState();
            }
            return;
        }
        switch (pick({8, 3, m_settings.edits ? 2 : 0, 1, 2, 1})) {
        case 0:
            authorize();
            break;
        case 1:
            pending();
            break;
        case 2:
            edit();
            break;
        case 3:
            post();
            break;
        case 4:
            balance();
            break;
        default:
            applyInterest();
        }
    }

    // What the user was told of a command that saves: the unknown outcome has its own words;
    // any other error box or refusal means nothing was saved.
    QString outcome(bool ran, const QStringList& refusals = {}) const {
        for (const QString& text : m_dialogs.shown)
            if (text.contains(QStringLiteral("belum dapat dipastikan")))
                return QStringLiteral("unknown");
        for (const QString& text : m_dialogs.errors)
            if (text.startsWith(QStringLiteral("Perintah ini sudah tersimpan di server")))
                return QStringLiteral("ok");
        if (!ran || !m_dialogs.errors.isEmpty())
            return QStringLiteral("fail");
        for (const QString& text : m_dialogs.shown)
            for (const QString& refusal : refusals)
                if (text.contains(refusal))
                    return QStringLiteral("fail");
        return QStringLiteral("ok");
    }

    // The card, looked up: its balance as the card shows it.
    void balance() {
        const QString rekening = account();
        const QString op = m_log.begin("read", "what=balance rekening=" + rekening);
        m_dialogs.clear();
        const bool ran = lookUp(rekening);
        if (!ran || !dm->qcaritab->isOpen() || dm->qcaritab->isEmpty()) {
            finish(op, "fail");
            return;
        }
        finish(op, "ok",
               "saldo=" + QString::number(dm->qcaritab->fieldByName("saldo").asFloat(), 'f', 2));
    }

    bool lookUp(const QString& rekening) {
        WindowHost::instance().showModal(frmKartu);
        frmKartu->edrekening->setText(rekening);
        return core::runCommand([] { frmKartu->edrekeningExit(); });
    }

    void passbookState() {
        const QString rekening = account();
        const QString op = m_log.begin("read", "what=passbook rekening=" + rekening);
        passbook::State state;
        if (!core::runCommand([&] { state = passbook::readState(rekening); })) {
            finish(op, "fail");
            return;
        }
        finish(op, "ok", "jalan=" + QString::number(state.runs.toInt()));
    }

    // New lines printed on the passbook and confirmed by the teller.
    void printPassbook() {
        const QString rekening = account();
        m_dialogs.clear();
        if (!lookUp(rekening))
            return;
        passbook::State seen;
        if (!core::runCommand([&] { seen = passbook::readState(rekening); }))
            return;
        const QString op = m_log.begin("passbook", QStringLiteral("rekening=%1 petugas=%2 jalan=%3")
                                                       .arg(rekening, m_settings.user)
                                                       .arg(seen.runs.toInt()));
        m_dialogs.clear();
        const bool ran = core::runCommand([] { frmKartu->cetbarisbaruExecute(); });
        const bool confirmed = m_dialogs.shown.contains(
            QStringLiteral("Apakah baris-baris buku tabungan tercetak dengan benar?"));
        const QString told = outcome(ran && confirmed, {QStringLiteral("baru saja dicetak"),
                                                        QStringLiteral("sudah tercetak")});
        finish(op, told,
               told == QLatin1String("ok") ? "jalan=" + QString::number(seen.runs.toInt() + 1)
                                           : QString());
    }

    // The pending list of the branch, read again.
    void pending() {
        const QString op =
            m_log.begin("read", "what=pending cabang=" + LoginContext::instance().branch());
        m_dialogs.clear();
        WindowHost::instance().showModal(frmOtorisasi);
        const bool ran = core::runCommand([] { frmOtorisasi->refreshExecute(); });
        finish(op, ran ? "ok" : "fail", ran ? "ids=" + pendingIds().join(',') : QString());
    }

    static QStringList pendingIds() {
        QStringList ids;
        for (int id : deskreading::pendingIds())
            ids << QString::number(id);
        return ids;
    }

    // One of the pending transactions the list shows, authorized.
    void authorize() {
        m_dialogs.clear();
        WindowHost::instance().showModal(frmOtorisasi);
        if (!core::runCommand([] { frmOtorisasi->refreshExecute(); }))
            return;
        const QAbstractItemModel* model = frmOtorisasi->grid->model();
        if (model->rowCount() == 0)
            return;
        const int row = int(m_random.bounded(model->rowCount()));
        frmOtorisasi->grid->view()->setCurrentIndex(model->index(row, 0));
        const QString id = model->index(row, 0).data().toString();
        const QString op =
            m_log.begin("authorize", QStringLiteral("id=%1 petugas=%2").arg(id, m_settings.user));
        m_dialogs.clear();
        const bool ran = core::runCommand([] { frmOtorisasi->OtorisasiExecute(); });
        finish(op, outcome(ran));
    }

    // A grid edit in the account table: the reason of a block on one of the accounts.
    void edit() {
        const QString rekening = account();
        m_dialogs.clear();
        WindowHost::instance().showModal(frmmaintab);
        EditableGrid* grid = frmmaintab->DBGrid1;
        if (!grid->table()->isOpen() && !core::runCommand([] { frmmaintab->FormShow(); }))
            return;
        const int row = gridediting::rowOf(grid, "rekening", rekening);
        if (row < 0)
            return;
        const QString value = QStringLiteral("S%1").arg(m_random.bounded(100000));
        const QString op = m_log.begin("edit", QStringLiteral("rekening=%1 field=Alasan value=%2 "
                                                              "petugas=%3")
                                                   .arg(rekening, value, m_settings.user));
        m_dialogs.clear();
        const bool ran = core::runCommand([&] {
            gridediting::typeOver(
                gridediting::openEditor(grid, gridediting::cell(grid, row, "Alasan")), value);
            grid->post();
        });
        const QString told = outcome(ran);
        finish(op, told);
        // A refused row is taken back, as the user would, so the next edit starts clean.
        if (told != QLatin1String("ok"))
            grid->table()->cancel();
    }

    // The day's recap of the branch, posted.
    void post() {
        m_dialogs.clear();
        WindowHost::instance().showModeless(frmrekaptab);
        if (!core::runCommand([] { frmrekaptab->batalExecute(); }))
            return;
        const QString op = m_log.begin(
            "posting", QStringLiteral("cabang=%1 hari=%2 petugas=%3")
                           .arg(LoginContext::instance().branch(),
                                QDate::currentDate().toString(Qt::ISODate), m_settings.user));
        m_dialogs.clear();
        const bool ran = core::runCommand([] { frmrekaptab->PostExecute(); });
        const bool posted =
            m_dialogs.shown.contains(QStringLiteral("Proses Posting Berhasil ...."));
        QString told = outcome(ran && posted);
        finish(op, told,
               told == QLatin1String("ok") ? "baris=" + QString::number(dm->qRT->recordCount())
                                           : QString());
    }

    // The month's interest, applied from the consolidated list (once per month: the other
    // officers are asked whether to run it again and say No).
    void applyInterest() {
        m_dialogs.clear();
        WindowHost::instance().showModal(frmNomiK);
        if (!core::runCommand([] { frmNomiK->RefreshExecute(); }))
            return;
        const QString op = m_log.begin(
            "monthend",
            QStringLiteral("bulan=%1 petugas=%2")
                .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM")), m_settings.user));
        m_dialogs.clear();
        const bool ran = core::runCommand([] { frmNomiK->AplikasiExecute(); });
        // Declined (the month applied already, or another month's list): nothing was run.
        const bool asked =
            !m_dialogs.shown.isEmpty() &&
            m_dialogs.shown.first().startsWith(QStringLiteral("Proses Aplikasi Bunga"));
        finish(op, outcome(ran && asked && m_dialogs.shown.size() == 1));
        frmNomiK->close();
    }

    // Ends an operation in the log; what the user read of one that did not succeed goes into
    // the desk's journal, for the run's reader.
    void finish(const QString& op, const QString& told, const QString& results = {}) {
        m_log.end(op, told, results);
        if (told != QLatin1String("ok") && !m_dialogs.shown.isEmpty())
            fprintf(stderr, "soakdesk: %s %s: %s\n", qPrintable(op), qPrintable(told),
                    qPrintable(m_dialogs.shown.join(" | ")));
    }

    Settings m_settings;
    OperationLog& m_log;
    QRandomGenerator m_random;
    SoakDialogs m_dialogs;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    core::pinCNumbers();
    core::installToolkitTexts();
    QApplication::setApplicationName(QStringLiteral("Tabungan"));
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale::system());
    core::DateSettings::resetToLocale();
    Config::instance().load();

    QCommandLineParser parser;
    for (const char* option : {"log", "name", "role", "user", "accounts", "seconds", "seed"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(option), {}, "value"));
    parser.addOption(QCommandLineOption("no-edits"));
    parser.process(app);
    Settings settings;
    settings.name = parser.value("name");
    settings.role = parser.value("role");
    settings.user = parser.value("user");
    settings.password = qEnvironmentVariable("SOAKDESK_PASSWORD");
    settings.accounts = parser.value("accounts").split(',', Qt::SkipEmptyParts);
    settings.seconds = parser.value("seconds").toInt();
    settings.seed = parser.value("seed").toUInt();
    settings.edits = !parser.isSet("no-edits");
    if (settings.name.isEmpty() || settings.accounts.isEmpty() || settings.seconds <= 0) {
        fprintf(stderr, "soakdesk: --name, --accounts and --seconds are needed\n");
        return 2;
    }
    OperationLog log(parser.value("log"), settings.name);
    if (!log.isOpen()) {
        fprintf(stderr, "soakdesk: cannot open the log %s\n", qPrintable(parser.value("log")));
        return 2;
    }

    RecordingHost host;
    RecordingCanvas canvas;
    desk::createObjects();
    frmLogin->show();
    {
        Workstation workstation(settings, log);
        workstation.run();
    }
    desk::destroyObjects();
    return 0;
}
