/*
 * Rounds amounts and ratios by rounding code: each code maps to a step, and the value is scaled in
 * long double before a half-to-even round.
 */
#include "shell/Rounding.h"

#include "shell/Settings.h"

#include <cmath>

// nearbyintl rounds half to even under the default rounding mode; std::round would not.
double Rounding::toMultipleOf(double value, int step)
{
    const long double scaled = static_cast<long double>(value) / step;
    return static_cast<double>(std::nearbyintl(scaled) * step);
}

double Rounding::toFractionOf(double value, int divisor)
{
    const long double scaled = static_cast<long double>(value) * divisor;
    // For example, 0.125 scales to 12.5, rounds to the even 12 and returns 0.12.
    return static_cast<double>(std::nearbyintl(scaled) / divisor);
}

double Rounding::amount(double value, int code)
{
    switch (code) {
    case 1: return toMultipleOf(value, 1);
    // Code 2 rounds to fives with half to even: 12.5 scales to 2.5 and becomes 10, while 17.5
    // scales to 3.5 and becomes 20.
    case 2: return toMultipleOf(value, 5);
    case 3: return toMultipleOf(value, 10);
    default: return toFractionOf(value, 100);
    }
}

double Rounding::ratio(double value, int code)
{
    switch (code) {
    case 1: return toMultipleOf(value, 5);
    case 2: return toMultipleOf(value, 10);
    default: return toMultipleOf(value, 1);
    }
}

double Rounding::amount(double value)
{
    return amount(value, Settings::instance().roundAmounts);
}

double Rounding::ratio(double value)
{
    return ratio(value, Settings::instance().roundRatios);
}

double Rounding::savingsRatio(double value)
{
    // Reads "Round Ratios Savings", which load always sets equal to "Round Ratios".
    return ratio(value, Settings::instance().roundRatiosSavings);
}
