/*
 * Binds the debit, credit-card and investment lists to one handler object that runs their insert,
 * edit, post, cancel and delete cycle. It keeps a ListState per list in lists_, keyed by the
 * dataset. beforeInsert and onNewRecord note the slot and whether the new row was appended.
 * beforePost turns those notes into ACORDERINGRID and records balance or title changes. afterPost
 * reads them to refresh, emit accountsChanged and raise the recalculation marks in ProcessState.
 * The operations move accounts between slots through stored procedures, then refresh the list.
 */
#include "reference/AccountRecords.h"

#include "reference/NameCut.h"
#include "shell/ProcessState.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/FieldValue.h"
#include "store/db/DbError.h"
#include "transactions/AmountEntry.h"
#include "transactions/PostingRules.h"

#include <QDate>

const QString AccountRecords::RecalculatingStatus = QStringLiteral("Recalculating Formulas");

namespace {

const QString ACID = QStringLiteral("ACID");
const QString ACORDERINGRID = QStringLiteral("ACORDERINGRID");
const QString TRBAL = QStringLiteral("TRBAL");
const QString ACBALANCE = QStringLiteral("ACBALANCE");
const QString ACBALANCEDATE = QStringLiteral("ACBALANCEDATE");

// The status panel that shows the recalculation message: set before a post, cleared after it or on
// cancel.
constexpr int StatusPanel = 3;

} // namespace

AccountRecords::AccountRecords(Tdm& module, Dataset* debit, Dataset* credit, Dataset* investment)
    : module_(module), debit_(debit), credit_(credit), investment_(investment)
{
    // Each list gets its own ListState. stateOf later uses at(), which throws for a record set
    // that was not bound here.
    bind(debit_, AccountKind::Debit);
    bind(credit_, AccountKind::Credit);
    bind(investment_, AccountKind::Investment);
}

AccountRecords::~AccountRecords()
{
    for (Dataset* list : {debit_, credit_, investment_}) {
        if (!list)
            continue;
        // Each handler captures this, so all of them are cleared along with the signal connection
        // before the object is destroyed.
        list->beforeInsert = list->onNewRecord = list->beforePost = list->afterPost = list->afterCancel =
            list->afterEdit = list->afterDelete = nullptr;
        list->onFieldChange = nullptr;
        disconnect(list, nullptr, this, nullptr);
    }
}

void AccountRecords::bind(Dataset* list, AccountKind kind)
{
    lists_[list].kind = kind;
    list->beforeInsert = [this](RecordSet& r) { beforeInsert(r); };
    list->onNewRecord = [this](RecordSet& r) { onNewRecord(r); };
    list->beforePost = [this](RecordSet& r) { beforePost(r); };
    list->afterPost = [this](RecordSet& r) { afterPost(r); };
    list->afterCancel = [this](RecordSet& r) { afterCancel(r); };
    list->afterEdit = [this](RecordSet& r) { afterEdit(r); };
    list->afterDelete = [this](RecordSet& r) { afterDelete(r); };
    list->onFieldChange = [this](RecordSet& r, const QString& field) { fieldChanged(r, field); };
    // Labels are applied each time the list opens. applyLabels skips any field the list lacks.
    connect(list, &RecordSet::opened, this, [this, list, kind] { applyLabels(list, kind); });
}

