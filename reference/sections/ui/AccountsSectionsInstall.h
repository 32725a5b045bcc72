#pragma once

struct MainFormHooks;

// Plugs the accounts section (7) and the investment accounts section (19) into the main window:
// their frames and their part of the re-apply step. Unless another handler was installed, a
// balance click hands the account to the register's request and shows the register (section 8).
// Call before the main window is created.
namespace AccountsSections {
void install(MainFormHooks& hooks);
void install();
} // namespace AccountsSections
