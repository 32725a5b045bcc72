/*
 * Routes each field change of a transaction row to the rule for that field and dataset tag. The
 * rules mostly set marks: ProcessState's pending-recalculation and stale flags, the row's TRRECALC
 * marks, the dirty mark, and the category clean-up through CategoryLists. Amounts are rewritten by
 * AmountEntry::apply, and for the import target their changes are summed into ImportBalance
 * against the values startAmountTracking recorded. applyTypeDefaultCategory picks the budget
 * category for a newly chosen type, asking the database for types 5 and 6.
 */
#include "transactions/FieldChangeRules.h"

#include "reference/AccountKind.h"
#include "shell/ProcessState.h"
#include "store/DataModule.h"
#include "store/dataset/FieldValue.h"
#include "store/dataset/RecordSet.h"
#include "transactions/AmountEntry.h"
#include "transactions/CategoryLists.h"
#include "transactions/DatasetTags.h"
#include "transactions/PostingContext.h"

#include <initializer_list>

namespace {

const QString TRCAT1 = QStringLiteral("TRCAT1");
const QString TRDEBAA = QStringLiteral("TRDEBAA");
const QString TRCREAA = QStringLiteral("TRCREAA");

// Linear search; the sets passed here have at most four members.
bool oneOf(int value, std::initializer_list<int> set)
{
    for (int v : set) {
        if (v == value)
            return true;
    }
    return false;
}

int category1Of(const RecordSet& records)
{
    // A null category gives 0 through toInt.
    return records.value(TRCAT1).toInt();
}

} // namespace

FieldChangeRules::FieldChangeRules(PostingContext& context, CategoryLists& categories)
    : context_(context), categories_(categories)
{
}

void FieldChangeRules::dispatch(RecordSet& records, const QString& field)
{
    const int tag = records.tag();
    // The first matching branch wins, so the category and remark fields never reach the amount
    // rule whatever the tag.
    if (field == QLatin1String("TRDATE")) {
        dateChanged(records);
    } else if (field == QLatin1String("TRTYPEID")) {
        // A forecast's type counts as a change of its date.
        if (tag == DatasetTags::Forecast)
            dateChanged(records);
        else if (tag == DatasetTags::Register || tag == 0)
            typeChanged(records);
    } else if (field == TRCAT1) {
        category1Changed(records);
    } else if (field == QLatin1String("TRCAT2") || field == QLatin1String("TRCAT3") || field == QLatin1String("TRRMK")) {
        otherFieldChanged(records, field);
    } else if (tag == DatasetTags::ImportTarget) {
        // The import target takes the amount rule only for TRDEBAA and TRCREAA; its other fields,
        // amount columns included, get no rule.
        if (field == TRDEBAA || field == TRCREAA)
            amountChanged(records, field);
    } else if (tag != 0 && AccountKinds::isAmountColumn(field)) {
        // The register's in-memory copy (no tag) does not take the amount rule.
        amountChanged(records, field);
    }
}

void FieldChangeRules::amountChanged(RecordSet& records, const QString& field)
{
    ProcessState& marks = ProcessState::instance();
    const int tag = records.tag();
    // A register amount makes every report stale; a forecast amount only the net worth.
    if (tag == DatasetTags::Register) {
        marks.ActualRecalcPending = true;
        marks.markAllStale();
    } else if (tag == DatasetTags::Forecast) {
        marks.ForecastRecalcPending = true;
        marks.NetWorthStale = true;
    }
    // The row is marked before rounding, so it is marked even when the value is unchanged.
    markRowForRecalculation(records);
    const double stored = AmountEntry::apply(records, field, context_.hooks());
    if (tag == DatasetTags::ImportTarget)
        trackImportBalance(records, field, stored);
    if (!marks.BulkOperation && !records.inNewRecord())
        marks.RecordDirty = true; // the stored value is never null
}

void FieldChangeRules::startAmountTracking(RecordSet& records)
{
    // Cleared for each edit so values from the previous row do not carry over; a field the dataset
    // lacks is not recorded and later counts as 0.
    importAmounts_.clear();
    for (const QString& field : {TRDEBAA, TRCREAA}) {
        if (records.hasField(field))
            importAmounts_.insert(field, records.value(field).toDouble()); // null counts as 0
    }
}

void FieldChangeRules::trackImportBalance(RecordSet&, const QString& field, double stored)
{
    const double old = importAmounts_.value(field, 0.0);
    importAmounts_.insert(field, stored);
    // An unchanged value neither moves the balance nor calls the register hook.
    if (stored == old)
        return;
    // Example: TRDEBAA going from 10 to 25 adds 15 to the balance; TRCREAA going from 10 to 25
    // subtracts 15.
    context_.state.ImportBalance += field == TRDEBAA ? stored - old : -(stored - old);
    if (context_.registerHooks.importBalanceChanged)
        context_.registerHooks.importBalanceChanged(context_.state.ImportBalance);
}

