/*
 * Reads the workstation's INI settings into the Config singleton so that a bad value becomes a
 * readable message instead of a failure. defaultFiles picks the files, and load reads them through
 * LayeredSettings, where the first file that sets a key wins. It fills the database alias, folders
 * and passbook printer, and keeps only the first problem found in bpr.unusable or
 * passbook.unusable. DatabaseAlias::problem then reports what stops a connection, so it is
 * meaningful only after load.
 */
#include "core/config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A TCP port as the file writes it; 0 when it is none. The client library would take 0 for its
// own default port and might reach another server.
int portNumber(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // " 3306 " gives 3306; "70000", "0" and "abc" all give 0.
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

// QSettings ends a value at ';' (the rest is a comment) and reads one with ',' as a list, which
// reads as empty text: a password "ab;cd" would become "ab". Such a value must be quoted; the
// first one that is not is named. hosts= is a list on purpose.
QString cutValue(const QString& path) {
    QFile file(path);
    // An unreadable file raises no complaint here.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString section;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            section = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
            continue;
        }
        const int equals = int(line.indexOf(QLatin1Char('=')));
        // Lines without '=' and comment lines are skipped; a section header was already handled
        // above.
        if (equals < 0 || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        const bool list = section == QLatin1String("bpr") && key == QLatin1String("hosts");
        // password=ab;cd and user=a,b are named, but password="ab;cd" passes because it starts
        // with a quote; hosts=a,b in [bpr] passes while hosts=a;b does not.
        if (!value.startsWith(QLatin1Char('"')) &&
            (value.contains(QLatin1Char(';')) || (!list && value.contains(QLatin1Char(',')))))
            return QStringLiteral("%1 di bagian [%2] memuat ; atau , dan akan terbaca terpotong: "
                                  "tulis nilainya di antara tanda kutip (\"...\") di %3")
                .arg(key, section, path);
    }
    return QString();
}

// A length in millimetres as the file writes it, with a decimal point whatever the locale.
double millimetres(const QString& text, bool* ok) {
    // "12.5" is accepted, while "12,5" fails to parse and "1500" fails the bound.
    const double value = text.trimmed().toDouble(ok);
    *ok = *ok && std::isfinite(value) && std::abs(value) <= 1000;
    return value;
}

// A key absent from the files comes as an invalid QVariant and leaves its field as PassbookPrinter
// sets it; only the first bad value is reported.
PassbookPrinter passbookPrinter(const QVariant& top, const QVariant& left, const QVariant& pitch,
                                const QString& passbook) {
    PassbookPrinter printer;
    const struct {
        const char* key;
        QVariant value;
        double* field;
    } lengths[] = {{"top", top, &printer.top},
                   {"left", left, &printer.left},
                   {"pitch", pitch, &printer.pitch}};
    for (const auto& length : lengths) {
        if (!length.value.isValid())
            continue;
        bool ok = false;
        *length.field = millimetres(length.value.toString(), &ok);
        if (!ok && printer.unusable.isEmpty())
            printer.unusable =
                QStringLiteral("%1 di bagian [printer] harus berupa jumlah milimeter "
                               "dengan titik desimal, bukan %2")
                    .arg(QLatin1String(length.key), length.value.toString());
    }
    // Checked after the loop, so a bad number named above takes precedence; top and left may be
    // negative, down to -1000.
    if (printer.pitch < 0 && printer.unusable.isEmpty())
        printer.unusable = QStringLiteral("pitch di bagian [printer] tidak boleh negatif");
    const QString value = passbook.trimmed();
    // An empty passbook value leaves language and device unset and reports nothing.
    if (!value.isEmpty()) {
        printer.language = value.section(QLatin1Char(':'), 0, 0);
        // section(':', 1) keeps everything after the first colon, so "escp2:/dev/usb/lp0" gives
        // device "/dev/usb/lp0", and "escp2:" gives an empty device, which is reported.
        printer.device = value.section(QLatin1Char(':'), 1).trimmed();
        if ((printer.language != QLatin1String("escp2") || printer.device.isEmpty()) &&
            printer.unusable.isEmpty())
            printer.unusable = QStringLiteral("passbook di bagian [printer] harus berupa "
                                              "escp2:/jalur/perangkat atau escp2:nama-antrean, "
                                              "bukan %1")
                                   .arg(value);
    }
    return printer;
}

} // namespace

// The checks run in a fixed order and the first that matches is the only one returned; an empty
// string means none matched.
QString DatabaseAlias::problem() const {
    if (hosts.isEmpty() && socket.isEmpty() && host.isEmpty())
        return QStringLiteral("Bagian [bpr] tidak menyebut socket maupun host server database");
    if (!unusable.isEmpty())
        return unusable;
    // user is checked before password, so with both empty only user is named.
    for (const auto& [key, value] : {std::pair{"user", &user}, std::pair{"password", &password}})
        if (value->isEmpty())
            return QStringLiteral("%1 di bagian [bpr] tidak diisi: setiap workstation masuk ke "
                                  "server database dengan akunnya sendiri")
                .arg(QLatin1String(key));
    if (!ssl.isEmpty() && !sslRequired())
        return QStringLiteral("ssl di bagian [bpr] hanya mengenal nilai required, bukan %1")
            .arg(ssl);
    // Without an authority the link is encrypted to whichever server answers.
    if (sslRequired() && sslCa.isEmpty())
        return QStringLiteral("ssl=required di bagian [bpr] memerlukan ssl-ca, sertifikat "
                              "otoritas yang menandatangani sertifikat server");
    // toInt in load turns a non-numeric value into 0, which is caught here.
    if (readTimeout <= 0 || writeTimeout <= 0 || reportTimeout <= 0)
        return QStringLiteral("read-timeout, write-timeout dan report-timeout di bagian [bpr] "
                              "harus berupa jumlah detik");
    return QString();
}

