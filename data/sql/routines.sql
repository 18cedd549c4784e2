-- The rules the bank relies on, kept by the server: the workstation's account may call these
-- routines and read, and the routines check who is logged in on the calling connection before
-- they write. Safe to run again and again: it replaces the routines and never touches the
-- tables, view or trigger of the bank. Run it in the bank database after upgrade.sql and
-- before grants.sql:
--   mariadb bpr < data/sql/routines.sql
--
-- The routines run as the account tabungan_rutin, which cannot log in and holds only the
-- rights grants.sql gives it. Times are the server's own clock (SYSDATE in the server's time
-- zone): a caller can set its session's timestamp and time zone, never the server's clock.
-- A routine that writes refuses to run inside a transaction the caller opened (a rollback
-- would take back a refusal or a trail row) and commits its own work. A refusal is an error
-- 45000 with its own number (below) and the text the user reads.
--
--   45001 unknown staff ID                45007 no login session on this connection
--   45002 wrong password                  45008 wrong old password
--   45003 staff ID locked                 45009 new password too short
--   45004 not a savings user              45010 not allowed without the consolidation right
--   45005 server busy, nothing written    45011 staff ID gone since login
--   45006 inside the caller's transaction 45012 an action the client may not record itself
--   45013 data held by another workstation, nothing written
--   45014 no pending transaction of the session's branch
--   45015 transaction authorized already
--   45016 the list is of another month     45018 an empty figure or balance
--   45017 the month claimed elsewhere      45019 the figures changed since the list was read
--   45020 the day posted elsewhere         45022 the recap changed since it was shown
--   45021 the recap of another branch than the session's
--   45023 a recap line without its ledger account
--   45024 a passbook moved elsewhere       45025 a passbook state that cannot be
--   45026 a table or column no grid writes 45027 a grid's row deleted meanwhile

CREATE USER IF NOT EXISTS 'tabungan_rutin'@'localhost' IDENTIFIED VIA unix_socket ACCOUNT LOCK;

DELIMITER //

-- The server's own time, whatever the caller set for its session.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' FUNCTION tab_waktu()
    RETURNS DATETIME(3) NOT DETERMINISTIC NO SQL SQL SECURITY DEFINER
    RETURN IFNULL(CONVERT_TZ(SYSDATE(3), @@session.time_zone, @@global.time_zone), SYSDATE(3))//

