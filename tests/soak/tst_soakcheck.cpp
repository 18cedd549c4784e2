/*
 * Tests an external checker program, started as SOAKCHECK, by running it against a test database
 * and a folder of operation logs and comparing what it prints. Before every case, init rebuilds
 * the same bank: three accounts, rows from before the run, and booked, authorized, printed,
 * posted, month-end and edited rows, each with its jejakaudit trail row, plus three logs of begin
 * and end lines. Each anomalies row plants a fault through SQL statements, extra x.log lines or
 * both, runs the checker through check, and matches its "anomaly: " lines against patterns with
 * holds. figures checks the counts of the clean run, and cannotRun expects exit code 2 and a
 * message for malformed logs or an unreachable database. The placeholders in the case text are
 * resolved by filled, which reads fields set in init and queries the database, so it only works
 * after init has run.
 */
#include "core/config.h"
#include "tests/support/bankfixtures.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// A and B share the prefix 101 and C has 201; monthEndRow and the planted rows use the first three
// characters of a rekening as its Cabang.
const QString A = QStringLiteral("101000001");
const QString B = QStringLiteral("101000002");
const QString C = QStringLiteral("201000001");
// Time stamp for the bank's state before the run, kept apart from the server-clock time that init
// gives the run's own rows.
const QString history = QStringLiteral("2025-06-02 09:00:00");

// root's client file of the server the test database lives on, as the soak run passes it.
QString clientFile() {
    // The admin alias supplies the socket that identifies the right server among several candidate
    // folders.
    const DatabaseAlias root = TestDb::admin(Config::instance().bpr);
    const QDir home = QFileInfo(Config::instance().path()).absoluteDir();
    // Only directories named exactly mysql, or starting with node, next to the config file are
    // searched, in entryList order; the first match wins.
    for (const QString& folder : home.entryList({"mysql", "node*"}, QDir::Dirs)) {
        const QString path = home.filePath(folder + "/client.cnf");
        // Each candidate is read as an INI file, and it matches when its client/socket value
        // equals the admin alias's socket string.
        if (QSettings(path, QSettings::IniFormat).value("client/socket").toString() == root.socket)
            return path;
    }
    // An empty path when nothing matches; initTestCase stops the whole run on it, because every
    // checker call passes this file.
    return {};
}

// "KIND: text", where a * stands for what differs from run to run (a trail row's id and time).
bool holds(const QString& line, const QString& expected) {
    // The kind is everything before the first ": " plus that separator, e.g. "lost: book x/1 ..."
    // gives "lost: ", and it must start the line exactly.
    const QString kind = expected.section(": ", 0, 0) + ": ";
    if (!line.startsWith(kind))
        return false;
    int from = kind.size();
    // Pieces between stars must appear in order, each found after the end of the one before, so
    // text may also sit before the first piece and after the last. For example, "stale: ... from
    // id 3 (book teller1/1" matches a longer line that goes on past that point.
    for (const QString& piece : expected.mid(kind.size()).split('*')) {
        from = line.indexOf(piece, from);
        if (from < 0)
            return false;
        from += piece.size();
    }
    return true;
}

// Result of one checker run; exitCode stays -1 when the process does not finish within the time
// limit.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
    // The stdout lines that began with "anomaly: ", with that prefix stripped.
    QStringList anomalies;
};

} // namespace

// A little run of every kind against a bank of two accounts (a third, C, for planted rows):
// tellers book, two workstations authorize, print a passbook, post the day, apply interest and
// edit an account, with reads in between and outcomes of every sort. Each case plants one
// fault, in the database or the log, and expects the checker to name it.
class TestSoakCheck : public QObject {
    Q_OBJECT
  private:
    // Created once in initTestCase and emptied in init before each test function and data row.
    std::unique_ptr<TestDb> db;
    // Replaced in init, so each case starts with an empty log folder and the previous one is
    // deleted.
    std::unique_ptr<QTemporaryDir> logs;
    // All four come from the server's clock in init; day is the first 10 characters of now
    // ("YYYY-MM-DD") and month the first 7.
    QString since, now, day, month;

    // Placeholders of the cases: %H the day, %M the month, %K the run's time, %A the Id of A.
    QString filled(QString text) const {
        // Replacements run in the order %H, %M, %K, %A on a copy of the text. Each call queries
        // A's Id, so A's tabungan row must exist.
        return text.replace("%H", day)
            .replace("%M", month)
            .replace("%K", now)
            .replace("%A",
                     db->scalar("SELECT Id FROM tabungan WHERE rekening = '" + A + "'").toString());
    }

    // Books a row at the run's time, then sets SumberDana to the tag, so the checker can tie the
    // row to a log line's tag=. Returns the new trantab id.
    int book(const QString& rekening, int debet, int kredit, int saldo, const QString& tag,
             const QVariant& otorisasi = {}) {
        const int id = fixture::transaction(*db, rekening, now, debet, kredit, saldo, otorisasi);
        db->exec(QString("UPDATE trantab SET SumberDana = '%1' WHERE id = %2").arg(tag).arg(id));
        return id;
    }

