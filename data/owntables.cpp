#include "data/owntables.h"

#include "data/connection.h"

#include <QSqlQuery>

namespace owntables {

const QStringList& names() {
    static const QStringList tables{QStringLiteral("aplikasibunga"),
                                    QStringLiteral("postingharian"), QStringLiteral("jejakaudit"),
                                    QStringLiteral("posisibuku")};
    return tables;
}

QStringList missing() {
    Connection& connection = Connection::instance();
    QSqlQuery query(connection.database());
    // The account sees only the tables it has rights on: a table without its grants is missing
    // to the client as well.
    if (!query.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                   "WHERE TABLE_SCHEMA = DATABASE()")))
        connection.fail(query.lastError());
    QStringList found;
    while (query.next())
        found << query.value(0).toString().toLower();
    QStringList absent;
    for (const QString& table : names())
        if (!found.contains(table))
            absent << table;
    return absent;
}

QString problem(const QStringList& absent) {
    if (absent.isEmpty())
        return QString();
    return QStringLiteral("Tabel milik program Tabungan belum ada di database %1: %2. "
                          "Administrator database perlu menjalankan skrip upgrade.sql lalu "
                          "grants.sql (/usr/share/tabungan/sql/) pada database %1. Sampai itu "
                          "dilakukan, Otorisasi, Posting Transaksi, Aplikasi Bunga, perubahan data "
                          "tabel dan pencetakan tidak dapat berjalan")
        .arg(Config::instance().bpr.database, absent.join(QStringLiteral(", ")));
}

} // namespace owntables
