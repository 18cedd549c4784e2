#pragma once

#include <QString>
#include <QStringList>

// A statement with :name markers turned into positional "?" for the driver. Quoted literals
// (with backslash escapes and doubled quotes), `identifiers`, and the comments "-- ", "#" and
// "/* */" are skipped, and so is "::". Comments are dropped from the text sent,
// so the driver never counts a "?" that the server would not.
struct MarkedSql {
    QString sql;       // what goes to the driver
    QStringList names; // one per marker, in marker order
};

// Throws DataError for a bare "?" outside literals and comments: positions belong to markers.
MarkedSql parseMarkers(const QString& statement);

// Why a statement is not one SELECT that only reads, in words for whoever wrote it; empty when
// it is. Judged on the text the server gets (comments dropped, literals and `identifiers`
// skipped): a single statement (no ";"), beginning with SELECT, without INTO and without the
// row locks FOR UPDATE and LOCK IN SHARE MODE. A function it calls may still write: run it
// with Query::openReadOnly().
QString plainSelectFault(const QString& statement);
