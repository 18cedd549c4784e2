/*
 * Turns QVariants into SQL literals and uses them to seed a TestDb with pin, tabungan and trantab
 * rows. account writes one pin row and one tabungan row sharing the rekening. transaction writes
 * one trantab row and returns the id the database reports for it.
 */
#include "tests/support/bankfixtures.h"

namespace fixture {

QString sqlValue(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("NULL");
    // Int, LongLong and Double go out bare, so 2500.5 stays 2500.5. Any other type, strings
    // included, is quoted.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toString();
    default: {
        QString text = value.toString();
        return "'" + text.replace("\\", "\\\\").replace("'", "''") + "'";
    }
    }
}

// The first three characters of rekening serve as the cabang in both rows, so rekening 1010001
// gets '101'.
void account(TestDb& db, const QString& rekening, const QString& nama, const QVariant& saldo) {
    db.exec(QStringLiteral("INSERT INTO pin (pinid, nama, alamat, kecamatan, pengenal, "
                           "NoPengenal, Kelamin, namaibu, cabang) VALUES (%1, %2, 'Jl. Melati 7', "
                           "'Soreka', 'KTP', %3, 'P', 'Siti Aminah', %4)")
                .arg(sqlValue(rekening), sqlValue(nama), sqlValue("KTP-" + rekening),
                     sqlValue(rekening.left(3))));
    db.exec(QStringLiteral("INSERT INTO tabungan (Tanggal, ProdukID, Cabang, rekening, PinID, "
                           "Blokir, Alasan, BatasBlokir, saldo) VALUES ('2008-01-02 09:00:00', "
                           "'P1', %1, %2, %2, 'FALSE', NULL, 0, %3)")
                .arg(sqlValue(rekening.left(3)), sqlValue(rekening), sqlValue(saldo)));
}

int transaction(TestDb& db, const QString& rekening, const QString& tanggal, const QVariant& debet,
                const QVariant& kredit, const QVariant& saldo, const QVariant& otorisasi,
                const QString& cabang) {
    db.exec(QStringLiteral("INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                           "saldo, petugasid, Otorisasi) VALUES (%1, %2, %3, %4, %5, %6, %7, "
                           "'TL101', %8)")
                .arg(sqlValue(cabang.isEmpty() ? rekening.left(3) : cabang), sqlValue(tanggal),
                     sqlValue(rekening), sqlValue(kredit.toDouble() > 0 ? "01" : "02"),
                     sqlValue(debet), sqlValue(kredit), sqlValue(saldo), sqlValue(otorisasi)));
    return db.scalar("SELECT LAST_INSERT_ID()").toInt();
}

} // namespace fixture
