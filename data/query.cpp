/*
 * Runs SQL through a prepared statement on the program's connection and keeps the result as typed
 * columns that Field views read. setSql and addSql reset the preparation and the values. prepare()
 * turns named markers into driver SQL. open() binds one value per marker, reads the rows into
 * columns, then appends lookup and calculated columns. Navigation is a current row index plus an
 * eof flag, announced through the opened, closed and currentChanged signals.
 */
#include "data/query.h"

#include "core/config.h"
#include "core/dataerror.h"
#include "core/formats.h"
#include "data/connection.h"
#include "data/mysqlstatement.h"
#include "data/sqlmarkers.h"

// ---- Field

const Column& Field::column() const {
    // A Field keeps only a column index and a row, and goes through the query on every call.
    return m_query->column(m_column);
}

QString Field::name() const {
    return column().name();
}

bool Field::isNull() const {
    // Row -1 is the position of a query without rows. It reads as null without touching the
    // column.
    return m_row < 0 || column().isNull(m_row);
}

QVariant Field::value() const {
    return isNull() ? QVariant() : column().value(m_row);
}

// Always throws, so the as* methods below never read a null cell.
void Field::nullConversion(const char* type) const {
    throw DataError(QStringLiteral("Could not convert variant of type (Null) into type (%1)")
                        .arg(QLatin1String(type)));
}

QString Field::asString() const {
    if (isNull())
        nullConversion("String");
    const Column& c = column();
    switch (c.type()) {
    case FieldType::Float:
        // Integer and Text columns both fall to the default branch and come back as the column's
        // text.
        return core::floatToStr(c.number(m_row));
    case FieldType::DateTime:
        return core::dateTimeToStr(c.dateTime(m_row));
    case FieldType::Date:
        return core::formatShortDate(c.date(m_row));
    default:
        return c.text(m_row);
    }
}

double Field::asFloat() const {
    if (isNull())
        nullConversion("Double");
    const Column& c = column();
    if (c.type() == FieldType::Text) {
        bool ok = false;
        const double v = c.text(m_row).toDouble(&ok);
        if (!ok)
            throw DataError(
                QStringLiteral("'%1' is not a valid floating point value").arg(c.text(m_row)));
        return v;
    }
    return c.number(m_row);
}

qint64 Field::asInteger() const {
    if (isNull())
        nullConversion("Integer");
    const Column& c = column();
    if (c.type() == FieldType::Text) {
        bool ok = false;
        // "12.5" does not parse as an integer here and throws rather than being cut to 12.
        const qint64 v = c.text(m_row).toLongLong(&ok);
        if (!ok)
            throw DataError(QStringLiteral("'%1' is not a valid integer value").arg(c.text(m_row)));
        return v;
    }
    if (c.type() == FieldType::Float)
        return core::roundHalfEven(c.number(m_row));
    return c.integer(m_row);
}

QDateTime Field::asDateTime() const {
    if (isNull())
        nullConversion("Date");
    // No conversion happens here: a Date or Text column is left to Column::dateTime.
    return column().dateTime(m_row);
}

// ---- Query

Query::Query(const QString& name, QObject* parent) : QObject(parent), m_name(name) {
    setObjectName(name);
}

Query::~Query() = default;

// A new statement starts without values: a shared scratch query must not bind what the
// statement before it was given.
void Query::setSql(const QStringList& lines) {
    // Closing first keeps the old statement's columns from outliving it. Clearing m_prepared makes
    // the next parameter call parse again.
    close();
    m_sql = lines;
    m_prepared = false;
    m_values.clear();
}

void Query::clearSql() {
    setSql({});
}

void Query::addSql(const QString& line) {
    // Like setSql, adding a line drops every value set so far, so parameters must be set after the
    // last addSql.
    close();
    m_sql << line;
    m_prepared = false;
    m_values.clear();
}

void Query::prepare() {
    // Lines are joined with line breaks, so a "--" comment ends at its line.
    const MarkedSql marked = parseMarkers(m_sql.join('\n'));
    m_driverSql = marked.sql;
    m_markers = marked.names;
    m_params.clear();
    // m_markers keeps every occurrence in order, one bound value per placeholder. m_params keeps
    // each name once, ignoring case. For ":a, :b, :A" the markers are a, b, A and the params are
    // a, b.
    for (const QString& name : std::as_const(m_markers))
        if (!m_params.contains(name, Qt::CaseInsensitive))
            m_params << name;
    m_prepared = true;
}

void Query::ensurePrepared() {
    if (!m_prepared)
        prepare();
}

int Query::paramCount() {
    ensurePrepared();
    return m_params.size();
}

QString Query::paramName(int index) {
    ensurePrepared();
    if (index < 0 || index >= m_params.size())
        throw DataError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_params[index];
}

void Query::setParam(int index, const QVariant& value) {
    setParam(paramName(index), value);
}

