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
    KEY trantab_tanggal (tanggal),
    KEY trantab_otorisasi (Otorisasi, Cabang)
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
