#pragma once
#include <QString>

struct MainFormHooks;
class SyncModule;
class TMainForm;

// The synchronisation steps of the program's start and close: the shared-folder conflict scan
// and copy-in before the password, the wait for a running cycle and the copy-out at close, and
// the "Mobile Client Sync" dialog.
void installSynchronization(MainFormHooks& hooks);

// Once the database is open: saves a new installation identifier, creates the module, connects
// its notifications to the main window and launches the first cycle.
SyncModule* startSynchronization(TMainForm& mainForm, const QString& databasePath);