-- The server (or the cluster's node) this connection is on, and when it started.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' FUNCTION tab_node()
    RETURNS VARCHAR(100) CHARACTER SET utf8mb4 NOT DETERMINISTIC NO SQL SQL SECURITY DEFINER
    RETURN CONCAT(@@hostname, ':', @@port)//

-- The server counts its uptime up to the statement's time, which a caller may set: the two
-- taken together give the exact second the server started, whatever the caller set.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' FUNCTION tab_node_mulai()
    RETURNS BIGINT NOT DETERMINISTIC READS SQL DATA SQL SECURITY DEFINER
    RETURN FLOOR(UNIX_TIMESTAMP()) - CAST((SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS
                                          WHERE VARIABLE_NAME = 'UPTIME') AS SIGNED)//

-- Every refusal, with the text the user reads; `p_isi` is what the text names (a time, an
-- ID, a branch).
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_tolak(
    IN p_kode INT, IN p_isi TEXT)
    NO SQL SQL SECURITY DEFINER
BEGIN
    DECLARE v_teks VARCHAR(300) DEFAULT CASE p_kode
        WHEN 45001 THEN 'User ID tidak ditemukan ...'
        WHEN 45002 THEN 'Password salah'
        WHEN 45003 THEN CONCAT('User ID ini terkunci sampai ', p_isi,
                               ' karena 5 kali salah password berturut-turut. Silakan coba lagi ',
                               'setelah itu ....')
        WHEN 45004 THEN 'Anda tidak terdaftar sebagai pengguna bagian TABUNGAN,....'
        WHEN 45005 THEN 'Server sedang sibuk, silakan coba lagi.'
        WHEN 45006 THEN 'Perintah ini tidak dapat dijalankan di dalam transaksi yang terbuka.'
        WHEN 45007 THEN 'Sesi login di server tidak ada. Silakan Logout lalu login kembali.'
        WHEN 45008 THEN 'Password Lama Anda tidak benar....'
        WHEN 45009 THEN 'Password minimal 6 (enam) karakter ....'
        WHEN 45010 THEN 'User ID ini tidak berhak menjalankan perintah KONSOLIDASI.'
        WHEN 45011 THEN 'Password anda gagal diganti, User ID tidak ditemukan ....'
        WHEN 45012 THEN 'Aksi ini hanya dicatat oleh server.'
        WHEN 45013 THEN 'Data sedang dipakai di workstation lain: tidak ada yang disimpan. Silakan coba lagi.'
        WHEN 45014 THEN CONCAT('Transaksi ini tidak menunggu otorisasi di cabang ', p_isi, '.')
        WHEN 45015 THEN CONCAT('Transaksi ini sudah diotorisasi oleh ', p_isi, '.')
        WHEN 45019 THEN 'Data nominatif sudah berubah sejak Refresh. Silakan Refresh dan periksa kembali.'
        WHEN 45021 THEN CONCAT('Rekap ini bukan rekap cabang kerja ', p_isi,
                               '. Silakan tampilkan ulang rekap sebelum posting.')
        WHEN 45022 THEN 'Rekap sudah berubah. Silakan tampilkan ulang rekap sebelum posting.'
        WHEN 45023 THEN 'Rekap memuat baris tanpa kode perkiraan. Tidak ada yang ditulis.'
        WHEN 45024 THEN 'Posisi buku tabungan ini baru saja diubah di workstation lain.'
        WHEN 45025 THEN CONCAT('Posisi buku tabungan ', p_isi, ' tidak sah: tidak ada yang ditulis.')
        WHEN 45026 THEN CONCAT('Tabel atau kolom ', p_isi, ' tidak diubah dari workstation.')
        WHEN 45027 THEN 'Data ini sudah tidak ada: dihapus di workstation lain.'
        ELSE p_isi END;
    SET @tab_token = NULL; -- a refused call saved nothing: no later row takes its token
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = p_kode, MESSAGE_TEXT = v_teks;
END//

CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_tanpa_transaksi()
    NO SQL SQL SECURITY DEFINER
BEGIN
    IF @@in_transaction THEN
        CALL tab_tolak(45006, NULL);
    END IF;
END//

-- The login session of this connection: refused when there is none.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_sesi(
    OUT o_petugasid VARCHAR(10), OUT o_konsolidasi VARCHAR(10), OUT o_cabang VARCHAR(100),
    OUT o_workstation VARCHAR(64))
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET o_petugasid = NULL;
    SET o_petugasid = NULL;
    SELECT petugasid, konsolidasi, cabang, workstation
      INTO o_petugasid, o_konsolidasi, o_cabang, o_workstation
      FROM sesimasuk
     WHERE node = tab_node() AND koneksi = CONNECTION_ID() AND akun = USER()
       AND mulai = tab_node_mulai();
    IF o_petugasid IS NULL THEN
        CALL tab_tolak(45007, NULL);
    END IF;
END//

-- One row of the audit trail, each value cut to its column.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_jejak(
    IN p_waktu DATETIME(3), IN p_petugasid TEXT, IN p_cabang TEXT, IN p_workstation TEXT,
    IN p_aksi VARCHAR(30), IN p_objek TEXT, IN p_rincian TEXT)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    -- The call's token, set by the workstation right before the call, goes with the row of
    -- what it saved; a refusal saved nothing, and its row takes none.
    DECLARE v_ditolak BOOLEAN DEFAULT p_aksi LIKE '%DITOLAK';
    INSERT INTO jejakaudit (waktu, petugasid, cabang, workstation, aksi, objek, rincian, token)
    VALUES (p_waktu, LEFT(p_petugasid, 30), LEFT(p_cabang, 10), LEFT(p_workstation, 64), p_aksi,
            LEFT(p_objek, 100), p_rincian, IF(v_ditolak, NULL, LEFT(@tab_token, 32)));
    IF NOT v_ditolak THEN
        SET @tab_token = NULL;
    END IF;
END//

-- When the lockout of a staff ID ends, NULL when it is not locked. Locks the ID's row, so
-- that two attempts at once are counted one after the other.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_kunci_periksa(
    IN p_petugasid VARCHAR(10), IN p_kini DATETIME(3), OUT o_sampai DATETIME(3))
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    INSERT INTO kuncimasuk (petugasid) VALUES (p_petugasid)
        ON DUPLICATE KEY UPDATE petugasid = petugasid;
    SELECT IF(salah5 > salah1 - INTERVAL 15 MINUTE AND salah1 + INTERVAL 15 MINUTE > p_kini,
              salah1 + INTERVAL 15 MINUTE, NULL)
      INTO o_sampai FROM kuncimasuk WHERE petugasid = p_petugasid FOR UPDATE;
END//

-- Counts a wrong password; gives the end of the lockout when it is the fifth within 15 minutes.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_kunci_salah(
    IN p_petugasid VARCHAR(10), IN p_kini DATETIME(3), OUT o_sampai DATETIME(3))
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    -- Assigned left to right: each takes the value the one after it had.
    UPDATE kuncimasuk SET salah5 = salah4, salah4 = salah3, salah3 = salah2, salah2 = salah1,
                          salah1 = p_kini
     WHERE petugasid = p_petugasid;
    SELECT IF(salah5 > salah1 - INTERVAL 15 MINUTE, salah1 + INTERVAL 15 MINUTE, NULL)
      INTO o_sampai FROM kuncimasuk WHERE petugasid = p_petugasid;
END//

-- The login: checks the staff ID and its password as stored, applies the lockout, writes the
-- trail row and, when accepted, binds this connection to the staff member (the ID as stored,
-- not as typed), the workstation and its branch. `p_sambung` marks a login made again by the
-- program after its link was lost.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_masuk(
    IN p_petugasid TEXT, IN p_password TEXT, IN p_workstation TEXT, IN p_cabang TEXT,
    IN p_sambung BOOLEAN)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_password VARCHAR(50);
    DECLARE v_bagian VARCHAR(30);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_nama VARCHAR(60);
    DECLARE v_kini DATETIME(3);
    DECLARE v_sampai DATETIME(3);
    DECLARE v_mulai BIGINT;
    DECLARE v_hasil INT DEFAULT 0;
    DECLARE v_alasan VARCHAR(100);
    CALL tab_tanpa_transaksi();
    SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
    BEGIN
        -- A lock not given in time or a conflict with another node: nothing is kept, and the
        -- login is refused whatever its password, so a refusal is never lost.
        DECLARE EXIT HANDLER FOR 1205, 1213
        BEGIN
            ROLLBACK;
            SET v_hasil = 45005;
        END;
        DECLARE EXIT HANDLER FOR SQLEXCEPTION
        BEGIN
            ROLLBACK;
            RESIGNAL;
        END;
        DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_id = NULL;
        START TRANSACTION;
        SET v_kini = tab_waktu();
        SELECT petugasid, password, bagian, konsolidasi, nama
          INTO v_id, v_password, v_bagian, v_konsolidasi, v_nama
          FROM petugas WHERE petugasid = p_petugasid LIMIT 1;
        IF v_id IS NULL THEN
            SET v_hasil = 45001, v_alasan = 'USER ID TIDAK DITEMUKAN';
        ELSE
            CALL tab_kunci_periksa(v_id, v_kini, v_sampai);
            IF v_sampai IS NOT NULL THEN
                -- Not even the right password is looked at while the lock holds.
                SET v_hasil = 45003, v_alasan = 'TERKUNCI';
            ELSEIF NOT (CAST(v_password AS BINARY) <=> CAST(p_password AS BINARY)) THEN
                CALL tab_kunci_salah(v_id, v_kini, v_sampai);
                SET v_hasil = IF(v_sampai IS NULL, 45002, 45003), v_alasan = 'PASSWORD SALAH';
            ELSEIF NOT (CAST(v_bagian AS BINARY) <=> CAST('TABUNGAN' AS BINARY)) THEN
                SET v_hasil = 45004, v_alasan = 'BUKAN BAGIAN TABUNGAN';
            ELSE
                UPDATE kuncimasuk SET salah1 = NULL, salah2 = NULL, salah3 = NULL,
                                      salah4 = NULL, salah5 = NULL
                 WHERE petugasid = v_id;
                SET v_mulai = tab_node_mulai();
                -- Sessions of this node from before its last start are no sessions.
                DELETE FROM sesimasuk WHERE node = tab_node() AND mulai <> v_mulai;
                REPLACE INTO sesimasuk (node, koneksi, mulai, akun, petugasid, konsolidasi, cabang,
                                        workstation, masuk)
                VALUES (tab_node(), CONNECTION_ID(), v_mulai, USER(), v_id, v_konsolidasi,
                        LEFT(p_cabang, 100), LEFT(p_workstation, 64), v_kini);
                CALL tab_jejak(v_kini, v_id, p_cabang, p_workstation, 'LOGIN', v_nama,
                               NULLIF(CONCAT_WS(', ',
                                                IF(CAST(v_konsolidasi AS BINARY) <=> 'YA',
                                                   'konsolidasi', NULL),
                                                IF(p_sambung, 'sambung ulang', NULL)),
                                      ''));
            END IF;
        END IF;
        IF v_hasil <> 0 THEN
            -- A refused login ends whatever session this connection had.
            DELETE FROM sesimasuk WHERE node = tab_node() AND koneksi = CONNECTION_ID();
            CALL tab_jejak(v_kini, IFNULL(v_id, p_petugasid), NULL, p_workstation,
                           'LOGIN DITOLAK', v_alasan,
                           IF(v_alasan = 'TERKUNCI',
                              CONCAT('sampai ', DATE_FORMAT(v_sampai, '%Y-%m-%d %H:%i:%s')),
                              NULL));
        END IF;
        COMMIT;
    END;
    IF v_hasil <> 0 THEN
        CALL tab_tolak(v_hasil, DATE_FORMAT(v_sampai, '%H:%i'));
    END IF;
END//

-- Ends the login session of this connection; none is no error.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_keluar()
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_cabang VARCHAR(100);
    DECLARE v_workstation VARCHAR(64);
    CALL tab_tanpa_transaksi();
    BEGIN
        DECLARE CONTINUE HANDLER FOR 45007 SET v_id = NULL;
        DECLARE EXIT HANDLER FOR SQLEXCEPTION
        BEGIN
            ROLLBACK;
            RESIGNAL;
        END;
        START TRANSACTION;
        CALL tab_sesi(v_id, v_konsolidasi, v_cabang, v_workstation);
        IF v_id IS NOT NULL THEN
            DELETE FROM sesimasuk WHERE node = tab_node() AND koneksi = CONNECTION_ID();
            CALL tab_jejak(tab_waktu(), v_id, v_cabang, v_workstation, 'LOGOUT',
                           (SELECT nama FROM petugas WHERE petugasid = v_id), NULL);
        END IF;
        COMMIT;
    END;
END//

-- The password change of the staff member logged in on this connection: the old password must
-- be the stored one (a wrong one counts towards the lockout, as at login), the new one at
-- least six characters.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_ganti_password(
    IN p_lama TEXT, IN p_baru TEXT)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_cabang VARCHAR(100);
    DECLARE v_workstation VARCHAR(64);
    DECLARE v_password VARCHAR(50);
    DECLARE v_kini DATETIME(3);
    DECLARE v_sampai DATETIME(3);
    DECLARE v_hasil INT DEFAULT 0;
    CALL tab_tanpa_transaksi();
    SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
    BEGIN
        DECLARE EXIT HANDLER FOR 1205, 1213
        BEGIN
            ROLLBACK;
            SET v_hasil = 45005;
        END;
        DECLARE EXIT HANDLER FOR SQLEXCEPTION
        BEGIN
            ROLLBACK;
            RESIGNAL;
        END;
        DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_password = NULL;
        START TRANSACTION;
        CALL tab_sesi(v_id, v_konsolidasi, v_cabang, v_workstation);
        SET v_kini = tab_waktu();
        SELECT password INTO v_password FROM petugas WHERE petugasid = v_id FOR UPDATE;
        IF v_password IS NULL THEN
            SET v_hasil = 45011;
        ELSE
            CALL tab_kunci_periksa(v_id, v_kini, v_sampai);
            IF v_sampai IS NOT NULL THEN
                SET v_hasil = 45003;
            ELSEIF NOT (CAST(v_password AS BINARY) <=> CAST(p_lama AS BINARY)) THEN
                CALL tab_kunci_salah(v_id, v_kini, v_sampai);
                SET v_hasil = IF(v_sampai IS NULL, 45008, 45003);
                CALL tab_jejak(v_kini, v_id, v_cabang, v_workstation, 'GANTI PASSWORD DITOLAK',
                               'PASSWORD SALAH', NULL);
            ELSEIF IFNULL(CHAR_LENGTH(p_baru), 0) < 6 THEN
                SET v_hasil = 45009;
            ELSE
                UPDATE petugas SET password = p_baru WHERE petugasid = v_id;
                CALL tab_jejak(v_kini, v_id, v_cabang, v_workstation, 'GANTI PASSWORD', v_id,
                               NULL);
            END IF;
        END IF;
        COMMIT;
    END;
    IF v_hasil <> 0 THEN
        CALL tab_tolak(v_hasil, DATE_FORMAT(v_sampai, '%H:%i'));
    END IF;
END//

-- The working branch of this connection's session, for a staff member with the
-- consolidation right. The code is taken as typed.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_ganti_cabang(
    IN p_cabang TEXT)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_cabang VARCHAR(100);
    DECLARE v_workstation VARCHAR(64);
    CALL tab_tanpa_transaksi();
    BEGIN
        DECLARE EXIT HANDLER FOR SQLEXCEPTION
        BEGIN
            ROLLBACK;
            RESIGNAL;
        END;
        START TRANSACTION;
        CALL tab_sesi(v_id, v_konsolidasi, v_cabang, v_workstation);
        IF NOT (CAST(v_konsolidasi AS BINARY) <=> 'YA') THEN
            CALL tab_tolak(45010, NULL);
        END IF;
        UPDATE sesimasuk SET cabang = LEFT(p_cabang, 100)
         WHERE node = tab_node() AND koneksi = CONNECTION_ID();
        CALL tab_jejak(tab_waktu(), v_id, p_cabang, v_workstation, 'REMOTE CABANG', 'cabang',
                       CONCAT(IFNULL(v_cabang, ''), ' -> ', IFNULL(p_cabang, '')));
        COMMIT;
    END;
END//

-- A trail row of the client's own commands outside the database (a print, a PDF, a
-- spreadsheet), stamped with the session's staff ID, working branch and workstation and the
-- server's time; the rows of the database's writes are written by their routines alone.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_catat(
    IN p_aksi VARCHAR(30), IN p_objek TEXT, IN p_rincian TEXT)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_cabang VARCHAR(100);
    DECLARE v_workstation VARCHAR(64);
    IF p_aksi IS NULL OR p_aksi NOT IN ('CETAK SAMPUL', 'CETAK LAPORAN', 'SIMPAN PDF',
                                         'SIMPAN EXCEL') THEN
        CALL tab_tolak(45012, NULL);
    END IF;
    CALL tab_sesi(v_id, v_konsolidasi, v_cabang, v_workstation);
    CALL tab_jejak(tab_waktu(), v_id, v_cabang, v_workstation, p_aksi, p_objek, p_rincian);
