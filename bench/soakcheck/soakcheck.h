#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

// What stops the check itself (no connection, an unreadable or malformed log): exit 2.
struct CannotRun : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Amounts are counted in cents: DECIMAL(18,2) compared exactly, never through a double.
std::optional<qint64> parseCents(const QString& text);
QString formatCents(qint64 cents);

// One operation of the run, from its B line and (when the process lived) its E line.
struct Op {
    enum Outcome { Ok, Fail, Unknown };
    QString id;
    QString kind;
    QHash<QString, QString> args;
    QHash<QString, QString> results;
    qint64 begin = 0;
    std::optional<qint64> end; // none: the process died before it wrote the end
    Outcome outcome = Unknown;

    QString arg(const QString& key) const { return args.value(key); }
    QString result(const QString& key) const { return results.value(key); }
    // Acknowledged to its user before `other` began.
    bool endedBefore(const Op& other) const { return end && *end < other.begin; }
};

// Every *.log file of the folder, as the driver's processes wrote them.
std::vector<Op> readLog(const QString& folder);

struct Transaction {
    qint64 id = 0;
    QString rekening;
    qint64 debet = 0;
    qint64 kredit = 0;
    qint64 saldo = 0;
    QString tanggal;
    QString sandi;
    QString sumber;
    QString otorisasi;
};

struct TrailRow {
    qint64 id = 0;
    QString waktu;
    QString petugas;
    QString aksi;
    QString objek;
    QString rincian;
    QString token;
};

// A row of posisibuku, postingharian or aplikasibunga: a period or passbook claimed by runs.
struct Claim {
    int jalan = 0;
    int baris = 0;
    QString petugas;
    QString tanggal;
    QString token;
};

// The database as the check reads it, in one snapshot.
struct Bank {
    QString since;
    std::vector<Transaction> transactions; // by account, then id
    QHash<QString, std::vector<int>> byAccount;
    QHash<QString, std::vector<int>> byTag;
    QHash<qint64, int> byId;
    QHash<QString, qint64> storedSaldo; // tabungan.saldo by rekening
    QHash<QString, QString> accountKey; // tabungan.Id by rekening
    std::vector<TrailRow> trail;        // the run's rows of the actions checked
    QHash<QString, Claim> passbooks;    // by rekening
    QHash<QString, Claim> postings;     // by "cabang hari"
    QHash<QString, Claim> months;       // by bulan
    QHash<QString, int> ledgerRows;     // the run's harian rows of postings, by "cabang petugas"

    bool inRun(const QString& time) const { return time >= since; }
};

Bank readBank(const QString& defaultsFile, const QString& database, const QString& since);
