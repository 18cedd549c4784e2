#include "accounts/passbookstate.h"

#include "data/routines.h"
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

bool moveState(const QString& rekening, const State& seen, const QVariant& lastId, int nextLine,
               const QString& action, const QString& details) {
    // The server moves it over the moves seen, from the account's own transaction, and writes
    // the print's trail row with it.
    return routines::movePassbook(rekening, seen.runs, lastId, nextLine, action, details);
}

} // namespace passbook