END//

-- Settles a command whose link was lost while it was saved, by its call's token: when its
-- trail row is there, it was saved (its object comes back); else a row TIDAK TERSIMPAN takes
-- the token, so that the command, still running somewhere, can never commit after this answer
-- (its own row would be the token's second and fails, on this server or on another node of a
-- cluster). A command that has written its row and not yet committed holds the token: this
-- waits for it, up to 10 seconds, then refuses (45013, which the workstation reads as: not
-- known yet).
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_pastikan(
    IN p_token CHAR(32))
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_cabang VARCHAR(100);
    DECLARE v_workstation VARCHAR(64);
    DECLARE v_tunggu BIGINT DEFAULT @@innodb_lock_wait_timeout;
    CALL tab_tanpa_transaksi();
    CALL tab_sesi(v_id, v_konsolidasi, v_cabang, v_workstation);
    IF p_token IS NULL OR p_token NOT REGEXP '^[0-9a-f]{32}$' THEN
        CALL tab_tolak(45012, NULL);
    END IF;
    SET SESSION innodb_lock_wait_timeout = 10;
    BEGIN
        DECLARE EXIT HANDLER FOR 1062 ROLLBACK; -- the command's own row: it was saved
        DECLARE EXIT HANDLER FOR 1205
        BEGIN
            ROLLBACK;
            SET SESSION innodb_lock_wait_timeout = v_tunggu;
            CALL tab_tolak(45013, NULL);
        END;
        DECLARE EXIT HANDLER FOR SQLEXCEPTION
        BEGIN
            ROLLBACK;
            SET SESSION innodb_lock_wait_timeout = v_tunggu;
            RESIGNAL;
        END;
        START TRANSACTION;
        INSERT INTO jejakaudit (waktu, petugasid, cabang, workstation, aksi, objek, rincian,
                                token)
        VALUES (tab_waktu(), v_id, LEFT(v_cabang, 10), v_workstation, 'TIDAK TERSIMPAN', NULL,
                'koneksi terputus saat menyimpan', p_token);
        COMMIT;
    END;
    SET SESSION innodb_lock_wait_timeout = v_tunggu;
    -- An earlier answer of this call stays the answer.
    SELECT IF(aksi = 'TIDAK TERSIMPAN', NULL, IFNULL(objek, '')) AS objek
      FROM jejakaudit WHERE token = p_token;
END//

-- An amount for a trail row's details: whole rupiah without decimals, else with its cents.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' FUNCTION tab_jumlah(p_jumlah DECIMAL(20,4))
    RETURNS VARCHAR(30) DETERMINISTIC NO SQL SQL SECURITY DEFINER
    RETURN IF(ROUND(p_jumlah, 2) = ROUND(p_jumlah, 0), CAST(ROUND(p_jumlah, 0) AS CHAR),
              CAST(ROUND(p_jumlah, 2) AS CHAR))//

