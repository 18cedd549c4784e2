/*
 * Runs the data layer against a live test database under Qt Test, covering how named markers are
 * parsed and bound, how Column stores cells, how server types and numbers are decoded under a
 * foreign locale, zero dates, declared, calculated and lookup fields, moving on to the next node,
 * deadlock conflicts, results stopped partway and a server that is down at startup. One TestDb
 * lives for the whole run and is reset before every test, so each slot starts from the same
 * tables. Most tests follow the same path: Query (setSql, optional setParam, prepare, open, then
 * field reads), which runs on the shared Connection::instance(). Tests that change
 * Config::instance().bpr copy the alias first, put it back, and close the connection so the next
 * open reconnects with the restored settings.
 */
#include "core/config.h"
#include "core/dataerror.h"
#include "data/connection.h"
#include "data/sqlmarkers.h"
#include "data/uDm.h"
#include "tests/support/fakes.h"
#include "tests/support/testdb.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

// Qt Test runs each private slot in the order declared; a slot named X_data fills a table of rows,
// and X runs once per row, reading the row with QFETCH.
class TestData : public QObject {
    Q_OBJECT
  private:
    // The test database used by every slot for direct statements, counts and scalars that do not
    // go through Query; it is created once and only reset between tests.
    std::unique_ptr<TestDb> db;

  private slots:
    void initTestCase() { db = std::make_unique<TestDb>("data"); }
    // Called before every test function and before every data row, so each one starts from the
    // state TestDb::reset sets up rather than from rows an earlier test inserted.
    void init() { db->reset(); }
    void cleanupTestCase() { db.reset(); }

