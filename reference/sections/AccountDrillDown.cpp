#include "reference/sections/AccountDrillDown.h"

// Builds the drill-down request for an account slot and hands it to one process-wide handler that
// the register's wiring installs.
AccountDrillDownRequest AccountDrillDownRequest::forAccount(AccountKind kind, int slot)
{
    AccountDrillDownRequest request;
    request.accountPrefix = AccountKinds::columnPrefix(kind, slot);
    return request;
}

namespace RegisterDrillDown {

std::function<void(const AccountDrillDownRequest&)>& handler()
{
    static std::function<void(const AccountDrillDownRequest&)> installed;
    return installed;
}

bool open(const AccountDrillDownRequest& request)
{
    // An empty handler means no register is wired, so nothing is sent.
    if (!handler())
        return false;
    handler()(request);
    return true;
}

} // namespace RegisterDrillDown
