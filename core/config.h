#pragma once

#include <QString>
#include <QStringList>

// The workstation configuration: one INI file named by TABUNGAN_CONFIG, else tabungan.ini in
// the user's config folder. It resolves the aliases bpr and bprlokalBDE, the folder that stands
// for c:\vidazuravu\ and where passbook jobs go when the workstation has no printer.
struct DatabaseAlias {
    // The nodes of a cluster, "host:port" each, tried in this order; empty for one server.
    QStringList hosts;
    QString host;
    int port = 3306;
    QString socket;
    QString database;
    QString user;
    QString password;
};

class Config {
  public:
    static Config& instance();

    // Reads the file again; missing keys keep their defaults.
    void load();
    void load(const QString& path);

    QString path() const { return m_path; }
    DatabaseAlias bpr;    // central database
    QString localStore;   // folder of the alias bprlokalBDE
    QString reportFolder; // stands for c:\vidazuravu\ (report files)
    QString pdfFolder;    // passbook output when no printer exists

    static QString defaultPath();

  private:
    QString m_path;
};
