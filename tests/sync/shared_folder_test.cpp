/*
 * Exercises SharedFolder against two real folders in a temporary directory. plan picks the folder
 * to scan and says whether copying is on. resolveConflicts archives every conflicted copy before
 * asking a chooser callback, then deletes the copies or applies the chosen one. copyOut and copyIn
 * move the database, notes and vault files between the folders, with copyIn deciding by
 * modification times. startUp resolves conflicts first and copies in only when none were found,
 * and the fixture's fixed times give earlier before later before now.
 */
#include "NamedCase.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "sync/SharedFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class SharedFolderTest : public ::testing::Test
{
protected:
    // Both folders are created before each test, and config starts with copying on and encryption
    // off; the plan and encryption tests rely on both settings.
    void SetUp() override
    {
        data = dir.file(QStringLiteral("data"));
        shared = dir.file(QStringLiteral("Dropbox/Tallicor"));
        QDir().mkpath(data);
        QDir().mkpath(shared);
        config = {data, shared, true, false};
    }
    // A failed open ends only this helper, not the calling test, because a fatal assertion returns
    // from the function it is in. The modification time is set only for a valid value, so callers
    // that omit it keep the time of writing.
    static void write(const QString& path, const QByteArray& content, const QDateTime& modified = {})
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(content);
        file.flush();
        if (modified.isValid())
            file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // An absent or unreadable file reads as "<missing>", so a comparison against expected
        // content fails with a visible value instead of matching an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString inData(const QString& name) const { return QDir(data).filePath(name); }
    QString inShared(const QString& name) const { return QDir(shared).filePath(name); }
    // Only names that SharedFolder::isConflictName accepts are kept, in name order; tests use the
    // count to see whether conflicted copies were deleted or left.
    static QStringList conflictNames(const QString& folder)
    {
        QStringList names;
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
            if (SharedFolder::isConflictName(name))
                names << name;
        return names;
    }

    TempDir dir;
    QString data;
    QString shared;
    SharedFolder::Config config;
    const QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5));
    const QDateTime earlier = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
    const QDateTime later = QDateTime(QDate(2026, 12, 10), QTime(8, 0));
};

TEST_F(SharedFolderTest, PlansWhereConflictsAreLookedForAndWhetherToCopy)
{
    EXPECT_EQ(SharedFolder::plan(config).scanFolder, shared);
    EXPECT_TRUE(SharedFolder::plan(config).copying);

    SharedFolder::Config off = config;
    off.copyEnabled = false;
    EXPECT_EQ(SharedFolder::plan(off).scanFolder, data);
    EXPECT_FALSE(SharedFolder::plan(off).copying);

    // The program already runs inside the shared folder: nothing is copied, and never again.
    SharedFolder::Config inside = config;
    // The data folder lies under a folder named like the shared folder's parent but in upper case.
    // The plan is expected to scan the data folder itself and to set switchOff.
    inside.dataFolder = dir.file(QStringLiteral("DROPBOX/Programs/Tallicor/user"));
    const SharedFolder::Plan plan = SharedFolder::plan(inside);
    EXPECT_EQ(plan.scanFolder, inside.dataFolder);
    EXPECT_FALSE(plan.copying);
    EXPECT_TRUE(plan.switchOff);
}

struct ComputerCase : NamedCase
{
    const char* file;
    const char* computer;
};

class ComputerNameTest : public ::testing::TestWithParam<ComputerCase>
{
};

// computerOf takes the text between the opening parenthesis and "'s conflicted copy". Spaces
// inside the name are kept, a longer file stem makes no difference, and a trailing counter such as
// "(1)" is ignored. A name without a parenthesis gives an empty string.
TEST_P(ComputerNameTest, ReadsTheComputerFromTheConflictName)
{
    EXPECT_EQ(SharedFolder::computerOf(QString::fromUtf8(GetParam().file)), QString::fromUtf8(GetParam().computer));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ComputerNameTest,
    ::testing::Values(ComputerCase{{"Database"}, "Tallicor (Office PC's conflicted copy 2026-01-02).mdb", "Office PC"},
                      ComputerCase{{"VaultHasALongerStem"}, "Passwords (Laptop's conflicted copy 2026-01-02).enc", "Laptop"},
                      ComputerCase{{"Settings"}, "Tallicor (Kitchen's conflicted copy 2026-01-02 (1)).ini", "Kitchen"},
                      ComputerCase{{"NoParenthesis"}, "Tallicor conflicted copy.mdb", ""}),
    CaseName());

