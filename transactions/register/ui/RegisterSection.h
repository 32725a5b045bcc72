#pragma once

struct MainFormHooks;
class TTransactionsFrame;

// How the register and the categories dialog plug into the main window: the frame of section 8,
// the categories commands and what follows them, the transactions command's clearing of a
// pending request, the section's settings, and the synchronisation's arrivals. Call install()
// before the main window is created.
namespace RegisterSection {

void install(MainFormHooks& hooks);
// The register frame the main window created (nullptr before).
TTransactionsFrame* frame();

} // namespace RegisterSection