namespace {

// Several INI files read as one: a key comes from the first file that sets it.
class LayeredSettings {
  public:
    explicit LayeredSettings(const QStringList& files) {
        // One QSettings per file, kept in the order given; a file that does not exist simply
        // contains no keys.
        for (const QString& file : files)
            m_files.push_back(std::make_unique<QSettings>(file, QSettings::IniFormat));
    }
    // A key set to an empty value in an earlier file still wins over later files; the fallback is
    // used only when no file has the key.
    QVariant value(const QString& key, const QVariant& fallback = QVariant()) const {
        for (const auto& file : m_files)
            if (file->contains(key))
                return file->value(key);
        return fallback;
    }

  private:
    std::vector<std::unique_ptr<QSettings>> m_files;
};

} // namespace

Config& Config::instance() {
    static Config config;
    return config;
}

QString Config::defaultPath() {
    return defaultFiles().constFirst();
}

// TABUNGAN_CONFIG replaces the whole search list with that single file.
QStringList Config::defaultFiles() {
    const QString fromEnv = qEnvironmentVariable("TABUNGAN_CONFIG");
    if (!fromEnv.isEmpty())
        return {fromEnv};
    // The user's config folder first, then XDG_CONFIG_DIRS (/etc/xdg when unset).
    QStringList files;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files << QDir(folder).filePath(QStringLiteral("BPR KORVENA/tabungan.ini"));
    return files;
}

QString Config::filesRead() const {
    QStringList files;
    for (const QString& file : m_files)
        files << (QFileInfo::exists(file) ? file : file + QStringLiteral(" (tidak ada)"));
    return QStringLiteral("berkas yang dibaca: ") + files.join(QStringLiteral(", "));
}

QString Config::missing(const QString& key) const {
    // missing("bpr/user") gives "user di bagian [bpr] tidak diisi (berkas yang dibaca: ...)".
    return QStringLiteral("%1 di bagian [%2] tidak diisi (%3)")
        .arg(key.section('/', 1), key.section('/', 0, 0), filesRead());
}

void Config::load() {
    load(defaultFiles());
}

void Config::load(const QStringList& files) {
    m_files = files;
    const LayeredSettings ini(files);
    // Starting from a fresh DatabaseAlias means a second load keeps no hosts or message from the
    // first.
    bpr = DatabaseAlias();
    // A list in the file reads as one already split at its commas.
    for (const QString& host : ini.value("bpr/hosts").toStringList())
        if (!host.trimmed().isEmpty())
            bpr.hosts << host.trimmed();
    bpr.host = ini.value("bpr/host").toString();
    // When the key is absent, the alias's own default port goes through the same check.
    bpr.port = portNumber(ini.value("bpr/port", bpr.port).toString());
    if (bpr.port == 0)
        bpr.unusable =
            QStringLiteral("port di bagian [bpr] harus berupa nomor port dari 1 sampai 65535");
    for (const QString& entry : std::as_const(bpr.hosts)) {
        const int colon = int(entry.lastIndexOf(QLatin1Char(':')));
        // "db1:3307" passes and "db1:x" is named; an entry without a colon is not checked here,
        // and a message already set for port stays.
        if (bpr.unusable.isEmpty() && colon >= 0 && portNumber(entry.mid(colon + 1)) == 0)
            bpr.unusable = QStringLiteral("hosts di bagian [bpr]: port pada %1 harus berupa nomor "
                                          "port dari 1 sampai 65535")
                               .arg(entry);
    }
    bpr.socket = ini.value("bpr/socket").toString();
    bpr.database = ini.value("bpr/database", "bpr").toString();
    bpr.user = ini.value("bpr/user").toString();
    bpr.password = ini.value("bpr/password").toString();
    bpr.ssl = ini.value("bpr/ssl").toString();
    bpr.sslCa = ini.value("bpr/ssl-ca").toString();
    bpr.sslCert = ini.value("bpr/ssl-cert").toString();
    bpr.sslKey = ini.value("bpr/ssl-key").toString();
    // Not a number of seconds: 0, which problem() names.
    bpr.readTimeout = ini.value("bpr/read-timeout", bpr.readTimeout).toInt();
    bpr.writeTimeout = ini.value("bpr/write-timeout", bpr.writeTimeout).toInt();
    bpr.reportTimeout = ini.value("bpr/report-timeout", bpr.reportTimeout).toInt();
    localStore = ini.value("bprlokalBDE/path").toString();
    reportFolder = ini.value("reports/folder").toString();
    // Without a setting, PDFs go to the user's home folder.
    pdfFolder = ini.value("printer/pdffolder", QDir::homePath()).toString();
    passbook =
        passbookPrinter(ini.value("printer/top"), ini.value("printer/left"),
                        ini.value("printer/pitch"), ini.value("printer/passbook").toString());
    // Scans every file, including ones whose keys are shadowed by earlier files, but only while no
    // other problem has been found, and stops at the first message.
    for (const QString& file : files)
        if (bpr.unusable.isEmpty())
            bpr.unusable = cutValue(file);
}
