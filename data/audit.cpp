#include "data/audit.h"

#include "core/logincontext.h"
#include "data/query.h"
#include "data/uDm.h"

#include <QSysInfo>
#include <cmath>

namespace audit {

namespace {

// A value longer than its column (a hostile user ID typed at login, a branch code typed at
// will) is cut to the column's characters: the row is written all the same.
QString fitted(const QString& value, int width) {
    const QList<uint> characters = value.toUcs4();
    return characters.size() <= width
               ? value
               : QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                                   width);
}

} // namespace

void record(const QString& action, const QString& object, const QString& details) {
    const LoginContext& context = LoginContext::instance();
    record(context.userId(), context.branch(), action, object, details);
}

void record(const QString& userId, const QString& branch, const QString& action,
            const QString& object, const QString& details) {
    Query& q = *dm->qjejak;
    q.close();
    q.prepare();
    // The widths of jejakaudit's columns.
    q.setParam("petugasid", fitted(userId, 30));
    q.setParam("cabang", fitted(branch, 10));
    q.setParam("workstation", fitted(QSysInfo::machineHostName(), 64));
    q.setParam("aksi", action);
    q.setParam("objek", fitted(object, 100));
    q.setParam("rincian", details);
    q.execSql();
}

QDateTime lockedUntil(const QString& userId) {
    Query& q = *dm->qkunci;
    q.close();
    q.prepare();
    q.setParam("petugasid", userId);
    q.setParam("ditolak", loginRefused);
    q.setParam("salah", wrongPassword);
    q.setParam("diterima", login);
    q.open();
    const QDateTime until = q.isEmpty() ? QDateTime() : q.fieldByName("sampai").asDateTime();
    q.close();
    return until;
}

QString amount(double value) {
    const double cents = std::round(value * 100);
    return std::fmod(cents, 100) == 0 ? QString::number(cents / 100, 'f', 0)
                                      : QString::number(cents / 100, 'f', 2);
}

} // namespace audit
