#pragma once
#include <QString>
#include <functional>

class Tdm;
struct MainFormHooks;

// Connects the data module's and the framework's hooks to the screens: messages, the wait
// window, the status bar, the cursor, and the posting rules' steps that shared grid commands run.
void wireScreensToDataModule(Tdm& module);

// Fills the main window's hooks that the program's shared parts serve: the saved column layouts of
// the grids (restored at the first show, saved at close) and the grid colours of the settings.
void wireProgramHooks(MainFormHooks& hooks);
void wireProgramHooks();

// Lets pending window messages run in the middle of an operation (a post, a long procedure) so
// that status texts paint: never user input, never a timer (a recalculation must not start
// inside the operation).
void pumpPaintEvents();

// What the database-update step takes from the update check: the version comparison (negative when
// the first version is older), the script download (true when a complete, verified script is in
// place) and the install of the newer program. Empty until the update check is wired in; while
// they are, a first start with a version mismatch shows its message at each tick and changes nothing.
struct DatabaseUpdateServices
{
    std::function<int(const QString& first, const QString& second)> compareVersions;
    std::function<bool()> downloadScript;
    std::function<void()> install;
};
DatabaseUpdateServices& databaseUpdateServices();
