#pragma once

struct MainFormHooks;
class TMortgagesFrame;

// How the loans section plugs into the main window: its frame, and the loan list behind the
// section bar's Loans group (opening it, adding a loan, moving to one). Call install() before
// the main window is created.
namespace LoansSection {

void install(MainFormHooks& hooks);
TMortgagesFrame* frame();

} // namespace LoansSection
