/*
 * Builds the account table window over dm->tbtab with fifteen listed columns, "Blokir" offered as
 * TRUE or FALSE. The table opens the first time the program shows the window. "Tutup" closes the
 * window, and the reread command is given a null handler.
 */
#include "accounts/umaintab.h"

#include "core/guard.h"
#include "data/uDm.h"
#include "widgets/commands.h"

#include <QShowEvent>

Tfrmmaintab* frmmaintab = nullptr;

Tfrmmaintab::Tfrmmaintab(QWidget* parent)
    : TableWindow("frmmaintab", QStringLiteral("Pemeliharaan Data Tabungan"), dm->tbtab,
                  {{"Tanggal"},
                   {"ProdukID"},
                   {"Cabang"},
                   {"rekening"},
                   {"PinID"},
                   {"SetoranAwal"},
                   {"SumberDana"},
                   {"TglTutup"},
                   {"Blokir", {"TRUE", "FALSE"}},
                   {"Alasan"},
                   {"BatasBlokir"},
                   {"Memo"},
                   {"PetugasID"},
                   {"Otorisasi"},
                   {"TanggallOtorisasi"}},
                  parent) {
    Batal =
        addCommand(ToolBar1, "Batal", QStringLiteral("Batal"), 14, commandkeys::reread, nullptr);
    Tutup = addCommand(ToolBar1, "Tutup", QStringLiteral("Tutup"), 19, commandkeys::close,
                       [this] { TutupExecute(); });
}

void Tfrmmaintab::showEvent(QShowEvent* event) {
    TableWindow::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored,
    // so only a show the program asks for opens the table again.
    if (!event->spontaneous())
        core::runCommand([this] { FormShow(); });
}

void Tfrmmaintab::FormShow() {
    dm->tbtab->open();
}

void Tfrmmaintab::TutupExecute() {
    close();
}