    // Writes one row as the month-end routine would: at the run's time, SumberDana 'Proses Akhir
    // Bulan', petugasid KS1, and Cabang from the rekening's first three characters.
    void monthEndRow(const QString& rekening, const QString& sandi, int debet, int kredit,
                     int saldo) {
        db->exec(QString("INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                         "saldo, SumberDana, petugasid) VALUES ('%1', '%2', '%3', '%4', %5, %6, "
                         "%7, 'Proses Akhir Bulan', 'KS1')")
                     .arg(rekening.left(3), now, rekening, sandi)
                     .arg(debet)
                     .arg(kredit)
                     .arg(saldo));
    }

    // A trail row as the routines write it, at the server's time.
    void trail(const QString& petugas, const QString& aksi, const QString& objek,
               const QString& rincian, const QVariant& token = {}) {
        // Cabang and workstation are constant; the token goes through fixture::sqlValue, so a null
        // QVariant becomes an SQL value instead of a quoted string.
        db->exec(QString("INSERT INTO jejakaudit (petugasid, cabang, workstation, aksi, objek, "
                         "rincian, token) VALUES ('%1', '101', 'ws', '%2', '%3', '%4', %5)")
                     .arg(petugas, aksi, objek, rincian, fixture::sqlValue(token)));
    }

    // Appends, so repeated calls to the same name add lines. Each line goes through filled and
    // gets a newline. cut is written raw with no newline, imitating a last line torn off
    // mid-write.
    void writeLog(const QString& name, const QStringList& lines, const QString& cut = {}) {
        QFile file(QDir(logs->path()).filePath(name));
        // QVERIFY returns from this void helper on failure, and the test function then carries on
        // without the log.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        for (const QString& line : lines)
            file.write(filled(line).toUtf8() + '\n');
        file.write(cut.toUtf8());
    }

    // An empty database argument means the configured bpr database. since is passed as the
    // hour-before time that init computed.
    Outcome check(const QString& database = {}) {
        QProcess process;
        process.start(QStringLiteral(SOAKCHECK),
                      {"--defaults-file", clientFile(), "--database",
                       database.isEmpty() ? Config::instance().bpr.database : database, "--log",
                       logs->path(), "--since", since});
        Outcome o;
        // On a timeout the Outcome keeps exit code -1, which no test accepts, and output is not
        // collected.
        if (!process.waitForFinished(60000))
            return o;
        o.exitCode = process.exitCode();
        o.out = QString::fromUtf8(process.readAllStandardOutput());
        o.err = QString::fromUtf8(process.readAllStandardError());
        // "anomaly: " is 9 characters, so mid(9) leaves only the anomaly text that holds later
        // compares.
        for (const QString& line : o.out.split('\n'))
            if (line.startsWith("anomaly: "))
                o.anomalies << line.mid(9);
        return o;
    }

  private slots:
    void initTestCase() {
        // One database named soakcheck serves all test functions; cleanupTestCase drops the
        // pointer at the end.
        db = std::make_unique<TestDb>("soakcheck");
        QVERIFY2(!clientFile().isEmpty(), "no client file of root");
    }
    void cleanupTestCase() { db.reset(); }

