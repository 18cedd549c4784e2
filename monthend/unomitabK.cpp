/*
 * The consolidated nominative list adds the interest application command, which hands the list
 * dataset, the month it was read in and the login's user ID to monthend::applyInterest. It also
 * adds two commands that have no action.
 */
#include "monthend/unomitabK.h"

#include "core/logincontext.h"
#include "data/uDm.h"
#include "monthend/aplikasibunga.h"
#include "widgets/commands.h"

TfrmNomiK* frmNomiK = nullptr;

TfrmNomiK::TfrmNomiK()
    : NominatifWindow(QStringLiteral("frmNomiK"), QStringLiteral("Nominatif Tabungan Konsolidasi"),
                      dm->qnomiK, QStringLiteral("APAJAK"),
                      {QStringLiteral("c:\\vidazuravu\\nomitabK.rpt"),
                       QStringLiteral("BPR KORVENA NOMINATIF TABUNGAN KONSOLIDASI")}) {
    Aplikasi = addCommand(ToolBar1, "Aplikasi", QStringLiteral("Aplikasi Bunga"), 26,
                          QKeySequence(Qt::ALT | Qt::Key_A), [this] { AplikasiExecute(); });
    // No command behind these two: shown disabled.
    Jurnal = addCommand(ToolBar1, "Jurnal", QStringLiteral("Jurnal-Jurnal"), 28,
                        QKeySequence(Qt::ALT | Qt::Key_J), nullptr);
    Informasi = addCommand(ToolBar1, "Informasi", QStringLiteral("Informasi"), 6,
                           QKeySequence(Qt::ALT | Qt::Key_I), nullptr);
    addTutup();
}

void TfrmNomiK::AplikasiExecute() {
    // Passing listMonth() lets applyInterest refuse a list that was read in a month other than the
    // server's current one, and write nothing.
    monthend::applyInterest(*dm->qnomiK, listMonth(), LoginContext::instance().userId(), this);
}
