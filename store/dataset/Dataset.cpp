/*
 * Runs a record set over Firebird SQL. The select text is kept as lines so that single lines can
 * be swapped. Parameters are bound from the new row, the old row or setParam values. Writes go
 * through the write transaction, with an optional commit and a re-read of the row. Opening calls
 * loadFields, which runs the select (or, with a tail condition, a select of the last rows only)
 * and keeps the fetched rows in prefetched_ until loadRows hands them over. After a tail-first
 * open, the whole select waits in pending_ and fetchSlice reads it in timed slices from the event
 * loop; fetchGeneration_ makes any slice queued for an earlier read do nothing. Every database
 * error passes the shared error route before it is raised again.
 */
#include "store/dataset/Dataset.h"
#include "store/dataset/RowDeriver.h"
#include "store/dataset/RowFetch.h"

#include "store/dataset/FieldValue.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <optional>
#include <firebird/Interface.h>

namespace {

// Compared with the charSet and subType of a DbColumn in typeOf: text in CharSetOctets arrives as
// bytes, not as a string.
constexpr unsigned CharSetOctets = 1;
constexpr unsigned BlobSubTypeText = 1;

// The value type a column arrives in (see DbStatement), so fields and values agree.
QMetaType::Type typeOf(const DbColumn& column)
{
    // A nonzero scale turns an integer column into a Double. For example, an SQL_LONG with scale
    // -2 is a Double, while with scale 0 it is an Int.
    switch (column.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return column.charSet == CharSetOctets ? QMetaType::QByteArray : QMetaType::QString;
    case SQL_SHORT:
    case SQL_LONG:
        return column.scale ? QMetaType::Double : QMetaType::Int;
    case SQL_INT64:
        return column.scale ? QMetaType::Double : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::Double;
    case SQL_TYPE_DATE:
        return QMetaType::QDate;
    case SQL_TYPE_TIME:
        return QMetaType::QTime;
    case SQL_TIMESTAMP:
        return QMetaType::QDateTime;
    case SQL_BOOLEAN:
        return QMetaType::Bool;
    // Only a text-subtype blob outside the octets set becomes a string; every other blob is kept
    // as bytes.
    case SQL_BLOB:
        return column.subType == static_cast<int>(BlobSubTypeText) && column.charSet != CharSetOctets
                   ? QMetaType::QString
                   : QMetaType::QByteArray;
    // Any engine type not listed here falls back to a string.
    default:
        return QMetaType::QString;
    }
}

// After a failed write: nothing of it may be committed with the next one. The first error is the
// one to report, so a failing rollback is not.
void rollbackQuietly(DbTransaction& transaction)
{
    // Only DbError is swallowed; any other exception from the rollback still propagates.
    try {
        transaction.rollback();
    } catch (const DbError&) {
    }
}

// A function-local static, so the route exists on first use whatever the order of static
// initialisation, and one route is shared by every Dataset.
Dataset::ErrorRoute& errorRoute()
{
    static Dataset::ErrorRoute route;
    return route;
}

// Called before each caller's own rethrow, so a route that throws replaces that rethrow with its
// own exception.
void routeError(const DbError& e)
{
    if (errorRoute())
        errorRoute()(e);
}

// A letter, then up to 62 letters, digits, _ or $. For example, GEN_ROWS passes, while 1ABC and A
// B do not. initNewRow puts the name into SQL text unquoted.
bool isIdentifier(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return pattern.match(name).hasMatch();
}

} // namespace

void Dataset::setErrorRoute(ErrorRoute route)
{
    // Replaces the route for every Dataset at once, including those already open.
    errorRoute() = std::move(route);
}

// Only references are kept, so both transactions must outlive the dataset.
Dataset::Dataset(DbTransaction& read, DbTransaction& write, QObject* parent)
    : RecordSet(parent), read_(read), write_(write)
{
}

Dataset::~Dataset() = default;

// --- statements -------------------------------------------------------------------------------

void Dataset::setSelectSql(const QString& sql)
{
    QString text = sql;
    // CRLF is folded to LF first, so the line numbers are the same for either line ending.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    selectLines_ = text.split(QLatin1Char('\n'));
    // The old replacements are dropped because their numbers referred to the previous text.
    replacedLines_.clear();
}

QString Dataset::selectSql() const
{
    // Replacements are applied to a copy, so selectLines_ stays the original; line numbers are
    // 1-based, hence line - 1.
    QStringList lines = selectLines_;
    for (const auto& [line, text] : replacedLines_)
        lines[line - 1] = text;
    return lines.join(QLatin1Char('\n'));
}

void Dataset::replaceLine(int line, const QString& text)
{
    (void)lineText(line); // checks the number
    // Replacing a line a second time overwrites the first replacement.
    replacedLines_[line] = text;
}

