#pragma once

#include <QString>

// The audit trail (jejakaudit): one row per money or access action. The server stamps each row
// with its own time and with the staff ID, working branch and workstation of the login session
// (routines.sql); the access rows (login, logout, password, branch) are written by the access
// routines themselves. A command that writes in a transaction records inside it, so the row
// commits or rolls back with what it records.
namespace audit {

// Actions as stored. The grids' three are written by the routine that saves the row, with it.
inline const QString gridInsert = QStringLiteral("TAMBAH DATA");
inline const QString gridChange = QStringLiteral("UBAH DATA");
inline const QString gridDelete = QStringLiteral("HAPUS DATA");
inline const QString passbookPrint = QStringLiteral("CETAK BUKU");
inline const QString coverPrint = QStringLiteral("CETAK SAMPUL");
inline const QString reportPrint = QStringLiteral("CETAK LAPORAN");
inline const QString reportPdf = QStringLiteral("SIMPAN PDF");
inline const QString excel = QStringLiteral("SIMPAN EXCEL");
// Written by the server's routines alone (the trail window picks them out).
inline const QString selfAuthorization = QStringLiteral("OTORISASI SENDIRI");
inline const QString loginRefused = QStringLiteral("LOGIN DITOLAK");
// A save whose link was lost, settled as not saved (the workstation asked after the cut).
inline const QString notSaved = QStringLiteral("TIDAK TERSIMPAN");

// Writes a row of one of the client's own actions outside the database above (print, PDF,
// spreadsheet) for the logged-in staff member, once the action is done. When the row cannot be
// written, the DataError says that the action was done and could not be recorded.
void record(const QString& action, const QString& object, const QString& details);

// An amount for the details: locale-free, with its cents only when it has some.
QString amount(double value);

} // namespace audit