void Query::setParam(const QString& name, const QVariant& value) {
    ensurePrepared();
    // Values are stored under the lowercased name, so :Kode and :kode share one value, and setting
    // it again overwrites it.
    if (!m_markers.contains(name, Qt::CaseInsensitive))
        throw DataError(QStringLiteral("%1: Parameter '%2' not found").arg(m_name, name));
    m_values.insert(name.toLower(), value);
}

QVariant Query::param(const QString& name) const {
    // A parameter never set comes back as an invalid QVariant.
    return m_values.value(name.toLower());
}

void Query::setDeclaredFields(const QList<FieldDef>& fields) {
    close();
    m_declared = fields;
}

void Query::addCalculatedField(const FieldDef& def, Calculation calculation) {
    close();
    m_calculated.push_back({def, std::move(calculation)});
}

void Query::addLookupField(const FieldDef& def, const QString& keyField, Query* lookup,
                           const QString& lookupKey, const QString& resultField) {
    // Stores the lookup pointer as given, so that query must still exist whenever this one opens.
    close();
    m_lookups.push_back({def, keyField, lookup, lookupKey, resultField});
}

QVariantList Query::boundValues() const {
    QVariantList values;
    // A name used twice is bound twice. A missing value throws before anything is sent to the
    // server.
    for (const QString& name : std::as_const(m_markers)) {
        const auto it = m_values.constFind(name.toLower());
        if (it == m_values.constEnd())
            throw DataError(QStringLiteral("No value for parameter '%1'").arg(name));
        values << *it;
    }
    return values;
}

void Query::open() {
    // Opening an open query does nothing. To run it again, call close() or setSql() first.
    if (m_open)
        return;
    ensurePrepared();
    m_columns.clear();
    m_index.clear();
    // The statement lives only inside open(). On failure the columns are cleared and m_open stays
    // false, so the query is never half filled.
    try {
        MysqlStatement statement(Connection::instance().handle(), m_driverSql);
        statement.execute(boundValues());
        readResult(statement);
        addComputedColumns();
    } catch (...) {
        m_columns.clear();
        m_index.clear();
        throw;
    }
    m_open = true;
    // The cursor lands on the first row, or on -1 with eof set when the result is empty.
    m_current = recordCount() > 0 ? 0 : -1;
    m_eof = recordCount() == 0;
    emit opened();
    emit currentChanged(m_current);
}

void Query::openReadOnly() {
    if (m_open)
        return;
    Connection& connection = Connection::instance();
    // The report timeout from the configuration and a read-only transaction are set before open().
    // end() undoes both whether open() returns or throws, and skips the reset when the rollback
    // left no open connection.
    connection.exec(QStringLiteral("SET SESSION max_statement_time=%1")
                        .arg(Config::instance().bpr.reportTimeout));
    connection.exec(QStringLiteral("START TRANSACTION READ ONLY"));
    auto end = [&] {
        connection.rollback(); // the rows are read: nothing of the transaction is kept
        if (connection.isOpen())
            connection.exec(QStringLiteral("SET SESSION max_statement_time=DEFAULT"));
    };
    try {
        open();
    } catch (...) {
        end();
        throw;
    }
    end();
}

void Query::readResult(MysqlStatement& statement) {
    // Which result column feeds each exposed column.
    std::vector<int> sources;
    // Without declared fields, every result field becomes a column in server order with the
    // server's type.
    if (m_declared.isEmpty()) {
        for (int i = 0; i < statement.fieldCount(); ++i) {
            m_columns.push_back(
                std::make_unique<Column>(FieldDef{statement.fieldName(i), statement.fieldType(i)}));
            sources.push_back(i);
        }
    } else {
        for (const FieldDef& def : std::as_const(m_declared)) {
            int source = -1;
            // The search does not stop at a match, so of two result fields with the same name the
            // later one feeds the column. Result fields not declared are skipped.
            for (int i = 0; i < statement.fieldCount(); ++i)
                if (statement.fieldName(i).compare(def.name, Qt::CaseInsensitive) == 0)
                    source = i;
            if (source < 0)
                throw DataError(QStringLiteral("%1: Field '%2' not found").arg(m_name, def.name));
            m_columns.push_back(std::make_unique<Column>(def));
            sources.push_back(source);
        }
    }
    std::vector<Column*> targets;
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
        // A repeated column name maps to the later column.
        m_index.insert(m_columns[i]->name().toLower(), i);
        targets.push_back(m_columns[i].get());
    }
    statement.read(targets, sources);
    for (const auto& column : m_columns)
        column->finish();
}

