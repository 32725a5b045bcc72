#pragma once

struct MainFormHooks;
class TStatementFrame;

// How the Statement Import section plugs into the main window. Call install() before the main
// window is created.
namespace StatementSection {

void install(MainFormHooks& hooks);
TStatementFrame* frame();

} // namespace StatementSection
