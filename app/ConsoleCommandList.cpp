#include "ConsoleCommandList.h"

#include "shell/ConsoleCommands.h"
#include "sync/SyncCommand.h"

// One line per subsystem that offers a command; each subsystem builds its ConsoleCommand in its
// own folder from the same core classes as its screen.
void installConsoleCommands()
{
    ConsoleCommands::add(SyncCommand::command());
}
