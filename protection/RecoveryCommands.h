#pragma once
#include "shell/ConsoleCommands.h"

// "tallicor decrypt-file IN OUT" and "tallicor encrypt-file IN OUT": the encrypted database (or
// vault) read and written without the window, so a user who keeps only the file gets the data
// back. The password comes from the terminal without echo, or from standard input when that is
// not a terminal; never from the command line, where other users could read it. An existing OUT
// is never replaced.
namespace RecoveryCommands {

ConsoleCommand decryptFile();
ConsoleCommand encryptFile();
void install();

} // namespace RecoveryCommands
