/*
 * Implements the record set core: a cursor over an in-memory RowStore with the states Browse, Edit
 * and Insert. An edit buffer and a copy of the old row hold a row being changed, and the handler
 * sequence runs around insert, edit, post, cancel and delete. Subclasses supply rows and
 * persistence through loadFields, loadRows and the store hooks. This code calls those hooks, keeps
 * rows_, current_ and the bof/eof flags in step, then tells views through signals unless controls
 * are disabled. While editing, valueAt reads the current row from editBuffer_, so the stored row
 * changes only when post succeeds. Moving, locating, refreshing and adding a row first post a
 * pending edit through checkBrowseMode.
 */
#include "store/dataset/RecordSet.h"

#include "store/dataset/FieldValue.h"
#include "store/db/DbError.h"

#include <algorithm>

namespace {

// Keeps a field on the list of running change handlers for as long as its handler runs.
class ChangingField
{
public:
    // The column is pushed on construction and popped on destruction, so it leaves the list even
    // when the handler throws; handlers nest, so popping the back always removes this entry.
    ChangingField(std::vector<int>& running, int column) : running_(running) { running_.push_back(column); }
    ~ChangingField() { running_.pop_back(); }
    ChangingField(const ChangingField&) = delete;
    ChangingField& operator=(const ChangingField&) = delete;

private:
    std::vector<int>& running_;
};

// Null matches only null. Text follows the options, and with partialKey an empty key matches every
// non-null text cell, since any string starts with "". Other types use QVariant equality, so
// findRow coerces the key to the field's type first.
bool matches(const QVariant& cell, const QVariant& key, bool text, RecordSet::LocateOptions options)
{
    const bool keyNull = FieldValue::isNull(key);
    const bool cellNull = FieldValue::isNull(cell);
    if (keyNull || cellNull)
        return keyNull && cellNull;
    if (text) {
        const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString value = cell.toString();
        const QString wanted = key.toString();
        return options.partialKey ? value.startsWith(wanted, cs) : value.compare(wanted, cs) == 0;
    }
    return cell == key;
}

} // namespace

RecordSet::RecordSet(QObject* parent) : QObject(parent) {}

RecordSet::~RecordSet() = default;

void RecordSet::initNewRow(QVariantList&) {}

// --- life cycle -------------------------------------------------------------------------------

void RecordSet::open()
{
    // An open record set is left alone; re-reading is refresh's job.
    if (isActive())
        return;
    // Both loads run before any member changes, so if either throws, the record set stays inactive
    // with its previous fields.
    std::vector<FieldDef> fields = loadFields();
    RowStore rows = loadRows();
    fields_ = std::move(fields);
    rebuildFieldIndex();
    rows_ = std::move(rows);
    editBuffer_.clear();
    oldRow_.clear();
    modified_ = false;
    current_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
    setState(State::Browse);
    emitReset();
    emit opened();
    if (!controlsDisabled())
        emit currentRowChanged(current_);
    if (!rows_.isEmpty())
        scrolled();
}

void RecordSet::close()
{
    if (!isActive())
        return;
    // Any tail-first read still outstanding is dropped first, so it cannot hand rows to
    // completeRows after the close.
    dropPendingRows();
    // Fields stay (with what the program set on them) for the next open; rows and edits go.
    rows_.clear();
    editBuffer_.clear();
    oldRow_.clear();
    modified_ = false;
    current_ = -1;
    bof_ = eof_ = true;
    // setState always emits stateChanged, even while controls are disabled; reset and closed
    // follow.
    setState(State::Inactive);
    emitReset();
    emit closed();
}

void RecordSet::refresh()
{
    if (!isActive()) {
        open();
        return;
    }
    // A failing post throws here, before anything is re-read.
    checkBrowseMode();

    // Remember where we are: by key when every key value is known, else by position.
    const QStringList keys = keyFields();
    QVariantList keyValues;
    // The key search stops at the first null key value. With keys ID and LINE where LINE is null,
    // the row is found again by position instead.
    bool byKey = current_ >= 0 && !keys.isEmpty();
    for (const QString& key : keys) {
        if (!byKey)
            break;
        const int column = fieldIndex(key);
        const QVariant v = column >= 0 ? valueAt(current_, column) : QVariant();
        byKey = !FieldValue::isNull(v);
        keyValues << v;
    }
    const int oldPosition = current_;

    std::vector<FieldDef> fields = loadFields();
    RowStore rows = loadRows();
    fields_ = std::move(fields);
    rebuildFieldIndex();
    rows_ = std::move(rows);

    int target = byKey ? findRow(keys, keyValues) : -1;
    // The position fallback is clamped into the new rows, e.g. old row 7 with 5 rows now gives row
    // 4, and no current row before gives row 0.
    if (target < 0 && !rows_.isEmpty())
        target = std::clamp(oldPosition, 0, rowCount() - 1);
    current_ = target;
    bof_ = eof_ = rows_.isEmpty();
    emitReset();
    if (!controlsDisabled())
        emit currentRowChanged(current_);
    if (!rows_.isEmpty())
        scrolled();
}

