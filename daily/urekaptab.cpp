#include "daily/urekaptab.h"

#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/formats.h"
#include "core/guard.h"
#include "core/journal.h"
#include "core/logincontext.h"
#include "daily/laporanharian.h"
#include "data/connection.h"
#include "data/routines.h"
#include "data/uDm.h"
#include "reports/refill.h"
#include "widgets/commands.h"
#include "widgets/datasetmodel.h"

#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

Tfrmrekaptab* frmrekaptab = nullptr;

namespace {

// Failures whose text tells the user more than that the posting failed: nothing was written
// because another workstation was first, the recap changed, is of another branch or has a line
// without its account, the data was held, or the link was lost (and what became of it).
bool explained(const DataError& e) {
    return e.code() == routines::DayClaimed || e.code() == routines::RecapChanged ||
           e.code() == routines::NotTheSessionsBranch || e.code() == routines::DataInUse ||
           e.code() == routines::LineWithoutAccount || e.code() == 1213 ||
           Connection::isLinkLost(e.code());
}

// An amount in cents as exact decimal text.
QString decimalText(qint64 cents) {
    const qint64 whole = std::llabs(cents);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

Tfrmrekaptab::Tfrmrekaptab(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      tbrt("rekaptab.db") {
    setObjectName("frmrekaptab");
    setWindowTitle(QStringLiteral("Rekap Transaksi Harian"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(630, 390);

    ToolBar1 = addCommandBar(this);
    ToolBar1->setFixedHeight(44);
    cetak = addCommand(ToolBar1, "cetak", QStringLiteral("Cetak"), 16, commandkeys::print,
                       [this] { cetakExecute(); });
    Post = addCommand(ToolBar1, "Post", QStringLiteral("Posting Transaksi"), 29,
                      QKeySequence(Qt::ALT | Qt::Key_P), [this] { PostExecute(); });
    Tutup = addCommand(ToolBar1, "Tutup", QStringLiteral("Tutup"), 19, commandkeys::close,
                       [this] { TutupExecute(); });
    batal = new QAction(QStringLiteral("batal"), this);
    batal->setObjectName("batal");
    connect(batal, &QAction::triggered, this, core::guarded([this] { batalExecute(); }));

    // Widths in characters, as the recap line's fields give them. Where this workstation's
    // font makes them wider than the fixed window, the account name, shown in 39 characters
    // but never longer than 20, gives up the difference so that the amounts stay in view.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    QList<GridColumn> columns;
    int total = 0;
    for (const auto& [field, characters] : {std::pair{"cabang", 7},
                                            {"tujuan", 12},
                                            {"kode", 22},
                                            {"perkiraan", 39},
                                            {"debet", 12},
                                            {"kredit", 12}}) {
        columns << GridColumn{QString::fromLatin1(field), {}, {}, {}, characters * digit};
        total += characters * digit;
    }
    const int room = width() - 4 - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (total > room)
        columns[3].width -= total - room;
    DBGrid1 = new DatasetGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setDatasetModel(new DatasetModel(dm->qRT, columns, this));
    addExcelCommand(ToolBar1, DBGrid1->saveToExcelAction, Tutup);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(DBGrid1, 1);
}

void Tfrmrekaptab::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        core::runCommand([this] { batalExecute(); });
}

void Tfrmrekaptab::done(int result) {
    FormClose();
    QDialog::done(result);
}

void Tfrmrekaptab::FormClose() {
    core::runCommand([this] { tbrt.close(); });
}

void Tfrmrekaptab::TutupExecute() {
    close();
}

void Tfrmrekaptab::batalExecute() {
    core::DateSettings::useDayKeyFormat();
    m_branch.clear();
    m_day.clear();
    const QString branch = LoginContext::instance().branch();
    const QString day = daily::dayKeyFromDateFormat();
    Query* rt = dm->qRT;
    rt->close();
    rt->prepare();
    // By name: the day occurs twice in each range condition.
    rt->setParam("p0", day);
    rt->setParam("p1", branch);
    rt->open();
    m_branch = branch;
    m_day = day;
}

void Tfrmrekaptab::PostExecute() {
    if (!core::confirm(QStringLiteral("Yakin akan positng data transaksi Tabungan ?")))
        return;
    bool posted = false;
    try {
        posted = post(m_branch, m_day);
    } catch (const OutcomeUnknown& e) {
        // Neither posted nor failed: the user looks at the ledger before posting again.
        journal::error(QStringLiteral("Posting rekap cabang %1 tanggal %2 belum pasti: %3")
                           .arg(m_branch, m_day, e.text()),
                       e.code());
        core::message(e.text());
    } catch (const DataError& e) {
        journal::error(QStringLiteral("Posting rekap cabang %1 tanggal %2 gagal: %3")
                           .arg(m_branch, m_day, e.text()),
                       e.code());
        core::message(QStringLiteral("Proses Posting Gagal dilakukan ....") +
                      (explained(e) ? QStringLiteral("\n") + e.text() : QString()));
    } catch (...) {
        journal::error(
            QStringLiteral("Posting rekap cabang %1 tanggal %2 gagal").arg(m_branch, m_day));
        core::message(QStringLiteral("Proses Posting Gagal dilakukan ...."));
    }
    // The recap read again once posted; a failure of that reading is not one of the posting.
    if (posted)
        batalExecute();
}

// Posts the lines on the screen as the recap of `branch` and `day`, the day claimed in the
// same transaction: every line is written or none, and a day is posted again only when the
// user says so.
bool Tfrmrekaptab::post(const QString& branch, const QString& day) {
    Query* rt = dm->qRT;
    rt->checkOpen();
    Query* seen = dm->qposting;
    seen->close();
    seen->prepare();
    seen->setParam("cabang", branch);
    seen->setParam("hari", day);
    seen->open();
    QVariant runs;
    if (!seen->isEmpty()) {
        runs = seen->fieldByName("jalan").value();
        const QString question =
            QStringLiteral("Rekap transaksi cabang %1 tanggal %2 sudah diposting oleh %3 pukul %4 "
                           "(%5 baris). Yakin akan memposting lagi ?")
                .arg(branch, day, seen->fieldByName("petugasid").asString(),
                     seen->fieldByName("tanggal").asDateTime().toString(QStringLiteral("HH:mm")),
                     core::formatFloat(QStringLiteral(",0"),
                                       double(seen->fieldByName("baris").asInteger())));
        if (!core::confirm(question))
            return false;
    }

    // The totals of the lines on the screen, in cents. A line without its ledger account, or
    // an empty amount, stops the posting here.
    qint64 debet = 0;
    qint64 kredit = 0;
    for (int row = 0; row < rt->recordCount(); ++row) {
        if (rt->fieldAt(row, "kode").isNull())
            throw DataError(QStringLiteral("Rekap memuat baris tanpa kode perkiraan. Tidak ada "
                                           "yang ditulis."),
                            routines::LineWithoutAccount);
        debet += std::llround(rt->fieldAt(row, "debet").asFloat() * 100);
        kredit += std::llround(rt->fieldAt(row, "kredit").asFloat() * 100);
    }
    // The server computes the lines itself and writes them, with the day's claim, only when
    // they are the lines on the screen.
    routines::post(branch, day, runs, rt->recordCount(), decimalText(debet), decimalText(kredit));
    const QString userId = LoginContext::instance().userId();
    journal::notice(QStringLiteral("Posting rekap cabang %1 tanggal %2 selesai: %3 baris ke "
                                   "harian, oleh %4")
                        .arg(branch, day)
                        .arg(rt->recordCount())
                        .arg(userId));
    core::message(QStringLiteral("Proses Posting Berhasil ...."));
    return true;
}

void Tfrmrekaptab::cetakExecute() {
    refill::empty(tbrt);
    // With the branches of each line: the inter-office lines of one ledger account differ by
    // them alone.
    refill::copyRows(tbrt, *dm->qRT, {"cabang", "tujuan", "kode", "perkiraan", "debet", "kredit"});
    // The heading names the branch and day the rows were read for.
    refill::show(tbrt, QStringLiteral("c:\\vidazuravu\\REKAPTAB.rpt"),
                 QStringLiteral("BPR KORVENA REKAP HARIAN TABUNGAN"),
                 {{QStringLiteral("branch"), m_branch}, {QStringLiteral("date"), m_day}});
}
