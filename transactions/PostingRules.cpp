/*
 * Runs the rules for inserting, editing, posting, cancelling and deleting transaction rows, hooked
 * into the data module's transaction datasets by callback slots. Each bound dataset calls back
 * into PostingRules, which hands the work to the insert anchor, the field rules, the register
 * position, the category lists and the balance recalculation, all sharing one PostingContext.
 * Process-wide marks in ProcessState connect the steps: an edit or insert saves the recalculation
 * marks, a cancel puts them back, and a post or deletion ends in afterPostStep. Deletions run as a
 * bulk operation inside one write transaction.
 */
#include "transactions/PostingRules.h"

#include "shell/ProcessState.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/MemTable.h"
#include "store/db/DbError.h"
#include "store/db/DbTransaction.h"
#include "transactions/DatasetTags.h"

#include <algorithm>

const QString PostingRules::SubtotalDeleteMessage = QStringLiteral(
    "Subtotal lines cannot be deleted.\r\nUse 'Weekly Subtotals' checkbox if you want to hide subtotals.");

namespace {

const QString TRCAT1 = QStringLiteral("TRCAT1");
const QString TRTYPEID = QStringLiteral("TRTYPEID");

// A null TRTYPEID reads as 0, which matches none of the types beforePost checks.
int typeOf(const RecordSet& records)
{
    return records.value(TRTYPEID).toInt();
}

bool oneOf(int value, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The deletions of one command in one database transaction: all rows or none. Rows of a dataset
// are written on its write transaction without committing each; an in-memory table has nothing
// to commit.
class OneWriteTransaction
{
public:
    // A record set that is not a Dataset casts to null, and then every member does nothing.
    explicit OneWriteTransaction(RecordSet& records) : dataset_(qobject_cast<Dataset*>(&records))
    {
        if (!dataset_)
            return;
        // The old auto-commit setting is saved so the destructor can put it back. With auto-commit
        // off, each remove waits on the write transaction until commit or rollback.
        wasAutoCommit_ = dataset_->autoCommit();
        dataset_->setAutoCommit(false);
    }
    // This also runs when the delete loop throws, so the dataset never stays out of auto-commit.
    ~OneWriteTransaction()
    {
        if (dataset_)
            dataset_->setAutoCommit(wasAutoCommit_);
    }
    OneWriteTransaction(const OneWriteTransaction&) = delete;
    OneWriteTransaction& operator=(const OneWriteTransaction&) = delete;

    void commit()
    {
        // Commits only when the removes actually opened the write transaction.
        if (dataset_ && dataset_->writeTransaction().isActive())
            dataset_->writeTransaction().commit();
    }
    void rollback()
    {
        if (!dataset_)
            return;
        try {
            dataset_->writeTransaction().rollback();
        } catch (const DbError&) {
            // the first error is the one to report
        }
    }

private:
    Dataset* dataset_;
    bool wasAutoCommit_ = true;
};

} // namespace

ModuleHooks& PostingContext::hooks() const
{
    return module.hooks();
}

PostingRules::RecalcMarks PostingRules::RecalcMarks::capture()
{
    const ProcessState& marks = ProcessState::instance();
    return {marks.ActualRecalcPending, marks.ForecastRecalcPending, marks.FullRecalcRequested,
            marks.RecalcCleanupRequested};
}

void PostingRules::RecalcMarks::restore() const
{
    ProcessState& marks = ProcessState::instance();
    marks.ActualRecalcPending = actual;
    marks.ForecastRecalcPending = forecast;
    marks.FullRecalcRequested = full;
    marks.RecalcCleanupRequested = cleanup;
}

// The members are built in the header's declaration order: fields_ takes categories_ and
// recalculation_ takes position_, both already built. Reordering the member declarations would
// hand them references to objects not yet constructed.
PostingRules::PostingRules(Tdm& module)
    : context_(module), categories_(context_), fields_(context_, categories_), anchor_(context_),
      position_(context_), recalculation_(context_, position_)
{
    // "All" is a real early date, bound like any other.
    setRegisterDateWindow(QDate(1900, 1, 1), QDate::currentDate().addYears(50));
    // The window's parameters are set before the handlers are bound.
    bindAll();
}

PostingRules::~PostingRules()
{
    // Clears the hooks so no dataset calls back into a destroyed object.
    for (RecordSet* records : bound_)
        unbind(records);
}

// --- binding --------------------------------------------------------------------------------------

void PostingRules::bindAll()
{
    Tdm& module = context_.module;
    bindRegisterLike(module.qTransactions(), true);
    bindRegisterLike(module.qFutureTransactions(), false);
    bindRegisterLike(module.mtTransactions(), true);
    bindScheduled(module.qRecurTransactions());
    bindImport(module.qImportTransactions());
}

void PostingRules::bindRegisterLike(RecordSet* records, bool deletions)
{
    if (!records)
        return;
    // Every bound set is remembered, so the destructor can unbind it.
    bound_ << records;
    records->beforeInsert = [this](RecordSet& r) { beforeInsert(r); };
    records->onNewRecord = [this](RecordSet& r) { anchor_.startNewRow(r); };
    records->afterInsert = [this](RecordSet& r) { afterInsert(r); };
    records->afterEdit = [this](RecordSet& r) { afterEdit(r); };
    records->beforePost = [this](RecordSet& r) { beforePost(r); };
    records->afterPost = [this](RecordSet& r) { afterPost(r); };
    records->afterCancel = [this](RecordSet& r) { afterCancel(r); };
    if (deletions) {
        records->beforeDelete = [this](RecordSet& r) { beforeDelete(r); };
        records->afterDelete = [this](RecordSet& r) { afterDelete(r); };
    }
    // The in-memory copy has no place of its own to remember.
    if (records->tag() != 0)
        records->afterScroll = [this](RecordSet& r) { afterScroll(r); };
    // mtTransactions goes through this path as well, so it gets the field rules and, with
    // deletions, the delete handlers.
    records->onFieldChange = [this](RecordSet& r, const QString& field) { fields_.dispatch(r, field); };
}

void PostingRules::bindScheduled(Dataset* records)
{
    if (!records)
        return;
    bound_ << records;
    records->beforeInsert = [this](RecordSet& r) { beforeInsert(r); };
    // A definition row gets only the field defaults; the anchor's date and order are not applied.
    records->onNewRecord = [this](RecordSet& r) { anchor_.applyFieldDefaults(r); };
    records->afterEdit = [this](RecordSet& r) {
        // Same as afterEdit, plus the TRFLAG reset for definitions.
        marksAtEditStart_[&r] = RecalcMarks::capture();
        ProcessState::instance().EditInProgress = true;
        if (r.hasField(QStringLiteral("TRFLAG")) && r.value(QStringLiteral("TRFLAG")).toInt() == 1)
            r.setValue(QStringLiteral("TRFLAG"), 0);
    };
    records->beforePost = [this](RecordSet& r) { beforePost(r); };
    records->afterCancel = [this](RecordSet& r) { afterCancel(r); };
    records->afterScroll = [this](RecordSet& r) { afterScroll(r); };
    records->onFieldChange = [this](RecordSet& r, const QString& field) { fields_.dispatch(r, field); };
}

void PostingRules::bindImport(Dataset* records)
{
    if (!records)
        return;
    bound_ << records;
    records->beforePost = [this](RecordSet& r) { beforePost(r); };
    records->onFieldChange = [this](RecordSet& r, const QString& field) { fields_.dispatch(r, field); };
    // Amount tracking starts each time the import set enters Edit or Insert.
    connect(records, &RecordSet::stateChanged, this, [this, records](RecordSet::State state) {
        if (state == RecordSet::State::Edit || state == RecordSet::State::Insert)
            fields_.startAmountTracking(*records);
    });
}

void PostingRules::unbind(RecordSet* records)
{
    // Every slot is cleared, including ones that were never set for this kind of set, so one
    // unbind serves all three binders.
    records->beforeInsert = records->onNewRecord = records->afterInsert = records->afterEdit = nullptr;
    records->beforePost = records->afterPost = records->afterCancel = nullptr;
    records->beforeDelete = records->afterDelete = records->afterScroll = nullptr;
    records->onFieldChange = nullptr;
    disconnect(records, nullptr, this, nullptr);
}

// --- row life cycle -------------------------------------------------------------------------------

void PostingRules::beforeInsert(RecordSet& records)
{
    // Saved so that afterCancel can undo marks set by the fields of a row that is never stored.
    marksAtEditStart_[&records] = RecalcMarks::capture();
    anchor_.beforeInsert(records);
}

void PostingRules::afterInsert(RecordSet&)
{
    // The pending marks stay: only a completed recalculation clears them.
    ProcessState::instance().EditInProgress = true;
}

void PostingRules::afterEdit(RecordSet& records)
{
    marksAtEditStart_[&records] = RecalcMarks::capture();
    ProcessState::instance().EditInProgress = true;
}

void PostingRules::beforePost(RecordSet& records)
{
    // The budget category a type requires.
    const int type = typeOf(records);
    const int category = records.value(TRCAT1).toInt();
    const bool hasCategory = !records.isNull(TRCAT1);
    if (type == 4 && (!hasCategory || category != 990))
        records.setValue(TRCAT1, 990);
    else if (type == 8 && (!hasCategory || !oneOf(category, {995, 996, 997})))
        records.setValue(TRCAT1, 995);
    else if (type == 7 && (!hasCategory || !oneOf(category, {980, 981, 982, 990})))
        records.setValue(TRCAT1, 980);
    else if (type == 9 && (!hasCategory || category != 1001))
        records.setValue(TRCAT1, 1001);

    // Runs after the category is fixed and before an untouched insert may be cancelled, so every
    // post attempt ends the anchor.
    anchor_.beforePost(records);

    // A definition's TRST "1" is stored as "D".
    if (records.tag() == DatasetTags::Scheduled && records.value(QStringLiteral("TRST")).toString() == QLatin1String("1"))
        records.setValue(QStringLiteral("TRST"), QStringLiteral("D"));

    if (records.tag() != DatasetTags::ImportTarget)
        discardUntouchedInsert(records, false); // the post then ends quietly
}

bool PostingRules::discardUntouchedInsert(RecordSet& records, bool abandon)
{
    const ProcessState& marks = ProcessState::instance();
    // Does nothing during a bulk operation, once a field has dirtied the record, or when the row
    // is not a pending insert.
    if (marks.BulkOperation || marks.RecordDirty || records.state() != RecordSet::State::Insert)
        return false;
    // The busy indicator is turned off before the cancel, because with abandon the caller's own
    // cleanup is skipped.
    context_.hooks().busy(false);
    records.cancel();
    if (abandon)
        throw SilentAbort();
    return true;
}

void PostingRules::afterPost(RecordSet& records)
{
    // The row was stored, so its saved marks are dropped and the marks it set stay.
    marksAtEditStart_.erase(&records);
    afterPostStep(records);
}

void PostingRules::afterPostStep(RecordSet& records)
{
    ProcessState& marks = ProcessState::instance();
    // Recalculates only with automatic recalculation on, outside bulk operations, and when a kind
    // of balance is marked pending.
    if (marks.AutoRecalc && !marks.BulkOperation && (marks.ActualRecalcPending || marks.ForecastRecalcPending))
        recalculation_.recalculateBalancesNow();
    categories_.refreshStaleFilterLists();
    marks.RecordDirty = false;
    marks.EditInProgress = false;
    // The tag-0 in-memory copy has no position of its own, as in bindRegisterLike.
    if (records.tag() != 0)
        afterScroll(records);
}

void PostingRules::afterCancel(RecordSet& records)
{
    ProcessState& marks = ProcessState::instance();
    marks.RecordDirty = false;
    marks.EditInProgress = false;
    // A new row given up leaves no mark to place a later one (Down on it marked the end).
    marks.AppendAtEnd = false;
    // Nothing of the cancelled row was stored: the marks its fields set are taken back.
    const auto it = marksAtEditStart_.find(&records);
    if (it != marksAtEditStart_.end()) {
        it->second.restore();
        marksAtEditStart_.erase(it);
    } else {
        // With no saved marks, only the cleanup request is dropped.
        marks.RecalcCleanupRequested = false;
    }
}

void PostingRules::afterScroll(RecordSet& records)
{
    // During a re-read the cursor moves through rows that the user never chose.
    if (context_.state.RefreshingGrid)
        return;
    // The anchor is updated before the position is remembered.
    anchor_.followCursor(records);
    position_.afterScroll(records);
}

// --- deletion -------------------------------------------------------------------------------------

void PostingRules::beforeDelete(RecordSet& records)
{
    // A row of type "Z" is a subtotal row. The two marks let finishDeletion tell whether anything
    // other than subtotals was hit.
    if (records.value(QStringLiteral("TRTYPE")).toString() == QLatin1String("Z"))
        context_.state.SubtotalDeleteHit = true;
    else
        context_.state.RowDeleteDone = true;
}

void PostingRules::markPendingOfKind(const RecordSet& records)
{
    ProcessState& marks = ProcessState::instance();
    // Any tag other than Register and Scheduled, including 0, marks forecast balances pending.
    if (records.tag() == DatasetTags::Register)
        marks.ActualRecalcPending = true;
    else if (records.tag() != DatasetTags::Scheduled) // definitions keep no balances
        marks.ForecastRecalcPending = true;
}

void PostingRules::afterDelete(RecordSet& records)
{
    // Runs once per removed row. The anchor taken from the deleted row's neighbours no longer
    // applies.
    anchor_.clear();
    markPendingOfKind(records);
    ProcessState& marks = ProcessState::instance();
    marks.NetWorthStale = marks.BalanceSheetStale = marks.StatementStale = true;
    marks.DashByMonthStale = marks.DashByYearStale = true;
}

void PostingRules::deleteTransactionRows(RecordSet& records, QList<int> rows)
{
    // A row that was never stored has nothing to delete.
    if (records.state() == RecordSet::State::Insert) {
        records.cancel();
        return;
    }
    if (records.isEditing())
        records.cancel();
    PostingState& state = context_.state;
    state.SubtotalDeleteHit = state.RowDeleteDone = false;
    // Deleting from the highest row down keeps lower indices valid, and duplicates are removed.
    // For example, {2, 5, 2} becomes {5, 2]: removing row 5 leaves row 2 where it was.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    {
        // With BulkOperation raised, the per-row hooks do not recalculate and do not discard
        // inserts.
        FlagScope bulk(ProcessState::instance().BulkOperation);
        OneWriteTransaction all(records);
        try {
            for (int row : rows) {
                // rowCount is read again on each pass because it shrinks as rows are removed. Rows
                // out of range are skipped without an error.
                if (row < 0 || row >= records.rowCount())
                    continue;
                if (records.currentRow() != row)
                    records.moveTo(row);
                records.remove();
            }
            all.commit();
        } catch (...) {
            // Nothing was deleted: the rows taken out of the list come back.
            all.rollback();
            // No delete stands, so the marks are reset, which keeps finishDeletion's message from
            // showing later.
            state.SubtotalDeleteHit = state.RowDeleteDone = false;
            if (auto* dataset = qobject_cast<Dataset*>(&records))
                position_.refreshKeepingPosition(dataset, false);
            throw;
        }
    }
    // The stored procedure runs only for actual and forecast sets.
    if (records.tag() == DatasetTags::Register || records.tag() == DatasetTags::Forecast)
        context_.module.executeProcedure(QStringLiteral("TRANSACTIONS_RECALC_DELETE"));
    categories_.refreshCategoryLists();
    ProcessState& marks = ProcessState::instance();
    if (records.tag() == DatasetTags::Register)
        marks.BalanceSheetStale = marks.StatementStale = marks.DashByMonthStale = marks.DashByYearStale = true;
    marks.NetWorthStale = true;
    finishDeletion(records);
}

