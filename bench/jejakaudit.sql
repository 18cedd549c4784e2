-- A year of a bank's audit trail for the benchmarks: five million rows, one every 6.3072
-- seconds over the 365 days that end tonight, so today holds a full day (about 13,700 rows).
-- Nine branches, ninety staff IDs, forty workstations, the actions in a working day's mix.
TRUNCATE TABLE jejakaudit;
INSERT INTO jejakaudit (waktu, petugasid, cabang, workstation, aksi, objek, rincian)
SELECT CURDATE() + INTERVAL 1 DAY - INTERVAL (seq * 6307200) MICROSECOND,
       CONCAT('T', LPAD(seq MOD 90, 2, '0')), CONCAT(1 + seq MOD 9, '01'),
       CONCAT('ws-', seq MOD 40),
       ELT(1 + seq MOD 10, 'LOGIN', 'LOGOUT', 'OTORISASI', 'OTORISASI', 'CETAK BUKU', 'UBAH DATA',
           'OTORISASI SENDIRI', 'LOGIN DITOLAK', 'CETAK LAPORAN', 'OTORISASI'),
       CAST(seq AS CHAR), CONCAT('debet ', seq MOD 5000000, '.25; kredit 0; teller T', seq MOD 90)
FROM seq_1_to_5000000;
