#pragma once
#include <QString>
#include <optional>

// Codes stored on a loan (TITLES.TIORDER) and its lines (MORTGAGE_TERMS).
namespace LoanCodes {
enum LoanType { Mortgage = 1, AutoLoan = 2, StudentLoan = 3, OtherLoan = 4 };
enum LineType { FirstTerm = 1, ExtraPayment = 2, Renewal = 3 };
enum Frequency { Monthly = 1, BiWeekly = 2, Weekly = 3, SemiMonthly = 4 };
enum Compounding { CompoundedMonthly = 1, CompoundedBiWeekly = 2, CompoundedAnnually = 3 };
} // namespace LoanCodes

// Rounds to the nearest whole number, halves to the even one.
int RoundHalfEven(double value);

// Payments of an amortization of years and months: 12, 26, 52 or 24 a year by the frequency
// (weeks counted as 30 days a month, rounded half to even). 0 for an unknown frequency.
int LoanPeriods(int frequency, int years, int months);

// The interest rate of one payment period from the yearly rate in percent. Bi-weekly payments
// follow the compounding (monthly, bi-weekly or annually; anything else counts as monthly);
// the other frequencies divide the rate by their payments a year. The database's schedules
// use the same rates, so a suggested payment ends the schedule on its last period.
double LoanPeriodRate(int frequency, int compounding, double ratePercent);

// The suggested periodic payment: the one that leaves exactly `residual` (a balloon paid with
// the last payment, interest charged on it throughout) after the amortization's periods.
// No value when the input gives no payment: an unknown frequency or an amortization with no
// period (`whyNot` then says why). A zero rate gives (principal - residual) / periods.
std::optional<double> LoanPaymentAmount(int frequency, int compounding, double principal, double ratePercent,
                                        int years, int months, double residual = 0, QString* whyNot = nullptr);