-- The authorization of a transaction that waits for it at the session's working branch: it
-- takes the stamp of the staff member logged in, with its trail row (marked when the teller
-- who booked it authorizes it). One authorized meanwhile keeps its first stamp.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_otorisasi(IN p_id BIGINT)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_cabang VARCHAR(100);
    DECLARE v_workstation VARCHAR(64);
    DECLARE v_ada BOOLEAN DEFAULT TRUE;
    DECLARE v_tcabang VARCHAR(100);
    DECLARE v_otorisasi VARCHAR(100);
    DECLARE v_teller VARCHAR(100);
    DECLARE v_debet DECIMAL(20,4);
    DECLARE v_kredit DECIMAL(20,4);
    CALL tab_tanpa_transaksi();
    SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
    BEGIN
        DECLARE EXIT HANDLER FOR 1205
        BEGIN
            ROLLBACK;
            CALL tab_tolak(45013, NULL);
        END;
        DECLARE EXIT HANDLER FOR SQLEXCEPTION
        BEGIN
            ROLLBACK;
            RESIGNAL;
        END;
        DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_ada = FALSE;
        START TRANSACTION;
        CALL tab_sesi(v_id, v_konsolidasi, v_cabang, v_workstation);
        SELECT Cabang, Otorisasi, petugasid, debet, kredit
          INTO v_tcabang, v_otorisasi, v_teller, v_debet, v_kredit
          FROM trantab WHERE id = p_id FOR UPDATE;
        IF NOT v_ada OR NOT IFNULL(v_tcabang = v_cabang, FALSE) OR v_otorisasi IS NULL THEN
            CALL tab_tolak(45014, IFNULL(v_cabang, ''));
        ELSEIF v_otorisasi <> 'BELUM' THEN
            CALL tab_tolak(45015, v_otorisasi);
        END IF;
        UPDATE trantab SET Otorisasi = v_id WHERE id = p_id;
        CALL tab_jejak(tab_waktu(), v_id, v_cabang, v_workstation,
                       IF(v_teller = v_id, 'OTORISASI SENDIRI', 'OTORISASI'), p_id,
                       CONCAT('debet=', IFNULL(tab_jumlah(v_debet), ''), ' kredit=',
                              IFNULL(tab_jumlah(v_kredit), ''), ' petugas=',
                              IFNULL(v_teller, '')));
        COMMIT;
    END;
END//

-- The month-end's rounding and digest are written into its statements: a stored function
-- called for each row costs several microseconds, seconds over a bank's accounts.
DROP FUNCTION IF EXISTS tab_genap//
DROP FUNCTION IF EXISTS tab_sidik//

-- A month as the officer reads it ("Desember 2026").
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' FUNCTION tab_nama_bulan(p_bulan CHAR(7))
    RETURNS VARCHAR(30) DETERMINISTIC NO SQL SQL SECURITY DEFINER
    RETURN CONCAT(ELT(SUBSTRING(p_bulan, 6, 2), 'Januari', 'Februari', 'Maret', 'April', 'Mei',
                      'Juni', 'Juli', 'Agustus', 'September', 'Oktober', 'November', 'Desember'),
                  ' ', LEFT(p_bulan, 4))//

