/*
 * Keeps one class of budget categories open as a dataset over the C1 rows of TITLES, filtered by
 * the class code. open builds the dataset's SQL and field settings. bindRules attaches the
 * new-row, field-change and post callbacks. afterWrite, move and deleteRows reload the dataset,
 * and two shared category datasets of the module, after the database has written rows. Totals and
 * percents are summed from the dataset's rows, taking the row in edit from its typed value. Goal
 * edits, posts, moves and deletions end by emitting totalsChanged so views recompute.
 */
#include "budget/BudgetList.h"

#include "budget/BudgetRules.h"
#include "shell/ProcessState.h"
#include "shell/NumberFormats.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/RowDeletion.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbError.h"
#include "store/db/DbTransaction.h"

#include <QDate>
#include <algorithm>
#include <functional>

namespace {

const QString TIAA = QStringLiteral("TIAA");
const QString TIORDER = QStringLiteral("TIORDER");
const QString TIDSC30 = QStringLiteral("TIDSC30");
// The TIORDER of the built-in "Other" row. editable, addRow and beforePost treat a row at this
// order as that row.
constexpr int OtherOrder = 950;

// Reads a goal, treating an invalid or null variant as 0, so a blank goal adds nothing to a total.
double number(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

} // namespace

const char* const BudgetList::OtherCannotBeDeleted =
    "Budget \"Other\" cannot be deleted. It is a special system record which is used to catch uncategorized "
    "transactions.";
const char* const BudgetList::NameMissing = "Please enter a name for the budget category.";
const char* const BudgetList::CategoryInUse =
    "You cannot delete this item while Transaction record(s) exist. Please reassign Transactions to a different "
    "budget category or remove these transactions first. This includes Scheduled Transactions and Forecast "
    "Transactions.";

void MarkBudgetTemplateChanged()
{
    ProcessState& marks = ProcessState::instance();
    marks.BalanceSheetStale = marks.DashByMonthStale = marks.DashByYearStale = true;
    Settings& settings = Settings::instance();
    const QDate today = QDate::currentDate();
    settings.balanceSheetPositionFY = today.year();
    settings.balanceSheetPositionPN = today.month();
}

BudgetList::BudgetList(Kind kind, QObject* parent) : QObject(parent), kind_(kind) {}

// Closing deletes the dataset, whose parent is the module and not the list.
BudgetList::~BudgetList()
{
    close();
}

// The value bound to LIST_CID in every statement of the dataset and sent as PCID to UPDOWN_TITLE.
// The empty fallback is reached only for a value outside the four kinds.
QString BudgetList::classCode() const
{
    switch (kind_) {
    case Kind::Income: return QStringLiteral("1");
    case Kind::Expense: return QStringLiteral("2");
    case Kind::Savings: return QStringLiteral("6");
    case Kind::Investments: return QStringLiteral("5");
    }
    return {};
}

QString BudgetList::name() const
{
    switch (kind_) {
    case Kind::Income: return QStringLiteral("qIncomeBudget");
    case Kind::Expense: return QStringLiteral("qExpenseBudget");
    case Kind::Savings: return QStringLiteral("qSavingsBudget");
    case Kind::Investments: return QStringLiteral("qFutureIncome");
    }
    return {};
}

int BudgetList::tag() const
{
    switch (kind_) {
    case Kind::Income: return 80;
    case Kind::Expense: return 90;
    case Kind::Savings: return 91;
    case Kind::Investments: return 92;
    }
    return 0;
}

// The QPointer turns null if the dataset is destroyed elsewhere, for example with its parent
// module, and the list then reads as closed.
bool BudgetList::isOpen() const
{
    return dataset_ && dataset_->isActive();
}

// Reopening on the same module while open does nothing. Any other call closes first, so the old
// dataset is destroyed before the new one is built.
void BudgetList::open(Tdm& module)
{
    if (isOpen() && module_ == &module)
        return;
    close();
    module_ = &module;
    // Parented to the module: the datasets go with the connection they use.
    auto* set = new Dataset(module.trRead(), module.trWrite(), &module);
    set->setObjectName(name());
    set->setTag(tag());
    // The savings and investments lists leave the built-in rows out.
    const bool userRowsOnly = kind_ == Kind::Savings || kind_ == Kind::Investments;
    // The %1 slot adds the TISYS filter only for savings and investments; income and expense fill
    // it with an empty string. PCNT_CALC is a null placeholder column whose shown value comes from
    // percentAt.
    set->setSelectSql(QStringLiteral(
        "SELECT TIID, TICID, TIORDER, TIDSC30, TIAA, CAST(NULL AS DOUBLE PRECISION) AS PCNT_CALC, TIDEP, TITRUNCATE, "
        "TISYS FROM TITLES\n"
        "WHERE TITYPE = 'C1' AND TICID = :LIST_CID AND TIDEL = 0%1\n"
        "ORDER BY TIORDER, TIDSC30")
                          .arg(userRowsOnly ? QStringLiteral(" AND COALESCE(TISYS, 0) <> 1") : QString()));
    // Reloads one row by its key alone, without the class or TIDEL filter.
    set->setRefreshSql(QStringLiteral(
        "SELECT TIID, TICID, TIORDER, TIDSC30, TIAA, CAST(NULL AS DOUBLE PRECISION) AS PCNT_CALC, TIDEP, TITRUNCATE, "
        "TISYS FROM TITLES WHERE TITYPE = 'C1' AND TIID = :TIID"));
    // TIORDER is not written here; order changes go through move. COALESCE writes TIDEP 0 and
    // TITRUNCATE 1 when the row holds nulls.
    set->setUpdateSql(QStringLiteral(
        "UPDATE TITLES SET TIDSC30 = :TIDSC30, TIDEP = COALESCE(:TIDEP, 0), TITRUNCATE = COALESCE(:TITRUNCATE, 1), "
        "TIAA = :TIAA, TISYNC = 1 WHERE TITYPE = 'C1' AND TICID = :LIST_CID AND TIID = :OLD_TIID"));
    // Deleting only sets TIDEL to 1; the select's TIDEL = 0 filter then leaves the row out.
    set->setDeleteSql(QStringLiteral(
        "UPDATE TITLES SET TIDEL = 1, TISYNC = 1 WHERE TITYPE = 'C1' AND TICID = :LIST_CID AND TIID = :OLD_TIID"));
    // The database numbers new categories from its high-water mark and makes room at the position.
    set->setInsertSql(QStringLiteral(
        "EXECUTE PROCEDURE INSERT_BUDGET_CATEGORY(:LIST_CID, :LIST_POSITION, :TIDSC30, :TIDEP, :TITRUNCATE, :TIAA)"));
    set->setParam(QStringLiteral("LIST_CID"), classCode());
    // Null by default; addRow sets it before each new row.
    set->setParam(QStringLiteral("LIST_POSITION"), QVariant());
    set->setKeyFields({QStringLiteral("TIID")});
    dataset_ = set;
    // bindRules reads dataset_, so it must run after dataset_ is set.
    bindRules();
    set->open();
    // These columns stay loaded for the rules (editable reads TIORDER, afterWrite reads TIID) but
    // are hidden from the view.
    for (const char* field : {"TIID", "TICID", "TIORDER", "TISYS", "TITRUNCATE"})
        set->field(QString::fromLatin1(field)).visible = false;
    if (!hasWeeklySubtotals())
        set->field(QStringLiteral("TIDEP")).visible = false;
    const Settings& settings = Settings::instance();
    set->field(TIDSC30).displayLabel = QStringLiteral("Name");
    set->field(TIAA).displayLabel = QStringLiteral("Monthly Goal");
    // The formats are taken from the rounding settings at open time; a later change of a setting
    // shows only after the list is opened again.
    set->field(TIAA).displayFormat = NumberFormats::amountDisplay(settings.roundAmounts);
    set->field(TIAA).editFormat = NumberFormats::amountEdit(settings.roundAmounts);
    set->field(QStringLiteral("PCNT_CALC")).displayLabel = QStringLiteral("Percent");
    set->field(QStringLiteral("PCNT_CALC")).displayFormat = NumberFormats::ratioDisplay(settings.roundRatios);
    set->field(QStringLiteral("TIDEP")).displayLabel = QStringLiteral("Weekly Subtotal");
    // Lets totals and percents recompute for the freshly loaded rows.
    emit totalsChanged();
}

void BudgetList::close()
{
    // delete is needed because the module, not the list, owns the dataset; clear drops the pointer
    // even when the dataset was already gone.
    if (dataset_) {
        dataset_->close();
        delete dataset_.data();
    }
    dataset_.clear();
}

// Sums TIAA over all rows, substituting the current row's live value while it is being edited, so
// the footer follows the typed goal before it is posted. Example: rows of 100 and 200 and a
// current row edited from 50 to 80 give 380. A closed list gives 0.
double BudgetList::classTotal() const
{
    if (!isOpen())
        return 0;
    const int goal = dataset_->fieldIndex(TIAA);
    double total = 0;
    for (int row = 0; row < dataset_->rowCount(); ++row)
        total += row == dataset_->currentRow() && dataset_->isEditing() ? number(dataset_->value(TIAA))
                                                                        : number(dataset_->valueAt(row, goal));
    return total;
}

// Reads the row's goal the same way as classTotal and passes it with the class total to
// shareOfClass. A closed list or a row out of range gives empty.
std::optional<double> BudgetList::percentAt(int row) const
{
    if (!isOpen() || row < 0 || row >= dataset_->rowCount())
        return std::nullopt;
    const double goal = row == dataset_->currentRow() && dataset_->isEditing()
                            ? number(dataset_->value(TIAA))
                            : number(dataset_->valueAt(row, dataset_->fieldIndex(TIAA)));
    return BudgetRules::shareOfClass(goal, classTotal(), Settings::instance().roundRatios);
}

// Only the name column is restricted, and only in the income and expense lists; savings and
// investments skip the check. Other fields, closed lists and rows out of range count as editable.
bool BudgetList::editable(int row, const QString& field) const
{
    if (!isOpen() || field.compare(TIDSC30, Qt::CaseInsensitive) != 0)
        return true;
    if (kind_ == Kind::Savings || kind_ == Kind::Investments)
        return true;
    if (row < 0 || row >= dataset_->rowCount())
        return true;
    return dataset_->valueAt(row, dataset_->fieldIndex(TIORDER)).toInt() != OtherOrder;
}

void BudgetList::bindRules()
{
    Dataset* set = dataset_.data();
    // New rows start with TITRUNCATE 1 and TIDEP 0, the same values the update's COALESCE writes
    // for nulls.
    set->onNewRecord = [](RecordSet& r) {
        r.setValue(QStringLiteral("TITRUNCATE"), 1);
        r.setValue(QStringLiteral("TIDEP"), 0);
    };
    set->onFieldChange = [this](RecordSet& r, const QString& field) {
        // Changes made while a new record is in progress are skipped here: no goal normalising, no
        // marks, no signal.
        if (r.inNewRecord())
            return;
        if (field.compare(TIAA, Qt::CaseInsensitive) == 0) {
            // goalEntry turns a blank goal into 0 and a typed -40 into a rounded 40. The value is
            // written back only when it differs, and a null goal is always replaced.
            const double goal = BudgetRules::goalEntry(r.value(TIAA), Settings::instance().roundAmounts);
            if (r.isNull(TIAA) || r.value(TIAA).toDouble() != goal)
                r.setValue(TIAA, goal);
            MarkBudgetTemplateChanged();
            emit totalsChanged();
        } else if (field.compare(TIDSC30, Qt::CaseInsensitive) == 0) {
            // A rename marks the template but leaves totals alone.
            MarkBudgetTemplateChanged();
        }
    };
    set->beforePost = [this](RecordSet& r) {
        // A new row nobody typed into is dropped without a word.
        if (r.state() == RecordSet::State::Insert && !r.modified()) {
            // Cancelling before the throw discards the untouched insert. SilentAbort stops the
            // post without another message, and finishEditing catches it.
            r.cancel();
            throw SilentAbort();
        }
        // A category without a name would be a line nobody can tell apart: keep the row open.
        if (r.value(TIDSC30).toString().trimmed().isEmpty() && r.value(TIORDER).toInt() != OtherOrder) {
            // The "Other" row is exempt. The message needs the module's hooks; without a module
            // the post still aborts, silently.
            if (module_)
                module_->hooks().error(QString::fromUtf8(NameMissing));
            throw SilentAbort();
        }
    };
    set->afterPost = [this](RecordSet&) { afterWrite(); };
    // Deletions only update totals here; deleteRows does the reload and the refresh of the shared
    // lists.
    set->afterDelete = [this](RecordSet&) { emit totalsChanged(); };
}

void BudgetList::afterWrite()
{
    Tdm* module = module_.data();
    // Without a module nothing is refreshed and no signal is sent.
    if (!module)
        return;
    // New rows make room in the database: the list's order numbers change.
    if (dataset_ && !dataset_->isEditing()) {
        // The key is saved before the reload and located afterwards, so the cursor stays on the
        // posted row though its position may shift. This happens only when the dataset is no
        // longer editing.
        const QVariant key = dataset_->value(QStringLiteral("TIID"));
        dataset_->refresh();
        dataset_->locate({QStringLiteral("TIID")}, {key});
    }
    // The module's category lookup and dropdown are refreshed only when open and not editing, so a
    // record being edited there is left alone.
    for (Dataset* shared : {module->qCat1Lookup(), module->qCat1Dropdown()})
        if (shared && shared->isActive() && !shared->isEditing())
            shared->refresh();
    emit totalsChanged();
}

void BudgetList::addRow()
{
    if (!isOpen())
        return;
    Dataset* set = dataset_.data();
    set->checkBrowseMode();
    // An empty list counts as being at the end.
    const bool atEnd = set->isEmpty() || set->atEnd();
    // Before the current row, unless it is a built-in row (they stay at the end).
    QVariant order;
    if (!atEnd) {
        // Example: on a row with TIORDER 3 the position is 3 and the new row is inserted before
        // it. On "Other" (950), or a row with order 0, the position stays null.
        const int current = set->value(TIORDER).toInt();
        if (current > 0 && current < OtherOrder)
            order = current;
    }
    // The position goes to the insert as a value of its own: it is not something the user
    // typed, so a row left blank is still dropped.
    set->setParam(QStringLiteral("LIST_POSITION"), order);
    // A null position, at the end or on a built-in row, appends; the insert procedure then
    // receives a null LIST_POSITION.
    if (atEnd || order.isNull())
        set->append();
    else
        set->insert();
}

// Sends the current row's TIORDER, the direction (1 up, 0 down), the type C1 and the class code to
// UPDOWN_TITLE. A PNEWID of 0 leaves the dataset as it is. Otherwise the list is reloaded and the
// cursor follows the row to its new order number.
BudgetList::MoveResult BudgetList::move(bool up)
{
    Tdm* module = module_.data();
    if (!isOpen() || !module || dataset_->isEmpty())
        return MoveResult::Nothing;
    Dataset* set = dataset_.data();
    set->checkBrowseMode();
    // The template is marked changed before the call, even when nothing ends up moving.
    MarkBudgetTemplateChanged();
    const QVariantMap out = module->executeProcedure(
        QStringLiteral("UPDOWN_TITLE"),
        {{QStringLiteral("PID"), set->value(TIORDER)}, {QStringLiteral("PUPDOWN"), up ? 1 : 0},
         {QStringLiteral("PTYPE"), QStringLiteral("C1")}, {QStringLiteral("PCID"), classCode()}},
        {QStringLiteral("PID"), QStringLiteral("PUPDOWN"), QStringLiteral("PTYPE"), QStringLiteral("PCID")});
    const int newOrder = out.value(QStringLiteral("PNEWID")).toInt();
    if (newOrder == 0)
        return MoveResult::NotMoved;
    set->refresh();
    set->locate({TIORDER}, {newOrder});
    return MoveResult::Moved;
}

int BudgetList::deleteRows(QList<int> rows)
{
    Tdm* module = module_.data();
    if (!isOpen() || !module || dataset_->isEmpty())
        return 0;
    Dataset* set = dataset_.data();
    // An unposted new row is only cancelled: nothing is deleted in the database and the rows
    // passed in are ignored.
    if (set->state() == RecordSet::State::Insert) {
        set->cancel();
        return 0;
    }
    // An edit in progress is discarded before deleting.
    if (set->state() == RecordSet::State::Edit)
        set->cancel();
    MarkBudgetTemplateChanged();
    RowDeletion deletion;
    try {
        deletion = RowDeletion::run(*module, *set, rows);
    } catch (const DbError& error) {
        const QString text = error.text();
        // A refusal's text is matched: NODELETE_OTHER and NODELETE_CAUSE_CASHFLOW select the fixed
        // messages, any other error is shown as it came. totalsChanged lets the footers recompute.
        module->hooks().error(text.contains(QLatin1String("NODELETE_OTHER")) ? QString::fromUtf8(OtherCannotBeDeleted)
                              : text.contains(QLatin1String("NODELETE_CAUSE_CASHFLOW"))
                                  ? QString::fromUtf8(CategoryInUse)
                                  : text);
        emit totalsChanged();
        return 0;
    }
    const int before = deletion.rowBefore;
    const int deleted = deletion.deleted;
    // Runs before the reload, so the reloaded rows carry what the procedure writes.
    module->executeProcedure(QStringLiteral("Z_REORDER_TITLES"));
    set->refresh();
    if (set->rowCount() > 0)
        set->moveTo(std::min(std::max(before - deleted + 1, 0), set->rowCount() - 1));
    for (Dataset* shared : {module->qCat1Lookup(), module->qCat1Dropdown()})
        if (shared && shared->isActive() && !shared->isEditing())
            shared->refresh();
    emit totalsChanged();
    return deleted;
}

// A SilentAbort from beforePost, for a blank new row or a missing name, is swallowed so leaving
// goes on; other exceptions pass through.
void BudgetList::finishEditing()
{
    if (!isOpen() || !dataset_->isEditing())
        return;
    try {
        dataset_->post();
    } catch (const SilentAbort&) {
        // a blank new row was dropped
    }
}