    // Runs before every test function and every data row, so each case sees the same bank and logs
    // with only its own fault planted.
    void init() {
        db->reset();
        logs = std::make_unique<QTemporaryDir>();
        // Times come from the server instead of the local clock, so they agree with rows whose
        // time the server stamps, such as trail rows.
        now = db->scalar("SELECT DATE_FORMAT(NOW(), '%Y-%m-%d %H:%i:%s')").toString();
        since = db->scalar("SELECT DATE_FORMAT(NOW() - INTERVAL 1 HOUR, '%Y-%m-%d %H:%i:%s')")
                    .toString();
        day = now.left(10);
        month = now.left(7);
        fixture::account(*db, A, "Sari");
        fixture::account(*db, B, "Budi");
        fixture::account(*db, C, "Citra");

        // The bank before the run: an old authorization and passbook state without trail rows.
        QCOMPARE(fixture::transaction(*db, A, history, 0, 1000000, 1000000), 1);
        QCOMPARE(fixture::transaction(*db, B, history, 0, 500000, 500000, "TL101"), 2);
        db->exec("INSERT INTO posisibuku (rekening, jalan, baris, petugasid, tanggal) VALUES ('" +
                 B + "', 3, 9, 'TL101', '" + history + "')");

        // teller1/1 ok; teller1/2 unknown and landed; teller1/3 killed before its row; teller1/4
        // refused.
        QCOMPARE(book(A, 0, 200000, 1200000, "T1", "BELUM"), 3);
        QCOMPARE(book(B, 0, 50000, 550000, "T2", "BELUM"), 4);
        // ws1/2 authorizes 3 (ws2/1 is refused); ws2/2's unknown authorization of 4 landed.
        db->exec("UPDATE trantab SET Otorisasi = 'KS1' WHERE id = 3");
        trail("KS1", "OTORISASI", "3", "debet=0 kredit=200000 petugas=TL101");
        db->exec("UPDATE trantab SET Otorisasi = 'KS2' WHERE id = 4");
        trail("KS2", "OTORISASI", "4", "debet=0 kredit=50000 petugas=TL101");
        // ws1/4 prints A's passbook; ws2/5's unknown print of B did not land.
        const QString printed = QStringLiteral("a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1");
        // A's passbook at jalan 1 with idterakhir 3; its token is shared with the CETAK BUKU trail
        // row so the two belong together.
        db->exec("INSERT INTO posisibuku (rekening, jalan, idterakhir, baris, petugasid, token) "
                 "VALUES ('" +
                 A + "', 1, 3, 3, 'KS1', '" + printed + "')");
        trail("KS1", "CETAK BUKU", A, "baris=2 mulai=1 dari=1 sampai=3", printed);
        // ws1/6 posts the day of 101: two ledger lines.
        const QString posted = QStringLiteral("b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2");
        // The posting claim says baris=2, and the loop below writes exactly two harian rows of
        // 250000 each side, giving the trail's debet=500000 kredit=500000.
        db->exec("INSERT INTO postingharian (cabang, hari, jalan, petugasid, baris, token) "
                 "VALUES ('101', '" +
                 day + "', 1, 'KS1', 2, '" + posted + "')");
        for (int i = 0; i < 2; ++i)
            db->exec("INSERT INTO harian (cabang, kode, nobukti, sumber, uraian, debet, kredit, "
                     "saldo, petugasid, keterangan) VALUES ('101', '2010', '', '101', "
                     "'HARIAN 101', 250000, 250000, 0, 'KS1', '')");
        trail("KS1", "POSTING HARIAN", "101 " + day, "baris=2 debet=500000 kredit=500000", posted);
        // ws1/7 applies the month's interest (ws2/6 is told the month is taken).
        const QString applied = QStringLiteral("c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3");
        // Balances follow each account's chain: A 1200000 + 1000 = 1201000, then - 500 = 1200500;
        // B 550000 + 500 = 550500. Three rows over two accounts give the trail's rekening=2
        // transaksi=3, with bunga 1000 + 500 = 1500.
        monthEndRow(A, "31", 0, 1000, 1201000);
        monthEndRow(A, "41", 500, 0, 1200500);
        monthEndRow(B, "31", 0, 500, 550500);
        db->exec("INSERT INTO aplikasibunga (bulan, jalan, petugasid, token) VALUES ('" + month +
                 "', 1, 'KS1', '" + applied + "')");
        trail("KS1", "APLIKASI BUNGA", month, "rekening=2 transaksi=3 bunga=1500 adm=500 pajak=0",
              applied);
        // ws1/8 writes A's memo in the account grid.
        db->exec("UPDATE tabungan SET Memo = 'pindah' WHERE rekening = '" + A + "'");
        trail("KS1", "UBAH DATA", filled("tabungan Id=%A"), "Memo: NULL -> pindah");

        // Each log line has five tab-separated fields: B or E, operation id, a numeric time, the
        // kind or outcome, and space-separated key=value arguments. teller1/4 failed and left no
        // row; teller1/2 is unknown, though its row 4 exists.
        writeLog("teller1.log",
                 {"B\tteller1/1\t1000\tbook\trekening=" + A + " debet=0 kredit=200000 tag=T1",
                  "E\tteller1/1\t1100\tok\tid=3 saldo=1200000",
                  "B\tteller1/2\t1200\tbook\trekening=" + B + " debet=0 kredit=50000 tag=T2",
                  "E\tteller1/2\t1300\tunknown\t",
                  "B\tteller1/4\t1400\tbook\trekening=" + A + " debet=0 kredit=300 tag=T4",
                  "E\tteller1/4\t1500\tfail\t",
                  "B\tteller1/5\t1600\tread\twhat=balance rekening=" + A,
                  "E\tteller1/5\t1650\tok\tsaldo=1200000.00",
                  "B\tteller1/3\t1700\tbook\trekening=" + B + " debet=10000 kredit=0 tag=T3"},
                 // Killed while writing its end.
                 "E\tteller1/3\t18");
        // All eight ws1 operations succeed, and their reads show the state after the writes before
        // them, e.g. ws1/3 lists only id 4 after ws1/2 authorized 3.
        writeLog("ws1.log",
                 {"B\tws1/1\t2000\tread\twhat=pending cabang=101", "E\tws1/1\t2050\tok\tids=3,4",
                  "B\tws1/2\t2100\tauthorize\tid=3 petugas=KS1", "E\tws1/2\t2200\tok\t",
                  "B\tws1/3\t2300\tread\twhat=pending cabang=101", "E\tws1/3\t2350\tok\tids=4",
                  "B\tws1/4\t2400\tpassbook\trekening=" + A + " petugas=KS1 jalan=0",
                  "E\tws1/4\t2500\tok\t", "B\tws1/5\t2600\tread\twhat=passbook rekening=" + A,
                  "E\tws1/5\t2650\tok\tjalan=1",
                  "B\tws1/6\t2700\tposting\tcabang=101 hari=%H petugas=KS1",
                  "E\tws1/6\t2800\tok\tbaris=2", "B\tws1/7\t2900\tmonthend\tbulan=%M petugas=KS1",
                  "E\tws1/7\t3000\tok\t",
                  "B\tws1/8\t3100\tedit\trekening=" + A + " field=Memo value=pindah petugas=KS1",
                  "E\tws1/8\t3200\tok\t"});
        // Begin and end lines of ws2 interleave, so operations overlap in time. ws2/7 still reads
        // B's jalan 3, because the unknown print ws2/5 left posisibuku unchanged.
        writeLog("ws2.log",
                 {"B\tws2/1\t2110\tauthorize\tid=3 petugas=KS2",
                  // Listed while ws1/2 was still saving.
                  "B\tws2/3\t2150\tread\twhat=pending cabang=101", "E\tws2/1\t2210\tfail\t",
                  "E\tws2/3\t2250\tok\tids=3,4", "B\tws2/2\t2260\tauthorize\tid=4 petugas=KS2",
                  "E\tws2/2\t2400\tunknown\t",
                  "B\tws2/4\t2410\tpassbook\trekening=" + A + " petugas=KS2 jalan=0",
                  "E\tws2/4\t2510\tfail\t",
                  "B\tws2/5\t2520\tpassbook\trekening=" + B + " petugas=KS2 jalan=3",
                  "E\tws2/5\t2600\tunknown\t", "B\tws2/7\t2610\tread\twhat=passbook rekening=" + B,
                  "E\tws2/7\t2620\tok\tjalan=3", "B\tws2/8\t2700\tread\twhat=balance rekening=" + B,
                  "E\tws2/8\t2710\tok\tsaldo=550000",
                  "B\tws2/6\t2910\tmonthend\tbulan=%M petugas=KS2", "E\tws2/6\t3010\tfail\t"});
    }

