/*
 * Builds the program's shared set of queries, its two editable tables and its routine calls, then
 * reconnects to the server. Each Query is created as a child of Tdm with a name and a list of
 * statement lines. Some queries get a declared field list, a calculated field or a lookup field
 * before use. Parameters appear as :name markers in the statement text. The shared connection is
 * closed and opened again at the end of construction, and closed when Tdm is destroyed.
 */
#include "data/uDm.h"

#include "core/guard.h"
#include "data/connection.h"

#include <cmath>

// Starts null; nothing in this file assigns it.
Tdm* dm = nullptr;

namespace {

// Declared fields of the nominative view, in the order of its columns; blokir and tanggal
// only where the dataset reads them.
QList<FieldDef> nominativeFields(bool withBlockAndDate) {
    // Two variants are built: qrytab reads blokir and tanggal from vnomitab, while qnomitab and
    // qnomiK declare neither. The same list therefore serves both, with the two fields inserted at
    // their column positions.
    QList<FieldDef> fields{
        {"rekening", FieldType::Text, 30},   {"cabang", FieldType::Text, 10},
        {"nama", FieldType::Text, 30},       {"golongannasabah", FieldType::Text, 3},
        {"alamat", FieldType::Text, 100},    {"sukubunga", FieldType::Float},
        {"minimalbunga", FieldType::Integer}};
    if (withBlockAndDate)
        fields << FieldDef{"blokir", FieldType::Text, 5};
    fields << FieldDef{"produkid", FieldType::Text, 10};
    if (withBlockAndDate)
        fields << FieldDef{"tanggal", FieldType::DateTime};
    fields << QList<FieldDef>{{"rekbb", FieldType::Text, 20},    {"rekadm", FieldType::Text, 30},
                              {"rekbunga", FieldType::Text, 20}, {"rekpajak", FieldType::Text, 20},
                              {"SALDO", FieldType::Float},       {"RENDAH", FieldType::Float},
                              {"GOLONGAN", FieldType::Integer},  {"bunga", FieldType::Float},
                              {"adm", FieldType::Float},         {"Pajak", FieldType::Float},
                              {"saldoakhir", FieldType::Float}};
    return fields;
}

// Currency values hold four decimals.
double currency(double value) {
    // Rounds to the nearest ten-thousandth: 1.23456 times 10000 is 12345.6, which rounds to 12346
    // and gives 1.2346. std::round takes halves away from zero.
    return std::round(value * 10000.0) / 10000.0;
}

// The closing balance the nominative lists show and print: SALDO + bunga - adm - Pajak, added
// and subtracted in that order; empty when a term is empty.
QVariant saldoAkhir(const Query& q, int row) {
    // Field positions are looked up on every call, unlike in the qryadt calculation.
    const Column& saldo = q.column(q.fieldIndex("SALDO"));
    const Column& bunga = q.column(q.fieldIndex("bunga"));
    const Column& adm = q.column(q.fieldIndex("adm"));
    const Column& pajak = q.column(q.fieldIndex("Pajak"));
    if (saldo.isNull(row) || bunga.isNull(row) || adm.isNull(row) || pajak.isNull(row))
        return QVariant();
    // With SALDO 1000, bunga 5.5, adm 2 and Pajak 1.1, the steps give 1005.5, then 1003.5, then
    // 1002.4.
    return QVariant(currency(saldo.numberUnchecked(row) + bunga.numberUnchecked(row) -
                             adm.numberUnchecked(row) - pajak.numberUnchecked(row)));
}

} // namespace

