#include "monthend/form5.h"

#include "data/uDm.h"

namespace monthend {

namespace {

void openSummary(const QString& line) {
    Query& q = *dm->qrytmp1;
    q.close();
    q.clearSql();
    q.addSql(line);
    q.prepare();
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

} // namespace monthend
