/*
 * Chart of saldo grouped by "cabang" over dm->qrytab, in a resizable frame. It opens the dataset
 * when shown and closes it when done. This is the same dataset the bank-wide customer analysis
 * reads.
 */
#include "analysis/uchartcab.h"

#include "data/uDm.h"
#include "widgets/drilldownchart.h"

#include <QLayout>

Tfrmchartcab* frmchartcab = nullptr;

Tfrmchartcab::Tfrmchartcab()
    : AnalysisWindow(QStringLiteral("frmchartcab"), QStringLiteral("Grafik Saldo Tabungan Cabang"),
                     true) {
    cxGrid1ChartView1 = new DrillDownChart(this);
    cxGrid1ChartView1->setObjectName("cxGrid1ChartView1");
    layout()->addWidget(cxGrid1ChartView1);
    cxGrid1ChartView1->setGroupField("cabang", "CABANG");
    cxGrid1ChartView1->setCategoryField("saldo");
    cxGrid1ChartView1->setSeries({"saldo"}, "Rp ,0");
    cxGrid1ChartView1->setValueAxisTitle("GRAFIK TRANSAKSI CABANG");
    cxGrid1ChartView1->setDataset(dm->qrytab);
}

void Tfrmchartcab::FormShow() {
    dm->qrytab->open();
}

void Tfrmchartcab::FormClose() {
    dm->qrytab->close();
}
