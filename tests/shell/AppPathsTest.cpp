/*
 * Tests AppPaths::resolve on a fake machine built in a temporary folder. Each test sets
 * environment values in a hash and lays out program, user-folder and application-data files. It
 * then calls resolve and checks the folders chosen, the files moved aside or seeded, and the flags
 * reported. Resolve gets the environment as a lookup function, plus a fixed date and a fallback
 * program-files prefix, so every result depends only on what the test set up.
 */
#include "shell/AppPaths.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

namespace {

// A fake machine in a temporary folder: a program-files folder, an application-data
// folder and a home folder, with an environment that points at them.
class AppPathsTest : public ::testing::Test
{
protected:
    QString root() const { return tmp.path(); }
    QString programFiles() const { return root() + QStringLiteral("/programs"); }
    QString appData() const { return root() + QStringLiteral("/appdata"); }
    // Folder helpers end in '/', so userFolder appends "user/" directly, and comparisons with
    // resolve's results include that trailing slash.
    QString installedProgram() const { return programFiles() + QStringLiteral("/Tallicor/"); }
    QString appDataFolder() const { return appData() + QStringLiteral("/Tallicor/"); }
    QString userFolder() const { return installedProgram() + QStringLiteral("user/"); }

    // Only these three names are set; any other name the lookup asks for gets an empty QString
    // from QHash::value. The installed program folder is made up front so tests can put files
    // under it.
    void SetUp() override
    {
        env[QStringLiteral("PROGRAMFILES")] = programFiles();
        env[QStringLiteral("APPDATA")] = appData();
        env[QStringLiteral("HOME")] = root() + QStringLiteral("/home");
        QDir().mkpath(installedProgram());
    }

    // The parent folder is made first so files can go at any depth. A failed ASSERT here returns
    // only from this helper, so the calling test records the failure and goes on.
    static void put(const QString& path, const QByteArray& content = "data")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A missing file reads as an empty array, so comparing its content fails the check instead of
    // stopping the test.
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The environment is copied into the lambda, so resolve sees the values as they were at this
    // call. The fixed date 2024-11-30 is the one that appears in set-aside file names. The prefix
    // is what programFilesPath falls back to when PROGRAMFILES is not set.
    AppPaths resolve(const QString& programFolder) const
    {
        const QHash<QString, QString> copy = env;
        return AppPaths::resolve(
            programFolder, [copy](const QString& name) { return copy.value(name); }, QDate(2024, 11, 30),
            QStringLiteral("/nonexistent-prefix"));
    }

