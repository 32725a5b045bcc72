#pragma once

struct MainFormHooks;
class VaultStore;
class NotesStore;

// How protection plugs into the program: the password step at start, the at-rest step at close,
// the vault's password before its section opens, and the two sections' frames. Call install()
// before the main window is created.
namespace ProtectionSection {

void install(MainFormHooks& hooks);

// An unattended run (a screenshot) is given the access password on standard input instead of
// typing it: the start and the vault then use it without a dialog, and a wrong one ends the start.
// Quiet: their notices go to standard error instead of a message box (a picture has nobody to
// answer one; a scripted session answers its boxes itself).
void usePasswordFromStandardInput(bool quiet = true);

// The password step of the start: asks until the password opens the vault and the database (or
// the user cancels: false).
bool askAccessPassword();
// The close step: the database encrypted (or the stale encrypted copy removed); problems shown.
void bringToRest();
// Before the vault section opens: asks for the access password (a new one when there is no
// vault yet) or opens the vault with the one given at start. False stays where the user was.
bool openVault();

// The vault and notes of the database in use: the user's files, or the demo household's
// ("DemoPasswords.enc", password "demo", and "Demo.dat") while the demo database is open.
VaultStore& vault();
NotesStore& notes();
// Points both at the files of the database now open (after a switch to or from the demo).
void followDatabase();

} // namespace ProtectionSection
