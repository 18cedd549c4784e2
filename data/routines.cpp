#include "data/routines.h"

#include "core/dataerror.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/query.h"
#include "data/uDm.h"

#include <QSysInfo>
#include <QUuid>
#include <functional>

namespace routines {

namespace {

// `q` closed and prepared afresh with these parameters, by name.
Query& withParams(Query& q, const QVariantMap& params) {
    q.close();
    q.prepare();
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    return q;
}

// What a login again needs, from a successful login until logout.
struct Held {
    QString userId;
    QString password;
    QString branch;
    QString newPassword; // while a change of password is on its way
};
Held held;

void callLogin(const QString& userId, const QString& password, const QString& branch, bool again) {
    withParams(*dm->qmasuk, {{"petugasid", userId},
                             {"password", password},
                             {"workstation", QSysInfo::machineHostName()},
                             {"cabang", branch},
                             {"sambung", again ? 1 : 0}})
        .execSql();
}

// A connection made afresh (the link was lost, the server restarted, a cluster's node left)
// has no session on the server: the staff member logs in again, working for the same branch.
void loginAgain() {
    try {
        try {
            callLogin(held.userId, held.password, held.branch, true);
        } catch (const DataError& e) {
            // The link was lost while a new password was saved: the server may hold it now.
            if (e.code() != WrongPassword || held.newPassword.isEmpty())
                throw;
            callLogin(held.userId, held.newPassword, held.branch, true);
            held.password = held.newPassword;
        }
    } catch (const DataError& e) {
        if (e.code() < UnknownUser || e.code() > Busy)
            throw;
        throw DataError(QStringLiteral("Login ulang ke server database ditolak: %1 Silakan "
                                       "Logout lalu login kembali.")
                            .arg(e.text()),
                        e.code());
    }
}

// Runs `call`, a routine whose trail row records the call's token (set here for the session;
// a routine that claims a period takes it as its parameter too). When the link is lost while
// it is on its way, the server settles by the token whether it was saved, for good: the trail
// row's object then comes back (the answer itself is lost); null when the answer came.
QVariant callRecorded(const std::function<void(const QString& token)>& call) {
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    QVariant recovered;
    Connection::instance().callSaved(
        [&] {
            withParams(*dm->qtoken, {{"token", token}}).execSql();
            call(token);
        },
        [&] {
            Query& q = withParams(*dm->qpastikan, {{"token", token}});
            q.open();
            recovered = q.fieldByName("objek").value();
            q.close();
            return !recovered.isNull();
        });
    return recovered;
}

} // namespace

bool isMissingObject(int code) {
    // No such table, no such routine, no right to run it or to use a column or a table.
    return code == 1146 || code == 1305 || code == 1370 || code == 1142 || code == 1143;
}

void login(const QString& userId, const QString& password, const QString& branch) {
    Connection::instance().setAfterConnect({});
    callLogin(userId, password, branch, false);
    held = Held{userId, password, branch};
    Connection::instance().setAfterConnect(loginAgain);
}

void logout() {
    Connection::instance().setAfterConnect({});
    held = Held();
    withParams(*dm->qkeluar, {}).execSql();
}

void changePassword(const QString& oldPassword, const QString& newPassword) {
    held.newPassword = newPassword;
    try {
        callRecorded([&](const QString&) {
            withParams(*dm->qgantipassword, {{"lama", oldPassword}, {"baru", newPassword}})
                .execSql();
        });
    } catch (...) {
        held.newPassword.clear();
        throw;
    }
    held.newPassword.clear();
    // A login again must use the password the server now holds.
    held.password = newPassword;
}

void overrideBranch(const QString& branch) {
    withParams(*dm->qgantiCabang, {{"cabang", branch}}).execSql();
    held.branch = branch;
}

void record(const QString& action, const QString& object, const QString& details) {
    withParams(*dm->qjejak, {{"aksi", action}, {"objek", object}, {"rincian", details}}).execSql();
}

QVariant changeRow(const QString& action, const QString& table, const QVariant& key,
                   const QVariant& values) {
    QVariant row;
    const QVariant recovered = callRecorded([&](const QString&) {
        Query& q =
            withParams(*dm->qubahtabel,
                       {{"aksi", action}, {"tabel", table}, {"kunci", key}, {"nilai", values}});
        q.open();
        row = q.isEmpty() ? QVariant() : q.fieldByName("kunci").value();
        q.close();
    });
    // Saved, its answer lost with the link: the trail row names the key ("tabungan Id=12").
    if (recovered.isValid() && action != audit::gridDelete)
        return recovered.toString().section(QLatin1Char('='), 1);
    return row;
}

void authorize(const QString& id) {
    callRecorded([&](const QString&) { withParams(*dm->qotorisasi, {{"id", id}}).execSql(); });
}

// Calls a routine that claims a period with the call's token.
void callClaiming(Query& call, const QVariantMap& values) {
    callRecorded([&](const QString& token) {
        withParams(call, values).setParam("token", token);
        call.execSql();
    });
}

void applyInterest(const QString& month, const QVariant& runsSeen, const QString& digest) {
    callClaiming(*dm->qaplikasibunga, {{"bulan", month},
                                       {"jalan", runsSeen.isValid() ? runsSeen : QVariant()},
                                       {"ringkasan", digest}});
}

void post(const QString& branch, const QString& day, const QVariant& runsSeen, int lines,
          const QString& debet, const QString& kredit) {
    callClaiming(*dm->qpostingharian, {{"cabang", branch},
                                       {"hari", day},
                                       {"jalan", runsSeen.isValid() ? runsSeen : QVariant()},
                                       {"baris", lines},
                                       {"debet", debet},
                                       {"kredit", kredit}});
}

bool movePassbook(const QString& rekening, const QVariant& runsSeen, const QVariant& lastId,
                  int nextLine, const QString& action, const QString& details) {
    try {
        callClaiming(*dm->qposisibukuPindah, {{"rekening", rekening},
                                              {"jalan", runsSeen.isValid() ? runsSeen : QVariant()},
                                              {"idterakhir", lastId},
                                              {"baris", nextLine},
                                              {"aksi", action},
                                              {"rincian", details}});
    } catch (const DataError& e) {
        if (e.code() == PassbookMoved)
            return false;
        throw;
    }
    return true;
}

} // namespace routines
