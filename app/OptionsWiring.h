#pragma once
#include "shell/options/OptionsServices.h"
#include "shell/ui/options/OptionsForm.h"

class Tdm;
struct MainFormHooks;

// How the Options dialog reaches the rest of the program: the database through the data module,
// the access password and the vault through protection, and the sections the main window shows.
namespace OptionsWiring {

// Fills the main window's Options command.
void install(MainFormHooks& hooks);

// The dialog's services and lists over a data module (the program's, or a test's).
OptionsServices services(Tdm& module);
OptionsLists lists(Tdm& module);

} // namespace OptionsWiring
