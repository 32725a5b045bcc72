#pragma once

struct MainFormHooks;

// How net worth (16) and the savings dashboards by month (17) and by year (18) plug into the
// main window.
namespace NetWorthSections {

void install(MainFormHooks& hooks);

} // namespace NetWorthSections
