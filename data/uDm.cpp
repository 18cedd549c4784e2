#include "data/uDm.h"

#include "core/guard.h"
#include "data/connection.h"

Tdm* dm = nullptr;

Tdm::Tdm(QObject* parent) : QObject(parent) {
    setObjectName("dm");
    auto query = [this](const char* name, const QStringList& sql = {}) {
        auto* q = new Query(QString::fromLatin1(name), this);
        q->setSql(sql);
        return q;
    };
    qrytmp1 = query("qrytmp1");
    qrytmp2 = query("qrytmp2");
    qcaripetugas = query("qcaripetugas", {"select * from petugas where petugasid=:p0 limit 1"});
    // The statements keep their lines as written, one source line each.
    // clang-format off
    qlaptabc = query("qlaptabc", {
        "select a.*,  b.pinid, c.nama from trantab a ",
        "inner join tabungan b on a.rekening=b.rekening",
        "inner join pin c on b.pinid=c.pinid",
        "where left(a.tanggal,10)=:p0 and a.cabang=:p1"});
    qlaptab = query("qlaptab", {
        "select a.*,  b.pinid, c.nama from trantab a ",
        "inner join tabungan b on a.rekening=b.rekening",
        "inner join pin c on b.pinid=c.pinid",
        "where left(a.tanggal,10)=:p0 "});
    qtran = query("qtran", {
        "insert into harian (cabang, kode, nobukti, sumber, uraian,debet, kredit, saldo, petugasid, keterangan)",
        "values (:p0, :p1, :p2, :p3, :p4,:p5,:p6,:p7,:p8,:p9) "});
    qRT = query("qRT", {
        "select a.cabang, b.cabang as tujuan, c.rekbb as kode, sum(debet) as debet,sum(kredit) as kredit",
        "from  trantab a   inner join tabungan b on a.rekening=b.rekening ",
        "inner join protab c ON b.produkid=c.produkid  ",
        " WHERE LEFT(a.tanggal,10)=:p0 and a.cabang=:p1  ",
        "group by a.cabang, b.cabang, c.rekbb ",
        "union",
        "select cabang",
        ",'KAS cabang' as tujuan",
        ",(select rekening from rekkas where cabang=a.cabang) as rekening",
        ",(select sum(kredit) from trantab WHERE LEFT(tanggal,10)=:p0 and cabang=a.cabang) as debet",
        ",(select sum(debet) from trantab WHERE LEFT(tanggal,10)=:p0 AND cabang=a.cabang ) as kredit",
        "from trantab a WHERE LEFT(tanggal,10)=:p0 and a.cabang=:p1  group by cabang",
        "union",
        "-- AKA CABANG",
        "select a.cabang, b.cabang as tujuan, ",
        "(select akac from refak where cabang=a.cabang and tujuan=b.cabang),",
        " sum(debet) as debet,0 as kredit",
        "from  trantab a   inner join tabungan b on a.rekening=b.rekening ",
        " WHERE a.cabang=:p1  and LEFT(a.tanggal,10)=:p0 and a.cabang<>b.cabang  ",
        "group by a.cabang ",
        "union",
        "-- AKP CABANG",
        "select a.cabang, b.cabang as tujuan, ",
        "(select akpc from refak where cabang=a.cabang and tujuan=b.cabang),",
        " 0 as debet,sum(kredit) as kredit",
        "from  trantab a   inner join tabungan b on a.rekening=b.rekening ",
        "-- inner join refak c ON c.cabang=a.cabang or c.tujuan=b.cabang    ",
        " WHERE a.cabang=:p1 and LEFT(a.tanggal,10)=:p0 and a.cabang<>b.cabang ",
        "group by a.cabang ",
        "union",
        "-- AKA TUJUAN",
        "select a.cabang, b.cabang as tujuan, ",
        "(select akac from refak where cabang=b.cabang and tujuan=a.cabang),",
        " sum(kredit) as debet,0 as kredit",
        "from  trantab a   inner join tabungan b on a.rekening=b.rekening ",
        " WHERE  a.cabang=:p1 and LEFT(a.tanggal,10)=:p0 and a.cabang<>b.cabang ",
        " group by b.cabang ",
        "union",
        "-- AKP TUJUAN",
        "select a.cabang, b.cabang as tujuan, ",
        "(select akpc from refak where cabang=b.cabang and tujuan=a.cabang) as kodex,",
        " 0 as debet,sum(debet) as kredit",
        "from  trantab a   inner join tabungan b on a.rekening=b.rekening ",
        " WHERE  a.cabang=:p1 and LEFT(a.tanggal,10)=:p0  and a.cabang<>b.cabang ",
        "group by b.cabang"});
    // clang-format on
    tbperkiraan = query("tbperkiraan", {"select * from perkiraan"});
    qRT->setDeclaredFields({{"cabang", FieldType::Text, 3},
                            {"tujuan", FieldType::Text, 10},
                            {"kode", FieldType::Text, 30},
                            {"debet", FieldType::Float},
                            {"kredit", FieldType::Float}});
    qRT->addLookupField({"perkiraan", FieldType::Text, 20}, "kode", tbperkiraan, "kode",
                        "perkiraan");

    core::runCommand([] {
        Connection::instance().close();
        Connection::instance().open();
    });
}

Tdm::~Tdm() {
    Connection::instance().close();
}
