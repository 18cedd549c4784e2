#include "data/audit.h"

#include "data/query.h"
#include "data/uDm.h"

#include <cmath>

namespace audit {

void record(const QString& action, const QString& object, const QString& details) {
    Query& q = *dm->qjejak;
    q.close();
    q.prepare();
    q.setParam("aksi", action);
    q.setParam("objek", object);
    q.setParam("rincian", details);
    q.execSql();
}

QString amount(double value) {
    const double cents = std::round(value * 100);
    return std::fmod(cents, 100) == 0 ? QString::number(cents / 100, 'f', 0)
                                      : QString::number(cents / 100, 'f', 2);
}

} // namespace audit
