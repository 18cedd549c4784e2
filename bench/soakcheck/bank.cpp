/*
 * Reads the bank's state for the soak check from a MySQL or MariaDB server, all within one
 * read-only snapshot, into a Bank value. Server wraps one client connection whose settings come
 * from a defaults file. Any connection or query failure throws CannotRun. readBank picks a session
 * setting for Galera clusters, fixes the isolation level, and opens the snapshot. It then streams
 * each table into the Bank's lists and maps and commits at the end.
 */
#include "soakcheck.h"

#include <QFileInfo>
#include <functional>
#include <memory>
#include <mysql.h>

namespace {

class Server {
  public:
    // Connects at once, so a constructed Server is always usable; any failure throws from here.
    Server(const QString& defaultsFile, const QString& database) {
        // The client library ignores a defaults file it cannot read and goes to its own
        // default server: better to say so.
        if (!QFileInfo(defaultsFile).isReadable())
            throw CannotRun(QStringLiteral("%1: not readable").arg(defaultsFile).toStdString());
        const QByteArray file = defaultsFile.toLocal8Bit();
        // Host, user and password come only from the file's client group, which is why the connect
        // call passes them as null.
        mysql_options(m_mysql, MYSQL_READ_DEFAULT_FILE, file.constData());
        mysql_options(m_mysql, MYSQL_READ_DEFAULT_GROUP, "client");
        // A paused server must not hold the check for ever.
        const unsigned int connectTimeout = 30;
        // Ten minutes per read, so one large streamed table can still finish.
        const unsigned int readTimeout = 600;
        mysql_options(m_mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
        mysql_options(m_mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
        if (!mysql_real_connect(m_mysql, nullptr, nullptr, nullptr, database.toUtf8().constData(),
                                0, nullptr, 0))
            fail("cannot connect");
        if (mysql_set_character_set(m_mysql, "utf8mb4") != 0)
            fail("utf8mb4");
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // For statements whose rows are not wanted; any result is stored and freed so the next query
    // on the connection can run.
    void exec(const QString& sql) {
        const QByteArray text = sql.toUtf8();
        if (mysql_real_query(m_mysql, text.constData(), text.size()) != 0)
            fail(sql);
        if (MYSQL_RES* result = mysql_store_result(m_mysql))
            mysql_free_result(result);
    }

    // Each row of the statement, its NULLs as null strings; rows are streamed, not held.
    void each(const QString& sql, const std::function<void(const QStringList&)>& take) {
        const QByteArray text = sql.toUtf8();
        if (mysql_real_query(m_mysql, text.constData(), text.size()) != 0)
            fail(sql);
        // Unbuffered: rows come off the wire as they are fetched, so no other query may run until
        // the result is freed.
        MYSQL_RES* result = mysql_use_result(m_mysql);
        if (!result)
            fail(sql);
        const unsigned int columns = mysql_num_fields(result);
        QStringList row;
        while (MYSQL_ROW values = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            row.clear();
            for (unsigned int i = 0; i < columns; ++i)
                row << (values[i] ? QString::fromUtf8(values[i], int(lengths[i])) : QString());
            take(row);
        }
        // A null row means either the end or a lost connection; only the error number tells them
        // apart, and it is checked before the free.
        const bool broken = mysql_errno(m_mysql) != 0;
        mysql_free_result(result);
        if (broken)
            fail(sql);
    }

  private:
    [[noreturn]] void fail(const QString& what) const {
        throw CannotRun(QStringLiteral("%1: %2")
                            .arg(what, QString::fromUtf8(mysql_error(m_mysql)))
                            .toStdString());
    }
    // Closed also when the constructor gives up half way.
    std::unique_ptr<MYSQL, decltype(&mysql_close)> m_handle{mysql_init(nullptr), mysql_close};
    // Declared after m_handle, so it is initialized from the already created handle.
    MYSQL* m_mysql = m_handle.get();
};

// A NULL column or a value parseCents rejects both count as zero cents.
qint64 cents(const QString& value) {
    return value.isNull() ? 0 : parseCents(value).value_or(0);
}

// Column 0 is the map key and is left out; columns 1 to 5 fill the claim in order.
Claim claim(const QStringList& row) {
    return Claim{row[1].toInt(), row[2].toInt(), row[3], row[4], row[5]};
}

} // namespace

Bank readBank(const QString& defaultsFile, const QString& database, const QString& since) {
    Server server(defaultsFile, database);
    bool galera = false;
    // galera is set only when the server reports exactly 1.
    server.each("SELECT @@wsrep_on", [&](const QStringList& row) { galera = row[0] == "1"; });
    // Makes this session's reads wait until the node has applied what other nodes committed before
    // them.
    if (galera)
        server.exec("SET SESSION wsrep_sync_wait = 1");
    // Every table as of one moment.
    server.exec("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ");
    server.exec("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY");

    Bank bank;
    bank.since = since;
    // since is placed between quotes and compared as the server's own literal.
    const QString from = "'" + since + "'";
    server.each("SELECT id, rekening, debet, kredit, saldo, tanggal, sandi, SumberDana, Otorisasi "
                "FROM trantab ORDER BY rekening, id",
                [&](const QStringList& r) {
                    Transaction t{r[0].toLongLong(),
                                  r[1],
                                  cents(r[2]),
                                  cents(r[3]),
                                  cents(r[4]),
                                  r[5],
                                  r[6],
                                  r[7],
                                  r[8]};
                    // The size before the push_back is the index the row will take in
                    // transactions.
                    const int index = int(bank.transactions.size());
                    // Because the rows arrive ordered by rekening then id, each account's index
                    // list is in ascending id.
                    bank.byAccount[t.rekening].push_back(index);
                    if (!t.sumber.isEmpty())
                        bank.byTag[t.sumber].push_back(index);
                    bank.byId.insert(t.id, index);
                    bank.transactions.push_back(t);
                });
    server.each("SELECT Id, rekening, saldo FROM tabungan", [&](const QStringList& r) {
        bank.accountKey.insert(r[1], r[0]);
        bank.storedSaldo.insert(r[1], cents(r[2]));
    });
    server.each("SELECT id, waktu, petugasid, aksi, objek, rincian, token FROM jejakaudit "
                "WHERE waktu >= " +
                    from +
                    " AND aksi IN ('OTORISASI', 'OTORISASI SENDIRI', 'CETAK BUKU', "
                    "'CETAK SAMPUL', 'POSTING HARIAN', 'APLIKASI BUNGA', 'UBAH DATA') "
                    "ORDER BY id",
                [&](const QStringList& r) {
                    // Only audit actions from since onward, in id order.
                    bank.trail.push_back({r[0].toLongLong(), r[1], r[2], r[3], r[4], r[5], r[6]});
                });
    // A passbook has no line count, so the constant 0 fills the claim's third column.
    server.each("SELECT rekening, jalan, 0, petugasid, tanggal, token FROM posisibuku",
                [&](const QStringList& r) { bank.passbooks.insert(r[0], claim(r)); });
    // Keyed by branch and day joined with one space.
    server.each("SELECT CONCAT(cabang, ' ', hari), jalan, baris, petugasid, tanggal, token "
                "FROM postingharian",
                [&](const QStringList& r) { bank.postings.insert(r[0], claim(r)); });
    server.each("SELECT bulan, jalan, 0, petugasid, tanggal, token FROM aplikasibunga",
                [&](const QStringList& r) { bank.months.insert(r[0], claim(r)); });
    // A posting's ledger rows: its branch as source and in the description, its staff member.
    server.each("SELECT CONCAT(cabang, ' ', IFNULL(petugasid, '')), COUNT(*) FROM harian "
                "WHERE tanggal >= " +
                    from +
                    " AND sumber = cabang AND uraian = CONCAT('HARIAN ', cabang) "
                    "GROUP BY cabang, petugasid",
                [&](const QStringList& r) { bank.ledgerRows.insert(r[0], r[1].toInt()); });
    // Ends the snapshot; all the maps above describe one moment.
    server.exec("COMMIT");
    return bank;
}
