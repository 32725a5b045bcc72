#pragma once

// Rounding of amounts and ratios by the rounding settings. Every rounding is half to
// even, and the scaling before it is done in extended precision on the stored double,
// so 2.675 (stored just below) rounds to 2.67 in cents.
class Rounding
{
public:
    // Codes of "Round Amounts" and its variants: 1 whole units, 2 multiples of 5,
    // 3 multiples of 10, anything else cents.
    static double amount(double value, int code);
    // Codes of "Round Ratios" and its variants: 1 multiples of 5, 2 multiples of 10,
    // anything else whole numbers.
    static double ratio(double value, int code);

    // The same by the current settings ("Round Amounts", "Round Ratios", "Round Ratios Savings").
    static double amount(double value);
    static double ratio(double value);
    static double savingsRatio(double value);

    // Half to even to a multiple of step (step > 0), or to 1/divisor.
    static double toMultipleOf(double value, int step);
    static double toFractionOf(double value, int divisor);
};
