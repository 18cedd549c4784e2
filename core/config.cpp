#include "core/config.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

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
    // A list in the file reads as one already split at its commas.
    bpr.hosts.clear();
    for (const QString& host : ini.value("bpr/hosts").toStringList())
        if (!host.trimmed().isEmpty())
            bpr.hosts << host.trimmed();
    bpr.host = ini.value("bpr/host", "127.0.0.1").toString();
    bpr.port = ini.value("bpr/port", 3306).toInt();
    bpr.socket = ini.value("bpr/socket").toString();
    bpr.database = ini.value("bpr/database", "bpr").toString();
    // The credentials fixed in the data module, unless the workstation names its own.
    bpr.user = ini.value("bpr/user", "root").toString();
    bpr.password = ini.value("bpr/password", "zlgcqc!").toString();
    localStore = ini.value("bprlokalBDE/path").toString();
    reportFolder = ini.value("reports/folder").toString();
    pdfFolder = ini.value("printer/pdffolder", QDir::homePath()).toString();
}