// Two .ini copies and one .mdb copy exist, yet the chooser sees only the .ini group, with the
// later-modified Laptop copy first. Keeping the current files still archives all four files, the
// current database included, and deletes every conflicted copy, the .mdb one too.
TEST_F(SharedFolderTest, TheFirstGroupWithConflictsIsListedAndEverythingArchivedAndDeleted)
{
    write(inShared(QStringLiteral("Tallicor.mdb")), "current db");
    write(inShared(QStringLiteral("Tallicor (Office's conflicted copy 2026-12-01).ini")), "office ini", earlier);
    write(inShared(QStringLiteral("Tallicor (Laptop's conflicted copy 2026-12-02).ini")), "laptop ini", later);
    write(inShared(QStringLiteral("Tallicor (Laptop's conflicted copy 2026-12-02).mdb")), "laptop db");

    std::vector<SharedFolder::Conflict> listed;
    const auto outcome = SharedFolder::resolveConflicts(shared, data, now, [&listed](const auto& conflicts, const QString&) {
        listed = conflicts;
        return std::optional<int>(-1); // the current files
    });
    EXPECT_EQ(outcome.resolution, SharedFolder::Resolution::KeptCurrent);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].computer, QStringLiteral("Laptop"));
    EXPECT_EQ(listed[0].modified, later);
    EXPECT_EQ(listed[1].computer, QStringLiteral("Office"));
    EXPECT_TRUE(outcome.problems.isEmpty()) << outcome.problems.join(u'\n').toStdString();

    // The archive folder is named from now's date and time with the time's colons replaced by
    // dashes, so 09:30:05 becomes 09-30-05.
    EXPECT_EQ(outcome.archiveFolder, QDir(shared).filePath(QStringLiteral("Dropbox Conflict Archive/2026-12-16 09-30-05")));
    EXPECT_EQ(QDir(outcome.archiveFolder).entryList(QDir::Files).size(), 4);
    EXPECT_EQ(read(QDir(outcome.archiveFolder).filePath(QStringLiteral("Tallicor (Laptop's conflicted copy 2026-12-02).mdb"))),
              QByteArray("laptop db"));
    EXPECT_TRUE(conflictNames(shared).isEmpty());
    EXPECT_EQ(read(inShared(QStringLiteral("Tallicor.mdb"))), QByteArray("current db"));
}

// The .mdb and .dat copies from one computer form a single choice. Taking it overwrites both files
// in both the shared and the data folder, and the archive keeps the versions they replaced.
TEST_F(SharedFolderTest, AChosenVersionReplacesTheDatabaseAndTheNotesTogether)
{
    write(inShared(QStringLiteral("Tallicor.mdb")), "current db");
    write(inShared(QStringLiteral("Tallicor.dat")), "current notes");
    write(inData(QStringLiteral("Tallicor.mdb")), "local db");
    write(inData(QStringLiteral("Tallicor.dat")), "local notes");
    write(inShared(QStringLiteral("Tallicor (Laptop's conflicted copy 2026-12-02).mdb")), "laptop db");
    write(inShared(QStringLiteral("Tallicor (Laptop's conflicted copy 2026-12-02).dat")), "laptop notes");

    const auto outcome = SharedFolder::resolveConflicts(shared, data, now, [](const auto& conflicts, const QString&) {
        EXPECT_EQ(conflicts.size(), 1u); // the notes copy is not a group of its own
        return std::optional<int>(0);
    });
    EXPECT_EQ(outcome.resolution, SharedFolder::Resolution::TookVersion);
    EXPECT_TRUE(outcome.problems.isEmpty()) << outcome.problems.join(u'\n').toStdString();
    for (const QString& folder : {shared, data}) {
        EXPECT_EQ(read(QDir(folder).filePath(QStringLiteral("Tallicor.mdb"))), QByteArray("laptop db")) << folder.toStdString();
        EXPECT_EQ(read(QDir(folder).filePath(QStringLiteral("Tallicor.dat"))), QByteArray("laptop notes")) << folder.toStdString();
    }
    EXPECT_TRUE(conflictNames(shared).isEmpty());
    // The replaced versions are still in the archive.
    EXPECT_EQ(read(QDir(outcome.archiveFolder).filePath(QStringLiteral("Tallicor.dat"))), QByteArray("current notes"));
}

