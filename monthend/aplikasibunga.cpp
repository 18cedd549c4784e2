#include "monthend/aplikasibunga.h"

#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/formats.h"
#include "core/guard.h"
#include "core/journal.h"
#include "core/logincontext.h"
#include "data/audit.h"
#include "data/claim.h"
#include "data/connection.h"
#include "data/insertbatch.h"
#include "data/uDm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QProgressDialog>
#include <algorithm>
#include <cstdlib>

namespace monthend {

namespace {

const QString sumberDana = QStringLiteral("Proses Akhir Bulan");

QString count(qint64 n) {
    return core::formatFloat(QStringLiteral(",0"), double(n));
}

// The server's month as the nominative view computes it.
struct Month {
    QString key;  // "2026-12"
    QString name; // "Desember 2026"
    int day = 0;
    int lastDay = 0;
    qint64 rows = 0; // month-end rows already written this month
    QVariant runs;   // committed runs, NULL before the first
};

QString monthName(const QString& key) {
    return QLocale().toString(QDate::fromString(key + "-01", Qt::ISODate),
                              QStringLiteral("MMMM yyyy"));
}

Month readMonth() {
    Query& q = *dm->qakhirbulan;
    q.close();
    q.open();
    Month m;
    m.key = q.fieldByName("bulan").asString();
    m.name = monthName(m.key);
    m.day = int(q.fieldByName("hari").asInteger());
    m.lastDay = int(q.fieldByName("akhir").asInteger());
    m.rows = q.fieldByName("jumlah").asInteger();
    m.runs = q.fieldByName("jalan").value();
    return m;
}

// The question names the month, and warns when the month is not over yet.
bool confirmed(const Month& month) {
    QString text = QStringLiteral("Proses Aplikasi Bunga bulan %1.\n").arg(month.name);
    if (month.day != month.lastDay)
        text += QStringLiteral("Hari ini tanggal %1, bukan akhir bulan.\n").arg(month.day);
    if (!core::confirm(text + QStringLiteral("Yakin akan melakukan Proses Aplikasi Bunga ?")))
        return false;
    // The month was applied already when its month-end rows exist: only a second Yes goes on.
    return month.rows == 0 ||
           core::confirm(
               QStringLiteral(
                   "Bulan ini sudah ada %1 transaksi \"%2\": Proses Aplikasi "
                   "Bunga bulan ini sudah pernah dijalankan. Yakin akan menjalankannya lagi ?")
                   .arg(count(month.rows), sumberDana));
}

[[noreturn]] void appliedElsewhere(const Month& month) {
    throw DataError(QStringLiteral("Proses Aplikasi Bunga bulan %1 sedang atau baru saja "
                                   "dijalankan di workstation lain. Tidak ada transaksi yang "
                                   "ditulis.")
                        .arg(month.name));
}

// The figures of a list belong to the month it was read in: written in another month they
// would be that month's interest.
QString otherMonth(const QString& listMonth, const QString& now) {
    if (now == listMonth)
        return QString();
    return QStringLiteral("Daftar nominatif dibaca untuk bulan %1, sedangkan sekarang sudah "
                          "bulan %2. Tekan \"Refresh\" untuk membaca daftar bulan %2. Tidak ada "
                          "transaksi yang ditulis.")
        .arg(monthName(listMonth), monthName(now));
}

// Each account's balance as it stands now, locked until the run's transaction ends: a
// booking at any branch waits for the run instead of slipping in between the read and the
// rows chained from it. In cents.
QHash<QString, qint64> lockBalances() {
    Query& q = *dm->qsaldokini;
    q.close();
    q.open();
    QHash<QString, qint64> balances;
    balances.reserve(q.recordCount());
    const int cRekening = q.fieldIndex(QStringLiteral("rekening"));
    const int cSaldo = q.fieldIndex(QStringLiteral("saldo"));
    for (int row = 0; row < q.recordCount(); ++row) {
        const Field saldo(&q, cSaldo, row);
        // An empty balance is left out: the account's rows then stop the run, naming it.
        if (!saldo.isNull())
            balances.insert(Field(&q, cRekening, row).asString(),
                            std::llround(saldo.asFloat() * 100));
    }
    q.close();
    return balances;
}

// The list's column of a figure, looked up once for all rows.
int column(const Query& list, const char* name) {
    const int index = list.fieldIndex(QLatin1String(name));
    if (index < 0)
        throw DataError(
            QStringLiteral("%1: Field '%2' not found").arg(list.objectName(), QLatin1String(name)));
    return index;
}

// An empty figure that a row needs stops the run, naming the account so the product can be
// mended.
double figure(const Field& value, const char* name, const QString& rekening) {
    if (value.isNull())
        throw DataError(QStringLiteral("Rekening %1: %2 kosong, Proses Aplikasi Bunga dibatalkan.")
                            .arg(rekening, QLatin1String(name)));
    return value.asFloat();
}

// An empty figure counts as not zero: the row that needs it then stops the run.
bool notZero(const Field& figure) {
    return figure.isNull() || figure.asFloat() != 0;
}

// A balance in cents as the server's DECIMAL takes it: whole rupiah as an integer, else exact
// decimal text (no conversion through a double or the locale).
QVariant rupiah(qint64 cents) {
    if (cents % 100 == 0)
        return cents / 100;
    const qint64 whole = std::llabs(cents);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// What a run wrote, in whole rupiah.
struct Written {
    int accounts = 0;
    qint64 rows = 0;
    qint64 bunga = 0;
    qint64 adm = 0;
    qint64 pajak = 0;
};

Written writeRows(Query& list, const QHash<QString, qint64>& balances, const QString& userId,
                  QProgressDialog& progress) {
    Written written;
    InsertBatch batch(*dm->qinstrantab);
    const int cCabang = column(list, "cabang");
    const int cRekening = column(list, "rekening");
    const int cBunga = column(list, "bunga");
    const int cAdm = column(list, "adm");
    const int cPajak = column(list, "Pajak");
    const int total = list.recordCount();
    // About a hundred updates, whatever the size of the bank.
    const int step = std::max(100, total / 100);
    try {
        for (int row = 0; row < total; ++row) {
            const Field bunga(&list, cBunga, row);
            const Field adm(&list, cAdm, row);
            const Field pajak(&list, cPajak, row);
            const bool interest = notZero(bunga);
            const bool fee = notZero(adm);
            const bool tax = notZero(pajak);
            if (interest || fee || tax) {
                const QString cabang = Field(&list, cCabang, row).asString();
                const QString rekening = Field(&list, cRekening, row).asString();
                // Amounts go in as whole rupiah, as the list shows them; each balance is the one
                // before it plus the credit minus the debit as written, starting from the
                // account's balance of this moment, so the balances follow from the movements to
                // the rupiah.
                const auto current = balances.constFind(rekening);
                if (current == balances.constEnd())
                    throw DataError(
                        QStringLiteral(
                            "Rekening %1: saldo kosong, Proses Aplikasi Bunga dibatalkan.")
                            .arg(rekening));
                qint64 balance = *current;
                ++written.accounts;
                // One row of qinstrantab: p0, p2 to p8.
                auto add = [&](const QString& sandi, qint64 debet, qint64 kredit) {
                    balance += (kredit - debet) * 100;
                    ++written.rows;
                    batch.add({cabang, rekening, sandi, debet, kredit, rupiah(balance), sumberDana,
                               userId});
                };
                if (interest) {
                    const qint64 amount = core::roundHalfEven(figure(bunga, "bunga", rekening));
                    add(QStringLiteral("31"), 0, amount);
                    written.bunga += amount;
                }
                if (fee) {
                    const qint64 amount = core::roundHalfEven(figure(adm, "adm", rekening));
                    add(QStringLiteral("41"), amount, 0);
                    written.adm += amount;
                }
                if (tax) {
                    const qint64 amount = core::roundHalfEven(figure(pajak, "pajak", rekening));
                    add(QStringLiteral("51"), amount, 0);
                    written.pajak += amount;
                }
            }
            if ((row + 1) % step == 0 || row + 1 == total) {
                progress.setLabelText(QStringLiteral("Aplikasi Bunga: %1 dari %2 rekening")
                                          .arg(count(row + 1), count(total)));
                progress.setValue(row + 1);
            }
        }
    } catch (...) {
        // A statement already on its way failed first: its error is the one to show.
        batch.wait();
        throw;
    }
    batch.finish();
    return written;
}

// The progress of a run: no close button, and neither Esc nor the window manager closes it,
// since the rows are written inside one open transaction until the run ends.
class RunProgress : public QProgressDialog {
  public:
    explicit RunProgress(QWidget* parent) : QProgressDialog(parent) {
        setWindowTitle(QStringLiteral("Tabungan"));
        setWindowModality(Qt::ApplicationModal);
        setCancelButton(nullptr);
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setAutoClose(false);
        setAutoReset(false);
        setMinimumDuration(0);
    }
    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

QString serverMonth() {
    Query& q = *dm->qbulanini;
    q.close();
    q.open();
    return q.fieldByName("bulan").asString();
}

void applyInterest(Query& list, const QString& listMonth, const QString& userId, QWidget* window) {
    list.checkOpen();
    const Month month = readMonth();
    if (const QString other = otherMonth(listMonth, month.key); !other.isEmpty()) {
        core::message(other);
        return;
    }
    if (!confirmed(month))
        return;

    // Nothing else may run meanwhile: a refresh would re-read the list being written, a
    // second run would write it twice.
    const core::ExclusiveCommand exclusive;
    RunProgress progress(window);
    progress.setRange(0, list.recordCount());
    progress.setValue(0);
    // Up and painted at once: the officer sees the run begin, however long it takes.
    progress.show();
    QCoreApplication::processEvents();

    Connection& connection = Connection::instance();
    Claim claim(*dm->qbulanbaru, *dm->qbulanlagi, *dm->qbulanklaim, {{"bulan", month.key}});
    connection.transaction(Connection::Length::Long);
    Written written;
    try {
        // The month's run number goes from what the officer saw to the next, or the run stops
        // before any row.
        if (!claim.take(month.runs, {{"petugasid", userId}}))
            appliedElsewhere(month);
        // Midnight may have passed since the question: only the month is read again, the claim
        // above stands for its runs.
        if (const QString other = otherMonth(listMonth, serverMonth()); !other.isEmpty())
            throw DataError(other);
        written = writeRows(list, lockBalances(), userId, progress);
        audit::record(audit::monthEnd, month.key,
                      QStringLiteral("rekening=%1 transaksi=%2 bunga=%3 adm=%4 pajak=%5")
                          .arg(written.accounts)
                          .arg(written.rows)
                          .arg(written.bunga)
                          .arg(written.adm)
                          .arg(written.pajak));
        connection.commit([&claim] { return claim.landed(); });
    } catch (const DataError& e) {
        connection.rollback();
        // A cluster refuses the commit of the one of two conflicting transactions that
        // came second.
        if (e.code() == 1213)
            throw DataError(QStringLiteral("Workstation lain mengubah data yang sama pada saat "
                                           "yang sama (mungkin Proses Aplikasi Bunga bulan %1 "
                                           "juga). Tidak ada transaksi yang ditulis.")
                                .arg(month.name));
        throw;
    } catch (...) {
        connection.rollback();
        throw;
    }
    journal::notice(
        QStringLiteral("Aplikasi Bunga bulan %1 selesai: %2 rekening, %3 transaksi, oleh %4")
            .arg(month.key)
            .arg(written.accounts)
            .arg(written.rows)
            .arg(userId));
    if (list.recordCount() > 0)
        list.last(); // as after walking the list: the grid ends on its last row
}

} // namespace monthend
