#pragma once
#include <QString>

class AppPaths;
class Tdm;

// Steps of the program entry that may go wrong in ways the user must see: each one shows its
// message itself, never only a line on standard error.
namespace ProgramStart {

// Databases that were not in use and were moved aside: where they are now.
void reportSetAside(const AppPaths& paths);

// Reads the settings file. One that exists but cannot be read is moved aside (the user is told
// where, and the run starts from the defaults) so that this run's settings can still be saved.
void loadSettings(const AppPaths& paths);

// The data module's creation steps. Any error reaches the default error box as a fatal error
// (the program cannot run without its database); false when the box returned instead of ending.
bool openDataModule(Tdm& module, const QString& databaseFile);

} // namespace ProgramStart
