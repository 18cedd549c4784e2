/*
 * Three report commands fill the local table tbtran from a server query and show it through a
 * report file: the branch's day transactions, the consolidated day transactions, and the branch's
 * inter-branch transactions. Branch reports bind the logged-in branch, read from LoginContext at
 * each run, together with a day key.
 */
#include "daily/laporanharian.h"

#include "core/clock.h"
#include "core/formats.h"
#include "core/logincontext.h"
#include "data/uDm.h"
#include "reports/refill.h"

#include <QLocale>

namespace daily {

namespace {

// The fields copied from each query row into tbtran; tacExecute adds cabang to these.
const QList<refill::CopiedField> tranFields = {"rekening", "nama",      "debet",    "kredit",
                                               "sandi",    "petugasid", "otorisasi"};

} // namespace

QString dayKeyFromDateFormat() {
    return core::formatShortDate(core::today());
}

QString dayKeyFromParts() {
    const QLocale c = QLocale::c();
    const QDate today = core::today();
    // The C locale keeps Latin digits whatever the user's locale; the result is a four-digit year
    // and a two-digit month and day, joined by hyphens.
    return c.toString(today, QStringLiteral("yyyy")) + '-' +
           c.toString(today, QStringLiteral("MM")) + '-' + c.toString(today, QStringLiteral("dd"));
}

void MenuItem2Click(LocalTable& tbtran) {
    // Done before the key is made, since the key comes from core::formatShortDate.
    core::DateSettings::useDayKeyFormat();
    // Emptied before the query opens, so a failing query leaves the table empty, unlike in
    // tacExecute.
    refill::empty(tbtran);
    Query* q = dm->qlaptabc;
    q->close();
    q->prepare();
    q->setParam("p0", dayKeyFromDateFormat());
    q->setParam("p1", LoginContext::instance().branch());
    q->open();
    refill::copyRows(tbtran, *q, tranFields);
    refill::show(tbtran, QStringLiteral("c:\\vidazuravu\\tabcabT.rpt"),
                 QStringLiteral("BPR KORVENA TRANSAKSI TABUNGAN CABANG"));
}

void MenuItem7Click(LocalTable& tbtran) {
    refill::empty(tbtran);
    Query* q = dm->qlaptab;
    q->close();
    q->prepare();
    // Bound by position and with no branch, so the query selects across branches.
    q->setParam(0, dayKeyFromParts());
    q->open();
    refill::copyRows(tbtran, *q, tranFields);
    refill::show(tbtran, QStringLiteral("c:\\vidazuravu\\tabcabTK.rpt"),
                 QStringLiteral("BPR KORVENA TRANSAKSI TABUNGAN KONSOLIDASI"));
}

void tacExecute(LocalTable& tbtran) {
    core::DateSettings::useDayKeyFormat();
    Query* q = dm->qrytmp1;
    q->close();
    q->clearSql();
    // The branch code and the day key are bound where the statement had them quoted; the day
    // is a range of tanggal, which the index on tanggal serves.
    q->addSql(QStringLiteral(
        "select a.*, c.nama from trantab a inner join tabungan b on a.rekening=b.rekening "
        "inner join pin c on b.pinid=c.pinid where c.cabang=:p0 and "
        "a.cabang<>left(a.rekening,3) and a.tanggal>= :p1 and a.tanggal< :p1 + interval 1 day"));
    q->prepare();
    q->setParam("p0", LoginContext::instance().branch());
    // The same :p1 serves as both bounds, and the half-open range takes every time within that
    // day.
    q->setParam("p1", dayKeyFromDateFormat());
    q->open();
    // Only now: the query is open.
    refill::empty(tbtran);
    QList<refill::CopiedField> fields = tranFields;
    fields << "cabang";
    refill::copyRows(tbtran, *q, fields);
    refill::show(tbtran, QStringLiteral("c:\\vidazuravu\\tactab.rpt"),
                 QStringLiteral("BPR KORVENA TRANSAKSI TABUNGAN ANTAR CABANG"));
}

} // namespace daily
