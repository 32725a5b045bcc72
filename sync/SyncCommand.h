#pragma once
#include "shell/ConsoleCommands.h"

#include <QString>
#include <QTextStream>

// "tallicor sync": one synchronisation cycle with the stored sign-in, without the window (for a
// scheduled job on a computer where the program is not running).
class SyncCommand
{
public:
    static ConsoleCommand command();

    // Runs one cycle on databaseFile with the settings of settingsFile, writes the outcome back
    // into the settings file, and reports on out and err. Returns the exit code: 0 when the
    // cycle succeeded, 1 otherwise.
    static int runCycle(const QString& settingsFile, const QString& databaseFile, QTextStream& out, QTextStream& err,
                        const QString& keyFolder = {});
};
