#include "ConsoleCommandList.h"

#include "protection/RecoveryCommands.h"
#include "shell/ConsoleCommands.h"

// One line per subsystem that offers a command; each subsystem builds its ConsoleCommand in its
// own folder from the same core classes as its screen.
void installConsoleCommands()
{
    RecoveryCommands::install();
}