void RecordSet::fetchAllRows()
{
    if (isActive() && rowsPending())
        fetchPendingRows();
}

// The rows present must be the end of the whole set (checked by key where there is one, else by
// position): anything else (the database changed under the read) replaces the rows as a refresh
// does, keeping the current row by key.
void RecordSet::completeRows(RowStore whole)
{
    // before is how many rows come ahead of the present ones, e.g. 350 whole and 100 present gives
    // 250. The key fields of present rows 0 and 99 are then compared with whole rows 250 and 349.
    // Without key fields only the counts decide.
    const int present = rowCount();
    const int before = whole.rowCount() - present;
    const QStringList keys = keyFields();
    bool suffix = before >= 0;
    for (const int row : {0, present - 1}) {
        if (!suffix || row < 0)
            break;
        for (const QString& key : keys) {
            const int column = fieldIndex(key);
            if (column >= 0 && whole.value(before + row, column) != rows_.value(row, column))
                suffix = false;
        }
    }
    // The rows no longer line up, so the whole set replaces them and the current row is found by
    // key, otherwise the last row is taken.
    if (!suffix) {
        QVariantList keyValues;
        for (const QString& key : keys)
            keyValues << (current_ >= 0 ? valueAt(current_, fieldIndex(key)) : QVariant());
        rows_ = std::move(whole);
        int target = current_ >= 0 && !keys.isEmpty() ? findRow(keys, keyValues) : -1;
        if (target < 0 && !rows_.isEmpty())
            target = rowCount() - 1;
        current_ = target;
        bof_ = eof_ = rows_.isEmpty();
        emitReset();
        if (!controlsDisabled())
            emit currentRowChanged(current_);
        emit allRowsArrived();
        return;
    }
    if (before > 0 && !controlsDisabled())
        emit rowsAboutToBePrepended(before);
    rows_ = std::move(whole);
    // Row numbers held across the prepend shift by before, e.g. current 3 becomes 253, so they
    // still name the same rows; currentRowChanged reports the new number.
    if (current_ >= 0)
        current_ += before;
    if (insertedAt_ >= 0)
        insertedAt_ += before;
    if (rowBeforeInsert_ >= 0)
        rowBeforeInsert_ += before;
    if (before > 0 && !controlsDisabled()) {
        emit rowsPrepended(before);
        emit currentRowChanged(current_);
    }
    emit allRowsArrived();
}

RowStore RecordSet::storeFor(const std::vector<FieldDef>& fields)
{
    // Column types follow the field order, so column i of the store holds field i.
    std::vector<QMetaType::Type> types;
    types.reserve(fields.size());
    for (const FieldDef& def : fields)
        types.push_back(def.type);
    return RowStore(std::move(types));
}

void RecordSet::replaceRows(std::vector<QVariantList> rows)
{
    RowStore store = storeFor(fields_);
    store.reserve(static_cast<int>(rows.size()));
    for (const QVariantList& row : rows)
        store.append(row); // padded to the fields
    rows_ = std::move(store);
    // While inactive the rows are only kept for open(); no state or signals change.
    if (!isActive())
        return;
    // A pending edit or insert is dropped without the cancel handlers: the inserted row went with
    // the old rows.
    editBuffer_.clear();
    oldRow_.clear();
    modified_ = false;
    current_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
    setState(State::Browse);
    emitReset();
    if (!controlsDisabled())
        emit currentRowChanged(current_);
    if (!rows_.isEmpty())
        scrolled();
}

void RecordSet::replaceRow(int row, QVariantList values)
{
    // Out-of-range rows are ignored. The edit buffer is untouched, so a row being edited still
    // shows the buffered values.
    if (row < 0 || row >= rowCount())
        return;
    rows_.replace(row, values);
    notifyRowChanged(row);
}

// --- fields -----------------------------------------------------------------------------------

int RecordSet::fieldIndex(const QString& name) const
{
    // The index holds upper-case names, so the exact lookup hits only for names already
    // upper-case; any other spelling finds the field on the second lookup.
    auto it = fieldIndexByName_.constFind(name);
    if (it == fieldIndexByName_.constEnd())
        it = fieldIndexByName_.constFind(name.toUpper());
    return it == fieldIndexByName_.constEnd() ? -1 : *it;
}

