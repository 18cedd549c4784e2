#include "data/routines.h"

#include "core/dataerror.h"
#include "data/connection.h"
#include "data/query.h"
#include "data/uDm.h"

#include <QSysInfo>
#include <QUuid>

namespace routines {

namespace {

// What a login again needs, from a successful login until logout.
struct Held {
    QString userId;
    QString password;
    QString branch;
};
Held held;

void callLogin(const QString& userId, const QString& password, const QString& branch, bool again) {
    Query& q = *dm->qmasuk;
    q.close();
    q.prepare();
    q.setParam("petugasid", userId);
    q.setParam("password", password);
    q.setParam("workstation", QSysInfo::machineHostName());
    q.setParam("cabang", branch);
    q.setParam("sambung", again ? 1 : 0);
    q.execSql();
}

// A connection made afresh (the link was lost, the server restarted, a cluster's node left)
// has no session on the server: the staff member logs in again, working for the same branch.
void loginAgain() {
    try {
        callLogin(held.userId, held.password, held.branch, true);
    } catch (const DataError& e) {
        if (e.code() < UnknownUser || e.code() > Busy)
            throw;
        throw DataError(QStringLiteral("Login ulang ke server database ditolak: %1 Silakan "
                                       "Logout lalu login kembali.")
                            .arg(e.text()),
                        e.code());
    }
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
    Query& q = *dm->qkeluar;
    q.close();
    q.prepare();
    q.execSql();
}

void changePassword(const QString& oldPassword, const QString& newPassword) {
    Query& q = *dm->qgantipassword;
    q.close();
    q.prepare();
    q.setParam("lama", oldPassword);
    q.setParam("baru", newPassword);
    q.execSql();
    // A login again must use the password the server now holds.
    held.password = newPassword;
}

void overrideBranch(const QString& branch) {
    Query& q = *dm->qgantiCabang;
    q.close();
    q.prepare();
    q.setParam("cabang", branch);
    q.execSql();
    held.branch = branch;
}

void authorize(const QString& id) {
    Query& q = *dm->qotorisasi;
    q.close();
    q.prepare();
    q.setParam("id", id);
    q.execSql();
}

// Calls a routine that claims a period with a token of its own; after a lost link, `landed`
// reads the period's token back.
void callClaiming(Query& call, const QVariantMap& values, Query& claim, const QVariantMap& key) {
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    auto setParams = [](Query& q, const QVariantMap& params) {
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
    };
    Connection::instance().callSaved(
        [&] {
            call.close();
            call.prepare();
            setParams(call, values);
            call.setParam("token", token);
            call.execSql();
        },
        [&] {
            claim.close();
            claim.prepare();
            setParams(claim, key);
            claim.open();
            return !claim.isEmpty() && !claim.fieldByName("token").isNull() &&
                   claim.fieldByName("token").asString() == token;
        });
}

void applyInterest(const QString& month, const QVariant& runsSeen, const QString& digest) {
    callClaiming(*dm->qaplikasibunga,
                 {{"bulan", month},
                  {"jalan", runsSeen.isValid() ? runsSeen : QVariant()},
                  {"ringkasan", digest}},
                 *dm->qbulanklaim, {{"bulan", month}});
}

void post(const QString& branch, const QString& day, const QVariant& runsSeen, int lines,
          const QString& debet, const QString& kredit) {
    callClaiming(*dm->qpostingharian,
                 {{"cabang", branch},
                  {"hari", day},
                  {"jalan", runsSeen.isValid() ? runsSeen : QVariant()},
                  {"baris", lines},
                  {"debet", debet},
                  {"kredit", kredit}},
                 *dm->qposting, {{"cabang", branch}, {"hari", day}});
}

bool movePassbook(const QString& rekening, const QVariant& runsSeen, const QVariant& lastId,
                  int nextLine, const QString& action, const QString& details) {
    try {
        callClaiming(*dm->qposisibukuPindah,
                     {{"rekening", rekening},
                      {"jalan", runsSeen.isValid() ? runsSeen : QVariant()},
                      {"idterakhir", lastId},
                      {"baris", nextLine},
                      {"aksi", action},
                      {"rincian", details}},
                     *dm->qposisibuku, {{"rekening", rekening}});
    } catch (const DataError& e) {
        if (e.code() == PassbookMoved)
            return false;
        throw;
    }
    return true;
}

} // namespace routines
