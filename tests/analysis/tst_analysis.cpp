/*
 * Drives the analysis windows, their grids, pivot and charts against a test database, and checks
 * what they show, filter, group, print and save to spreadsheet files. Helpers at the top insert
 * rows into nomi_fixture, trantab, pin and tabungan as SQL built with literal(). Other helpers
 * read texts back from item models, or compare a saved sheet cell by cell with a grid. The test
 * class builds the global data module and the seven windows once. Before each case it resets the
 * database and logs in; after each case it closes every window and fails if any error dialog was
 * recorded. Windows keep their grouping, sorting and pivot layout between showings, so cases that
 * change a layout undo it before they end.
 */
#include "analysis/uKelompok.h"
#include "analysis/uadscab.h"
#include "analysis/uadt.h"
#include "analysis/uchartcab.h"
#include "analysis/ucharttab.h"
#include "analysis/ujejakaudit.h"
#include "analysis/upivtran.h"
#include "core/formats.h"
#include "data/table.h"
#include "data/uDm.h"
#include "tests/support/fakes.h"
#include "tests/support/reportfakes.h"
#include "tests/support/testdb.h"
#include "tests/support/xlsxreading.h"
#include "widgets/datasetmodel.h"
#include "widgets/datefield.h"
#include "widgets/drilldownchart.h"
#include "widgets/editablegrid.h"
#include "widgets/groupinggrid.h"
#include "widgets/pivottable.h"
#include "widgets/recordpanelgrid.h"

#include <QAbstractAxis>
#include <QAction>
#include <QChart>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

// Turns a value into SQL text for the insert helpers. An invalid QVariant becomes NULL, a QString
// is wrapped in single quotes as it stands, and anything else is written by QVariant::toString, so
// QVariant(1000.5) goes in unquoted as a number.
QString literal(const QVariant& value) {
    if (!value.isValid())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QString)
        return '\'' + value.toString() + '\'';
    return value.toString();
}

// Stands in for the server's nominative view until its definition lands: the view's 21
// columns over a plain table that the cases fill.
void createNominativeView(TestDb& db) {
    // account() fills only some of these columns; the others stay NULL in every row the cases add.
    db.exec("CREATE TABLE nomi_fixture (rekening VARCHAR(30), cabang VARCHAR(10), "
            "nama VARCHAR(30), golongannasabah VARCHAR(3), alamat VARCHAR(100), "
            "sukubunga DOUBLE, minimalbunga INT, blokir VARCHAR(5), produkid VARCHAR(10), "
            "tanggal DATETIME, rekbb VARCHAR(20), rekadm VARCHAR(30), rekbunga VARCHAR(20), "
            "rekpajak VARCHAR(20), SALDO DOUBLE, RENDAH DOUBLE, GOLONGAN INT, bunga DOUBLE, "
            "adm DOUBLE, Pajak DOUBLE, saldoakhir DOUBLE)");
    // The view selects every column of nomi_fixture, so renaming that table makes every statement
    // over vnomitab fail; windowOverDatasetThatFailedToOpen relies on this.
    db.exec("CREATE OR REPLACE VIEW vnomitab AS SELECT * FROM nomi_fixture");
}

// Adds one nominative row. The balance goes into both SALDO and RENDAH, and bunga, adm and Pajak
// are zero. A QVariant() balance leaves SALDO and RENDAH NULL, while the row still counts as an
// account.
void account(TestDb& db, const QString& rekening, const QString& cabang, const QString& nama,
             const QVariant& saldo) {
    db.exec(QStringLiteral("INSERT INTO nomi_fixture (rekening, cabang, nama, SALDO, RENDAH, "
                           "bunga, adm, Pajak) VALUES (%1, %2, %3, %4, %4, 0, 0, 0)")
                .arg(literal(rekening), literal(cabang), literal(nama), literal(saldo)));
}

// Adds one trantab row. debet and kredit may be QVariant() to store NULL; saldo is always a
// number, and tanggal is passed as text for the server to parse.
void transaction(TestDb& db, const QString& cabang, const QString& tanggal, const QString& rekening,
                 const QString& sandi, const QVariant& debet, const QVariant& kredit,
                 double saldo) {
    db.exec(QStringLiteral("INSERT INTO trantab (Cabang, tanggal, rekening, sandi, debet, kredit, "
                           "saldo) VALUES (%1, %2, %3, %4, %5, %6, %7)")
                .arg(literal(cabang), literal(tanggal), literal(rekening), literal(sandi),
                     literal(debet), literal(kredit), literal(saldo)));
}

// An account with its customer, for the statements that join them.
void customer(TestDb& db, const QString& rekening, const QString& nama) {
    // The customer id is P followed by the account number, and the tabungan row takes its branch
    // from the first three characters of that number. For example, 1010001 gets pin P1010001 and
    // branch 101.
    db.exec(QStringLiteral("INSERT INTO pin (pinid, nama) VALUES ('P%1', %2)")
                .arg(rekening, literal(nama)));
    db.exec(QStringLiteral("INSERT INTO tabungan (rekening, Cabang, PinID) VALUES (%1, %2, 'P%3')")
                .arg(literal(rekening), literal(rekening.left(3)), rekening));
}

// Reads the column-0 text of each child of parent. Under grouping these are the group headings
// with their summaries; otherwise they are the first cells of the data rows.
QStringList titles(const QAbstractItemModel* model, const QModelIndex& parent = {}) {
    QStringList out;
    for (int i = 0; i < model->rowCount(parent); ++i)
        out << model->index(i, 0, parent).data().toString();
    return out;
}

// Same walk as titles, for any column. A NULL amount reads as an empty string, which the checks on
// debet expect.
QStringList cells(const QAbstractItemModel* model, int column, const QModelIndex& parent = {}) {
    QStringList out;
    for (int i = 0; i < model->rowCount(parent); ++i)
        out << model->index(i, column, parent).data().toString();
    return out;
}

// What an analysis window shows: grid rows (groups when grouped), pivot lines without the
// grand total, chart columns.
int shownLines(QWidget* window) {
    // A grouped grid counts only its top-level rows, so three branches give 3 whatever the number
    // of accounts; an empty grid gives 0.
    if (auto* grid = window->findChild<GroupingGrid*>())
        return grid->model()->rowCount();
    // The last label is the grand total line, which is left out of the count; a pivot showing only
    // that line gives 0.
    if (auto* pivot = window->findChild<PivotTable*>())
        return static_cast<int>(pivot->rowLabels().size()) - 1;
    // A window with neither a grid nor a pivot is taken to hold a DrillDownChart, and its category
    // count is the number of bars.
    return static_cast<int>(window->findChild<DrillDownChart*>()->categories().size());
}

// The number a grid's text shows, and how many decimals it shows.
std::pair<double, int> shownNumber(const QString& text) {
    // Uses the default locale, Indonesian from initTestCase, so ',' is the decimal point and '.'
    // groups thousands.
    const QLocale locale;
    // The position of the decimal point gives the shown decimals. "Rp 2.167" has no ',' and so 0
    // decimals. "1.000,55" has it at index 5 of 8 characters, so 8 - 5 - 1 = 2.
    const int point = text.indexOf(locale.decimalPoint());
    bool ok = false;
    // "Rp" and spaces are removed before parsing, so "Rp 2.167" reads as 2167. Text that still
    // fails to parse, such as a name, gives NaN, which the number branch rejects.
    const double value =
        locale.toDouble(QString(text).remove(QStringLiteral("Rp")).remove(' '), &ok);
    return {ok ? value : qQNaN(), point < 0 ? 0 : static_cast<int>(text.size() - point - 1)};
}

// The saved cell holds what the grid's text shows: a number that rounds to the shown figure
// (to the cent where cents show), a date of the shown day and time, or the text itself.
void compareCell(const ReadCell& cell, const QString& shown, const QString& where) {
    // An empty grid text must be saved as an empty cell, not as an empty string or a zero.
    if (shown.isEmpty()) {
        QVERIFY2(cell.type == "empty", qPrintable(where + ": " + cell.value.toString()));
        return;
    }
    const auto [number, decimals] = shownNumber(shown);
    if (cell.type == "number") {
        QVERIFY2(!qIsNaN(number), qPrintable(where + ": a number for the text " + shown));
        // Both sides are scaled by ten to the shown decimals and then rounded. A saved 2166.6667
        // shown as "Rp 2.167" gives 2167 on both sides; 1000.55 shown with two decimals gives
        // 100055.
        const double scale = std::pow(10.0, decimals);
        QVERIFY2(std::llround(cell.value.toDouble() * scale) == std::llround(number * scale),
                 qPrintable(where + QStringLiteral(": %1 saved, %2 shown")
                                        .arg(cell.value.toDouble(), 0, 'f', 4)
                                        .arg(shown)));
    } else if (cell.type == "date") {
        // The saved value is read as ISO text and formatted the way the grid formats date-times,
        // so day and time must match the shown text exactly.
        const QDateTime saved = QDateTime::fromString(cell.value.toString(), Qt::ISODate);
        QCOMPARE(core::dateTimeToStr(saved), shown);
    } else {
        // Anything else must be a text cell holding the grid's text unchanged, which is how
        // account numbers such as 0100001 keep their leading zero.
        QVERIFY2(cell.type == "text", qPrintable(where + ": " + cell.type));
        QCOMPARE(cell.value.toString(), shown);
    }
}

