#include "accounts/uOtorisasi.h"

#include "core/dialogs.h"
#include "core/guard.h"
#include "core/logincontext.h"
#include "data/audit.h"
#include "data/connection.h"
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
                           [this] { OtorisasiExecute(); });
    Batal = addCommand(toolbar, "Batal", QStringLiteral("Batal"), 14, [this] { BatalExecute(); });
    Tutup = addCommand(toolbar, "Tutup", QStringLiteral("Tutup"), 19, [this] { TutupExecute(); });

    QList<GridColumn> columns;
    for (const char* field : {"id", "cabang", "rekening", "sandi", "debet", "kredit", "saldo",
                              "petugasid", "otorisasi"})
        columns << GridColumn{QString::fromLatin1(field)};
    grid = new GroupingGrid(this);
    grid->setObjectName("grid");
    grid->setDataset(dm->qrytmp1, columns);
    toolbar->insertAction(Tutup, grid->saveToExcelAction);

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
    const Query& list = *dm->qrytmp1;
    const QString id = list.fieldAt(row, "id").asString();
    // What the trail keeps of it; an empty value stays empty.
    auto text = [&](const char* field) {
        const Field value = list.fieldAt(row, QLatin1String(field));
        return value.isNull() ? QString() : value.asString();
    };
    auto money = [&](const char* field) {
        const Field value = list.fieldAt(row, QLatin1String(field));
        return value.isNull() ? QString() : audit::amount(value.asFloat());
    };
    const QString teller = text("petugasid");
    const QString details = QStringLiteral("debet=%1 kredit=%2 petugas=%3")
                                .arg(money("debet"), money("kredit"), teller);
    const QString officer = LoginContext::instance().userId();

    Query* q = dm->qrytmp2;
    q->close();
    q->clearSql();
    // Only a transaction still pending takes the stamp: when another officer was first, the
    // update changes nothing and the first stamp stays.
    q->addSql(QStringLiteral(
        "update trantab set otorisasi=:petugasid where id =:id and otorisasi=\"BELUM\""));
    q->prepare();
    q->setParam("petugasid", officer);
    q->setParam("id", id);
    // The stamp and its trail row are kept together or not at all.
    Connection& connection = Connection::instance();
    connection.transaction();
    bool alreadyAuthorized = false;
    try {
        q->execSql();
        alreadyAuthorized = q->rowsAffected() == 0;
        if (!alreadyAuthorized)
            audit::record(teller == officer ? audit::selfAuthorization : audit::authorization, id,
                          details);
        connection.commit();
    } catch (...) {
        connection.rollback();
        throw;
    }
    BatalExecute();
    if (alreadyAuthorized)
        core::message(QStringLiteral("Transaksi sudah diotorisasi oleh petugas lain."));
}

void TfrmOtorisasi::TutupExecute() {
    close();
}
