#include "daily/urekaptab.h"

#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/formats.h"
#include "core/guard.h"
#include "core/logincontext.h"
#include "daily/laporanharian.h"
#include "data/connection.h"
#include "data/uDm.h"
#include "reports/refill.h"
#include "widgets/commands.h"
#include "widgets/datasetmodel.h"

#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

Tfrmrekaptab* frmrekaptab = nullptr;

namespace {

// A currency amount: four decimal places, as exact text for the ledger's decimal columns.
QString currency(double amount) {
    return QString::number(amount, 'f', 4);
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

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setFixedHeight(44);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    cetak = addCommand(ToolBar1, "cetak", QStringLiteral("Cetak"), 16, [this] { cetakExecute(); });
    Post = addCommand(ToolBar1, "Post", QStringLiteral("Posting Transaksi"), 29,
                      [this] { PostExecute(); });
    Tutup = addCommand(ToolBar1, "Tutup", QStringLiteral("Tutup"), 19, [this] { TutupExecute(); });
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
    Query* rt = dm->qRT;
    rt->close();
    rt->prepare();
    // By name: the day occurs twice in each range condition.
    rt->setParam("p0", daily::dayKeyFromDateFormat());
    rt->setParam("p1", LoginContext::instance().branch());
    rt->open();
}

void Tfrmrekaptab::PostExecute() {
    if (!core::confirm(QStringLiteral("Yakin akan positng data transaksi Tabungan ?")))
        return;
    // Every line is written or none: a failure rolls back what the lines before it wrote.
    Connection& connection = Connection::instance();
    bool committed = false;
    try {
        connection.transaction(Connection::Length::Long);
        Query* rt = dm->qRT;
        rt->first();
        while (!rt->eof()) {
            const LoginContext& context = LoginContext::instance();
            Query* q = dm->qtran;
            q->close();
            q->prepare();
            q->setParam(0, context.branch());
            q->setParam(1, rt->fieldByName("kode").asString());
            q->setParam(2, QString(""));
            q->setParam(3, context.branch());
            q->setParam(4, QStringLiteral("HARIAN ") + context.branch());
            q->setParam(5, currency(rt->fieldByName("debet").asFloat()));
            // Like the debit: an amount with its decimals, whatever its size.
            q->setParam(6, currency(rt->fieldByName("kredit").asFloat()));
            q->setParam(7, 0);
            q->setParam(8, context.userId());
            q->setParam(9, QString(""));
            q->execSql();
            rt->next();
        }
        connection.commit();
        committed = true;
        core::message(QStringLiteral("Proses Posting Berhasil ...."));
        batalExecute();
    } catch (const DataError& e) {
        if (!committed)
            connection.rollback();
        // A conflict with another workstation is worth saying: the posting may simply be
        // run again.
        core::message(QStringLiteral("Proses Posting Gagal dilakukan ....") +
                      (e.code() == 1213 ? QStringLiteral("\n") + e.text() : QString()));
    } catch (...) {
        if (!committed)
            connection.rollback();
        core::message(QStringLiteral("Proses Posting Gagal dilakukan ...."));
    }
}

void Tfrmrekaptab::cetakExecute() {
    refill::empty(tbrt);
    refill::copyRows(tbrt, *dm->qRT, {"kode", "perkiraan", "debet", "kredit"});
    refill::show(tbrt, QStringLiteral("c:\\vidazuravu\\REKAPTAB.rpt"),
                 QStringLiteral("BPR KORVENA REKAP HARIAN TABUNGAN"));
}