void FieldChangeRules::markTypeChange(RecordSet& records)
{
    ProcessState& marks = ProcessState::instance();
    if (records.tag() == DatasetTags::Register) {
        marks.ActualRecalcPending = true;
        // A type change marks these four reports stale.
        marks.BalanceSheetStale = marks.StatementStale = marks.DashByMonthStale = marks.DashByYearStale = true;
    } else if (records.tag() == DatasetTags::Forecast) {
        marks.ForecastRecalcPending = true;
    }
    markRowForRecalculation(records);
}

void FieldChangeRules::markRowForRecalculation(RecordSet& records)
{
    // Only register and forecast rows carry recalculation marks.
    if (records.tag() != DatasetTags::Register && records.tag() != DatasetTags::Forecast)
        return;
    for (const char* mark : {"TRRECALC", "TRRECALCSOFT"}) {
        const QString field = QLatin1String(mark);
        // The mark is written only when it is not already 1, which saves a setValue and its
        // dispatch.
        if (records.hasField(field) && records.value(field).toInt() != 1)
            records.setValue(field, 1);
    }
}

void FieldChangeRules::typeChanged(RecordSet& records)
{
    markTypeChange(records);
}

void FieldChangeRules::dateChanged(RecordSet& records)
{
    ProcessState& marks = ProcessState::instance();
    // A new row's starting date leaves no position behind: the light recalculation covers it.
    if (!records.inNewRecord()) {
        // These two marks make plannedProcedures run TRANSACTIONS_RECALC_DELETE and then the full
        // recalculation.
        marks.FullRecalcRequested = true;
        marks.RecalcCleanupRequested = true;
        // A date the user typed is a change like any other: the row is kept, not dropped as untouched.
        if (!marks.BulkOperation && !records.isNull(QStringLiteral("TRDATE")))
            marks.RecordDirty = true;
    }
    // Called for every tag; it only marks register and forecast rows.
    markTypeChange(records);
    // The database gives the row its place on the new date.
    if (records.hasField(QStringLiteral("TRORDER")))
        records.setValue(QStringLiteral("TRORDER"), QVariant());
    if (records.tag() == DatasetTags::Scheduled && records.hasField(QStringLiteral("TRFLAG")))
        records.setValue(QStringLiteral("TRFLAG"), 2);
}

void FieldChangeRules::category1Changed(RecordSet& records)
{
    ProcessState& marks = ProcessState::instance();
    // Clearing the category does not make the row dirty; a new row's starting value does not
    // either.
    if (!records.isNull(TRCAT1) && !records.inNewRecord())
        marks.RecordDirty = true;
    // The clean-up is marked for rows of every dataset, not only the register.
    categories_.markCleanupPending();
    if (records.tag() == DatasetTags::Register) {
        marks.ActualRecalcPending = true;
        marks.FullRecalcRequested = true;
        marks.BalanceSheetStale = marks.StatementStale = marks.DashByMonthStale = marks.DashByYearStale = true;
    }
}

void FieldChangeRules::otherFieldChanged(RecordSet& records, const QString& field)
{
    ProcessState& marks = ProcessState::instance();
    // During a bulk operation nothing is marked, not even the category clean-up.
    if (marks.BulkOperation)
        return;
    if (!records.isNull(field) && !records.inNewRecord())
        marks.RecordDirty = true;
    if (field == QLatin1String("TRCAT2") || field == QLatin1String("TRCAT3"))
        categories_.markCleanupPending();
    else
        context_.state.RemarkListStale = true;
}

QString FieldChangeRules::categoryClass(int category) const
{
    // With no matching row the map is empty, so the result is an empty string.
    const QVariantMap row = context_.module.selectOne(
        QStringLiteral("SELECT TICID FROM TITLES WHERE TITYPE = 'C1' AND TIID = :id"), {{QStringLiteral("id"), category}});
    return row.value(QStringLiteral("TICID")).toString().trimmed();
}

void FieldChangeRules::applyTypeDefaultCategory(RecordSet& records, int newType)
{
    const int current = category1Of(records);
    // Checked separately because a null category reads as 0.
    const bool hasCategory = !records.isNull(TRCAT1);
    switch (newType) {
    case 1:
    case 2:
        // A category of another class (the system categories of transfers and projects, or an
        // expense category on a row turned into income) gives way to the class's own "Other".
        if (hasCategory && categoryClass(current) != QString::number(newType))
            records.setValue(TRCAT1, newType == 1 ? 950 : 951);
        break;
    case 4: records.setValue(TRCAT1, 990); break;
    // GETCAT1 may create the category and re-read the budget-category lists on the way.
    case 5: records.setValue(TRCAT1, categories_.categoryForClass(QStringLiteral("5"))); break;
    case 6: records.setValue(TRCAT1, categories_.categoryForClass(QStringLiteral("6"))); break;
    case 7: {
        // Example: type 7 with category 981 is set to 980 in the import target but kept in every
        // other dataset.
        const bool keep = records.tag() == DatasetTags::ImportTarget ? hasCategory && oneOf(current, {980, 990})
                                                                     : hasCategory && oneOf(current, {980, 981, 982, 990});
        if (!keep)
            records.setValue(TRCAT1, 980);
        break;
    }
    case 8: records.setValue(TRCAT1, 995); break;
    case 9: records.setValue(TRCAT1, 1001); break;
    // Any other type, 3 among them, leaves the category unchanged.
    default: break;
    }
}