// A saved grid against the grid: the captions of the columns shown in their order, then every
// row as the grid has it (groups with all their rows, open or not) at its outline level, a
// group's heading and its summaries as numbers.
void compareWithGrid(const ReadSheet& sheet, GroupingGrid* grid,
                     const QList<SummaryItem>& summaries) {
    const QAbstractItemModel* model = grid->model();
    const QHeaderView* header = grid->view()->header();
    // Logical column indexes in visual order, with hidden ones skipped. A grouped column is hidden
    // and so absent from the sheet, and a moved column is expected where the header shows it.
    QList<int> shown;
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            shown << header->logicalIndex(visual);
    // Row 0 holds the shown captions, each bold.
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(sheet.cell(0, i).value.toString(),
                 model->headerData(shown[i], Qt::Horizontal).toString());
        QVERIFY(sheet.cell(0, i).bold);
    }
    // Panes are frozen at A2, keeping the caption row in view.
    QCOMPARE(sheet.freeze, QString("A2"));
    // row walks the sheet in step with the depth-first walk of the model, starting under the
    // captions; groups are walked whether open or closed.
    int row = 1;
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int level) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            const QString where = QStringLiteral("row %1").arg(row + 1);
            if (model->hasChildren(index)) {
                // "HEADER : value (summary, ...)": the heading, the group's rows, then its
                // footer with each summary under its field's column, several on one column
                // below each other.
                const QString title = index.data().toString();
                // The heading sits alone in the first shown column, bold and at the group's
                // outline level; every other shown cell of its row is empty.
                QVERIFY2(sheet.cell(row, 0).bold, qPrintable(where));
                QCOMPARE(sheet.levels.value(row), level);
                const QString heading = sheet.cell(row, 0).value.toString();
                for (int i = 1; i < shown.size(); ++i)
                    QVERIFY2(sheet.cell(row, i).value.toString().isEmpty(), qPrintable(where));
                ++row;
                // The group's children come next, one outline level deeper, and only then its
                // footer.
                walk(index, level + 1);
                // stacked counts the summaries already placed on each column, and each further
                // summary on a column goes one row lower. In the transaction grid, debet takes
                // Sum, MAX and AVG on three rows, while rekening takes only its count on the
                // first.
                QList<int> stacked(shown.size(), 0);
                QStringList texts;
                for (const SummaryItem& item : summaries) {
                    int at = -1;
                    // A summary's column is found by caption, ignoring letter case, so "saldo"
                    // matches SALDO. The last matching column wins, and a summary whose column is
                    // not shown fails the check.
                    for (int i = 0; i < shown.size(); ++i)
                        if (model->headerData(shown[i], Qt::Horizontal)
                                .toString()
                                .compare(item.field, Qt::CaseInsensitive) == 0)
                            at = i;
                    QVERIFY2(at >= 0, qPrintable(item.field));
                    const ReadCell cell = sheet.cell(row + stacked[at]++, at);
                    const QString place =
                        QStringLiteral("%1 under %2").arg(item.format, item.field);
                    QCOMPARE(cell.type, QString("number"));
                    QVERIFY2(cell.bold && !cell.format.isEmpty(), qPrintable(place));
                    // Each saved figure is formatted with the summary's own format, so together
                    // the texts rebuild the part of the group title inside the parentheses.
                    texts << core::formatFloat(item.format, cell.value.toDouble());
                }
                // The footer is as deep as the tallest stack. That is 3 for transactionSummaries,
                // where debet and kredit take three each, and 4 for customerSummaries, where all
                // four sit under saldo.
                const int footerRows =
                    summaries.isEmpty() ? 0 : *std::max_element(stacked.begin(), stacked.end());
                // Each footer row is at the group's level and holds numbers only in columns whose
                // stack reaches that far. With stacks of 3, 3 and 1, the first footer row has 3
                // numbers and the next two have 2 each.
                for (int r = row; r < row + footerRows; ++r) {
                    QCOMPARE(sheet.levels.value(r), level);
                    int filled = 0;
                    for (int i = 0; i < shown.size(); ++i)
                        filled += sheet.cell(r, i).type == "number";
                    QCOMPARE(filled,
                             static_cast<int>(std::count_if(stacked.begin(), stacked.end(),
                                                            [&](int n) { return n > r - row; })));
                }
                row += footerRows;
                // Heading plus summary texts must equal the grid's group title, e.g. "cabang :
                // 101" followed by " (Total Saldo : Rp 4.000, ...)".
                QCOMPARE(heading + (texts.isEmpty() ? QString() : " (" + texts.join(", ") + ")"),
                         title);
                continue;
            }
            // A data row: each shown cell is checked against the grid's text by compareCell, at
            // the current depth.
            for (int i = 0; i < shown.size(); ++i)
                compareCell(sheet.cell(row, i), model->index(r, shown[i], parent).data().toString(),
                            where + QStringLiteral(" column %1").arg(i + 1));
            QCOMPARE(sheet.levels.value(row), level);
            ++row;
        }
    };
    walk({}, 0);
    // The grid's footer follows the rows: bold totals, nothing else.
    const int footerRows = static_cast<int>(sheet.rows.size()) - row;
    QVERIFY(grid->footerTexts().isEmpty()
                ? footerRows == 0
                : footerRows >= 1 && footerRows <= grid->footerTexts().size());
    for (; row < sheet.rows.size(); ++row)
        for (const ReadCell& cell : sheet.rows[row])
            QVERIFY(cell.type == "empty" || (cell.type == "number" && cell.bold));
}

// Group summaries expected in the customer grids, in the order their texts appear in a group
// title; each names the field it sits under and the format its text uses.
const QList<SummaryItem> customerSummaries{
    {SummaryKind::Sum, "saldo", "Total Saldo : Rp ,0"},
    {SummaryKind::Maximum, "saldo", "Saldo Terbesar : Rp ,0"},
    {SummaryKind::Minimum, "saldo", "Saldo Terkecil : Rp ,0"},
    {SummaryKind::Average, "saldo", "Saldo Rata-Rata : Rp ,0"}};
// Summaries of the transaction grid: debet and kredit each take Sum, Maximum and Average, and
// rekening only a Count, so a saved group footer is three rows deep.
const QList<SummaryItem> transactionSummaries{
    {SummaryKind::Sum, "debet", "Total Penarikan : Rp ,0"},
    {SummaryKind::Sum, "kredit", "Total Penyetoran  : Rp ,0"},
    {SummaryKind::Count, "rekening", "Jumlah Transaksi : ,0"},
    {SummaryKind::Maximum, "debet", "MAX Penarikan : Rp ,0"},
    {SummaryKind::Maximum, "kredit", "MAX Penyetoran : Rp ,0"},
    {SummaryKind::Average, "debet", "AVG Penarikan : Rp ,0"},
    {SummaryKind::Average, "kredit", "AVG Penyetoran : Rp ,0"}};

} // namespace

// Each private slot is a case QtTest runs in declaration order, and each *_data slot supplies the
// rows for the case of the same name. fillBankWithCents, being a slot too, also runs on its own.
class TestAnalysis : public QObject {
    Q_OBJECT
  private:
    // Test database shared by every case and reset by init.
    std::unique_ptr<TestDb> db;
    // Records the error dialogs shown. cleanup fails a case that leaves any, so a case expecting
    // an error clears them itself.
    std::unique_ptr<RecordingDialogs> dialogs;
    // Login context whose cabang is the working branch the branch grid and the pivot read their
    // rows for.
    std::unique_ptr<FakeLoginContext> context;

  private slots:
    void initTestCase() {
        // Indonesian default locale: every expected text in the cases, such as "Rp 4.000" or
        // "1.000,55", relies on '.' grouping thousands and ',' marking decimals.
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        // The database and the nominative view are in place before the data module and the windows
        // are built.
        db = std::make_unique<TestDb>("analysis");
        createNominativeView(*db);
        dialogs = std::make_unique<RecordingDialogs>();
        context = std::make_unique<FakeLoginContext>();
        // Globals the windows work on. The data module is built before the windows, and
        // cleanupTestCase deletes the windows first and the module after them.
        dm = new Tdm;
        frmkelompok = new Tfrmkelompok;
        frmADT = new TfrmADT;
        frmcharttab = new Tfrmcharttab;
        frmchartcab = new Tfrmchartcab;
        frmadscab = new Tfrmadscab;
        frmpivtran = new Tfrmpivtran;
        frmjejakaudit = new TfrmJejakAudit;
    }
    void cleanupTestCase() {
        delete frmjejakaudit;
        delete frmpivtran;
        delete frmadscab;
        delete frmchartcab;
        delete frmcharttab;
        delete frmADT;
        delete frmkelompok;
        delete dm;
        context.reset();
        dialogs.reset();
        db.reset();
    }
    void init() {
        // Each case starts from a reset database, logged in as T01 at branch 101, with no dialogs
        // recorded.
        db->reset();
        fixture::serverLogin(*db, "T01", "101");
        dialogs->clear();
    }
    void cleanup() {
        // Closing a window closes its dataset, as layoutKeptBetweenShowings and
        // balanceChartPerBranch check, so the next case's showing reads its own rows.
        for (QWidget* window : QList<QWidget*>{frmkelompok, frmADT, frmcharttab, frmchartcab,
                                               frmadscab, frmpivtran, frmjejakaudit})
            window->close();
        // An error dialog the case did not clear fails it, after its windows are closed.
        QCOMPARE(dialogs->errors(), QStringList());
    }