    TempDir tmp;
    // Read by resolve only through the lookup; tests add or remove names before calling resolve.
    QHash<QString, QString> env;
};

// A folder outside the program-files folder is portable: its data stays in user/ beside it, and
// data in application data is not looked at.
TEST_F(AppPathsTest, PortableProgramKeepsItsDataBesideItself)
{
    const QString program = root() + QStringLiteral("/portable/My Finance");
    put(appDataFolder() + QStringLiteral("Tallicor.mdb")); // ignored: not installed
    const AppPaths p = resolve(program);

    EXPECT_FALSE(p.installed);
    EXPECT_EQ(p.programFolder, program + u'/');
    EXPECT_EQ(p.dataFolder, program + QStringLiteral("/user/"));
    EXPECT_EQ(p.settingsFile, p.dataFolder + QStringLiteral("Tallicor.ini"));
    EXPECT_EQ(p.databaseFile, p.dataFolder + QStringLiteral("Tallicor.mdb"));
    EXPECT_EQ(p.runningMarkerFile, p.dataFolder + QStringLiteral("Dropbox.mdb"));
    EXPECT_TRUE(p.debugFolder.startsWith(p.dataFolder));
    EXPECT_EQ(p.folderName, QStringLiteral("My Finance"));
    EXPECT_EQ(p.displayName, QStringLiteral("My Finance"));
    // firstRun holds until a settings file exists in the data folder, as the next two lines show.
    EXPECT_TRUE(p.firstRun);

    put(program + QStringLiteral("/user/Tallicor.ini"));
    EXPECT_FALSE(resolve(program).firstRun);
}

// Being under the program-files folder must be judged by whole path components, not by a text
// prefix.
TEST_F(AppPathsTest, ProgramBesideTheProgramFilesFolderIsNotInstalled)
{
    // "/programs-old" starts with the text "/programs" but is not under it.
    const AppPaths p = resolve(root() + QStringLiteral("/programs-old/Tallicor"));
    EXPECT_FALSE(p.installed);
    EXPECT_EQ(p.dataFolder, root() + QStringLiteral("/programs-old/Tallicor/user/"));
}

// The loop runs twice, first with a .mdb and then with a .enc in application data. Either one
// counts as data already living there. The user folder's database and demo copies are then moved
// aside, but its Passwords.xml is left in place.
TEST_F(AppPathsTest, InstalledProgramUsesApplicationDataAndMovesTheUnusedCopiesAsideWithADate)
{
    int run = 0;
    for (const char* dataFile : {"Tallicor.mdb", "Tallicor.enc"}) {
        SCOPED_TRACE(dataFile);
        ++run;
        // Cleared each pass so application data holds only this pass's single file.
        QDir(appDataFolder()).removeRecursively();
        put(appDataFolder() + QString::fromLatin1(dataFile));
        put(userFolder() + QStringLiteral("Tallicor.mdb"), "someone's data");
        put(userFolder() + QStringLiteral("Demo.mdb"), "demo");
        put(userFolder() + QStringLiteral("Passwords.xml"));

        const AppPaths p = resolve(installedProgram());
        EXPECT_TRUE(p.installed);
        EXPECT_EQ(p.dataFolder, appDataFolder());
        EXPECT_FALSE(QFile::exists(userFolder() + QStringLiteral("Tallicor.mdb")));
        EXPECT_FALSE(QFile::exists(userFolder() + QStringLiteral("Demo.mdb")));
        EXPECT_TRUE(QFile::exists(userFolder() + QStringLiteral("Passwords.xml")));
        EXPECT_TRUE(p.problems.isEmpty());

        // Nothing is lost: both files are beside their old place under a dated name, and the
        // second run's copies do not overwrite the first run's.
        const QString suffix = run == 1 ? QStringLiteral(")") : QStringLiteral(" 2)");
        // First pass: "Tallicor (set aside 2024-11-30).mdb". On the second pass that name is
        // taken, so the copy becomes "Tallicor (set aside 2024-11-30 2).mdb".
        const QString database = userFolder() + QStringLiteral("Tallicor (set aside 2024-11-30") + suffix + ".mdb";
        const QString demo = userFolder() + QStringLiteral("Demo (set aside 2024-11-30") + suffix + ".mdb";
        // setAside lists the database first, then the demo.
        EXPECT_EQ(p.setAside, (QStringList{database, demo}));
        EXPECT_EQ(contentOf(database), QByteArray("someone's data"));
        EXPECT_EQ(contentOf(demo), QByteArray("demo"));
    }
}

// A settings file in the user folder keeps its databases in place, even though the data folder
// still resolves to application data.
TEST_F(AppPathsTest, SettingsInTheUserFolderKeepItsCopies)
{
    put(appDataFolder() + QStringLiteral("Tallicor.mdb"));
    put(userFolder() + QStringLiteral("Tallicor.ini"));
    put(userFolder() + QStringLiteral("Tallicor.mdb"));
    put(userFolder() + QStringLiteral("Demo.mdb"));

    const AppPaths p = resolve(installedProgram());
    EXPECT_EQ(p.dataFolder, appDataFolder());
    EXPECT_TRUE(QFile::exists(userFolder() + QStringLiteral("Tallicor.mdb")));
    EXPECT_TRUE(QFile::exists(userFolder() + QStringLiteral("Demo.mdb")));
}

// With nothing in application data and a writable user folder holding a database, that folder is
// used and no application-data folder is created.
TEST_F(AppPathsTest, InstalledProgramWithoutDataUsesAWritableUserFolder)
{
    put(userFolder() + QStringLiteral("Tallicor.mdb"), "user's own");
    const AppPaths p = resolve(installedProgram());
    EXPECT_EQ(p.dataFolder, userFolder());
    EXPECT_EQ(contentOf(p.databaseFile), QByteArray("user's own"));
    EXPECT_FALSE(QFile::exists(appDataFolder()));
}

// With no data anywhere, the files shipped in the program folder are copied into application data,
// and this counts as a first run.
TEST_F(AppPathsTest, InstalledProgramWithoutDataSeedsApplicationDataFromTheShippedFiles)
{
    put(installedProgram() + QStringLiteral("Tallicor.mdb"), "shipped database");
    put(installedProgram() + QStringLiteral("Demo.mdb"), "shipped demo");

    const AppPaths p = resolve(installedProgram());
    EXPECT_EQ(p.dataFolder, appDataFolder());
    EXPECT_EQ(contentOf(p.databaseFile), QByteArray("shipped database"));
    EXPECT_EQ(contentOf(p.demoDatabaseFile), QByteArray("shipped demo"));
    EXPECT_TRUE(p.firstRun);
    EXPECT_TRUE(p.problems.isEmpty());
    // Exactly the two seeded files remain, so any intermediate file used while copying has been
    // removed.
    EXPECT_EQ(QDir(appDataFolder()).entryList(QDir::Files).size(), 2); // no temporary copy left

    // The next start finds its data there and leaves it alone.
    put(p.databaseFile, "changed by the user");
    // Seeding happens only when the data is missing, so a changed database survives the next
    // resolve.
    EXPECT_EQ(contentOf(resolve(installedProgram()).databaseFile), QByteArray("changed by the user"));
}

// The layout of `cmake --install` and the package: the executable in <prefix>/lib/tallicor, the
// shipped files in <prefix>/share/tallicor. Installed wherever the tree stands (no program-files
// path names it), seeded from share/, help from share/, and never a data folder inside the tree.
TEST_F(AppPathsTest, InstalledTreeAnywhereSeedsTheUsersDataFromItsSharedFolder)
{
    // With no program-files path, being installed can only come from the lib/tallicor plus
    // share/tallicor layout.
    env.remove(QStringLiteral("PROGRAMFILES"));
    const QString prefix = root() + QStringLiteral("/opt/tallicor");
    const QString program = prefix + QStringLiteral("/lib/tallicor/");
    put(program + QStringLiteral("tallicor"), "executable");
    put(prefix + QStringLiteral("/share/tallicor/Tallicor.mdb"), "shipped database");
    put(prefix + QStringLiteral("/share/tallicor/help/0101Intro.html"), "help");
    const QStringList demoFiles = {QStringLiteral("Demo.mdb"), QStringLiteral("Demo.dat"), QStringLiteral("DemoPasswords.enc")};
    for (const QString& name : demoFiles)
        put(prefix + QStringLiteral("/share/tallicor/") + name, name.toLatin1());

    const AppPaths p = resolve(program);
    for (const QString& name : demoFiles)
        EXPECT_EQ(contentOf(p.dataFolder + name), name.toLatin1()) << "the demo household is seeded whole";
    EXPECT_TRUE(p.installed);
    EXPECT_EQ(p.resourceFolder, prefix + QStringLiteral("/share/tallicor/"));
    EXPECT_EQ(p.helpFolder, prefix + QStringLiteral("/share/tallicor/help/"));
    EXPECT_EQ(p.dataFolder, appDataFolder());
    EXPECT_EQ(contentOf(p.databaseFile), QByteArray("shipped database"));
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("user"))) << "nothing is made inside the tree";
    // Neither group nor others may read or write the seeded database.
    const auto othersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                           QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(p.databaseFile).permissions() & othersMay) << "the seeded database is the user's alone";
    // The application-data folder is also closed to group and others for reading.
    EXPECT_FALSE(QFileInfo(appDataFolder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup));

    // a lib/tallicor folder without share/tallicor beside it is a portable copy like any other
    const QString lone = root() + QStringLiteral("/elsewhere/lib/tallicor/");
    QDir().mkpath(lone);
    EXPECT_FALSE(resolve(lone).installed);
    // With no share folder, resources come from the program folder itself.
    EXPECT_EQ(resolve(lone).resourceFolder, lone);
}

