#include "ProgramSections.h"

#include "reference/sections/ui/AccountsSectionsInstall.h"
#include "shell/ui/main/MainFormHooks.h"
#include "transactions/recurring/ui/RecurringSectionInstall.h"
#include "transactions/register/ui/RegisterSection.h"

void installProgramSections()
{
    RegisterSection::install(MainFormHooks::instance());
    AccountsSections::install();
    RecurringSection::install();
}
