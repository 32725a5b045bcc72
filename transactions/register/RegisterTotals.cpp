#include "transactions/register/RegisterTotals.h"

#include "reference/AccountKind.h"
#include "shell/Rounding.h"
#include "store/DataModule.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QStringList>
#include <cmath>

namespace RegisterTotals {

namespace {

// Below this a net amount is nothing (what is left of adding decimal fractions).
constexpr double Nothing = 0.0005;

// Money is kept to cents: a sum of decimal fractions is not exactly zero in binary (+ 0.0 turns -0 into 0).
double cents(double x)
{
    return Rounding::toFractionOf(x, 100) + 0.0;
}

// Only names of the schema's amount columns enter the text.
QStringList schemaColumns(const QStringList& amounts)
{
    QStringList columns;
    for (const QString& column : amounts) {
        if (AccountKinds::isAmountColumn(column))
            columns << column.toUpper();
    }
    return columns;
}

QString statement(bool withForecast, const QStringList& amounts)
{
    QStringList sums;
    for (const QString& column : amounts)
        sums << QStringLiteral("COALESCE(SUM(%1), 0)").arg(column);
    sums << QStringLiteral("COALESCE(SUM(TRDACCAA), 0)") << QStringLiteral("COALESCE(SUM(TRCACCAA), 0)")
         << QStringLiteral("COALESCE(SUM(TRIACCAA), 0)")
         << QStringLiteral("-COALESCE(SUM(IIF(TRTYPE = 'R', COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0), 0)), 0)")
         << QStringLiteral("-COALESCE(SUM(IIF(TRTYPE = 'S', COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0), 0)), 0)");
    // The balances start from the opening balances (a card's is what is owed: negated), as the
    // running balances and the accounts section count them.
    sums << QStringLiteral("(SELECT COALESCE(SUM(OPDEB), 0) FROM V_OPENING_BALANCES)")
         << QStringLiteral("(SELECT COALESCE(SUM(OPCRE), 0) FROM V_OPENING_BALANCES)")
         << QStringLiteral("(SELECT COALESCE(SUM(OPINV), 0) FROM V_OPENING_BALANCES)");
    return QStringLiteral("SELECT %1\nFROM TRANSACTIONS\nWHERE %2")
        .arg(sums.join(QStringLiteral(",\n  ")),
             withForecast ? QStringLiteral("TRST IN ('0', '1')") : QStringLiteral("TRST = '1'"));
}

} // namespace

GrandTotals read(Tdm& module, bool withForecast, const QStringList& amounts)
{
    GrandTotals totals;
    const QStringList columns = schemaColumns(amounts);
    DbStatement query(module.trRead(), statement(withForecast, columns));
    auto cursor = query.open();
    if (!cursor->fetch())
        return totals;
    int i = 0;
    for (; i < columns.size(); ++i)
        totals.amounts.insert(columns[i], cursor->value(i).toDouble());
    const double debitNet = cursor->value(i++).toDouble();
    const double creditNet = cursor->value(i++).toDouble();
    const double investmentNet = cursor->value(i++).toDouble();
    totals.reimbursements = cents(cursor->value(i++).toDouble());
    totals.special = cents(cursor->value(i++).toDouble());
    totals.debit = cents(debitNet + cursor->value(i++).toDouble());
    totals.credit = cents(creditNet + cursor->value(i++).toDouble());
    totals.investment = cents(investmentNet + cursor->value(i).toDouble());
    return totals;
}

QHash<QString, double> footerValues(const GrandTotals& totals)
{
    QHash<QString, double> footers;
    for (AccountKind kind : {AccountKind::Debit, AccountKind::Credit, AccountKind::Investment}) {
        for (int slot = 1; slot <= AccountKinds::SlotCount; ++slot) {
            const QString left = AccountKinds::debitColumn(kind, slot);
            const QString right = AccountKinds::creditColumn(kind, slot);
            const double net = totals.amounts.value(left) - totals.amounts.value(right);
            if (net > Nothing)
                footers.insert(left, net);
            else if (net < -Nothing)
                footers.insert(right, -net);
        }
    }
    const double d = totals.debit, c = totals.credit, i = totals.investment;
    const double reim = totals.reimbursements, special = totals.special;
    footers.insert(QStringLiteral("TRBALDEB"), d);
    footers.insert(QStringLiteral("TRBALCRE"), c);
    footers.insert(QStringLiteral("TRBALANCE"), cents(d + c));
    footers.insert(QStringLiteral("TRBALREIM"), reim);
    footers.insert(QStringLiteral("TRBALSPEC"), special);
    footers.insert(QStringLiteral("TRBALPROJREIM"), cents(d + c + reim));
    footers.insert(QStringLiteral("TRBALPROJSPEC"), cents(d + c + special));
    footers.insert(QStringLiteral("TRBALPROJ"), cents(d + c + reim + special));
    footers.insert(QStringLiteral("TRBALINV"), i);
    footers.insert(QStringLiteral("TRBALTOTAL"), cents(d + c + i));
    footers.insert(QStringLiteral("TRBALPROJREIMINV"), cents(d + c + reim + i));
    footers.insert(QStringLiteral("TRBALPROJSPECINV"), cents(d + c + special + i));
    footers.insert(QStringLiteral("TRBALPROJINV"), cents(d + c + reim + special + i));
    return footers;
}

} // namespace RegisterTotals
