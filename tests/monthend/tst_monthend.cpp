/*
 * Checks the month-end interest process against a test database. Fixtures write products,
 * customers, accounts and teller transactions dated relative to the server's CURDATE(). Some cases
 * then open the nominative datasets of dm and compare their computed columns. Others install
 * literal rows as the vnomitab view and run monthend::applyInterest, then read the written trantab
 * rows, stored balances, aplikasibunga claims, jejakaudit trail, rendered reports and the
 * RecordingDialogs record of questions, errors and messages. init resets the database and logs in
 * as KABAG at branch 101 before each case; cleanup restores the schema when a case replaced the
 * view, and the session clock.
 */
#include "core/config.h"
#include "core/formats.h"
#include "core/guard.h"
#include "data/connection.h"
#include "data/uDm.h"
#include "monthend/aplikasibunga.h"
#include "monthend/form5.h"
#include "tests/support/fakes.h"
#include "tests/support/reportfakes.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace {

// The first day of the server's month; fixtures date their rows relative to it and to today.
const QString monthStart = "(CURDATE() - INTERVAL (DAYOFMONTH(CURDATE()) - 1) DAY)";
// Five days before the month starts, at 09:00, so a row dated here counts as last month's carried
// balance and never as this month's movement.
const QString lastMonth = monthStart + " - INTERVAL 5 DAY + INTERVAL 9 HOUR";
// The first day of this month at 09:00, an hour before today; when today is the first, both fall
// on the same day, which the daily-interest rows allow for.
const QString firstDay = monthStart + " + INTERVAL 9 HOUR";
const QString today = "CURDATE() + INTERVAL 10 HOUR";

// Products, customers, accounts and transactions; a transaction's saldo follows the account's
// balance the way tellers book it (the schema's trigger keeps tabungan.saldo).
class Bank {
  public:
    // Holds a reference, so a Bank must not outlive its TestDb; each Bank keeps its own running
    // balances, so a second Bank knows only accounts it created itself.
    explicit Bank(TestDb& db) : m_db(db) {}

    // The rate is placed unquoted as an SQL number literal (e.g. "3.65"), fee and minimum as
    // integers; every product sits at branch 101 with fixed ledger codes and uses its id as its
    // name.
    void product(const QString& id, const QString& method, const QString& rate, int adm,
                 int minimal) {
        m_db.exec(QString("INSERT INTO protab (ProdukID, cabang, NamaProduk, SukuBunga, Adm, "
                          "caraperhitungan, MinimalBunga, rekbb, rekbunga, rekadm, rekpajak) "
                          "VALUES ('%1', '101', '%1', %2, %3, '%4', %5, 'BB', 'BNG', 'ADM', 'PJK')")
                      .arg(id, rate)
                      .arg(adm)
                      .arg(method)
                      .arg(minimal));
    }
    void customer(const QString& id, const QString& golongan) {
        // Every customer is written at branch 101; golongan is the customer's group code as text,
        // for example "874".
        m_db.exec(QString("INSERT INTO pin (pinid, nama, alamat, cabang, golongannasabah) "
                          "VALUES ('%1', 'Nasabah %1', 'Kp. Cibolang', '101', '%2')")
                      .arg(id, golongan));
    }
    // An account with a balance carried in (no transaction) and a closing date expression.
    void account(const QString& rekening, const QString& produk, const QString& pin,
                 double saldo = 0, const QString& tglTutup = "NULL") {
        // The branch is the account number's first three characters ("201.03.001" gives "201");
        // the opening date is a fixed past date, so every account predates the current month;
        // tglTutup is an SQL expression placed unquoted, "NULL" leaving the account open.
        m_db.exec(QString("INSERT INTO tabungan (Tanggal, ProdukID, Cabang, rekening, PinID, "
                          "TglTutup, saldo) VALUES ('2024-01-02 09:00:00', '%1', '%2', '%3', "
                          "'%4', %5, %6)")
                      .arg(produk, rekening.left(3), rekening, pin, tglTutup)
                      .arg(saldo, 0, 'f', 2));
        // The carried-in balance is the starting point of the chain that tx() continues.
        m_saldo[rekening] = saldo;
    }
    // The written saldo is the last balance plus kredit minus debet: 101.01.001 goes 0, 2,000,000,
    // 1,500,000, 3,000,000, which is the SALDO and RENDAH of 1,500,000 the nominative rows expect.
    // `when` is an SQL expression placed unquoted; code "01" marks a credit and "02" anything
    // else, including a zero movement.
    void tx(const QString& rekening, const QString& when, double kredit, double debet) {
        // An account unknown to this Bank reads as 0 here, since QHash::operator[] inserts a
        // default value.
        const double saldo = m_saldo[rekening] + kredit - debet;
        m_db.exec(QString("INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                          "saldo, SumberDana, petugasid) VALUES ('%1', %2, '%3', '%4', %5, %6, "
                          "%7, 'TUNAI', 'TL101')")
                      .arg(rekening.left(3), when, rekening, kredit > 0 ? "01" : "02")
                      .arg(debet, 0, 'f', 2)
                      .arg(kredit, 0, 'f', 2)
                      .arg(saldo, 0, 'f', 2));
        // Stored after the insert, so the next tx on the account chains from this row.
        m_saldo[rekening] = saldo;
    }

  private:
    TestDb& m_db;
    // Running balance per account number, as this Bank has booked it.
    QHash<QString, double> m_saldo;
};

// The row of an account in a dataset, or -1.
int rowOf(const Query& q, const QString& rekening) {
    // Linear scan; the first matching row is returned, so duplicate account numbers would hide all
    // but one.
    for (int row = 0; row < q.recordCount(); ++row)
        if (q.fieldAt(row, "rekening").asString() == rekening)
            return row;
    return -1;
}