void AccountRecords::applyLabels(Dataset* list, AccountKind kind)
{
    // readOnly is OR-ed with the field's existing flag, so a label can make a field read-only but
    // never writable again; visibility is simply overwritten.
    auto label = [list](const QString& field, const QString& text, bool readOnly = false, bool visible = true) {
        if (!list->hasField(field))
            return;
        FieldDef& def = list->field(field);
        def.displayLabel = text;
        def.readOnly = def.readOnly || readOnly;
        def.visible = visible;
    };
    label(ACID, QStringLiteral("ID"), false, false);
    label(QStringLiteral("ACNAME"), kind == AccountKind::Credit ? QStringLiteral("Credit Card Name")
                                                               : QStringLiteral("Account Name"));
    label(QStringLiteral("TYPEDESC"), QStringLiteral("Type"), true, false);
    label(TRBAL, QStringLiteral("Current Balance (Calculated)"), true);
    label(ACBALANCE, QStringLiteral("Opening Balance"));
    label(ACBALANCEDATE, QStringLiteral("Opening Balance Date"));
    label(QStringLiteral("ACCURR"), QStringLiteral("Currency"));
    label(QStringLiteral("ACENABLED"), QStringLiteral("Visible"), false, false);
    label(ACORDERINGRID, QStringLiteral("Order"), true, false);
    label(QStringLiteral("ACSYNCENABLED"), QStringLiteral("Mobile Client"));
    for (int group = 1; group <= 5; ++group)
        label(QStringLiteral("ACGROUP%1").arg(group), QStringLiteral("Group %1").arg(group));
    label(QStringLiteral("ACSTATEMENT"), QStringLiteral("Statement Import"));
    label(QStringLiteral("ACSTATEMENTCOUNT"), QString(), true, false);
    label(QStringLiteral("ACSTATEMENTPATH"), QString(), true, false);
}

Dataset* AccountRecords::list(AccountKind kind) const
{
    switch (kind) {
    case AccountKind::Debit: return debit_;
    case AccountKind::Credit: return credit_;
    case AccountKind::Investment: return investment_;
    }
    return nullptr;
}

bool AccountRecords::kindOf(const RecordSet& records, AccountKind* kind) const
{
    // A record set not bound here gives false and leaves *kind unchanged.
    const auto it = lists_.find(&records);
    if (it == lists_.end())
        return false;
    if (kind)
        *kind = it->second.kind;
    return true;
}

AccountRecords::ListState& AccountRecords::stateOf(const RecordSet& records)
{
    return lists_.at(&records);
}

// --- the 30 flags ---------------------------------------------------------------------------------

std::array<bool, AccountKinds::SlotCount> AccountRecords::nonZeroBalanceFlags(AccountKind kind) const
{
    std::array<bool, AccountKinds::SlotCount> flags{};
    const Dataset* records = list(kind);
    if (!records || !records->isActive())
        return flags;
    const int column = records->fieldIndex(TRBAL);
    // At most SlotCount rows are read. A null or zero TRBAL gives false: balances 12.5, 0 and null
    // give true, false, false.
    const int rows = std::min(records->rowCount(), AccountKinds::SlotCount);
    for (int row = 0; row < rows && column >= 0; ++row) {
        const QVariant balance = records->valueAt(row, column);
        flags[static_cast<size_t>(row)] = !FieldValue::isNull(balance) && balance.toDouble() != 0.0;
    }
    return flags;
}

bool AccountRecords::hasNonZeroBalance(AccountKind kind, int row) const
{
    // Rows outside 0..29 give false instead of reading past the array.
    if (row < 0 || row >= AccountKinds::SlotCount)
        return false;
    return nonZeroBalanceFlags(kind)[static_cast<size_t>(row)];
}

// --- handlers -------------------------------------------------------------------------------------

void AccountRecords::beforeInsert(RecordSet& records)
{
    ListState& state = stateOf(records);
    // The current row's slot is taken before the insert moves the cursor. An empty list or no
    // current row gives 0, which beforePost treats as no slot.
    state.rememberedSlot = records.isEmpty() || records.currentRow() < 0 ? 0 : records.value(ACORDERINGRID).toInt();
}

QString AccountRecords::defaultCurrency()
{
    // The database's parameter, not a copy: the options may have changed it since the start.
    const QString code = module_
                             .selectOne(QStringLiteral("SELECT PADATA FROM PARAMS WHERE PANAME = 'DefaultCurrency'"))
                             .value(QStringLiteral("PADATA"))
                             .toString()
                             .trimmed();
    // A missing or blank parameter falls back to "USD".
    return code.isEmpty() ? QStringLiteral("USD") : code;
}