-- The month-end: interest, fee and tax of every account of the nominative view, as
-- transactions whose balances chain from each account's balance locked here, amounts in whole
-- rupiah (a half to even). The officer's list is the month `p_bulan` with the digest
-- `p_ringkasan`: when the server's figures differ in any row nothing is written. The month is
-- claimed over the runs the officer saw (`p_jalan`, NULL for none), with the run's `p_token`,
-- which tells after a lost link whether the run was saved.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_aplikasi_bunga(
    IN p_bulan VARCHAR(7), IN p_jalan INT, IN p_ringkasan VARCHAR(100), IN p_token CHAR(32))
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_cabang VARCHAR(100);
    DECLARE v_workstation VARCHAR(64);
    DECLARE v_bulan CHAR(7);
    DECLARE v_kini DATETIME;
    DECLARE v_kunci BIGINT;
    DECLARE v_rekening BIGINT;
    DECLARE v_baris BIGINT;
    DECLARE v_kosong BIGINT;
    DECLARE v_ringkasan VARCHAR(100);
    DECLARE v_bunga DECIMAL(60,2);
    DECLARE v_adm DECIMAL(60,2);
    DECLARE v_pajak DECIMAL(60,2);
    DECLARE v_akun VARCHAR(200);
    CALL tab_tanpa_transaksi();
    -- The month, its day and the rows' time are the server's own, whatever the caller set for
    -- its session; the view computes the month of CURDATE().
    SET timestamp = DEFAULT;
    SET time_zone = @@global.time_zone;
    SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
    IF @@wsrep_on THEN
        -- On a cluster the rows replicate in fragments while they are written, so that a
        -- teller's write on another node waits for the run instead of aborting it.
        SET SESSION wsrep_trx_fragment_unit = 'rows', wsrep_trx_fragment_size = 10000;
    END IF;
    BEGIN
        DECLARE EXIT HANDLER FOR 1205
        BEGIN
            ROLLBACK;
            IF @@wsrep_on THEN
                SET SESSION wsrep_trx_fragment_size = 0;
            END IF;
            CALL tab_tolak(45013, NULL);
        END;
        DECLARE EXIT HANDLER FOR 1062
        BEGIN
            ROLLBACK;
            IF @@wsrep_on THEN
                SET SESSION wsrep_trx_fragment_size = 0;
            END IF;
            CALL tab_tolak(45017, CONCAT('Proses Aplikasi Bunga bulan ', tab_nama_bulan(v_bulan),
                                         ' sedang atau baru saja dijalankan di workstation lain. ',
                                         'Tidak ada transaksi yang ditulis.'));
        END;
        DECLARE EXIT HANDLER FOR SQLEXCEPTION
        BEGIN
            ROLLBACK;
            IF @@wsrep_on THEN
                SET SESSION wsrep_trx_fragment_size = 0;
            END IF;
            RESIGNAL;
        END;
        START TRANSACTION;
        CALL tab_sesi(v_id, v_konsolidasi, v_cabang, v_workstation);
        IF NOT (CAST(v_konsolidasi AS BINARY) <=> 'YA') THEN
            CALL tab_tolak(45010, NULL);
        END IF;
        SET v_bulan = DATE_FORMAT(CURDATE(), '%Y-%m'), v_kini = NOW();
        IF NOT (p_bulan <=> v_bulan) THEN
            CALL tab_tolak(45016, CONCAT('Daftar nominatif dibaca untuk bulan ',
                                         IFNULL(tab_nama_bulan(p_bulan), IFNULL(p_bulan, '')),
                                         ', sedangkan sekarang sudah bulan ',
                                         tab_nama_bulan(v_bulan), '. Tekan "Refresh" untuk ',
                                         'membaca daftar bulan ', tab_nama_bulan(v_bulan),
                                         '. Tidak ada transaksi yang ditulis.'));
        END IF;
        -- The month goes from the runs the officer saw to the next: of two workstations only
        -- one commits it.
        IF p_jalan IS NULL THEN
            INSERT INTO aplikasibunga (bulan, jalan, petugasid, token)
            VALUES (v_bulan, 1, v_id, p_token);
        ELSE
            UPDATE aplikasibunga SET jalan = jalan + 1, petugasid = v_id, token = p_token
             WHERE bulan = v_bulan AND jalan = p_jalan;
            IF ROW_COUNT() <> 1 THEN
                SIGNAL SQLSTATE '23000' SET MYSQL_ERRNO = 1062;
            END IF;
        END IF;
        -- Every balance stays as it is until the run ends: a booking waits for it.
        SELECT COUNT(*) INTO v_kunci FROM tabungan FOR UPDATE;
        -- The rows, made from the view first: the bank's trigger on trantab updates tabungan,
        -- which the view reads, so no one statement can do both. Only this session sees the
        -- table, and the workstation's account cannot make one to stand in for it.
        CREATE OR REPLACE TEMPORARY TABLE tab_baris_bulan (
            rekening VARCHAR(30) NOT NULL,
            sandi    CHAR(2)     NOT NULL,
            cabang   VARCHAR(10),
            debet    DECIMAL(60,0),
            kredit   DECIMAL(60,0),
            saldo    DECIMAL(60,2),
            PRIMARY KEY (rekening, sandi)
        ) ENGINE=InnoDB;
        INSERT INTO tab_baris_bulan (rekening, sandi, cabang, debet, kredit, saldo)
        SELECT n.rekening, k.sandi, n.cabang,
               CASE k.sandi WHEN '41' THEN n.adm WHEN '51' THEN n.pajak ELSE 0 END,
               IF(k.sandi = '31', n.bunga, 0),
               n.saldo + n.bunga - IF(k.sandi = '31', 0, n.adm) - IF(k.sandi = '51', n.pajak, 0)
          -- Whole rupiah, a half to the even neighbour (ROUND takes a half away from zero).
          FROM (SELECT m.cabang, m.rekening, m.saldo,
                       ROUND(m.b, 0) - IF(ABS(m.b - TRUNCATE(m.b, 0)) = 0.5
                                          AND MOD(ROUND(m.b, 0), 2) <> 0, SIGN(m.b), 0) AS bunga,
                       ROUND(m.a, 0) - IF(ABS(m.a - TRUNCATE(m.a, 0)) = 0.5
                                          AND MOD(ROUND(m.a, 0), 2) <> 0, SIGN(m.a), 0) AS adm,
                       ROUND(m.p, 0) - IF(ABS(m.p - TRUNCATE(m.p, 0)) = 0.5
                                          AND MOD(ROUND(m.p, 0), 2) <> 0, SIGN(m.p), 0) AS pajak,
                       NOT (m.b <=> 0) AS adabunga, NOT (m.a <=> 0) AS adaadm,
                       NOT (m.p <=> 0) AS adapajak
                  FROM (SELECT v.cabang, v.rekening, t.saldo, CAST(v.bunga AS DECIMAL(60,2)) AS b,
                               CAST(v.adm AS DECIMAL(60,2)) AS a,
                               CAST(v.Pajak AS DECIMAL(60,2)) AS p
                          FROM vnomitab v LEFT JOIN tabungan t ON t.rekening = v.rekening) m) n
          JOIN (SELECT '31' AS sandi UNION ALL SELECT '41' UNION ALL SELECT '51') k
            ON (k.sandi = '31' AND n.adabunga) OR (k.sandi = '41' AND n.adaadm)
               OR (k.sandi = '51' AND n.adapajak);
        SELECT COUNT(DISTINCT rekening), COUNT(*),
               SUM(debet IS NULL OR kredit IS NULL OR saldo IS NULL),
               -- The digest of the list: the count of rows and the sum of each row's share, the
               -- first 40 bits of the SHA-256 of "account:code:amount" (the client computes the
               -- same from the list the officer saw).
               CONCAT(COUNT(*), ':', IFNULL(SUM(CAST(CONV(LEFT(SHA2(CONCAT(
                   rekening, ':', sandi, ':', debet + kredit), 256), 10), 16, 10) AS UNSIGNED)),
                   0)),
               SUM(kredit), SUM(IF(sandi = '41', debet, 0)), SUM(IF(sandi = '51', debet, 0))
          INTO v_rekening, v_baris, v_kosong, v_ringkasan, v_bunga, v_adm, v_pajak
          FROM tab_baris_bulan;
        IF v_kosong > 0 THEN
            SELECT CONCAT('Rekening ', rekening, ': ',
                          IF(debet IS NULL OR kredit IS NULL,
                             ELT(FIELD(sandi, '31', '41', '51'), 'bunga', 'adm', 'pajak'), 'saldo'),
                          ' kosong, Proses Aplikasi Bunga dibatalkan.')
              INTO v_akun FROM tab_baris_bulan
             WHERE debet IS NULL OR kredit IS NULL OR saldo IS NULL
             ORDER BY rekening, sandi LIMIT 1;
            CALL tab_tolak(45018, v_akun);
        END IF;
        IF NOT (v_ringkasan <=> p_ringkasan) THEN
            CALL tab_tolak(45019, NULL);
        END IF;
        -- Each account's rows in order, so that the trigger leaves the last balance.
        INSERT INTO trantab (tanggal, Cabang, rekening, sandi, debet, kredit, saldo, SumberDana,
                             petugasid)
        SELECT v_kini, cabang, rekening, sandi, debet, kredit, saldo, 'Proses Akhir Bulan', v_id
          FROM tab_baris_bulan ORDER BY rekening, sandi;
        DROP TEMPORARY TABLE tab_baris_bulan;
        CALL tab_jejak(tab_waktu(), v_id, v_cabang, v_workstation, 'APLIKASI BUNGA', v_bulan,
                       CONCAT('rekening=', v_rekening, ' transaksi=', v_baris, ' bunga=',
                              tab_jumlah(v_bunga), ' adm=', tab_jumlah(v_adm), ' pajak=',
                              tab_jumlah(v_pajak)));
        COMMIT;
    END;
    IF @@wsrep_on THEN
        SET SESSION wsrep_trx_fragment_size = 0;
    END IF;
END//

