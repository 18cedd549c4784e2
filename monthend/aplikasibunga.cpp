#include "monthend/aplikasibunga.h"

#include "core/dialogs.h"
#include "core/formats.h"
#include "data/connection.h"
#include "data/insertbatch.h"
#include "data/uDm.h"

#include <QProgressDialog>
#include <QSqlDatabase>

namespace monthend {

namespace {

const QString sumberDana = QStringLiteral("Proses Akhir Bulan");
const int progressStep = 500; // accounts between two updates of the progress dialog

QString count(qint64 n) {
    return core::formatFloat(QStringLiteral(",0"), double(n));
}

// An empty figure counts as not zero; the row that needs it then fails on converting it.
bool notZero(const Field& figure) {
    return figure.isNull() || figure.asFloat() != 0;
}

// The month was applied already when its month-end rows exist: only a second Yes goes on.
bool monthMayBeApplied() {
    Query& q = *dm->qakhirbulan;
    q.close();
    q.open();
    const qint64 rows = q.fieldByName("jumlah").asInteger();
    return rows == 0 ||
           core::confirm(
               QStringLiteral(
                   "Bulan ini sudah ada %1 transaksi \"%2\": Proses Aplikasi "
                   "Bunga bulan ini sudah pernah dijalankan. Yakin akan menjalankannya lagi ?")
                   .arg(count(rows), sumberDana));
}

void writeRows(Query& list, const QString& userId, QProgressDialog& progress) {
    Query& ins = *dm->qinstrantab;
    InsertBatch batch(ins);
    const int total = list.recordCount();
    for (int row = 0; row < total; ++row) {
        const Field saldo = list.fieldAt(row, "SALDO");
        const Field bunga = list.fieldAt(row, "bunga");
        const Field adm = list.fieldAt(row, "adm");
        const Field pajak = list.fieldAt(row, "Pajak");
        // Each balance is the list row's own sum, not the one of the row written before.
        auto add = [&](const char* sandi, double debet, double kredit, double balance) {
            ins.setParam("p0", list.fieldAt(row, "cabang").asString());
            ins.setParam("p2", list.fieldAt(row, "rekening").asString());
            ins.setParam("p3", QString::fromLatin1(sandi));
            ins.setParam("p4", core::roundHalfEven(debet));
            ins.setParam("p5", core::roundHalfEven(kredit));
            ins.setParam("p6", core::roundHalfEven(balance));
            ins.setParam("p7", sumberDana);
            ins.setParam("p8", userId);
            batch.add();
        };
        if (notZero(bunga))
            add("31", 0, bunga.asFloat(), saldo.asFloat() + bunga.asFloat());
        if (notZero(adm))
            add("41", adm.asFloat(), 0, saldo.asFloat() + bunga.asFloat() - adm.asFloat());
        if (notZero(pajak))
            add("51", pajak.asFloat(), 0,
                saldo.asFloat() + bunga.asFloat() - adm.asFloat() - pajak.asFloat());
        if ((row + 1) % progressStep == 0 || row + 1 == total) {
            progress.setLabelText(QStringLiteral("Aplikasi Bunga: %1 dari %2 rekening")
                                      .arg(count(row + 1), count(total)));
            progress.setValue(row + 1);
        }
    }
    batch.finish();
}

} // namespace

void applyInterest(Query& list, const QString& userId, QWidget* window) {
    if (!core::confirm(QStringLiteral("Yakin akan melakukan Proses Aplikasi Bunga ?")))
        return;
    if (!monthMayBeApplied())
        return;

    QProgressDialog progress(window);
    progress.setWindowTitle(QStringLiteral("Tabungan"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(0);
    progress.setRange(0, list.recordCount());
    progress.setValue(0);

    QSqlDatabase db = Connection::instance().database();
    if (!db.transaction())
        Connection::instance().fail(db.lastError());
    try {
        writeRows(list, userId, progress);
        if (!db.commit())
            Connection::instance().fail(db.lastError());
    } catch (...) {
        db.rollback();
        throw;
    }
    if (list.recordCount() > 0)
        list.last(); // as after walking the list: the grid ends on its last row
}

} // namespace monthend
