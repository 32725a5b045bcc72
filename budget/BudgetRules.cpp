/*
 * Pure helpers for percents, goal entry and the template's savings totals; rounding goes through
 * Rounding with the caller's setting codes.
 */
#include "budget/BudgetRules.h"

#include "shell/Rounding.h"

#include <cmath>

namespace BudgetRules {

std::optional<double> shownPercent(double percent, int ratioCode)
{
    if (!std::isfinite(percent))
        return std::nullopt;
    const double rounded = Rounding::ratio(percent, ratioCode);
    // The threshold is tested after rounding and on the magnitude, so negative shares near zero
    // are hidden as well.
    if (std::fabs(rounded) < 2.5)
        return std::nullopt;
    return rounded;
}

std::optional<double> shareOfClass(double goal, double classTotal, int ratioCode)
{
    // Guards against dividing by zero; non-finite results are caught in shownPercent.
    if (classTotal == 0)
        return std::nullopt;
    return shownPercent(goal / classTotal * 100.0, ratioCode);
}

double goalEntry(const QVariant& typed, int amountCode)
{
    if (!typed.isValid() || typed.isNull() || typed.toString().trimmed().isEmpty())
        return 0;
    bool ok = false;
    const double value = typed.toDouble(&ok);
    // Text that does not parse as a number gives 0.
    if (!ok)
        return 0;
    return Rounding::amount(std::fabs(value), amountCode);
}

TemplateSavings templateSavings(double income, double expense, double investments)
{
    TemplateSavings out;
    out.monthly = income - expense;
    out.monthlyTotal = income - expense + investments;
    return out;
}

} // namespace BudgetRules