// A list dataset of literal rows "cabang|rekening|SALDO|bunga|adm|Pajak" (SQL literals).
QString listSql(const QStringList& rows) {
    // Each row must have exactly six '|'-separated fields, or v[5] reads past the list.
    QStringList selects;
    for (const QString& row : rows) {
        const QStringList v = row.split('|');
        // Fields three to six are placed unquoted, so "null" becomes SQL NULL and "1000.40" a
        // decimal; "101|101.01.1|900|25|100|5" gives select '101' as cabang, '101.01.1' as
        // rekening, 900 as SALDO, 25 as bunga, 100 as adm, 5 as Pajak.
        selects << QString("select '%1' as cabang, '%2' as rekening, %3 as SALDO, %4 as bunga, "
                           "%5 as adm, %6 as Pajak")
                       .arg(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    // Each row is its own select; union all keeps duplicates and leaves the order to the reader of
    // the view.
    return selects.join(" union all ");
}

// The list of many accounts, each with an interest of 10 on a balance of 1,000, and a last row.
QString manyAccounts(int count, const QString& lastRow) {
    // seq_1_to_N is the MariaDB sequence table, giving accounts 101.01.1 to 101.01.N; the last row
    // takes its column names from the first select, so it is written without aliases.
    return QString("select '101' as cabang, concat('101.01.', seq) as rekening, 1000 as SALDO, "
                   "10 as bunga, 0 as adm, 0 as Pajak from seq_1_to_%1 union all %2")
        .arg(count)
        .arg(lastRow);
}

// Whole rupiah of an amount, halves to the even neighbour, worked out on cents.
qint64 halfEven(double amount) {
    // Rounded to whole cents first (half away from zero), so the half test below works on exact
    // integers and not on binary fractions.
    const qint64 cents = std::llround(amount * 100);
    // Integer division truncates toward zero: -250 cents gives -2, and rest is made non-negative
    // for the comparison.
    qint64 whole = cents / 100;
    const qint64 rest = std::llabs(cents % 100);
    // 2.5 gives 2 (even, kept), 3.5 gives 4, 8333.33 gives 8333, 1666.67 gives 1667, -3.5 gives
    // -4; a rest over 50 always rounds away from zero.
    if (rest > 50 || (rest == 50 && whole % 2 != 0))
        whole += cents < 0 ? -1 : 1;
    return whole;
}

// The server's current month as "YYYY-MM", the form the aplikasibunga and jejakaudit rows are
// compared with.
const QString thisMonth = "DATE_FORMAT(CURDATE(), '%Y-%m')";

// A month-end row's share of the digest, of account 101.01.1, computed here apart from the
// program: the first 40 bits of the SHA-256 of "account:code:amount".
quint64 share(const QString& sandi, qint64 amount) {
    // For code 31 and amount 25 the hashed text is "101.01.1:31:25"; five bytes are 40 bits, read
    // back as a hexadecimal number so two shares can be added without overflowing 64 bits.
    return QCryptographicHash::hash(QString("101.01.1:%1:%2").arg(sandi).arg(amount).toUtf8(),
                                    QCryptographicHash::Sha256)
        .left(5)
        .toHex()
        .toULongLong(nullptr, 16);
}

} // namespace

class TestMonthend : public QObject {
    Q_OBJECT
  private:
    // Owned here, built in initTestCase and released in cleanupTestCase after dm is gone.
    std::unique_ptr<TestDb> db;
    std::unique_ptr<RecordingDialogs> dialogs;
    // Read once from the server's date; the daily-interest expectations in nominativeFigures_data
    // are built from these two.
    int daysInMonth = 0;
    int dayOfMonth = 0;
    // Set by openList; cleanup reloads schema.sql only when it is set, so cases that never replace
    // the view skip the reload.
    bool viewReplaced = false;

    // trantab as "cabang rekening sandi debet kredit saldo", in the order written.
    QStringList trantabRows() {
        // Numbers come back as the columns store them, two decimals, so a credit of 25 reads
        // "25.00" and the expected strings use that form.
        Query q("rows");
        q.setSql({"select concat_ws(' ', cabang, rekening, sandi, debet, kredit, saldo) as r "
                  "from trantab order by id"});
        q.open();
        QStringList rows;
        for (int row = 0; row < q.recordCount(); ++row)
            rows << q.fieldAt(row, "r").asString();
        return rows;
    }

    // Opens a list of literal rows, each account holding the list's balance at the moment, as
    // after a refresh of the nominative list. The rows stand in the database as its nominative
    // view, which the server's month-end reads (the real view again after the case).
    void openList(Query& list, const QString& statement) {
        // The server's month-end reads vnomitab itself, so the literal rows must be the view and
        // not just the dataset's SQL.
        db->exec("CREATE OR REPLACE VIEW vnomitab AS " + statement);
        viewReplaced = true;
        // Closed before setSql so the reopened dataset reads the new view and its row count.
        list.close();
        list.setSql({"select * from vnomitab"});
        list.open();
        QStringList accounts;
        for (int row = 0; row < list.recordCount(); ++row) {
            const Field saldo = list.fieldAt(row, "SALDO");
            // A NULL SALDO is written as NULL, so the empty-balance case reaches the month-end
            // with no stored balance either.
            accounts << QString("('%1', '%2', %3)")
                            .arg(list.fieldAt(row, "cabang").asString(),
                                 list.fieldAt(row, "rekening").asString(),
                                 saldo.isNull() ? QString("NULL")
                                                : QString::number(saldo.asFloat(), 'f', 2));
        }
        // INSERT IGNORE keeps a row already in tabungan: the account created beforehand in
        // failureWritesNothing keeps its balance of 1,000, as its later checks expect.
        if (!accounts.isEmpty())
            db->exec("INSERT IGNORE INTO tabungan (Cabang, rekening, saldo) VALUES " +
                     accounts.join(", "));
    }

    void apply(Query& list) {
        // Applies for the month the server reports now, as officer KABAG; failures are read
        // afterwards from the recorded dialogs, which every case that calls this inspects.
        core::runCommand(
            [&] { monthend::applyInterest(list, monthend::serverMonth(), "KABAG", nullptr); });
    }

    // The accounts of the nominative fixture, dated relative to the server's today.
    void nominativeBank() {
        // Each account below gets its own customer group so the per-customer tax threshold can be
        // checked: C1 and C2 hold several accounts each.
        Bank bank(*db);
        // STP2 pays 2% a year on the month's lowest balance, nothing below 1,000,000: 1,500,000
        // gives 2,500 and 5,000,000 gives 8,333.33.
        bank.product("STP2", "STP", "2.0", 0, 1000000);
        bank.product("HAR3", "HARIAN", "3.65", 5000, 100000); // a day at Rp 10,000 earns Rp 1
        // FLAT is a method the nominative list has no rule for, so this account is listed with
        // NULL interest and closing balance.
        bank.product("LAIN", "FLAT", "2.0", 1000, 0);
        for (const char* c : {"C1", "C2", "C3", "C4", "C5", "C6", "C7"})
            bank.customer(c, "874");

        // C1 holds 8,000,000 over two accounts: both pay tax.
        bank.account("101.01.001", "STP2", "C1");
        bank.tx("101.01.001", lastMonth, 2000000, 0);
        bank.tx("101.01.001", firstDay, 0, 500000);
        bank.tx("101.01.001", today, 1500000, 0);
        // A balance carried in with no trantab row: its lowest balance is the whole 5,000,000, and
        // C1's two accounts together reach 8,000,000.
        bank.account("101.01.002", "STP2", "C1", 5000000);
        // C2 holds exactly 7,500,000 in open accounts; a closed one does not count.
        bank.account("101.02.001", "HAR3", "C2", 2000000);
        // 2,000,000 plus 5,500,000 is exactly 7,500,000; the closed 101.01.006 would push C2 over
        // it if it were counted.
        bank.account("101.01.005", "STP2", "C2", 5500000);
        bank.account("101.01.006", "STP2", "C2", 1000000, "CURDATE() - INTERVAL 1 DAY");
        // Below the minimum all month; opened today.
        bank.account("101.01.003", "STP2", "C3");
        bank.tx("101.01.003", lastMonth, 900000, 0);
        bank.tx("101.01.003", today, 50000, 0);
        // Its only money arrives today, so the balance before this month was 0 and RENDAH is 0: no
        // interest on 2,000,000.
        bank.account("101.01.004", "STP2", "C4");
        bank.tx("101.01.004", today, 2000000, 0);
        // Closed today, and closing tomorrow.
        bank.account("101.01.007", "STP2", "C5", 3000000, "CURDATE()");
        bank.account("101.01.008", "STP2", "C5", 1200000, "CURDATE() + INTERVAL 1 DAY");
        // Daily balance: over the minimum from today on; above it all month; dipping below it.
        bank.account("101.02.002", "HAR3", "C6");
        bank.tx("101.02.002", lastMonth, 50000, 0);
        bank.tx("101.02.002", today, 950000, 0);
        // 600,000 from the first day (60 a day), 300,000 from today (30 a day).
        bank.account("101.02.003", "HAR3", "C6");
        bank.tx("101.02.003", lastMonth, 500000, 0);
        bank.tx("101.02.003", firstDay, 100000, 0);
        bank.tx("101.02.003", today, 0, 300000);
        // 50,000 from the first day earns nothing; 200,000 from today earns 20 a day.
        bank.account("101.02.004", "HAR3", "C6");
        bank.tx("101.02.004", lastMonth, 500000, 0);
        bank.tx("101.02.004", firstDay, 0, 450000);
        bank.tx("101.02.004", today, 150000, 0);
        // A product without a known method, at another branch.
        bank.account("201.03.001", "LAIN", "C7", 700000);
    }

  private slots:
    void initTestCase() {
        // Month names ("Januari") and number grouping in the expected texts come from this locale.
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        db = std::make_unique<TestDb>("monthend");
        dialogs = std::make_unique<RecordingDialogs>();
        // dm is the datasets' module the month-end and the cases share; it must exist before any
        // case opens qnomiK or qnomitab.
        dm = new Tdm;
        // LAST_DAY gives the month's last date, so this is the number of days in the server's
        // month.
        daysInMonth = db->scalar("SELECT DAYOFMONTH(LAST_DAY(CURDATE()))").toInt();
        dayOfMonth = db->scalar("SELECT DAYOFMONTH(CURDATE())").toInt();
    }
    void cleanupTestCase() {
        // dm is freed before the database goes, and nulled so nothing later reaches a freed
        // module.
        delete dm;
        dm = nullptr;
        dialogs.reset();
        db.reset();
    }
    void init() {
        // Every case starts from an empty schema with the login of KABAG at branch 101 in place.
        db->reset();
        fixture::serverLogin(*db, "KABAG", "101");
        dialogs->clear();
        dialogs->answers.clear();
        // A callback from an earlier case captures that case's locals by reference; clearing it
        // here keeps it from firing later.
        dialogs->onConfirm = nullptr;
    }
    void cleanup() {
        // std::exchange reads and clears the flag in one step, so the next case starts unflagged.
        if (std::exchange(viewReplaced, false))
            db->runScript("schema.sql");
        // The server's own time again, after a case that set it.
        Connection::instance().exec("SET timestamp = DEFAULT");
    }

    void nominativeFigures_data() {
        QTest::addColumn<QString>("rekening");
        QTest::addColumn<double>("saldo");
        QTest::addColumn<double>("rendah");
        QTest::addColumn<QVariant>("bunga");
        QTest::addColumn<double>("adm");
        QTest::addColumn<double>("pajak");
        QTest::addColumn<int>("golongan");
        // n days in the month and d today's day; a daily row earns its day amount once per day at
        // that balance.
        const int n = daysInMonth;
        const int d = dayOfMonth;
        const QVariant none;
        // 2,500 is 2% of 1,500,000 over twelve months; the tax of 500 is a fifth of it, as C1
        // holds 8,000,000.
        QTest::newRow("lowest balance, taxed with the other account")
            << "101.01.001" << 3000000.0 << 1500000.0 << QVariant(2500.0) << 0.0 << 500.0 << 2;
        // 5,000,000 at 2% over twelve months is 8,333.333…, listed as 8,333.33; the tax 1,666.67
        // is again a fifth.
        QTest::newRow("no rows this month, interest rounded")
            << "101.01.002" << 5000000.0 << 5000000.0 << QVariant(8333.33) << 0.0 << 1666.67 << 2;
        QTest::newRow("below the minimum")
            << "101.01.003" << 950000.0 << 900000.0 << QVariant(0.0) << 0.0 << 0.0 << 1;
        QTest::newRow("opened this month")
            << "101.01.004" << 2000000.0 << 0.0 << QVariant(0.0) << 0.0 << 0.0 << 2;
        QTest::newRow("customer at exactly 7,500,000 is not taxed")
            << "101.01.005" << 5500000.0 << 5500000.0 << QVariant(9166.67) << 0.0 << 0.0 << 3;
        QTest::newRow("closing tomorrow is listed")
            << "101.01.008" << 1200000.0 << 1200000.0 << QVariant(2000.0) << 0.0 << 0.0 << 2;
        QTest::newRow("daily, the same balance every day")
            << "101.02.001" << 2000000.0 << 2000000.0 << QVariant(200.0 * n) << 5000.0 << 0.0 << 2;
        // Before today the balance of 50,000 is under the minimum; today and the days after earn
        // 100 a day, n - d + 1 days.
        QTest::newRow("daily, over the minimum from today")
            << "101.02.002" << 1000000.0 << 50000.0 << QVariant(100.0 * (n - d + 1)) << 5000.0
            << 0.0 << 1;
        // When today is the first, the deposit and the withdrawal land on the same day, so every
        // day holds 300,000.
        QTest::newRow("daily, above the minimum all month")
            << "101.02.003" << 300000.0 << 300000.0
            << QVariant(d == 1 ? 30.0 * n : 60.0 * (d - 1) + 30.0 * (n - d + 1)) << 5000.0 << 0.0
            << 1;
        // Only today and later hold 200,000; the earlier days at 50,000 are under the minimum, so
        // both branches give 20 a day over n - d + 1 days.
        QTest::newRow("daily, below the minimum for some days")
            << "101.02.004" << 200000.0 << 50000.0
            << QVariant(d == 1 ? 20.0 * n : 20.0 * (n - d + 1)) << 5000.0 << 0.0 << 1;
        // An empty QVariant marks the rows whose interest and closing balances must be NULL.
        QTest::newRow("unknown method gives no interest")
            << "201.03.001" << 700000.0 << 700000.0 << none << 1000.0 << 0.0 << 1;
    }
    void nominativeFigures() {
        QFETCH(QString, rekening);
        QFETCH(double, saldo);
        QFETCH(double, rendah);
        QFETCH(QVariant, bunga);
        QFETCH(double, adm);
        QFETCH(double, pajak);
        QFETCH(int, golongan);
        nominativeBank();
        Query& q = *dm->qnomiK;
        // Closed first so the query runs again on the fixture just written.
        q.close();
        q.open();
        const int row = rowOf(q, rekening);
        QVERIFY(row >= 0);
        // QCOMPARE on doubles is a fuzzy comparison, so 8333.33 matches a stored value rounded to
        // cents.
        QCOMPARE(q.fieldAt(row, "SALDO").asFloat(), saldo);
        QCOMPARE(q.fieldAt(row, "RENDAH").asFloat(), rendah);
        QCOMPARE(q.fieldAt(row, "adm").asFloat(), adm);
        QCOMPARE(q.fieldAt(row, "Pajak").asFloat(), pajak);
        QCOMPARE(q.fieldAt(row, "GOLONGAN").asInteger(), golongan);
        if (bunga.isNull()) {
            QVERIFY(q.fieldAt(row, "bunga").isNull());
            QVERIFY(q.fieldAt(row, "saldoakhir").isNull());
            QVERIFY(q.fieldAt(row, "saldo_akhir").isNull());
        } else {
            QCOMPARE(q.fieldAt(row, "bunga").asFloat(), bunga.toDouble());
            // The closing balance is balance plus interest minus fee minus tax; 3,000,000 + 2,500
            // - 0 - 500 gives 3,002,000.
            const double closing = saldo + bunga.toDouble() - adm - pajak;
            QCOMPARE(q.fieldAt(row, "saldoakhir").asFloat(), closing);
            // saldoakhir comes from the query, saldo_akhir is computed on the dataset; both must
            // agree.
            QCOMPARE(q.fieldAt(row, "saldo_akhir").asFloat(), closing);
        }
    }

    void closedAccountsAndBranches() {
        nominativeBank();
        Query& all = *dm->qnomiK;
        all.close();
        all.open();
        // The fixture opens 13 accounts; the ones closed yesterday and today leave 11, while the
        // one closing tomorrow stays.
        QCOMPARE(all.recordCount(), 11);
        QCOMPARE(rowOf(all, "101.01.006"), -1); // closed yesterday
        QCOMPARE(rowOf(all, "101.01.007"), -1); // closed today
        Query& branch = *dm->qnomitab;
        branch.close();
        // p0 is the branch parameter of qnomitab; 201 holds only the FLAT account.
        branch.setParam("p0", "201");
        branch.open();
        QCOMPARE(branch.recordCount(), 1);
        QCOMPARE(branch.fieldByName("rekening").asString(), QString("201.03.001"));
    }

    void balanceBrackets_data() {
        QTest::addColumn<double>("saldo");
        QTest::addColumn<int>("golongan");
        // The boundaries as checked: up to 1,000,000 gives 1, up to 5,000,000 gives 2, then
        // 5,000,001 and 10,000,000 give 3, 50,000,000 gives 4, 100,000,000 gives 5 and anything
        // above 6.
        QTest::newRow("negative") << -5000.0 << 1;
        QTest::newRow("1,000,000") << 1000000.0 << 1;
        QTest::newRow("1,000,000.01") << 1000000.01 << 2;
        QTest::newRow("5,000,000") << 5000000.0 << 2;
        QTest::newRow("5,000,001") << 5000001.0 << 3;
        QTest::newRow("10,000,000") << 10000000.0 << 3;
        QTest::newRow("50,000,000") << 50000000.0 << 4;
        QTest::newRow("100,000,000") << 100000000.0 << 5;
        QTest::newRow("100,000,001") << 100000001.0 << 6;
        // Three billion exceeds a 32-bit int, so the bracket must be decided on a wider type.
        QTest::newRow("above 2^31") << 3000000000.0 << 6;
    }
    void balanceBrackets() {
        QFETCH(double, saldo);
        QFETCH(int, golongan);
        Bank bank(*db);
        bank.product("STP2", "STP", "2.0", 0, 1000000);
        bank.customer("C1", "874");
        bank.account("101.01.001", "STP2", "C1", saldo);
        Query& q = *dm->qnomiK;
        q.close();
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName("GOLONGAN").asInteger(), golongan);
    }

    // The calculated closing balance, on rows the list's statement is swapped for.
    void calculatedClosingBalance_data() {
        QTest::addColumn<QVariant>("saldo");
        QTest::addColumn<QVariant>("bunga");
        QTest::addColumn<QVariant>("adm");
        QTest::addColumn<QVariant>("pajak");
        QTest::addColumn<QVariant>("closing");
        const QVariant none;
        // 900 + 25 - 100 - 5 gives 820.
        QTest::newRow("900, 25, 100, 5")
            << QVariant(900) << QVariant(25) << QVariant(100) << QVariant(5) << QVariant(820.0);
        // Any NULL input makes the computed closing balance NULL, never a partial sum.
        QTest::newRow("empty balance")
            << none << QVariant(25) << QVariant(100) << QVariant(5) << none;
        QTest::newRow("empty interest")
            << QVariant(900) << none << QVariant(100) << QVariant(5) << none;
        QTest::newRow("empty fee") << QVariant(900) << QVariant(25) << none << QVariant(5) << none;
        QTest::newRow("empty tax")
            << QVariant(900) << QVariant(25) << QVariant(100) << none << none;
        // 0.00004 + 0.1 is 0.10004; kept to four decimals it becomes 0.1.
        QTest::newRow("kept to four decimals")
            << QVariant(0.00004) << QVariant(0.1) << QVariant(0) << QVariant(0) << QVariant(0.1);
    }
    void calculatedClosingBalance() {
        QFETCH(QVariant, saldo);
        QFETCH(QVariant, bunga);
        QFETCH(QVariant, adm);
        QFETCH(QVariant, pajak);
        QFETCH(QVariant, closing);
        Query& q = *dm->qnomiK;
        // The real statement is kept so the dataset can get it back.
        const QStringList statement = q.sql();
        q.setSql(
            {"select 'R' as rekening, '101' as cabang, 'N' as nama, '874' as golongannasabah, "
             "'A' as alamat, 2.0 as sukubunga, 0 as minimalbunga, 'B' as rekbb, 'D' as "
             "rekadm, 'U' as rekbunga, 'P' as rekpajak, :s as SALDO, 0 as RENDAH, 1 as "
             "GOLONGAN, :b as bunga, :a as adm, :p as Pajak, 0 as saldoakhir, 'X' as produkid"});
        q.setParam("s", saldo);
        q.setParam("b", bunga);
        q.setParam("a", adm);
        q.setParam("p", pajak);
        q.open();
        const QVariant value = q.fieldByName("saldo_akhir").value();
        // Restored before the comparison, so a failing compare still leaves qnomiK with its real
        // SQL for later cases.
        q.setSql(statement);
        if (closing.isNull())
            QVERIFY(value.isNull());
        else
            QCOMPARE(value.toDouble(), closing.toDouble());
    }

    void answeringNoWritesNothing() {
        Query list("list");
        openList(list, listSql({"101|101.01.1|900|25|100|5"}));
        // The first confirmation is answered No; it must be the only question asked.
        dialogs->answers = {false};
        apply(list);
        QCOMPARE(dialogs->texts("confirm"), QStringList{fixture::interestQuestion(*db)});
        QCOMPARE(db->count("trantab"), 0);
        QCOMPARE(db->count("aplikasibunga"), 0);
    }

    void monthEndRows_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("interest and fee, no tax")
            << QStringList{"101|101.01.1|900|25|100|0"}
            << QStringList{"101 101.01.1 31 0.00 25.00 925.00",
                           "101 101.01.1 41 100.00 0.00 825.00"};
        // Interest, fee and tax all zero: no row at all.
        QTest::newRow("nothing to write") << QStringList{"101|101.01.1|900|0|0|0"} << QStringList{};
        QTest::newRow("tax alone") << QStringList{"101|101.01.1|1000|0|0|50"}
                                   << QStringList{"101 101.01.1 51 50.00 0.00 950.00"};
        // The row is written because the listed figure is not zero, even though it rounds to an
        // amount of 0.
        QTest::newRow("interest of 0.3 is not zero")
            << QStringList{"101|101.01.1|1000|0.3|0|0"}
            << QStringList{"101 101.01.1 31 0.00 0.00 1000.00"};
        // 2.5 rounds down to 2 and 3.5 up to 4, the even neighbour in both.
        QTest::newRow("halves to the even neighbour")
            << QStringList{"101|101.01.1|1000|2.5|0|0", "201|201.01.2|1000|3.5|0|0"}
            << QStringList{"101 101.01.1 31 0.00 2.00 1002.00",
                           "201 201.01.2 31 0.00 4.00 1004.00"};
        QTest::newRow("negative interest is not zero")
            << QStringList{"101|101.01.1|1000|-10|0|0"}
            << QStringList{"101 101.01.1 31 0.00 -10.00 990.00"};
        // The list gives 301 first, yet 101's row comes first: rows are written by account number,
        // and within an account interest, fee, tax.
        QTest::newRow("rows of each account together, in account order")
            << QStringList{"301|301.02.9|500000|100|5000|20", "101|101.01.1|900|25|0|0"}
            << QStringList{"101 101.01.1 31 0.00 25.00 925.00",
                           "301 301.02.9 31 0.00 100.00 500100.00",
                           "301 301.02.9 41 5000.00 0.00 495100.00",
                           "301 301.02.9 51 20.00 0.00 495080.00"};
        // Each balance is the one before plus the credit minus the debit as written.
        QTest::newRow("balances chain over amounts with cents")
            << QStringList{"101|101.01.1|5000000|8333.33|0|1666.67"}
            << QStringList{"101 101.01.1 31 0.00 8333.00 5008333.00",
                           "101 101.01.1 51 1667.00 0.00 5006666.00"};
        // The fee of 2,500.5 rounds to 2,500 and the tax of 0.25 to 0, which is still written
        // since 0.25 is not zero; the balance's cents carry through to -1,489.60.
        QTest::newRow("a balance with cents keeps them")
            << QStringList{"101|101.01.1|1000.40|10.5|2500.5|0.25"}
            << QStringList{"101 101.01.1 31 0.00 10.00 1010.40",
                           "101 101.01.1 41 2500.00 0.00 -1489.60",
                           "101 101.01.1 51 0.00 0.00 -1489.60"};
        // 5,000,000.5 rounds to 5,000,000 (even) and 1,000,000.1 to 1,000,000; the balances exceed
        // 32 bits.
        QTest::newRow("balance above 2^31")
            << QStringList{"101|101.01.1|3000000000|5000000.5|10000|1000000.1"}
            << QStringList{"101 101.01.1 31 0.00 5000000.00 3005000000.00",
                           "101 101.01.1 41 10000.00 0.00 3004990000.00",
                           "101 101.01.1 51 1000000.00 0.00 3003990000.00"};
    }
    void monthEndRows() {
        QFETCH(QStringList, list);
        QFETCH(QStringList, written);
        Query q("list");
        openList(q, listSql(list));
        apply(q);
        QCOMPARE(dialogs->errors(), QStringList{});
        QCOMPARE(trantabRows(), written);
        // Every written row, of any case, must carry the month-end source and officer KABAG and no
        // authorisation.
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM trantab WHERE sumberdana <> 'Proses Akhir "
                            "Bulan' OR petugasid <> 'KABAG' OR otorisasi IS NOT NULL")
                     .toInt(),
                 0);
        // After a run that wrote something the list's cursor rests on its last row.
        if (!written.isEmpty())
            QCOMPARE(q.recNo(), q.recordCount() - 1);
    }

    void failureWritesNothing_data() {
        QTest::addColumn<QString>("lastRow");
        // A NULL fee in the last row stops the run after many rows were already sent.
        QTest::newRow("empty fee in the last row") << "select '101', '101.01.x', 1000, 10, null, 0";
        QTest::newRow("database refuses the last row")
            << "select '1010', '101.01.x', 1000, 10, 0, 0"; // a branch code too long
    }
    void failureWritesNothing() {
        QFETCH(QString, lastRow);
        Bank bank(*db);
        // Account 101.01.1 is also the first row of manyAccounts, so its stored balance shows
        // whether anything of the failed run stayed.
        bank.account("101.01.1", "STP2", "C1", 1000);
        Query list("list");
        // More rows than one batch holds: the first batches reach the server before the failure.
        openList(list, manyAccounts(2500, lastRow));
        apply(list);
        // One error and no rows: the batches sent before the failure are gone too.
        QCOMPARE(dialogs->errors().size(), 1);
        QCOMPARE(db->count("trantab"), 0);
        QCOMPARE(db->scalar("SELECT saldo FROM tabungan WHERE rekening='101.01.1'").toDouble(),
                 1000.0);

        // The next run starts from the first row, with nothing of the failed one.
        dialogs->clear();
        list.close();
        // The list is rebuilt with a good last row; 101.01.y is new to tabungan and is added by
        // openList.
        openList(list, manyAccounts(2500, "select '101', '101.01.y', 1000, 10, 0, 0"));
        apply(list);
        QCOMPARE(dialogs->errors(), QStringList{});
        QCOMPARE(dialogs->texts("confirm").size(), 1); // no month-end rows to warn about
        // 2,500 accounts plus the last row, each with one interest row of 10; 101.01.1 goes from
        // 1,000 to 1,010.
        QCOMPARE(db->count("trantab"), 2501);
        QCOMPARE(db->scalar("SELECT saldo FROM tabungan WHERE rekening='101.01.1'").toDouble(),
                 1010.0);
    }

    void monthAlreadyApplied_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("written");
        // A month already holding month-end rows raises a second question; No leaves the three
        // fixture rows alone.
        QTest::newRow("this month, No") << "Proses Akhir Bulan" << firstDay << false << true << 0;
        // Yes writes interest 25 and fee 100; the tax is 0, so two rows.
        QTest::newRow("this month, Yes") << "Proses Akhir Bulan" << today << true << true << 2;
        // One second before the month starts counts as last month, so no second question.
        QTest::newRow("last month")
            << "Proses Akhir Bulan" << monthStart + " - INTERVAL 1 SECOND" << false << false << 2;
        // Rows of another source this month do not count as an earlier run.
        QTest::newRow("other source this month") << "TUNAI" << today << false << false << 2;
    }
    void monthAlreadyApplied() {
        QFETCH(QString, source);
        QFETCH(QString, when);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(int, written);
        // Three rows for another account, so the second question reports a count of 3.
        for (int i = 0; i < 3; ++i)
            db->exec(QString("INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, "
                             "kredit, saldo, SumberDana) VALUES ('101', %1, '101.01.5', '31', 0, "
                             "10, 10, '%2')")
                         .arg(when, source));
        Query list("list");
        openList(list, listSql({"101|101.01.1|900|25|100|0"}));
        // The first answer confirms the run; the second, when asked, answers the repeated-run
        // question.
        dialogs->answers = {true, answer};
        apply(list);
        const QStringList questions = dialogs->texts("confirm");
        // Asked twice only when the month already holds month-end rows.
        QCOMPARE(questions.size(), asked ? 2 : 1);
        if (asked)
            QCOMPARE(questions[1], QString("Bulan ini sudah ada 3 transaksi \"Proses Akhir "
                                           "Bulan\": Proses Aplikasi Bunga bulan ini sudah pernah "
                                           "dijalankan. Yakin akan menjalankannya lagi ?"));
        QCOMPARE(db->count("trantab"), 3 + written);
    }

    void emptyFigureNamesItsAccount_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("error");
        const QString end = ", Proses Aplikasi Bunga dibatalkan.";
        // The account number is reported as written, leading zeros included.
        QTest::newRow("interest") << "101|101.01.000123|1000|null|0|0"
                                  << "Rekening 101.01.000123: bunga kosong" + end;
        QTest::newRow("fee") << "201|201.01.7|1000|10|null|0"
                             << "Rekening 201.01.7: adm kosong" + end;
        QTest::newRow("tax") << "201|201.01.7|1000|0|0|null"
                             << "Rekening 201.01.7: pajak kosong" + end;
        QTest::newRow("balance") << "301|301.01.2|null|10|0|0"
                                 << "Rekening 301.01.2: saldo kosong" + end;
    }
    // The whole run rolls back, and the officer learns which account to mend.
    void emptyFigureNamesItsAccount() {
        QFETCH(QString, row);
        QFETCH(QString, error);
        Query list("list");
        // The bad row sits between two good accounts, so the rows already written for 101.01.1
        // must be undone as well.
        openList(list, listSql({"101|101.01.1|900|25|100|5", row, "101|101.01.9|900|25|0|0"}));
        apply(list);
        QCOMPARE(dialogs->errors(), QStringList{error});
        QCOMPARE(db->count("trantab"), 0);
        QCOMPARE(db->count("aplikasibunga"), 0);
        // The trail is written in the same transaction, so a rolled-back run leaves no jejakaudit
        // row.
        QCOMPARE(db->count("jejakaudit"), 0);
    }

    // The whole bank through the view: amounts as written, balances chaining from each
    // account's balance, and the stored balance equal to the last month-end row.
    void balancesChainOnTheBank() {
        nominativeBank();
        // A NULL interest stops the run, as emptyFigureNamesItsAccount shows, so this account is
        // removed first.
        db->exec("DELETE FROM tabungan WHERE ProdukID = 'LAIN'"); // no interest method
        Bank bank(*db);
        bank.customer("C8", "874");
        bank.account("101.02.005", "HAR3", "C8");
        // 1,234,567.89 in, then 0.45 out today: a balance with cents for the chain to keep.
        bank.tx("101.02.005", lastMonth, 1234567.89, 0);
        bank.tx("101.02.005", today, 0, 0.45);
        Query& list = *dm->qnomiK;
        list.close();
        list.prepare();
        list.open();
        QHash<QString, QStringList> expected;
        for (int row = 0; row < list.recordCount(); ++row) {
            const QString rekening = list.fieldAt(row, "rekening").asString();
            // Expected balances are kept in cents as integers so the chain stays exact over many
            // rows.
            qint64 balance = std::llround(list.fieldAt(row, "SALDO").asFloat() * 100);
            auto add = [&](const char* sandi, qint64 debet, qint64 kredit) {
                // Amounts are whole rupiah, so they are scaled to cents before being added.
                balance += (kredit - debet) * 100;
                // The balance prints as rupiah and two-digit cents: 123456744 cents gives
                // "1234567.44".
                expected[rekening] << QString("%1 %2 %3 %4.%5")
                                          .arg(sandi)
                                          .arg(debet)
                                          .arg(kredit)
                                          .arg(balance / 100)
                                          .arg(balance % 100, 2, 10, QChar('0'));
            };
            // Interest is a credit with code 31, fee and tax debits with codes 41 and 51; a zero
            // figure writes no row.
            for (const auto& [field, sandi] :
                 {std::pair{"bunga", "31"}, {"adm", "41"}, {"Pajak", "51"}}) {
                const double amount = list.fieldAt(row, field).asFloat();
                if (amount != 0)
                    add(sandi, field == QString("bunga") ? 0 : halfEven(amount),
                        field == QString("bunga") ? halfEven(amount) : 0);
            }
        }
        // The fixture's interest, fee and tax have cents somewhere.
        QVERIFY(db->scalar("SELECT COUNT(*) FROM vnomitab WHERE bunga <> ROUND(bunga) "
                           "OR Pajak <> ROUND(Pajak)")
                    .toInt() > 0);
        apply(*dm->qnomiK);
        QCOMPARE(dialogs->errors(), QStringList{});
        QHash<QString, QStringList> written;
        for (const QSqlRecord& r : db->records(
                 "SELECT rekening, CONCAT_WS(' ', sandi, ROUND(debet), ROUND(kredit), saldo) "
                 "FROM trantab WHERE sumberdana = 'Proses Akhir Bulan' ORDER BY id"))
            written[r.value(0).toString()] << r.value(1).toString();
        QCOMPARE(written, expected);
        // Every account's stored balance must equal the saldo of its last trantab row.
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM tabungan t WHERE t.saldo <> (SELECT saldo "
                            "FROM trantab WHERE rekening = t.rekening ORDER BY id DESC LIMIT 1)")
                     .toInt(),
                 0);
    }

    // The tax list is what the month-end withheld, to the rupiah; before it, an estimate
    // that says so.
    void taxListIsTheTaxWithheld() {
        nominativeBank();
        db->exec("DELETE FROM tabungan WHERE ProdukID = 'LAIN'"); // no interest method
        RecordingReportEngine engine;
        // Renders the tax list through the recording engine and returns the first rendered text,
        // or an empty string when nothing was rendered.
        auto taxList = [&] {
            engine.clear();
            core::runCommand(monthend::DaftarPembayaranPajak1Click);
            return engine.rendered.value(0);
        };
        auto totalLine = [](const QString& text) {
            // The total's line, with its spacing collapsed by simplified(), or empty when it is
            // missing.
            for (const QString& line : text.split('\n'))
                if (line.contains("TOTAL PAJAK DISETOR"))
                    return line.simplified();
            return QString();
        };
        QString text = taxList();
        // Before any month-end, the list is an estimate and says so.
        QVERIFY2(text.contains("PERKIRAAN"), qPrintable(text));

        Query& list = *dm->qnomiK;
        list.close();
        list.prepare();
        list.open();
        apply(list);
        QCOMPARE(dialogs->errors(), QStringList{});
        // Tax rows (code 51) dated from the start of this month.
        const QString monthRows = "FROM trantab WHERE sandi = '51' AND tanggal >= " + monthStart;
        const double withheld = db->scalar("SELECT SUM(debet) " + monthRows).toDouble();
        QVERIFY(withheld > 0);
        // The view's figures after the month-end are not what was withheld.
        QVERIFY(db->scalar("SELECT SUM(Pajak) FROM vnomitab").toDouble() != withheld);
        text = taxList();
        QVERIFY2(!text.contains("PERKIRAAN"), qPrintable(text));
        // The total is formatted with the Indonesian locale's grouping and no decimals.
        QVERIFY2(totalLine(text).endsWith(" " + QLocale().toString(withheld, 'f', 0)),
                 qPrintable(text));
        for (const QSqlRecord& r : db->records("SELECT rekening " + monthRows))
            QVERIFY2(text.contains(r.value(0).toString()), qPrintable(text));
    }

    void oneApplicationPerMonth_data() {
        QTest::addColumn<QStringList>("before");    // what the month holds when asked
        QTest::addColumn<QStringList>("meanwhile"); // another workstation, while asked
        QTest::addColumn<int>("holdMs");            // > 0: still writing when ours claims
        // What another workstation's run leaves: its claim on the month, taken as TL201.
        const QString claim = "INSERT INTO aplikasibunga (bulan, jalan, petugasid) VALUES (" +
                              thisMonth + ", 1, 'TL201')";
        const QString rows = "INSERT INTO trantab (Cabang, rekening, sandi, debet, kredit, "
                             "saldo, SumberDana) VALUES ('201', '201.01.5', '31', 0, 10, 10, "
                             "'Proses Akhir Bulan')";
        // No earlier run; the other workstation commits its claim and a row while our first
        // question is open.
        QTest::newRow("first run committed while the question was open")
            << QStringList{} << QStringList{claim, rows} << 0;
        // The month already run once; while our questions are open the other run raises jalan to
        // 2.
        QTest::newRow("a further run committed while the questions were open")
            << QStringList{claim, rows} << QStringList{"UPDATE aplikasibunga SET jalan = 2", rows}
            << 0;
        // The other run has claimed the month and is still writing, its transaction held open for
        // 1,500 ms.
        QTest::newRow("first run still writing")
            << QStringList{} << QStringList{claim, rows} << 1500;
    }
    // Two officers at two workstations apply the same month: one writes, the other is told.
    void oneApplicationPerMonth() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, meanwhile);
        QFETCH(int, holdMs);
        for (const QString& statement : before)
            db->exec(statement);
        std::promise<void> begun;
        std::thread other;
        bool acted = false;
        dialogs->onConfirm = [&] {
            // Runs for the first question only; a later confirmation is left alone.
            if (std::exchange(acted, true))
                return;
            if (holdMs > 0) {
                // Another workstation's run, the claim taken and the rows on their way.
                other = fixture::otherProgram(meanwhile, holdMs, begun);
                begun.get_future().wait();
            } else {
                // Committed on the test's own connection, before the question returns.
                for (const QString& statement : meanwhile)
                    db->exec(statement);
            }
        };
        const int rowsBefore = db->count("trantab");
        Query list("list");
        openList(list, listSql({"101|101.01.1|900|25|100|5"}));
        apply(list);
        if (other.joinable())
            other.join();
        // The month in the error text is the server's, in this locale's "MMMM yyyy".
        const QDate today = db->scalar("SELECT CURDATE()").toDate();
        QCOMPARE(dialogs->errors(),
                 QStringList{QString("Proses Aplikasi Bunga bulan %1 sedang atau baru saja "
                                     "dijalankan di workstation lain. Tidak ada transaksi yang "
                                     "ditulis.")
                                 .arg(QLocale().toString(today, "MMMM yyyy"))});
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM trantab WHERE rekening = '101.01.1'").toInt(), 0);
        // Only the other workstation's one row is added.
        QCOMPARE(db->count("trantab"), rowsBefore + 1);

        // Asked again, the officer sees the month applied and may still go on.
        dialogs->clear();
        apply(list);
        QCOMPARE(dialogs->errors(), QStringList{});
        // Now the month is applied already, so the second question is asked.
        QCOMPARE(dialogs->texts("confirm").size(), 2);
        // Interest 25, fee 100 and tax 5 make three rows.
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM trantab WHERE rekening = '101.01.1'").toInt(), 3);
        // Each run counted: the other's and ours make 2, or 3 when a run stood there before.
        QCOMPARE(db->scalar("SELECT jalan FROM aplikasibunga").toInt(), before.isEmpty() ? 2 : 3);
    }

    // The workstation's account with a MySQL client of its own, logged in as KABAG (who has
    // the consolidation right) or T02 (who has not), on one account of 900 whose interest is
    // 25 and fee 100. Each step "CODE statement"; judged by the rows and balances afterwards.
    void attacksAsTheWorkstationAccount_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after"); // transactions, balance, runs claimed
        const QString kabag = "0 CALL tab_masuk('KABAG', 'rahasia-KABAG', 'ws', '101', 0)";
        const QString month = "DATE_FORMAT(SYSDATE(), '%Y-%m')";
        // The expected value of a run on this list: "2:" and the sum of the shares of its interest
        // row (31, 25) and fee row (41, 100).
        const QString right = "'2:" + QString::number(share("31", 25) + share("41", 100)) + "'";
        // No transactions, the balance of 900 as listed, no run claimed.
        const QString untouched = "0 900.00 0";
        QTest::newRow("a balance forged with a transaction")
            << QStringList{kabag, "1142 INSERT INTO trantab (Cabang, rekening, sandi, debet, "
                                  "kredit, saldo) VALUES ('101', '101.01.1', '01', 0, 1, "
                                  "999999999)"}
            << untouched;
        QTest::newRow("a balance set by hand")
            << QStringList{kabag, "1142 UPDATE tabungan SET saldo = 999999999"} << untouched;
        QTest::newRow("the month claimed by hand")
            << QStringList{kabag, "1142 INSERT INTO aplikasibunga (bulan, jalan) VALUES (" + month +
                                      ", 1)"}
            << untouched;
        QTest::newRow("figures other than the list's")
            << QStringList{kabag, "45019 CALL tab_aplikasi_bunga(" + month + ", NULL, '2:1', 'a')"}
            << untouched;
        QTest::newRow("the list's own figures")
            << QStringList{kabag,
                           "0 CALL tab_aplikasi_bunga(" + month + ", NULL, " + right + ", 'a')"}
            << "2 825.00 1";
        QTest::newRow("a month applied already, asked as new")
            << QStringList{kabag,
                           "0 CALL tab_aplikasi_bunga(" + month + ", NULL, " + right + ", 'a')",
                           "45017 CALL tab_aplikasi_bunga(" + month + ", NULL, " + right + ", 'b')"}
            << "2 825.00 1";
        QTest::newRow("next month's interest ahead, by the session's clock")
            << QStringList{kabag, "0 SET timestamp = UNIX_TIMESTAMP() + 40 * 86400",
                           "45016 CALL tab_aplikasi_bunga(DATE_FORMAT(NOW(), '%Y-%m'), NULL, " +
                               right + ", 'a')"}
            << untouched;
        QTest::newRow("without the consolidation right")
            << QStringList{"0 CALL tab_masuk('T02', 'rahasia-T02', 'ws', '101', 0)",
                           "45010 CALL tab_aplikasi_bunga(" + month + ", NULL, " + right + ", 'a')"}
            << untouched;
        // Every step carries its expected code; with no login step the call comes first.
        QTest::newRow("without a login")
            << QStringList{"45007 CALL tab_aplikasi_bunga(" + month + ", NULL, " + right + ", 'a')"}
            << untouched;
        QTest::newRow("inside an open transaction")
            << QStringList{kabag, "0 START TRANSACTION",
                           "45006 CALL tab_aplikasi_bunga(" + month + ", NULL, " + right + ", 'a')",
                           "0 ROLLBACK"}
            << untouched;
    }
    void attacksAsTheWorkstationAccount() {
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        // A second officer without the right the consolidation needs, used by the case that logs
        // in as T02.
        fixture::staff(*db, "T02", "rahasia-T02", "TABUNGAN", "TIDAK", "Budi");
        Query list("list");
        openList(list, listSql({"101|101.01.1|900|25|100|0"}));
        // fixture::attack must return an empty string for the steps to pass.
        QCOMPARE(fixture::attack(*db, steps), QString());
        // The counts, the balance and the claims in one string, compared with the case's after.
        QCOMPARE(db->scalar("SELECT CONCAT_WS(' ', (SELECT COUNT(*) FROM trantab), (SELECT saldo "
                            "FROM tabungan WHERE rekening = '101.01.1'), (SELECT COUNT(*) FROM "
                            "aplikasibunga))")
                     .toString(),
                 after);
    }

    // A deposit booked after the list was read that changes the month's figures: the run is
    // refused and writes nothing; after a refresh it applies the figures of the new list.
    void depositChangingTheFigures() {
        Bank bank(*db);
        // 12% a year is 1% a month; no minimum, so the month's lowest balance always earns.
        bank.product("STP2", "STP", "12.0", 0, 0);
        bank.customer("G1", "874");
        bank.account("101.01.1", "STP2", "G1", 1000000);
        Query& list = *dm->qnomiK;
        list.close();
        list.open();
        // Booked after the list was read, changing the month's lowest balance from 1,000,000 to
        // 500,000.
        bank.tx("101.01.1", "NOW()", 0, 500000); // a withdrawal at a teller's desk
        apply(list);
        QCOMPARE(dialogs->errors(), QStringList{"Data nominatif sudah berubah sejak Refresh. "
                                                "Silakan Refresh dan periksa kembali."});
        // Only the teller's row; the run wrote nothing.
        QCOMPARE(db->count("trantab"), 1);
        dialogs->clear();
        // Reopened, the list reads the new lowest balance.
        list.close();
        list.open();
        apply(list);
        QCOMPARE(dialogs->errors(), QStringList{});
        // The lowest balance of the month is now 500,000: 1% of it, chained from it.
        QVERIFY(trantabRows().contains("101 101.01.1 31 0.00 5000.00 505000.00"));
    }

    // The run's trail row is written in its transaction: the month, accounts, rows and the
    // totals as written; a run that rolls back leaves none.
    void monthEndTrail() {
        Query list("list");
        openList(list, listSql({"101|101.01.1|900|25.5|100|5.25", "201|201.01.2|1000|2.5|0|0",
                                "301|301.01.3|500|0|0|0"}));
        apply(list);
        QCOMPARE(dialogs->errors(), QStringList{});
        // The trail's object is the month, "YYYY-MM", read from the server.
        QCOMPARE(db->scalar("SELECT CONCAT_WS('|', petugasid, aksi, objek, rincian) FROM "
                            "jejakaudit")
                     .toString(),
                 QString("KABAG|APLIKASI BUNGA|%1|rekening=2 transaksi=4 bunga=28 adm=100 "
                         "pajak=5")
                     .arg(db->scalar("SELECT " + thisMonth).toString()));
        // Credits 26 + 2 = 28; debits the fee 100 and tax 5.
        QCOMPARE(db->scalar("SELECT CONCAT_WS('|', SUM(kredit), SUM(debet), COUNT(*)) FROM "
                            "trantab")
                     .toString(),
                 QString("28.00|105.00|4"));
    }

    // A teller books on the account after the list was read: before the run, or while the run
    // waits for the teller's transaction. The month-end rows chain from the balance of the
    // moment, with the figures of the list.
    void balanceOfTheMoment_data() {
        QTest::addColumn<double>("amount"); // > 0 a deposit, < 0 a withdrawal
        QTest::addColumn<int>("holdMs");    // > 0: the teller's transaction still open
        // A teller's deposit committed before the run starts.
        QTest::newRow("deposit after the refresh") << 500000.25 << 0;
        // The teller's withdrawal is still open when the run asks; the run must wait for it and
        // chain from the balance it leaves.
        QTest::newRow("withdrawal committed while the run waits") << -200000.10 << 1500;
    }
    void balanceOfTheMoment() {
        QFETCH(double, amount);
        QFETCH(int, holdMs);
        Query list("list");
        openList(list, listSql({"101|101.01.1|1000000.50|4166.67|1000|833.33"}));
        // 1,000,000.50 in cents.
        const qint64 before = 100000050;
        // In cents: 500,000.25 gives 50000025, -200,000.10 gives -20000010.
        const qint64 booked = std::llround(amount * 100);
        // A teller program reads the balance it books on, locked, and writes the new one.
        const QStringList teller{
            "SELECT saldo INTO @saldo FROM tabungan WHERE rekening = '101.01.1' FOR UPDATE",
            QString("INSERT INTO trantab (Cabang, rekening, sandi, debet, kredit, saldo, "
                    "SumberDana, petugasid) VALUES ('101', '101.01.1', '%1', %2, %3, "
                    "@saldo + %4, 'TUNAI', 'TL101')")
                .arg(amount > 0 ? "01" : "02")
                .arg(amount > 0 ? 0.0 : -amount, 0, 'f', 2)
                .arg(amount > 0 ? amount : 0.0, 0, 'f', 2)
                .arg(amount, 0, 'f', 2)};
        std::promise<void> begun;
        std::thread other;
        // Run right away for the deposit case, before the run starts.
        if (holdMs == 0)
            for (const QString& statement : teller)
                db->exec(statement);
        else
            dialogs->onConfirm = [&] {
                // Started at the confirmation and waited on until it holds the lock, so the run
                // meets the open teller transaction.
                other = fixture::otherProgram(teller, holdMs, begun);
                begun.get_future().wait();
            };
        apply(list);
        if (other.joinable())
            other.join();
        QCOMPARE(dialogs->errors(), QStringList{});

        // Interest 4,166.67 rounds to 4,167, tax 833.33 to 833, fee 1,000: the month-end adds
        // 2,334 rupiah, 233400 cents; for the deposit 100000050 + 50000025 + 233400 gives
        // 150233475.
        const qint64 expected = before + booked + (4167 - 1000 - 833) * 100;
        QCOMPARE(
            std::llround(
                db->scalar("SELECT saldo FROM tabungan WHERE rekening = '101.01.1'").toDouble() *
                100),
            expected);
        // Every row in time order: the balance before it plus its credit minus its debit.
        qint64 balance = before;
        int rows = 0;
        for (const QSqlRecord& r : db->records("SELECT debet, kredit, saldo FROM trantab WHERE "
                                               "rekening = '101.01.1' ORDER BY tanggal, id")) {
            // Each row's credit minus debit, in cents, is added to the running balance and must
            // equal its stored saldo.
            balance += std::llround(r.value(1).toDouble() * 100) -
                       std::llround(r.value(0).toDouble() * 100);
            QCOMPARE(std::llround(r.value(2).toDouble() * 100), balance);
            ++rows;
        }
        // The teller's row and the three month-end rows.
        QCOMPARE(rows, 4);
        QCOMPARE(balance, expected);
    }

    // The figures belong to the month the list was read in: not written in another one. The
    // desk says so before its question; the server, by its own clock whatever the session's
    // says, refuses a list of another month.
    void listOfAnotherMonth_data() {
        QTest::addColumn<bool>("byServer");
        QTest::newRow("the desk's month is another") << false;
        QTest::newRow("the session's clock set to the list's month") << true;
    }
    void listOfAnotherMonth() {
        QFETCH(bool, byServer);
        auto sessionTime = [](const QString& at) {
            // An empty argument returns the session to the server's own clock.
            Connection::instance().exec(at.isEmpty()
                                            ? QString("SET timestamp = DEFAULT")
                                            : "SET timestamp = UNIX_TIMESTAMP('" + at + "')");
        };
        // A time inside January 2030, so the list is read as a list of that month.
        sessionTime("2030-01-31 23:50:00");
        Query list("list");
        openList(list, listSql({"101|101.01.1|900|25|100|5"}));
        const QString listMonth = monthend::serverMonth();
        QCOMPARE(listMonth, QString("2030-01"));
        if (!byServer)
            sessionTime(QString());
        // Applied with the list's month, not the month now.
        core::runCommand([&] { monthend::applyInterest(list, listMonth, "KABAG", nullptr); });
        sessionTime(QString());
        const QString now =
            QLocale().toString(db->scalar("SELECT CURDATE()").toDate(), "MMMM yyyy");
        const QString text = "Daftar nominatif dibaca untuk bulan Januari 2030, sedangkan "
                             "sekarang sudah bulan " +
                             now +
                             ". Tekan \"Refresh\" untuk membaca "
                             "daftar bulan " +
                             now + ". Tidak ada transaksi yang ditulis.";
        // The desk's refusal is a message with no question; the server's is an error after the one
        // confirmation.
        QCOMPARE(byServer ? dialogs->errors() : dialogs->messages(), QStringList{text});
        QCOMPARE(dialogs->texts("confirm").size(), byServer ? 1 : 0);
        QCOMPARE(db->count("trantab"), 0);
        QCOMPARE(db->count("aplikasibunga"), 0);
    }

    // The link drops while COMMIT is on its way: the run reads its claim back and tells what
    // became of it, and a second press knows.
    void linkCutAtCommit_data() { fixture::linkCutRows(); }
    // cut and saved come from fixture::linkCutRows: where the link is dropped, and whether the
    // COMMIT took effect.
    void linkCutAtCommit() {
        QFETCH(int, cut);
        QFETCH(bool, saved);
        Query list("list");
        openList(list, listSql({"101|101.01.1|900.50|25|100|0"}));
        // Drops the link at the coming COMMIT, at the point the row selects.
        Connection::cutLinkAtNextCommit(Connection::Cut(cut));
        apply(list);
        QCOMPARE(dialogs->errors(), saved ? QStringList{} : QStringList{fixture::notSavedAfterCut});
        // The balance of 900.50 keeps its cents: 925.50, then 825.50.
        const QStringList written{"101 101.01.1 31 0.00 25.00 925.50",
                                  "101 101.01.1 41 100.00 0.00 825.50"};
        QCOMPARE(trantabRows(), saved ? written : QStringList{});
        QCOMPARE(db->count("aplikasibunga"), saved ? 1 : 0);
        // The connection made afresh logs in again: that row is no month-end's. An unsaved run
        // leaves the row that settled it.
        QCOMPARE(db->scalar("SELECT GROUP_CONCAT(aksi ORDER BY id) FROM " + fixture::commandTrail)
                     .toString(),
                 saved ? QString("APLIKASI BUNGA") : QString("TIDAK TERSIMPAN"));

        // Pressed again: a saved month asks its second question, an unsaved one writes now.
        dialogs->clear();
        // The first question is confirmed; a second one, about a month already run, is answered
        // No.
        dialogs->answers = {true, false};
        apply(list);
        QCOMPARE(dialogs->texts("confirm").size(), saved ? 2 : 1);
        // Saved: the two rows stay and No writes nothing more; unsaved: the new run writes its
        // two.
        QCOMPARE(db->count("trantab"), 2);
    }

    // While the server writes, the officer sees how many rows for how many accounts.
    void progressSaysWhatIsWritten() {
        Query list("list");
        // 1,199 accounts and one more make 1,200 rows of interest 10.
        openList(list, manyAccounts(1199, "select '101', '101.01.z', 1000, 10, 0, 0"));
        QString label;
        // A zero-delay timer runs only when an event loop turns, here during apply; it then reads
        // the label of a visible progress dialog.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible())
                    label = p->labelText();
        });
        apply(list);
        // Both counts are 1,200, formatted with grouping as the locale writes it.
        QCOMPARE(label, QString("Aplikasi Bunga: %1 transaksi untuk %1 rekening ...")
                            .arg(core::formatFloat(",0", 1200)));
        QCOMPARE(db->count("trantab"), 1200);
    }

    void form5Summaries_data() {
        QTest::addColumn<QString>("branch"); // empty: bank-wide
        QTest::addColumn<QStringList>("rows");
        // Each expected row is "jumlah Kelompok GolonganPemilik sukubunga saldo"; bank-wide the
        // three STP2 accounts of group 874 add 300,000 + 400,000 + 250,000 = 950,000.
        QTest::newRow("Form5") << QString()
                               << QStringList{"1 1 874 3.65 200000", "1 3 876 2 6000000",
                                              "3 1 874 2 950000"};
        // Branch 101 leaves out 201.01.105, so its STP2 group-874 row counts 2 accounts and
        // 700,000.
        QTest::newRow("Form5C 101")
            << "101" << QStringList{"1 1 874 3.65 200000", "1 3 876 2 6000000", "2 1 874 2 700000"};
        QTest::newRow("Form5C 201") << "201" << QStringList{"1 1 874 2 250000"};
        // A branch text holding quotes matches no branch and raises no error: it is compared as
        // text.
        QTest::newRow("Form5C branch with quotes") << "101\" or \"1\"=\"1" << QStringList{};
    }
    void form5Summaries() {
        QFETCH(QString, branch);
        QFETCH(QStringList, rows);
        Bank bank(*db);
        bank.product("STP2", "STP", "2.0", 0, 1000000);
        bank.product("HAR3", "HARIAN", "3.65", 5000, 100000);
        bank.customer("G1", "874");
        bank.customer("G2", "874");
        bank.customer("G3", "876");
        bank.account("101.01.101", "STP2", "G1", 300000);
        bank.account("101.01.102", "STP2", "G2", 400000);
        bank.account("101.02.103", "HAR3", "G1", 200000);
        bank.account("101.01.104", "STP2", "G3", 6000000);
        bank.account("201.01.105", "STP2", "G2", 250000);
        core::runCommand([&] {
            if (branch.isEmpty())
                monthend::openForm5();
            else
                monthend::openForm5C(branch);
        });
        QCOMPARE(dialogs->errors(), QStringList{});
        const Query& q = *dm->qrytmp1;
        QStringList got;
        for (int row = 0; row < q.recordCount(); ++row)
            got << QString("%1 %2 %3 %4 %5")
                       .arg(q.fieldAt(row, "jumlah").asInteger())
                       .arg(q.fieldAt(row, "Kelompok").asInteger())
                       .arg(q.fieldAt(row, "GolonganPemilik").asString())
                       .arg(q.fieldAt(row, "sukubunga").asFloat())
                       .arg(q.fieldAt(row, "saldo").asFloat(), 0, 'f', 0);
        // Sorted because the summary's row order is not part of what is checked.
        got.sort();
        QCOMPARE(got, rows);
    }
};

// QTEST_MAIN runs the private slots in order, with init and cleanup around each case and each data
// row.
QTEST_MAIN(TestMonthend)
#include "tst_monthend.moc"