void Query::addComputedColumns() {
    const int rows = recordCount();
    for (const Lookup& lookup : m_lookups) {
        if (!lookup.dataset->isOpen())
            lookup.dataset->open();
        const int keyColumn = lookup.dataset->requireField(lookup.lookupKey);
        const int resultColumn = lookup.dataset->requireField(lookup.resultField);
        QHash<QString, int> byKey;
        const Column& keys = lookup.dataset->column(keyColumn);
        // Walking backwards lets an earlier row overwrite a later one: with a key at rows 0 and 3,
        // the hash keeps 0.
        for (int r = keys.rowCount() - 1; r >= 0; --r)
            byKey.insert(keys.text(r), r); // the first row of a key wins
        const Column& ownKeys = column(requireField(lookup.keyField));
        auto target = std::make_unique<Column>(lookup.def);
        target->reserve(rows);
        for (int r = 0; r < rows; ++r) {
            // A null or unmatched key gives a null cell, so the column still gets exactly rows
            // cells.
            const auto it = ownKeys.isNull(r) ? byKey.constEnd() : byKey.constFind(ownKeys.text(r));
            if (it == byKey.constEnd()) {
                target->appendNull();
                continue;
            }
            QVariant value = lookup.dataset->column(resultColumn).value(*it);
            // A looked-up text takes the width of the field it is shown in.
            if (lookup.def.type == FieldType::Text && lookup.def.size > 0 && !value.isNull())
                value = value.toString().left(lookup.def.size);
            target->append(value);
        }
        target->finish();
        m_index.insert(lookup.def.name.toLower(), static_cast<int>(m_columns.size()));
        m_columns.push_back(std::move(target));
    }
    for (const Calculated& calculated : m_calculated) {
        auto target = std::make_unique<Column>(calculated.def);
        target->reserve(rows);
        // Lookups are built before calculations, and each calculated column is indexed before it
        // is filled. A later calculation can therefore read lookups and earlier calculations. The
        // query is not yet marked open here, so a calculation must read row r through fieldAt or
        // column, since first() would throw.
        const int index = static_cast<int>(m_columns.size());
        m_index.insert(calculated.def.name.toLower(), index);
        m_columns.push_back(std::move(target));
        for (int r = 0; r < rows; ++r)
            m_columns[index]->append(calculated.calculation(*this, r));
        m_columns[index]->finish();
    }
}

void Query::close() {
    // The closed signal is emitted only when the query really was open.
    if (!m_open && m_columns.empty())
        return;
    m_columns.clear();
    m_index.clear();
    const bool wasOpen = m_open;
    m_open = false;
    m_current = -1;
    m_eof = true;
    if (wasOpen)
        emit closed();
}

// Used for statements without a result. It closes any open result first and narrows the affected
// row count to int.
void Query::execSql() {
    close();
    ensurePrepared();
    MysqlStatement statement(Connection::instance().handle(), m_driverSql);
    statement.execute(boundValues());
    m_rowsAffected = static_cast<int>(statement.affectedRows());
}

int Query::recordCount() const {
    // Every column holds the same number of rows, so the first column gives the count.
    return m_columns.empty() ? 0 : m_columns.front()->rowCount();
}

void Query::moveTo(int row) {
    const int count = recordCount();
    if (count == 0) {
        m_current = -1;
        m_eof = true;
        return;
    }
    // Out-of-range rows are clamped: on 3 rows, moveTo(10) lands on row 2 and moveTo(-1) on row 0.
    m_current = std::clamp(row, 0, count - 1);
    m_eof = false;
    emit currentChanged(m_current);
}

void Query::checkOpen() const {
    if (!m_open)
        throw DataError(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(m_name));
}

void Query::first() {
    // first() is the only move that checks the query is open. On a closed query, last(), next()
    // and prior() simply see no rows.
    checkOpen();
    moveTo(0);
}

void Query::last() {
    moveTo(recordCount() - 1);
}

void Query::next() {
    if (m_current + 1 >= recordCount()) {
        m_eof = true; // stays on the last row
        return;
    }
    moveTo(m_current + 1);
}

void Query::prior() {
    // At row 0 nothing changes, not even the eof flag.
    if (m_current > 0)
        moveTo(m_current - 1);
}

int Query::fieldIndex(const QString& name) const {
    return m_index.value(name.toLower(), -1);
}

int Query::requireField(const QString& name) const {
    const int index = fieldIndex(name);
    if (index < 0)
        throw DataError(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
    return index;
}

Field Query::field(int index) const {
    if (index < 0 || index >= fieldCount())
        throw DataError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The Field keeps the current row as it is now, so it does not follow later cursor moves.
    return Field(this, index, m_current);
}

Field Query::fieldByName(const QString& name) const {
    return Field(this, requireField(name), m_current);
}

// The row is not checked here: -1 reads as null.
Field Query::fieldAt(int row, const QString& name) const {
    return Field(this, requireField(name), row);
}

std::size_t Query::memoryBytes() const {
    std::size_t total = 0;
    for (const auto& column : m_columns)
        total += column->memoryBytes();
    return total;
}
