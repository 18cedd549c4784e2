#include "monthend/aplikasibunga.h"

#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/formats.h"
#include "data/connection.h"
#include "data/insertbatch.h"
#include "data/uDm.h"

#include <QProgressDialog>
#include <QSqlDatabase>
#include <algorithm>

namespace monthend {

namespace {

const QString sumberDana = QStringLiteral("Proses Akhir Bulan");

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

// The list's column of a figure, looked up once for all rows.
int column(const Query& list, const char* name) {
    const int index = list.fieldIndex(QLatin1String(name));
    if (index < 0)
        throw DataError(
            QStringLiteral("%1: Field '%2' not found").arg(list.objectName(), QLatin1String(name)));
    return index;
}

void writeRows(Query& list, const QString& userId, QProgressDialog& progress) {
    InsertBatch batch(*dm->qinstrantab);
    const int cCabang = column(list, "cabang");
    const int cRekening = column(list, "rekening");
    const int cSaldo = column(list, "SALDO");
    const int cBunga = column(list, "bunga");
    const int cAdm = column(list, "adm");
    const int cPajak = column(list, "Pajak");
    const int total = list.recordCount();
    // About a hundred updates, whatever the size of the bank.
    const int step = std::max(100, total / 100);
    for (int row = 0; row < total; ++row) {
        const Field saldo(&list, cSaldo, row);
        const Field bunga(&list, cBunga, row);
        const Field adm(&list, cAdm, row);
        const Field pajak(&list, cPajak, row);
        // One row of qinstrantab: p0, p2 to p8. Each balance is the list row's own sum, not
        // the one of the row written before.
        auto add = [&](const QString& sandi, double debet, double kredit, double balance) {
            batch.add({Field(&list, cCabang, row).asString(),
                       Field(&list, cRekening, row).asString(), sandi, core::roundHalfEven(debet),
                       core::roundHalfEven(kredit), core::roundHalfEven(balance), sumberDana,
                       userId});
        };
        if (notZero(bunga))
            add(QStringLiteral("31"), 0, bunga.asFloat(), saldo.asFloat() + bunga.asFloat());
        if (notZero(adm))
            add(QStringLiteral("41"), adm.asFloat(), 0,
                saldo.asFloat() + bunga.asFloat() - adm.asFloat());
        if (notZero(pajak))
            add(QStringLiteral("51"), pajak.asFloat(), 0,
                saldo.asFloat() + bunga.asFloat() - adm.asFloat() - pajak.asFloat());
        if ((row + 1) % step == 0 || row + 1 == total) {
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
    // No way out halfway: once confirmed, the month is written whole.
    progress.setCancelButton(nullptr);
    progress.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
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
