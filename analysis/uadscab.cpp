/*
 * Branch customer analysis over dm->qnomitab with twenty listed columns in a resizable frame. Each
 * show rereads the view for the login's working branch, and done closes the dataset.
 */
#include "analysis/uadscab.h"

#include "core/logincontext.h"
#include "data/uDm.h"
#include "widgets/groupinggrid.h"

#include <QLayout>

Tfrmadscab* frmadscab = nullptr;

Tfrmadscab::Tfrmadscab()
    : AnalysisWindow(QStringLiteral("frmadscab"), QStringLiteral("Analisa Data Nasabah - CABANG"),
                     true) {
    cxGrid1 = new GroupingGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    addGrid(cxGrid1, cxGrid1->saveToExcelAction);
    QList<GridColumn> columns;
    for (const char* field :
         {"rekening",  "cabang",       "nama",       "golongannasabah", "alamat",
          "sukubunga", "minimalbunga", "rekbb",      "rekadm",          "rekbunga",
          "rekpajak",  "SALDO",        "RENDAH",     "GOLONGAN",        "bunga",
          "adm",       "Pajak",        "saldoakhir", "saldo_akhir",     "produkid"})
        columns << GridColumn{field};
    cxGrid1->setDataset(dm->qnomitab, columns);
}

void Tfrmadscab::FormShow() {
    // Closing and preparing again before binding makes every show read with the branch current at
    // that moment; parameter 0 is the only one bound.
    dm->qnomitab->close();
    dm->qnomitab->prepare();
    dm->qnomitab->setParam(0, LoginContext::instance().branch());
    dm->qnomitab->open();
}

void Tfrmadscab::FormClose() {
    dm->qnomitab->close();
}
