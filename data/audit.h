#pragma once

#include <QDateTime>
#include <QString>

// The audit trail (jejakaudit): one row per money or access action, with the server's time,
// the staff ID, the working branch and the workstation. A command that writes in a transaction
// records inside it, so the row commits or rolls back with what it records.
namespace audit {

// Actions as stored.
inline const QString login = QStringLiteral("LOGIN");
inline const QString loginRefused = QStringLiteral("LOGIN DITOLAK");
inline const QString logout = QStringLiteral("LOGOUT");
inline const QString passwordChange = QStringLiteral("GANTI PASSWORD");
inline const QString branchOverride = QStringLiteral("REMOTE CABANG");
inline const QString authorization = QStringLiteral("OTORISASI");
inline const QString selfAuthorization = QStringLiteral("OTORISASI SENDIRI");
inline const QString posting = QStringLiteral("POSTING HARIAN");
inline const QString monthEnd = QStringLiteral("APLIKASI BUNGA");
inline const QString gridInsert = QStringLiteral("TAMBAH DATA");
inline const QString gridChange = QStringLiteral("UBAH DATA");
inline const QString gridDelete = QStringLiteral("HAPUS DATA");
inline const QString passbookPrint = QStringLiteral("CETAK BUKU");
inline const QString coverPrint = QStringLiteral("CETAK SAMPUL");
inline const QString reportPrint = QStringLiteral("CETAK LAPORAN");
inline const QString reportPdf = QStringLiteral("SIMPAN PDF");
inline const QString excel = QStringLiteral("SIMPAN EXCEL");

// Why a login was refused: the object of its row.
inline const QString unknownUser = QStringLiteral("USER ID TIDAK DITEMUKAN");
inline const QString wrongPassword = QStringLiteral("PASSWORD SALAH");
inline const QString notSavingsUser = QStringLiteral("BUKAN BAGIAN TABUNGAN");
inline const QString lockedOut = QStringLiteral("TERKUNCI");

// Writes a row for the user and branch of the login context.
void record(const QString& action, const QString& object, const QString& details);
// The same for a user who is not (or not yet) the login context's.
void record(const QString& userId, const QString& branch, const QString& action,
            const QString& object, const QString& details);

// When the lockout of a staff ID ends, by the server's clock; invalid when it is not locked.
// Counted from the trail's refused logins.
QDateTime lockedUntil(const QString& userId);

// An amount for the details: locale-free, with its cents only when it has some.
QString amount(double value);

} // namespace audit