FieldDef& RecordSet::field(const QString& name)
{
    // The reference points into fields_ and is invalid once open or refresh reassigns the vector.
    return fields_[static_cast<size_t>(requireField(name))];
}

int RecordSet::requireField(const QString& name) const
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw DbError(QStringLiteral("\"%1\" has no field \"%2\".").arg(objectName(), name));
    return column;
}

void RecordSet::rebuildFieldIndex()
{
    fieldIndexByName_.clear();
    fieldIndexByName_.reserve(static_cast<qsizetype>(fields_.size()));
    for (size_t i = 0; i < fields_.size(); ++i)
        fieldIndexByName_.insert(fields_[i].name.toUpper(), static_cast<int>(i));
}

void RecordSet::padToFields(QVariantList& row) const
{
    const auto count = static_cast<qsizetype>(fields_.size());
    // Rows are cut or filled with invalid values to exactly the field count.
    if (row.size() != count)
        row.resize(count);
}

void RecordSet::requireActive(const char* operation) const
{
    if (!isActive())
        throw DbError(QStringLiteral("\"%1\" is not open: cannot %2.").arg(objectName(), QLatin1String(operation)));
}

// --- cursor -----------------------------------------------------------------------------------

void RecordSet::first()
{
    requireActive("move");
    checkBrowseMode();
    // The first row of the whole set may not be present yet after a tail-first open, so the rest
    // is read before moving.
    fetchAllRows();
    setCurrent(rows_.isEmpty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.isEmpty();
    scrolled();
}

void RecordSet::last()
{
    requireActive("move");
    checkBrowseMode();
    // No fetch is needed, since the rows present always end the set; on an empty set the current
    // row becomes -1.
    setCurrent(rowCount() - 1);
    eof_ = true;
    bof_ = rows_.isEmpty();
    scrolled();
}

void RecordSet::next()
{
    requireActive("move");
    checkBrowseMode();
    // At the last row only eof is set; the position stays and AfterScroll still runs.
    if (current_ >= rowCount() - 1) {
        eof_ = true;
    } else {
        setCurrent(current_ + 1);
        bof_ = eof_ = false;
    }
    scrolled();
}

void RecordSet::prior()
{
    requireActive("move");
    checkBrowseMode();
    // Only the first present row needs the rest; completeRows then shifts current_, so the test is
    // made again.
    if (current_ <= 0)
        fetchAllRows();
    if (current_ <= 0) {
        bof_ = true;
    } else {
        setCurrent(current_ - 1);
        bof_ = eof_ = false;
    }
    scrolled();
}

void RecordSet::moveTo(int row)
{
    requireActive("move");
    if (row < 0 || row >= rowCount())
        throw DbError(QStringLiteral("\"%1\" has no row %2.").arg(objectName()).arg(row + 1));
    checkBrowseMode();
    // The first check reports a bad row before anything is posted; after posting, the row is
    // clamped into what is left.
    if (row >= rowCount()) // posting may have dropped a row
        row = rowCount() - 1;
    setCurrent(row);
    bof_ = eof_ = false;
    scrolled();
}

void RecordSet::setCurrent(int row)
{
    // Views hear of a move only when the row number actually changes.
    if (current_ == row)
        return;
    current_ = row;
    if (!controlsDisabled())
        emit currentRowChanged(row);
}

void RecordSet::scrolled()
{
    if (afterScroll)
        afterScroll(*this);
}

int RecordSet::findRow(const QStringList& fields, const QVariantList& values, LocateOptions options) const
{
    // A missing field or a mismatched value count throws DbError, and so does a non-text key that
    // cannot be coerced, e.g. "abc" for an Int field. A key of "42" does find an Int 42.
    if (fields.size() != values.size())
        throw DbError(QStringLiteral("Locate in \"%1\" needs one value per field.").arg(objectName()));
    std::vector<int> columns;
    std::vector<bool> text;
    QVariantList keys;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int column = requireField(fields[i]);
        const FieldDef& def = fields_[static_cast<size_t>(column)];
        const bool isText = FieldValue::isText(def.type);
        columns.push_back(column);
        text.push_back(isText);
        keys << (isText ? values[i] : FieldValue::coerce(def, values[i]));
    }
    // A linear scan of the rows present, returning the first match; it reads rows not yet fetched
    // only when the caller, like locate, fetched them.
    for (int row = 0; row < rowCount(); ++row) {
        bool all = true;
        for (size_t k = 0; k < columns.size() && all; ++k)
            all = matches(valueAt(row, columns[k]), keys[static_cast<qsizetype>(k)], text[k], options);
        if (all)
            return row;
    }
    return -1;
}

