-- The rights of a workstation that logs in with the role tabungan_client instead of root: it
-- reads what the client reads and writes only what the client writes, in this one database.
-- No DROP, no ALTER, no GRANT, no other database. Run it in the bank's database:
--   mariadb bpr < data/sql/grants.sql
-- then give the role to each workstation's account (README, "Workstation configuration").
-- Table names are left unqualified: they name tables of the database it runs in.
CREATE ROLE IF NOT EXISTS tabungan_client;

-- Login reads the staff user; a password change writes the password, nothing else of it.
GRANT SELECT, UPDATE (password) ON petugas TO tabungan_client;
GRANT SELECT ON pin TO tabungan_client;
-- The product and account grids edit rows in place: change, insert, delete. The account grid
-- neither shows nor writes the balance and the key: a balance changes only through trantab
-- and its trigger, and a new account starts at 0 with a key from the server.
GRANT SELECT, INSERT, UPDATE, DELETE ON protab TO tabungan_client;
-- A database set up before held INSERT and UPDATE on the whole table: taken back (granted first
-- so that the revoke finds them on a new database too) before the columns are granted.
GRANT INSERT, UPDATE ON tabungan TO tabungan_client;
REVOKE INSERT, UPDATE ON tabungan FROM tabungan_client;
GRANT SELECT,
      INSERT (Tanggal, ProdukID, Cabang, rekening, PinID, SetoranAwal, SumberDana, TglTutup,
              Blokir, Alasan, BatasBlokir, Memo, PetugasID, Otorisasi, TanggallOtorisasi),
      UPDATE (Tanggal, ProdukID, Cabang, rekening, PinID, SetoranAwal, SumberDana, TglTutup,
              Blokir, Alasan, BatasBlokir, Memo, PetugasID, Otorisasi, TanggallOtorisasi),
      DELETE
    ON tabungan TO tabungan_client;
-- The month-end rows (id and tanggal come from the server) and the authorization marker.
GRANT SELECT,
      INSERT (Cabang, rekening, sandi, debet, kredit, saldo, SumberDana, petugasid),
      UPDATE (Otorisasi)
    ON trantab TO tabungan_client;
-- The posting of the daily recap; the ledger is never read.
GRANT INSERT (cabang, kode, nobukti, sumber, uraian, debet, kredit, saldo, petugasid, keterangan)
    ON harian TO tabungan_client;
GRANT SELECT ON perkiraan TO tabungan_client;
GRANT SELECT ON rekkas TO tabungan_client;
GRANT SELECT ON refak TO tabungan_client;
GRANT SELECT ON vnomitab TO tabungan_client;
-- The interest application claims its month and the posting its branch and day: a new row, or
-- the next run over the one it saw (upgrade.sql).
GRANT SELECT, INSERT (bulan, jalan, petugasid, token), UPDATE (jalan, petugasid, token)
    ON aplikasibunga TO tabungan_client;
GRANT SELECT, INSERT (cabang, hari, jalan, petugasid, baris, token),
      UPDATE (jalan, petugasid, baris, token)
    ON postingharian TO tabungan_client;
-- The audit trail: written and read, never changed or deleted.
GRANT SELECT, INSERT (petugasid, cabang, workstation, aksi, objek, rincian)
    ON jejakaudit TO tabungan_client;
-- The passbook's state: read, started and moved on after a teller confirms a print.
GRANT SELECT,
      INSERT (rekening, jalan, idterakhir, tanggalterakhir, baris, petugasid, token),
      UPDATE (jalan, idterakhir, tanggalterakhir, baris, petugasid, token)
    ON posisibuku TO tabungan_client;
