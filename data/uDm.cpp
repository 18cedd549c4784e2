#include "data/uDm.h"

#include "core/formats.h"
#include "core/guard.h"
#include "data/connection.h"

Tdm* dm = nullptr;

namespace {

// The nominative view's columns as the two lists read them.
QList<FieldDef> nominativeFields() {
    return {
        {"rekening", FieldType::Text, 30},    {"cabang", FieldType::Text, 10},
        {"nama", FieldType::Text, 30},        {"golongannasabah", FieldType::Text, 3},
        {"alamat", FieldType::Text, 100},     {"sukubunga", FieldType::Float},
        {"minimalbunga", FieldType::Integer}, {"rekbb", FieldType::Text, 20},
        {"rekadm", FieldType::Text, 30},      {"rekbunga", FieldType::Text, 20},
        {"rekpajak", FieldType::Text, 20},    {"SALDO", FieldType::Float},
        {"RENDAH", FieldType::Float},         {"GOLONGAN", FieldType::Integer},
        {"bunga", FieldType::Float},          {"adm", FieldType::Float},
        {"Pajak", FieldType::Float},          {"saldoakhir", FieldType::Float},
        {"produkid", FieldType::Text, 10},
    };
}

// The closing balance the client shows and prints: SALDO + bunga - adm - Pajak, added and
// subtracted in that order, kept as currency (four decimals); empty when a term is empty.
QVariant saldoAkhir(const Query& list, int row) {
    const Field saldo = list.fieldAt(row, "SALDO");
    const Field bunga = list.fieldAt(row, "bunga");
    const Field adm = list.fieldAt(row, "adm");
    const Field pajak = list.fieldAt(row, "Pajak");
    if (saldo.isNull() || bunga.isNull() || adm.isNull() || pajak.isNull())
        return {};
    const double value = saldo.asFloat() + bunga.asFloat() - adm.asFloat() - pajak.asFloat();
    return double(core::roundHalfEven(value * 10000)) / 10000;
}

} // namespace

Tdm::Tdm(QObject* parent) : QObject(parent) {
    setObjectName("dm");
    auto query = [this](const char* name, const QStringList& sql = {}) {
        auto* q = new Query(QString::fromLatin1(name), this);
        q->setSql(sql);
        return q;
    };
    qrytmp1 = query("qrytmp1");
    qrytmp2 = query("qrytmp2");
    qinstrantab = query("qinstrantab", {"insert into trantab(cabang, rekening, sandi, debet, "
                                        "kredit, saldo, sumberdana, petugasid)",
                                        "values (:p0,:p2,:p3,:p4,:p5,:p6,:p7,:p8)"});
    qakhirbulan =
        query("qakhirbulan",
              {"select count(*) as jumlah from trantab", "where sumberdana='Proses Akhir Bulan'",
               "and tanggal >= CURDATE() - INTERVAL (DAYOFMONTH(CURDATE()) - 1) DAY"});
    qcaripetugas = query("qcaripetugas", {"select * from petugas where petugasid=:p0 limit 1"});
    qnomitab = query("qnomitab", {"select * from vnomitab where cabang=:p0"});
    qnomiK = query("qnomiK", {"select * from vnomitab "});
    for (Query* list : {qnomitab, qnomiK}) {
        list->setDeclaredFields(nominativeFields());
        list->addCalculatedField({"saldo_akhir", FieldType::Float, 0, true}, saldoAkhir);
    }

    core::runCommand([] {
        Connection::instance().close();
        Connection::instance().open();
    });
}

Tdm::~Tdm() {
    Connection::instance().close();
}