// Scan and data folder are the same here. The chosen copy replaces only the file its name was
// conflicted from, so the vault changes and the encrypted database keeps its content.
TEST_F(SharedFolderTest, AChosenVaultCopyReplacesTheVaultNeverTheDatabase)
{
    write(inData(QStringLiteral("Tallicor.enc")), "encrypted db");
    write(inData(QStringLiteral("Passwords.enc")), "local vault");
    write(inData(QStringLiteral("Passwords (Laptop's conflicted copy 2026-12-02).enc")), "laptop vault");

    const auto outcome = SharedFolder::resolveConflicts(data, data, now, [](const auto&, const QString&) {
        return std::optional<int>(0);
    });
    EXPECT_EQ(outcome.resolution, SharedFolder::Resolution::TookVersion);
    EXPECT_EQ(read(inData(QStringLiteral("Passwords.enc"))), QByteArray("laptop vault"));
    EXPECT_EQ(read(inData(QStringLiteral("Tallicor.enc"))), QByteArray("encrypted db"));
}

// Archiving comes before the question. When a plain file occupies the archive folder's name, the
// outcome is ArchiveFailed with problems listed, and the chooser is never called. Both conflicted
// copies and the current database remain.
TEST_F(SharedFolderTest, AnArchiveThatCannotBeWrittenLeavesEveryCopyInPlace)
{
    write(inShared(QStringLiteral("Tallicor.mdb")), "current db");
    write(inShared(QStringLiteral("Tallicor (Laptop's conflicted copy 2026-12-02).mdb")), "laptop db");
    write(inShared(QStringLiteral("Tallicor (Office's conflicted copy 2026-12-03).mdb")), "office db");
    // A file where the archive folder should go.
    write(inShared(QStringLiteral("Dropbox Conflict Archive")), "in the way");

    bool asked = false;
    const auto outcome = SharedFolder::resolveConflicts(shared, data, now, [&asked](const auto&, const QString&) {
        asked = true;
        return std::optional<int>(0);
    });
    EXPECT_EQ(outcome.resolution, SharedFolder::Resolution::ArchiveFailed);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(outcome.problems.isEmpty());
    EXPECT_EQ(conflictNames(shared).size(), 2);
    EXPECT_EQ(read(inShared(QStringLiteral("Tallicor.mdb"))), QByteArray("current db"));
}

// An empty choice yields Exit and leaves the conflicted copy where it was.
TEST_F(SharedFolderTest, ClosingTheDialogOtherwiseEndsTheProgramAndDeletesNothing)
{
    write(inShared(QStringLiteral("Tallicor (Laptop's conflicted copy 2026-12-02).ini")), "laptop ini");
    const auto outcome = SharedFolder::resolveConflicts(shared, data, now, [](const auto&, const QString&) {
        return std::optional<int>();
    });
    EXPECT_EQ(outcome.resolution, SharedFolder::Resolution::Exit);
    EXPECT_EQ(conflictNames(shared).size(), 1);
}

// copyOut mirrors the database and notes and keeps their modification times. It removes the
// encrypted form from the shared folder because encryption is off, and skips the vault, which has
// no local file.
TEST_F(SharedFolderTest, CopiesOutAndInOnlyWhatChangedElsewhere)
{
    write(inData(QStringLiteral("Tallicor.mdb")), "db v1", earlier);
    write(inData(QStringLiteral("Tallicor.dat")), "notes v1", earlier);
    write(inShared(QStringLiteral("Tallicor.enc")), "stale encrypted form");

    EXPECT_TRUE(SharedFolder::copyOut(config).isEmpty());
    EXPECT_EQ(read(inShared(QStringLiteral("Tallicor.mdb"))), QByteArray("db v1"));
    EXPECT_EQ(read(inShared(QStringLiteral("Tallicor.dat"))), QByteArray("notes v1"));
    EXPECT_FALSE(QFileInfo::exists(inShared(QStringLiteral("Tallicor.enc"))));
    EXPECT_EQ(QFileInfo(inShared(QStringLiteral("Tallicor.mdb"))).lastModified(), earlier);
    EXPECT_FALSE(QFileInfo::exists(inShared(QStringLiteral("Passwords.enc")))); // a missing source is skipped

    // This computer works on; the shared copy is still the one it wrote: nothing comes back.
    write(inData(QStringLiteral("Tallicor.mdb")), "db v2 local", later);
    // The local database now has a time a day before earlier, older than the shared copy, yet
    // copyIn takes nothing and reports nothing. A shared file that is merely newer than the local
    // one is not enough to be copied in.
    write(inData(QStringLiteral("Tallicor.mdb")), "db v2 local", earlier.addDays(-1));
    EXPECT_TRUE(SharedFolder::copyIn(config).isEmpty());
    EXPECT_EQ(read(inData(QStringLiteral("Tallicor.mdb"))), QByteArray("db v2 local"));

    // Another computer wrote the notes: they come in.
    write(inShared(QStringLiteral("Tallicor.dat")), "notes from laptop", later);
    // The shared notes now carry the later time, past what copyOut wrote, so copyIn replaces the
    // local notes.
    EXPECT_TRUE(SharedFolder::copyIn(config).isEmpty());
    EXPECT_EQ(read(inData(QStringLiteral("Tallicor.dat"))), QByteArray("notes from laptop"));
    // No file with the .copying suffix may remain in the data folder once copyIn returns.
    EXPECT_TRUE(QDir(data).entryList({QStringLiteral("*.copying")}, QDir::Files).isEmpty());
}

