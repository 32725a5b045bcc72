#pragma once
#include <QVariant>
#include <optional>

// The arithmetic of the budget lists and the budget dashboard, free of any screen or database.
namespace BudgetRules {

// A percentage as the lists and the dashboard show it: rounded with the ratio rounding
// (code of "Round Ratios"), and shown only when the rounded value is at least 2.5 in size, so
// that 0, 1 and 2 stay empty.
std::optional<double> shownPercent(double percent, int ratioCode);

// A goal's share of its class total in percent; empty when the class total is 0.
std::optional<double> shareOfClass(double goal, double classTotal, int ratioCode);

// A goal as typed into a budget list: empty becomes 0, a negative goal turns positive, and
// the rest is rounded with the amount rounding (code of "Round Amounts").
double goalEntry(const QVariant& typed, int amountCode);

// The two totals under the lists. The savings goals take part in neither.
struct TemplateSavings
{
    double monthly = 0;      // income - expense
    double monthlyTotal = 0; // income - expense + investments
};
TemplateSavings templateSavings(double income, double expense, double investments);

} // namespace BudgetRules