int RecordSet::findRow(const QStringList& fields, const QVariantList& values) const
{
    return findRow(fields, values, LocateOptions());
}

bool RecordSet::locate(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    requireActive("locate");
    checkBrowseMode();
    fetchAllRows();
    const int row = findRow(fields, values, options);
    // When nothing matches, the cursor stays put and AfterScroll does not run.
    if (row < 0)
        return false;
    setCurrent(row);
    bof_ = eof_ = false;
    scrolled();
    return true;
}

// --- values -----------------------------------------------------------------------------------

QVariant RecordSet::value(const QString& field) const
{
    return value(requireField(field));
}

QVariant RecordSet::value(int column) const
{
    return valueAt(current_, column);
}

QVariant RecordSet::valueAt(int row, int column) const
{
    // Out-of-range positions give an invalid QVariant rather than throwing.
    if (row < 0 || row >= rowCount() || column < 0)
        return QVariant();
    if (row == current_ && isEditing())
        return editBuffer_.value(column);
    return rows_.value(row, column);
}

QVariant RecordSet::oldValue(const QString& field) const
{
    const int column = requireField(field);
    // Outside an edit there is no old copy, so the current value is returned.
    return isEditing() ? oldRow_.value(column) : value(column);
}

void RecordSet::setValue(const QString& field, const QVariant& value)
{
    const int column = requireField(field);
    if (!isEditing())
        throw DbError(QStringLiteral("\"%1\" is not being edited: the field %2 cannot be set.").arg(objectName(), field));
    const FieldDef& def = fields_[static_cast<size_t>(column)];
    // coerce throws before the buffer changes, so a bad value leaves the row as it was.
    editBuffer_[column] = FieldValue::coerce(def, value);
    // Values set while OnNewRecord runs are starting values and do not mark the row modified.
    if (!inNewRecord_)
        modified_ = true;
    notifyRowChanged(current_);

    // A handler that sets its own field would otherwise call itself without end.
    if (!onFieldChange || std::find(changingFields_.begin(), changingFields_.end(), column) != changingFields_.end())
        return;
    const QString name = def.name; // the handler may change the field list's storage
    // The guard covers only this column: if A's handler sets B, B's handler runs, and a nested set
    // of A is stored without running A again.
    ChangingField running(changingFields_, column);
    onFieldChange(*this, name);
}

// --- editing ----------------------------------------------------------------------------------

void RecordSet::insert()
{
    beginNewRow(false);
}

void RecordSet::append()
{
    beginNewRow(true);
}

void RecordSet::beginNewRow(bool atEnd)
{
    requireActive("add a row");
    checkBrowseMode();
    fetchAllRows();
    if (beforeInsert)
        beforeInsert(*this);
    // Placed after BeforeInsert: its handler may move the cursor to choose the place.
    startNewRow(atEnd ? rowCount() : std::max(current_, 0));
}

void RecordSet::startNewRow(int position)
{
    QVariantList row;
    row.resize(static_cast<qsizetype>(fields_.size()));
    initNewRow(row); // may fail (the generator); nothing has changed yet

    // The row current before the insert is remembered so discardNewRow can return to it.
    rowBeforeInsert_ = current_;
    insertedAt_ = position;
    if (!controlsDisabled())
        emit rowAboutToBeInserted(position);
    rows_.insert(position, row);
    editBuffer_ = std::move(row);
    // The old row of a new row is all nulls, so oldValue gives null for every field.
    oldRow_ = QVariantList(static_cast<qsizetype>(fields_.size()));
    modified_ = false;
    if (!controlsDisabled())
        emit rowInserted(position);
    current_ = position;
    bof_ = eof_ = false;
    if (!controlsDisabled())
        emit currentRowChanged(position); // a new row, even when its number is the old one's
    setState(State::Insert);

    inNewRecord_ = true;
    // If OnNewRecord throws, the row is removed again and the error passes on; AfterInsert and
    // AfterScroll do not run.
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        inNewRecord_ = false;
        discardNewRow();
        throw;
    }
    inNewRecord_ = false;

    if (afterInsert)
        afterInsert(*this);
    scrolled();
}

void RecordSet::discardNewRow()
{
    const int row = insertedAt_;
    if (!controlsDisabled())
        emit rowAboutToBeRemoved(row);
    rows_.erase(row);
    editBuffer_.clear();
    oldRow_.clear();
    modified_ = false;
    insertedAt_ = -1;
    // The row that was current before the insert is back at its old number.
    current_ = std::min(rowBeforeInsert_, rowCount() - 1);
    bof_ = eof_ = rows_.isEmpty();
    setState(State::Browse); // before views look at the rows again
    if (!controlsDisabled()) {
        emit rowRemoved(row);
        emit currentRowChanged(current_);
    }
}

