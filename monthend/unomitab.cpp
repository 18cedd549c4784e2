/*
 * The branch nominative list binds the login context's branch as the list's parameter p0 and
 * closes its nomitab.db handle when the dialog finishes.
 */
#include "monthend/unomitab.h"

#include "core/guard.h"
#include "core/logincontext.h"
#include "data/uDm.h"

Tfrmnomitab* frmnomitab = nullptr;

Tfrmnomitab::Tfrmnomitab()
    : NominatifWindow(QStringLiteral("frmnomitab"), QStringLiteral("Nominatif Tabungan Cabang"),
                      dm->qnomitab, QStringLiteral("PAJAK"),
                      {QStringLiteral("c:\\vidazuravu\\nomitabcab.rpt"),
                       QStringLiteral("BPR KORVENA NOMINATIF TABUNGAN CABANG")}) {
    addTutup();
}

void Tfrmnomitab::setListParams(Query& list) {
    list.setParam("p0", LoginContext::instance().branch());
}

// accept, reject and closing the window all end in done(), so the table handle is closed whichever
// way the window goes.
void Tfrmnomitab::done(int result) {
    FormClose();
    NominatifWindow::done(result);
}

void Tfrmnomitab::FormClose() {
    core::runCommand([this] { tbnomitab.close(); });
}
