#include "ProgramSections.h"

#include "budget/ui/BudgetSection.h"
#include "dashboards/ui/DashboardSection.h"
#include "protection/ui/ProtectionSection.h"
#include "reference/sections/ui/AccountsSectionsInstall.h"
#include "shell/ui/main/MainFormHooks.h"
#include "transactions/recurring/ui/RecurringSectionInstall.h"
#include "transactions/register/ui/RegisterSection.h"

void installProgramSections(MainFormHooks& hooks)
{
    RegisterSection::install(hooks);
    AccountsSections::install(hooks);
    RecurringSection::install(hooks);
    BudgetSection::install(hooks);
    // After the register: the dashboard chains onto the register's category-list refresh.
    DashboardSection::install(hooks);
    ProtectionSection::install(hooks);
}

void installProgramSections()
{
    installProgramSections(MainFormHooks::instance());
}
