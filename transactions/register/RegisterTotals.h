#pragma once
#include "reference/AccountKind.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>

class Tdm;

// The grand totals under the register (qTransGrandTotals: every actual row, no date window) and
// under the forecast (qFutureTransGrandTotals: actual and forecast rows together, the projected
// position), one aggregate query each. The balance totals start from the accounts' opening
// balances and are kept to cents.
struct GrandTotals
{
    QHash<QString, double> amounts; // the sum of every amount column asked for
    double debit = 0;               // TRDAA: the debit accounts' opening balances plus their net
    double credit = 0;              // TRCAA: the same for the cards (an opening balance is owed: negated)
    double investment = 0;          // TRIAA: the same for the investment accounts
    double reimbursements = 0;      // REIM: minus the net of rows of type letter "R"
    double special = 0;             // SPEC: the same for "S"
};

namespace RegisterTotals {

// The sums of the amount columns given (those whose footers are shown: each sum is one more
// aggregate over every row) and the balances.
GrandTotals read(Tdm& module, bool withForecast, const QStringList& amounts = AccountKinds::allAmountColumns());
// Both at once, the actual rows read once: the register's totals and the forecast's.
std::pair<GrandTotals, GrandTotals> readBoth(Tdm& module, const QStringList& amounts = AccountKinds::allAmountColumns());

// What each footer shows: for an account pair its net amount under the left column when positive,
// as a positive number under the right column when negative, nothing when 0; for the balance
// columns their total. Columns without a footer value are absent.
QHash<QString, double> footerValues(const GrandTotals& totals);

} // namespace RegisterTotals