// A shared file older than the local one is refused with one problem that calls the local file
// newer. Once the shared copy gets a time a day after the local one, it comes in without a
// problem.
TEST_F(SharedFolderTest, CopyInNeverReplacesANewerLocalFile)
{
    write(inShared(QStringLiteral("Tallicor.mdb")), "shared db", earlier);
    write(inData(QStringLiteral("Tallicor.mdb")), "newer local db", later);
    const QStringList problems = SharedFolder::copyIn(config);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("newer"))) << problems[0].toStdString();
    EXPECT_EQ(read(inData(QStringLiteral("Tallicor.mdb"))), QByteArray("newer local db"));

    write(inShared(QStringLiteral("Tallicor.mdb")), "newest shared db", later.addDays(1));
    EXPECT_TRUE(SharedFolder::copyIn(config).isEmpty());
    EXPECT_EQ(read(inData(QStringLiteral("Tallicor.mdb"))), QByteArray("newest shared db"));
}

// With encryption on, only the .enc file goes to the shared folder, and the plain database already
// there is removed.
TEST_F(SharedFolderTest, WithEncryptionOnlyTheEncryptedFormTravels)
{
    config.useEncryption = true;
    write(inData(QStringLiteral("Tallicor.enc")), "sealed", earlier);
    write(inData(QStringLiteral("Tallicor.mdb")), "plain", earlier);
    write(inShared(QStringLiteral("Tallicor.mdb")), "old plain");
    EXPECT_TRUE(SharedFolder::copyOut(config).isEmpty());
    EXPECT_EQ(read(inShared(QStringLiteral("Tallicor.enc"))), QByteArray("sealed"));
    EXPECT_FALSE(QFileInfo::exists(inShared(QStringLiteral("Tallicor.mdb"))));
}

// The shared notes are a link to a file outside both folders with a newer time, so a plain time
// comparison would bring it in. Instead copyIn reports one problem naming the link and keeps the
// local notes.
TEST_F(SharedFolderTest, SymbolicLinksInTheSharedFolderAreRefused)
{
    const QString elsewhere = dir.file(QStringLiteral("elsewhere.dat"));
    write(elsewhere, "not the notes", later);
    ASSERT_TRUE(QFile::link(elsewhere, inShared(QStringLiteral("Tallicor.dat"))));
    write(inData(QStringLiteral("Tallicor.dat")), "local notes", earlier);
    const QStringList in = SharedFolder::copyIn(config);
    ASSERT_EQ(in.size(), 1);
    EXPECT_TRUE(in[0].contains(QStringLiteral("symbolic link")));
    EXPECT_EQ(read(inData(QStringLiteral("Tallicor.dat"))), QByteArray("local notes"));

    // Nor is a link written through at close.
    const QStringList out = SharedFolder::copyOut(config);
    // The single problem is for the notes, since there is no local database to copy, and the
    // link's target keeps its content.
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(read(elsewhere), QByteArray("not the notes"));
}

// The shared database is newer than the local one, yet while a conflict is present startUp copies
// nothing in after the chooser keeps the current files. The first call archived and deleted the
// conflicted copy, so the second call finds none and copies the newer shared database in.
TEST_F(SharedFolderTest, StartUpCopiesInOnlyWithoutConflicts)
{
    write(inShared(QStringLiteral("Tallicor.mdb")), "shared db", later);
    write(inData(QStringLiteral("Tallicor.mdb")), "local db", earlier);
    write(inShared(QStringLiteral("Tallicor (Laptop's conflicted copy 2026-12-02).mdb")), "laptop db");
    const auto withConflict = SharedFolder::startUp(config, now, [](const auto&, const QString&) { return std::optional<int>(-1); });
    EXPECT_EQ(withConflict.conflicts.resolution, SharedFolder::Resolution::KeptCurrent);
    EXPECT_EQ(read(inData(QStringLiteral("Tallicor.mdb"))), QByteArray("local db"));

    const auto clean = SharedFolder::startUp(config, now, [](const auto&, const QString&) { return std::optional<int>(-1); });
    EXPECT_EQ(clean.conflicts.resolution, SharedFolder::Resolution::NoConflict);
    EXPECT_EQ(read(inData(QStringLiteral("Tallicor.mdb"))), QByteArray("shared db"));
}

} // namespace
