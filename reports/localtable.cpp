/*
 * Wraps one table of a SQLite file in the local store behind a dataset-style interface. open reads
 * the column list, append and setField fill a pending row, post binds that row to a cached
 * prepared insert, and close commits. Each instance owns its own named Qt SQL connection. The rows
 * posted during one opening share a single transaction, which closeHandle commits, or rolls back
 * if the commit fails. Texts cut to a field's declared size are recorded by rowid and column in
 * the side table terpotong. Reading sees only the first row, fetched once per opening.
 */
#include "reports/localtable.h"

#include "core/config.h"
#include "core/dataerror.h"
#include "core/formats.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <sqlite3.h>

namespace {

// The texts of a table's rows that were cut to their field's size, in the table's file: made
// when first needed, so that a store of an earlier version gets it too.
const QString cutListTable =
    QStringLiteral("CREATE TABLE IF NOT EXISTS terpotong (baris INTEGER, kolom TEXT)");

// Quotes inside the name are doubled, so a name a"b becomes "a""b" and cannot end the identifier
// early.
QString quoted(const QString& identifier) {
    return '"' + QString(identifier).replace('"', "\"\"") + '"';
}

// Gives each definition a declared type that readFields maps back. VARCHAR(40) reads as Text of
// size 40, which drives truncation, and MONEY reads as Real. TIMESTAMP and DATE match none of
// readFields' tests, so those fields keep FieldInfo's default kind.
QString sqliteType(const FieldDef& def) {
    switch (def.type) {
    case FieldType::Text:
        return def.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(def.size) : QStringLiteral("TEXT");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
        return def.currency ? QStringLiteral("MONEY") : QStringLiteral("REAL");
    case FieldType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case FieldType::Date:
        return QStringLiteral("DATE");
    }
    return QStringLiteral("TEXT");
}

} // namespace

LocalTable::LocalTable(const QString& fileName) : m_fileName(fileName) {
    // The counter makes every instance's connection name distinct. Two handles on nomitab.db, one
    // per nominative window, become "bprlokalBDE-nomitab-1" and "-2", so neither reuses or removes
    // the other's connection.
    static std::atomic<int> serial{0};
    // The table inside the file is named after the file without its extension: "nomitab.db" holds
    // the table nomitab.
    m_table = QFileInfo(fileName).completeBaseName();
    m_connection = QStringLiteral("bprlokalBDE-%1-%2").arg(m_table).arg(++serial);
}

LocalTable::~LocalTable() {
    release(); // the rows are lost with the handle if they cannot be stored; nothing to tell
    QSqlDatabase::removeDatabase(m_connection);
}

// The file name is resolved inside the configured local store directory.
QString LocalTable::path() const {
    return QDir(Config::instance().localStore).filePath(m_fileName);
}

void LocalTable::fail(const QString& text) const {
    throw DataError(text);
}

void LocalTable::setExclusive(bool exclusive) {
    if (m_open)
        fail(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_exclusive = exclusive;
}

void LocalTable::exec(const QString& statement) {
    // false fetches the existing connection without trying to open it again.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(statement))
        fail(QStringLiteral("%1: %2").arg(m_fileName, query.lastError().databaseText()));
}

void LocalTable::open() {
    if (m_open)
        return; // opening an open handle changes nothing
    const QString file = path();
    // This runs before the file test, so an empty setting is reported as the missing setting
    // rather than as a table not found in the current directory.
    if (Config::instance().localStore.isEmpty())
        fail(Config::instance().missing(QStringLiteral("bprlokalBDE/path")));
    if (!QFileInfo(file).isFile())
        fail(QStringLiteral("Table does not exist. File: %1").arg(file));
    // The connection is added on the first open and reused afterwards; only the destructor removes
    // it.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    // A zero busy timeout makes a file locked by another connection fail at once instead of
    // waiting.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open())
        fail(QStringLiteral("%1: %2").arg(m_fileName, db.lastError().databaseText()));
    try {
        if (m_exclusive) {
            // The exclusive lock and the transaction hold from open until closeHandle commits, so
            // no other connection reads a half-refilled table. Marking the transaction as open
            // keeps post from beginning a second one.
            exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
            exec(QStringLiteral("BEGIN EXCLUSIVE"));
            m_inTransaction = true;
        }
        readFields();
    } catch (const DataError&) {
        // Undoing both leaves the handle fully closed, so a later open starts again from the
        // beginning.
        m_inTransaction = false;
        db.close();
        throw;
    }
    m_open = true;
    // Each opening starts with no pending row, and fieldValue reads the first row afresh.
    m_pending = false;
    m_readDone = false;
}

void LocalTable::readFields() {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(m_table))))
        fail(QStringLiteral("%1: %2").arg(m_fileName, query.lastError().databaseText()));
    m_fields.clear();
    static const QRegularExpression sized(QStringLiteral("\\((\\d+)\\)"));
    while (query.next()) {
        FieldInfo info;
        info.name = query.value(1).toString();
        // SQLite's own affinity rules, so that a table made by another tool reads the same.
        const QString type = query.value(2).toString().toUpper();
        if (type.contains("INT"))
            info.kind = Kind::Integer;
        else if (type.contains("CHAR") || type.contains("TEXT") || type.contains("CLOB"))
            info.kind = Kind::Text;
        else if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB") ||
                 type == "MONEY")
            info.kind = Kind::Real;
        // Only text fields keep a size. A REAL(10) type, for example, gets none.
        const auto match = sized.match(type);
        if (info.kind == Kind::Text && match.hasMatch())
            info.size = match.captured(1).toInt();
        m_fields << info;
    }
    if (m_fields.isEmpty())
        fail(QStringLiteral("%1: not a table of the local store").arg(m_fileName));
}