-- The posting of a branch's day into the general ledger harian: the server computes the
-- recap lines itself, with the statement the recap window shows them with, and writes them
-- only when they are the lines on the officer's screen (`p_baris` lines, debit and credit
-- totals). The recap is of the session's working branch, or of any with the consolidation
-- right; the day is claimed over the postings the officer saw (`p_jalan`, NULL for none),
-- with the posting's `p_token`.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_posting(
    IN p_cabang VARCHAR(10), IN p_hari CHAR(10), IN p_jalan INT, IN p_baris INT,
    IN p_debet DECIMAL(30,4), IN p_kredit DECIMAL(30,4), IN p_token CHAR(32))
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_cabang VARCHAR(100);
    DECLARE v_workstation VARCHAR(64);
    DECLARE v_baris BIGINT;
    DECLARE v_debet DECIMAL(30,4);
    DECLARE v_kredit DECIMAL(30,4);
    DECLARE v_tanpakode BIGINT;
    CALL tab_tanpa_transaksi();
    SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
    IF @@wsrep_on THEN
        SET SESSION wsrep_trx_fragment_unit = 'rows', wsrep_trx_fragment_size = 10000;
    END IF;
    BEGIN
        DECLARE EXIT HANDLER FOR 1205
        BEGIN
            ROLLBACK;
            IF @@wsrep_on THEN
                SET SESSION wsrep_trx_fragment_size = 0;
            END IF;
            CALL tab_tolak(45013, NULL);
        END;
        DECLARE EXIT HANDLER FOR 1062
        BEGIN
            ROLLBACK;
            IF @@wsrep_on THEN
                SET SESSION wsrep_trx_fragment_size = 0;
            END IF;
            CALL tab_tolak(45020, CONCAT('Rekap transaksi cabang ', p_cabang, ' tanggal ', p_hari,
                                         ' baru saja diposting di workstation lain. Tidak ada ',
                                         'yang ditulis.'));
        END;
        DECLARE EXIT HANDLER FOR SQLEXCEPTION
        BEGIN
            ROLLBACK;
            IF @@wsrep_on THEN
                SET SESSION wsrep_trx_fragment_size = 0;
            END IF;
            RESIGNAL;
        END;
        START TRANSACTION;
        CALL tab_sesi(v_id, v_konsolidasi, v_cabang, v_workstation);
        -- Another branch's day only with the consolidation right.
        IF NOT IFNULL(p_cabang = v_cabang, FALSE)
           AND NOT (CAST(v_konsolidasi AS BINARY) <=> 'YA') THEN
            CALL tab_tolak(45021, IFNULL(v_cabang, ''));
        END IF;
        IF p_jalan IS NULL THEN
            INSERT INTO postingharian (cabang, hari, jalan, petugasid, baris, token)
            VALUES (p_cabang, p_hari, 1, v_id, p_baris, p_token);
        ELSE
            UPDATE postingharian SET jalan = jalan + 1, petugasid = v_id, baris = p_baris,
                                     token = p_token
             WHERE cabang = p_cabang AND hari = p_hari AND jalan = p_jalan;
            IF ROW_COUNT() <> 1 THEN
                SIGNAL SQLSTATE '23000' SET MYSQL_ERRNO = 1062;
            END IF;
        END IF;
        -- The day's transactions of the branch summed per account, then by what the accounts
        -- say (the account's branch, its product's ledger account, whether both are found),
        -- each account looked up once: every line of the recap is a sum of these sums, so its parts read a few rows
        -- instead of joining every transaction of the day to its account again, part after
        -- part.
        CREATE OR REPLACE TEMPORARY TABLE tab_hari_rekap (
            cabang   VARCHAR(10),
            tujuan   VARCHAR(10),
            kode     VARCHAR(20),
            adatab   BOOLEAN,
            adapro   BOOLEAN,
            debet    DECIMAL(30,4),
            kredit   DECIMAL(30,4)
        ) ENGINE=InnoDB;
        -- Made first and filled after: a cluster replicating the run in fragments takes no
        -- CREATE ... SELECT.
        INSERT INTO tab_hari_rekap (cabang, tujuan, kode, adatab, adapro, debet, kredit)
        SELECT a.cabang, b.cabang AS tujuan, c.rekbb AS kode, b.rekening IS NOT NULL AS adatab,
               c.ProdukID IS NOT NULL AS adapro, SUM(a.debet) AS debet, SUM(a.kredit) AS kredit
          FROM (SELECT cabang, rekening, SUM(debet) AS debet, SUM(kredit) AS kredit
                  FROM trantab
                 WHERE tanggal >= p_hari AND tanggal < p_hari + INTERVAL 1 DAY
                   AND cabang = p_cabang
                 GROUP BY cabang, rekening) a
          LEFT JOIN tabungan b ON b.rekening = a.rekening
          LEFT JOIN protab c ON c.ProdukID = b.ProdukID
         GROUP BY a.cabang, b.cabang, c.rekbb, adatab, adapro;
        CREATE OR REPLACE TEMPORARY TABLE tab_baris_harian (
            urut   INT NOT NULL AUTO_INCREMENT,
            kode   VARCHAR(30),
            debet  DECIMAL(30,4),
            kredit DECIMAL(30,4),
            PRIMARY KEY (urut)
        ) ENGINE=InnoDB;
        -- The recap's own statement, each part over those sums: an inner join to the account
        -- (and its product) is a sum over the rows with the account (and its product) found.
        INSERT INTO tab_baris_harian (kode, debet, kredit)
        SELECT kode, debet, kredit FROM (
            select a.cabang, a.tujuan, a.kode, sum(a.debet) as debet,sum(a.kredit) as kredit
            from  tab_hari_rekap a
             WHERE a.adatab and a.adapro
            group by a.cabang, a.tujuan, a.kode
            union
            select cabang
            ,'KAS cabang' as tujuan
            ,(select rekening from rekkas where cabang=a.cabang) as rekening
            ,(select sum(kredit) from tab_hari_rekap) as debet
            ,(select sum(debet) from tab_hari_rekap) as kredit
            from tab_hari_rekap a group by cabang
            union
            select a.cabang, a.tujuan,
            (select akac from refak where cabang=a.cabang and tujuan=a.tujuan),
             sum(a.debet) as debet,0 as kredit
            from  tab_hari_rekap a
             WHERE a.adatab and a.cabang<>a.tujuan
            group by a.cabang
            union
            select a.cabang, a.tujuan,
            (select akpc from refak where cabang=a.cabang and tujuan=a.tujuan),
             0 as debet,sum(a.kredit) as kredit
            from  tab_hari_rekap a
             WHERE a.adatab and a.cabang<>a.tujuan
            group by a.cabang
            union
            select a.cabang, a.tujuan,
            (select akac from refak where cabang=a.tujuan and tujuan=a.cabang),
             sum(a.kredit) as debet,0 as kredit
            from  tab_hari_rekap a
             WHERE a.adatab and a.cabang<>a.tujuan
             group by a.tujuan
            union
            select a.cabang, a.tujuan,
            (select akpc from refak where cabang=a.tujuan and tujuan=a.cabang) as kodex,
             0 as debet,sum(a.debet) as kredit
            from  tab_hari_rekap a
             WHERE a.adatab and a.cabang<>a.tujuan
            group by a.tujuan) rekap;
        DROP TEMPORARY TABLE tab_hari_rekap;
        SELECT COUNT(*), IFNULL(SUM(debet), 0), IFNULL(SUM(kredit), 0), SUM(kode IS NULL)
          INTO v_baris, v_debet, v_kredit, v_tanpakode FROM tab_baris_harian;
        IF NOT (v_baris <=> p_baris AND v_debet <=> p_debet AND v_kredit <=> p_kredit) THEN
            CALL tab_tolak(45022, NULL);
        END IF;
        IF v_tanpakode > 0 THEN
            CALL tab_tolak(45023, NULL);
        END IF;
        INSERT INTO harian (cabang, kode, nobukti, sumber, uraian, debet, kredit, saldo,
                            petugasid, keterangan)
        SELECT p_cabang, kode, '', p_cabang, CONCAT('HARIAN ', p_cabang), debet, kredit, 0, v_id,
               ''
          FROM tab_baris_harian ORDER BY urut;
        DROP TEMPORARY TABLE tab_baris_harian;
        CALL tab_jejak(tab_waktu(), v_id, v_cabang, v_workstation, 'POSTING HARIAN',
                       CONCAT(p_cabang, ' ', p_hari),
                       CONCAT('baris=', v_baris, ' debet=', tab_jumlah(v_debet), ' kredit=',
                              tab_jumlah(v_kredit)));
        COMMIT;
    END;
    IF @@wsrep_on THEN
        SET SESSION wsrep_trx_fragment_size = 0;
    END IF;
END//

