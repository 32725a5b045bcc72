/*
 * Runs the register's database commands: moving a row among the rows of its date through a stored
 * procedure, reading an account's balance right after a row, formatting that balance as a hint,
 * and inverting the highlight of chosen rows. moveCurrentRow posts any pending edit before calling
 * the procedure and, after a successful move, marks balances due in ProcessState, recalculates or
 * re-reads the dataset, then finds the moved row again by TRID. toggleHighlight moves the cursor
 * onto each row in turn and posts each change on its own.
 */
#include "transactions/register/RegisterOperations.h"

#include "shell/NumberFormats.h"
#include "shell/ProcessState.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "transactions/DatasetTags.h"
#include "transactions/PostingRules.h"

namespace RegisterOperations {

bool moveCurrentRow(Tdm& module, Dataset& records, bool up)
{
    if (!records.isActive() || records.isEmpty())
        return false;
    // Posting first makes the stored row match what is shown before the procedure reorders it and
    // the dataset is re-read.
    if (records.isEditing())
        module.post(records);
    const int trid = records.value(QStringLiteral("TRID")).toInt();
    if (trid == 0)
        return false; // a subtotal row has no place of its own
    // The dataset's tag picks the status: forecast rows pass "0", every other dataset "1".
    const QString st = records.tag() == DatasetTags::Forecast ? QStringLiteral("0") : QStringLiteral("1");
    const QVariantMap out = module.executeProcedure(QStringLiteral("UPDOWN_TRANSACTION"),
                                                    {{QStringLiteral("PID"), trid},
                                                     {QStringLiteral("PST"), st},
                                                     {QStringLiteral("PUPDOWN"), up ? 1 : 0}});
    // Any RESULT other than 1, such as the first or last row of its date, leaves everything
    // untouched: no flags, no re-read.
    if (out.value(QStringLiteral("RESULT")).toInt() != 1)
        return false;
    // Both rows' balances change: the recalculation follows as after any edit.
    ProcessState& marks = ProcessState::instance();
    if (records.tag() == DatasetTags::Forecast) {
        marks.ForecastRecalcPending = true;
    } else {
        marks.ActualRecalcPending = true;
        // Only actual rows mark every view stale; a forecast move only sets its own pending flag.
        marks.markAllStale();
    }
    // With AutoRecalc off the recalculation is not even tried; when it is off or returns false,
    // the dataset is re-read keeping its position instead.
    const bool recalculated = marks.AutoRecalc && module.postingRules().recalculateBalancesNow();
    if (!recalculated)
        module.postingRules().refreshKeepingPosition(&records, false);
    // The row's place changed, so it is found again by its key rather than by position.
    records.locate({QStringLiteral("TRID")}, {trid});
    return true;
}

double balanceAfter(Tdm& module, const QDate& date, int order, const QString& st, int accountOrdinal)
{
    const QVariantMap row = module.selectOne(
        QStringLiteral("SELECT BALANCE FROM GETBALANCEBYDOCBYACCOUNT(:d, :o, :st, :a)"),
        {{QStringLiteral("d"), date}, {QStringLiteral("o"), order}, {QStringLiteral("st"), st}, {QStringLiteral("a"), accountOrdinal}});
    return row.value(QStringLiteral("BALANCE")).toDouble();
}

QString balanceHint(double balance, bool forecast, int roundingCode)
{
    const QString prefix = forecast ? QStringLiteral("Account Balance will be: ") : QStringLiteral("Account Balance was: ");
    // Zero is written by hand: "0" whenever roundingCode is nonzero, "0.00" when it is 0.
    if (balance == 0)
        return prefix + (roundingCode != 0 ? QStringLiteral("0") : QStringLiteral("0.00"));
    return prefix + NumberFormats::format(balance, NumberFormats::amountDisplay(roundingCode));
}

void toggleHighlight(Tdm& module, RecordSet& records, const QList<int>& rows)
{
    const QString field = QStringLiteral("TRHIGHLIGHT");
    for (int row : rows) {
        // Indexes outside 0 .. rowCount-1 are skipped without notice.
        if (row < 0 || row >= records.rowCount())
            continue;
        if (records.currentRow() != row)
            records.moveTo(row);
        // The cursor has already moved onto a subtotal row (TRID 0) before it is skipped.
        if (records.value(QStringLiteral("TRID")).toInt() == 0)
            continue;
        if (!records.isEditing())
            records.edit();
        // Any value other than 1, including null, becomes 1; only 1 becomes 0.
        records.setValue(field, records.value(field).toInt() == 1 ? 0 : 1);
        // Each row is posted before the cursor moves on, so a failure part way leaves the earlier
        // rows stored.
        module.post(records);
    }
}

} // namespace RegisterOperations