Tdm::Tdm(QObject* parent) : QObject(parent) {
    setObjectName("dm");
    // Every query is a child of Tdm and is destroyed with it; a query made without statement lines
    // gets an empty list.
    auto query = [this](const char* name, const QStringList& sql = {}) {
        auto* q = new Query(QString::fromLatin1(name), this);
        q->setSql(sql);
        return q;
    };
    // qrytab's declared list is the variant that includes blokir and tanggal.
    qrytab = query("qrytab", {"select * from vnomitab"});
    qrytab->setDeclaredFields(nominativeFields(true));
    qrytmp1 = query("qrytmp1");
    qrytmp2 = query("qrytmp2");
    // The third line is a comment that ends at its line break.
    const QStringList accountWithCustomer{
        "select a.id, a.rekening, a.tanggal, a.ProdukID, a.cabang, b.nama, b.alamat, "
        "b.kecamatan, b.NoPengenal, b.Kelamin, ",
        "       b.pengenal, a.alasan,a.blokir, a.batasblokir,b.namaibu , ",
        "--       (SELECT sum(kredit)-sum(debet) from trantab where rekening=a.rekening ) as "
        "saldo ",
        "a.saldo ", "from tabungan a join "};
    // The shared text ends in "join ", so this piece completes it as "tabungan a join pin b", with
    // the join condition in WHERE and at most one account returned.
    qcaritab = query("qcaritab", accountWithCustomer + QStringList{"pin b where a.pinid=b.PinID "
                                                                   "and  a.rekening=:rekening "
                                                                   "limit 1 "});
    // In time order: on a cluster ids are not (each node steps its own), and the running
    // balances read in that order.
    qkartutab = query("qkartutab", {"select cabang, tanggal, sandi, debet, kredit, saldo, "
                                    "petugasid from trantab where rekening=:rekening "
                                    "order by tanggal, id"});
    // The month key comes from the server's date, so every workstation reads the same month.
    qbulanini = query("qbulanini", {"select date_format(CURDATE(), '%Y-%m') as bulan"});
    // Counts this month's month-end transactions. The lower bound is the first day of the current
    // month: on the 17th, CURDATE() minus 16 days. The subquery adds that month's jalan from
    // aplikasibunga, or null when it has no row.
    qakhirbulan = query(
        "qakhirbulan",
        {"select count(*) as jumlah, date_format(CURDATE(), '%Y-%m') as bulan,",
         "DAYOFMONTH(CURDATE()) as hari, DAYOFMONTH(LAST_DAY(CURDATE())) as akhir,",
         "(select jalan from aplikasibunga where bulan=date_format(CURDATE(), '%Y-%m')) as jalan",
         "from trantab", "where sumberdana='Proses Akhir Bulan'",
         "and tanggal >= CURDATE() - INTERVAL (DAYOFMONTH(CURDATE()) - 1) DAY"});
    // Never the password: the login routine checks it.
    qcaripetugas = query("qcaripetugas", {"select petugasid, nama, bagian, konsolidasi from "
                                          "petugas where petugasid=:p0 limit 1"});
    // The two grid tables each take a table name, and they read their rows only when opened.
    tbprotab = new Table("tbprotab", "protab", this);
    tbtab = new Table("tbtab", "tabungan", this);
    // The account-number and name searches both finish the shared text with an ON join, take a
    // LIKE pattern in :p0, and return at most 7 and 21 rows.
    qcaritabrek = query("qcaritabrek",
                        accountWithCustomer + QStringList{"pin b ON a.pinid=b.PinID  ",
                                                          "WHERE a.rekening like :p0", "limit 7"});
    qcaritabnama = query("qcaritabnama",
                         accountWithCustomer + QStringList{"pin b ON a.pinid=b.PinID  ",
                                                           "WHERE b.NAMA like :p0", "limit 21"});
    qck = query("qck");
    // Selects the stored position of one account by :rekening; its idterakhir and tanggalterakhir
    // share their names with qbarisbaru's markers.
    qposisibuku =
        query("qposisibuku",
              {"select jalan, idterakhir, tanggalterakhir, baris, petugasid, tanggal, token",
               "from posisibuku where rekening=:rekening"});
    // Never printed (no last id): every transaction.
    qbarisbaru = query("qbarisbaru", {"select * from trantab where rekening=:rekening",
                                      "and (:idterakhir is null or tanggal > :tanggalterakhir",
                                      "     or (tanggal = :tanggalterakhir and id > :idterakhir))",
                                      "order by tanggal, id"});

    qryadt = query("qryadt", {"select * from trantab"});
    qryadt->setDeclaredFields({{"Cabang", FieldType::Text, 3},
                               {"tanggal", FieldType::DateTime},
                               {"rekening", FieldType::Text, 30},
                               {"sandi", FieldType::Text, 3},
                               {"debet", FieldType::Float},
                               {"kredit", FieldType::Float},
                               {"saldo", FieldType::Float},
                               {"SumberDana", FieldType::Text, 11},
                               {"petugasid", FieldType::Text, 10},
                               {"Otorisasi", FieldType::Text, 11},
                               {"TglOtorisasi", FieldType::Text, 25}});
    // Field positions are found once: the calculation runs for every transaction of the bank.
    qryadt->addCalculatedField({"jumlah", FieldType::Float, 0, true},
                               [debet = -1, kredit = -1](const Query& q, int row) mutable {
                                   // The positions are cached in the lambda's own captures on the
                                   // first call; a debet of -1 means they are not looked up yet.
                                   if (debet < 0) {
                                       debet = q.fieldIndex("debet");
                                       kredit = q.fieldIndex("kredit");
                                   }
                                   const Column& d = q.column(debet);
                                   const Column& k = q.column(kredit);
                                   if (d.isNull(row) || k.isNull(row))
                                       return QVariant();
                                   // jumlah is debet plus kredit rounded to four places, so 0 and
                                   // 250.125 give 250.125; an empty side makes the sum empty.
                                   return QVariant(
                                       currency(d.numberUnchecked(row) + k.numberUnchecked(row)));
                               });

    qnomitab = query("qnomitab", {"select * from vnomitab where cabang=:p0"});
    qnomiK = query("qnomiK", {"select * from vnomitab "});
    // Both nominative lists use the variant without blokir and tanggal, and each gets saldo_akhir
    // computed by saldoAkhir().
    for (Query* list : {qnomitab, qnomiK}) {
        list->setDeclaredFields(nominativeFields(false));
        list->addCalculatedField({"saldo_akhir", FieldType::Float, 0, true}, saldoAkhir);
    }

    // Day, month and year are cut from the tanggal text: for a value laid out as yyyy-mm-dd,
    // characters 9-10, 6-7 and 1-4.
    qptran = query("qptran", {"select a.cabang, mid(a.tanggal,9,2) as tgl, mid(a.tanggal,6,2) as "
                              "bln, left(a.tanggal,4) as thn,",
                              "a.rekening, c.nama, a.debet, a.kredit, a.saldo",
                              "from trantab a inner join tabungan b on a.rekening=b.rekening",
                              "inner join pin c on b.pinid=c.pinid", "where a.cabang=:p0"});
    // The statements keep their lines as written, one source line each. A day is selected as a
    // range of tanggal (the same rows as LEFT(tanggal,10) = the day key), so that the server
    // finds them through its index instead of reading every transaction of the bank.
    // clang-format off
    qlaptabc = query("qlaptabc", {
        "select a.*,  b.pinid, c.nama from trantab a ",
        "inner join tabungan b on a.rekening=b.rekening",
        "inner join pin c on b.pinid=c.pinid",
        "where a.tanggal>=:p0 and a.tanggal<:p0 + interval 1 day and a.cabang=:p1"});
    // The same as qlaptabc without the branch condition, so it covers every branch for the day.
    qlaptab = query("qlaptab", {
        "select a.*,  b.pinid, c.nama from trantab a ",
        "inner join tabungan b on a.rekening=b.rekening",
        "inner join pin c on b.pinid=c.pinid",
        "where a.tanggal>=:p0 and a.tanggal<:p0 + interval 1 day "});
    // Selects the daily posting row of one branch and one day key.
    qposting = query("qposting", {
        "select jalan, petugasid, tanggal, baris, token from postingharian",
        "where cabang=:cabang and hari=:hari"});
    // The routines of routines.sql: the login and every write the server checks.
    qmasuk = query("qmasuk", {
        "call tab_masuk(:petugasid, :password, :workstation, :cabang, :sambung)"});
    qkeluar = query("qkeluar", {"call tab_keluar()"});
    qgantipassword = query("qgantipassword", {"call tab_ganti_password(:lama, :baru)"});
    qgantiCabang = query("qgantiCabang", {"call tab_ganti_cabang(:cabang)"});
    qjejak = query("qjejak", {"call tab_catat(:aksi, :objek, :rincian)"});
    qotorisasi = query("qotorisasi", {"call tab_otorisasi(:id)"});
    qubahtabel = query("qubahtabel", {"call tab_ubah_tabel(:aksi, :tabel, :kunci, :nilai)"});
    // Sets a session variable, which stays on the connection until it is set again or the
    // connection closes.
    qtoken = query("qtoken", {"set @tab_token = :token"});
    qpastikan = query("qpastikan", {"call tab_pastikan(:token)"});
    qpostingharian = query("qpostingharian",
                           {"call tab_posting(:cabang, :hari, :jalan, :baris, :debet, :kredit, "
                            ":token)"});
    qposisibukuPindah = query("qposisibukuPindah",
                              {"call tab_posisi_buku(:rekening, :jalan, :idterakhir, :baris, "
                               ":aksi, :rincian, :token)"});
    qaplikasibunga =
        query("qaplikasibunga", {"call tab_aplikasi_bunga(:bulan, :jalan, :ringkasan, :token)"});
    qjejakaudit = query("qjejakaudit", {"call tab_jejak_audit(:dari, :sampai, :aksi)"});
    // Unions six parts into one list of amounts per branch and code. The parts are the day's
    // totals per product ledger account, the branch cash account with debit and credit swapped,
    // and four parts for transactions on accounts of another branch, with codes read from refak in
    // each direction. UNION takes its column names from the first part, so every row reads as
    // cabang, tujuan, kode, debet, kredit.
    qRT = query("qRT", {
        "select a.cabang, b.cabang as tujuan, c.rekbb as kode, sum(debet) as debet,sum(kredit) as kredit",
        "from  trantab a   inner join tabungan b on a.rekening=b.rekening ",
        "inner join protab c ON b.produkid=c.produkid  ",
        " WHERE a.tanggal>=:p0 and a.tanggal<:p0 + interval 1 day and a.cabang=:p1  ",
        "group by a.cabang, b.cabang, c.rekbb ",
        "union",
        "select cabang",
        ",'KAS cabang' as tujuan",
        ",(select rekening from rekkas where cabang=a.cabang) as rekening",
        ",(select sum(kredit) from trantab WHERE tanggal>=:p0 and tanggal<:p0 + interval 1 day and cabang=a.cabang) as debet",
        ",(select sum(debet) from trantab WHERE tanggal>=:p0 and tanggal<:p0 + interval 1 day AND cabang=a.cabang ) as kredit",
        "from trantab a WHERE tanggal>=:p0 and tanggal<:p0 + interval 1 day and a.cabang=:p1  group by cabang",
        "union",
        "-- AKA CABANG",
        "select a.cabang, b.cabang as tujuan, ",
        "(select akac from refak where cabang=a.cabang and tujuan=b.cabang),",
        " sum(debet) as debet,0 as kredit",
        "from  trantab a   inner join tabungan b on a.rekening=b.rekening ",
        " WHERE a.cabang=:p1  and a.tanggal>=:p0 and a.tanggal<:p0 + interval 1 day and a.cabang<>b.cabang  ",
        "group by a.cabang ",
        "union",
        "-- AKP CABANG",
        "select a.cabang, b.cabang as tujuan, ",
        "(select akpc from refak where cabang=a.cabang and tujuan=b.cabang),",
        " 0 as debet,sum(kredit) as kredit",
        "from  trantab a   inner join tabungan b on a.rekening=b.rekening ",
        "-- inner join refak c ON c.cabang=a.cabang or c.tujuan=b.cabang    ",
        " WHERE a.cabang=:p1 and a.tanggal>=:p0 and a.tanggal<:p0 + interval 1 day and a.cabang<>b.cabang ",
        "group by a.cabang ",
        "union",
        "-- AKA TUJUAN",
        "select a.cabang, b.cabang as tujuan, ",
        "(select akac from refak where cabang=b.cabang and tujuan=a.cabang),",
        " sum(kredit) as debet,0 as kredit",
        "from  trantab a   inner join tabungan b on a.rekening=b.rekening ",
        " WHERE  a.cabang=:p1 and a.tanggal>=:p0 and a.tanggal<:p0 + interval 1 day and a.cabang<>b.cabang ",
        " group by b.cabang ",
        "union",
        "-- AKP TUJUAN",
        "select a.cabang, b.cabang as tujuan, ",
        "(select akpc from refak where cabang=b.cabang and tujuan=a.cabang) as kodex,",
        " 0 as debet,sum(debet) as kredit",
        "from  trantab a   inner join tabungan b on a.rekening=b.rekening ",
        " WHERE  a.cabang=:p1 and a.tanggal>=:p0 and a.tanggal<:p0 + interval 1 day  and a.cabang<>b.cabang ",
        "group by b.cabang"});
    // clang-format on
    tbperkiraan = query("tbperkiraan", {"select * from perkiraan"});
    // The declared fields follow those five union column names, which is why the code column is
    // kode even where a later part names it otherwise.
    qRT->setDeclaredFields({{"cabang", FieldType::Text, 3},
                            {"tujuan", FieldType::Text, 10},
                            {"kode", FieldType::Text, 30},
                            {"debet", FieldType::Float},
                            {"kredit", FieldType::Float}});
    // perkiraan shows, for each row, the perkiraan of the tbperkiraan row whose kode equals the
    // row's kode.
    qRT->addLookupField({"perkiraan", FieldType::Text, 20}, "kode", tbperkiraan, "kode",
                        "perkiraan");

    // Closing before opening replaces any connection that was already open.
    core::runCommand([] {
        Connection::instance().close();
        Connection::instance().open();
    });
}

// Closing the shared connection here ends its use together with the Tdm that opened it.
Tdm::~Tdm() {
    Connection::instance().close();
}
