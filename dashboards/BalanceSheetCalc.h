#pragma once
#include <optional>

// The calculated figures of the budget dashboard, free of any screen or database. Percentages
// are rounded with the ratio rounding and kept only when at least 2.5 in size; amounts are
// kept only when they are not 0 (empty otherwise).
namespace BalanceSheetCalc {

using Value = std::optional<double>;

// One line of a period: a = budget income, c = actual income, f = budget expense, o = actual
// expense, B and G the period's total income and expense budgets (each 0 when empty).
struct LineInput
{
    double incomeBudget = 0;   // a
    double incomeActual = 0;   // c
    double expenseBudget = 0;  // f
    double expenseActual = 0;  // o
    double incomeTotal = 0;    // B
    double expenseTotal = 0;   // G
};
struct LineFigures
{
    Value incomeVariance;          // INC_VARIANCE_CALC = c - a
    Value incomeVariancePercent;   // INC_VARIANCE_PCNT_CALC = c / a % - 100
    Value budgetToIncomePercent;   // EXP_BUDGET_TO_INC_PCNT = f / B %
    Value budgetToExpensesPercent; // EXP_BUDGET_TO_EXP_PCNT = f / G %
    Value actualPercent;           // EXP_ACTUAL_PCNT_CALC = o / f %
    Value available;               // EXP_VARIANCE_CALC = f - o
    Value availablePercent;        // EXP_VARIANCE_PCNT_CALC = 100 - o / f %
};
LineFigures line(const LineInput& in, int ratioCode);

// A month's footer from the sums of its lines (percentages are ratios of those sums, never
// averages of the lines' percentages) and the period's balance record.
struct FooterInput
{
    double budgetIncome = 0;   // BI
    double actualIncome = 0;   // AI
    double budgetExpense = 0;  // BE
    double actualExpense = 0;  // AE
    double savingsTransactions = 0;       // TRSAVEAA
    double reimbursementTransactions = 0; // TRREIMAA
    double specialTransactions = 0;       // TRSPECAA
    double balance = 0;        // BALAA
    double reimbursements = 0; // REMAA
    double projects = 0;       // PRJAA
};
struct FooterFigures
{
    double saveBudget = 0; // shown even when 0
    Value saveBudgetPercent, saveActual, saveActualPercent, saveAllInclusive, saveAllInclusivePercent;
    Value incomeVariancePercent, actualPercent, availablePercent;
    Value trReimbursements, trSpecial, trSavings;
    Value saveBalance, reimbursementsBalance, projectsBalance;
    Value projectedReim, projectedSpec, projected;
};
FooterFigures footer(const FooterInput& in, int amountCode, int ratioCode);

// A percentage kept when at least 2.5 in size after rounding; an amount kept when not 0.
Value percent(double value, int ratioCode);
Value amount(double value);

} // namespace BalanceSheetCalc