    // Each row: statements that plant the fault, lines of a further process's log, and the
    // anomalies expected ("KIND: text each holds").
    void anomalies_data() {
        // statements run through filled before the checker starts; lines go to x.log; expected
        // holds one pattern per anomaly, with * as in holds.
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        // Used by cases whose log lines refer to A.
        const QString otherA = "rekening=" + A;

        // Empty columns: no planted fault, an empty x.log, and the test then wants exit code 0 and
        // "anomalies: 0".
        QTest::newRow("a clean run") << QStringList() << QStringList() << QStringList();

        QTest::newRow("lost: an acknowledged booking without its row")
            << QStringList()
            << QStringList{"B\tx/1\t5000\tbook\t" + otherA + " debet=0 kredit=1 tag=GONE",
                           "E\tx/1\t5100\tok\tid=99 saldo=1200501"}
            << QStringList{"lost: book x/1 (rekening " + A + " tag GONE): no trantab row"};
        // The planted row gets id 8, after the seven rows of init, so the acknowledgement naming
        // id 8 with saldo 999 meets a different stored row.
        QTest::newRow("lost: an acknowledged booking stored otherwise")
            << QStringList{"INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                           "saldo, SumberDana) VALUES ('201', '%K', '" +
                           C + "', '01', 0, 100, 100, 'GX')"}
            << QStringList{"B\tx/1\t5000\tbook\trekening=" + C + " debet=0 kredit=100 tag=GX",
                           "E\tx/1\t5100\tok\tid=8 saldo=999"}
            << QStringList{"lost: book x/1 (rekening " + C +
                           " tag GX): acknowledged as id 8 saldo 999, but the database holds "
                           "trantab id 8 (rekening " +
                           C + " debet 0.00 kredit 100.00 saldo 100.00)"};
        QTest::newRow("lost: an authorization")
            << QStringList{"UPDATE trantab SET Otorisasi = 'BELUM' WHERE id = 3",
                           "DELETE FROM jejakaudit WHERE aksi = 'OTORISASI' AND objek = '3'"}
            << QStringList()
            << QStringList{"lost: authorize ws1/2 (id 3 by KS1): trantab id 3 Otorisasi=BELUM"};
        // Both the posisibuku row and its trail row go, so only the acknowledged ws1/4 is left to
        // show the move.
        QTest::newRow("lost: a passbook move")
            << QStringList{"DELETE FROM posisibuku WHERE rekening = '" + A + "'",
                           "DELETE FROM jejakaudit WHERE aksi = 'CETAK BUKU'"}
            << QStringList()
            << QStringList{"lost: passbook of " + A + ": ok [ws1/4] need jalan >= 1"};
        QTest::newRow("lost: a posting")
            << QStringList{"DELETE FROM postingharian", "DELETE FROM harian",
                           "DELETE FROM jejakaudit WHERE aksi = 'POSTING HARIAN'"}
            << QStringList()
            << QStringList{"lost: posting of 101 %H: ok [ws1/6]; no postingharian row"};
        QTest::newRow("lost: a posting's ledger rows")
            << QStringList{"DELETE FROM harian"} << QStringList()
            << QStringList{"lost: posting ws1/6: no ledger rows; branch 101 by KS1: harian holds "
                           "0 ledger rows"};
        QTest::newRow("lost: a month-end")
            << QStringList{"DELETE FROM aplikasibunga",
                           "DELETE FROM jejakaudit WHERE aksi = 'APLIKASI BUNGA'"}
            << QStringList()
            << QStringList{"lost: month-end of %M: ok [ws1/7]; no aplikasibunga row"};
        QTest::newRow("lost: an edit")
            << QStringList{"DELETE FROM jejakaudit WHERE aksi = 'UBAH DATA'"} << QStringList()
            << QStringList{"lost: edit of " + A +
                           " Memo to pindah by KS1 (tabungan Id=%A): "
                           "ok [ws1/8]"};

        // The same tag T1 on a second row means teller1/1 counts as applied twice, even though
        // this row belongs to another account.
        QTest::newRow("twice: one booking's tag on two rows")
            << QStringList{"INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                           "saldo, SumberDana) VALUES ('201', '%K', '" +
                           C + "', '01', 0, 200000, 200000, 'T1')"}
            << QStringList()
            << QStringList{"twice: book teller1/1 (rekening " + A + " tag T1): applied 2 times"};
        // B's jalan goes from 3 to 5 with two trail rows, while the only print asked for, ws2/5,
        // could have moved it once.
        QTest::newRow("twice: a passbook printed more than asked")
            << QStringList{"UPDATE posisibuku SET jalan = 5 WHERE rekening = '" + B + "'",
                           "INSERT INTO jejakaudit (petugasid, aksi, objek) VALUES ('KS2', "
                           "'CETAK BUKU', '" +
                               B + "'), ('KS2', 'CETAK BUKU', '" + B + "')"}
            << QStringList() << QStringList{"twice: passbook of " + B + ": applied 2 times"};
        // The extra '31' row for A gets id 8, so A has ids 5 and 8 in the same run.
        QTest::newRow("twice: two interest rows of one account in one run")
            << QStringList{"INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                           "saldo, SumberDana) VALUES ('101', '%K', '" +
                           A + "', '31', 0, 0, 1200500, 'Proses Akhir Bulan')"}
            << QStringList()
            << QStringList{"twice: month-end of %M at %K: rekening " + A +
                           " has 2 '31' rows (trantab ids 5, 8)"};
        QTest::newRow("twice: more ledger rows than the postings wrote")
            << QStringList{"INSERT INTO harian (cabang, sumber, uraian, petugasid) VALUES "
                           "('101', '101', 'HARIAN 101', 'KS1')"}
            << QStringList()
            << QStringList{"twice: branch 101 by KS1: harian holds 3 ledger rows since the start, "
                           "the postings' trail rows"};

        QTest::newRow("failed-applied: a refused booking's row")
            << QStringList{"INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                           "saldo, SumberDana) VALUES ('201', '%K', '" +
                           C + "', '01', 0, 100, 100, 'FX')"}
            << QStringList{"B\tx/1\t5000\tbook\trekening=" + C + " debet=0 kredit=100 tag=FX",
                           "E\tx/1\t5100\tfail\t"}
            << QStringList{"failed-applied: book x/1 (rekening " + C + " tag FX): applied 1 times"};
        QTest::newRow("failed-applied: a refused authorization's stamp")
            << QStringList{"UPDATE trantab SET Otorisasi = 'KS3' WHERE id = 4",
                           "UPDATE jejakaudit SET petugasid = 'KS3' WHERE objek = '4'"}
            << QStringList{"B\tx/1\t5000\tauthorize\tid=4 petugas=KS3", "E\tx/1\t5100\tfail\t"}
            << QStringList{"failed-applied: authorize x/1 (id 4 by KS3) failed, yet trantab id 4 "
                           "Otorisasi=KS3"};

        QTest::newRow("failed-applied: a refused passbook move")
            << QStringList{"UPDATE posisibuku SET jalan = 5 WHERE rekening = '" + B + "'",
                           "INSERT INTO jejakaudit (petugasid, aksi, objek) VALUES ('KS2', "
                           "'CETAK BUKU', '" +
                               B + "'), ('KS3', 'CETAK BUKU', '" + B + "')"}
            << QStringList{"B\tx/1\t5000\tpassbook\trekening=" + B + " petugas=KS3 jalan=4",
                           "E\tx/1\t5100\tfail\t"}
            << QStringList{"failed-applied: passbook of " + B +
                           ": applied 2 times (*; moved by failed x/1 from jalan 4); ok: [], "
                           "unknown: [ws2/5], failed: [x/1]"};
        // Rows 8 and 9 chain as 100 + 50.25 = 150.25, but 160.25 is stored, and the text shows
        // both.
        QTest::newRow("chain: a balance that does not follow")
            << QStringList{"INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                           "saldo) VALUES ('201', '%K', '" +
                               C + "', '01', 0, 100, 100)",
                           "INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                           "saldo) VALUES ('201', '%K', '" +
                               C + "', '01', 0, 50.25, 160.25)"}
            << QStringList()
            << QStringList{"chain: rekening " + C +
                           ": trantab id 8 saldo 100.00, then id 9 debet 0.00 kredit 50.25 saldo "
                           "160.25, not 150.25"};
        // A's last row is id 6 with saldo 1200500.00, so adding 0.01 to tabungan leaves the two a
        // cent apart.
        QTest::newRow("stored-balance: an account's saldo off its last row")
            << QStringList{"UPDATE tabungan SET saldo = saldo + 0.01 WHERE rekening = '" + A + "'"}
            << QStringList()
            << QStringList{"stored-balance: rekening " + A +
                           ": tabungan.saldo 1200500.01, last trantab id 6 saldo 1200500.00"};

        // Deleting one of the two harian rows leaves 1, below the baris=2 of the posting.
        QTest::newRow("half: a posting's ledger rows in part")
            << QStringList{"DELETE FROM harian LIMIT 1"} << QStringList()
            << QStringList{"half: branch 101 by KS1: harian holds 1 ledger rows"};
        // Deleting id 7, B's month-end row, leaves 2 of the run's 3 rows. B's saldo goes back to
        // row 4's 550000, so stored-balance does not also report.
        QTest::newRow("half: a month-end run's rows in part")
            << QStringList{"DELETE FROM trantab WHERE id = 7",
                           "UPDATE tabungan SET saldo = 550000 WHERE rekening = '" + B + "'"}
            << QStringList()
            << QStringList{"half: month-end of %M at %K: 2 month-end rows, trail row"};

        // Forty days on puts the row in another month, so stars stand in for that month and the
        // time.
        QTest::newRow("half: month-end rows without the aplikasibunga row")
            << QStringList{"INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                           "saldo, SumberDana) VALUES ('201', '%K' + INTERVAL 40 DAY, '" +
                           C + "', '31', 0, 7, 7, 'Proses Akhir Bulan')"}
            << QStringList()
            << QStringList{"half: month-end of *: 1 month-end rows at * without the aplikasibunga "
                           "row"};
        // An aplikasibunga claim for a month with no month-end rows and no trail row; the time the
        // checker reports is matched with %K.
        QTest::newRow("half: a month claimed with nothing of its run")
            << QStringList{"INSERT INTO aplikasibunga (bulan, jalan, petugasid) VALUES "
                           "('1999-01', 1, 'KS2')"}
            << QStringList()
            << QStringList{"half: month-end of 1999-01: aplikasibunga jalan=1 by KS2 at %K"};

        QTest::newRow("half: a month-end trail row without its rows")
            << QStringList{"INSERT INTO aplikasibunga (bulan, jalan, petugasid) VALUES "
                           "('1999-02', 1, 'KS2')",
                           "INSERT INTO jejakaudit (petugasid, aksi, objek, rincian) VALUES "
                           "('KS2', "
                           "'APLIKASI BUNGA', '1999-02', 'rekening=2 transaksi=5')"}
            << QStringList()
            << QStringList{"half: month-end of 1999-02: trail row #* says transaksi=5, no "
                           "month-end rows of its run"};
        QTest::newRow("stamp-twice: two trail rows of one authorization")
            << QStringList{"INSERT INTO jejakaudit (petugasid, aksi, objek) VALUES ('KS1', "
                           "'OTORISASI', '3')"}
            << QStringList()
            << QStringList{"stamp-twice: trantab id 3: 2 authorization trail rows"};

        // ws2/7 already read jalan 3 for B, so a later read of 2 goes backwards.
        QTest::newRow("passbook-backwards: a read below an earlier read")
            << QStringList()
            << QStringList{"B\tx/1\t5000\tread\twhat=passbook rekening=" + B,
                           "E\tx/1\t5100\tok\tjalan=2"}
            << QStringList{"passbook-backwards: read x/1 (passbook of " + B +
                           ") shows jalan 2 after read ws2/7 showed jalan 3"};
        // x/1 and ws1/4 both claim to have moved A's passbook from jalan 0.
        QTest::newRow("passbook-backwards: two moves from one state")
            << QStringList{"UPDATE posisibuku SET jalan = 2 WHERE rekening = '" + A + "'",
                           "INSERT INTO jejakaudit (petugasid, aksi, objek) VALUES ('KS3', "
                           "'CETAK BUKU', '" +
                               A + "')"}
            << QStringList{"B\tx/1\t5000\tpassbook\t" + otherA + " petugas=KS3 jalan=0",
                           "E\tx/1\t5100\tok\t"}
            << QStringList{"passbook-backwards: passbook of " + A +
                           ": ok ws1/4 moved it from jalan 0 and ok x/1 from jalan 0"};

        QTest::newRow("passbook-backwards: a move from before an acknowledged one")
            << QStringList{"UPDATE posisibuku SET jalan = 5 WHERE rekening = '" + B + "'",
                           "INSERT INTO jejakaudit (petugasid, aksi, objek) VALUES ('KS3', "
                           "'CETAK BUKU', '" +
                               B + "'), ('KS3', 'CETAK BUKU', '" + B + "')"}
            << QStringList{"B\tx/1\t5000\tpassbook\trekening=" + B + " petugas=KS3 jalan=4",
                           "E\tx/1\t5100\tok\t",
                           "B\tx/2\t5200\tpassbook\trekening=" + B + " petugas=KS3 jalan=3",
                           "E\tx/2\t5300\tok\t"}
            << QStringList{"passbook-backwards: passbook of " + B +
                           ": ok x/1 moved it from jalan 4 and ok x/2 from jalan 3"};

        // Only ws2/2, whose outcome is unknown, could have set Otorisasi=KS2 on id 4.
        QTest::newRow("trail-missing: a landed authorization without its row")
            << QStringList{"DELETE FROM jejakaudit WHERE objek = '4'"} << QStringList()
            << QStringList{"trail-missing: trantab id 4 Otorisasi=KS2 without its OTORISASI trail "
                           "row (authorize ops: ws2/2)"};
        QTest::newRow("trail-missing: a passbook moved without its row")
            << QStringList{"UPDATE posisibuku SET jalan = 4, petugasid = 'KS2' WHERE rekening = '" +
                           B + "'"}
            << QStringList()
            << QStringList{"trail-missing: passbook of " + B + ": moved to jalan 4 by KS2"};

        QTest::newRow("trail-missing: a posting's claim moved without its row")
            << QStringList{"UPDATE postingharian SET jalan = 2, token = "
                           "'d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4'"}
            << QStringList()
            << QStringList{"trail-missing: posting of 101 %H: postingharian jalan=2 baris=2 by KS1 "
                           "at * (token d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4) without its trail row"};
        // A second set of month-end rows a minute later in the same month, without a trail row of
        // its own.
        QTest::newRow("trail-missing: a later month-end run without its row")
            << QStringList{"INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                           "saldo, SumberDana) VALUES ('101', '%K' + INTERVAL 1 MINUTE, '" +
                           A + "', '31', 0, 0, 1200500, 'Proses Akhir Bulan')"}
            << QStringList()
            << QStringList{"trail-missing: month-end of %M: 1 month-end rows at * without their "
                           "APLIKASI BUNGA trail row"};
        QTest::newRow("trail-orphan: a posting's row without the posting")
            << QStringList{"INSERT INTO jejakaudit (petugasid, aksi, objek, rincian) VALUES "
                           "('KS1', 'POSTING HARIAN', '201 %H', 'baris=0 debet=0 kredit=0')"}
            << QStringList() << QStringList{"trail-orphan: posting of 201 %H: trail rows"};
        QTest::newRow("trail-orphan: a passbook's print row without its move")
            << QStringList{"INSERT INTO jejakaudit (petugasid, aksi, objek) VALUES ('KS1', "
                           "'CETAK BUKU', '" +
                           C + "')"}
            << QStringList()
            << QStringList{"trail-orphan: passbook of " + C +
                           ": 1 CETAK BUKU trail rows #*, but no posisibuku row"};
        // Row 2 was stamped TL101 in init, so an OTORISASI trail row by KS1 for it matches no
        // stamp.
        QTest::newRow("trail-orphan: an authorization's row for another's stamp")
            << QStringList{"INSERT INTO jejakaudit (petugasid, aksi, objek) VALUES ('KS1', "
                           "'OTORISASI', '2')"}
            << QStringList()
            << QStringList{"trail-orphan: trail row #* (OTORISASI by KS1 at *) for trantab id 2, "
                           "but trantab id 2 Otorisasi=TL101"};

        // ws1/2 ended at 2200, before x/1 began at 5000, yet x/1 still lists id 3 as pending.
        QTest::newRow("stale: a pending list after the authorization")
            << QStringList()
            << QStringList{"B\tx/1\t5000\tread\twhat=pending cabang=101", "E\tx/1\t5100\tok\tids=3"}
            << QStringList{"stale: read x/1 (pending of 101) lists trantab id 3, whose authorize "
                           "ws1/2 ended before it began"};
        QTest::newRow("stale: a passbook read below an acknowledged move")
            << QStringList()
            << QStringList{"B\tx/1\t5000\tread\twhat=passbook " + otherA,
                           "E\tx/1\t5100\tok\tjalan=0"}
            << QStringList{"stale: read x/1 (passbook of " + A +
                           ") shows jalan 0, below 1 of "
                           "passbook ws1/4"};
        // 1000000 is the saldo of id 1 only, and none of A's rows from id 3 on carries it.
        QTest::newRow("stale: a balance from before an acknowledged booking")
            << QStringList()
            << QStringList{"B\tx/1\t5000\tread\twhat=balance " + otherA,
                           "E\tx/1\t5100\tok\tsaldo=1000000"}
            << QStringList{"stale: read x/1 (balance of " + A +
                           ") shows saldo 1000000.00, the saldo of no trantab row of the account "
                           "from id 3 (book teller1/1"};
    }

