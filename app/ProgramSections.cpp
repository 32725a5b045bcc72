/*
 * Hands one shared set of main-window hooks to each section's install in a fixed order, so each
 * section sets its own entries and a later section can build on an earlier one's.
 */
#include "ProgramSections.h"

#include "budget/ui/BudgetSection.h"
#include "dashboards/ui/DashboardSection.h"
#include "loans/ui/LoansSection.h"
#include "dashboards/ui/NetWorthSections.h"
#include "protection/ui/ProtectionSection.h"
#include "reference/sections/ui/AccountsSectionsInstall.h"
#include "shell/ui/main/MainFormHooks.h"
#include "transactions/import/ui/StatementSection.h"
#include "transactions/recurring/ui/RecurringSectionInstall.h"
#include "transactions/register/ui/RegisterSection.h"

void installProgramSections(MainFormHooks& hooks)
{
    RegisterSection::install(hooks);
    AccountsSections::install(hooks);
    RecurringSection::install(hooks);
    BudgetSection::install(hooks);
    StatementSection::install(hooks);
    LoansSection::install(hooks);
    // After the register: the dashboard chains onto the register's category-list refresh.
    DashboardSection::install(hooks);
    NetWorthSections::install(hooks);
    ProtectionSection::install(hooks);
}

void installProgramSections()
{
    // Same as above, on the process-wide hook set from MainFormHooks::instance().
    installProgramSections(MainFormHooks::instance());
}
