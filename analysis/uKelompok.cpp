/*
 * Bank-wide customer analysis over dm->qrytab, shown in a fixed frame with eleven listed columns
 * in a grouping grid. Group rows show the sum, maximum, minimum and average of "saldo". A footer
 * counts accounts and summarizes saldo the same ways. The dataset opens on each program-driven
 * show and closes when the window is done.
 */
#include "analysis/uKelompok.h"

#include "data/uDm.h"
#include "widgets/groupinggrid.h"

#include <QLayout>

Tfrmkelompok* frmkelompok = nullptr;

Tfrmkelompok::Tfrmkelompok()
    : AnalysisWindow(QStringLiteral("frmkelompok"), QStringLiteral("Analisa Data Nasabah"), false) {
    cxGrid1 = new GroupingGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    addGrid(cxGrid1, cxGrid1->saveToExcelAction);
    QList<GridColumn> columns;
    for (const char* field :
         {"rekening", "cabang", "nama", "golongannasabah", "alamat", "sukubunga", "minimalbunga",
          "blokir", "produkid", "SALDO", "GOLONGAN"})
        columns << GridColumn{field};
    cxGrid1->setDataset(dm->qrytab, columns);
    // The trailing 0 is the position of the Sum entry in this list, so reordering the list changes
    // which summary orders the groups.
    cxGrid1->setGroupSummaries({{SummaryKind::Sum, "saldo", "Total Saldo : Rp ,0"},
                                {SummaryKind::Maximum, "saldo", "Saldo Terbesar : Rp ,0"},
                                {SummaryKind::Minimum, "saldo", "Saldo Terkecil : Rp ,0"},
                                {SummaryKind::Average, "saldo", "Saldo Rata-Rata : Rp ,0"}},
                               0); // groups ordered by their total balance
    cxGrid1->setFooterSummaries(
        {{SummaryKind::Count, "rekening", "Jumlah Rekening  : ,0", "Jumlah Rekening "},
         {SummaryKind::Sum, "saldo", "Total Saldo  : Rp ,0", "Total Saldo "},
         {SummaryKind::Maximum, "saldo", "Saldo Terbesar : Rp ,0", "Saldo Terbesar"},
         {SummaryKind::Minimum, "saldo", "Saldo Terkecil : Rp ,0"},
         {SummaryKind::Average, "saldo", "Saldo Rata-Rata : Rp ,0"}});
}

void Tfrmkelompok::FormShow() {
    dm->qrytab->open();
}

void Tfrmkelompok::FormClose() {
    // qrytab is also the dataset of the branch balance chart, so closing it here closes it under
    // that window too when both are open.
    dm->qrytab->close();
}
