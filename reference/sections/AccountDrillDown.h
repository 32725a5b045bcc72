#pragma once
#include "reference/AccountKind.h"

#include <QString>
#include <functional>

// What a click on an account's current balance asks of the transactions register: the rows
// with an amount on that account over all dates. The register's filter is switched on, an
// earlier drill-down by category and period is dropped, the date window's end is the
// register's own, and the grid's column filters are cleared.
struct AccountDrillDownRequest
{
    QString accountPrefix;          // "TRDACC07": the account's pair of amount columns
    bool filterActive = true;       // the register's FilterActive
    bool accountDrillDown = true;   // AccountDrillDown: all dates, non-zero rows of the prefix
    bool drillDownActive = false;   // DrillDownActive: cleared
    bool keepDateThru = false;      // KeepDateThru: cleared
    bool clearColumnFilters = true; // the register grid's column filters are emptied

    // The request for the account in a slot of a kind. Throws DbError for a slot outside 1..30,
    // so that a column name is never built from anything else.
    static AccountDrillDownRequest forAccount(AccountKind kind, int slot);
};

// Where the accounts sections send the request: whoever wires the register installs the
// handler, which hands the request to the register and shows the register section.
namespace RegisterDrillDown {

std::function<void(const AccountDrillDownRequest&)>& handler();
// Sends the request; false when no handler is installed (nothing happens then).
bool open(const AccountDrillDownRequest& request);

} // namespace RegisterDrillDown
