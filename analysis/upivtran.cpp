/*
 * Shows the working branch's transactions from dm->qptran in a pivot table. The constructor lays
 * out the pivot's three groups of fields once and binds the grid to the query. FormShow reopens
 * the query with the login context's branch as its first parameter, and FormClose closes it again.
 */
#include "analysis/upivtran.h"

#include "core/logincontext.h"
#include "data/uDm.h"
#include "widgets/pivottable.h"

#include <QLayout>

Tfrmpivtran* frmpivtran = nullptr;

Tfrmpivtran::Tfrmpivtran()
    : AnalysisWindow(QStringLiteral("frmpivtran"), QStringLiteral("Pivot Transaksi"), true) {
    cxDBPivotGrid1 = new PivotTable(this);
    cxDBPivotGrid1->setObjectName("cxDBPivotGrid1");
    addGrid(cxDBPivotGrid1, cxDBPivotGrid1->saveToExcelAction);
    cxDBPivotGrid1->setFields({"cabang"}, {"rekening", "nama", "debet", "kredit", "saldo"},
                              {"tgl", "bln", "thn"});
    // One column per transaction would open at first: the accounts start closed.
    cxDBPivotGrid1->setFieldExpanded("rekening", false);
    cxDBPivotGrid1->setDataset(dm->qptran);
}

void Tfrmpivtran::FormShow() {
    // Closing first means each showing reads the rows again for the branch of whoever is logged in
    // now.
    dm->qptran->close();
    dm->qptran->prepare();
    dm->qptran->setParam(0, LoginContext::instance().branch());
    dm->qptran->open();
}

void Tfrmpivtran::FormClose() {
    dm->qptran->close();
}
