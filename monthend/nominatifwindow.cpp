#include "monthend/nominatifwindow.h"

#include "core/guard.h"
#include "data/query.h"
#include "monthend/aplikasibunga.h"
#include "reports/refill.h"
#include "reports/stagingtables.h"
#include "widgets/commands.h"
#include "widgets/groupinggrid.h"

#include <QShowEvent>
#include <QVBoxLayout>

NominatifWindow::NominatifWindow(const QString& name, const QString& caption, Query* list,
                                 const QString& pajakHeader, const Report& report)
    : tbnomitab(QStringLiteral("nomitab.db")), m_list(list), m_report(report) {
    setObjectName(name);
    setWindowTitle(caption);
    resize(1000, 640);
    setWindowState(Qt::WindowMaximized);

    ToolBar1 = addCommandBar(this);
    Refresh = addCommand(ToolBar1, "Refresh", QStringLiteral("Refresh"), 27, commandkeys::reread,
                         [this] { RefreshExecute(); });
    Cetak = addCommand(ToolBar1, "Cetak", QStringLiteral("Cetak"), 16, commandkeys::print,
                       [this] { CetakExecute(); });

    cxGrid1 = new GroupingGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    addExcelCommand(ToolBar1, cxGrid1->saveToExcelAction);
    cxGrid1->setDataset(list, {{"rekening", "REKENING"},
                               {"cabang", "CABANG"},
                               {"nama", "NAMA"},
                               {"alamat", "ALAMAT"},
                               {"sukubunga", "SUKU BUNGA"},
                               {"SALDO"},
                               {"RENDAH", "SALDO TERENDAH"},
                               {"GOLONGAN"},
                               {"bunga", "BUNGA"},
                               {"adm"},
                               {"Pajak", pajakHeader},
                               {"saldo_akhir", "SALDO AKHIR"}});
    cxGrid1->setFooterSummaries(
        {{SummaryKind::Count, "rekening", "Jumlah Rekening : ,0", {}, "rekening"},
         {SummaryKind::Sum, "saldo_akhir", ",0", {}, "saldo_akhir"}});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(cxGrid1, 1);
}

void NominatifWindow::addTutup() {
    Tutup = addCommand(ToolBar1, "Tutup", QStringLiteral("Tutup"), 19, commandkeys::close,
                       [this] { TutupExecute(); });
}

void NominatifWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        core::runCommand([this] { RefreshExecute(); });
}

void NominatifWindow::RefreshExecute() {
    tbnomitab.createIfMissing(staging::nomitabFields());
    refill::empty(tbnomitab);
    m_month.clear();
    // The view computes the server's month: the same month before and after the read is the
    // list's (a read across midnight at a month's end is made again).
    QString before;
    do {
        before = monthend::serverMonth();
        m_list->close();
        m_list->prepare();
        setListParams(*m_list);
        m_list->open();
    } while (monthend::serverMonth() != before);
    m_month = before;
}

void NominatifWindow::setListParams(Query&) {
    // The consolidated list has no parameters.
}

void NominatifWindow::CetakExecute() {
    // The refresh leaves the table empty and open; a print since then (or one that failed
    // midway) has closed it or left rows in it, so the print starts from an empty table
    // rather than failing on the closed one or printing rows twice.
    refill::empty(tbnomitab);
    refill::copyRows(tbnomitab, *m_list,
                     {"Rekening",
                      "Saldo",
                      "Rendah",
                      "Nama",
                      "Adm",
                      "Pajak",
                      "Alamat",
                      "Sukubunga",
                      {"Saldoakhir", "saldo_akhir"},
                      "Bunga",
                      "Golongan",
                      "Produkid"});
    refill::show(tbnomitab, m_report.file, m_report.title);
}

void NominatifWindow::TutupExecute() {
    close();
}
