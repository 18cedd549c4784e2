/*
 * Chart of debet beside kredit grouped by "Cabang" over dm->qryadt, in a resizable frame. It
 * shares its dataset with the transaction analysis window, so done here closes it for that window
 * too.
 */
#include "analysis/ucharttab.h"

#include "data/uDm.h"
#include "widgets/drilldownchart.h"

#include <QLayout>

Tfrmcharttab* frmcharttab = nullptr;

Tfrmcharttab::Tfrmcharttab()
    : AnalysisWindow(QStringLiteral("frmcharttab"), QStringLiteral("Grafik Transaksi Cabang"),
                     true) {
    cxGrid1ChartView1 = new DrillDownChart(this);
    cxGrid1ChartView1->setObjectName("cxGrid1ChartView1");
    layout()->addWidget(cxGrid1ChartView1);
    cxGrid1ChartView1->setGroupField("Cabang", "CABANG");
    cxGrid1ChartView1->setCategoryField("jumlah");
    cxGrid1ChartView1->setSeries({"debet", "kredit"}, "Rp ,0");
    cxGrid1ChartView1->setValueAxisTitle("GRAFIK TRANSAKSI CABANG");
    cxGrid1ChartView1->setDataset(dm->qryadt);
}

void Tfrmcharttab::FormShow() {
    dm->qryadt->open();
}

void Tfrmcharttab::FormClose() {
    dm->qryadt->close();
}
