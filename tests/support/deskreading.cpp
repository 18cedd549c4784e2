/*
 * Reads the grids of the customer search and authorization windows through their global window
 * objects, which must already exist and hold their results.
 */
#include "tests/support/deskreading.h"

#include "accounts/uOtorisasi.h"
#include "accounts/ucaritab.h"
#include "widgets/groupinggrid.h"
#include "widgets/recordpanelgrid.h"

namespace deskreading {

QStringList searchHits() {
    QStringList out;
    for (int i = 0; i < frmcaritab->grid->panelCount(); ++i)
        out << frmcaritab->grid->valueText(i, "rekening");
    // Sorting makes the result independent of the order in which the grid lays out its panels.
    out.sort();
    return out;
}

QList<int> pendingIds() {
    QList<int> ids;
    const QAbstractItemModel* model = frmOtorisasi->grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 0).data().toInt();
    return ids;
}

} // namespace deskreading
