#include "accounts/uOtorisasi.h"

#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/guard.h"
#include "core/logincontext.h"
#include "data/routines.h"
#include "data/uDm.h"
#include "widgets/commands.h"
#include "widgets/groupinggrid.h"

#include <QShowEvent>
#include <QVBoxLayout>

TfrmOtorisasi* frmOtorisasi = nullptr;

TfrmOtorisasi::TfrmOtorisasi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("frmOtorisasi");
    setWindowTitle(QStringLiteral("Otorisasi Transaksi Tabungan"));
    setWindowState(Qt::WindowMaximized);

    toolbar = new QToolBar(this);
    toolbar->setObjectName("toolbar");
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Otorisasi = addCommand(toolbar, "Otorisasi", QStringLiteral("Otorisasi"), 29,
                           QKeySequence(Qt::ALT | Qt::Key_O), [this] { OtorisasiExecute(); });
    Batal = addCommand(toolbar, "Batal", QStringLiteral("Batal"), 14, commandkeys::reread,
                       [this] { BatalExecute(); });
    Tutup = addCommand(toolbar, "Tutup", QStringLiteral("Tutup"), 19, commandkeys::close,
                       [this] { TutupExecute(); });

    QList<GridColumn> columns;
    for (const char* field : {"id", "cabang", "rekening", "sandi", "debet", "kredit", "saldo",
                              "petugasid", "otorisasi"})
        columns << GridColumn{QString::fromLatin1(field)};
    grid = new GroupingGrid(this);
    grid->setObjectName("grid");
    grid->setDataset(dm->qrytmp1, columns);
    addExcelCommand(toolbar, grid->saveToExcelAction, Tutup);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(toolbar);
    layout->addWidget(grid, 1);
}

void TfrmOtorisasi::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        core::runCommand([this] { BatalExecute(); });
}

void TfrmOtorisasi::BatalExecute() {
    refreshExecute();
}

void TfrmOtorisasi::refreshExecute() {
    Query* q = dm->qrytmp1;
    q->close();
    q->clearSql();
    q->addSql(QStringLiteral(
        "select id, cabang, rekening, sandi, debet, kredit, saldo, petugasid, otorisasi "));
    // The working branch as the main window holds it now, bound rather than spliced in.
    q->addSql(QStringLiteral("from trantab where cabang=:cabang and otorisasi=\"BELUM\""));
    q->prepare();
    q->setParam("cabang", LoginContext::instance().branch());
    q->open();
}

void TfrmOtorisasi::OtorisasiExecute() {
    // The transaction the officer sees selected; the dataset's current row may be one that a
    // filter hides or that a sort or a group row has moved the selection away from.
    const int row = grid->selectedRow();
    if (row < 0) {
        core::message(QStringLiteral("Pilih transaksi yang akan diotorisasi."));
        return;
    }
    const QString id = dm->qrytmp1->fieldAt(row, "id").asString();
    // The server stamps the transaction with the staff member logged in, only while it waits
    // at the session's branch, and writes the trail row with it.
    try {
        routines::authorize(id);
    } catch (const DataError& e) {
        if (e.code() != routines::AuthorizedAlready)
            throw;
        BatalExecute();
        core::message(e.text());
        return;
    }
    BatalExecute();
}

void TfrmOtorisasi::TutupExecute() {
    close();
}
