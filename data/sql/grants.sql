-- The rights of a workstation that logs in with the role tabungan_client instead of root: it
-- reads what the client reads and writes nothing but through the routines of routines.sql,
-- which check who is logged in, in this one database.
-- No DROP, no ALTER, no GRANT, no other database. Run it in the bank's database after
-- upgrade.sql and routines.sql:
--   mariadb bpr < data/sql/grants.sql
-- then give the role to each workstation's account (README, "Workstation configuration").
-- Table names are left unqualified: they name tables of the database it runs in.
CREATE ROLE IF NOT EXISTS tabungan_client;

-- The staff users without their passwords: the login routine checks a password, the password
-- change routine writes one. What an older set-up gave is taken back (granted first so that
-- the revoke finds it on a new database too).
GRANT SELECT, UPDATE (password) ON petugas TO tabungan_client;
REVOKE SELECT, UPDATE (password) ON petugas FROM tabungan_client;
GRANT SELECT (petugasid, bagian, konsolidasi, nama) ON petugas TO tabungan_client;
GRANT SELECT ON pin TO tabungan_client;
-- The product and account grids save a row through tab_ubah_tabel, which checks the
-- consolidation right and writes the trail row with it; the workstation only reads the tables.
-- What an older set-up gave is taken back (granted first so that the revoke finds it on a new
-- database too): the writes of protab, the whole-table writes of tabungan, then its columns.
GRANT SELECT, INSERT, UPDATE, DELETE ON protab TO tabungan_client;
REVOKE INSERT, UPDATE, DELETE ON protab FROM tabungan_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tabungan TO tabungan_client;
REVOKE INSERT, UPDATE, DELETE ON tabungan FROM tabungan_client;
GRANT INSERT (Tanggal, ProdukID, Cabang, rekening, PinID, SetoranAwal, SumberDana, TglTutup,
              Blokir, Alasan, BatasBlokir, Memo, PetugasID, Otorisasi, TanggallOtorisasi),
      UPDATE (Tanggal, ProdukID, Cabang, rekening, PinID, SetoranAwal, SumberDana, TglTutup,
              Blokir, Alasan, BatasBlokir, Memo, PetugasID, Otorisasi, TanggallOtorisasi)
    ON tabungan TO tabungan_client;
REVOKE INSERT (Tanggal, ProdukID, Cabang, rekening, PinID, SetoranAwal, SumberDana, TglTutup,
               Blokir, Alasan, BatasBlokir, Memo, PetugasID, Otorisasi, TanggallOtorisasi),
       UPDATE (Tanggal, ProdukID, Cabang, rekening, PinID, SetoranAwal, SumberDana, TglTutup,
               Blokir, Alasan, BatasBlokir, Memo, PetugasID, Otorisasi, TanggallOtorisasi)
    ON tabungan FROM tabungan_client;
-- No table of its own in the database, temporary or locked: a temporary table of the caller's
-- named like a table a routine reads is what the routine would read instead.
GRANT CREATE TEMPORARY TABLES, LOCK TABLES ON * TO tabungan_client;
REVOKE CREATE TEMPORARY TABLES, LOCK TABLES ON * FROM tabungan_client;
-- The transactions are read only: the month-end rows are written by tab_aplikasi_bunga and the
-- authorization marker by tab_otorisasi, so no balance can be written by hand. What an older
-- set-up gave is taken back.
GRANT SELECT,
      INSERT (Cabang, rekening, sandi, debet, kredit, saldo, SumberDana, petugasid),
      UPDATE (Otorisasi)
    ON trantab TO tabungan_client;
REVOKE INSERT (Cabang, rekening, sandi, debet, kredit, saldo, SumberDana, petugasid),
       UPDATE (Otorisasi)
    ON trantab FROM tabungan_client;
-- The general ledger is written by tab_posting alone, and never read: what an older set-up
-- gave is taken back.
GRANT INSERT (cabang, kode, nobukti, sumber, uraian, debet, kredit, saldo, petugasid, keterangan)
    ON harian TO tabungan_client;
REVOKE INSERT (cabang, kode, nobukti, sumber, uraian, debet, kredit, saldo, petugasid,
               keterangan)
    ON harian FROM tabungan_client;
GRANT SELECT ON perkiraan TO tabungan_client;
GRANT SELECT ON rekkas TO tabungan_client;
GRANT SELECT ON refak TO tabungan_client;
GRANT SELECT ON vnomitab TO tabungan_client;
-- A month applied and a branch's day posted are claimed by their routines; the workstation
-- reads them (taken back from older set-ups).
GRANT SELECT, INSERT (bulan, jalan, petugasid, token), UPDATE (jalan, petugasid, token)
    ON aplikasibunga TO tabungan_client;
REVOKE INSERT (bulan, jalan, petugasid, token), UPDATE (jalan, petugasid, token)
    ON aplikasibunga FROM tabungan_client;
GRANT SELECT, INSERT (cabang, hari, jalan, petugasid, baris, token),
      UPDATE (jalan, petugasid, baris, token)
    ON postingharian TO tabungan_client;