void Dataset::restoreLine(int line)
{
    (void)lineText(line);
    // Restoring a line that was never replaced is a harmless no-op.
    replacedLines_.erase(line);
}

void Dataset::restoreAllLines()
{
    replacedLines_.clear();
}

QString Dataset::lineText(int line) const
{
    if (line < 1 || line > lineCount())
        throw DbError(QStringLiteral("The select of \"%1\" has no line %2 (it has %3).")
                          .arg(objectName())
                          .arg(line)
                          .arg(lineCount()));
    const auto it = replacedLines_.find(line);
    return it != replacedLines_.end() ? it->second : selectLines_[line - 1];
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    // Keys are stored upper-cased, and param() looks up the same way, so the caller's letter case
    // does not matter; setting a name again overwrites it.
    params_.insert(name.toUpper(), value);
}

QVariant Dataset::param(const QString& name) const
{
    return params_.value(name.toUpper());
}

void Dataset::clearParams()
{
    params_.clear();
}

void Dataset::setGenerator(const QString& generator, const QString& keyField)
{
    // An empty name is allowed and turns key generation off, because initNewRow then returns at
    // once.
    if (!generator.isEmpty() && !isIdentifier(generator))
        throw DbError(QStringLiteral("\"%1\" is not a generator name.").arg(generator));
    generator_ = generator.toUpper();
    generatorField_ = keyField.toUpper();
}

void Dataset::bindStatement(DbStatement& statement, const QVariantList& oldRow, const QVariantList& newRow) const
{
    const QStringList& names = statement.parameterNames();
    // The precedence for each parameter is: a field of newRow, then OLD_ plus a field of oldRow,
    // then setParam. For example, with a field AMOUNT, :AMOUNT takes the new value, :OLD_AMOUNT
    // the old one, and :DATEFROM comes from params_. An empty row skips its step, which is how a
    // select binds only setParam values.
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // Unnamed positional parameters are refused, because they could not be matched to
        // anything.
        if (name.isEmpty())
            throw DbError(QStringLiteral("The statements of \"%1\" name their parameters (:NAME).").arg(objectName()));
        if (!newRow.isEmpty()) {
            const int column = fieldIndex(name);
            if (column >= 0) {
                statement.bindAt(i, newRow.value(column));
                continue;
            }
        }
        // This step applies only when oldRow is given; for an insert it is all nulls, so :OLD_
        // parameters bind null.
        if (!oldRow.isEmpty() && name.startsWith(QLatin1String("OLD_"))) {
            const int column = fieldIndex(name.mid(4));
            if (column >= 0) {
                statement.bindAt(i, oldRow.value(column));
                continue;
            }
        }
        const auto it = params_.constFind(name);
        if (it == params_.constEnd())
            throw DbError(QStringLiteral("No value for the parameter \"%1\" of \"%2\".").arg(name, objectName()));
        statement.bindAt(i, *it);
    }
}

void Dataset::applyColumns(QVariantList& row, const std::vector<DbColumn>& columns, const QVariantList& values) const
{
    // Stops at the shorter of the two lists. A result column with no field of that name, or an
    // index past the row's width, is ignored.
    for (size_t i = 0; i < columns.size() && static_cast<qsizetype>(i) < values.size(); ++i) {
        const int column = fieldIndex(columns[i].name);
        if (column >= 0 && column < row.size())
            row[column] = values[static_cast<qsizetype>(i)];
    }
}

// --- reading ----------------------------------------------------------------------------------

std::vector<FieldDef> Dataset::loadFields()
{
    // Drops any pending full read from an earlier open first; the generation bump makes its queued
    // slices return.
    dropPendingRows();
    std::unique_ptr<RowFetch> fetch;
    std::vector<FieldDef> fields;
    try {
        // Only an open starts on the last rows: a refresh goes back to its row by key.
        const QString tail = tailCondition_ && !isActive() ? tailCondition_(*this) : QString();
        if (tail.isEmpty()) {
            fetch = openSelect();
        } else {
            // The tail text stands in the line only while the statement is prepared and opened.
            // Afterwards, and on failure too, the line's previous replacement (or none) is put
            // back, so selectSql() again gives the full select.
            const auto kept = replacedLines_.find(tailLine_);
            const std::optional<QString> previous =
                kept == replacedLines_.end() ? std::nullopt : std::optional<QString>(kept->second);
            const auto putBack = [&] {
                if (previous)
                    replacedLines_[tailLine_] = *previous;
                else
                    replacedLines_.erase(tailLine_);
            };
            replaceLine(tailLine_, tail);
            try {
                fetch = openSelect();
            } catch (...) {
                putBack();
                throw;
            }
            putBack();
        }
        // All the tail rows are fetched now and kept for loadRows.
        fields = fetch->fields();
        fetch->fetch();
        prefetched_ = fetch->take();
        if (!tail.isEmpty()) {
            // A second cursor over the full select (with the tail line already restored) is opened
            // here, but is read only by fetchSlice from the event loop. The captured generation
            // ties the queued slice to this read.
            pending_ = openSelect();
            const quint64 generation = fetchGeneration_;
            QTimer::singleShot(0, this, [this, generation] { fetchSlice(generation); });
        }
    } catch (const DbError& e) {
        pending_.reset();
        routeError(e);
        throw;
    }
    // Reached only on success, so a failed read never leaves stale rows marked as ready.
    havePrefetched_ = true;
    return fields;
}

