-- Central database of the savings department (database `bpr`).
-- Loads with the plain mariadb client, or split into statements at each semicolon: no
-- statement needs a DELIMITER, and no comment holds a semicolon or a quote. Safe to load twice.
-- Amounts are DECIMAL rupiah: exact sums, and balances beyond the 32-bit range.

SET NAMES utf8mb4;

-- Staff users. Rows are maintained outside the client.
CREATE TABLE IF NOT EXISTS petugas (
    petugasid   VARCHAR(10)  NOT NULL,
    password    VARCHAR(50)  NOT NULL DEFAULT '',
    bagian      VARCHAR(30)  DEFAULT NULL,
    konsolidasi VARCHAR(10)  DEFAULT NULL,
    nama        VARCHAR(60)  DEFAULT NULL,
    PRIMARY KEY (petugasid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Customers.
CREATE TABLE IF NOT EXISTS pin (
    pinid           VARCHAR(30)  NOT NULL,
    nama            VARCHAR(60)  DEFAULT NULL,
    alamat          VARCHAR(150) DEFAULT NULL,
    kecamatan       VARCHAR(50)  DEFAULT NULL,
    pengenal        VARCHAR(20)  DEFAULT NULL,
    NoPengenal      VARCHAR(30)  DEFAULT NULL,
    Kelamin         VARCHAR(10)  DEFAULT NULL,
    namaibu         VARCHAR(60)  DEFAULT NULL,
    cabang          VARCHAR(10)  DEFAULT NULL,
    golongannasabah VARCHAR(3)   DEFAULT NULL,
    tglupdate       DATETIME     DEFAULT NULL,
    exppengenal     DATE         DEFAULT NULL,
    hp              VARCHAR(20)  DEFAULT NULL,
    jenisnasabah    VARCHAR(20)  DEFAULT NULL,
    kodepos         VARCHAR(10)  DEFAULT NULL,
    tanggallahir    DATE         DEFAULT NULL,
    pekerjaan       VARCHAR(50)  DEFAULT NULL,
    salut           VARCHAR(10)  DEFAULT NULL,
    statuskawin     VARCHAR(20)  DEFAULT NULL,
    telepon         VARCHAR(20)  DEFAULT NULL,
    petugasid       VARCHAR(10)  DEFAULT NULL,
    PRIMARY KEY (pinid),
    KEY pin_nama (nama)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Savings products.
CREATE TABLE IF NOT EXISTS protab (
    ProdukID        VARCHAR(10)   NOT NULL,
    cabang          VARCHAR(10)   DEFAULT NULL,
    NamaProduk      VARCHAR(50)   DEFAULT NULL,
    Keterangan      VARCHAR(100)  DEFAULT NULL,
    SukuBunga       DECIMAL(9,4)  NOT NULL DEFAULT 0,
    Adm             DECIMAL(18,2) NOT NULL DEFAULT 0,
    caraperhitungan VARCHAR(10)   DEFAULT NULL,
    MinimalBunga    BIGINT        NOT NULL DEFAULT 0,
    rekbb           VARCHAR(20)   DEFAULT NULL,
    rekbunga        VARCHAR(20)   DEFAULT NULL,
    rekadm          VARCHAR(30)   DEFAULT NULL,
    rekpajak        VARCHAR(20)   DEFAULT NULL,
    PRIMARY KEY (ProdukID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Savings accounts. The first three characters of `rekening` are the holding branch and
-- equal `Cabang`. `saldo` is kept by the trigger on trantab below.
CREATE TABLE IF NOT EXISTS tabungan (
    Id                INT           NOT NULL AUTO_INCREMENT,
    Tanggal           DATETIME      DEFAULT NULL,
    ProdukID          VARCHAR(10)   DEFAULT NULL,
    Cabang            VARCHAR(10)   DEFAULT NULL,
    rekening          VARCHAR(30)   NOT NULL,
    PinID             VARCHAR(30)   DEFAULT NULL,
    SetoranAwal       DECIMAL(18,2) NOT NULL DEFAULT 0,
    SumberDana        VARCHAR(30)   DEFAULT NULL,
    TglTutup          DATE          DEFAULT NULL,
    Blokir            VARCHAR(5)    NOT NULL DEFAULT 'FALSE',
    Alasan            VARCHAR(11)   DEFAULT NULL,
    BatasBlokir       DECIMAL(18,2) NOT NULL DEFAULT 0,
    Memo              TEXT          DEFAULT NULL,
    PetugasID         VARCHAR(11)   DEFAULT NULL,
    Otorisasi         VARCHAR(11)   DEFAULT NULL,
    TanggallOtorisasi VARCHAR(25)   DEFAULT NULL,
    saldo             DECIMAL(18,2) DEFAULT 0,
    PRIMARY KEY (Id),
    UNIQUE KEY tabungan_rekening (rekening),
    KEY tabungan_cabang_produk (Cabang, ProdukID),
    KEY tabungan_pin (PinID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Savings transactions. `saldo` is the balance of the account after the row.
-- A day or a month is one range of trantab_tanggal. It also holds all that the nominative
-- view and the month-end check read of a month, so they read no table row.
-- `Otorisasi` is NULL unless the writer asks for authorization: rows that give no marker
-- (the month-end rows of the bank process) are not pending. A teller program that
-- wants a transaction authorized writes "BELUM", and authorization replaces it by a staff ID.
CREATE TABLE IF NOT EXISTS trantab (
    id           INT           NOT NULL AUTO_INCREMENT,
    Cabang       VARCHAR(3)    DEFAULT NULL,
    tanggal      DATETIME      NOT NULL DEFAULT CURRENT_TIMESTAMP,
    rekening     VARCHAR(30)   NOT NULL,
    sandi        VARCHAR(3)    DEFAULT NULL,
    debet        DECIMAL(18,2) DEFAULT 0,
    kredit       DECIMAL(18,2) DEFAULT 0,
    saldo        DECIMAL(18,2) DEFAULT 0,
    SumberDana   VARCHAR(30)   DEFAULT NULL,
    petugasid    VARCHAR(10)   DEFAULT NULL,
    Otorisasi    VARCHAR(11)   DEFAULT NULL,
    TglOtorisasi VARCHAR(25)   DEFAULT NULL,
    PRIMARY KEY (id),
    KEY trantab_rekening (rekening, id),
    KEY trantab_cabang_tanggal (Cabang, tanggal),
    KEY trantab_otorisasi (Otorisasi, Cabang),
    KEY trantab_tanggal (tanggal, rekening, saldo, kredit, debet, SumberDana)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The general daily ledger of the bank. `id` and `tanggal` are ours: the posting gives neither,
-- and a ledger row should still be ordered and dated. Amounts keep four decimals because
-- the posting sends the debit as a currency value with four.
CREATE TABLE IF NOT EXISTS harian (
    id         INT           NOT NULL AUTO_INCREMENT,
    tanggal    DATETIME      NOT NULL DEFAULT CURRENT_TIMESTAMP,
    cabang     VARCHAR(10)   DEFAULT NULL,
    kode       VARCHAR(30)   DEFAULT NULL,
    nobukti    VARCHAR(30)   DEFAULT NULL,
    sumber     VARCHAR(30)   DEFAULT NULL,
    uraian     VARCHAR(100)  DEFAULT NULL,
    debet      DECIMAL(20,4) NOT NULL DEFAULT 0,
    kredit     DECIMAL(20,4) NOT NULL DEFAULT 0,
    saldo      DECIMAL(20,4) NOT NULL DEFAULT 0,
    petugasid  VARCHAR(10)   DEFAULT NULL,
    keterangan VARCHAR(100)  DEFAULT NULL,
    PRIMARY KEY (id),
    KEY harian_cabang_tanggal (cabang, tanggal)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Chart of accounts.
CREATE TABLE IF NOT EXISTS perkiraan (
    kode      VARCHAR(30)  NOT NULL,
    perkiraan VARCHAR(100) DEFAULT NULL,
    PRIMARY KEY (kode)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Cash ledger account of each branch. The key keeps it to one row per branch, which the
-- daily recap needs.
CREATE TABLE IF NOT EXISTS rekkas (
    cabang   VARCHAR(10) NOT NULL,
    rekening VARCHAR(30) DEFAULT NULL,
    PRIMARY KEY (cabang)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Inter-office ledger accounts, one row per ordered pair of branches.
CREATE TABLE IF NOT EXISTS refak (
    cabang VARCHAR(10) NOT NULL,
    tujuan VARCHAR(10) NOT NULL,
    akac   VARCHAR(30) DEFAULT NULL,
    akpc   VARCHAR(30) DEFAULT NULL,
    PRIMARY KEY (cabang, tujuan)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The stored balance of an account follows its latest transaction, whoever writes it.
DROP TRIGGER IF EXISTS trantab_saldo;
CREATE TRIGGER trantab_saldo AFTER INSERT ON trantab FOR EACH ROW
    UPDATE tabungan SET saldo = NEW.saldo WHERE rekening = NEW.rekening;

-- The nominative figures of the month, one row per account that is not closed (no TglTutup,
-- or one after today). The month is the calendar month of the date of the server.
-- SALDO is the balance of the account. RENDAH is the lowest of the balance at the start of
-- the month and the balance after each transaction of the month.
-- Every saldo of a row is the balance before it plus kredit minus debet, so the balances of
-- the month follow from the movements: the balance at the start of the month is SALDO less
-- the movements of the month, and a movement on day d changes the balance of every day from
-- d to the end of the month. The figures thus need the rows in no order.
-- bunga: STP (lowest balance) gives RENDAH x SukuBunga / 100 / 12 when RENDAH reaches
-- MinimalBunga, else nothing. HARIAN (daily balance) adds up the balance at the end of each
-- day of the month (the days after today keep the balance of today) on the days that reach
-- MinimalBunga, x SukuBunga / 100 / 365. When no balance of the month is below the minimum
-- every day counts, when none reaches it no day does, and only an account that crosses it
-- is summed row by row, from its first row of the month on. Another method gives no figure.
-- Rounded to two decimals.
-- adm is the fee of the product. Pajak is 20 percent of bunga, rounded to two decimals, when
-- the customer holds more than Rp 7,500,000 over all his open accounts: the final tax on
-- savings interest, which splitting the money over accounts must not escape.
-- GOLONGAN is the bracket of SALDO: up to 1, 5, 10, 50 and 100 million, then above.
-- saldoakhir is SALDO + bunga - adm - Pajak.
-- Speed: the rows of the month are one range of trantab_tanggal, read first and only then
-- matched to their accounts (STRAIGHT_JOIN), and summed per account Id, a short key that
-- keeps the sums of a large bank in memory.
CREATE OR REPLACE VIEW vnomitab AS
WITH bulanan AS (
    SELECT a.Id,
           MIN(tr.id) AS pertama,
           MIN(tr.saldo) AS terendah,
           MAX(tr.saldo) AS tertinggi,
           SUM(tr.kredit - tr.debet) AS mutasi,
           SUM((tr.kredit - tr.debet)
               * (DAYOFMONTH(LAST_DAY(CURDATE())) + 1 - DAYOFMONTH(tr.tanggal))) AS mutasiharian
    FROM trantab tr
    STRAIGHT_JOIN tabungan a ON a.rekening = tr.rekening
    WHERE tr.tanggal >= CURDATE() - INTERVAL (DAYOFMONTH(CURDATE()) - 1) DAY
      AND tr.tanggal < LAST_DAY(CURDATE()) + INTERVAL 1 DAY
    GROUP BY a.Id
),
nasabah AS (
    SELECT PinID, SUM(saldo) AS simpanan
    FROM tabungan
    WHERE TglTutup IS NULL OR TglTutup > CURDATE()
    GROUP BY PinID
),
rekening AS (
    SELECT t.rekening, t.Cabang, t.PinID, t.Blokir, t.ProdukID, t.Tanggal, t.saldo,
           p.SukuBunga, p.MinimalBunga, p.Adm, p.caraperhitungan,
           p.rekbb, p.rekadm, p.rekbunga, p.rekpajak,
           t.saldo - COALESCE(b.mutasi, 0) AS saldoawal,
           b.pertama,
           COALESCE(b.tertinggi, t.saldo) AS tertinggi,
           COALESCE(b.mutasiharian, 0) AS mutasiharian,
           LEAST(t.saldo - COALESCE(b.mutasi, 0), COALESCE(b.terendah, t.saldo)) AS rendah,
           IF(t.PinID IS NULL, t.saldo, s.simpanan) AS simpanan
    FROM tabungan t
    LEFT JOIN protab p ON p.ProdukID = t.ProdukID
    LEFT JOIN bulanan b ON b.Id = t.Id
    LEFT JOIN nasabah s ON s.PinID = t.PinID
    WHERE t.TglTutup IS NULL OR t.TglTutup > CURDATE()
),
berbunga AS (
    SELECT r.*,
           ROUND(CASE r.caraperhitungan
               WHEN 'STP' THEN
                   IF(r.rendah >= r.MinimalBunga, r.rendah * r.SukuBunga / 100 / 12, 0)
               WHEN 'HARIAN' THEN
                   CASE
                   WHEN r.rendah >= r.MinimalBunga THEN
                       r.saldoawal * DAYOFMONTH(LAST_DAY(CURDATE())) + r.mutasiharian
                   WHEN GREATEST(r.saldoawal, r.tertinggi) < r.MinimalBunga THEN 0
                   ELSE
                       IF(r.saldoawal >= r.MinimalBunga,
                          r.saldoawal * DAYOFMONTH(LAST_DAY(CURDATE())), 0)
                       + (SELECT SUM((IF(x.saldo >= r.MinimalBunga, x.saldo, 0)
                                      - IF(x.saldo - x.kredit + x.debet >= r.MinimalBunga,
                                           x.saldo - x.kredit + x.debet, 0))
                                     * (DAYOFMONTH(LAST_DAY(CURDATE())) + 1
                                        - DAYOFMONTH(x.tanggal)))
                          FROM trantab x
                          WHERE x.rekening = r.rekening AND x.id >= r.pertama
                            AND x.tanggal >= CURDATE() - INTERVAL (DAYOFMONTH(CURDATE()) - 1) DAY
                            AND x.tanggal < LAST_DAY(CURDATE()) + INTERVAL 1 DAY)
                   END * r.SukuBunga / 100 / 365
           END, 2) AS bunga
    FROM rekening r
),
berpajak AS (
    SELECT b.*, IF(b.simpanan > 7500000, ROUND(b.bunga * 0.2, 2), 0) AS Pajak
    FROM berbunga b
)
SELECT a.rekening, a.Cabang AS cabang, n.nama, n.golongannasabah, n.alamat,
       a.SukuBunga AS sukubunga, a.MinimalBunga AS minimalbunga, a.Blokir AS blokir,
       a.ProdukID AS produkid, a.Tanggal AS tanggal,
       a.rekbb, a.rekadm, a.rekbunga, a.rekpajak,
       a.saldo AS SALDO, a.rendah AS RENDAH,
       CASE WHEN a.saldo <= 1000000 THEN 1
            WHEN a.saldo <= 5000000 THEN 2
            WHEN a.saldo <= 10000000 THEN 3
            WHEN a.saldo <= 50000000 THEN 4
            WHEN a.saldo <= 100000000 THEN 5
            WHEN a.saldo > 100000000 THEN 6
       END AS GOLONGAN,
       a.bunga, a.Adm AS adm, a.Pajak,
       a.saldo + a.bunga - a.Adm - a.Pajak AS saldoakhir
FROM berpajak a
LEFT JOIN pin n ON n.pinid = a.PinID;
