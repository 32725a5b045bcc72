#pragma once
#include <QString>
#include <QVariant>

class RecordSet;
struct ModuleHooks;

// The rule for a typed amount, shared by every amount column (transactions, opening balances,
// budgets): amounts are never negative, an emptied cell is 0, every other value is rounded by
// "Round Amounts" (half to even). The first rounding tells the user once that amounts are
// rounded, and switches "First Rounding" off.
class AmountEntry
{
public:
    static const QString RoundingNotice;

    // The value to store for a typed one: null becomes 0, a negative value is turned positive,
    // and the result is rounded with the rounding code.
    static double normalized(const QVariant& typed, int roundingCode);

    // Applies the rule to a field of the row being edited: stores the normalized value (by
    // "Round Amounts") and shows the notice when due. Values a new row receives as its starting
    // values never show the notice. Returns the stored value.
    static double apply(RecordSet& records, const QString& field, const ModuleHooks& hooks);
};
