#include "monthend/aplikasibunga.h"

#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/formats.h"
#include "core/guard.h"
#include "core/journal.h"
#include "data/routines.h"
#include "data/uDm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLocale>
#include <QProgressDialog>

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

// The rows the list asks for, as the server writes them, in whole rupiah.
struct Figures {
    int accounts = 0;
    qint64 rows = 0;
    qint64 bunga = 0;
    qint64 adm = 0;
    qint64 pajak = 0;
    quint64 shares = 0; // the sum of the rows' shares of the digest
    // What the server compares with the figures it computes itself (routines.sql,
    // tab_aplikasi_bunga).
    QString digest() const { return QStringLiteral("%1:%2").arg(rows).arg(shares); }
};

// A row's share of the digest: the first 40 bits of the SHA-256 of "account:code:amount".
quint64 share(const QString& rekening, const char* sandi, qint64 amount) {
    const QByteArray hash =
        QCryptographicHash::hash((rekening + QLatin1Char(':') + QLatin1String(sandi) +
                                  QLatin1Char(':') + QString::number(amount))
                                     .toUtf8(),
                                 QCryptographicHash::Sha256);
    return hash.left(5).toHex().toULongLong(nullptr, 16);
}

// Per account, an interest, fee and tax row for each figure that is not zero, amounts in whole
// rupiah (a half to even), as the officer's list shows them.
Figures listFigures(const Query& list) {
    Figures figures;
    const int cRekening = column(list, "rekening");
    const int cBunga = column(list, "bunga");
    const int cAdm = column(list, "adm");
    const int cPajak = column(list, "Pajak");
    for (int row = 0; row < list.recordCount(); ++row) {
        const QString rekening = Field(&list, cRekening, row).asString();
        bool any = false;
        auto add = [&](const Field& value, const char* name, const char* sandi, qint64& total) {
            if (!notZero(value))
                return;
            const qint64 amount = core::roundHalfEven(figure(value, name, rekening));
            any = true;
            ++figures.rows;
            total += amount;
            figures.shares += share(rekening, sandi, amount);
        };
        add(Field(&list, cBunga, row), "bunga", "31", figures.bunga);
        add(Field(&list, cAdm, row), "adm", "41", figures.adm);
        add(Field(&list, cPajak, row), "pajak", "51", figures.pajak);
        if (any)
            ++figures.accounts;
    }
    return figures;
}

// The progress of a run: no close button, and neither Esc nor the window manager closes it,
// since the server writes the rows inside one transaction until the run ends.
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

    const Figures figures = listFigures(list);
    // Nothing else may run meanwhile: a refresh would re-read the list being written, a
    // second run would write it twice.
    const core::ExclusiveCommand exclusive;
    RunProgress progress(window);
    progress.setRange(0, 0);
    progress.setLabelText(QStringLiteral("Aplikasi Bunga: %1 transaksi untuk %2 rekening ...")
                              .arg(count(figures.rows), count(figures.accounts)));
    // Up and painted at once: the officer sees the run begin, however long it takes.
    progress.show();
    QCoreApplication::processEvents();
    try {
        // The server computes the rows itself, from the month it claims over the runs the
        // officer saw, and writes them only when they are the figures of this list.
        routines::applyInterest(listMonth, month.runs, figures.digest());
    } catch (const DataError& e) {
        // A cluster refuses the commit of the one of two conflicting transactions that
        // came second.
        if (e.code() == 1213)
            throw DataError(QStringLiteral("Workstation lain mengubah data yang sama pada saat "
                                           "yang sama (mungkin Proses Aplikasi Bunga bulan %1 "
                                           "juga). Tidak ada transaksi yang ditulis.")
                                .arg(month.name));
        throw;
    }
    journal::notice(
        QStringLiteral("Aplikasi Bunga bulan %1 selesai: %2 rekening, %3 transaksi, oleh %4")
            .arg(month.key)
            .arg(figures.accounts)
            .arg(figures.rows)
            .arg(userId));
    if (list.recordCount() > 0)
        list.last(); // as after walking the list: the grid ends on its last row
}

} // namespace monthend
