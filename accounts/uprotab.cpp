/*
 * Builds the product window over dm->tbprotab with twelve listed columns, "caraperhitungan"
 * offered as STP or HARIAN. Both a program-driven show and the reread command call BatalExecute,
 * so a reread goes through the same open as the first read. "Tutup" closes the window.
 */
#include "accounts/uprotab.h"

#include "core/guard.h"
#include "data/uDm.h"
#include "widgets/commands.h"

#include <QShowEvent>

Tfrmprotab* frmprotab = nullptr;

Tfrmprotab::Tfrmprotab(QWidget* parent)
    : TableWindow("frmprotab", QStringLiteral("Produk Tabungan"), dm->tbprotab,
                  {{"ProdukID"},
                   {"cabang"},
                   {"NamaProduk"},
                   {"Keterangan"},
                   {"SukuBunga"},
                   {"Adm"},
                   {"caraperhitungan", {"STP", "HARIAN"}},
                   {"MinimalBunga"},
                   {"rekbb"},
                   {"rekbunga"},
                   {"rekadm"},
                   {"rekpajak"}},
                  parent) {
    Batal = addCommand(ToolBar1, "Batal", QStringLiteral("Batal"), 14, commandkeys::reread,
                       [this] { BatalExecute(); });
    Tutup = addCommand(ToolBar1, "Tutup", QStringLiteral("Tutup"), 19, commandkeys::close,
                       [this] { TutupExecute(); });
}

void Tfrmprotab::showEvent(QShowEvent* event) {
    TableWindow::showEvent(event);
    // A restore from minimized is spontaneous and leaves the rows as they stand; only a show the
    // program requests reopens the table.
    if (!event->spontaneous())
        core::runCommand([this] { BatalExecute(); });
}

void Tfrmprotab::BatalExecute() {
    // Unlike the analysis windows' reads, the table is not closed first.
    dm->tbprotab->open();
}

void Tfrmprotab::TutupExecute() {
    close();
}
