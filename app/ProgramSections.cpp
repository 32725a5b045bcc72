#include "ProgramSections.h"

#include "reference/sections/ui/AccountsSectionsInstall.h"
#include "shell/ui/main/MainFormHooks.h"
#include "transactions/recurring/ui/RecurringSectionInstall.h"
#include "transactions/register/ui/RegisterSection.h"

void installProgramSections(MainFormHooks& hooks)
{
    RegisterSection::install(hooks);
    AccountsSections::install(hooks);
    RecurringSection::install(hooks);
}

void installProgramSections()
{
    installProgramSections(MainFormHooks::instance());
}
