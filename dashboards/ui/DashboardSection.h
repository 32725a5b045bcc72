#pragma once

struct MainFormHooks;
class TBalanceSheetFrame;

// How the budget dashboard plugs into the main window. Call install() before the main window is
// created (after RegisterSection::install: the categories refresh is chained to it).
namespace DashboardSection {

void install(MainFormHooks& hooks);
TBalanceSheetFrame* frame();

} // namespace DashboardSection
