#pragma once
#include <QString>

class AppPaths;

// Texts of the start-up refusals.
struct StartupMessages
{
    // Neither the database file nor the encrypted one exists. Lines separated by CR LF; the
    // location is the encrypted file's when "Use Encryption" is on.
    static QString databaseNotFound(const AppPaths& paths, bool useEncryption);
    static QString dataFileMissing() { return QStringLiteral("Data file is missing. Please re-install the program."); }
    static QString exitQuestion() { return QStringLiteral("Exit Program?"); }
    static QString savingOnClose()
    {
        return QStringLiteral("Application will close in a few seconds. Saving data...");
    }
};
