#pragma once

#include <QString>
#include <QStringList>

// The workstation configuration: one INI file named by TABUNGAN_CONFIG, else tabungan.ini in
// the user's config folder. It resolves the aliases bpr and bprlokalBDE, the folder that stands
// for c:\vidazuravu\ and where passbook jobs go when the workstation has no printer.
struct DatabaseAlias {
    // The account fixed in the data module; a workstation may name another.
    static constexpr const char* fixedUser = "root";
    static constexpr const char* fixedPassword = "zlgcqc!";

    // The nodes of a cluster, "host:port" each, tried in this order; empty for one server.
    QStringList hosts;
    // Else one server: the socket when it is set, else host and port.
    QString host;
    int port = 3306;
    QString socket;
    QString database;
    QString user;
    QString password;
    // "required": the link must be encrypted, or the connection is refused.
    QString ssl;
    QString sslCa;
    QString sslCert;
    QString sslKey;
    // Seconds a statement may wait on the server before it fails as a lost connection. Long
    // enough for the longest statement of a full-size bank (the month-end, the analysis of
    // every transaction): those take seconds.
    int readTimeout = 300;
    int writeTimeout = 300;

    // A value of the file that cannot be used (a port that is no port), named when the file is
    // read: each node of a cluster is connected to through a copy without the others.
    QString unusable;

    bool sslRequired() const { return ssl == QLatin1String("required"); }
    // What keeps the settings from naming a connection, empty when nothing does.
    QString problem() const;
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
