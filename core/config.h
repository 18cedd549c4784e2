#pragma once

#include <QString>
#include <QStringList>

// The workstation configuration: one INI file named by TABUNGAN_CONFIG, else the user's own
// "BPR KORVENA/tabungan.ini" in the config folder over the system-wide one of the same name
// (/etc/xdg, or the folders of XDG_CONFIG_DIRS), key by key: a key the user's file sets wins.
// It resolves the aliases bpr and bprlokalBDE, the folder that stands for c:\vidazuravu\ and
// where passbook jobs go when the workstation has no printer.
struct DatabaseAlias {
    // The nodes of a cluster, "host:port" each, tried in this order; empty for one server.
    QStringList hosts;
    // Else one server: the socket when it is set, else host and port.
    QString host;
    int port = 3306;
    QString socket;
    QString database;
    // The workstation's own account: the program has none built in.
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
    // Seconds the server gives a report file's query before it stops it: a heavy one must not
    // hold a connection and the server for as long as it likes.
    int reportTimeout = 60;

    // A value of the file that cannot be used (a port that is no port), named when the file is
    // read: each node of a cluster is connected to through a copy without the others.
    QString unusable;

    bool sslRequired() const { return ssl == QLatin1String("required"); }
    // What keeps the settings from naming a connection, empty when nothing does.
    QString problem() const;
};

// The passbook printer of the workstation ([printer]): where its texts land against the
// layout's positions, and the language it is driven in.
struct PassbookPrinter {
    // Millimetres added to every position, down and to the right.
    double top = 0;
    double left = 0;
    // Millimetres from one line to the next; 0 keeps the layout's 33 dots.
    double pitch = 0;
    // "escp2" when the passbook printer is driven raw, else empty: the graphical printer.
    QString language;
    // With a language: a device or file path (it begins with "/"), else a print queue's name.
    QString device;
    // A value of [printer] that cannot be used, named; empty when all can.
    QString unusable;
};

class Config {
  public:
    static Config& instance();

    // Reads the files again; keys that none sets keep their defaults.
    void load();
    // The files in their order, the one that wins first.
    void load(const QStringList& files);
    void load(const QString& path) { load(QStringList{path}); }

    // The file that wins (the workstation's own).
    QString path() const { return m_files.value(0); }
    // The files looked at, for a message about a setting that none of them gives: each one
    // that does not exist says so.
    QString filesRead() const;
    // What the program says of a setting ("reports/folder") that none of the files gives.
    QString missing(const QString& key) const;
    DatabaseAlias bpr;    // central database
    QString localStore;   // folder of the alias bprlokalBDE
    QString reportFolder; // stands for c:\vidazuravu\ (report files)
    QString pdfFolder;    // passbook output when no printer exists
    PassbookPrinter passbook;

    static QString defaultPath();
    // TABUNGAN_CONFIG alone, else the user's file and then the system-wide ones.
    static QStringList defaultFiles();

  private:
    QStringList m_files;
};
