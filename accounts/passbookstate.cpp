#include "accounts/passbookstate.h"

#include "core/logincontext.h"
#include "data/audit.h"
#include "data/claim.h"
#include "data/connection.h"
#include "data/uDm.h"

namespace passbook {

State readState(const QString& rekening) {
    Query& q = *dm->qposisibuku;
    q.close();
    q.prepare();
    q.setParam("rekening", rekening);
    q.open();
    State state;
    if (q.isEmpty())
        return state;
    state.runs = q.fieldByName("jalan").value();
    state.lastId = q.fieldByName("idterakhir").value();
    state.lastTime = q.fieldByName("tanggalterakhir").value();
    state.nextLine = q.fieldByName("baris").asInteger();
    const Field user = q.fieldByName("petugasid");
    state.userId = user.isNull() ? QString() : user.asString();
    state.when = q.fieldByName("tanggal").asDateTime();
    return state;
}

bool moveState(const QString& rekening, const State& seen, const QVariant& lastId,
               const QVariant& lastTime, int nextLine, const QString& action,
               const QString& details) {
    Claim claim(*dm->qposisibaru, *dm->qposisilagi, *dm->qposisibuku,
                {{QStringLiteral("rekening"), rekening}});
    Connection& connection = Connection::instance();
    connection.transaction();
    try {
        if (!claim.take(seen.runs,
                        {{QStringLiteral("idterakhir"), lastId},
                         {QStringLiteral("tanggalterakhir"), lastTime},
                         {QStringLiteral("baris"), nextLine},
                         {QStringLiteral("petugasid"), LoginContext::instance().userId()}})) {
            connection.rollback();
            return false;
        }
        audit::record(action, rekening, details);
        connection.commit([&claim] { return claim.landed(); });
    } catch (...) {
        connection.rollback();
        throw;
    }
    return true;
}

} // namespace passbook
