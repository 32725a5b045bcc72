#pragma once

// Registers every command-line command of the program (shell/ConsoleCommands.h).
void installConsoleCommands();
