#pragma once

// Puts the sections that have their own frames in place of the main window's placeholders:
// the register (8), the accounts sections (7 and 19) and the scheduled transactions (9).
// Call once before the main window is created, with the hooks that window is given.
struct MainFormHooks;
void installProgramSections(MainFormHooks& hooks);
void installProgramSections();
