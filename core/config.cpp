#include "core/config.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A TCP port as the file writes it; 0 when it is none. The client library would take 0 for its
// own default port and might reach another server.
int portNumber(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

} // namespace

QString DatabaseAlias::problem() const {
    if (hosts.isEmpty() && socket.isEmpty() && host.isEmpty())
        return QStringLiteral("Bagian [bpr] tidak menyebut socket maupun host server database");
    if (!unusable.isEmpty())
        return unusable;
    if (!ssl.isEmpty() && !sslRequired())
        return QStringLiteral("ssl di bagian [bpr] hanya mengenal nilai required, bukan %1")
            .arg(ssl);
    if (readTimeout <= 0 || writeTimeout <= 0)
        return QStringLiteral("read-timeout dan write-timeout di bagian [bpr] harus berupa jumlah "
                              "detik");
    return QString();
}

Config& Config::instance() {
    static Config config;
    return config;
}

QString Config::defaultPath() {
    const QString fromEnv = qEnvironmentVariable("TABUNGAN_CONFIG");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("BPR KORVENA/tabungan.ini"));
}

void Config::load() {
    load(defaultPath());
}

void Config::load(const QString& path) {
    m_path = path;
    QSettings ini(path, QSettings::IniFormat);
    bpr = DatabaseAlias();
    // A list in the file reads as one already split at its commas.
    for (const QString& host : ini.value("bpr/hosts").toStringList())
        if (!host.trimmed().isEmpty())
            bpr.hosts << host.trimmed();
    bpr.host = ini.value("bpr/host").toString();
    bpr.port = portNumber(ini.value("bpr/port", bpr.port).toString());
    if (bpr.port == 0)
        bpr.unusable =
            QStringLiteral("port di bagian [bpr] harus berupa nomor port dari 1 sampai 65535");
    for (const QString& entry : std::as_const(bpr.hosts)) {
        const int colon = int(entry.lastIndexOf(QLatin1Char(':')));
        if (bpr.unusable.isEmpty() && colon >= 0 && portNumber(entry.mid(colon + 1)) == 0)
            bpr.unusable = QStringLiteral("hosts di bagian [bpr]: port pada %1 harus berupa nomor "
                                          "port dari 1 sampai 65535")
                               .arg(entry);
    }
    bpr.socket = ini.value("bpr/socket").toString();
    bpr.database = ini.value("bpr/database", "bpr").toString();
    // The credentials fixed in the data module, unless the workstation names its own.
    bpr.user = ini.value("bpr/user", DatabaseAlias::fixedUser).toString();
    bpr.password = ini.value("bpr/password", DatabaseAlias::fixedPassword).toString();
    bpr.ssl = ini.value("bpr/ssl").toString();
    bpr.sslCa = ini.value("bpr/ssl-ca").toString();
    bpr.sslCert = ini.value("bpr/ssl-cert").toString();
    bpr.sslKey = ini.value("bpr/ssl-key").toString();
    // Not a number of seconds: 0, which problem() names.
    bpr.readTimeout = ini.value("bpr/read-timeout", bpr.readTimeout).toInt();
    bpr.writeTimeout = ini.value("bpr/write-timeout", bpr.writeTimeout).toInt();
    localStore = ini.value("bprlokalBDE/path").toString();
    reportFolder = ini.value("reports/folder").toString();
    pdfFolder = ini.value("printer/pdffolder", QDir::homePath()).toString();
}