-- Where a passbook stopped, moved on after a teller confirms a print: the last transaction
-- printed (one of the account's own; its time is read here) and the next free line, over the
-- moves the teller saw (`p_jalan`, NULL for none), with the print's trail row ("CETAK BUKU",
-- or "CETAK SAMPUL" for a new passbook's cover) and the move's `p_token`.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_posisi_buku(
    IN p_rekening VARCHAR(30), IN p_jalan INT, IN p_idterakhir BIGINT, IN p_baris INT,
    IN p_aksi VARCHAR(30), IN p_rincian TEXT, IN p_token CHAR(32))
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_cabang VARCHAR(100);
    DECLARE v_workstation VARCHAR(64);
    DECLARE v_ada BOOLEAN DEFAULT TRUE;
    DECLARE v_rekening VARCHAR(30);
    DECLARE v_tanggal DATETIME;
    CALL tab_tanpa_transaksi();
    SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
    BEGIN
        DECLARE EXIT HANDLER FOR 1205
        BEGIN
            ROLLBACK;
            CALL tab_tolak(45013, NULL);
        END;
        DECLARE EXIT HANDLER FOR 1062
        BEGIN
            ROLLBACK;
            CALL tab_tolak(45024, NULL);
        END;
        DECLARE EXIT HANDLER FOR SQLEXCEPTION
        BEGIN
            ROLLBACK;
            RESIGNAL;
        END;
        DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_ada = FALSE;
        START TRANSACTION;
        CALL tab_sesi(v_id, v_konsolidasi, v_cabang, v_workstation);
        SELECT rekening INTO v_rekening FROM tabungan WHERE rekening = p_rekening;
        IF p_idterakhir IS NOT NULL THEN
            SELECT tanggal INTO v_tanggal FROM trantab
             WHERE id = p_idterakhir AND rekening = p_rekening;
        END IF;
        IF NOT v_ada OR p_aksi IS NULL OR p_aksi NOT IN ('CETAK BUKU', 'CETAK SAMPUL')
           OR p_baris IS NULL OR p_baris NOT BETWEEN 0 AND 100 THEN
            CALL tab_tolak(45025, IFNULL(p_rekening, ''));
        END IF;
        IF p_jalan IS NULL THEN
            INSERT INTO posisibuku (rekening, jalan, idterakhir, tanggalterakhir, baris,
                                    petugasid, token)
            VALUES (v_rekening, 1, p_idterakhir, v_tanggal, p_baris, v_id, p_token);
        ELSE
            UPDATE posisibuku SET jalan = jalan + 1, idterakhir = p_idterakhir,
                                  tanggalterakhir = v_tanggal, baris = p_baris,
                                  petugasid = v_id, token = p_token
             WHERE rekening = v_rekening AND jalan = p_jalan;
            IF ROW_COUNT() <> 1 THEN
                SIGNAL SQLSTATE '23000' SET MYSQL_ERRNO = 1062;
            END IF;
        END IF;
        CALL tab_jejak(tab_waktu(), v_id, v_cabang, v_workstation, p_aksi, v_rekening,
                       p_rincian);
        COMMIT;
    END;
END//

-- The trail of a range of days, of one action or ('') of every one, for a staff member with
-- the consolidation right.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_jejak_audit(
    IN p_dari DATE, IN p_sampai DATE, IN p_aksi VARCHAR(30))
    READS SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_cabang VARCHAR(100);
    DECLARE v_workstation VARCHAR(64);
    CALL tab_tanpa_transaksi();
    CALL tab_sesi(v_id, v_konsolidasi, v_cabang, v_workstation);
    IF NOT (CAST(v_konsolidasi AS BINARY) <=> 'YA') THEN
        CALL tab_tolak(45010, NULL);
    END IF;
    -- Through the index on waktu: a year of the trail reads as fast as a day of it.
    SELECT id, CAST(waktu AS DATETIME) AS waktu, DATE(waktu) AS hari, petugasid,
           cabang, workstation, aksi, objek, rincian
      FROM jejakaudit
     WHERE waktu >= p_dari AND waktu < p_sampai + INTERVAL 1 DAY
       AND (p_aksi = '' OR aksi = p_aksi)
     ORDER BY jejakaudit.waktu, id;
END//

-- The columns the product and account grids write, as the tables spell them; NULL for a table
-- no grid writes. The account's key and its balance are not among them: a new account gets
-- its key from the server and starts at 0, and a balance changes only through trantab.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' FUNCTION tab_kolom_grid(
    p_tabel VARCHAR(20))
    RETURNS VARCHAR(300) CHARACTER SET utf8mb4 DETERMINISTIC NO SQL SQL SECURITY DEFINER
    RETURN CASE CAST(p_tabel AS BINARY)
        WHEN 'protab' THEN CONCAT('ProdukID,cabang,NamaProduk,Keterangan,SukuBunga,Adm,',
                                  'caraperhitungan,MinimalBunga,rekbb,rekbunga,rekadm,rekpajak')
        WHEN 'tabungan' THEN CONCAT('Tanggal,ProdukID,Cabang,rekening,PinID,SetoranAwal,',
                                    'SumberDana,TglTutup,Blokir,Alasan,BatasBlokir,Memo,',
                                    'PetugasID,Otorisasi,TanggallOtorisasi')
        END//

-- A number as a trail row shows it: without the zeros after its last decimal.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' FUNCTION tab_angka(p_teks TEXT)
    RETURNS TEXT CHARACTER SET utf8mb4 DETERMINISTIC NO SQL SQL SECURITY DEFINER
    RETURN IF(LOCATE('.', p_teks) > 0 AND LOCATE('e', p_teks) = 0,
              TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM p_teks)), p_teks)//