void AccountRecords::onNewRecord(RecordSet& records)
{
    ListState& state = stateOf(records);
    state.newRow = true;
    state.balanceChanged = false;
    // A row inserted before the current one stands before it; only an appended row (or the first
    // row of an empty list) is the last.
    state.appended = records.currentRow() == records.rowCount() - 1;
    // Starting values: they do not count as a change by the user.
    records.setValue(QStringLiteral("ACTYPE"), AccountKinds::code(state.kind));
    records.setValue(ACBALANCEDATE, QDate::currentDate());
    records.setValue(QStringLiteral("ACCURR"), defaultCurrency());
    records.setValue(QStringLiteral("ACENABLED"), 1);
    records.setValue(QStringLiteral("ACSYNCENABLED"), 1);
    // The new row counts as an edit in progress at once, before anything is typed.
    ProcessState::instance().EditInProgress = true;
}

void AccountRecords::afterEdit(RecordSet&)
{
    ProcessState::instance().EditInProgress = true;
}

void AccountRecords::fieldChanged(RecordSet& records, const QString& field)
{
    if (field == ACBALANCE) // an overdrawn account or a card in credit opens below zero
        AmountEntry::apply(records, field, module_.hooks(), AmountEntry::Sign::Kept);
}

void AccountRecords::beforePost(RecordSet& records)
{
    ListState& state = stateOf(records);
    if (records.state() == RecordSet::State::Insert) {
        // During a bulk operation even an untouched new row is posted.
        if (!records.modified() && !ProcessState::instance().BulkOperation) {
            records.cancel(); // nothing typed: the empty row disappears, nothing is stored
            return;
        }
        // Appended: the database gives the slot after its last account (a list read earlier
        // may not know every account); inserted: the slot of the row it stands before.
        records.setValue(ACORDERINGRID, state.appended || state.rememberedSlot < 1 ? QVariant()
                                                                                 : QVariant(state.rememberedSlot));
    } else {
        // Both opening fields are compared with their values before the edit; titleChanged covers
        // the name and the five group fields, where present.
        state.balanceChanged = records.value(ACBALANCE) != records.oldValue(ACBALANCE) ||
                               records.value(ACBALANCEDATE) != records.oldValue(ACBALANCEDATE);
        state.titleChanged = false;
        for (const QString& field : {QStringLiteral("ACNAME"), QStringLiteral("ACGROUP1"), QStringLiteral("ACGROUP2"),
                                     QStringLiteral("ACGROUP3"), QStringLiteral("ACGROUP4"), QStringLiteral("ACGROUP5")})
            state.titleChanged = state.titleChanged ||
                                 (records.hasField(field) && records.value(field) != records.oldValue(field));
    }
    // The name is cut for new and edited rows alike, after the slot has been settled.
    NameCut::apply(records, QStringLiteral("ACNAME"), NameLength, module_.hooks());
    module_.hooks().status(StatusPanel, RecalculatingStatus);
    module_.hooks().pump();
}

void AccountRecords::afterPost(RecordSet& records)
{
    ListState& state = stateOf(records);
    ProcessState& marks = ProcessState::instance();
    marks.EditInProgress = false;
    marks.RecordDirty = false;
    marks.StatementStale = true;
    marks.NetWorthStale = true;
    // The notes are copied into locals and then cleared, so the next post on this list starts
    // without them.
    const bool wasNew = state.newRow;
    const bool reread = wasNew || state.balanceChanged;
    // An opening balance counts in every running balance from its date on: the database marked
    // the rows from there, and the full recalculation brings them in step.
    const bool openingMoved = state.balanceChanged || (wasNew && records.value(ACBALANCE).toDouble() != 0.0);
    const bool titleChanged = state.titleChanged;
    state.newRow = state.balanceChanged = state.titleChanged = false;
    if (reread) {
        // The re-read keeps the cursor on the posted account (by ACID) and recomputes TRBAL.
        records.refresh();
    }
    // A new, renamed or regrouped account changes the account columns of the other sections.
    if (wasNew || titleChanged)
        emit accountsChanged();
    module_.hooks().status(StatusPanel, QString());
    if (openingMoved) {
        marks.ActualRecalcPending = true;
        marks.ForecastRecalcPending = true;
        marks.FullRecalcRequested = true;
        // The marks always stay raised. The recalculation runs at once only with AutoRecalc;
        // otherwise the pending marks leave it for later.
        marks.markAllStale();
        if (marks.AutoRecalc)
            module_.postingRules().recalculateBalancesNow();
    }
}

