#include "tests/support/deskreading.h"

#include "accounts/uOtorisasi.h"
#include "accounts/ucaritab.h"
#include "widgets/datasetmodel.h"
#include "widgets/recordpanelgrid.h"

namespace deskreading {

QStringList searchHits() {
    QStringList out;
    for (int i = 0; i < frmcaritab->grid->panelCount(); ++i)
        out << frmcaritab->grid->valueText(i, "rekening");
    out.sort();
    return out;
}

QList<int> pendingIds() {
    QList<int> ids;
    const DatasetModel* model = frmOtorisasi->grid->datasetModel();
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->displayText(row, 0).toInt();
    return ids;
}

} // namespace deskreading
