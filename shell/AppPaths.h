#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// Where the program keeps its files, worked out once at start.
//
// The data folder is "user" beside the program (a portable copy, and every run from the
// build tree), or "Tallicor" under the application-data folder for a program installed
// under the program-files path that already has data there. An installed program with no
// data anywhere writable seeds the application-data folder from the database shipped
// beside it, so it never works in a folder it cannot write.
//
// An installed tree keeps the executable in <prefix>/lib/tallicor/ (with the engine's configuration
// folder beside it) and the shipped databases and help pages in <prefix>/share/tallicor/; a program
// in such a tree counts as installed wherever the tree was put. A build tree or a portable copy
// keeps everything beside the executable.
//
// Folders end with "/"; the program-files, application-data and user-profile paths do not.
class AppPaths
{
public:
    // Looks up an environment variable; an empty result counts as unset.
    using Environment = std::function<QString(const QString& name)>;

    // Works out every location for a program in programFolder. May move unused installer
    // copies aside (listed in setAside) and seed the application-data folder (see above); anything that went wrong
    // on the way is listed in problems. today gives the current year, month and quarter.
    static AppPaths resolve(const QString& programFolder, const Environment& environment,
                            const QDate& today = QDate::currentDate(),
                            const QString& installPrefix = QStringLiteral(TALLICOR_INSTALL_PREFIX));

    // The process-wide copy: initialize() resolves it for the running executable
    // (programFolder defaults to the application's folder) with the real environment.
    static const AppPaths& instance();
    static const AppPaths& initialize(const QString& programFolder = {});
    static void setInstance(const AppPaths& paths);
    static QString systemEnvironment(const QString& name);
    // Renames a file beside itself as "<name> (set aside <day>[ n]).<ext>", never over another
    // file. The new path, or empty when the rename failed.
    static QString moveAside(const QString& path, const QDate& day);

    QString programFolder;     // folder of the executable
    QString programFilesPath;  // $PROGRAMFILES, else the configured install prefix
    QString appDataPath;       // $APPDATA, else $XDG_DATA_HOME, else ~/.local/share
    QString userProfilePath;   // $USERPROFILE, else $HOME
    QString resourceFolder;    // shipped databases and help: <prefix>/share/tallicor/, else the program folder
    QString folderName;        // last component of the program folder
    QString displayName;       // folderName, or "Tallicor Personal Finance" when empty
    bool installed = false;    // under the program-files path, or in an installed tree

    QString dataFolder;
    QString settingsFile;          // "Tallicor.ini"
    QString databaseFile;          // "Tallicor.mdb"
    QString encryptedDatabaseFile; // "Tallicor.enc"
    QString companionDataFile;     // "Tallicor.dat"
    QString vaultPlainFile;        // "Passwords.xml"
    QString vaultEncryptedFile;    // "Passwords.enc"
    QString demoDatabaseFile;      // "Demo.mdb"
    QString runningMarkerFile;     // "Dropbox.mdb"
    QString debugFolder;           // generated query texts; under the data folder

    QString updateScriptProgramCopy; // program folder + "update/update.sql", shipped
    QString updateScriptAppDataCopy; // application data + "/Tallicor/update/update.sql", preferred
    // Downloads never go to the program folder: they land in the application-data update folder.
    QString downloadFolder;          // application data + "/Tallicor/update/"
    QString updateDescriptionFile;   // downloadFolder + "update.ini"
    QString updateInstallerFile;     // downloadFolder + "tallicorsetup"
    QString helpFolder;              // HTML help pages beside the program: "help/"

    bool firstRun = false; // the settings file did not exist at start
    QDate today;
    int currentYear = 0;
    int currentMonth = 0;   // 1..12
    int currentQuarter = 0; // 1..4

    QStringList problems; // files that could not be moved aside or seeded
    QStringList setAside; // databases not in use, moved aside under a dated name (their new paths)
};
