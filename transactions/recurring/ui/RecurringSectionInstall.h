#pragma once

struct MainFormHooks;

// Plugs the scheduled-transactions section (9) into the main window: its frame and its part of
// the re-apply step. Call before the main window is created.
namespace RecurringSection {
void install(MainFormHooks& hooks);
void install();
} // namespace RecurringSection
