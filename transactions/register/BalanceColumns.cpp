/*
 * Decides which balance columns the grids show by combining the nine check boxes with the database
 * options and settings. A balance is added only when its box is ticked and the context allows it.
 * The projected fields are chosen by which extra balances ended up enabled.
 */
#include "transactions/register/BalanceColumns.h"

namespace BalanceColumns {

namespace {

// The projected balance that goes with the enabled extra balances.
QString projectedField(bool reim, bool special, const char* suffix)
{
    const QString end = QLatin1String(suffix);
    // Only one extra balance picks a specific field. Both or neither picks the plain one, e.g.
    // reim alone with suffix "INV" gives TRBALPROJREIMINV.
    if (reim && !special)
        return QStringLiteral("TRBALPROJREIM") + end;
    if (special && !reim)
        return QStringLiteral("TRBALPROJSPEC") + end;
    return QStringLiteral("TRBALPROJ") + end;
}

} // namespace

QSet<QString> shown(const BalanceChoice& choice, const BalanceContext& context)
{
    QSet<QString> fields;
    // The three account balances depend on at least one account column being visible.
    if (context.accountColumnShown) {
        if (choice.debit)
            fields << QStringLiteral("TRBALDEB");
        if (choice.credit)
            fields << QStringLiteral("TRBALCRE");
        if (choice.actual)
            fields << QStringLiteral("TRBALANCE");
    }
    const bool reim = choice.reimbursements && context.reimbursementsEnabled;
    const bool special = choice.special && context.specialEnabled;
    if (reim)
        fields << QStringLiteral("TRBALREIM");
    if (special)
        fields << QStringLiteral("TRBALSPEC");
    if (choice.projected && context.projectedOffered())
        fields << projectedField(reim, special, "");

    // Same test as investmentsOffered: investments need the setting or the demo database.
    const bool investments = context.showInvestments || context.demo;
    if (investments && choice.investments)
        fields << QStringLiteral("TRBALINV");
    if (investments && choice.total)
        fields << QStringLiteral("TRBALTOTAL");
    // Uses the same reim and special flags as the projected balance, with the investment suffix.
    if (choice.totalProjected && context.totalProjectedOffered())
        fields << projectedField(reim, special, "INV");
    return fields;
}

} // namespace BalanceColumns
