#pragma once

#include <QString>
#include <QVariant>

// The server's routines (data/sql/routines.sql), called on the program's connection: the
// server checks who is logged in there before it writes. A refusal throws DataError with its
// number below and the text the user reads.
namespace routines {

enum Refusal {
    UnknownUser = 45001,
    WrongPassword = 45002,
    Locked = 45003,
    NotSavingsUser = 45004,
    Busy = 45005,
    InTransaction = 45006,
    NoSession = 45007,
    WrongOldPassword = 45008,
    PasswordTooShort = 45009,
    NotAllowed = 45010,
    StaffGone = 45011,
    NotRecordable = 45012,
    DataInUse = 45013,
    NotPending = 45014,
    AuthorizedAlready = 45015,
    OtherMonth = 45016,
    MonthClaimed = 45017,
    EmptyFigure = 45018,
    ListChanged = 45019,
    DayClaimed = 45020,
    NotTheSessionsBranch = 45021,
    RecapChanged = 45022,
    LineWithoutAccount = 45023,
    PassbookMoved = 45024,
    PassbookStateRefused = 45025,
    NotAGridColumn = 45026,
    RowGone = 45027,
};

// Server errors that say the database lacks the client's tables or routines, or the rights
// grants.sql gives on them.
bool isMissingObject(int code);

// Logs the staff member in on the program's connection, with the workstation's branch, and
// keeps in memory what a new login needs: a connection made afresh (a lost link, a restarted
// server, another node of a cluster) logs in again by itself, without asking the user.
void login(const QString& userId, const QString& password, const QString& branch);
// Forgets the login and ends the server's session.
void logout();
// The password of the staff member logged in. Like the grids' saves and the authorization,
// after a lost link it tells whether the server saved it, by the call's trail row.
void changePassword(const QString& oldPassword, const QString& newPassword);
// The session's working branch; refused without the consolidation right.
void overrideBranch(const QString& branch);
// A trail row of one of the client's own commands (audit.h), stamped by the server; inside the
// command's transaction when one is open.
void record(const QString& action, const QString& object, const QString& details);
// Adds (`action` audit::gridInsert, no key), changes (audit::gridChange) or deletes
// (audit::gridDelete, no values) a row of a grid's table, with its trail row. `values` is a JSON
// object of the typed columns. Gives the row's key afterwards (none after a delete).
QVariant changeRow(const QString& action, const QString& table, const QVariant& key,
                   const QVariant& values);
// Stamps a transaction waiting at the session's branch with the staff member logged in.
void authorize(const QString& id);
// The month-end of `month` over the runs the officer saw (invalid or NULL: none), for the list
// whose digest is `digest`. After a lost link it tells whether the run was saved.
void applyInterest(const QString& month, const QVariant& runsSeen, const QString& digest);
// The posting of `branch`'s `day` ("yyyy-mm-dd") over the postings the officer saw, for the
// recap of `lines` lines with these debit and credit totals (decimal text). After a lost link
// it tells whether the posting was saved.
void post(const QString& branch, const QString& day, const QVariant& runsSeen, int lines,
          const QString& debet, const QString& kredit);
// Moves where `rekening`'s passbook stopped, over the moves the teller saw, to the last
// transaction printed (NULL: none) and the next free line, with the print's trail row. False,
// with nothing written, when another workstation moved it meanwhile.
bool movePassbook(const QString& rekening, const QVariant& runsSeen, const QVariant& lastId,
                  int nextLine, const QString& action, const QString& details);

} // namespace routines
