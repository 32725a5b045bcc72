#pragma once
#include <QString>
#include <QVariant>

class RecordSet;
struct ModuleHooks;

// The rule for a typed amount, shared by every amount column (transactions, opening balances,
// budgets): an emptied cell is 0, every other value is rounded by "Round Amounts" (half to even).
// Transaction amounts are never negative (the side of the pair says which way the money went);
// an opening balance keeps its sign (an overdrawn account, a card in credit). The first rounding
// tells the user once how amounts are rounded, and switches "First Rounding" off.
class AmountEntry
{
public:
    enum class Sign { NeverNegative, Kept };

    // What the first rounding tells the user for a rounding code: to what amounts are rounded
    // and where that is changed.
    static QString roundingNotice(int roundingCode);
    // The notice at the default rounding (to the nearest 5).
    static const QString RoundingNotice;

    // The value to store for a typed one: null becomes 0, a negative value is turned positive
    // (unless the sign is kept), and the result is rounded with the rounding code.
    static double normalized(const QVariant& typed, int roundingCode, Sign sign = Sign::NeverNegative);

    // Applies the rule to a field of the row being edited: stores the normalized value (by
    // "Round Amounts") and shows the notice when due. Values a new row receives as its starting
    // values never show the notice. Returns the stored value.
    static double apply(RecordSet& records, const QString& field, const ModuleHooks& hooks,
                        Sign sign = Sign::NeverNegative);
};