    // Each row gives a statement, the text parseMarkers must produce with each :name replaced by
    // ?, and the names in the order their markers appear; most rows put a colon where it must not
    // be taken as a marker.
    void markers_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "select * from petugas where petugasid=:p0 limit 1"
                               << "select * from petugas where petugasid=? limit 1"
                               << QStringList{"p0"};
        // A repeated name is listed once per occurrence, so two distinct parameters give three
        // entries; counting distinct names is left to Query, as repeatedParameterTakesOneValue
        // shows.
        QTest::newRow("repeated name") << "a=:p0 and b=:p1 or c=:p0"
                                       << "a=? and b=? or c=?" << QStringList{"p0", "p1", "p0"};
        QTest::newRow("single-quoted literal") << "x=':no' and y=:p"
                                               << "x=':no' and y=?" << QStringList{"p"};
        QTest::newRow("double-quoted literal") << "x=\":no\" and y=:p"
                                               << "x=\":no\" and y=?" << QStringList{"p"};
        // The C++ literal holds a single backslash before the quote, so that quote is escaped, the
        // literal goes on, and :no stays inside it.
        QTest::newRow("backslash escape") << "x='a\\':no' and y=:p"
                                          << "x='a\\':no' and y=?" << QStringList{"p"};
        // Two single quotes inside a literal stand for one quote and do not end it, so :no is
        // still quoted text.
        QTest::newRow("doubled quote") << "x='a'':no' and y=:p"
                                       << "x='a'':no' and y=?" << QStringList{"p"};
        // A line that starts with two dashes and a blank is dropped up to its newline, marker and
        // question mark included; the newline itself stays.
        QTest::newRow("dash comment line") << "-- uses :p0?\nselect :p1"
                                           << "\nselect ?" << QStringList{"p1"};
        // Without a blank after them the dashes are ordinary text, so :p0 right after them is
        // still a marker.
        QTest::newRow("two dashes without blank are no comment")
            << "select 1--:p0"
            << "select 1--?" << QStringList{"p0"};
        // A hash comment runs to the end of the line and is dropped, but the newline after it is
        // kept.
        QTest::newRow("hash comment") << "select :a # :b\n"
                                      << "select ? \n"
                                      << QStringList{"a"};
        // The block comment, with the ? inside it, becomes a single blank, so together with the
        // blanks on each side the result has three spaces before the ?.
        QTest::newRow("block comment") << "select /* :x ? */ :y"
                                       << "select   ?" << QStringList{"y"};
        // A colon directly followed by another colon is no marker; only :c is.
        QTest::newRow("double colon") << "select a::b, :c"
                                      << "select a::b, ?" << QStringList{"c"};
        // The colon of := is not taken as a marker, but the :v after it is.
        QTest::newRow("assignment") << "set @a:=:v"
                                    << "set @a:=?" << QStringList{"v"};
        // An unterminated quote runs to the end of the text, so the :p inside it is no marker and
        // the names list is empty.
        QTest::newRow("unterminated literal") << "x=':p"
                                              << "x=':p" << QStringList{};
    }
    // Compares both outputs of parseMarkers: the rewritten text and the list of names, which lines
    // up with the ? marks one to one.
    void markers() {
        QFETCH(QString, statement);
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        const MarkedSql marked = parseMarkers(statement);
        QCOMPARE(marked.sql, sql);
        QCOMPARE(marked.names, names);
    }

    // A server may ask for any file of the workstation during a LOAD DATA LOCAL; the program's
    // connection sends none.
    void fileRequestRefused() {
        // A real file on the workstation; its line is later looked for in harian to show that
        // nothing from it was loaded.
        QTemporaryFile secret;
        QVERIFY(secret.open());
        secret.write("rahasia workstation\n");
        secret.close();
        // The LOAD DATA LOCAL statement must end in DataError instead of the file being read and
        // sent.
        QVERIFY_THROWS_EXCEPTION(
            DataError, Connection::instance().exec(
                           QString("LOAD DATA LOCAL INFILE '%1' INTO TABLE harian (uraian)")
                               .arg(secret.fileName())));
        // Checked even though the statement threw, so a load that stored rows before failing would
        // still be caught.
        QCOMPARE(db->count("harian WHERE uraian LIKE 'rahasia%'"), 0);
    }

    // A ? outside quotes and comments throws DataError; compare the comment rows of markers_data,
    // where a ? inside a comment is dropped without error.
    void bareQuestionMarkIsRefused() {
        QVERIFY_THROWS_EXCEPTION(DataError, parseMarkers("select ? from x"));
    }

    void repeatedParameterTakesOneValue() {
        Query q("q");
        // Four markers but two names: paramCount counts distinct names, and setParam(0) fills both
        // :p0, so c reads X-Y.
        q.setSql({"select :p0 as a, :p1 as b, concat(:p0, '-', :p1) as c"});
        q.prepare();
        QCOMPARE(q.paramCount(), 2);
        q.setParam(0, "X");
        q.setParam(1, "Y");
        q.open();
        QCOMPARE(q.fieldByName("a").asString(), QString("X"));
        QCOMPARE(q.fieldByName("c").asString(), QString("X-Y"));
    }

    // A position names a parameter, whatever order its repeated markers stand in (a day
    // condition written as a range names the day twice before the branch).
    void positionsNameEachParameterOnce() {
        Query q("q");
        q.setSql({"select :p0 as a, :p0 as b, :p1 as c"});
        q.prepare();
        QCOMPARE(q.paramCount(), 2);
        // Positions follow the order in which names first appear, so the second :p0 takes no
        // position and p1 is position 1.
        QCOMPARE(q.paramName(1), QString("p1"));
        q.setParam(0, "day");
        q.setParam(1, "101");
        q.open();
        QCOMPARE(q.fieldByName("b").asString(), QString("day"));
        QCOMPARE(q.fieldByName("c").asString(), QString("101"));
        // Only positions 0 and 1 exist, so position 2 throws instead of being ignored.
        QVERIFY_THROWS_EXCEPTION(DataError, q.setParam(2, "x"));
    }

    // A scratch query's new statement binds only what it is given.
    void valuesDoNotOutliveTheirStatement_data() {
        QTest::addColumn<bool>("byAddSql");
        QTest::newRow("setSql") << false;
        QTest::newRow("clearSql and addSql") << true;
    }
    // A value is bound under the first statement and then the text is replaced, either by setSql
    // or by clearSql plus addSql; in both cases the new statement must not keep p0.
    void valuesDoNotOutliveTheirStatement() {
        QFETCH(bool, byAddSql);
        Query q("qrytmp1");
        q.setSql({"select :p0 as a"});
        q.setParam("p0", "other window");
        q.open();
        if (byAddSql) {
            q.clearSql();
            q.addSql("select :p0 as b");
        } else {
            q.setSql({"select :p0 as b"});
        }
        // The new text is prepared and p0 is deliberately left unset, so open must fail with the
        // exact message checked in the catch.
        q.prepare();
        try {
            q.open();
            QFAIL("opened with the value of the statement before");
        } catch (const DataError& e) {
            QCOMPARE(e.text(), QString("No value for parameter 'p0'"));
        }
        // The same statement prepared again keeps its values.
        q.setParam("p0", "mine");
        q.open();
        // Closing and preparing the same text again keeps the value set for it, unlike replacing
        // the text above.
        q.close();
        q.prepare();
        q.open();
        QCOMPARE(q.fieldByName("b").asString(), QString("mine"));
    }

    void commentLinesAndLineJoins() {
        Query q("q");
        // Each string is one line. The dash-comment line is dropped with its :p9, so p9 is never
        // counted, the lines are joined so that sandi and from stay separate words, and the hash
        // comment is cut off.
        q.setSql({"select id, sandi", "-- the pending ones: otorisasi=:p9", "from trantab",
                  "where rekening=:p0 # trailing"});
        q.prepare();
        // After the comments are removed only p0 is left.
        QCOMPARE(q.paramCount(), 1);
        db->exec("INSERT INTO trantab (Cabang, rekening, sandi, debet, kredit, saldo) "
                 "VALUES ('101','101A','01',0,500,500)");
        q.setParam("p0", "101A");
        q.open();
        QCOMPARE(q.recordCount(), 1);
        // The lookup by name ignores case: SANDI finds the sandi column.
        QCOMPARE(q.fieldByName("SANDI").asString(), QString("01"));
    }

    void valuesAreBoundNotBuiltIn() {
        fixture::staff(*db, "T01", "pw", "TABUNGAN", "YA", "Ani");
        Query q("q");
        q.setSql({"select petugasid, nama from petugas where petugasid=:p0"});
        // Each value is made of quotes, a backslash, or comment and statement marks; bound as a
        // parameter it is compared as a plain string to petugasid, so no row matches and neither
        // table changes.
        for (const QString& hostile : {QString("' OR '1'='1"), QString("T01\\' OR 1=1 -- "),
                                       QString("\"; DROP TABLE trantab; --")}) {
            // Closed first so that the next open runs the statement again with the new value.
            q.close();
            q.setParam(0, hostile);
            q.open();
            QCOMPARE(q.recordCount(), 0);
        }
        QCOMPARE(db->count("trantab"), 0);
        QCOMPARE(db->count("petugas"), 1);
    }

    // Four rows of one text column: 5000 and 3000 repeated characters, multi-byte characters and
    // NULL, checking that nothing is cut off or re-encoded and that the integer after a long text
    // in the same row still reads right.
    void longAndNonLatinTextReadsBackWhole() {
        Query q("q");
        q.setSql({"select repeat('x', 5000) as t, 1 as n union all select 'Ngurah Rai ✓ 日本', 2 "
                  "union all select repeat('y', 3000), 3 union all select null, 4"});
        q.open();
        QCOMPARE(q.recordCount(), 4);
        // Right after open the first row is the current one.
        QCOMPARE(q.fieldByName("t").asString(), QString(5000, 'x'));
        q.next();
        QCOMPARE(q.fieldByName("t").asString(), QString("Ngurah Rai ✓ 日本"));
        q.next();
        QCOMPARE(q.fieldByName("t").asString(), QString(3000, 'y'));
        QCOMPARE(q.fieldByName("n").asInteger(), 3);
        q.next();
        QVERIFY(q.fieldByName("t").isNull());
    }

    // Text cells come back as appended, whether the column keeps its distinct values or the
    // cells' own bytes, and whether rows follow the end of the reading.
    void textCellsReadBackAsAppended_data() {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("finishAt"); // rows appended before finish(), the rest after
        QTest::addColumn<bool>("repeating");
        // branches: 3000 cells taken from nine codes (101, 201 and so on up to 901), with NULL
        // every 97 rows, plus an empty string and a non-Latin value near the start and one at the
        // end.
        QVariantList branches;
        for (int i = 0; i < 3000; ++i)
            branches << (i % 97 == 0 ? QVariant() : QVariant(QString::number(101 + i % 9 * 100)));
        branches[5] = QString("");
        branches[6] = QString("Ngurah Rai ✓ 日本");
        branches[2999] = QString("Ngurah Rai ✓ 日本");
        // unique: each cell is a different text, with NULL every 500 rows, so the column has
        // nothing repeated to share.
        QVariantList unique;
        for (int i = 0; i < 3000; ++i)
            unique << (i % 500 == 0 ? QVariant() : QVariant(QString("2026-03-05 %1").arg(i)));
        // Codes of one to twelve bytes, more of them than the reading keeps at hand.
        QVariantList codes;
        for (int i = 0; i < 3000; ++i) {
            // Because 41 is prime and does not divide 7919, pick runs through every value from 0
            // to 40 in a scattered order; 40 gives NULL, and the others are zero-padded to a width
            // of 1 + pick % 12, so pick 13 gives "13" and pick 23 gives "000000000023".
            const int pick = i * 7919 % 41;
            codes << (pick == 40
                          ? QVariant()
                          : QVariant(QString("%1").arg(pick, 1 + pick % 12, 10, QChar('0'))));
        }
        // The same bytes but for a trailing zero byte are another value; so are neighbours
        // that differ in their first eight bytes only.
        for (int i = 2000; i < 2010; ++i) {
            // Even i get "7" followed by a NUL character and odd i a plain "7", while rows 2100 to
            // 2109 alternate two texts with the same last four bytes.
            codes[i] = i % 2 ? QString("7") : QString("7") + QChar(0);
            codes[i + 100] = i % 2 ? QString("Tabungan Ani") : QString("Deposito Ani");
        }
        // finishAt 1000 calls finish() after a third of the rows and appends the rest afterwards;
        // repeating chooses which memory bound is checked at the end.
        QTest::newRow("few values, all read") << branches << 3000 << true;
        QTest::newRow("codes of every length, all read") << codes << 3000 << true;
        QTest::newRow("codes of every length, more rows after") << codes << 1000 << true;
        QTest::newRow("few values, more rows after") << branches << 1000 << true;
        QTest::newRow("every value new, all read") << unique << 3000 << false;
        QTest::newRow("every value new, more rows after") << unique << 1000 << false;
    }
    void textCellsReadBackAsAppended() {
        QFETCH(QVariantList, values);
        QFETCH(int, finishAt);
        QFETCH(bool, repeating);
        // A Text column filled one cell at a time; finish() runs once partway through when row
        // reaches finishAt and always once at the end, so cells appended after a finish must still
        // be kept.
        Column column({"c", FieldType::Text});
        std::size_t cellBytes = 0;
        for (int row = 0; row < values.size(); ++row) {
            if (row == finishAt)
                column.finish();
            column.append(values[row]);
            // cellBytes adds up the UTF-8 length of each cell; a NULL cell converts to an empty
            // string and adds nothing.
            cellBytes += values[row].toString().toUtf8().size();
        }
        column.finish();
        QCOMPARE(column.rowCount(), values.size());
        for (int row = 0; row < values.size(); ++row) {
            QCOMPARE(column.isNull(row), values[row].isNull());
            // A NULL cell converts to an empty string through toString, so text() of a NULL row
            // must also be empty.
            QCOMPARE(column.text(row), values[row].toString());
        }
        // Every cell's bytes and end offset: a column of repeating values needs little beyond
        // a code per cell; one of unique values takes no more, give or take the slack.
        const std::size_t asCells = cellBytes + values.size() * sizeof(std::uint32_t);
        // A repeating column must stay under two thirds of asCells (about 14000 bytes for
        // branches); a unique one may go at most an eighth over it, plus one bit per row and 64
        // bytes.
        if (repeating)
            QVERIFY2(column.memoryBytes() < asCells * 2 / 3,
                     qPrintable(QString::number(column.memoryBytes())));
        else
            QVERIFY2(column.memoryBytes() <= asCells * 9 / 8 + values.size() / 8 + 64,
                     qPrintable(QString::number(column.memoryBytes())));
    }

    // NULL cells anywhere (around a word of the NULL marks, and none for a while), dates that
    // repeat, zero dates among them, and rows after the end of the reading.
    void cellsReadBackAsAppended() {
        Column numbers({"n", FieldType::Float});
        Column times({"t", FieldType::DateTime});
        Column days({"d", FieldType::Date});
        // NULL rows sit on both sides of the 64- and 128-row boundaries and at the very first row,
        // with a long stretch from 130 to 249 that has none.
        const QList<int> nullRows{0, 62, 63, 64, 127, 128, 129, 250};
        // dayOf moves to the next month every 60 rows and cycles through days 1 to 7, so dates
        // repeat; row 299, for example, gives 2026-05-06.
        auto dayOf = [](int row) { return QDate(2026, 1 + row / 60, 1 + row % 7); };
        // Rows where row % 37 is 5 (5, 42, 79 and so on) get month 0, a zero date, which must read
        // back as NULL.
        auto zeroDate = [](int row) { return row % 37 == 5; };
        for (int row = 0; row < 300; ++row) {
            // finish() at row 140, followed by 160 more rows, so the columns must keep accepting
            // cells after a finish.
            if (row == 140) {
                numbers.finish();
                times.finish();
                days.finish();
            }
            if (nullRows.contains(row)) {
                numbers.appendNull();
                times.appendNull();
                days.appendNull();
                continue;
            }
            numbers.appendNumber(row * 1000.25);
            const QDate day = dayOf(row);
            const int month = zeroDate(row) ? 0 : day.month();
            // times gets the hour row % 24 with a fixed minute and second; days gets midnight, and
            // only its date is compared.
            times.appendDateTime(day.year(), month, day.day(), row % 24, 7, 1);
            days.appendDateTime(day.year(), month, day.day(), 0, 0, 0);
        }
        numbers.finish();
        times.finish();
        days.finish();
        QCOMPARE(numbers.rowCount(), 300);
        QCOMPARE(times.rowCount(), 300);
        QCOMPARE(days.rowCount(), 300);
        for (int row = 0; row < 300; ++row) {
            const bool null = nullRows.contains(row);
            QCOMPARE(numbers.isNull(row), null);
            // A zero date reads as NULL in both date columns, while the number in the same row is
            // still kept.
            QCOMPARE(times.isNull(row), null || zeroDate(row));
            QCOMPARE(days.isNull(row), null || zeroDate(row));
            if (!null)
                QCOMPARE(numbers.number(row), row * 1000.25);
            if (!null && !zeroDate(row)) {
                QCOMPARE(times.dateTime(row), QDateTime(dayOf(row), QTime(row % 24, 7, 1)));
                QCOMPARE(days.date(row), dayOf(row));
            }
        }
    }

    void typesOfColumns() {
        // One row with a NULL debet, a kredit above 2^31 with a fraction, and a negative saldo,
        // read back through select *.
        db->exec("INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, saldo) "
                 "VALUES ('101','2026-03-05 09:07:01','101A','01',NULL,2147483648.25,-5)");
        Query q("q");
        q.setSql({"select * from trantab"});
        q.open();
        QCOMPARE(q.fieldByName("tanggal").asDateTime(),
                 QDateTime(QDate(2026, 3, 5), QTime(9, 7, 1)));
        QVERIFY(q.fieldByName("debet").isNull());
        // 2147483648.25 is 2^31 plus a quarter, which is exact in a double, so any trip through a
        // 32-bit integer or a cut-off fraction would fail the compare.
        QCOMPARE(q.fieldByName("kredit").asFloat(), 2147483648.25);
        QCOMPARE(q.fieldByName("saldo").asFloat(), -5.0);
        // The server's number, whatever its step (a cluster's nodes count in threes).
        QCOMPARE(q.fieldByName("id").asInteger(),
                 db->scalar("SELECT MAX(id) FROM trantab").toLongLong());
    }

    // Every type the server sends comes back whole, and the cells after it too: a misread
    // length would shift the row's next column. Texts of 251 bytes and more carry longer
    // length prefixes.
    void cellsOfEachTypeReadBack_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("tinyint") << "tinyint"
                                 << "-5" << QVariant(-5);
        QTest::newRow("tinyint unsigned") << "tinyint unsigned"
                                          << "250" << QVariant(250);
        QTest::newRow("smallint") << "smallint"
                                  << "-30000" << QVariant(-30000);
        QTest::newRow("mediumint") << "mediumint"
                                   << "-8000000" << QVariant(-8000000);
        // 4000000000 is above the signed 32-bit maximum, so the expected value is a qint64.
        QTest::newRow("int unsigned") << "int unsigned"
                                      << "4000000000" << QVariant(qint64{4000000000});
        QTest::newRow("bigint") << "bigint"
                                << "-9000000000000000000" << QVariant(qint64{-9000000000000000000});
        QTest::newRow("year") << "year"
                              << "2026" << QVariant(2026);
        QTest::newRow("float") << "float"
                               << "4.5" << QVariant(4.5);
        QTest::newRow("double") << "double"
                                << "-1666.67" << QVariant(-1666.67);
        // decimal is read as a floating value, so -0.30 compares equal to -0.3.
        QTest::newRow("decimal") << "decimal(18,2)"
                                 << "-0.30" << QVariant(-0.3);
        QTest::newRow("date") << "date"
                              << "'2026-12-13'" << QVariant(QDate(2026, 12, 13));
        QTest::newRow("datetime") << "datetime"
                                  << "'2026-12-31 23:59:59'"
                                  << QVariant(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        QTest::newRow("midnight") << "datetime"
                                  << "'2026-12-31 00:00:00'"
                                  << QVariant(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
        // time is expected as text; -838:59:59 lies outside any time of day.
        QTest::newRow("time") << "time"
                              << "'-838:59:59'" << QVariant("-838:59:59");
        // The column's two fraction digits come back as the server writes them, .50, not as the .5
        // that was inserted.
        QTest::newRow("time with fraction") << "time(2)"
                                            << "'12:30:05.5'" << QVariant("12:30:05.50");
        QTest::newRow("char") << "char(3)"
                              << "'101'" << QVariant("101");
        QTest::newRow("empty text") << "varchar(30)"
                                    << "''" << QVariant("");
        // 300 two-byte characters make 600 bytes, past the 251-byte point where the length prefix
        // grows.
        QTest::newRow("text of 300 characters")
            << "varchar(300)"
            << "repeat('é', 300)" << QVariant(QString(300, QChar(0xe9)));
        // 70000 bytes is more than a two-byte length can hold, so an even wider prefix is used.
        QTest::newRow("text of 70,000 bytes")
            << "mediumtext"
            << "repeat('x', 70000)" << QVariant(QString(70000, 'x'));
    }
    // The table puts v between two int columns, and the middle row is NULL; the a and b checks
    // catch a misread v shifting its neighbours.
    void cellsOfEachTypeReadBack() {
        QFETCH(QString, type);
        QFETCH(QString, literal);
        QFETCH(QVariant, expected);
        db->exec("CREATE OR REPLACE TABLE cells (a int, v " + type + ", b int)");
        // The table is created by the test's own connection, and Query reads through the
        // tabungan_client account, so that account is granted access here.
        db->exec("GRANT SELECT ON cells TO tabungan_client");
        db->exec("INSERT INTO cells VALUES (1, " + literal + ", 2), (3, NULL, 4), (5, " + literal +
                 ", 6)");
        Query q("q");
        q.setSql({"select * from cells order by a"});
        q.open();
        QCOMPARE(q.recordCount(), 3);
        for (int row = 0; row < 3; ++row) {
            // The rows are (1, v, 2), (3, NULL, 4) and (5, v, 6), so a is 2*row+1 and b is
            // 2*row+2.
            QCOMPARE(q.fieldAt(row, "a").asInteger(), row * 2 + 1);
            QCOMPARE(q.fieldAt(row, "v").isNull(), row == 1);
            if (row != 1)
                QCOMPARE(q.fieldAt(row, "v").value(), expected);
            QCOMPARE(q.fieldAt(row, "b").asInteger(), row * 2 + 2);
        }
    }

    // The users' locale writes numbers with a decimal comma; what the server sends is read
    // the same under it. The test sets the locale itself: its C library conversions are what
    // cut "8333.33" to 8333.
    void decimalsReadAlikeUnderTheUsersLocale_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<double>("expected");
        QTest::newRow("interest with cents") << "cast(8333.33 as decimal(18,2))" << 8333.33;
        QTest::newRow("tax with cents") << "cast(-1666.67 as decimal(18,2))" << -1666.67;
        QTest::newRow("below one rupiah") << "cast(0.30 as decimal(18,2))" << 0.3;
        QTest::newRow("rate") << "cast(4.5 as decimal(9,4))" << 4.5;
        // 3.65 / 100 * 12 is 0.438, a value with more places than the cents of kredit.
        QTest::newRow("rate of the view") << "cast(3.65 as decimal(9,4)) / 100 * 12" << 0.438;
        // The expected value is the nearest double to this decimal, not the exact decimal, which
        // has more digits than a double holds.
        QTest::newRow("largest balance")
            << "cast(9999999999999999.99 as decimal(18,2))" << 9999999999999999.99;
        QTest::newRow("literal") << "1666.67" << 1666.67;
        QTest::newRow("double") << "cast(4.5 as double)" << 4.5;
        QTest::newRow("whole") << "cast(5000000 as decimal(18,2))" << 5000000.0;
        QTest::newRow("zero") << "cast(0 as decimal(18,2))" << 0.0;
        QTest::newRow("a cent below zero") << "cast(-0.01 as decimal(18,2))" << -0.01;
        QTest::newRow("fifteen digits")
            << "cast(9999999999999.99 as decimal(18,2))" << 9999999999999.99;
        QTest::newRow("sixteen digits")
            << "cast(-1234567890123.456 as decimal(16,3))" << -1234567890123.456;
        QTest::newRow("no places") << "cast(123456789012345 as decimal(15,0))" << 123456789012345.0;
        QTest::newRow("eight places") << "cast(0.12345678 as decimal(10,8))" << 0.12345678;
        QTest::newRow("nine places") << "cast(-1.123456789 as decimal(12,9))" << -1.123456789;
    }
    void decimalsReadAlikeUnderTheUsersLocale() {
        QFETCH(QString, expression);
        QFETCH(double, expected);
        // Sets the C library locale for this slot only; the destructor puts the previous locale
        // back on every exit, including the early return of a failed QCOMPARE.
        struct UsersLocale {
            // The string returned by setlocale may be overwritten by the next call, so it is
            // copied before that call.
            std::string before = std::setlocale(LC_ALL, nullptr);
            // Members are initialised in declaration order, so before is saved before the locale
            // is changed.
            bool set = std::setlocale(LC_ALL, "id_ID.UTF-8") != nullptr;
            ~UsersLocale() { std::setlocale(LC_ALL, before.c_str()); }
        } locale;
        QVERIFY2(locale.set, "locale id_ID.UTF-8 is not installed");
        // Under it the C library stops at the point: the fault this guards against.
        QCOMPARE(std::strtod("8333.33", nullptr), 8333.0);
        // The expression is also stored in kredit, and the final check expects it rounded to
        // cents, e.g. 0.438 read back as 0.44.
        db->exec("INSERT INTO trantab (Cabang, rekening, debet, kredit, saldo) VALUES "
                 "('101', '101A', 0, " +
                 expression + ", 0)");
        Query q("q");
        q.setSql({"select " + expression + " as v, kredit from trantab"});
        q.open();
        const double direct = q.fieldByName("v").asFloat();
        const double stored = q.fieldByName("kredit").asFloat();
        QCOMPARE(direct, expected);
        // round(expected * 100) / 100 gives the value to the cent; for -1234567890123.456 that is
        // -1234567890123.46.
        QCOMPARE(stored, std::round(expected * 100) / 100);
    }

    // Other programs write dates the server accepts but that are no date: they read as empty.
    void zeroDatesReadAsEmpty_data() {
        QTest::addColumn<QString>("tanggal");
        QTest::newRow("all zero") << "0000-00-00 00:00:00";
        QTest::newRow("month zero") << "2024-00-10 08:00:00";
        QTest::newRow("day zero") << "2024-03-00 08:00:00";
    }
    void zeroDatesReadAsEmpty() {
        QFETCH(QString, tanggal);
        // An empty sql_mode lets the server accept the zero dates; the default mode is restored
        // before the query, so only the inserts depend on it.
        db->exec("SET SESSION sql_mode = ''");
        db->exec("INSERT INTO trantab (Cabang, tanggal, rekening, debet, kredit, saldo) VALUES "
                 "('101', '" +
                 tanggal + "', '101A', 0, 10.25, 10.25)");
        // TglTutup gets only the date part, e.g. '2024-03-00', so a date column is tested along
        // with the datetime.
        db->exec("INSERT INTO tabungan (Tanggal, rekening, TglTutup) VALUES ('" + tanggal +
                 "', '101A', '" + tanggal.left(10) + "')");
        db->exec("SET SESSION sql_mode = DEFAULT");
        Query q("q");
        q.setSql({"select a.tanggal, b.TglTutup, left(a.tanggal, 10) as hari, a.kredit "
                  "from trantab a join tabungan b on a.rekening = b.rekening"});
        q.open();
        QCOMPARE(q.fieldByName("tanggal").isNull(), true);
        QCOMPARE(q.fieldByName("TglTutup").isNull(), true);
        // left() turns the value into text, which keeps the zero date as written; only date-typed
        // cells read as empty.
        QCOMPARE(q.fieldByName("hari").asString(), tanggal.left(10));
        // The cell after the zero date in the same row still reads right.
        QCOMPARE(q.fieldByName("kredit").asFloat(), 10.25);
    }

    void nullToTextFails() {
        Query q("q");
        q.setSql({"select null as n, 'x' as t, 2.5 as f"});
        q.open();
        QVERIFY(q.fieldByName("n").isNull());
        // A NULL read as text or as a number throws instead of giving an empty or zero value.
        QVERIFY_THROWS_EXCEPTION(DataError, q.fieldByName("n").asString());
        QVERIFY_THROWS_EXCEPTION(DataError, q.fieldByName("n").asFloat());
        QCOMPARE(q.fieldByName("f").asFloat(), 2.5);
        // An unknown field name throws as well.
        QVERIFY_THROWS_EXCEPTION(DataError, q.fieldByName("missing").asString());
    }

    void navigationAndEof() {
        Query q("q");
        q.setSql({"select 1 as n union all select 2 union all select 3"});
        q.open();
        QCOMPARE(q.recordCount(), 3);
        QVERIFY(!q.eof());
        int sum = 0;
        // first, eof and next as a loop: eof becomes true once next has passed the last row.
        for (q.first(); !q.eof(); q.next())
            sum += q.fieldByName("n").asInteger();
        QCOMPARE(sum, 6);
        QCOMPARE(q.recNo(), 2); // stays on the last row
        q.close();
        // A new statement after close; a result with no rows is at eof right away, and reading a
        // field from it throws.
        q.setSql({"select 1 as n from dual where 1=0"});
        q.open();
        QVERIFY(q.eof());
        QVERIFY_THROWS_EXCEPTION(DataError, q.fieldByName("n").asString());
    }

    void declaredCalculatedAndLookupFields() {
        db->exec("INSERT INTO perkiraan (kode, perkiraan) VALUES ('K1','Kas'), ('K2','Bank')");
        Query names("tbperkiraan");
        names.setSql({"select * from perkiraan"});
        Query q("q");
        q.setSql({"select 'K2' as kode, 10.5 as debet, 'hidden' as other union all "
                  "select 'K9', null, 'x'"});
        // Only declared fields are kept, so other is dropped; kode and debet plus the lookup and
        // calculated fields make four.
        q.setDeclaredFields({{"kode", FieldType::Text, 30}, {"debet", FieldType::Float}});
        // For each row, the lookup takes q's kode, finds the row of names with the same kode and
        // returns its perkiraan; K9 has no match and reads NULL.
        q.addLookupField({"perkiraan", FieldType::Text, 40}, "kode", &names, "kode", "perkiraan");
        // Computed per row from debet: 10.5 gives 21, and a NULL debet gives a NULL result.
        q.addCalculatedField({"dobel", FieldType::Float}, [](const Query& d, int row) {
            const Field f = d.fieldAt(row, "debet");
            return f.isNull() ? QVariant() : QVariant(f.asFloat() * 2);
        });
        q.open();
        // names was never opened by the test; opening q opened it to serve the lookup.
        QVERIFY(names.isOpen()); // opened for the lookup
        QCOMPARE(q.fieldCount(), 4);
        QCOMPARE(q.fieldIndex("other"), -1);
        QCOMPARE(q.fieldByName("perkiraan").asString(), QString("Bank"));
        QCOMPARE(q.fieldByName("dobel").asFloat(), 21.0);
        q.next();
        QVERIFY(q.fieldByName("perkiraan").isNull());
        QVERIFY(q.fieldByName("dobel").isNull());
    }

    // A declared field missing from the result fails the open with the query's name in the message
    // and leaves the query closed.
    void declaredFieldMissingFromResult() {
        Query q("qx");
        q.setSql({"select 1 as a"});
        q.setDeclaredFields({{"b", FieldType::Integer}});
        try {
            q.open();
            QFAIL("opened");
        } catch (const DataError& e) {
            QCOMPARE(e.text(), QString("qx: Field 'b' not found"));
        }
        QVERIFY(!q.isOpen());
    }

    void longSourceOfFundsReadsBackWhole() {
        // The insert leaves out tanggal and otorisasi, so the read shows the values the table
        // fills in for them.
        db->exec("INSERT INTO trantab (cabang, rekening, sandi, debet, kredit, saldo, sumberdana, "
                 "petugasid) VALUES ('101', '101A', '31', 0, 25, 925, 'Proses Akhir Bulan', "
                 "'T01')");
        Query q("q");
        q.setSql({"select sumberdana, tanggal, otorisasi from trantab"});
        q.open();
        QCOMPARE(q.fieldByName("sumberdana").asString(), QString("Proses Akhir Bulan"));
        QVERIFY(!q.fieldByName("tanggal").isNull());  // given by the server
        QVERIFY(q.fieldByName("otorisasi").isNull()); // not pending by default
    }

    void balanceFollowsInsertedTransactions() {
        // Nothing in the test updates tabungan after this insert, so the saldo it ends with must
        // come from the trantab inserts on the server side; 3000000000 minus 500 leaves
        // 2999999500, more than a 32-bit integer holds.
        db->exec("INSERT INTO tabungan (rekening, Cabang, ProdukID, PinID, saldo) "
                 "VALUES ('101A','101','P1','C1',0)");
        db->exec("INSERT INTO trantab (Cabang, rekening, sandi, debet, kredit, saldo) "
                 "VALUES ('101','101A','01',0,3000000000,3000000000)");
        db->exec("INSERT INTO trantab (Cabang, rekening, sandi, debet, kredit, saldo) "
                 "VALUES ('101','101A','02',500,0,2999999500)");
        QCOMPARE(db->scalar("SELECT saldo FROM tabungan WHERE rekening='101A'").toDouble(),
                 2999999500.0);
    }

    // A workstation that names several nodes connects to the first that answers.
    void nodesTriedInTurn_data() {
        QTest::addColumn<QStringList>("hosts"); // "server": the test's server
        QTest::newRow("one node") << QStringList{"server"};
        // Local ports 1 and 2 are listed ahead of the server as nodes that do not answer, so the
        // connection has to move on to the next entry.
        QTest::newRow("first node down") << QStringList{"127.0.0.1:1", "server"};
        QTest::newRow("two nodes down") << QStringList{"127.0.0.1:1", "127.0.0.1:2", "server"};
    }
    void nodesTriedInTurn() {
        QFETCH(QStringList, hosts);
        // alias refers into the shared config, so Connection sees the new host list; saved is a
        // copy that is put back on every path.
        DatabaseAlias& alias = Config::instance().bpr;
        const DatabaseAlias saved = alias;
        // The test's server over TCP, though its file may name only the socket.
        const QString server =
            alias.hosts.isEmpty() ? QString("127.0.0.1:%1").arg(db->scalar("SELECT @@port").toInt())
                                  : alias.hosts.first();
        alias.hosts = hosts;
        alias.hosts.replaceInStrings("server", server);
        // Closes the existing link so that the next open connects using the new host list.
        Connection::instance().close();
        Query q("q");
        q.setSql({"select @@port as port"});
        try {
            q.open();
        } catch (...) {
            alias = saved;
            throw;
        }
        alias = saved;
        Connection::instance().close();
        // The port the connection reached must be the server's, the text after the colon.
        QCOMPARE(q.fieldByName("port").asInteger(), server.section(':', 1).toLongLong());
    }

    // A conflict with another workstation (1213, here raised by a trigger, which unlike the
    // server's own conflict leaves the transaction open) ends our transaction: the user reads
    // why, and neither what came before, nor a statement that still follows, nor a COMMIT
    // saves anything.
    void conflictEndsTheTransaction() {
        // A table of the test's own that the workstation's account may write.
        db->exec("CREATE TABLE coretan (id INT AUTO_INCREMENT PRIMARY KEY, kode VARCHAR(10))");
        db->exec("GRANT SELECT, INSERT ON coretan TO tabungan_client");
        // The trigger raises 1213 with SQLSTATE 40001 only for the kode KONFLIK, so the test can
        // produce the conflict whenever it needs to.
        db->exec("CREATE TRIGGER konflik BEFORE INSERT ON coretan FOR EACH ROW "
                 "IF NEW.kode = 'KONFLIK' THEN SIGNAL SQLSTATE '40001' SET "
                 "MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get lock; "
                 "try restarting transaction'; END IF");
        // Each insert is a new Query on the shared connection, so all three statements run inside
        // the one transaction.
        auto insert = [](const QString& kode) {
            Query q("q");
            q.setSql({"insert into coretan (kode) values (:kode)"});
            q.setParam("kode", kode);
            q.execSql();
        };
        Connection& connection = Connection::instance();
        connection.transaction();
        insert("101A");
        int code = 0;
        QString text;
        try {
            insert("KONFLIK");
        } catch (const DataError& e) {
            code = e.code();
            text = e.text();
        }
        QCOMPARE(code, 1213);
        // The user gets Connection::conflictText() instead of the server's own message.
        QCOMPARE(text, Connection::conflictText());
        insert("101B"); // a command that goes on regardless
        // The COMMIT fails as well instead of saving what came before the conflict.
        QVERIFY_THROWS_EXCEPTION(DataError, connection.commit());
        // None of the rows is kept, including 101A, which was inserted before the conflict.
        QCOMPARE(db->count("coretan"), 0);
        db->exec("REVOKE SELECT, INSERT ON coretan FROM tabungan_client");
        db->exec("DROP TABLE coretan");
    }

    void resultStoppedHalfway_data() {
        QTest::addColumn<QString>("stop"); // run by the administrator while the rows come
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("linkLost");
        // No stop statement in this row: the server's own limit of 0.5 seconds ends the statement.
        QTest::newRow("max_statement_time")
            << QString() << "0.5" << 1969 << "max_statement_time" << false;
        // %1 is filled with the program's connection id and run by an administrator connection on
        // another thread.
        QTest::newRow("KILL QUERY") << "KILL QUERY %1"
                                    << "0" << 1317 << "interrupted" << false;
        QTest::newRow("connection ended by the server") << "KILL CONNECTION %1"
                                                        << "0" << 2013 << "Lost connection" << true;
    }
    // The server stops a result after some rows: the open fails with the server's code and
    // text and keeps none of the rows read before it; a lost link is closed, and the next
    // open connects afresh and reads the whole result.
    void resultStoppedHalfway() {
        QFETCH(QString, stop);
        QFETCH(QString, limit);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(bool, linkLost);
        // rows is a recursive CTE that gives seq from 1 to 1000.
        const QString rows = "with recursive n(seq) as (select 1 union all select seq + 1 "
                             "from n where seq < 1000) ";
        // The connection id and port show which server or cluster node the program's connection is
        // on.
        Query id("id");
        id.setSql({"select connection_id() as id, @@port as port"});
        id.open();
        const QString thread = QString::number(id.fieldByName("id").asInteger());
        // The administrator of the server (or cluster node) the program's connection is on.
        const DatabaseAlias& bpr = Config::instance().bpr;
        DatabaseAlias server = bpr;
        // Picks the node whose port in hosts matches the port the connection reached; if none
        // matches, server stays the whole alias.
        for (int n = 0; n < bpr.hosts.size(); ++n)
            if (bpr.hosts[n].section(':', 1, 1).toLongLong() == id.fieldByName("port").asInteger())
                server = TestDb::node(bpr, n);
        const DatabaseAlias admin = TestDb::admin(server);
        Query q("q");
        // SET STATEMENT ... FOR applies the time limit to this statement only, and a limit of 0
        // means none; row 500 sleeps for 5 seconds, so a stop arrives while rows are still being
        // read.
        q.setSql({"SET STATEMENT max_statement_time = " + limit + " FOR",
                  rows + "select seq, if(seq = 500, sleep(5), 0) as s from n"});
        std::thread stopper;
        if (!stop.isEmpty())
            stopper = std::thread([&] {
                QThread::msleep(1000);
                {
                    // root is created in an inner block so it is gone before removeDatabase, which
                    // expects no copy of the connection to be left in use.
                    QSqlDatabase root = TestDb::addConnection("stopper", admin);
                    QVERIFY(root.open());
                    QSqlQuery(root).exec(stop.arg(thread));
                }
                QSqlDatabase::removeDatabase("stopper");
            });
        int gotCode = 0;
        QString gotText;
        try {
            q.open();
        } catch (const DataError& e) {
            gotCode = e.code();
            gotText = e.text();
        }
        // Joined before any check, because a QCOMPARE that returns early would otherwise destroy a
        // joinable std::thread, which terminates the program.
        if (stopper.joinable())
            stopper.join();
        QCOMPARE(gotCode, code);
        QVERIFY2(gotText.contains(text, Qt::CaseInsensitive), qPrintable(gotText));
        QVERIFY(!q.isOpen());
        // None of the rows read before the error are kept.
        QCOMPARE(q.recordCount(), 0);
        // Only a lost link closes the shared connection; an error in the statement leaves the link
        // open.
        QCOMPARE(Connection::instance().isOpen(), !linkLost);
        // The same Query opens again, reconnecting where the link was lost, and reads all 1000
        // rows.
        q.setSql({rows + "select seq, 0 as s from n"});
        q.open();
        QCOMPARE(q.recordCount(), 1000);
        QCOMPARE(q.fieldAt(999, "seq").asInteger(), 1000);
    }

    void serverDownAtStartAndBack() {
        // Collects the errors reported while the test runs, so they can be counted.
        RecordingDialogs dialogs;
        const int port = Config::instance().bpr.port;
        const QString socket = Config::instance().bpr.socket;
        // The host list is emptied and the port and socket are pointed at nothing so no connection
        // can be made; the old values are kept to put back later.
        const QStringList hosts = std::exchange(Config::instance().bpr.hosts, {});
        Config::instance().bpr.port = 1;
        Config::instance().bpr.socket = "/nonexistent/mysqld.sock";
        // Creating the data module tries to connect and reports exactly one error.
        Tdm module;
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY(!Connection::instance().isOpen());
        // Each later use tries again and reports its own error.
        QVERIFY_THROWS_EXCEPTION(DataError, module.qcaripetugas->open());
        Config::instance().bpr.port = port;
        Config::instance().bpr.socket = socket;
        Config::instance().bpr.hosts = hosts;
        // With the config restored, the same query connects on its next open and reports no new
        // error.
        module.qcaripetugas->close();
        module.qcaripetugas->setParam(0, "nobody");
        module.qcaripetugas->open();
        QCOMPARE(module.qcaripetugas->recordCount(), 0);
        QCOMPARE(dialogs.errors().size(), 1);
    }
};

// QTEST_MAIN provides main, which creates the application object and runs every slot of TestData.
QTEST_MAIN(TestData)
#include "tst_data.moc"
