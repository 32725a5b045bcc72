/*
 * Turns a loan's frequency, compounding, yearly rate and amortization into a count of periods and
 * a rate per period, and combines them in the annuity formula for the suggested payment;
 * RoundHalfEven rounds the bi-weekly and weekly period counts.
 */
#include "loans/LoanPayment.h"

#include <cmath>

using namespace LoanCodes;

int RoundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5)
        return int(lower) + 1;
    if (fraction < 0.5)
        return int(lower);
    // At exactly one half the even neighbour wins: 2.5 gives 2, 3.5 gives 4.
    return std::fmod(lower, 2.0) == 0 ? int(lower) : int(lower) + 1;
}

int LoanPeriods(int frequency, int years, int months)
{
    switch (frequency) {
    case Monthly: return years * 12 + months;
    // Example: 1 year 3 months bi-weekly is 26 + 90 / 14 = 32.43, so 32 payments.
    case BiWeekly: return RoundHalfEven(years * 26 + months * 30.0 / 14);
    case Weekly: return RoundHalfEven(years * 52 + months * 30.0 / 7);
    // Twice a month: 24 payments a year.
    case SemiMonthly: return years * 24 + months * 2;
    default: return 0;
    }
}

double LoanPeriodRate(int frequency, int compounding, double ratePercent)
{
    const double r = ratePercent / 100.0;
    switch (frequency) {
    case Monthly: return r / 12;
    case BiWeekly:
        if (compounding == CompoundedBiWeekly)
            return r / 26;
        if (compounding == CompoundedAnnually)
            return std::pow(1 + r, 1.0 / 26) - 1;
        // Monthly compounding: the rate of 12 months is spread evenly over 26 payments a year.
        return std::pow(1 + r / 12, 12.0 / 26) - 1;
    case Weekly: return r / 52;
    case SemiMonthly: return r / 24;
    default: return 0;
    }
}

std::optional<double> LoanPaymentAmount(int frequency, int compounding, double principal, double ratePercent,
                                        int years, int months, double residual, QString* whyNot)
{
    auto refuse = [whyNot](const char* text) -> std::optional<double> {
        if (whyNot)
            *whyNot = QString::fromUtf8(text);
        return std::nullopt;
    };
    if (frequency < Monthly || frequency > SemiMonthly)
        return refuse("No payment is suggested: choose a payment frequency.");
    const int n = LoanPeriods(frequency, years, months);
    if (n <= 0)
        return refuse("No payment is suggested: the amortization is shorter than one payment period.");
    const double r = LoanPeriodRate(frequency, compounding, ratePercent);
    if (r == 0)
        return (principal - residual) / n;
    // v discounts one unit over n periods. Example: 1200 at 12% monthly over 12 months gives r =
    // 0.01 and v ≈ 0.8874, so 1200 × 0.01 / 0.1126 ≈ 106.62.
    const double v = std::pow(1 + r, -n);
    return (principal - residual * v) * r / (1 - v);
}
