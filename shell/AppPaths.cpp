/*
 * Works out where the program, its shipped resources, its data, downloads and help live, from the
 * program folder, an injectable environment lookup, the date and the install prefix, and returns
 * them as one value. Besides computing paths, resolve can create and seed the application-data
 * folder and rename unused databases, recording failures in problems and new names in setAside.
 * The data folder is "user" beside an uninstalled program; for an installed one it is the
 * application-data folder when data is already there, the writable user folder for an installed
 * copy outside an installed tree, and otherwise a freshly seeded application-data folder. A
 * process-wide copy lives in a function-local static, filled by initialize or setInstance and read
 * through instance.
 */
#include "shell/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

const QString kSettings = QStringLiteral("Tallicor.ini");
const QString kDatabase = QStringLiteral("Tallicor.mdb");
const QString kEncrypted = QStringLiteral("Tallicor.enc");
const QString kDemo = QStringLiteral("Demo.mdb");

QString asFolder(const QString& path)
{
    // Makes an absolute, cleaned folder path that ends with "/", the form every folder field
    // keeps.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

QString withoutTrailingSeparator(const QString& path)
{
    // cleanPath drops a trailing "/" (except for the root), and an empty path stays empty.
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

bool isUnder(const QString& folder, const QString& root)
{
    // With no program-files path known, nothing counts as under it.
    if (root.isEmpty())
        return false;
    // The added "/" keeps "/opt/app" from matching "/opt/application/".
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return folder.startsWith(prefix); // both are clean; case-sensitive like the file system
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

// The honest test of writability: create a file there. Permission bits alone do not tell
// (the super-user ignores them, read-only mounts ignore them).
bool isWritableFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // QTemporaryFile fills in the XXXXXX with a unique name and removes the probe when it goes out
    // of scope.
    QTemporaryFile probe(folder + QStringLiteral(".write-test-XXXXXX"));
    return probe.open();
}

// Copies source to target through a temporary name, so that a half-written database
// never looks like a real one.
bool copyAtomically(const QString& source, const QString& target, QString* error)
{
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover partial copy from an earlier attempt is
    // removed first.
    QFile::remove(partial);
    QFile in(source);
    if (!in.copy(partial)) {
        *error = in.errorString();
        return false;
    }
    // A size mismatch or a failed rename removes the partial file; QFile::rename does not replace
    // an existing target.
    if (QFileInfo(partial).size() != QFileInfo(source).size() || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        *error = QStringLiteral("the copy is incomplete or cannot be renamed");
        return false;
    }
    return true;
}

// A database that is not the one in use is never deleted: it may hold the only copy of someone's
// data. It moves aside, and the user is told where it went.
void moveUnusedAside(const QString& path, const QDate& today, QStringList& problems, QStringList& notices)
{
    if (!exists(path))
        return;
    // moveAside returns the new path, or empty when the rename failed.
    const QString target = AppPaths::moveAside(path, today);
    if (!target.isEmpty())
        notices.append(target);
    else
        problems.append(QStringLiteral("Cannot move the unused file %1 aside").arg(path));
}

// First run of an installed program: the shipped databases become the user's own copy.
// The household's data is the user's alone: the folder and the copies are made private.
void seed(const QString& target, const QStringList& sourceFolders, QStringList& problems)
{
    const bool made = !QFileInfo::exists(target);
    if (!QDir().mkpath(target)) {
        problems.append(QStringLiteral("Cannot create the data folder %1").arg(target));
        return;
    }
    // Permissions are narrowed only on a folder created here, so an existing folder keeps its own.
    if (made)
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The demo household's notes and vault travel with its database.
    for (const QString& name : {kDatabase, kDemo, QStringLiteral("Demo.dat"), QStringLiteral("DemoPasswords.enc")}) {
        // A file already present is never overwritten, and the main database is not seeded beside
        // an encrypted one.
        if (exists(target + name) || (name == kDatabase && exists(target + kEncrypted)))
            continue;
        // Source folders are tried in order, and the first that holds the file is the only one
        // tried, even when its copy fails.
        for (const QString& folder : sourceFolders) {
            if (!exists(folder + name))
                continue;
            QString error;
            if (!copyAtomically(folder + name, target + name, &error))
                problems.append(QStringLiteral("Cannot copy %1 to %2: %3").arg(folder + name, target, error));
            else
                QFile::setPermissions(target + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            break;
        }
    }
}

AppPaths& stored()
{
    // Constructed on first use, so instance() before initialize() returns an all-default AppPaths.
    static AppPaths paths;
    return paths;
}

} // namespace

AppPaths AppPaths::resolve(const QString& programFolder, const Environment& environment, const QDate& today,
                           const QString& installPrefix)
{
    const auto env = [&](const char* name) { return environment(QString::fromLatin1(name)); };
    QString home = env("HOME");
    if (home.isEmpty())
        home = QDir::homePath();

    AppPaths p;
    p.programFolder = asFolder(programFolder);
    // PROGRAMFILES wins over the configured install prefix.
    p.programFilesPath = withoutTrailingSeparator(!env("PROGRAMFILES").isEmpty() ? env("PROGRAMFILES") : installPrefix);
    if (!env("APPDATA").isEmpty())
        p.appDataPath = env("APPDATA");
    else if (!env("XDG_DATA_HOME").isEmpty())
        p.appDataPath = env("XDG_DATA_HOME");
    else
        p.appDataPath = home + QStringLiteral("/.local/share");
    p.appDataPath = withoutTrailingSeparator(p.appDataPath);
    p.userProfilePath = withoutTrailingSeparator(!env("USERPROFILE").isEmpty() ? env("USERPROFILE") : home);

    // <prefix>/lib/tallicor/ beside <prefix>/share/tallicor/: an installed tree, wherever it stands.
    const QString sharedFolder = asFolder(p.programFolder + QStringLiteral("../../share/tallicor"));
    // For example, "/usr/lib/tallicor/" counts as an installed tree only when
    // "/usr/share/tallicor" exists as a folder.
    const bool installedTree = p.programFolder.endsWith(QStringLiteral("/lib/tallicor/")) &&
                               QFileInfo(sharedFolder).isDir();
    p.resourceFolder = installedTree ? sharedFolder : p.programFolder;
    // chopped(1) removes the trailing "/" so fileName yields the last component: "/opt/Tallicor/"
    // gives "Tallicor".
    p.folderName = QFileInfo(p.programFolder.chopped(1)).fileName();
    p.displayName = p.folderName.isEmpty() ? QStringLiteral("Tallicor Personal Finance") : p.folderName;
    p.installed = installedTree || isUnder(p.programFolder, p.programFilesPath);

    // The data folder.
    const QString userFolder = p.programFolder + QStringLiteral("user/");
    const QString appDataFolder = p.appDataPath + QStringLiteral("/Tallicor/");
    if (!p.installed) {
        p.dataFolder = userFolder;
    } else if (exists(appDataFolder + kEncrypted) || exists(appDataFolder + kDatabase)) {
        p.dataFolder = appDataFolder;
        // Copies the installer left beside the program are not in use once the data lives elsewhere.
        if (!exists(userFolder + kSettings)) {
            moveUnusedAside(userFolder + kDatabase, today, p.problems, p.setAside);
            moveUnusedAside(userFolder + kDemo, today, p.problems, p.setAside);
        }
    } else if (!installedTree && isWritableFolder(userFolder)) {
        p.dataFolder = userFolder;
    } else {
        p.dataFolder = appDataFolder;
        // The resource folder is searched before the user folder for each file to seed.
        seed(appDataFolder, {p.resourceFolder, userFolder}, p.problems);
    }

    p.settingsFile = p.dataFolder + kSettings;
    p.databaseFile = p.dataFolder + kDatabase;
    p.encryptedDatabaseFile = p.dataFolder + kEncrypted;
    p.companionDataFile = p.dataFolder + QStringLiteral("Tallicor.dat");
    p.vaultPlainFile = p.dataFolder + QStringLiteral("Passwords.xml");
    p.vaultEncryptedFile = p.dataFolder + QStringLiteral("Passwords.enc");
    p.demoDatabaseFile = p.dataFolder + kDemo;
    p.runningMarkerFile = p.dataFolder + QStringLiteral("Dropbox.mdb");
    p.debugFolder = p.dataFolder + QStringLiteral("debug/");

    p.updateScriptProgramCopy = p.programFolder + QStringLiteral("update/update.sql");
    // Downloads always go under the application-data folder, whichever folder holds the data.
    p.downloadFolder = appDataFolder + QStringLiteral("update/");
    p.updateScriptAppDataCopy = p.downloadFolder + QStringLiteral("update.sql");
    p.updateDescriptionFile = p.downloadFolder + QStringLiteral("update.ini");
    p.updateInstallerFile = p.downloadFolder + QStringLiteral("tallicorsetup");
    p.helpFolder = p.resourceFolder + QStringLiteral("help/");

    // Computed after seeding, which never copies the settings file, so a seeded first run still
    // counts as first.
    p.firstRun = !exists(p.settingsFile);
    p.today = today;
    p.currentYear = today.year();
    p.currentMonth = today.month();
    // Months 1 to 3 give quarter 1; month 8 gives (7 / 3) + 1 = 3.
    p.currentQuarter = (today.month() - 1) / 3 + 1;
    return p;
}

QString AppPaths::moveAside(const QString& path, const QDate& day)
{
    const QFileInfo info(path);
    // "Tallicor.mdb" becomes "Tallicor (set aside <day>).mdb", then "Tallicor (set aside <day>
    // 2).mdb" and so on while a name is taken.
    const QString stem =
        info.dir().filePath(info.completeBaseName() + QStringLiteral(" (set aside %1").arg(day.toString(Qt::ISODate)));
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString target = stem + u')' + suffix;
    for (int n = 2; exists(target); ++n)
        target = stem + QStringLiteral(" %1)").arg(n) + suffix;
    return QFile::rename(path, target) ? target : QString();
}

const AppPaths& AppPaths::instance()
{
    return stored();
}

void AppPaths::setInstance(const AppPaths& paths)
{
    stored() = paths;
}

const AppPaths& AppPaths::initialize(const QString& programFolder)
{
    // An empty folder means the running executable's folder; the date and install prefix take
    // resolve's defaults.
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    stored() = resolve(folder, &AppPaths::systemEnvironment);
    return stored();
}

QString AppPaths::systemEnvironment(const QString& name)
{
    // An unset variable gives an empty string, which Environment treats as unset.
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}