std::unique_ptr<RowFetch> Dataset::openSelect()
{
    // Prepared on the read transaction with both rows empty, so only setParam values are bound.
    auto statement = std::make_unique<DbStatement>(read_, selectSql());
    bindStatement(*statement, {}, {});
    auto cursor = statement->open();

    std::vector<FieldDef> fields;
    fields.reserve(statement->columns().size());
    for (const DbColumn& column : statement->columns()) {
        FieldDef def;
        def.name = column.name;
        def.type = typeOf(column);
        // Only non-blob strings carry their declared length; every other field has size 0.
        def.size = def.type == QMetaType::QString && column.type != SQL_BLOB ? static_cast<int>(column.length) : 0;
        // A column with no source field or table, such as an expression, is read only.
        def.readOnly = column.field.isEmpty() || column.relation.isEmpty();
        // Only a writable NOT NULL column is marked required.
        def.required = !column.nullable && !def.readOnly;
        // A re-read keeps what the program set on a field (labels, formats, visibility).
        const int known = fieldIndex(def.name);
        // Settings are kept only when the name matches exactly; the type and size are always taken
        // fresh from the engine.
        if (known >= 0 && fields_[static_cast<size_t>(known)].name == def.name) {
            FieldDef kept = fields_[static_cast<size_t>(known)];
            kept.type = def.type;
            kept.size = def.size;
            def = kept;
        }
        fields.push_back(def);
    }
    return std::make_unique<RowFetch>(std::move(statement), std::move(cursor), fields, deriver_, read_);
}

RowStore Dataset::loadRows()
{
    // Normally loadFields has just run; if not, it runs now, so the rows returned always come from
    // a fresh read.
    if (!havePrefetched_)
        (void)loadFields();
    havePrefetched_ = false;
    // The rows are moved out and the flag cleared, so a second call reads again instead of handing
    // over the same rows twice.
    RowStore rows = std::move(prefetched_);
    prefetched_ = RowStore();
    return rows;
}

void Dataset::setTailFirst(int line, TailCondition condition)
{
    // The line is checked only when a condition is given; an empty condition turns tail-first off.
    if (condition)
        (void)lineText(line); // checks the number
    tailLine_ = line;
    tailCondition_ = std::move(condition);
}

QVariantList Dataset::firstRowOf(const QString& sql)
{
    // Runs on the read transaction with setParam values only; a statement with no rows gives an
    // empty list.
    DbStatement statement(read_, sql);
    bindStatement(statement, {}, {});
    auto cursor = statement.open();
    return cursor->fetch() ? cursor->row() : QVariantList();
}

// A slice of the rest: short enough that the window stays responsive, the next one queued behind
// whatever the user does meanwhile.
void Dataset::fetchSlice(quint64 generation)
{
    constexpr int SliceMilliseconds = 20;
    constexpr int RowsBetweenClockReads = 128;
    // A slice queued for a read that has since been dropped or replaced sees another generation
    // and stops.
    if (generation != fetchGeneration_ || !pending_)
        return;
    QElapsedTimer clock;
    clock.start();
    try {
        // Rows are fetched 128 at a time, and the clock is read between batches. Once 20 ms have
        // passed, the next slice is queued and control goes back to the event loop; fetch
        // returning true ends the loop.
        while (!pending_->fetch(RowsBetweenClockReads)) {
            if (clock.elapsed() >= SliceMilliseconds) {
                QTimer::singleShot(0, this, [this, generation] { fetchSlice(generation); });
                return;
            }
        }
        finishPending();
    } catch (const DbError& e) {
        // Nothing more arrives; the rows present stay, and the user is told.
        dropPendingRows();
        // Emitted even on failure, so whoever waits for all rows is released. Anything the route
        // throws is swallowed, because an event-loop call has no caller to receive it.
        emit allRowsArrived();
        try {
            routeError(e);
        } catch (...) {
        }
    }
}

void Dataset::fetchPendingRows()
{
    // Reads the rest in one go for a caller that needs the whole set now; afterwards pending_ is
    // gone, so queued slices return.
    if (!pending_)
        return;
    try {
        pending_->fetch();
    } catch (const DbError& e) {
        dropPendingRows();
        routeError(e);
        throw;
    }
    finishPending();
}