void AccountRecords::afterCancel(RecordSet& records)
{
    ListState& state = stateOf(records);
    // A cancelled insert or edit drops its notes, so a later post cannot act on them.
    state.newRow = state.balanceChanged = state.titleChanged = false;
    ProcessState& marks = ProcessState::instance();
    marks.EditInProgress = false;
    marks.RecordDirty = false;
    module_.hooks().status(StatusPanel, QString());
}

void AccountRecords::afterDelete(RecordSet& records)
{
    // The database removed the account's transactions (a transfer keeps its other side) and
    // closed the slot gap; the rows it touched are marked for recalculation.
    ProcessState& marks = ProcessState::instance();
    // Unlike a post, a delete also requests the recalculation cleanup.
    marks.ActualRecalcPending = true;
    marks.ForecastRecalcPending = true;
    marks.FullRecalcRequested = true;
    marks.RecalcCleanupRequested = true;
    marks.markAllStale();
    records.refresh(); // the remaining accounts have new slots
    emit accountsChanged();
    if (marks.AutoRecalc)
        module_.postingRules().recalculateBalancesNow();
}

// --- operations -----------------------------------------------------------------------------------

int AccountRecords::moveAccount(AccountKind kind, bool up)
{
    Dataset* records = list(kind);
    if (!records || !records->isActive() || records->isEmpty())
        return 0;
    // Posting first ensures the slot read next is the stored slot of the current account.
    records->post(); // an open edit is posted first
    const int slot = records->value(ACORDERINGRID).toInt();
    // busy is switched off on both the normal path and the exception path; the exception is then
    // rethrown to the caller.
    module_.hooks().busy(true);
    int newSlot = 0;
    try {
        newSlot = module_
                      .executeProcedure(QStringLiteral("UPDOWN_ACCOUNT"),
                                        {{QStringLiteral("PID"), slot},
                                         {QStringLiteral("PTYPE"), AccountKinds::code(kind)},
                                         {QStringLiteral("PUPDOWN"), up ? 1 : 0}})
                      .value(QStringLiteral("PNEWID"))
                      .toInt();
        // A returned 0 is taken as no move: no refresh, no cursor change and no accountsChanged.
        if (newSlot != 0) {
            records->refresh();
            // After the refresh, the cursor follows the moved account to its new slot.
            records->locate({ACORDERINGRID}, {newSlot});
        }
    } catch (...) {
        module_.hooks().busy(false);
        throw;
    }
    module_.hooks().busy(false);
    if (newSlot != 0)
        emit accountsChanged();
    return newSlot;
}

void AccountRecords::changeGridOrder(AccountKind kind, int fromSlot, int toSlot)
{
    // The same slot calls no procedure and emits nothing.
    if (fromSlot == toSlot)
        return;
    module_.executeProcedure(QStringLiteral("CHANGEGRIDORDER"),
                             {{QStringLiteral("PTYPE"), AccountKinds::code(kind)},
                              {QStringLiteral("PORDER_FROM"), fromSlot},
                              {QStringLiteral("PORDER_TO"), toSlot}});
    // A list in the middle of an edit is not refreshed, so the open edit is kept; accountsChanged
    // is emitted either way.
    if (Dataset* records = list(kind); records && records->isActive() && !records->isEditing())
        records->refresh();
    emit accountsChanged();
}

double AccountRecords::balanceOf(AccountKind kind, int slot)
{
    // The balance is read from the database procedure, not from the list, so the list does not
    // need to be open.
    return module_
        .selectOne(QStringLiteral("SELECT TRBAL FROM SP_BALANCE_BY_ACCOUNT(:kind, :slot)"),
                   {{QStringLiteral("kind"), AccountKinds::code(kind)}, {QStringLiteral("slot"), slot}})
        .value(TRBAL)
        .toDouble();
}

bool AccountRecords::discardUntouchedInsert(AccountKind kind)
{
    Dataset* records = list(kind);
    // This is the same test beforePost uses: only an insert with nothing typed, outside a bulk
    // operation, is dropped, and true tells the caller it was.
    if (!records || records->state() != RecordSet::State::Insert || records->modified() ||
        ProcessState::instance().BulkOperation)
        return false;
    module_.hooks().busy(false);
    records->cancel();
    return true;
}
