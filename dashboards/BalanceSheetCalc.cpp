/*
 * Turns one budget line's four amounts, or a month's summed amounts and balance record, into the
 * figures the dashboard shows. Every percentage goes through percent and every shown amount
 * through amount, so the line and footer paths blank values by the same rule. Each ratio is
 * computed only when its divisor is not 0; otherwise it stays empty.
 */
#include "dashboards/BalanceSheetCalc.h"

#include "budget/BudgetRules.h"
#include "shell/Rounding.h"

namespace BalanceSheetCalc {

Value percent(double value, int ratioCode)
{
    return BudgetRules::shownPercent(value, ratioCode);
}

Value amount(double value)
{
    // money to cents, so that a difference of 1e-13 is not a figure
    const double cents = Rounding::amount(value, 0);
    return cents == 0 ? Value() : Value(cents);
}

LineFigures line(const LineInput& in, int ratioCode)
{
    LineFigures out;
    // Example: a = 1000, c = 1100, f = 500, o = 400 gives incomeVariance 100,
    // incomeVariancePercent 10, actualPercent 80, availablePercent 20 and available 100.
    const double a = in.incomeBudget, c = in.incomeActual, f = in.expenseBudget, o = in.expenseActual;
    out.incomeVariance = amount(c - a);
    if (a != 0)
        out.incomeVariancePercent = percent(c / a * 100.0 - 100.0, ratioCode);
    if (in.incomeTotal != 0)
        out.budgetToIncomePercent = percent(f / in.incomeTotal * 100.0, ratioCode);
    if (in.expenseTotal != 0)
        out.budgetToExpensesPercent = percent(f / in.expenseTotal * 100.0, ratioCode);
    if (f != 0) {
        out.actualPercent = percent(o / f * 100.0, ratioCode);
        out.availablePercent = percent(100.0 - o / f * 100.0, ratioCode);
    }
    out.available = amount(f - o);
    return out;
}

FooterFigures footer(const FooterInput& in, int amountCode, int ratioCode)
{
    FooterFigures out;
    const double bi = in.budgetIncome, ai = in.actualIncome, be = in.budgetExpense, ae = in.actualExpense;
    auto rounded = [amountCode](double v) { return Rounding::amount(v, amountCode); };
    // Footer amounts are first rounded with the caller's amountCode and only then passed to
    // amount, so they follow the amount rounding and are still blanked when 0.
    auto shownAmount = [&](double v) { return amount(rounded(v)); };

    out.saveBudget = rounded(bi - be);
    if (bi != 0)
        out.saveBudgetPercent = percent((bi - be) / bi * 100.0, ratioCode);
    out.saveActual = shownAmount(ai - ae);
    // Example: income 3000, expenses 2500 and savings transactions 400 give saveActual 500 and
    // saveAllInclusive 100, with both percentages taken of the 3000 income.
    const double cash = ai - ae - in.savingsTransactions;
    out.saveAllInclusive = shownAmount(cash);
    if (ai != 0) {
        out.saveActualPercent = percent((ai - ae) / ai * 100.0, ratioCode);
        out.saveAllInclusivePercent = percent(cash / ai * 100.0, ratioCode);
    }
    if (bi != 0)
        out.incomeVariancePercent = percent(ai / bi * 100.0 - 100.0, ratioCode);
    if (be != 0) {
        out.actualPercent = percent(ae / be * 100.0, ratioCode);
        out.availablePercent = percent(100.0 - ae / be * 100.0, ratioCode);
    }
    out.trReimbursements = shownAmount(in.reimbursementTransactions);
    out.trSpecial = shownAmount(in.specialTransactions);
    out.trSavings = shownAmount(in.savingsTransactions);
    out.saveBalance = shownAmount(in.balance);
    out.reimbursementsBalance = shownAmount(in.reimbursements);
    out.projectsBalance = shownAmount(in.projects);
    out.projectedReim = shownAmount(in.balance + in.reimbursements);
    out.projectedSpec = shownAmount(in.balance + in.projects);
    out.projected = shownAmount(in.balance + in.reimbursements + in.projects);
    return out;
}

} // namespace BalanceSheetCalc