    // Each statement runs through filled. x.log is written even when there are no lines, which
    // leaves an empty file.
    void anomalies() {
        QFETCH(QStringList, statements);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        for (const QString& statement : statements)
            db->exec(filled(statement));
        writeLog("x.log", lines);

        const Outcome o = check();
        const QString shown = o.out + o.err;
        // The checker exits 0 when it reports nothing and 1 when it reports any anomaly.
        QCOMPARE(o.exitCode, expected.isEmpty() ? 0 : 1);
        // Each expected pattern consumes one distinct reported line, so two equal anomalies need
        // two patterns. Lines left over fail the case.
        QStringList left = o.anomalies;
        for (const QString& e : expected) {
            const auto match = std::find_if(left.begin(), left.end(), [&](const QString& line) {
                return holds(line, filled(e));
            });
            QVERIFY2(match != left.end(),
                     qPrintable("missing \"" + filled(e) + "\" in:\n" + shown));
            left.erase(match);
        }
        QVERIFY2(left.isEmpty(), qPrintable("more anomalies than expected:\n" + shown));
        // The count line must be the last line of stdout and equal the number of expected
        // patterns.
        QVERIFY2(o.out.endsWith(QString("anomalies: %1\n").arg(expected.size())),
                 qPrintable(shown));
    }

