#pragma once

struct MainFormHooks;
class TBudgetTemplateFrame;

// How the Monthly Budget section plugs into the main window. Call install() before the main
// window is created.
namespace BudgetSection {

void install(MainFormHooks& hooks);
TBudgetTemplateFrame* frame();

} // namespace BudgetSection
