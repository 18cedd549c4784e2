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
    tbprotab = new Table("tbprotab", "protab", this);
    tbtab = new Table("tbtab", "tabungan", this);

    core::runCommand([] {
        Connection::instance().close();
        Connection::instance().open();
    });
}

Tdm::~Tdm() {
    Connection::instance().close();
}