void Dataset::finishPending()
{
    // take() must come before dropPendingRows, which destroys the fetch; completeRows then puts
    // the full set in place of the tail rows.
    RowStore whole = pending_->take();
    dropPendingRows();
    completeRows(std::move(whole));
}

void Dataset::dropPendingRows()
{
    // The increment makes every slice already queued return without reading.
    ++fetchGeneration_;
    pending_.reset();
}

QVariantList Dataset::reread(const QVariantList& row, DbTransaction& transaction)
{
    // Without a refresh statement, the row stays exactly as posted.
    if (refreshSql_.trimmed().isEmpty())
        return row;
    DbStatement statement(transaction, refreshSql_);
    // The row is passed as both old and new, so :NAME and :OLD_NAME both take its values.
    bindStatement(statement, row, row);
    auto cursor = statement.open();
    if (!cursor->fetch())
        return row; // the refresh finds nothing (a filter excludes the row): keep what was posted
    QVariantList result = row;
    // Only columns named like fields overwrite; the other values keep what was posted.
    applyColumns(result, statement.columns(), cursor->row());
    cursor->close();
    return result;
}

void Dataset::refreshCurrentRow()
{
    // Skipped while editing, so unsaved changes in the current row are never overwritten.
    if (!isActive() || isEditing() || currentRow() < 0 || refreshSql_.trimmed().isEmpty())
        return;
    replaceRow(currentRow(), reread(rows().row(currentRow()), read_));
}

// --- writing ----------------------------------------------------------------------------------

void Dataset::requireStatement(const QString& sql, const char* what) const
{
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("\"%1\" cannot %2 rows.").arg(objectName(), QLatin1String(what)));
}

QVariantList Dataset::runWrite(const QString& sql, const QVariantList& oldRow, const QVariantList& newRow)
{
    // Executed on the write transaction. Its RETURNING values are merged into a copy of newRow, so
    // newRow itself is left untouched.
    DbStatement statement(write_, sql);
    bindStatement(statement, oldRow, newRow);
    const QVariantList returned = statement.execute();
    QVariantList row = newRow;
    applyColumns(row, statement.columns(), returned);
    return row;
}

template <typename Work>
auto Dataset::committedWrite(Work&& work)
{
    // With auto-commit off, the work stays in the open write transaction, and a failure is not
    // rolled back here.
    try {
        auto result = work();
        if (autoCommit_)
            write_.commit();
        return result;
    } catch (const DbError& e) {
        if (autoCommit_)
            rollbackQuietly(write_);
        routeError(e);
        throw;
    } catch (...) {
        if (autoCommit_)
            rollbackQuietly(write_);
        throw;
    }
}

QVariantList Dataset::storeRow(const QString& sql, const QVariantList& oldRow, const QVariantList& newRow)
{
    // The re-read runs on the write transaction before the commit, so it sees the uncommitted
    // write, and a failing re-read rolls the write back as well.
    return committedWrite([&] { return reread(runWrite(sql, oldRow, newRow), write_); });
}

QVariantList Dataset::storeInsert(const QVariantList& row)
{
    requireStatement(insertSql_, "add");
    // The old row is all nulls of the same width, so every :OLD_ parameter of an insert binds
    // null.
    return storeRow(insertSql_, QVariantList(row.size()), row);
}

QVariantList Dataset::storeUpdate(const QVariantList& oldRow, const QVariantList& newRow)
{
    requireStatement(updateSql_, "change");
    return storeRow(updateSql_, oldRow, newRow);
}

void Dataset::storeDelete(const QVariantList& row)
{
    requireStatement(deleteSql_, "delete");
    // A delete is not re-read, and its returned row is discarded.
    committedWrite([&] { return runWrite(deleteSql_, row, row); });
}

void Dataset::initNewRow(QVariantList& row)
{
    if (generator_.isEmpty())
        return;
    const int column = fieldIndex(generatorField_);
    if (column < 0)
        throw DbError(QStringLiteral("\"%1\" has no field \"%2\" for its generator.").arg(objectName(), generatorField_));
    // Recorded before GEN_ID, so that with auto-commit only a transaction that was idle beforehand
    // is committed; one already holding uncommitted work is left open.
    const bool wasRunning = write_.isActive();
    QVariant key;
    {
        // Both names are checked identifiers from program code.
        DbStatement statement(write_, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(generator_));
        auto cursor = statement.open();
        if (cursor->fetch())
            key = cursor->value(0);
    }
    if (autoCommit_ && !wasRunning)
        write_.commit(); // generators are outside transactions; keep none open for nothing
    // If the generator select yields no row, key stays an invalid QVariant; the value is coerced
    // to the key field's type.
    row[column] = FieldValue::coerce(fields_[static_cast<size_t>(column)], key);
}
