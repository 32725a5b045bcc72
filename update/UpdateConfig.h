#pragma once
#include <QString>

class AppPaths;
class Settings;

// Everything the update check and the install need, copied once so that a worker thread never
// reads the settings while the main thread changes them.
struct UpdateConfig
{
    QString versionFileUrl;  // "Update Ini Path"
    QString archiveUrl;      // "Update Installer Path": the release archive of a program run from its folder
    QString scriptUrl;       // "Update Sql Path"
    QString downloadPageUrl; // the site of "Update Installer Path" + "/download"
    QByteArray publicKey;    // "Update Public Key": base64 of a 32-byte Ed25519 key; empty: nothing is applied
    QString caFile;          // certificates to trust for the site; empty: the system's

    QString programVersion;  // the running program's version text
    QString programFolder;   // folder of the running executable, ending in "/"
    QString programFile;     // the executable's file name, started again after an install
    bool systemInstalled = false; // installed under a system prefix: the package manager owns it
    QString downloadFolder;  // where downloads land (never the program folder)

    static UpdateConfig fromSettings(const Settings& settings, const AppPaths& paths, const QString& programVersion);
};