REVOKE INSERT (cabang, hari, jalan, petugasid, baris, token),
       UPDATE (jalan, petugasid, baris, token)
    ON postingharian FROM tabungan_client;
-- The audit trail, the login sessions and the lockout are the routines' alone: a trail row is
-- written by the routine of its action, stamped with who is logged in, and read through
-- tab_jejak_audit. What an older set-up gave on the trail is taken back.
GRANT SELECT, INSERT (petugasid, cabang, workstation, aksi, objek, rincian)
    ON jejakaudit TO tabungan_client;
REVOKE SELECT, INSERT (petugasid, cabang, workstation, aksi, objek, rincian)
    ON jejakaudit FROM tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_masuk TO tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_keluar TO tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_ganti_password TO tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_ganti_cabang TO tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_catat TO tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_pastikan TO tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_jejak_audit TO tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_otorisasi TO tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_aplikasi_bunga TO tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_posting TO tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_posisi_buku TO tabungan_client;
GRANT EXECUTE ON PROCEDURE tab_ubah_tabel TO tabungan_client;
-- The passbook's state is read here and moved by tab_posisi_buku alone (taken back from older
-- set-ups).
GRANT SELECT,
      INSERT (rekening, jalan, idterakhir, tanggalterakhir, baris, petugasid, token),
      UPDATE (jalan, idterakhir, tanggalterakhir, baris, petugasid, token)
    ON posisibuku TO tabungan_client;
REVOKE INSERT (rekening, jalan, idterakhir, tanggalterakhir, baris, petugasid, token),
       UPDATE (jalan, idterakhir, tanggalterakhir, baris, petugasid, token)
    ON posisibuku FROM tabungan_client;

-- The account the routines run as (routines.sql): what they read and write, and the routines
-- themselves (a routine runs only for a definer that may execute it, and so does each one it
-- calls). It cannot log in.
GRANT SELECT, UPDATE (password) ON petugas TO 'tabungan_rutin'@'localhost';
GRANT SELECT, INSERT, UPDATE, DELETE ON sesimasuk TO 'tabungan_rutin'@'localhost';
GRANT SELECT, INSERT, UPDATE ON kuncimasuk TO 'tabungan_rutin'@'localhost';
GRANT SELECT, INSERT ON jejakaudit TO 'tabungan_rutin'@'localhost';
GRANT SELECT, UPDATE (Otorisasi),
      INSERT (tanggal, Cabang, rekening, sandi, debet, kredit, saldo, SumberDana, petugasid)
    ON trantab TO 'tabungan_rutin'@'localhost';
GRANT SELECT ON vnomitab TO 'tabungan_rutin'@'localhost';
GRANT SELECT, INSERT, UPDATE ON aplikasibunga TO 'tabungan_rutin'@'localhost';
GRANT SELECT, INSERT, UPDATE ON postingharian TO 'tabungan_rutin'@'localhost';
GRANT SELECT, INSERT, UPDATE ON posisibuku TO 'tabungan_rutin'@'localhost';
GRANT INSERT (cabang, kode, nobukti, sumber, uraian, debet, kredit, saldo, petugasid, keterangan)
    ON harian TO 'tabungan_rutin'@'localhost';
GRANT SELECT, INSERT, UPDATE, DELETE ON protab TO 'tabungan_rutin'@'localhost';
GRANT SELECT, DELETE,
      INSERT (Tanggal, ProdukID, Cabang, rekening, PinID, SetoranAwal, SumberDana, TglTutup,
              Blokir, Alasan, BatasBlokir, Memo, PetugasID, Otorisasi, TanggallOtorisasi),
      UPDATE (Tanggal, ProdukID, Cabang, rekening, PinID, SetoranAwal, SumberDana, TglTutup,
              Blokir, Alasan, BatasBlokir, Memo, PetugasID, Otorisasi, TanggallOtorisasi)
    ON tabungan TO 'tabungan_rutin'@'localhost';
GRANT SELECT ON rekkas TO 'tabungan_rutin'@'localhost';
GRANT SELECT ON refak TO 'tabungan_rutin'@'localhost';
-- The month-end and the posting make their rows in a temporary table of their session first.
GRANT CREATE TEMPORARY TABLES ON * TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON FUNCTION tab_waktu TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON FUNCTION tab_node TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON FUNCTION tab_node_mulai TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON FUNCTION tab_jumlah TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON FUNCTION tab_nama_bulan TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON FUNCTION tab_kolom_grid TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON FUNCTION tab_angka TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON FUNCTION tab_teks_kolom TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON FUNCTION tab_rincian_baris TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_tolak TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_tanpa_transaksi TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_sesi TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_jejak TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_kunci_periksa TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_kunci_salah TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_masuk TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_keluar TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_ganti_password TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_ganti_cabang TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_catat TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_jejak_audit TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_otorisasi TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_aplikasi_bunga TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_posting TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_posisi_buku TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_ubah_tabel TO 'tabungan_rutin'@'localhost';
GRANT EXECUTE ON PROCEDURE tab_pastikan TO 'tabungan_rutin'@'localhost';
