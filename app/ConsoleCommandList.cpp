#include "ConsoleCommandList.h"

#include "loans/LoanPaymentCommand.h"
#include "protection/RecoveryCommands.h"
#include "shell/ConsoleCommands.h"
#include "sync/SyncCommand.h"
#include "transactions/import/ImportCommand.h"

// One line per subsystem that offers a command; each subsystem builds its ConsoleCommand in its
// own folder from the same core classes as its screen.
void installConsoleCommands()
{
    ConsoleCommands::add(ImportCommand::command());
    ConsoleCommands::add(LoanPaymentCommand());
    RecoveryCommands::install();
    ConsoleCommands::add(SyncCommand::command());
}
