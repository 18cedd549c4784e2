/*
 * Searches savings accounts of every branch by a fragment of the account number or of the
 * customer's name, showing each hit as a record panel. The radio buttons choose between two
 * prepared queries, qcaritabrek and qcaritabnama. The chosen one becomes the grid's dataset before
 * it is reopened, so Batal, the Excel export and the panel button all act on the query searched
 * last. A panel's button hands its account number to the savings card window and shows that window
 * modally.
 */
#include "accounts/ucaritab.h"

#include "accounts/ukartutab.h"
#include "core/dialogs.h"
#include "core/guard.h"
#include "core/windowhost.h"
#include "data/uDm.h"
#include "widgets/artwork.h"
#include "widgets/commands.h"
#include "widgets/recordpanelgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Tfrmcaritab* frmcaritab = nullptr;

Tfrmcaritab::Tfrmcaritab(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("frmcaritab");
    setWindowTitle(QStringLiteral("Pencarian Nasabah Tabungan"));
    setWindowState(Qt::WindowMaximized);

    toolbar = new QToolBar(this);
    toolbar->setObjectName("toolbar");
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Batal = addCommand(toolbar, "Batal", QStringLiteral("Batal"), 14, commandkeys::clear,
                       [this] { BatalExecute(); });
    Cari = addCommand(toolbar, "Cari", QStringLiteral("Cari"), 21, commandkeys::search,
                      [this] { CariExecute(); });
    toolbar->addSeparator();
    Tutup = addCommand(toolbar, "Tutup", QStringLiteral("Tutup"), 19, commandkeys::close,
                       [this] { TutupExecute(); });

    edcari = new QLineEdit(this);
    edcari->setObjectName("edcari");
    edcari->setMinimumWidth(260);
    ednama = new QRadioButton(QStringLiteral("Menurut Nama"), this);
    ednama->setObjectName("ednama");
    ednama->setChecked(true);
    edrek = new QRadioButton(QStringLiteral("Menurut Rekening"), this);
    edrek->setObjectName("edrek");

    const QList<QList<PanelField>> columns{
        {{"Rekening", "rekening", PanelField::Style::Strong},
         {"Produk ID", "produkid"},
         {"Cabang", "cabang"},
         {"Blokir", "blokir", PanelField::Style::Strong},
         {"Alasan Blokir", "alasan"}},
        {{"Nama", "nama", PanelField::Style::Strong},
         {"Alamat", "alamat"},
         {"Kecamatan", "kecamatan"},
         {"Pengenal", "pengenal"},
         {"No. Pengenal", "nopengenal"}},
        {{"Nama Ibu Kandung", "namaibu"},
         {"Jenis Kelamin", "kelamin"},
         {"Batas Blokir", "batasblokir"},
         {"SALDO", "saldo", PanelField::Style::Large, true}},
    };
    grid = new RecordPanelGrid(this);
    grid->setObjectName("grid");
    grid->setPanel(artwork::largeIcon(1), QStringLiteral("Kartu TAB."), columns);
    grid->setPanelsPerView(7);
    // The number query is bound at start so the grid has a dataset before the first search, and
    // Batal has one to close.
    grid->setDataset(dm->qcaritabrek);
    addExcelCommand(toolbar, grid->saveToExcelAction, Tutup);
    connect(grid, &RecordPanelGrid::buttonClicked, this,
            core::guarded([this] { RzButton1Click(); }));
    // Enter in the keyword field searches just like the Cari command.
    connect(edcari, &QLineEdit::returnPressed, this, core::guarded([this] { CariExecute(); }));

    auto* keyword = new QHBoxLayout;
    keyword->addWidget(new QLabel(QStringLiteral("Kata Kunci"), this));
    keyword->addWidget(edcari);
    keyword->addSpacing(16);
    keyword->addWidget(ednama);
    keyword->addWidget(edrek);
    keyword->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(toolbar);
    layout->addLayout(keyword);
    layout->addWidget(grid, 1);
}

void Tfrmcaritab::BatalExecute() {
    grid->dataset()->close();
}

void Tfrmcaritab::CariExecute() {
    // An empty keyword stops here with a prompt, and the focus goes back to the field for typing.
    if (edcari->text().isEmpty()) {
        core::message(
            QStringLiteral("Isikan kata kunci dan kriteria pencarian terlebih dahulu ... "));
        edcari->setFocus();
        return;
    }
    // Both queries take the pattern through one parameter, p0, so only the choice of query differs
    // between the two criteria.
    Query* hits = edrek->isChecked() ? dm->qcaritabrek : dm->qcaritabnama;
    // Switching the grid first makes the panels follow the query being searched. The query that is
    // not chosen is left as it was, neither closed nor reopened.
    grid->setDataset(hits);
    hits->close();
    hits->prepare();
    // Used as typed: "%" and "_" in the keyword act as wildcards.
    hits->setParam("p0", "%" + edcari->text() + "%");
    hits->open();
}

void Tfrmcaritab::TutupExecute() {
    close();
}

void Tfrmcaritab::RzButton1Click() {
    // Only the number is set, taken from the grid's row at the dataset's current record. The
    // card's show handler clears any loaded account and selects this number, and the lookup runs
    // when the field is left or a print asks for it.
    frmKartu->edrekening->setText(grid->valueText(grid->dataset()->recNo(), "rekening"));
    WindowHost::instance().showModal(frmKartu);
}
