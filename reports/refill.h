#pragma once

#include "reports/localtable.h"
#include "reports/reportengine.h"

#include <QList>
#include <QString>

class Query;

// How every report command rewrites its staging table, in three parts that the commands call
// at their own moments:
//   empty()    steps 1-5: close, set exclusive, empty, close and clear exclusive, open shared
//              (most commands at their start; the inter-branch report once its query is open;
//              the nominative windows on show and on "Refresh")
//   copyRows() step 6: one staged row per source row, from the first to the last
//   show()     steps 7-8: close the table, which stores its rows, and have the report engine
//              show the report file
// Nothing here catches: a failure ends the command, and the next run begins again at step 1.
// A copy that fails midway closes the table (keeping the rows stored so far) so that no
// handle holds the file locked; other failures leave the table as it was.
namespace refill {

// A staging field and the source field it is filled from; a plain name stands for both.
struct CopiedField {
    CopiedField(const char* name) : field(QString::fromLatin1(name)), source(field) {}
    CopiedField(const QString& field, const QString& source) : field(field), source(source) {}
    QString field;
    QString source;
};

void empty(LocalTable& table);

// Sets the fields in the order given. The source is left on its last row (on the failing row,
// with the table closed, when a row cannot be stored).
void copyRows(LocalTable& table, Query& source, const QList<CopiedField>& fields);

void show(LocalTable& table, const QString& reportFile, const QString& title,
          const reports::Formulas& formulas = {});

} // namespace refill
