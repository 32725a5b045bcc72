#pragma once
#include <QString>
#include <QVariantList>
#include <vector>

// The running balances of the stored rows checked against sums worked out here from the amount
// columns themselves.
namespace RunningBalances {

// The rows the check reads: key, type letter, the six stored balances and the 180 amount columns,
// the actual rows and then the forecast rows, each by date, order and key.
QString select();
// Every stored balance of every row equals the running sum up to that row.
void expect(const std::vector<QVariantList>& rows);

} // namespace RunningBalances
