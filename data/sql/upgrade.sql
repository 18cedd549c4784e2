-- The tables of the client itself on the central database, beside those of the bank. Safe to
-- run again and again on a database that already exists: it creates what is missing and adds
-- missing columns, and never touches the tables, view or trigger of the bank. Run it in the
-- bank database before routines.sql and grants.sql:
--   mariadb bpr < data/sql/upgrade.sql
-- Loads with the plain mariadb client, or split into statements at each semicolon: no
-- comment holds a semicolon or a quote.

-- A command that must run once per period claims the period first, inside its own transaction:
-- a new row, or the next run number over the one the user saw. Of two workstations only one
-- can commit: on one server the second waits for the first and then finds the key taken or
-- the number changed; on a replicated cluster the second fails certification at its commit.
-- `token` is the random mark of the committed run: after a link lost during COMMIT the client
-- reads it back to learn whether its run was saved.

-- One row per month whose interest was applied.
CREATE TABLE IF NOT EXISTS aplikasibunga (
    bulan     CHAR(7)     NOT NULL,
    jalan     INT         NOT NULL,
    petugasid VARCHAR(10) DEFAULT NULL,
    tanggal   DATETIME    NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (bulan)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
ALTER TABLE aplikasibunga ADD COLUMN IF NOT EXISTS token CHAR(32) DEFAULT NULL;

-- One row per branch and day whose recap was posted into harian: who posted it last, when,
-- and how many lines.
CREATE TABLE IF NOT EXISTS postingharian (
    cabang    VARCHAR(10) NOT NULL,
    hari      CHAR(10)    NOT NULL,
    jalan     INT         NOT NULL,
    petugasid VARCHAR(10) DEFAULT NULL,
    baris     INT         NOT NULL DEFAULT 0,
    tanggal   DATETIME    NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    token     CHAR(32)    DEFAULT NULL,
    PRIMARY KEY (cabang, hari)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The audit trail: who did what, when and where, for years. Rows are only ever added: the
-- workstation account may insert and read them, never change or delete one. The time and the
-- id are the server's.
CREATE TABLE IF NOT EXISTS jejakaudit (
    id          BIGINT       NOT NULL AUTO_INCREMENT,
    waktu       DATETIME(3)  NOT NULL DEFAULT CURRENT_TIMESTAMP(3),
    petugasid   VARCHAR(30)  DEFAULT NULL,
    cabang      VARCHAR(10)  DEFAULT NULL,
    workstation VARCHAR(64)  DEFAULT NULL,
    aksi        VARCHAR(30)  NOT NULL,
    objek       VARCHAR(100) DEFAULT NULL,
    rincian     TEXT         DEFAULT NULL,
    token       CHAR(32)     DEFAULT NULL,
    PRIMARY KEY (id),
    KEY jejakaudit_waktu (waktu),
    KEY jejakaudit_petugas (petugasid, waktu),
    UNIQUE KEY jejakaudit_token (token)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
-- The call a row records, once: after a link lost while a command was saved, the workstation
-- settles by it whether the server saved the command (a trail made before it gets the column).
ALTER TABLE jejakaudit ADD COLUMN IF NOT EXISTS token CHAR(32) DEFAULT NULL,
    ADD UNIQUE KEY IF NOT EXISTS jejakaudit_token (token);

-- Where each passbook stopped: the last transaction printed on it (its id and its time, the
-- order in which lines are printed) and the next free line, who printed last and when. A
-- teller's confirmation after a print moves it: a new row, or the next run number over the one
-- the workstation read before printing, so that of two tellers printing the same passbook at
-- once the state moves once.
CREATE TABLE IF NOT EXISTS posisibuku (
    rekening        VARCHAR(30) NOT NULL,
    jalan           INT         NOT NULL,
    idterakhir      BIGINT      DEFAULT NULL,
    tanggalterakhir DATETIME    DEFAULT NULL,
    baris           INT         NOT NULL,
    petugasid       VARCHAR(10) DEFAULT NULL,
    tanggal         DATETIME    NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    token           CHAR(32)    DEFAULT NULL,
    PRIMARY KEY (rekening)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Who is logged in on which connection: written by the login routine (routines.sql) alone and
-- read by the routines alone. A connection id repeats across the nodes of a cluster and again
-- after a server restart, so a session is the node, the connection id, the node's start (in
-- seconds since 1970) and the account, all four.
CREATE TABLE IF NOT EXISTS sesimasuk (
    node        VARCHAR(100) NOT NULL,
    koneksi     BIGINT UNSIGNED NOT NULL,
    mulai       BIGINT       NOT NULL,
    akun        VARCHAR(200) NOT NULL,
    petugasid   VARCHAR(10)  NOT NULL,
    konsolidasi VARCHAR(10)  DEFAULT NULL,
    cabang      VARCHAR(100) DEFAULT NULL,
    workstation VARCHAR(64)  DEFAULT NULL,
    masuk       DATETIME(3)  NOT NULL,
    PRIMARY KEY (node, koneksi)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The last five wrong passwords of a staff ID (salah1 the newest), by the server's own clock:
-- five within 15 minutes lock the ID for 15 minutes from the fifth. An accepted login empties
-- them. Written and read by the login routine alone.
CREATE TABLE IF NOT EXISTS kuncimasuk (
    petugasid VARCHAR(10) NOT NULL,
    salah1    DATETIME(3) DEFAULT NULL,
    salah2    DATETIME(3) DEFAULT NULL,
    salah3    DATETIME(3) DEFAULT NULL,
    salah4    DATETIME(3) DEFAULT NULL,
    salah5    DATETIME(3) DEFAULT NULL,
    PRIMARY KEY (petugasid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
