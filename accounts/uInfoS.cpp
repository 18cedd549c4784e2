/*
 * Shows the working branch's stored balances summed per product in a grid bound to the shared
 * qrytmp1 query. The query is rebuilt and opened on each programmatic show and closed on every
 * close through reject, so the shared dataset is not left open for other windows.
 */
#include "accounts/uInfoS.h"

#include "core/guard.h"
#include "core/logincontext.h"
#include "data/uDm.h"

#include <QShowEvent>
#include <QVBoxLayout>

TfrmInfoS* frmInfoS = nullptr;

TfrmInfoS::TfrmInfoS(QWidget* parent) : QDialog(parent) {
    setObjectName("frmInfoS");
    setWindowTitle(QStringLiteral("Informasi Total Saldo"));
    resize(412, 366);
    cxGrid1 = new DatasetGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setDatasetModel(new DatasetModel(
        dm->qrytmp1,
        {{"produkid", QStringLiteral("PRODUK ID"), {}, Qt::AlignLeft, 140},
         {"Saldo", QStringLiteral("TOTAL  S A L D O"), "Rp ,0", Qt::AlignRight, 220}},
        cxGrid1));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1);
}

void TfrmInfoS::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window;
    // only a programmatic show reruns the query.
    if (!event->spontaneous())
        core::runCommand([this] { FormShow(); });
}

void TfrmInfoS::FormShow() {
    Query* q = dm->qrytmp1;
    q->close();
    q->clearSql();
    // "With rollup" appends one more row whose produkid is NULL and whose Saldo is the sum over
    // all products.
    q->addSql("select produkid, sum(saldo) as Saldo from tabungan where cabang=:cabang group by "
              "produkid with rollup");
    q->prepare();
    q->setParam(0, LoginContext::instance().branch());
    q->open();
}

void TfrmInfoS::FormClose() {
    dm->qrytmp1->close();
}

// Every way of closing the window comes here.
void TfrmInfoS::reject() {
    FormClose();
    QDialog::reject();
}