void LocalTable::close() {
    // close raises the commit error, whereas release drops it.
    const QString error = closeHandle();
    if (!error.isEmpty())
        fail(QStringLiteral("%1: %2").arg(m_fileName, error));
}

void LocalTable::release() {
    closeHandle();
}

QString LocalTable::closeHandle() {
    if (!m_open)
        return {};
    m_pending = false; // a row begun and not stored is discarded
    // The cached insert is finalized before the connection closes, and the next opening's first
    // post prepares a new one.
    finishInsert();
    m_open = false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QString error;
    if (m_inTransaction) {
        m_inTransaction = false;
        // Closing stores the rows: a reader sees them all from now on, or none if this fails.
        QSqlQuery commit(db);
        if (!commit.exec(QStringLiteral("COMMIT"))) {
            error = commit.lastError().databaseText();
            // After a failed commit, the rollback ends the transaction before the connection
            // closes.
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        }
    }
    db.close();
    return error;
}

// A handle that is open but not exclusive is refused. A closed handle is opened exclusively just
// for the delete and closed again, which commits it and restores the caller's exclusive setting.
void LocalTable::emptyTable() {
    if (m_open && !m_exclusive)
        fail(QStringLiteral("%1: Table is busy").arg(m_fileName));
    const bool wasOpen = m_open;
    if (!wasOpen) {
        const bool exclusive = m_exclusive;
        m_exclusive = true;
        try {
            open();
        } catch (const DataError&) {
            m_exclusive = exclusive;
            throw;
        }
        m_exclusive = exclusive;
    }
    exec(QStringLiteral("DELETE FROM %1").arg(quoted(m_table)));
    // terpotong is created if an older file lacks it, then emptied with the rows. Once every row
    // is deleted, new rowids can start at 1 again, so stale marks would point at the new rows.
    exec(cutListTable);
    exec(QStringLiteral("DELETE FROM terpotong"));
    if (!wasOpen)
        close();
}

// Uses a separate connection with the suffix "-create", so the handle's own connection is left as
// it is. The inner scope ends every QSqlDatabase and QSqlQuery before removeDatabase runs.
void LocalTable::createIfMissing(const QList<FieldDef>& fields) {
    const QString file = path();
    const bool exists = QFileInfo(file).isFile();
    // A missing store directory is created first, so SQLite can create the file inside it.
    if (!exists)
        QDir().mkpath(QFileInfo(file).absolutePath());
    QString error;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection + "-create");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            QStringList present;
            // Names are compared in lower case, as SQLite matches column names without regard to
            // case.
            if (exists && query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(m_table))))
                while (query.next())
                    present << query.value(1).toString().toLower();
            QStringList columns;
            for (const FieldDef& def : fields)
                columns << quoted(def.name) + ' ' + sqliteType(def);
            // A new file gets the whole table. An existing one gets only its missing columns, as
            // columns[i] is built from fields[i]; columns already present keep their declared
            // type.
            if (!exists) {
                if (!query.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                                    .arg(quoted(m_table), columns.join(", "))))
                    error = query.lastError().databaseText();
            } else {
                // A store made by an earlier version gets the fields its reports read now.
                for (int i = 0; i < fields.size() && error.isEmpty(); ++i)
                    if (!present.contains(fields[i].name.toLower()) &&
                        !query.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                        .arg(quoted(m_table), columns[i])))
                        error = query.lastError().databaseText();
            }
            query.finish();
            db.close();
        } else {
            error = db.lastError().databaseText();
        }
    }
    QSqlDatabase::removeDatabase(m_connection + "-create");
    if (!error.isEmpty())
        fail(QStringLiteral("%1: %2").arg(m_fileName, error));
}

