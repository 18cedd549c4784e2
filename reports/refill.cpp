#include "reports/refill.h"

#include "data/query.h"
#include "reports/reportengine.h"

#include <vector>

namespace refill {

void empty(LocalTable& table) {
    table.close();
    table.setExclusive(true);
    table.emptyTable();
    table.close();
    table.setExclusive(false);
    table.open();
}

void copyRows(LocalTable& table, Query& source, const QList<CopiedField>& fields) {
    source.checkOpen();
    const int rows = source.recordCount();
    if (rows == 0)
        return;
    // Columns are looked up once: a refill may copy a hundred thousand rows.
    std::vector<int> columns;
    for (const CopiedField& f : fields) {
        const int index = source.fieldIndex(f.source);
        if (index < 0)
            source.fieldByName(f.source); // throws the dataset's own "Field not found"
        columns.push_back(index);
    }
    int row = 0;
    try {
        std::vector<int> targets;
        for (const CopiedField& f : fields)
            targets.push_back(table.field(f.field)); // "Field 'x' not found" before any row
        for (; row < rows; ++row) {
            table.append();
            for (int i = 0; i < fields.size(); ++i)
                table.setField(targets[i], source.column(columns[i]), row);
            table.post();
        }
    } catch (...) {
        source.moveTo(row);
        // A table left open in the middle of its rows keeps the file locked, and every other
        // handle on it (the other nominative window's refresh) would find it busy.
        table.release();
        throw;
    }
    source.last();
}

void show(LocalTable& table, const QString& reportFile, const QString& title,
          const reports::Formulas& formulas) {
    table.close();
    reports::showReport(reportFile, title, formulas);
}

} // namespace refill