    void figures() {
        const Outcome o = check();
        QCOMPARE(o.exitCode, 0);
        // Counts of the clean run: 5 teller1, 8 ws1 and 8 ws2 operations make 21. Unknown is 3
        // logged unknowns plus teller1/3, whose end line was torn off. Among bookings that is
        // teller1/1 ok, teller1/4 failed and teller1/2, teller1/3 unknown.
        for (const QString& line : {"operations: 21", "ok: 13", "failed: 4", "unknown: 4",
                                    "book: ok 1, failed 1, unknown 2"})
            QVERIFY2(o.out.contains(line + QString("\n")), qPrintable(o.out));
    }

    // Each row gives the whole of x.log, a database name (empty meaning the configured one), and a
    // text the checker's stderr must contain.
    void cannotRun_data() {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        const QString begin = "B\tx/1\t5000\tbook\trekening=" + A;
        // section keeps the first four tab-separated fields, so the line lacks its argument field.
        QTest::newRow("four fields") << begin.section('\t', 0, 3) + "\n"
                                     << QString() << "x.log:1: 4 fields, not 5";
        QTest::newRow("time not a number") << "B\tx/1\tsoon\tread\twhat=pending cabang=101\n"
                                           << QString() << "x.log:1: time \"soon\"";
        QTest::newRow("unknown kind") << "B\tx/1\t5000\tfly\tto=moon\n"
                                      << QString() << "x.log:1: unknown kind \"fly\"";
        QTest::newRow("an argument missing")
            << "B\tx/0\t5000\tread\twhat=pending cabang=101\n" + begin + " debet=0 kredit=1\n"
            << QString() << "x.log:2: tag missing";
        QTest::newRow("an operation begun twice")
            << begin + " debet=0 kredit=1 tag=Q\n" + begin + " debet=0 kredit=1 tag=R\n"
            << QString() << "x.log:2: operation x/1 begins twice";
        QTest::newRow("an amount with a comma")
            << begin + " debet=0 kredit=1,5 tag=Q\n"
            << QString() << "x.log:1: kredit=1,5 is not a well-formed value";
        QTest::newRow("an end without its beginning")
            << "E\tx/9\t5000\tok\t\n"
            << QString() << "x.log:1: operation x/9 ends without its beginning";
        QTest::newRow("an unknown outcome")
            << begin + " debet=0 kredit=1 tag=Q\nE\tx/1\t5100\tmaybe\t\n"
            << QString() << "x.log:2: unknown outcome \"maybe\"";
        // An ok read of a balance must carry a saldo= result, so an empty result field is
        // rejected.
        QTest::newRow("an ok read without its result")
            << "B\tx/1\t5000\tread\twhat=balance rekening=" + A + "\nE\tx/1\t5100\tok\t\n"
            << QString() << "x.log:2: saldo missing";
        // An empty log with a database name the server should not have.
        QTest::newRow("no such database") << QString() << "test_soakcheck_none"
                                          << "cannot connect";
    }

    void cannotRun() {
        QFETCH(QString, log);
        QFETCH(QString, database);
        QFETCH(QString, message);
        // WriteOnly truncates, so x.log holds exactly the row's text and nothing from an earlier
        // write in this case.
        QFile file(QDir(logs->path()).filePath("x.log"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(log.toUtf8());
        file.close();
        const Outcome o = check(database);
        // Exit code 2, apart from 0 and 1, marks a run that could not check at all, and such a run
        // prints no anomaly lines.
        QCOMPARE(o.exitCode, 2);
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        QVERIFY(o.anomalies.isEmpty());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file. QTEST_MAIN
// runs the private slots, and the _data slots feed their rows to the slots of the same name.
QTEST_MAIN(TestSoakCheck)
#include "tst_soakcheck.moc"
