/*
 * Builds the Form 5 savings summaries. A statement over vnomitab, grouped by account group, owner
 * group and interest rate, runs in the shared scratch dataset qrytmp1. Its rows are copied into
 * the local table the caller owns, and the report engine shows them. Both print commands go
 * through printSummary, which empties the table, runs the given opening step, then copies and
 * shows.
 */
#include "monthend/form5.h"

#include "core/logincontext.h"
#include "data/uDm.h"
#include "reports/refill.h"
#include "reports/reportengine.h"

namespace monthend {

namespace {

void openSummary(const QString& line) {
    Query& q = *dm->qrytmp1;
    q.close();
    q.clearSql();
    q.addSql(line);
    q.prepare();
}

// Every Form 5 preview carries the bank-wide title, the branch one included.
const QString form5Title = QStringLiteral("BPR KORVENA FORM 5 TABUNGAN KONSOLIDASI");

// Emptying before the open keeps rows of an earlier print out of this one, so the copy reads only
// what the opening step just loaded.
void printSummary(LocalTable& tbform5, void (*open)(), const QString& reportFile) {
    refill::empty(tbform5);
    open();
    refill::copyRows(tbform5, *dm->qrytmp1,
                     {"jumlah", "kelompok", "golonganpemilik", "sukubunga", "saldo"});
    refill::show(tbform5, reportFile, form5Title);
}

} // namespace

void openForm5() {
    openSummary(QStringLiteral(
        "select COUNT(rekening)as jumlah,  golongan as Kelompok, golongannasabah as "
        "GolonganPemilik, sukubunga, sum(saldo) as saldo from vnomitab group BY  golongan, "
        "golongannasabah, sukubunga"));
    dm->qrytmp1->open();
}

void openForm5C(const QString& branch) {
    openSummary(QStringLiteral(
        "select COUNT(rekening)as jumlah,  golongan as Kelompok, golongannasabah as "
        "GolonganPemilik, sukubunga, sum(saldo) as saldo from vnomitab where cabang=:cabang "
        "group BY  golongan, golongannasabah, sukubunga"));
    dm->qrytmp1->setParam("cabang", branch);
    dm->qrytmp1->open();
}

void Form5Execute(LocalTable& tbform5) {
    printSummary(tbform5, openForm5, QStringLiteral("c:\\vidazuravu\\form5K.rpt"));
}

void Form5CExecute(LocalTable& tbform5) {
    // The lambda captures nothing, so it converts to the plain function pointer that printSummary
    // takes.
    printSummary(
        tbform5, [] { openForm5C(LoginContext::instance().branch()); },
        QStringLiteral("c:\\vidazuravu\\form5C.rpt"));
}

void DaftarPembayaranPajak1Click() {
    reports::showReport(QStringLiteral("c:\\vidazuravu\\pajaktabcab.rpt"), form5Title);
}

} // namespace monthend
