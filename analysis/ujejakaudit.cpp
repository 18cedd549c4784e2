/*
 * Audit trail window. The toolbar's two dates and the "Tampilkan" pick bind the parameters of
 * dm->qjejakaudit, and each read records the range and pick it used. Showing the window sets both
 * dates to today and reads, and changing the pick rereads at once. "Cetak" empties the local
 * jejak.db table, copies the rows last read into it and shows the report with the recorded range
 * and pick. Dates edited but not yet read therefore never reach the print. Done closes both the
 * query and the local table.
 */
#include "analysis/ujejakaudit.h"

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/guard.h"
#include "data/audit.h"
#include "data/uDm.h"
#include "reports/refill.h"
#include "reports/stagingtables.h"
#include "widgets/commands.h"
#include "widgets/datefield.h"
#include "widgets/groupinggrid.h"

#include <QLocale>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmJejakAudit* frmjejakaudit = nullptr;

namespace {

// What "Tampilkan" picks out: its caption and the action read (every one when empty).
struct Pick {
    const char* caption;
    QString action;
};
// The order here must match the combo box items, since both the read and the print index this
// array by the combo's current position.
const Pick picks[] = {{"Semua", QString()},
                      {"Otorisasi sendiri", audit::selfAuthorization},
                      {"Login ditolak", audit::loginRefused},
                      {"Tidak tersimpan", audit::notSaved}};

} // namespace

TfrmJejakAudit::TfrmJejakAudit() : tbjejak(QStringLiteral("jejak.db")) {
    setObjectName("frmjejakaudit");
    setWindowTitle(QStringLiteral("JEJAK AUDIT"));
    resize(1000, 640);
    setWindowState(Qt::WindowMaximized);

    ToolBar1 = addCommandBar(this);
    Label1 = new QLabel(QStringLiteral(" Tanggal "), ToolBar1);
    eddari = new DateField(ToolBar1);
    eddari->setObjectName("eddari");
    Label2 = new QLabel(QStringLiteral(" s/d "), ToolBar1);
    edsampai = new DateField(ToolBar1);
    edsampai->setObjectName("edsampai");
    // A date's width, not the toolbar's.
    for (DateField* field : {eddari, edsampai})
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                             field->sizeHint().height() + 12);
    Label3 = new QLabel(QStringLiteral("  Tampilkan "), ToolBar1);
    cbtampil = new QComboBox(ToolBar1);
    cbtampil->setObjectName("cbtampil");
    for (const Pick& pick : picks)
        cbtampil->addItem(QString::fromLatin1(pick.caption));
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label1, eddari, Label2, edsampai, Label3, cbtampil})
        ToolBar1->addWidget(control);
    ToolBar1->addSeparator();
    Refresh = addCommand(ToolBar1, "Refresh", QStringLiteral("Refresh"), 27, commandkeys::reread,
                         [this] { RefreshExecute(); });
    Cetak = addCommand(ToolBar1, "Cetak", QStringLiteral("Cetak"), 16, commandkeys::print,
                       [this] { CetakExecute(); });
    Tutup = addCommand(ToolBar1, "Tutup", QStringLiteral("Tutup"), 19, commandkeys::close,
                       [this] { TutupExecute(); });
    // Connected only after the items are added, so filling the box, which moves the current index
    // to 0, does not trigger a read during construction.
    connect(cbtampil, &QComboBox::currentIndexChanged, this,
            core::guarded([this] { cbtampilChange(); }));

    cxGrid1 = new GroupingGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setDataset(dm->qjejakaudit, {{"waktu", "WAKTU"},
                                          {"hari", "TANGGAL"},
                                          {"petugasid", "PETUGAS ID"},
                                          {"cabang", "CABANG", {}, {}, 65},
                                          {"workstation", "WORKSTATION"},
                                          {"aksi", "AKSI"},
                                          {"objek", "OBJEK"},
                                          {"rincian", "RINCIAN", {}, {}, 600}});
    cxGrid1->setGroupSummaries({{SummaryKind::Count, "id", "Jumlah : ,0"}});
    cxGrid1->setFooterSummaries({{SummaryKind::Count, "id", "Jumlah : ,0", {}, "waktu"}});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(cxGrid1, 1);
}

void TfrmJejakAudit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Both dates reset to today on every program-driven show, so a reopened window starts from
    // today's entries rather than the last range read.
    eddari->setDate(core::today());
    edsampai->setDate(core::today());
    core::runCommand([this] { RefreshExecute(); });
}

void TfrmJejakAudit::RefreshExecute() {
    const QDate dari = eddari->date();
    const QDate sampai = edsampai->date();
    // An invalid date returns before the query is touched, so the previous rows and the recorded
    // range and pick stay as they were.
    if (!dari.isValid() || !sampai.isValid()) {
        core::message(QStringLiteral("Isi kedua tanggal dengan tanggal yang benar ...."));
        return;
    }
    Query& q = *dm->qjejakaudit;
    q.close();
    q.prepare();
    // Dates are bound as ISO yyyy-MM-dd text.
    q.setParam("dari", dari.toString(Qt::ISODate));
    q.setParam("sampai", sampai.toString(Qt::ISODate));
    q.setParam("aksi", picks[cbtampil->currentIndex()].action);
    q.open();
    // Stored only after open returns, so CetakExecute labels the print with the range and pick of
    // the rows actually in the query.
    m_dari = dari;
    m_sampai = sampai;
    m_pick = cbtampil->currentIndex();
}

// The pick is part of the read, so that "Cetak" prints what it picked out.
void TfrmJejakAudit::cbtampilChange() {
    RefreshExecute();
}

void TfrmJejakAudit::CetakExecute() {
    // Prints the rows read last: their range and pick.
    Query& q = *dm->qjejakaudit;
    // The query must be open before the staging table is created or emptied.
    q.checkOpen();
    tbjejak.createIfMissing(staging::jejakFields());
    // Emptied before the copy, so each print holds only the current rows and nothing from an
    // earlier print.
    refill::empty(tbjejak);
    // Only these seven fields reach the report; "hari", shown in the grid, is not copied.
    refill::copyRows(tbjejak, q,
                     {"waktu", "petugasid", "cabang", "workstation", "aksi", "objek", "rincian"});
    refill::show(
        tbjejak, QStringLiteral("c:\\vidazuravu\\jejakaudit.rpt"),
        QStringLiteral("BPR KORVENA JEJAK AUDIT"),
        {{QStringLiteral("dari"), QLocale().toString(m_dari, QStringLiteral("d MMMM yyyy"))},
         {QStringLiteral("sampai"), QLocale().toString(m_sampai, QStringLiteral("d MMMM yyyy"))},
         {QStringLiteral("tampil"), QString::fromLatin1(picks[m_pick].caption)}});
}

void TfrmJejakAudit::TutupExecute() {
    close();
}

void TfrmJejakAudit::done(int result) {
    // Runs on every close path that reaches done, whether Tutup, the close box or Esc, and
    // releases both the query and the staging table before the dialog finishes.
    dm->qjejakaudit->close();
    tbjejak.close();
    QDialog::done(result);
}
