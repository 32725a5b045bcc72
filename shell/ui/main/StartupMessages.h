#pragma once
#include <QString>
#include <QStringList>

class AppPaths;

// Texts of the start-up refusals.
struct StartupMessages
{
    // Neither the database file nor the encrypted one exists. Lines separated by CR LF; the
    // location is the encrypted file's when "Use Encryption" is on.
    static QString databaseNotFound(const AppPaths& paths, bool useEncryption);
    static QString dataFileMissing() { return QStringLiteral("Data file is missing. Please re-install the program."); }
    static QString exitQuestion() { return QStringLiteral("Exit Program?"); }
    // Unused databases moved aside at start, with their new paths.
    static QString databasesSetAside(const QStringList& newPaths, const QString& dataFolder);
    // The settings file could not be read; keptAs is where it was moved (empty: it could not be).
    static QString settingsUnreadable(const QString& file, const QString& error, const QString& keptAs);
    // A start procedure failed; the start goes on.
    static QString startStepFailed(const QString& procedure, const QString& error);
    // The running marker could not be written.
    static QString markerNotWritten(const QString& file, const QString& error);
    // The settings could not be saved at close.
    static QString settingsNotSaved(const QString& file, const QString& error);
    // A step of the close failed; the program ends without the remaining steps.
    static QString closingFailed(const QString& error);
    static QString savingOnClose()
    {
        return QStringLiteral("Application will close in a few seconds. Saving data...");
    }
};