void PostingRules::finishDeletion(RecordSet& records)
{
    PostingState& state = context_.state;
    // The message appears only when subtotal rows were hit and no real row was deleted.
    if (state.SubtotalDeleteHit && !state.RowDeleteDone)
        context_.hooks().information(SubtotalDeleteMessage);
    state.SubtotalDeleteHit = state.RowDeleteDone = false;
    // Moves the cursor back one row, unless the set is empty.
    if (records.isActive() && !records.isEmpty())
        records.prior();
    markPendingOfKind(records);
    // Recalculation can now run, because the bulk scope has ended.
    afterPostStep(records);
}

// --- operations -----------------------------------------------------------------------------------

void PostingRules::refreshKeepingPosition(Dataset* dataset, bool rebuildColumns)
{
    position_.refreshKeepingPosition(dataset, rebuildColumns);
}

bool PostingRules::recalculateBalancesNow()
{
    return recalculation_.recalculateBalancesNow();
}

void PostingRules::applyTypeDefaultCategory(RecordSet& records, int newType)
{
    fields_.applyTypeDefaultCategory(records, newType);
}

void PostingRules::chooseType(RecordSet& records, int newType)
{
    records.setValue(TRTYPEID, newType);
    fields_.applyTypeDefaultCategory(records, newType);
}

void PostingRules::setRegisterDateWindow(const QDate& from, const QDate& thru)
{
    PostingState& state = context_.state;
    state.RegisterDateFrom = from;
    state.RegisterDateThru = thru;
    Tdm& module = context_.module;
    // The register and its filter lists share one window. Lists the module does not have are
    // skipped.
    for (Dataset* list : {module.qTransactions(), module.qCatFilter1(), module.qCatFilter2(), module.qCatFilter3(),
                          module.qRMKFilter(), module.qIncExpFilter()}) {
        if (!list)
            continue;
        list->setParam(QStringLiteral("DateFrom"), from);
        list->setParam(QStringLiteral("DateThru"), thru);
    }
}