void LocalTable::requireOpen() const {
    if (!m_open)
        fail(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                 .arg(m_fileName));
}

// The second pass lets a writer's "Rekening" find a field declared as "rekening".
int LocalTable::fieldIndex(const QString& name) const {
    // Writers mostly give the name as defined: the exact match first is the quick one.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name == name)
            return i;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    throw DataError(QStringLiteral("Field '%1' not found").arg(name));
}

void LocalTable::append() {
    requireOpen();
    // Each new row starts as NULLs, one per field, and a row begun and not posted is dropped.
    m_row.fill(QVariant(), m_fields.size());
    m_cut.clear();
    m_pending = true;
}

void LocalTable::setField(const QString& name, const QVariant& value) {
    requireOpen();
    if (!m_pending)
        fail(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_fileName));
    const int index = fieldIndex(name);
    const FieldInfo& field = m_fields[index];
    if (!value.isValid() || value.isNull()) {
        m_row[index] = QVariant(); // a NULL source leaves the field empty
        return;
    }
    // Integer, Real and other fields go through number(), which parses or passes the value on.
    if (field.kind != Kind::Text) {
        m_row[index] = number(field, value);
        return;
    }
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        text = core::floatToStr(value.toDouble());
        break;
    case QMetaType::QDateTime: // as the server writes it, which sorts as it reads
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    case QMetaType::QDate:
        text = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    default:
        text = value.toString();
    }
    // With size 5, "ABCDEFG" is stored as "ABCDE", and the field is noted so that post records the
    // cut.
    if (field.size > 0 && text.size() > field.size) {
        text.truncate(field.size);
        m_cut << field.name;
    }
    m_row[index] = text;
}

