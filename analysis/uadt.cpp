/*
 * Transaction analysis over dm->qryadt with ten columns, captioned in capitals, with the branch
 * column 65 wide. Group rows sum, maximize and average debits and credits separately and count
 * transactions. The footer counts rows and totals saldo. The dataset opens on a program-driven
 * show and closes when the window is done.
 */
#include "analysis/uadt.h"

#include "data/uDm.h"
#include "widgets/groupinggrid.h"

#include <QLayout>

TfrmADT* frmADT = nullptr;

TfrmADT::TfrmADT()
    : AnalysisWindow(QStringLiteral("frmADT"), QStringLiteral("ANALISA DATA TRANSAKSI"), false) {
    cxGrid1 = new GroupingGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    addGrid(cxGrid1, cxGrid1->saveToExcelAction);
    cxGrid1->setDataset(dm->qryadt, {{"Cabang", "CABANG", {}, {}, 65},
                                     {"tanggal", "TANGGAL"},
                                     {"rekening", "REKENING"},
                                     {"sandi", "SANDI"},
                                     {"debet", "DEBET"},
                                     {"kredit", "KREDIT"},
                                     {"saldo", "SALDO"},
                                     {"SumberDana"},
                                     {"petugasid", "PETUGAS ID"},
                                     {"Otorisasi", "OTORISASI"}});
    // The captions pair "debet" with Penarikan and "kredit" with Penyetoran throughout the group
    // summaries.
    cxGrid1->setGroupSummaries({{SummaryKind::Sum, "debet", "Total Penarikan : Rp ,0"},
                                {SummaryKind::Sum, "kredit", "Total Penyetoran  : Rp ,0"},
                                {SummaryKind::Count, "rekening", "Jumlah Transaksi : ,0"},
                                {SummaryKind::Maximum, "debet", "MAX Penarikan : Rp ,0"},
                                {SummaryKind::Maximum, "kredit", "MAX Penyetoran : Rp ,0"},
                                {SummaryKind::Average, "debet", "AVG Penarikan : Rp ,0"},
                                {SummaryKind::Average, "kredit", "AVG Penyetoran : Rp ,0"}});
    // Each footer entry names its column last; the Cabang count carries no caption text.
    cxGrid1->setFooterSummaries(
        {{SummaryKind::Count, "rekening", {}, "JUMLAH TRANSAKSI", "rekening"},
         {SummaryKind::Sum, "saldo", {}, "TOTAL SALDO", "saldo"},
         {SummaryKind::Count, "Cabang", {}, {}, "Cabang"}});
}

void TfrmADT::FormShow() {
    dm->qryadt->open();
}

void TfrmADT::FormClose() {
    // qryadt is shared with the debit and credit chart, so done here also closes it under that
    // window if it is open.
    dm->qryadt->close();
}