TEST_F(AppPathsTest, ReadOnlyUserFolderIsNotUsed)
{
    put(installedProgram() + QStringLiteral("Tallicor.mdb"), "shipped database");
    put(userFolder() + QStringLiteral("Tallicor.mdb"), "shipped database");
    // Only the owner may read and enter the user folder; writing is denied.
    QFile::setPermissions(userFolder(), QFile::ReadOwner | QFile::ExeOwner);
    // A probe write shows whether the permission really binds. The super-user can still write, and
    // then the test cannot show anything.
    const bool stillWritable = QFile(userFolder() + QStringLiteral("probe")).open(QIODevice::WriteOnly);
    QFile::remove(userFolder() + QStringLiteral("probe"));
    if (stillWritable) {
        QFile::setPermissions(userFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "permissions do not bind this user (running as the super-user)";
    }
    const AppPaths p = resolve(installedProgram());
    // Write permission is given back straight after resolve so the temporary folder can be removed
    // later.
    QFile::setPermissions(userFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The read-only user folder is passed over, and application data is seeded from the shipped
    // database instead.
    EXPECT_EQ(p.dataFolder, appDataFolder());
    EXPECT_EQ(contentOf(p.databaseFile), QByteArray("shipped database"));
}

// With only HOME set, the fallbacks are used: programFilesPath comes from the prefix argument
// without its trailing slash, application data is HOME/.local/share, and the profile is HOME.
// Later names then take over: XDG_DATA_HOME (slash trimmed) before that default, USERPROFILE
// before HOME, and APPDATA before XDG_DATA_HOME.
TEST_F(AppPathsTest, EnvironmentFallbacks)
{
    env.clear();
    env[QStringLiteral("HOME")] = QStringLiteral("/home/ann");
    // This lambda reads the fixture's env live rather than a copy; env is unchanged while resolve
    // runs here.
    const AppPaths bare = AppPaths::resolve(
        root() + QStringLiteral("/p"), [this](const QString& n) { return env.value(n); }, QDate(2024, 1, 1),
        QStringLiteral("/opt/tallicor/"));
    EXPECT_EQ(bare.programFilesPath, QStringLiteral("/opt/tallicor"));
    EXPECT_EQ(bare.appDataPath, QStringLiteral("/home/ann/.local/share"));
    EXPECT_EQ(bare.userProfilePath, QStringLiteral("/home/ann"));
    EXPECT_EQ(bare.updateScriptAppDataCopy, QStringLiteral("/home/ann/.local/share/Tallicor/update/update.sql"));

    env[QStringLiteral("XDG_DATA_HOME")] = QStringLiteral("/xdg/data/");
    env[QStringLiteral("USERPROFILE")] = QStringLiteral("/profiles/ann");
    const AppPaths xdg = resolve(root() + QStringLiteral("/p"));
    EXPECT_EQ(xdg.appDataPath, QStringLiteral("/xdg/data"));
    EXPECT_EQ(xdg.userProfilePath, QStringLiteral("/profiles/ann"));
    EXPECT_EQ(xdg.programFilesPath, QStringLiteral("/nonexistent-prefix"));

    env[QStringLiteral("APPDATA")] = QStringLiteral("/roaming");
    EXPECT_EQ(resolve(root() + QStringLiteral("/p")).appDataPath, QStringLiteral("/roaming"));
}

// Day 28 exists in every month, so each month from 1 to 12 gives a valid date. An empty lookup and
// an empty prefix are enough for the date fields.
TEST(AppPaths, QuarterFollowsTheMonth)
{
    const int quarters[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    TempDir tmp;
    for (int month = 1; month <= 12; ++month) {
        const AppPaths p = AppPaths::resolve(
            tmp.path(), [](const QString&) { return QString(); }, QDate(2023, month, 28), QString());
        EXPECT_EQ(p.currentQuarter, quarters[month - 1]) << month;
        EXPECT_EQ(p.currentMonth, month);
        EXPECT_EQ(p.currentYear, 2023);
    }
}

} // namespace
