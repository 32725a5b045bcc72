#pragma once
#include <QString>

class TMainForm;

// A run without a person at the keyboard, for tests that start the real program: a session file
// names a few edits, made through the same code as a user's (the statement import, the notes and
// the vault saves), after which the program closes through its normal close. Every message box
// and dialog that comes up is answered by its default button (a dialog is cancelled) and written
// to the report, so that a test sees what a user would have been asked.
//
// Session file, one "key=value" a line, run in order after the window is shown:
//   report=FILE      JSON lines: each message shown, then what the data holds after start
//   import=FILE      a statement imported into the account of the next line
//   account=NAME
//   note=TEXT        the notes section's first cell typed, the section left (saved)
//   vault=TITLE      a record added in the password vault's section, the section left (saved)
namespace UnattendedSession {

// Reads the file and starts answering boxes; false with a reason when it cannot be read.
bool prepare(const QString& sessionFile, QString* error);
// Makes the edits once the window is shown, then closes the window.
void runAfterShow(TMainForm& window);

} // namespace UnattendedSession