void RecordSet::edit()
{
    requireActive("edit");
    // A second edit() while editing keeps the buffer as it is.
    if (isEditing())
        return;
    fetchAllRows();
    // With no current row, edit() becomes insert() and the state is Insert, not Edit.
    if (rows_.isEmpty() || current_ < 0) {
        insert();
        return;
    }
    // Both the buffer and the old copy start from the stored row, padded so every field has a
    // slot.
    editBuffer_ = rows_.row(current_);
    padToFields(editBuffer_);
    oldRow_ = editBuffer_;
    modified_ = false;
    setState(State::Edit);
    if (afterEdit)
        afterEdit(*this);
}

void RecordSet::post()
{
    if (!isEditing())
        return;
    if (beforePost)
        beforePost(*this);
    if (!isEditing()) // the handler cancelled the row and let the post end quietly
        return;

    // A failing write leaves the state, the row and its values as they are, for a correction.
    QVariantList stored =
        state_ == State::Insert ? storeInsert(editBuffer_) : storeUpdate(oldRow_, editBuffer_);
    // The row as the store returned it replaces the stored row, so values the store assigned show
    // at once; post does not run AfterScroll.
    padToFields(stored);
    rows_.replace(current_, stored);
    editBuffer_.clear();
    oldRow_.clear();
    modified_ = false;
    insertedAt_ = -1;
    setState(State::Browse);
    notifyRowChanged(current_);
    if (afterPost)
        afterPost(*this);
}

void RecordSet::cancel()
{
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    // BeforeCancel may itself end the edit, and then nothing more is done.
    if (!isEditing())
        return;
    if (state_ == State::Insert) {
        discardNewRow();
    } else {
        // Dropping the buffer is enough: valueAt falls back to the stored row, and rowChanged
        // makes views read it again.
        editBuffer_.clear();
        oldRow_.clear();
        modified_ = false;
        setState(State::Browse);
        notifyRowChanged(current_);
    }
    if (afterCancel)
        afterCancel(*this);
    scrolled();
}

void RecordSet::remove()
{
    requireActive("delete");
    if (state_ == State::Insert) { // a row not stored yet is only dropped
        cancel();
        return;
    }
    fetchAllRows();
    if (rows_.isEmpty() || current_ < 0)
        throw DbError(QStringLiteral("\"%1\" has no row to delete.").arg(objectName()));
    if (beforeDelete)
        beforeDelete(*this);
    // BeforeDelete may leave no current row or start a new row; the delete then ends quietly.
    if (current_ < 0 || state_ == State::Insert)
        return;

    storeDelete(rows_.row(current_)); // the row as stored; an open edit is dropped
    const int row = current_;
    if (!controlsDisabled())
        emit rowAboutToBeRemoved(row);
    rows_.erase(row);
    editBuffer_.clear();
    oldRow_.clear();
    modified_ = false;
    // The cursor stays at the same number, or moves to the new last row, e.g. deleting row 4 of 5
    // leaves row 3 current.
    current_ = rows_.isEmpty() ? -1 : std::min(row, rowCount() - 1);
    bof_ = eof_ = rows_.isEmpty();
    setState(State::Browse); // before views look at the rows again
    if (!controlsDisabled()) {
        emit rowRemoved(row);
        emit currentRowChanged(current_);
    }
    if (afterDelete)
        afterDelete(*this);
    scrolled();
}

void RecordSet::checkBrowseMode()
{
    // post may throw (a BeforePost abort or a failing write), which stops the caller's move with
    // the edit still open.
    if (isEditing())
        post();
}

// --- state and views --------------------------------------------------------------------------

void RecordSet::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    // Sent even while controls are disabled, unlike the row signals.
    emit stateChanged(state);
}

void RecordSet::notifyRowChanged(int row)
{
    if (!controlsDisabled() && row >= 0)
        emit rowChanged(row);
}

void RecordSet::emitReset()
{
    if (!controlsDisabled())
        emit reset();
}

void RecordSet::disableControls()
{
    // A counter, so disable/enable pairs nest.
    ++controlsDisabled_;
}

void RecordSet::enableControls()
{
    // Extra enables are ignored; only the last matching enable tells views to re-read everything
    // and the current row.
    if (controlsDisabled_ == 0)
        return;
    if (--controlsDisabled_ == 0) {
        emit reset();
        emit currentRowChanged(current_);
    }
}
