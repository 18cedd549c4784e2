/*
 * Defines the column layouts of the workstation's local tables as FieldDef lists, each entry
 * giving a name, a FieldType and, on some entries, a third and fourth value. createStore turns the
 * info, tran, form5 and rekaptab layouts into tables through LocalTable. The same functions are
 * also available to windows that create their own tables later.
 */
#include "reports/stagingtables.h"

#include "reports/localtable.h"

#include <QFileInfo>

namespace staging {

// A single three-character text field; createStore writes the branch code into it as the only row
// of a new info.db.
QList<FieldDef> infoFields() {
    return {{"cabangid", FieldType::Text, 3}};
}

QList<FieldDef> tranFields() {
    return {{"rekening", FieldType::Text, 30},  {"nama", FieldType::Text, 60},
            {"debet", FieldType::Float},        {"kredit", FieldType::Float},
            {"sandi", FieldType::Text, 3},      {"petugasid", FieldType::Text, 10},
            {"otorisasi", FieldType::Text, 11}, {"cabang", FieldType::Text, 3}};
}

QList<FieldDef> form5Fields() {
    return {{"jumlah", FieldType::Integer},
            {"kelompok", FieldType::Integer},
            {"golonganpemilik", FieldType::Text, 3},
            {"sukubunga", FieldType::Float},
            {"saldo", FieldType::Float}};
}

QList<FieldDef> rekaptabFields() {
    return {{"kode", FieldType::Text, 30},   {"perkiraan", FieldType::Text, 20},
            {"debet", FieldType::Float},     {"kredit", FieldType::Float},
            {"cabang", FieldType::Text, 10}, {"tujuan", FieldType::Text, 12}};
}

// The fourth value is true only on the Float money fields, the currency amounts the header's note
// refers to; Sukubunga is a Float without it.
QList<FieldDef> nomitabFields() {
    return {{"Rekening", FieldType::Text, 30},         {"Nama", FieldType::Text, 30},
            {"Alamat", FieldType::Text, 40},           {"Sukubunga", FieldType::Float},
            {"Saldo", FieldType::Float, 0, true},      {"Rendah", FieldType::Float, 0, true},
            {"Golongan", FieldType::Text, 4},          {"Bunga", FieldType::Float, 0, true},
            {"Adm", FieldType::Float, 0, true},        {"Pajak", FieldType::Float, 0, true},
            {"Saldoakhir", FieldType::Float, 0, true}, {"Produkid", FieldType::Text, 30}};
}

// waktu and rincian are the only text fields here given no third value.
QList<FieldDef> jejakFields() {
    return {{"waktu", FieldType::Text},      {"petugasid", FieldType::Text, 30},
            {"cabang", FieldType::Text, 10}, {"workstation", FieldType::Text, 64},
            {"aksi", FieldType::Text, 30},   {"objek", FieldType::Text, 100},
            {"rincian", FieldType::Text}};
}

// isNew is taken before createIfMissing, because afterwards the file exists whether or not it did
// before. Only a store without info.db gets the branch row, so running this again neither adds a
// second row nor changes the branch already stored.
void createStore(const QString& branch) {
    LocalTable info("info.db");
    const bool isNew = !QFileInfo::exists(info.path());
    info.createIfMissing(infoFields());
    if (isNew) {
        info.open();
        info.append();
        info.setField("cabangid", branch);
        info.post();
        info.close();
    }
    // These three tables are only created; no rows are written into them.
    LocalTable("tran.db").createIfMissing(tranFields());
    LocalTable("form5.db").createIfMissing(form5Fields());
    LocalTable("rekaptab.db").createIfMissing(rekaptabFields());
}

} // namespace staging