-- The key and the expression of a column's value for a JSON object of a row as a trail row
-- shows it: NULL as "NULL", an amount without the zeros after its last decimal.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' FUNCTION tab_teks_kolom(
    p_kolom VARCHAR(64))
    RETURNS TEXT CHARACTER SET utf8mb4 DETERMINISTIC NO SQL SQL SECURITY DEFINER
    RETURN CONCAT('''', p_kolom, ''', IFNULL(',
                  IF(p_kolom IN ('SukuBunga', 'Adm', 'SetoranAwal', 'BatasBlokir', 'saldo'),
                     CONCAT('tab_angka(CAST(', p_kolom, ' AS CHAR))'),
                     CONCAT('CAST(', p_kolom, ' AS CHAR)')), ', ''NULL'')')//

-- "column: before -> after" (a change) or "column=value" (else) for each of the columns
-- `p_daftar`, from the JSON objects of the row's values as text.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' FUNCTION tab_rincian_baris(
    p_daftar TEXT, p_lama LONGTEXT, p_baru LONGTEXT)
    RETURNS TEXT CHARACTER SET utf8mb4 DETERMINISTIC NO SQL SQL SECURITY DEFINER
BEGIN
    DECLARE v_rincian TEXT DEFAULT '';
    DECLARE v_nama VARCHAR(64);
    DECLARE i INT DEFAULT 1;
    WHILE i <= LENGTH(p_daftar) - LENGTH(REPLACE(p_daftar, ',', '')) + 1 DO
        SET v_nama = SUBSTRING_INDEX(SUBSTRING_INDEX(p_daftar, ',', i), ',', -1);
        SET v_rincian = CONCAT(v_rincian, IF(i > 1, '; ', ''), v_nama,
                               IF(p_lama IS NULL OR p_baru IS NULL,
                                  CONCAT('=', JSON_VALUE(IFNULL(p_lama, p_baru),
                                                         CONCAT('$.', v_nama))),
                                  CONCAT(': ', JSON_VALUE(p_lama, CONCAT('$.', v_nama)), ' -> ',
                                         JSON_VALUE(p_baru, CONCAT('$.', v_nama)))));
        SET i = i + 1;
    END WHILE;
    RETURN v_rincian;
END//

-- A row of the product or the account grid added ('TAMBAH DATA'), changed ('UBAH DATA') or
-- deleted ('HAPUS DATA') with its trail row, by a staff member with the consolidation right
-- (only they reach the grids). `p_kunci` is the row's key as stored (none for a new row);
-- `p_nilai` a JSON object of the columns typed, named as the table spells them, each value as
-- text or a number, null for no value (none for a delete). Gives the row's key afterwards as
-- one row (`kunci`), for the grid to read the row back.
CREATE OR REPLACE DEFINER = 'tabungan_rutin'@'localhost' PROCEDURE tab_ubah_tabel(
    IN p_aksi VARCHAR(30), IN p_tabel VARCHAR(20), IN p_kunci VARCHAR(30), IN p_nilai LONGTEXT)
    MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
    DECLARE v_id VARCHAR(10);
    DECLARE v_konsolidasi VARCHAR(10);
    DECLARE v_cabang VARCHAR(100);
    DECLARE v_workstation VARCHAR(64);
    DECLARE v_kolom VARCHAR(300) DEFAULT tab_kolom_grid(p_tabel);
    DECLARE v_tabel VARCHAR(20) DEFAULT IF(CAST(p_tabel AS BINARY) = 'protab', 'protab', 'tabungan');
    DECLARE v_kunci VARCHAR(20) DEFAULT IF(CAST(p_tabel AS BINARY) = 'protab', 'ProdukID', 'Id');
    DECLARE v_baru VARCHAR(30) DEFAULT p_kunci;
    DECLARE v_nama VARCHAR(64);
    DECLARE v_daftar TEXT DEFAULT '';
    DECLARE v_set TEXT DEFAULT '';
    DECLARE v_isi TEXT DEFAULT '';
    DECLARE v_teks TEXT DEFAULT '';
    DECLARE i INT DEFAULT 0;
    CALL tab_tanpa_transaksi();
    -- The statements below are made of these tables' and columns' names alone, as the tables
    -- spell them; the values go in as JSON.
    IF v_kolom IS NULL OR p_aksi IS NULL
       OR p_aksi NOT IN ('TAMBAH DATA', 'UBAH DATA', 'HAPUS DATA')
       OR (p_aksi = 'TAMBAH DATA') = (p_kunci IS NOT NULL)
       OR (p_aksi = 'HAPUS DATA') = (p_nilai IS NOT NULL)
       OR (p_nilai IS NOT NULL AND NOT IFNULL(JSON_TYPE(p_nilai) = 'OBJECT'
                                              AND JSON_LENGTH(p_nilai) > 0, FALSE)) THEN
        CALL tab_tolak(45026, IFNULL(p_tabel, ''));
    END IF;
    WHILE i < IFNULL(JSON_LENGTH(p_nilai), 0) DO
        SET v_nama = JSON_VALUE(JSON_KEYS(p_nilai), CONCAT('$[', i, ']'));
        IF IFNULL(FIND_IN_SET(v_nama, v_kolom), 0) = 0
           OR CAST(v_nama AS BINARY) <> CAST(SUBSTRING_INDEX(SUBSTRING_INDEX(
                  v_kolom, ',', FIND_IN_SET(v_nama, v_kolom)), ',', -1) AS BINARY) THEN
            CALL tab_tolak(45026, CONCAT(p_tabel, '.', IFNULL(v_nama, '')));
        END IF;
        SET i = i + 1;
    END WHILE;
    -- The typed columns in the table's order.
    SET i = 1;
    WHILE p_nilai IS NOT NULL AND i <= LENGTH(v_kolom) - LENGTH(REPLACE(v_kolom, ',', '')) + 1 DO
        SET v_nama = SUBSTRING_INDEX(SUBSTRING_INDEX(v_kolom, ',', i), ',', -1);
        IF JSON_EXISTS(p_nilai, CONCAT('$.', v_nama)) THEN
            SET v_daftar = CONCAT(v_daftar, IF(v_daftar = '', '', ','), v_nama),
                v_set = CONCAT(v_set, IF(v_set = '', '', ', '), v_nama,
                               ' = JSON_VALUE(@tab_nilai, ''$.', v_nama, ''')'),
                v_isi = CONCAT(v_isi, IF(v_isi = '', '', ', '), 'JSON_VALUE(@tab_nilai, ''$.',
                               v_nama, ''')'),
                v_teks = CONCAT(v_teks, IF(v_teks = '', '', ', '), tab_teks_kolom(v_nama));
            IF v_nama = v_kunci THEN
                SET v_baru = JSON_VALUE(p_nilai, CONCAT('$.', v_nama));
            END IF;
        END IF;
        SET i = i + 1;
    END WHILE;
    IF p_aksi = 'HAPUS DATA' THEN
        -- A deleted row's trail keeps every value it had.
        SET v_daftar = IF(v_tabel = 'protab', v_kolom, CONCAT('Id,', v_kolom, ',saldo')),
            v_teks = '', i = 1;
        WHILE i <= LENGTH(v_daftar) - LENGTH(REPLACE(v_daftar, ',', '')) + 1 DO
            SET v_teks = CONCAT(v_teks, IF(i > 1, ', ', ''), tab_teks_kolom(
                             SUBSTRING_INDEX(SUBSTRING_INDEX(v_daftar, ',', i), ',', -1))),
                i = i + 1;
        END WHILE;
    END IF;
    SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
    BEGIN
        DECLARE EXIT HANDLER FOR 1205
        BEGIN
            ROLLBACK;
            CALL tab_tolak(45013, NULL);
        END;
        DECLARE EXIT HANDLER FOR SQLEXCEPTION
        BEGIN
            ROLLBACK;
            RESIGNAL;
        END;
        DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
        START TRANSACTION;
        CALL tab_sesi(v_id, v_konsolidasi, v_cabang, v_workstation);
        IF NOT (CAST(v_konsolidasi AS BINARY) <=> 'YA') THEN
            CALL tab_tolak(45010, NULL);
        END IF;
        SET @tab_nilai = p_nilai, @tab_kunci = p_kunci, @tab_lama = NULL, @tab_baru = NULL;
        IF p_aksi <> 'TAMBAH DATA' THEN
            EXECUTE IMMEDIATE CONCAT('SELECT JSON_OBJECT(', v_teks, ') INTO @tab_lama FROM ',
                                     v_tabel, ' WHERE ', v_kunci, ' = @tab_kunci FOR UPDATE');
            IF @tab_lama IS NULL THEN
                CALL tab_tolak(45027, NULL);
            END IF;
        END IF;
        CASE p_aksi
        WHEN 'TAMBAH DATA' THEN
            EXECUTE IMMEDIATE CONCAT('INSERT INTO ', v_tabel, ' (', v_daftar, ') VALUES (',
                                     v_isi, ')');
            IF v_tabel = 'tabungan' THEN
                SET v_baru = LAST_INSERT_ID();
            END IF;
        WHEN 'UBAH DATA' THEN
            EXECUTE IMMEDIATE CONCAT('UPDATE ', v_tabel, ' SET ', v_set, ' WHERE ', v_kunci,
                                     ' = @tab_kunci');
        ELSE
            EXECUTE IMMEDIATE CONCAT('DELETE FROM ', v_tabel, ' WHERE ', v_kunci,
                                     ' = @tab_kunci');
            SET v_baru = NULL;
        END CASE;
        IF v_baru IS NOT NULL THEN
            SET @tab_kunci = v_baru;
            EXECUTE IMMEDIATE CONCAT('SELECT JSON_OBJECT(', v_teks, ') INTO @tab_baru FROM ',
                                     v_tabel, ' WHERE ', v_kunci, ' = @tab_kunci');
        END IF;
        CALL tab_jejak(tab_waktu(), v_id, v_cabang, v_workstation, p_aksi,
                       -- A new row by the key it was given.
                       IFNULL(CONCAT(v_tabel, ' ', v_kunci, '=', IFNULL(p_kunci, v_baru)), v_tabel),
                       tab_rincian_baris(v_daftar, @tab_lama, @tab_baru));
        COMMIT;
    END;
    SELECT v_baru AS kunci;
END//

DELIMITER ;