    // The audit trail window reads the rows of its range of days, today when it opens, to
    // the last millisecond of the last day; "Tampilkan" picks out an action.
    void auditTrailRange_data() {
        QTest::addColumn<QString>("dari"); // empty: as the window opens
        QTest::addColumn<QString>("sampai");
        // Index set on cbtampil: 0 shows every action, while 1, 2 and 3 each keep one kind, as the
        // rows below show.
        QTest::addColumn<int>("pick");
        QTest::addColumn<QStringList>("rows");
        // The fixed day's rows in time order, each written as the texts of grid columns 2 and 5.
        // Both edges of the day count, from midnight through its last millisecond.
        const QStringList today{"T01 LOGIN DITOLAK", "T01 OTORISASI SENDIRI", "T02 OTORISASI",
                                "T02 TIDAK TERSIMPAN", "T02 LOGOUT"};
        QTest::newRow("today, as it opens") << ""
                                            << "" << 0 << today;
        QTest::newRow("today") << "2026-12-13"
                               << "2026-12-13" << 0 << today;
        QTest::newRow("yesterday and today")
            << "2026-12-12"
            << "2026-12-13" << 0 << (QStringList{"T01 LOGIN"} + today);
        QTest::newRow("tomorrow") << "2026-12-14"
                                  << "2026-12-14" << 0 << QStringList{"T02 LOGIN"};
        // A start after the end reads nothing; the dates are not swapped round.
        QTest::newRow("the range turned round") << "2026-12-14"
                                                << "2026-12-12" << 0 << QStringList{};
        QTest::newRow("self-authorizations") << ""
                                             << "" << 1 << QStringList{"T01 OTORISASI SENDIRI"};
        // A pick applied over a three-day range still keeps only its own action.
        QTest::newRow("refused logins") << "2026-12-12"
                                        << "2026-12-14" << 2 << QStringList{"T01 LOGIN DITOLAK"};
        QTest::newRow("saves settled as not saved")
            << ""
            << "" << 3 << QStringList{"T02 TIDAK TERSIMPAN"};
    }
    void auditTrailRange() {
        QFETCH(QString, dari);
        QFETCH(QString, sampai);
        QFETCH(int, pick);
        QFETCH(QStringList, rows);
        // FixedClock pins the current time, so the range the window opens with is a known day.
        FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        // One row lies a millisecond before the day and one at the very start of the next, so both
        // edges of the range are tested.
        db->exec("INSERT INTO jejakaudit (waktu, petugasid, cabang, aksi, objek) VALUES "
                 "('2026-12-12 23:59:59.999', 'T01', '101', 'LOGIN', 'Ani'), "
                 "('2026-12-13 00:00:00.000', 'T01', NULL, 'LOGIN DITOLAK', 'PASSWORD SALAH'), "
                 "('2026-12-13 08:00:00.000', 'T01', '101', 'OTORISASI SENDIRI', '7'), "
                 "('2026-12-13 09:00:00.000', 'T02', '201', 'OTORISASI', '8'), "
                 "('2026-12-13 09:30:00.000', 'T02', '201', 'TIDAK TERSIMPAN', NULL), "
                 "('2026-12-13 23:59:59.999', 'T02', '201', 'LOGOUT', 'Budi'), "
                 "('2026-12-14 00:00:00.000', 'T02', '201', 'LOGIN', 'Budi')");
        // The pick is reset before showing, so an earlier case cannot leave a filter on.
        frmjejakaudit->cbtampil->setCurrentIndex(0);
        frmjejakaudit->show();
        QCOMPARE(frmjejakaudit->eddari->date(), QDate(2026, 12, 13));
        QCOMPARE(frmjejakaudit->edsampai->date(), QDate(2026, 12, 13));
        // An empty dari keeps the range the window opened with and triggers no refresh.
        if (!dari.isEmpty()) {
            frmjejakaudit->eddari->setDate(QDate::fromString(dari, Qt::ISODate));
            frmjejakaudit->edsampai->setDate(QDate::fromString(sampai, Qt::ISODate));
            frmjejakaudit->Refresh->trigger();
        }
        // The pick is set after the range, on rows already read.
        frmjejakaudit->cbtampil->setCurrentIndex(pick);
        const QAbstractItemModel* model = frmjejakaudit->cxGrid1->model();
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 2).data().toString() + ' ' +
                         model->index(row, 5).data().toString();
        QCOMPARE(shown, rows);
    }

    // "Cetak" prints the rows read, of the range and the pick, through jejak.db, by day, headed
    // with the range and the pick.
    void auditTrailPrint_data() {
        QTest::addColumn<int>("pick");
        // Rows expected in jejak.db: one list per row of waktu, petugasid, cabang, workstation,
        // aksi, objek and rincian.
        QTest::addColumn<QList<QVariantList>>("staged");
        QTest::addColumn<QStringList>("printed");
        // waktu is staged to the second, without the inserted milliseconds. A NULL cabang or
        // rincian stays an invalid QVariant.
        const QVariantList refused{
            "2026-12-12 16:05:00", "T01",     QVariant(), "ws-1", "LOGIN DITOLAK",
            "PASSWORD SALAH",      QVariant()};
        const QVariantList self{"2026-12-13 08:00:00",
                                "T01",
                                "101",
                                "ws-1",
                                "OTORISASI SENDIRI",
                                "7",
                                "debet 1500.25; kredit 0; teller T01"};
        // Staged rows are in time order. The printed parts are only checked to be contained, in
        // any order.
        QTest::newRow("every action")
            << 0 << QList<QVariantList>{refused, self}
            << QStringList{"Tampilkan: Semua", "Tanggal 2026-12-12", "Tanggal 2026-12-13",
                           "OTORISASI SENDIRI", "LOGIN DITOLAK"};
        QTest::newRow("self-authorizations")
            << 1 << QList<QVariantList>{self}
            << QStringList{"Tampilkan: Otorisasi sendiri", "Tanggal 2026-12-13",
                           "OTORISASI SENDIRI"};
        QTest::newRow("refused logins")
            << 2 << QList<QVariantList>{refused}
            << QStringList{"Tampilkan: Login ditolak", "Tanggal 2026-12-12", "LOGIN DITOLAK"};
    }
    void auditTrailPrint() {
        QFETCH(int, pick);
        QFETCH(QList<QVariantList>, staged);
        QFETCH(QStringList, printed);
        FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        RecordingReportEngine engine;
        // Three rows on three consecutive days. The range used below covers only the first two, so
        // the third is never staged or printed.
        db->exec("INSERT INTO jejakaudit (waktu, petugasid, cabang, workstation, aksi, objek, "
                 "rincian) VALUES "
                 "('2026-12-12 16:05:00.250', 'T01', NULL, 'ws-1', 'LOGIN DITOLAK', "
                 "'PASSWORD SALAH', NULL), "
                 "('2026-12-13 08:00:00.000', 'T01', '101', 'ws-1', 'OTORISASI SENDIRI', '7', "
                 "'debet 1500.25; kredit 0; teller T01'), "
                 "('2026-12-14 00:00:00.000', 'T02', '201', 'ws-2', 'LOGIN', 'Budi', NULL)");
        frmjejakaudit->show();
        // Only the start moves back one day; the end stays on the day the window opened with.
        frmjejakaudit->eddari->setDate(QDate(2026, 12, 12));
        frmjejakaudit->Refresh->trigger();
        frmjejakaudit->cbtampil->setCurrentIndex(pick);
        // Cetak stages and prints with the pick applied.
        frmjejakaudit->Cetak->trigger();
        // The pick goes back to 0 so that the saved sheet below starts with the refused login
        // whatever the pick was, and later cases see every row.
        frmjejakaudit->cbtampil->setCurrentIndex(0);
        QCOMPARE(dialogs->errors(), QStringList());
        QCOMPARE(stagedRows("jejak.db", {"waktu", "petugasid", "cabang", "workstation", "aksi",
                                         "objek", "rincian"}),
                 staged);
        // The recording engine must have rendered exactly one report.
        QCOMPARE(engine.rendered.size(), 1);
        const QString text = engine.rendered.first();
        // Heading, range with month names and count caption are expected for every pick, besides
        // the pick's own parts.
        for (const QString& part :
             QStringList{"JEJAK AUDIT", "Tanggal 12 Desember 2026 s/d 13 Desember 2026",
                         "JUMLAH JEJAK AUDIT"} +
                 printed)
            QVERIFY2(text.contains(part), qPrintable(part + " not in:\n" + text));
        // "LOGIN DITOLAK" is printed only when the pick keeps refused logins.
        QCOMPARE(text.contains("LOGIN DITOLAK"), pick != 1);
        // Nothing printed as cut short: every time is whole.
        QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text));
        // Saved as a spreadsheet, the times are date-time cells, to the second.
        QTemporaryDir folder;
        // Saved into a temporary folder that is removed with folder.
        QVERIFY(frmjejakaudit->cxGrid1->saveToExcel(folder.filePath("jejak.xlsx")));
        const ReadSheet sheet = readWorkbook(folder.filePath("jejak.xlsx")).value(0);
        QCOMPARE(sheet.cell(0, 0).value.toString(), QString("WAKTU"));
        // The first data row is the earliest time, saved as a date cell that keeps its seconds.
        QCOMPARE(sheet.cell(1, 0).type, QString("date"));
        QVERIFY2(sheet.cell(1, 0).value.toString().startsWith("2026-12-12T16:05:00"),
                 qPrintable(sheet.cell(1, 0).value.toString()));
    }

    void customersGroupByBranch() {
        account(*db, "1010001", "101", "ANI", 1000);
        account(*db, "1010002", "101", "BUDI", 3000);
        account(*db, "1010003", "101", "CICI", QVariant()); // counted, no balance
        account(*db, "2010001", "201", "DEDI", 500);
        account(*db, "3010001", "301", "EKO", 2000);
        account(*db, "3010002", "301", "FITRI", 2000);
        account(*db, "3010003", "301", "GITA", 2500);
        frmkelompok->show();
        GroupingGrid* grid = frmkelompok->cxGrid1;
        // Showing the window opens dm->qrytab.
        QVERIFY(dm->qrytab->isOpen());
        // Grouping hides the cabang column and orders the groups by Total Saldo: 500, 4.000 and
        // 6.500. Averages skip NULL, so 101 gives (1000 + 3000) / 2 = 2.000; 301 gives 6500 / 3 =
        // 2.166,67, shown as 2.167.
        grid->groupBy("cabang");
        // Smallest total first, although the branch codes run the other way.
        QCOMPARE(titles(grid->model()),
                 QStringList({"cabang : 201 (Total Saldo : Rp 500, Saldo Terbesar : Rp 500, "
                              "Saldo Terkecil : Rp 500, Saldo Rata-Rata : Rp 500)",
                              "cabang : 101 (Total Saldo : Rp 4.000, Saldo Terbesar : Rp 3.000, "
                              "Saldo Terkecil : Rp 1.000, Saldo Rata-Rata : Rp 2.000)",
                              "cabang : 301 (Total Saldo : Rp 6.500, Saldo Terbesar : Rp 2.500, "
                              "Saldo Terkecil : Rp 2.000, Saldo Rata-Rata : Rp 2.167)"}));
        // Group row 1 is branch 101, whose children are its three accounts, CICI included.
        const QModelIndex branch101 = grid->model()->index(1, 0);
        QCOMPARE(cells(grid->model(), 0, branch101),
                 QStringList({"1010001", "1010002", "1010003"}));
        QVERIFY(grid->view()->isColumnHidden(1)); // the grouping column leaves the grid
        // The footer counts all 7 accounts but averages the 6 balances: 11000 / 6 = 1.833,33,
        // shown as 1.833. The smallest is DEDI's 500, since CICI's NULL is skipped.
        QCOMPARE(grid->footerTexts(),
                 QStringList({"Jumlah Rekening  : 7", "Total Saldo  : Rp 11.000",
                              "Saldo Terbesar : Rp 3.000", "Saldo Terkecil : Rp 500",
                              "Saldo Rata-Rata : Rp 1.833"}));

        // Sorting on the grouped field itself overrides the summary order, giving 301, 101, 201.
        grid->sortBy("cabang", Qt::DescendingOrder);
        QStringList order;
        for (const QString& title : titles(grid->model()))
            order << title.left(12);
        QCOMPARE(order, QStringList({"cabang : 301", "cabang : 101", "cabang : 201"}));
        // Ungrouping brings back the 7 flat rows and shows the cabang column again.
        grid->ungroup("cabang");
        QCOMPARE(grid->model()->rowCount(), 7);
        QVERIFY(!grid->view()->isColumnHidden(1));
    }

    void transactionsGroupByBranchThenCode() {
        transaction(*db, "101", "2024-03-01 09:00:00", "1010001", "01", 0, 1000, 1000);
        transaction(*db, "101", "2024-03-01 10:00:00", "1010002", "01", 0, 3000, 3000);
        transaction(*db, "101", "2024-03-02 09:00:00", "1010001", "02", 700, 0, 300);
        transaction(*db, "101", "2024-03-31 23:00:00", "1010001", "31", 0, 25, 325);
        transaction(*db, "101", "2024-03-31 23:00:00", "1010001", "41", 100, 0, 225);
        transaction(*db, "101", "2024-03-31 23:00:00", "1010001", "51", 5, 0, 220);
        transaction(*db, "201", "2024-03-01 09:00:00", "2010001", "01", 0, 5000, 5000);
        transaction(*db, "201", "2024-03-03 09:00:00", "2010001", "02", 2000, 0, 3000);
        // A NULL debet still counts as a transaction but is left out of debet sums, maxima and
        // averages.
        transaction(*db, "201", "2024-03-04 09:00:00", "2010001", "02", QVariant(), 0, 3000);
        frmADT->show();
        GroupingGrid* grid = frmADT->cxGrid1;
        grid->groupBy("Cabang");
        grid->groupBy("sandi");
        // groupFields lists the levels outermost first.
        QCOMPARE(grid->groupFields(), QStringList({"Cabang", "sandi"}));
        const QAbstractItemModel* model = grid->model();
        // Branch 101: debet 700 + 100 + 5 = 805 and kredit 1000 + 3000 + 25 = 4.025 over 6 rows,
        // so AVG is 134,17 shown 134 and 670,83 shown 671. Branch 201: the debet average is 2000 /
        // 2 = 1.000 over the two non-NULL debets, and kredit is 5000 / 3 = 1.666,67, shown 1.667.
        QCOMPARE(
            titles(model),
            QStringList({"CABANG : 101 (Total Penarikan : Rp 805, Total Penyetoran  : Rp 4.025, "
                         "Jumlah Transaksi : 6, MAX Penarikan : Rp 700, MAX Penyetoran : Rp 3.000, "
                         "AVG Penarikan : Rp 134, AVG Penyetoran : Rp 671)",
                         "CABANG : 201 (Total Penarikan : Rp 2.000, Total Penyetoran  : Rp 5.000, "
                         "Jumlah Transaksi : 3, MAX Penarikan : Rp 2.000, MAX Penyetoran : Rp "
                         "5.000, AVG Penarikan : Rp 1.000, AVG Penyetoran : Rp 1.667)"}));
        // Codes in their own order, not by a summary (02 withdrew the most, 01 the least);
        // month-end rows under 31, 41 and 51.
        const QModelIndex branch101 = model->index(0, 0);
        QStringList codes;
        for (const QString& title : titles(model, branch101))
            codes << title.left(10);
        QCOMPARE(codes, QStringList({"SANDI : 01", "SANDI : 02", "SANDI : 31", "SANDI : 41",
                                     "SANDI : 51"}));
        QCOMPARE(model->index(0, 0, branch101).data().toString(),
                 QString("SANDI : 01 (Total Penarikan : Rp 0, Total Penyetoran  : Rp 4.000, "
                         "Jumlah Transaksi : 2, MAX Penarikan : Rp 0, MAX Penyetoran : Rp 3.000, "
                         "AVG Penarikan : Rp 0, AVG Penyetoran : Rp 2.000)"));
        // An empty withdrawal is counted but has no amount.
        const QModelIndex withdrawals201 = model->index(1, 0, model->index(1, 0));
        QCOMPARE(withdrawals201.data().toString(),
                 QString("SANDI : 02 (Total Penarikan : Rp 2.000, Total Penyetoran  : Rp 0, "
                         "Jumlah Transaksi : 2, MAX Penarikan : Rp 2.000, MAX Penyetoran : Rp 0, "
                         "AVG Penarikan : Rp 2.000, AVG Penyetoran : Rp 0)"));
        // Column 4 of the model is debet: the 2000 row, then the NULL as an empty text.
        QCOMPARE(cells(model, 4, withdrawals201), QStringList({"2000", ""}));
        // The grid footer covers all 9 rows; the saldo total is 1000 + 3000 + 300 + 325 + 225 +
        // 220 + 5000 + 3000 + 3000 = 16.070.
        QCOMPARE(grid->footerTexts(),
                 QStringList({"JUMLAH TRANSAKSI : 9", "TOTAL SALDO : 16.070", "9"}));
    }

    void filterPerColumn_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rekening");
        // Text filters match a part of the value regardless of case, so "a00" finds 101A002.
        QTest::newRow("text, letter case ignored") << "rekening"
                                                   << "a00" << QStringList{"101A002"};
        QTest::newRow("code") << "sandi"
                              << "02" << QStringList{"101A002"};
        // Comparison operators parse the number with '.' as thousands separator, so ">= 1.500"
        // keeps the 1500 and 2000000 kredits.
        QTest::newRow("number at least") << "kredit"
                                         << ">= 1.500" << QStringList{"1010001", "2010001"};
        QTest::newRow("number above, with separators") << "kredit"
                                                       << "> 1.000.000" << QStringList{"2010001"};
        // "<1" keeps the two zero debets, but not 2010002, whose debet is NULL.
        QTest::newRow("empty amount never compares") << "debet"
                                                     << "<1" << QStringList{"1010001", "2010001"};
        // A bare number matches part of the shown text, so "70" finds the debet 700.
        QTest::newRow("number as shown") << "debet"
                                         << "70" << QStringList{"101A002"};
        QTest::newRow("nothing") << "rekening"
                                 << "ZZZ" << QStringList{};
        // Dates as users type them pick out the day, whatever form the grid shows.
        QTest::newRow("date, day first") << "tanggal"
                                         << "2/3/2024" << QStringList{"101A002"};
        QTest::newRow("date, dashes") << "tanggal"
                                      << "02-03-2024" << QStringList{"101A002"};
        // The ISO form keeps the three rows of that day, whatever their time.
        QTest::newRow("date as the server writes it")
            << "tanggal"
            << "2024-03-01" << QStringList{"1010001", "2010001", "2010002"};
        // February has no 31st, so nothing matches, and the filter field shows the unknown-date
        // tooltip.
        QTest::newRow("date, no such day") << "tanggal"
                                           << "31/02/2024" << QStringList{};
    }
    void filterPerColumn() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QStringList, rekening);
        transaction(*db, "101", "2024-03-01 09:00:00", "1010001", "01", 0, 1500, 1500);
        transaction(*db, "101", "2024-03-02 10:00:00", "101A002", "02", 700, 0, 800);
        transaction(*db, "201", "2024-03-01 11:00:00", "2010001", "01", 0, 2000000, 2000000);
        transaction(*db, "201", "2024-03-01 12:00:00", "2010002", "41", QVariant(), 0, 0);
        frmADT->show();
        GroupingGrid* grid = frmADT->cxGrid1;
        for (const QString& grouped : grid->groupFields()) // the grid keeps its layout
            grid->ungroup(grouped);
        // Column 2 of the ungrouped model is rekening, which the expected lists name.
        QVERIFY(!grid->isFiltered());
        grid->setFilter(field, text);
        QVERIFY(grid->isFiltered());
        QCOMPARE(cells(grid->model(), 2), rekening);
        // The first footer text counts the filtered rows only.
        QCOMPARE(grid->footerTexts().first(),
                 QString("JUMLAH TRANSAKSI : %1").arg(rekening.size()));
        // A date that is no day says so where it was typed.
        const QStringList tips = [grid] {
            QStringList out;
            // Tooltips of all line edits under the grid are gathered; exactly one must carry the
            // unknown-date text, and only for 31/02/2024.
            for (const QLineEdit* filter : grid->findChildren<QLineEdit*>())
                out << filter->toolTip();
            return out;
        }();
        QCOMPARE(tips.filter("bukan tanggal yang dikenali").size(), text == "31/02/2024" ? 1 : 0);
        // An empty filter text clears the filter and brings back all 4 rows.
        grid->setFilter(field, QString());
        QVERIFY(!grid->isFiltered());
        QCOMPARE(grid->model()->rowCount(), 4);
    }

    void gridAndDatasetShareTheCurrentRow() {
        transaction(*db, "101", "2024-03-01 09:00:00", "1010001", "01", 0, 1000, 1000);
        transaction(*db, "101", "2024-03-02 09:00:00", "1010002", "01", 0, 2000, 2000);
        transaction(*db, "201", "2024-03-03 09:00:00", "2010001", "01", 0, 3000, 3000);
        frmADT->show();
        GroupingGrid* grid = frmADT->cxGrid1;
        for (const QString& grouped : grid->groupFields())
            grid->ungroup(grouped);
        // Descending kredit puts 2010001 (3000) first and 1010001 (1000) last, so the dataset's
        // last row becomes the grid's first.
        grid->sortBy("kredit", Qt::DescendingOrder);
        QTreeView* view = grid->view();
        // A walk over the dataset (as a print makes) leaves the grid on its last row.
        for (dm->qryadt->first(); !dm->qryadt->eof(); dm->qryadt->next()) {
        }
        // Pending events are processed so the grid's current row reflects the walk before it is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(view->currentIndex().siblingAtColumn(2).data().toString(), QString("2010001"));
        QCOMPARE(view->currentIndex().row(), 0); // sorted first
        // Setting the grid's current row moves the dataset too: row 2 is 1010001, the smallest
        // kredit.
        view->setCurrentIndex(grid->model()->index(2, 0));
        QCOMPARE(dm->qryadt->fieldByName("rekening").asString(), QString("1010001"));
        // Inside a closed group the group row stands for the dataset's row.
        grid->groupBy("Cabang");
        dm->qryadt->first();
        QCoreApplication::processEvents();
        QVERIFY(view->currentIndex().data().toString().startsWith("CABANG : 101"));
        // Ungrouped again, since the window keeps its layout for later cases.
        grid->ungroup("Cabang");
    }

    void layoutKeptBetweenShowings() {
        account(*db, "1010001", "101", "ANI", 1000);
        account(*db, "1010002", "101", "BUDI", 3000);
        account(*db, "2010001", "201", "DEDI", 500);
        GroupingGrid* grid = frmkelompok->cxGrid1;
        QHeaderView* header = grid->view()->header();
        frmkelompok->show();
        grid->groupBy("cabang");
        grid->sortBy("nama", Qt::DescendingOrder);
        header->moveSection(header->visualIndex(2), 0); // nama first
        // Closing closes dm->qrytab and empties the model, while grouping, sort and column order
        // stay with the grid.
        frmkelompok->close();
        QVERIFY(!dm->qrytab->isOpen());
        QCOMPARE(grid->model()->rowCount(), 0);

        // Added while the window is closed, to show that the next showing reads the rows again.
        account(*db, "3010001", "301", "EKO", 9000);
        frmkelompok->show();
        QCOMPARE(grid->groupFields(), QStringList{"cabang"});
        QCOMPARE(grid->model()->rowCount(), 3); // read again: the new branch is there
        // Groups are ordered by total: 201 (500), 101 (4.000), 301 (9.000). Group row 1 is
        // therefore 101, with its names still in descending nama order.
        QCOMPARE(cells(grid->model(), 2, grid->model()->index(1, 0)), QStringList({"BUDI", "ANI"}));
        // Logical column 2, nama, is still shown first and still carries the descending sort
        // indicator.
        QCOMPARE(header->visualIndex(2), 0);
        QCOMPARE(header->sortIndicatorSection(), 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // The server refuses the statement at a later showing (a table gone, as a lost server
    // refuses every statement): the error box shows, the window stays up and empty, and shows
    // its rows again once the statement runs.
    void windowOverDatasetThatFailedToOpen_data() {
        // objectName of the window the case shows.
        QTest::addColumn<QString>("window");
        // The table renamed away so that the window's statement fails; nominative windows read
        // nomi_fixture through vnomitab.
        QTest::addColumn<QString>("table");
        QTest::newRow("customer grid, grouped") << "frmkelompok"
                                                << "nomi_fixture";
        QTest::newRow("branch customer grid, grouped") << "frmadscab"
                                                       << "nomi_fixture";
        QTest::newRow("transaction grid, grouped") << "frmADT"
                                                   << "trantab";
        QTest::newRow("pivot") << "frmpivtran"
                               << "trantab";
        QTest::newRow("balance chart") << "frmchartcab"
                                       << "nomi_fixture";
        QTest::newRow("transaction chart") << "frmcharttab"
                                           << "trantab";
    }
    void windowOverDatasetThatFailedToOpen() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        // One account with its customer and one transaction, all in branch 101, so every window
        // shows at least one line at first.
        account(*db, "1010001", "101", "ANI", 1000.5);
        customer(*db, "1010001", "ANI");
        transaction(*db, "101", "2024-03-01 09:00:00", "1010001", "01", 0, 1000.5, 1000.5);
        context->cabang = "101";
        QWidget* shown = nullptr;
        // The window is picked by its objectName.
        for (QWidget* candidate : QList<QWidget*>{frmkelompok, frmADT, frmcharttab, frmchartcab,
                                                  frmadscab, frmpivtran, frmjejakaudit})
            if (candidate->objectName() == window)
                shown = candidate;
        QVERIFY(shown);
        GroupingGrid* grid = shown->findChild<GroupingGrid*>();
        shown->show();
        // Grids are grouped so that the failing showing also has group rows to paint.
        if (grid)
            grid->groupBy("cabang");
        QVERIFY(shownLines(shown) > 0);
        // Closing makes the next show run the statement again.
        shown->close();

        // The table is named back right after the failing show, so only that one showing meets the
        // missing table.
        db->exec(QStringLiteral("RENAME TABLE %1 TO %1_gone").arg(table));
        shown->show();
        // Errors are counted before the table returns: exactly one dialog for the failed showing.
        const int errors = static_cast<int>(dialogs->errors().size());
        db->exec(QStringLiteral("RENAME TABLE %1_gone TO %1").arg(table));
        QCOMPARE(errors, 1);
        QVERIFY(shown->isVisible());
        QCOMPARE(shownLines(shown), 0);
        shown->grab(); // paints every part: rows, group rows, footer, chart
        // Footers over no rows may show zeros or nothing, but no nonzero digit.
        if (grid)
            QCOMPARE(grid->footerTexts().filter(QRegularExpression("[1-9]")), QStringList());

        // The expected dialog is cleared so cleanup's no-error check passes.
        dialogs->clear();
        shown->close();
        // A fresh show after the table returns reads the rows again.
        shown->show();
        QVERIFY(shownLines(shown) > 0);
        shown->grab();
        // Grouping is undone, as the window keeps it for later cases.
        if (grid)
            grid->ungroup(grid->groupFields().value(0));
    }

    // An amount column is at least as wide as its widest value, wherever that row stands.
    void amountColumnsFitTheirWidestValue() {
        // 240 rows come before the widest one, so the width must account for rows far below the
        // top.
        for (int i = 0; i < 240; ++i)
            transaction(*db, "101", "2024-03-01 09:00:00", "1010001", "01", 0, 10.5, 10.5 * i);
        // The last row carries the longest debet and a negative saldo of eleven whole digits.
        transaction(*db, "201", "2024-03-02 09:00:00", "2010001", "02", 3830975123.45, 0,
                    -12345678901.25);
        GroupingGrid grid;
        // A standalone grid over dm->qryadt with three columns, debet and saldo being columns 0
        // and 1.
        grid.setDataset(dm->qryadt, {{"debet", "DEBET"}, {"saldo", "SALDO"}, {"rekening"}});
        grid.resize(1280, 400);
        // The grid is attached before the dataset opens.
        dm->qryadt->open();
        const QAbstractItemModel* model = grid.model();
        const QFontMetrics metrics(grid.view()->font());
        for (int column : {0, 1}) {
            int widest = 0;
            for (int row = 0; row < model->rowCount(); ++row)
                widest = std::max(
                    widest, metrics.horizontalAdvance(model->index(row, column).data().toString()));
            // Each section must be strictly wider than its widest text, measured in the view's
            // font.
            QVERIFY2(grid.view()->header()->sectionSize(column) > widest,
                     qPrintable(model->headerData(column, Qt::Horizontal).toString()));
        }
        dm->qryadt->close();
    }

    void jumlahIsEmptyWhenAnAmountIs_data() {
        QTest::addColumn<QVariant>("debet");
        QTest::addColumn<QVariant>("kredit");
        // jumlah expected from qryadt: debet + kredit, or invalid where either amount is NULL.
        QTest::addColumn<QVariant>("jumlah");
        QTest::newRow("both") << QVariant(100) << QVariant(50) << QVariant(150.0);
        // In doubles, 0.1 + 0.2 is not exactly 0.3; QCOMPARE on doubles compares fuzzily, so the
        // sum still matches.
        QTest::newRow("cents") << QVariant(0.1) << QVariant(0.2) << QVariant(0.3);
        QTest::newRow("debet empty") << QVariant() << QVariant(50) << QVariant();
        QTest::newRow("kredit empty") << QVariant(100) << QVariant() << QVariant();
    }
    void jumlahIsEmptyWhenAnAmountIs() {
        QFETCH(QVariant, debet);
        QFETCH(QVariant, kredit);
        QFETCH(QVariant, jumlah);
        transaction(*db, "101", "2024-03-01 09:00:00", "1010001", "01", debet, kredit, 0);
        dm->qryadt->open();
        const Field field = dm->qryadt->fieldByName("jumlah");
        // The field is NULL exactly when either amount is.
        QCOMPARE(field.isNull(), !jumlah.isValid());
        if (jumlah.isValid())
            QCOMPARE(field.asFloat(), jumlah.toDouble());
        dm->qryadt->close();
    }

    void branchGridFollowsWorkingBranch_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("rekening");
        QTest::newRow("101") << "101" << QStringList{"1010001", "1010002"};
        QTest::newRow("201") << "201" << QStringList{"2010001"};
        QTest::newRow("without accounts") << "901" << QStringList{};
        // A branch text with quotes matches no account; it is taken whole as one branch value.
        QTest::newRow("a quote is a value") << "1' OR '1'='1" << QStringList{};
    }
    void branchGridFollowsWorkingBranch() {
        QFETCH(QString, branch);
        QFETCH(QStringList, rekening);
        account(*db, "1010001", "101", "ANI", 1000);
        account(*db, "1010002", "101", "BUDI", 3000);
        account(*db, "2010001", "201", "DEDI", 500);
        // The working branch is read when the window shows.
        context->cabang = branch;
        frmadscab->show();
        QCOMPARE(cells(frmadscab->cxGrid1->model(), 0), rekening);
        frmadscab->close();
        // Closing the window closes dm->qnomitab.
        QVERIFY(!dm->qnomitab->isOpen());
    }

    void pivotByDayMonthYear() {
        customer(*db, "1010001", "ANI");
        customer(*db, "1010002", "BUDI");
        transaction(*db, "101", "2024-03-05 09:00:00", "1010001", "01", 0, 1000, 1000);
        transaction(*db, "101", "2024-04-05 09:00:00", "1010001", "02", 200, 0, 800);
        transaction(*db, "101", "2024-04-05 10:00:00", "1010002", "01", 0, 700, 700);
        transaction(*db, "101", "2024-04-06 09:00:00", "1010002", "01", 0, 300, 1000);
        transaction(*db, "101", "2024-04-06 10:00:00", "1019999", "01", 0, 1, 1); // no account
        transaction(*db, "201", "2024-03-05 09:00:00", "1010001", "01", 0, 5, 5); // other branch
        context->cabang = "101";
        frmpivtran->show();
        PivotTable* pivot = frmpivtran->cxDBPivotGrid1;
        // The default data field counts rows.
        QCOMPARE(pivot->dataCaption(0), QString("Jumlah baris (cabang)"));
        // The row fields are tgl, bln and thn, outermost first, with subtotals for each
        // day-and-month and each day, then the grand total.
        const QStringList rows{"05 / 03 / 2024", "05 / 03 Total", "05 / 04 / 2024",
                               "05 / 04 Total",  "05 Total",      "06 / 04 / 2024",
                               "06 / 04 Total",  "06 Total",      "Total Keseluruhan"};
        QCOMPARE(pivot->rowLabels(), rows);
        // Only branch 101's two accounts with a customer become columns: 1019999 has no customer,
        // and the other row belongs to branch 201.
        QCOMPARE(pivot->columnLabels(), QStringList({"1010001", "1010002", "Total Keseluruhan"}));
        // Indexed [column][row]. 1010001 has one transaction on day 05 of each of two months, so
        // its "05 Total" is 2; the grand total column reaches 4.
        const QStringList perAccount[] = {{"1", "1", "1", "1", "2", "", "", "", "2"},
                                          {"", "", "1", "1", "1", "1", "1", "1", "2"},
                                          {"1", "1", "2", "2", "3", "1", "1", "1", "4"}};
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < rows.size(); ++row)
                QCOMPARE(pivot->valueText(row, column), perAccount[column][row]);

        // Opening an account shows its customer, then the amounts.
        pivot->toggleLine(false, 0);
        QCOMPARE(pivot->columnLabels().mid(0, 3),
                 QStringList({"1010001 / ANI / 0 / 1.000 / 1.000",
                              "1010001 / ANI / 0 / 1.000 Total", "1010001 / ANI / 0 Total"}));
        // Toggled closed again, so later cases start collapsed.
        pivot->toggleLine(false, 0);
    }

    void pivotFieldsMoveAndClose() {
        customer(*db, "1010001", "ANI");
        transaction(*db, "101", "2024-03-05 09:00:00", "1010001", "01", 0, 1000, 1000);
        transaction(*db, "101", "2024-04-05 09:00:00", "1010001", "02", 200, 0, 800);
        context->cabang = "101";
        frmpivtran->show();
        PivotTable* pivot = frmpivtran->cxDBPivotGrid1;
        // Month becomes the outer row field. Collapsing tgl hides thn below it, so lines read
        // month / day.
        pivot->moveField("bln", PivotTable::RowArea, 0);
        pivot->setFieldExpanded("tgl", false);
        QCOMPARE(pivot->rowLabels(),
                 QStringList({"03 / 05", "03 Total", "04 / 05", "04 Total", "Total Keseluruhan"}));
        // kredit joins the data area as a sum, after the row count.
        pivot->moveField("kredit", PivotTable::DataArea);
        QCOMPARE(pivot->dataCaption(1), QString("Total kredit"));
        QCOMPARE(pivot->valueText(4, 1, 1), QString("1.000"));
        // kredit has left the column area.
        QCOMPARE(pivot->fields(PivotTable::ColumnArea),
                 QStringList({"rekening", "nama", "debet", "saldo"}));
        // The areas stay for the next showing.
        frmpivtran->close();
        frmpivtran->show();
        // Area order and the collapsed tgl survive closing and showing again.
        QCOMPARE(pivot->fields(PivotTable::RowArea), QStringList({"bln", "tgl", "thn"}));
        QCOMPARE(pivot->rowLabels().first(), QString("03 / 05"));
        // The default data, column and row fields are restored, and tgl is expanded again for
        // later cases.
        pivot->setFields({"cabang"}, {"rekening", "nama", "debet", "kredit", "saldo"},
                         {"tgl", "bln", "thn"});
        pivot->setFieldExpanded("tgl", true);
    }

    void pivotOfBranchWithoutTransactions() {
        customer(*db, "1010001", "ANI");
        transaction(*db, "101", "2024-03-05 09:00:00", "1010001", "01", 0, 1000, 1000);
        // Working branch 301 has no transactions.
        context->cabang = "301";
        frmpivtran->show();
        // Only the grand total line is left, with an empty value rather than 0.
        QCOMPARE(frmpivtran->cxDBPivotGrid1->rowLabels(), QStringList{"Total Keseluruhan"});
        QCOMPARE(frmpivtran->cxDBPivotGrid1->valueText(0, 0), QString());
    }

    void transactionChartPerBranch() {
        transaction(*db, "101", "2024-03-01 09:00:00", "1010001", "01", 0, 1000, 1000);
        transaction(*db, "101", "2024-03-02 09:00:00", "1010001", "02", 700, 0, 300);
        transaction(*db, "201", "2024-03-01 09:00:00", "2010001", "01", 0, 5000, 5000);
        transaction(*db, "201", "2024-03-02 09:00:00", "2010001", "02", 1500, 0, 3500);
        transaction(*db, "201", "2024-03-03 09:00:00", "2010001", "02", QVariant(), 250, 3750);
        frmcharttab->show();
        DrillDownChart* chart = frmcharttab->cxGrid1ChartView1;
        QCOMPARE(chart->categories(), QStringList({"101", "201"})); // 301 has none
        // Series 0 sums debet and series 1 sums kredit per branch. 201's NULL debet is skipped,
        // and its kredit is 5000 + 250 = 5.250.
        QCOMPARE(chart->values(0), QList<double>({700, 1500}));
        QCOMPARE(chart->values(1), QList<double>({1000, 5250}));
        // hint(series, category) gives the field name and the formatted amount.
        QCOMPARE(chart->hint(1, 1), QString("kredit: Rp 5.250"));
        const QList<QAbstractAxis*> axes = chart->chart()->axes(Qt::Vertical);
        QCOMPARE(axes.size(), 1);
        QCOMPARE(axes.first()->titleText(), QString("GRAFIK TRANSAKSI CABANG"));

        // Drilling into 201 gives one category for each of its three transactions, with their
        // debet and kredit; the NULL debet plots as 0.
        chart->drillInto("201");
        QCOMPARE(chart->categories(), QStringList({"Rp 5.000", "Rp 1.500", ""}));
        QCOMPARE(chart->values(0), QList<double>({0, 1500, 0}));
        QCOMPARE(chart->values(1), QList<double>({5000, 0, 250}));
        // drillUp returns to the branch totals.
        chart->drillUp();
        QCOMPARE(chart->categories(), QStringList({"101", "201"}));
    }

    // The analysis window opens the transactions while the chart's window is hidden; the chart
    // shown afterwards, on the rows already open, groups them then.
    void transactionChartShownOnRowsAlreadyOpen() {
        transaction(*db, "101", "2024-03-01 09:00:00", "1010001", "01", 0, 1000.25, 1000.25);
        transaction(*db, "201", "2024-03-01 09:00:00", "2010001", "02", 0.5, 4.5, 4);
        frmADT->show();
        // frmADT opens dm->qryadt while the chart window is still hidden.
        QVERIFY(dm->qryadt->isOpen());
        DrillDownChart* chart = frmcharttab->cxGrid1ChartView1;
        // Nothing is grouped while the chart window is hidden.
        QCOMPARE(chart->categories(), QStringList());
        frmcharttab->show();
        QCOMPARE(chart->categories(), QStringList({"101", "201"}));
        // Amounts keep their cents.
        QCOMPARE(chart->values(0), QList<double>({0, 0.5}));
        QCOMPARE(chart->values(1), QList<double>({1000.25, 4.5}));
    }

    void balanceChartPerBranch() {
        account(*db, "1010001", "101", "ANI", 1000);
        account(*db, "2010001", "201", "DEDI", 500);
        account(*db, "2010002", "201", "EKO", 2500);
        frmchartcab->show();
        DrillDownChart* chart = frmchartcab->cxGrid1ChartView1;
        QCOMPARE(chart->categories(), QStringList({"101", "201"}));
        // 201's bar sums 500 + 2500 = 3000.
        QCOMPARE(chart->values(0), QList<double>({1000, 3000}));
        QCOMPARE(chart->chart()->axes(Qt::Vertical).first()->titleText(),
                 QString("GRAFIK TRANSAKSI CABANG"));
        chart->drillInto("201");
        // Drilling in gives one bar per account of 201, labelled with its formatted balance.
        QCOMPARE(chart->categories(), QStringList({"Rp 500", "Rp 2.500"}));
        QCOMPARE(chart->values(0), QList<double>({500, 2500}));
        frmchartcab->close();
        // Closing the window closes dm->qrytab.
        QVERIFY(!dm->qrytab->isOpen());
    }

    // Saving to Excel last: the sorts it leaves stay with the windows.
    // Accounts and transactions with cents, an account number with a leading zero.
    void fillBankWithCents() {
        // Five accounts with cents, including 0100001 in branch 010, whose number and branch both
        // start with zero.
        account(*db, "1010001", "101", "ANI", 1234567.89);
        account(*db, "1010002", "101", "BUDI", 3000.5);
        account(*db, "0100001", "010", "CICI", 250000.25);
        account(*db, "2010001", "201", "DEDI", 500.75);
        account(*db, "2010002", "201", "EKO", 98765432.1);
        // Six transactions, four in 101 and two filed under 201; 0100001's rows are the 201 ones.
        transaction(*db, "101", "2024-03-01 09:00:00", "1010001", "01", 0, 1000.55, 1000.55);
        transaction(*db, "101", "2024-03-01 00:00:00", "1010002", "01", 0, 3000.5, 3000.5);
        transaction(*db, "101", "2024-03-02 09:15:30", "1010001", "02", 700.25, 0, 300.3);
        transaction(*db, "101", "2024-03-31 23:00:00", "1010001", "31", 0, 25.1, 325.4);
        transaction(*db, "201", "2024-03-01 09:00:00", "0100001", "01", 0, 5000.99, 5000.99);
        transaction(*db, "201", "2024-03-03 09:00:00", "0100001", "02", 2000.01, 0, 3000.98);
    }

    // Each grid saved as it shows: the columns shown in their order, filtered, sorted and
    // grouped rows, cells typed.
    void savedAsShown_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("filterField");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<int>("rows"); // data rows expected
        // All five fixture accounts.
        QTest::newRow("customers") << "frmkelompok" << QStringList() << ""
                                   << ""
                                   << "" << 5;
        // SALDO > 1000 drops only DEDI's 500,75, leaving 4.
        QTest::newRow("customers filtered and sorted") << "frmkelompok" << QStringList() << "SALDO"
                                                       << "> 1000"
                                                       << "nama" << 4;
        QTest::newRow("customers grouped by branch") << "frmkelompok" << QStringList{"cabang"} << ""
                                                     << ""
                                                     << "" << 5;
        // Sorted on tanggal; the case moves DEBET first for this tag only.
        QTest::newRow("transactions, a column moved") << "frmADT" << QStringList() << ""
                                                      << ""
                                                      << "tanggal" << 6;
        // rekening containing 101 keeps the four 101 rows; 0100001 does not contain 101.
        QTest::newRow("transactions grouped by branch and code")
            << "frmADT" << QStringList{"Cabang", "sandi"} << "rekening"
            << "101"
            << "" << 4;
        // Working branch 101: ANI and BUDI.
        QTest::newRow("branch customers") << "frmadscab" << QStringList() << ""
                                          << ""
                                          << "" << 2;
    }
    void savedAsShown() {
        QFETCH(QString, window);
        QFETCH(QStringList, groups);
        QFETCH(QString, filterField);
        QFETCH(QString, filter);
        QFETCH(QString, sortField);
        QFETCH(int, rows);
        fillBankWithCents();
        // Working branch 101, the branch frmadscab's two rows come from.
        context->cabang = "101";
        QWidget* target = window == "frmkelompok" ? static_cast<QWidget*>(frmkelompok)
                          : window == "frmADT"    ? static_cast<QWidget*>(frmADT)
                                                  : static_cast<QWidget*>(frmadscab);
        target->show();
        GroupingGrid* grid = target->findChild<GroupingGrid*>();
        for (const QString& field : groups)
            grid->groupBy(field);
        if (!filterField.isEmpty())
            grid->setFilter(filterField, filter);
        if (!sortField.isEmpty())
            grid->sortBy(sortField, Qt::DescendingOrder);
        if (QTest::currentDataTag() == QString("transactions, a column moved"))
            grid->view()->header()->moveSection(4, 0); // DEBET first
        QTemporaryDir folder;
        const QString file = folder.filePath("grid.xlsx");
        QVERIFY(grid->saveToExcel(file));
        const QList<ReadSheet> book = readWorkbook(file);
        QCOMPARE(book.size(), 1);
        // The sheet is named after the window title, cut to 31 characters.
        QCOMPARE(book[0].title, target->windowTitle().left(31));
        compareWithGrid(book[0], grid,
                        window == "frmADT"
                            ? transactionSummaries
                            : (window == "frmkelompok" ? customerSummaries : QList<SummaryItem>()));
        // Data rows are the rows without a bold cell (groups and totals are bold).
        int dataRows = 0;
        // Row 0, the captions, is skipped.
        for (int i = 1; i < book[0].rows.size(); ++i)
            dataRows += std::none_of(book[0].rows[i].begin(), book[0].rows[i].end(),
                                     [](const ReadCell& cell) { return cell.bold; });
        QCOMPARE(dataRows, rows);
        // A grouped sheet must not set its outline summaries below the detail rows.
        QVERIFY(!book[0].summaryBelow || groups.isEmpty());
        // Only the file asked for: the temporary one is gone.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"grid.xlsx"});
        // Grouping, filter and the moved column are undone; the descending sort stays, which is
        // why the saving cases come last.
        for (const QString& field : groups)
            grid->ungroup(field);
        if (!filterField.isEmpty())
            grid->setFilter(filterField, QString());
        if (QTest::currentDataTag() == QString("transactions, a column moved"))
            grid->view()->header()->moveSection(0, 4);
    }

    // Amounts as numbers in the grid's display format, account numbers as texts that keep their
    // leading zero, dates as dates, the group totals to the cent of the fixture's figures.
    void savedCellsAreTyped() {
        fillBankWithCents();
        frmADT->show();
        GroupingGrid* grid = frmADT->cxGrid1;
        grid->groupBy("Cabang");
        QTemporaryDir folder;
        const QString file = folder.filePath("adt.xlsx");
        QVERIFY(grid->saveToExcel(file));
        const ReadSheet sheet = readWorkbook(file).value(0);
        grid->ungroup("Cabang");
        // Group 101 first (its value orders the groups), its four rows, its footer, then group
        // 201. The footer's totals sit under DEBET, KREDIT and REKENING, the sums first, summed
        // here from the fixture.
        QCOMPARE(sheet.cell(1, 0).value.toString(), QString("CABANG : 101"));
        // Sheet columns with Cabang hidden: 0 tanggal, 1 rekening, 2 sandi, 3 debet, 4 kredit, 5
        // saldo.
        const int rekening = 1, debet = 3, kredit = 4;
        QCOMPARE(sheet.cell(0, debet).value.toString(), QString("DEBET"));
        // Captions at row 0, heading at 1 and the four 101 rows at 2 to 5, so the footer starts at
        // 6.
        const int footer101 = 6;
        // 101's debets sum to 700,25, checked as 70025 cents.
        QCOMPARE(std::llround(sheet.cell(footer101, debet).value.toDouble() * 100), 70025LL);
        QCOMPARE(sheet.cell(footer101, debet).format, QString("\"Total Penarikan : Rp \"#,##0"));
        QCOMPARE(std::llround(sheet.cell(footer101, kredit).value.toDouble() * 100),
                 std::llround((1000.55 + 3000.5 + 25.1) * 100));
        // Four 101 transactions counted under rekening.
        QCOMPARE(sheet.cell(footer101, rekening).value.toDouble(), 4.0);
        QCOMPARE(sheet.cell(footer101, rekening).format, QString("\"Jumlah Transaksi : \"#,##0"));
        // MAX sits one row down and AVG two rows down under debet and kredit. rekening has only
        // its count, so its third footer row is empty.
        QCOMPARE(sheet.cell(footer101 + 1, debet).format, QString("\"MAX Penarikan : Rp \"#,##0"));
        QVERIFY(sheet.cell(footer101 + 2, kredit).format.startsWith("\"AVG Penyetoran : Rp \""));
        QCOMPARE(sheet.cell(footer101 + 2, rekening).type, QString("empty"));
        // Wide enough to show the totals' texts whole.
        QVERIFY(sheet.widths.value(debet) > QString("Total Penarikan : Rp 9.999.999").size());
        const ReadSheet& s = sheet;
        // Group 201's heading follows the three footer rows, at 9; its two rows make its sum row
        // 12.
        const int group201 = footer101 + 3;
        QCOMPARE(s.cell(group201, 0).value.toString(), QString("CABANG : 201"));
        // 201's debets sum to 2000,01, checked as 200001 cents.
        QCOMPARE(std::llround(s.cell(group201 + 3, debet).value.toDouble() * 100), 200001LL);
        // The account with a leading zero, as text; its amounts as numbers; its date a date.
        int zeroRow = -1;
        // The row of 0100001 is searched for below group 201's heading.
        for (int r = group201 + 1; r < s.rows.size(); ++r)
            if (s.cell(r, 1).value.toString() == "0100001")
                zeroRow = r;
        QVERIFY(zeroRow > 0);
        QCOMPARE(s.cell(zeroRow, 1).type, QString("text"));
        QCOMPARE(s.cell(zeroRow, 0).type, QString("date"));
        QCOMPARE(s.cell(0, 4).value.toString(), QString("KREDIT"));
        QCOMPARE(s.cell(zeroRow, 3).type, QString("number"));
        QVERIFY(s.cell(zeroRow, 2).type == "text"); // sandi "01" keeps its zero
        QCOMPARE(s.cell(zeroRow, 2).value.toString().left(1), QString("0"));
        // The footer: count of transactions under REKENING, the balances' sum under SALDO.
        const int footer = static_cast<int>(s.rows.size()) - 1;
        QVERIFY(s.cell(footer, 1).bold);
        QCOMPARE(s.cell(footer, 1).value.toDouble(), 6.0);
        QCOMPARE(std::llround(s.cell(footer, 5).value.toDouble() * 100),
                 std::llround((1000.55 + 3000.5 + 300.3 + 325.4 + 5000.99 + 3000.98) * 100));
    }

    // The grids of the other windows: a dataset grid (the card's statement), a record panel
    // grid (the customer search) and the editable product table, each saved as it shows.
    void otherGridsSavedAsShown_data() {
        QTest::addColumn<QString>("grid");
        QTest::newRow("dataset grid, a column moved") << "dataset";
        QTest::newRow("record panels") << "panels";
        QTest::newRow("editable table") << "table";
    }
    void otherGridsSavedAsShown() {
        QFETCH(QString, grid);
        // A query of two constant rows: the first has a leading zero and a time, the second a
        // negative amount.
        Query rows("excelrows");
        rows.setSql({"select '0101001' as rekening, 1234567.89 as saldo, "
                     "cast('2024-03-01 09:15:30' as datetime) as tanggal union all "
                     "select '1010002', -2500.5, cast('2024-03-02' as datetime)"});
        rows.open();
        db->exec("INSERT INTO protab (ProdukID, NamaProduk, SukuBunga, Adm) VALUES "
                 "('01', 'TABUNGAN UMUM', 4.5, 2500.75), ('02', 'SIMPEL', 0.125, 0)");
        Table products("excelprotab", "protab");
        QTemporaryDir folder;
        const QString file = folder.filePath("grid.xlsx");
        std::unique_ptr<QTableView> view;
        std::unique_ptr<RecordPanelGrid> panels;
        if (grid == "dataset") {
            auto* datasetGrid = new DatasetGrid;
            view.reset(datasetGrid);
            datasetGrid->setDatasetModel(new DatasetModel(
                &rows, {{"rekening", "REKENING"}, {"saldo", "SALDO", "Rp ,0"}, {"tanggal"}},
                datasetGrid));
            // tanggal is moved first, so rekening is saved in column 1.
            datasetGrid->horizontalHeader()->moveSection(2, 0);
            QVERIFY(datasetGrid->saveToExcel(file));
        } else if (grid == "table") {
            auto* table =
                new EditableGrid(&products, {{"NamaProduk"}, {"ProdukID"}, {"SukuBunga"}, {"Adm"}});
            view.reset(table);
            // The products table is opened after the grid is built over it.
            products.open();
            QVERIFY(table->saveToExcel(file));
        } else {
            panels = std::make_unique<RecordPanelGrid>();
            // Two panel lines: Rekening and Tanggal, then a large SALDO.
            panels->setPanel(QIcon(), "Kartu",
                             {{{"Rekening", "rekening"}, {"Tanggal", "tanggal"}},
                              {{"SALDO", "saldo", PanelField::Style::Large, true}}});
            panels->setDataset(&rows);
            QVERIFY(panels->saveToExcel(file));
        }
        const ReadSheet sheet = readWorkbook(file).value(0);
        QStringList captions;
        for (const ReadCell& cell : sheet.rows.value(0))
            captions << cell.value.toString();
        // Panels save one column per field in panel order, a caption row, and the two dataset
        // rows.
        if (panels) {
            QCOMPARE(captions, QStringList({"Rekening", "Tanggal", "SALDO"}));
            QCOMPARE(sheet.rows.size(), 3);
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c)
                    compareCell(
                        sheet.cell(r + 1, c),
                        panels->valueText(r, QStringList{"rekening", "tanggal", "saldo"}[c]),
                        QStringLiteral("row %1").arg(r + 1));
        } else {
            const QHeaderView* header = view->horizontalHeader();
            QStringList shown;
            QList<int> logical;
            // Other grids save the captions of shown columns in visual order, then each model row,
            // compared cell by cell.
            for (int visual = 0; visual < header->count(); ++visual)
                if (!header->isSectionHidden(header->logicalIndex(visual))) {
                    logical << header->logicalIndex(visual);
                    shown << view->model()->headerData(logical.last(), Qt::Horizontal).toString();
                }
            QCOMPARE(captions, shown);
            QCOMPARE(sheet.rows.size(), view->model()->rowCount() + 1);
            for (int r = 0; r < view->model()->rowCount(); ++r)
                for (int c = 0; c < logical.size(); ++c)
                    compareCell(sheet.cell(r + 1, c),
                                view->model()->index(r, logical[c]).data().toString(),
                                QStringLiteral("row %1 column %2").arg(r + 1).arg(c + 1));
        }
        // The account number keeps its leading zero, as text.
        if (grid != "table")
            QCOMPARE(sheet.cell(1, grid == "dataset" ? 1 : 0).value.toString(), QString("0101001"));
    }

    void emptyGridSavesItsCaptions() {
        // With no accounts the grid has no rows.
        frmkelompok->show();
        QTemporaryDir folder;
        const QString file = folder.filePath("kosong.xlsx");
        QVERIFY(frmkelompok->cxGrid1->saveToExcel(file));
        const ReadSheet sheet = readWorkbook(file).value(0);
        // The captions, then the footer's totals over no rows: the count under rekening, the
        // balance total under SALDO (the largest, smallest and average of no rows are none).
        QCOMPARE(sheet.rows.size(), 2);
        compareWithGrid(sheet, frmkelompok->cxGrid1, customerSummaries);
        // Returns the footer cell under the given caption, or an empty ReadCell when no caption
        // matches.
        auto under = [&](const QString& caption) {
            for (int c = 0; c < sheet.rows[0].size(); ++c)
                if (sheet.cell(0, c).value.toString() == caption)
                    return sheet.cell(1, c);
            return ReadCell();
        };
        QCOMPARE(under("rekening").type, QString("number"));
        QCOMPARE(under("rekening").value.toDouble(), 0.0);
        // The footer count over no rows is saved as a number with its caption in the format.
        QCOMPARE(under("rekening").format, QString("\"Jumlah Rekening  : \"#,##0"));
        QCOMPARE(under("SALDO").value.toDouble(), 0.0);
        QCOMPARE(under("SALDO").format, QString("\"Total Saldo  : Rp \"#,##0"));
    }

    // A save the user cancels leaves no file, and an older file of that name as it was.
    void cancelledSaveLeavesNoFile_data() {
        QTest::addColumn<bool>("older");
        QTest::addColumn<int>("cancelAt"); // the progress call that cancels
        // Returning false from the progress call cancels. With cancelAt 1, the first call tests 1
        // < 1 and cancels; with 2, the first continues and the second cancels.
        QTest::newRow("new file, cancelled at once") << false << 1;
        QTest::newRow("new file, cancelled at the end") << false << 2;
        QTest::newRow("older file kept") << true << 1;
    }
    void cancelledSaveLeavesNoFile() {
        QFETCH(bool, older);
        QFETCH(int, cancelAt);
        // Enough rows that the progress is asked on the way, not only at the end.
        for (int i = 0; i < 5000; ++i)
            transaction(*db, "101", "2024-03-01 09:00:00",
                        QString("101%1").arg(i, 4, 10, QChar('0')), "01", 0, 1000.5 + i,
                        1000.5 + i);
        frmADT->show();
        QTemporaryDir folder;
        const QString file = folder.filePath("adt.xlsx");
        // An older file under the same name, to be kept as it was.
        if (older) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older");
        }
        int calls = 0;
        // A cancelled save reports failure.
        QVERIFY(!frmADT->cxGrid1->saveToExcel(file,
                                              [&](qint64, qint64) { return ++calls < cancelAt; }));
        // No progress call follows the one that cancelled.
        QCOMPARE(calls, cancelAt);
        // Hidden files are listed too, so a leftover temporary file would show; only the older
        // file, if any, may remain.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 older ? QStringList{"adt.xlsx"} : QStringList());
        if (older) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("older"));
        }
    }

    // The pivot as it shows: each line's values down the side, its cells as numbers.
    void pivotSavedAsShown() {
        customer(*db, "1010001", "ANI");
        customer(*db, "1010002", "BUDI");
        transaction(*db, "101", "2024-03-05 09:00:00", "1010001", "01", 0, 1000.25, 1000.25);
        transaction(*db, "101", "2024-04-05 09:00:00", "1010001", "02", 200.5, 0, 799.75);
        transaction(*db, "101", "2024-04-06 10:00:00", "1010002", "01", 0, 700.1, 700.1);
        context->cabang = "101";
        frmpivtran->show();
        PivotTable* pivot = frmpivtran->cxDBPivotGrid1;
        // kredit becomes data field 0, ahead of the count, so some values carry cents.
        pivot->moveField("kredit", PivotTable::DataArea, 0); // amounts with cents
        QTemporaryDir folder;
        const QString file = folder.filePath("pivot.xlsx");
        QVERIFY(pivot->saveToExcel(file));
        const ReadSheet sheet = readWorkbook(file).value(0);
        const QStringList rows = pivot->rowLabels();
        const QStringList columns = pivot->columnLabels();
        // Two data fields: a column of each under every column line, after the three row fields.
        for (int c = 0; c < columns.size(); ++c)
            for (int f = 0; f < 2; ++f)
                QCOMPARE(sheet.cell(0, 3 + c * 2 + f).value.toString(),
                         columns[c] + " - " + pivot->dataCaption(f));
        // One sheet row per pivot line, under the header row.
        QCOMPARE(sheet.rows.size(), 1 + rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            QStringList labels;
            // A line's label is its non-empty cells in the three row-field columns, joined with "
            // / ".
            for (int level = 0; level < 3; ++level)
                if (!sheet.cell(1 + r, level).value.toString().isEmpty())
                    labels << sheet.cell(1 + r, level).value.toString();
            QCOMPARE(labels.join(" / "), rows[r]);
            for (int c = 0; c < columns.size(); ++c)
                for (int f = 0; f < 2; ++f) {
                    const ReadCell cell = sheet.cell(1 + r, 3 + c * 2 + f);
                    compareCell(cell, pivot->valueText(r, c, f), QStringLiteral("line %1").arg(r));
                    // A whole amount without the decimal point a spreadsheet would show.
                    const double cents = std::round(cell.value.toDouble() * 100);
                    if (cell.type == "number")
                        QCOMPARE(cell.format, std::fmod(cents, 100.0) == 0 ? QString("#,##0")
                                                                           : QString("#,##0.##"));
                }
        }
        // kredit goes back to the column area for later cases.
        pivot->moveField("kredit", PivotTable::ColumnArea);
    }
};

QTEST_MAIN(TestAnalysis)
#include "tst_analysis.moc"