// A fast path from a source column: number to Real, integer to text, and text to text skip the
// QVariant conversions. Every other case, and any call with no pending row, falls back to the
// name-based setField, which fails or converts.
void LocalTable::setField(int index, const Column& column, int row) {
    const FieldInfo& field = m_fields[index];
    const bool numeric = column.type() == FieldType::Float || column.type() == FieldType::Integer;
    if (m_pending && !column.isNull(row) && field.kind == Kind::Real && numeric) {
        m_row[index] = column.number(row); // number to number: nothing to convert
        return;
    }
    if (m_pending && !column.isNull(row) && field.kind == Kind::Text &&
        column.type() == FieldType::Integer) {
        QByteArray text = QByteArray::number(column.integer(row)); // as decimal text
        if (field.size > 0 && text.size() > field.size) {
            text.truncate(field.size);
            m_cut << field.name;
        }
        m_row[index] = text;
        return;
    }
    if (!m_pending || column.isNull(row) || field.kind != Kind::Text ||
        column.type() != FieldType::Text) {
        setField(field.name, column.value(row));
        return;
    }
    // Text to text: the UTF-8 bytes as stored, cut after the field's number of characters.
    int length = 0;
    const char* bytes = column.bytes(row, &length);
    if (field.size > 0) {
        int characters = 0;
        int end = 0;
        // With size 2 and the bytes of one two-byte character followed by "ab" (4 bytes), the
        // first character takes bytes 0–1 and the second takes byte 2. end is then 3, which is
        // less than 4, so the field is marked cut and 3 bytes are kept.
        while (end < length && characters < field.size) {
            ++characters;
            ++end;
            while (end < length && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
                ++end; // continuation bytes of the same character
        }
        if (end < length)
            m_cut << field.name;
        length = end;
    }
    // The dataset's storage outlives the row: post() binds it without a copy.
    m_row[index] = QByteArray::fromRawData(bytes, length);
}

QVariant LocalTable::number(const FieldInfo& field, const QVariant& value) const {
    // Fields of any other kind get the value unchanged.
    if (field.kind == Kind::Other)
        return value;
    bool ok = true;
    const bool fromText = value.typeId() == QMetaType::QString;
    if (field.kind == Kind::Integer) {
        // Text such as " 42 " is trimmed and read as 42. A number is rounded half to even, so 2.5
        // becomes 2 and 3.5 becomes 4.
        const qint64 whole = fromText ? value.toString().trimmed().toLongLong(&ok)
                                      : core::roundHalfEven(value.toDouble(&ok));
        if (ok)
            return whole;
        fail(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    }
    const double real = value.toDouble(&ok);
    if (ok)
        return real;
    fail(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
}

void LocalTable::prepareInsert() {
    // The insert goes through the SQLite C API, so the driver's handle must really be a sqlite3
    // pointer.
    const QVariant handle = QSqlDatabase::database(m_connection, false).driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        fail(QStringLiteral("%1: not a table of the local store").arg(m_fileName));
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    QStringList names;
    QStringList marks;
    for (const FieldInfo& field : std::as_const(m_fields)) {
        names << quoted(field.name);
        marks << QStringLiteral("?");
    }
    const QByteArray statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(quoted(m_table), names.join(", "), marks.join(", "))
                                     .toUtf8();
    // sqlite3_prepare_v2 leaves m_insert NULL on failure, and finishInsert then just clears it
    // before the error is raised.
    if (sqlite3_prepare_v2(db, statement.constData(), -1, &m_insert, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        finishInsert();
        fail(QStringLiteral("%1: %2").arg(m_fileName, error));
    }
}

void LocalTable::finishInsert() {
    // sqlite3_finalize accepts NULL and does nothing, so this runs whether or not an insert was
    // prepared.
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
}

void LocalTable::post() {
    requireOpen();
    if (!m_pending)
        return;
    if (!m_inTransaction) {
        // The rows of one opening go in one transaction that closing ends: one disk write
        // for a whole refill instead of one per row.
        exec(QStringLiteral("BEGIN"));
        m_inTransaction = true;
    }
    if (!m_insert)
        prepareInsert();
    // Values in m_row map to parameters i + 1, since SQLite numbers parameters from 1. A
    // QByteArray from the column fast path is bound SQLITE_STATIC, while converted texts are bound
    // SQLITE_TRANSIENT because their buffer ends with the loop pass.
    for (int i = 0; i < m_row.size(); ++i) {
        const QVariant& value = m_row[i];
        int rc = SQLITE_OK;
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(m_insert, i + 1);
        } else if (value.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(m_insert, i + 1, value.toDouble());
        } else if (value.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(m_insert, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray& text = *static_cast<const QByteArray*>(value.constData());
            rc = sqlite3_bind_text(m_insert, i + 1, text.constData(), text.size(), SQLITE_STATIC);
        } else {
            const QByteArray text = value.toString().toUtf8();
            rc =
                sqlite3_bind_text(m_insert, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail(QStringLiteral("%1: %2").arg(m_fileName, QString::fromUtf8(sqlite3_errstr(rc))));
    }
    // The reset leaves the statement reusable after a failed step. The row stays pending when the
    // error is raised.
    if (sqlite3_step(m_insert) != SQLITE_DONE) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_insert)));
        sqlite3_reset(m_insert);
        fail(QStringLiteral("%1: %2").arg(m_fileName, error));
    }
    // sqlite3_reset keeps the bindings, but every post binds every parameter again, so no value
    // carries over from the previous row.
    sqlite3_reset(m_insert);
    m_pending = false;
    // Which of the row's texts were cut to their field: a report marks those, and only those.
    if (!m_cut.isEmpty()) {
        // The rowid is the one just inserted. It is the key fieldValue orders by, which lets a
        // report match a mark to its row.
        const qint64 row = sqlite3_last_insert_rowid(sqlite3_db_handle(m_insert));
        exec(cutListTable);
        for (const QString& field : std::as_const(m_cut))
            exec(QStringLiteral("INSERT INTO terpotong (baris, kolom) VALUES (%1, '%2')")
                     .arg(row)
                     .arg(QString(field).replace('\'', QStringLiteral("''"))));
        m_cut.clear();
    }
}

QVariant LocalTable::fieldValue(const QString& name) const {
    requireOpen();
    const int index = fieldIndex(name);
    // The first row by rowid is fetched once per opening and cached through const_cast, as this is
    // a const read. An empty table caches nothing, so every field then reads as an invalid
    // QVariant.
    if (!m_readDone) {
        auto* self = const_cast<LocalTable*>(this);
        QSqlQuery query(QSqlDatabase::database(m_connection, false));
        if (!query.exec(
                QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(quoted(m_table))))
            fail(QStringLiteral("%1: %2").arg(m_fileName, query.lastError().databaseText()));
        self->m_firstRow.clear();
        if (query.next())
            for (int i = 0; i < m_fields.size(); ++i)
                self->m_firstRow << query.value(i);
        self->m_readDone = true;
    }
    return index < m_firstRow.size() ? m_firstRow[index] : QVariant();
}

QString LocalTable::fieldAsString(const QString& name) const {
    const QVariant value = fieldValue(name);
    // An empty first row or a NULL field raises this error instead of giving an empty string.
    if (!value.isValid() || value.isNull())
        throw DataError(
            QStringLiteral("Could not convert variant of type (Null) into type (String)"));
    return value.toString();
}
