#include "transactions/register/BalanceColumns.h"

namespace BalanceColumns {

namespace {

// The projected balance that goes with the enabled extra balances.
QString projectedField(bool reim, bool spec, const char* suffix)
{
    const QString end = QLatin1String(suffix);
    if (reim && !spec)
        return QStringLiteral("TRBALPROJREIM") + end;
    if (spec && !reim)
        return QStringLiteral("TRBALPROJSPEC") + end;
    return QStringLiteral("TRBALPROJ") + end;
}

} // namespace

QSet<QString> shown(const BalanceChoice& choice, const BalanceContext& context)
{
    QSet<QString> fields;
    if (context.accountColumnShown) {
        if (choice.debit)
            fields << QStringLiteral("TRBALDEB");
        if (choice.credit)
            fields << QStringLiteral("TRBALCRE");
        if (choice.actual)
            fields << QStringLiteral("TRBALANCE");
    }
    const bool reim = choice.reimbursements && context.reimbursementsEnabled;
    const bool spec = choice.special && context.specialEnabled;
    if (reim)
        fields << QStringLiteral("TRBALREIM");
    if (spec)
        fields << QStringLiteral("TRBALSPEC");
    if (choice.projected && context.projectedOffered())
        fields << projectedField(reim, spec, "");

    const bool investments = context.showInvestments || context.demo;
    if (investments && choice.investments)
        fields << QStringLiteral("TRBALINV");
    if (investments && choice.total)
        fields << QStringLiteral("TRBALTOTAL");
    if (choice.totalProjected && context.totalProjectedOffered())
        fields << projectedField(reim, spec, "INV");
    return fields;
}

} // namespace BalanceColumns
