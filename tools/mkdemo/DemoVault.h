#pragma once
#include <QString>

// The demo household's password vault and notes sheet, written beside the demo database as
// "DemoPasswords.enc" (encrypted with the password "demo", which the demo shows openly) and
// "Demo.dat". Every login in it is made up. Returns false (with the reason on standard error)
// when a file cannot be written.
bool WriteDemoVaultAndNotes(const QString& folder);
