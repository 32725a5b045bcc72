#pragma once

struct MainFormHooks;

// The update check in the window program: Help > "Check for Updates", the automatic check at a
// section's activation (every ninth start), the main window's timer that watches it, and the end
// of a running check when the program closes.
void installUpdateCheck(MainFormHooks& hooks);
