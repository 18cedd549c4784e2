/*
 * Lists the names of the program's own tables and routines, asks the current database which of
 * them this account can see, and builds the message telling an administrator what to run.
 * missing() compares one query's rows against names(). problem() only formats text with the
 * configured database name.
 */
#include "data/owntables.h"

#include "core/config.h"
#include "data/query.h"

namespace owntables {

const QStringList& names() {
    // The static list is built once, on the first call. Every name is lowercase, which missing()
    // relies on because it matches exactly against lowercased server names.
    static const QStringList objects{
        QStringLiteral("aplikasibunga"),      QStringLiteral("postingharian"),
        QStringLiteral("posisibuku"),         QStringLiteral("tab_masuk"),
        QStringLiteral("tab_keluar"),         QStringLiteral("tab_ganti_password"),
        QStringLiteral("tab_ganti_cabang"),   QStringLiteral("tab_catat"),
        QStringLiteral("tab_jejak_audit"),    QStringLiteral("tab_otorisasi"),
        QStringLiteral("tab_aplikasi_bunga"), QStringLiteral("tab_posting"),
        QStringLiteral("tab_posisi_buku"),    QStringLiteral("tab_ubah_tabel"),
        QStringLiteral("tab_pastikan")};
    return objects;
}

QStringList missing() {
    // The account sees only the tables it has rights on and the routines it may execute: one
    // without its grants is missing to the client as well.
    Query query(QStringLiteral("owntables"));
    query.setSql({QStringLiteral("SELECT TABLE_NAME AS nama FROM information_schema.TABLES "
                                 "WHERE TABLE_SCHEMA = DATABASE() UNION ALL "
                                 "SELECT ROUTINE_NAME FROM information_schema.ROUTINES "
                                 "WHERE ROUTINE_SCHEMA = DATABASE()")});
    query.open();
    QStringList found;
    // The server may report a name in another case, so each found name is lowercased before the
    // case-sensitive contains() below.
    for (int row = 0; row < query.recordCount(); ++row)
        found << query.column(0).text(row).toLower();
    QStringList absent;
    // The result keeps the order of names(). It is empty when everything is present.
    for (const QString& name : names())
        if (!found.contains(name))
            absent << name;
    return absent;
}

QString problem(const QString& what) {
    // %1 appears twice. arg() with two strings puts the configured database into every %1 and what
    // into %2.
    return QStringLiteral("Tabel atau rutin milik program Tabungan belum lengkap di database %1: "
                          "%2. Administrator database perlu menjalankan skrip upgrade.sql, "
                          "routines.sql lalu grants.sql (/usr/share/tabungan/sql/) pada database "
                          "%1. Sampai itu dilakukan, Otorisasi, Posting Transaksi, Aplikasi Bunga, "
                          "perubahan data tabel dan pencetakan tidak dapat berjalan")
        .arg(Config::instance().bpr.database, what);
}

} // namespace owntables
