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
    // The third line is a comment that ends at its line break.
    const QStringList accountWithCustomer{
        "select a.id, a.rekening, a.tanggal, a.ProdukID, a.cabang, b.nama, b.alamat, "
        "b.kecamatan, b.NoPengenal, b.Kelamin, ",
        "       b.pengenal, a.alasan,a.blokir, a.batasblokir,b.namaibu , ",
        "--       (SELECT sum(kredit)-sum(debet) from trantab where rekening=a.rekening ) as "
        "saldo ",
        "a.saldo ", "from tabungan a join "};
    qcaritab = query("qcaritab", accountWithCustomer + QStringList{"pin b where a.pinid=b.PinID "
                                                                   "and  a.rekening=:rekening "
                                                                   "limit 1 "});
    qkartutab = query("qkartutab", {"select cabang, tanggal, sandi, debet, kredit, saldo, "
                                    "petugasid from trantab where rekening=:rekening"});
    qcaripetugas = query("qcaripetugas", {"select * from petugas where petugasid=:p0 limit 1"});
    tbprotab = new Table("tbprotab", "protab", this);
    tbtab = new Table("tbtab", "tabungan", this);
    qcaritabrek = query("qcaritabrek",
                        accountWithCustomer + QStringList{"pin b ON a.pinid=b.PinID  ",
                                                          "WHERE a.rekening like :p0", "limit 7"});
    qcaritabnama = query("qcaritabnama",
                         accountWithCustomer + QStringList{"pin b ON a.pinid=b.PinID  ",
                                                           "WHERE b.NAMA like :p0", "limit 21"});
    qck = query("qck");

    core::runCommand([] {
        Connection::instance().close();
        Connection::instance().open();
    });
}

Tdm::~Tdm() {
    Connection::instance().close();
}
