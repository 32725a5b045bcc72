/*
 * Runs SyncCommand::runCycle, one synchronisation cycle driven by an INI settings file, against
 * the fixture's service and database. The tests check its exit code, what it prints and what it
 * writes back into the file.
 */
#include "SyncServiceFixture.h"
#include "shell/IniFile.h"
#include "shell/Settings.h"
#include "sync/DigestProtection.h"
#include "sync/SyncCommand.h"
#include "sync/SyncDigest.h"

namespace {

class SyncCommandTest : public SyncServiceFixture
{
protected:
    // Settings is process-wide; saving it here and restoring it in TearDown keeps a cycle's
    // changes from reaching later tests.
    void SetUp() override
    {
        SyncServiceFixture::SetUp();
        saved = Settings::instance();
        settingsFile = dir.file(QStringLiteral("Tallicor.ini"));
    }
    void TearDown() override
    {
        Settings::instance() = saved;
        SyncServiceFixture::TearDown();
    }
    // The password is stored as the sealed digest, or left empty when none is given. The Grid
    // Layout Register entry has nothing to do with synchronisation and is there to show the
    // command keeps other sections intact.
    void writeSettings(const QString& email, const QString& password)
    {
        IniFile ini;
        ini.writeString(QStringLiteral("Synchronization"), QStringLiteral("Sync Host"), QStringLiteral("http://127.0.0.1:%1").arg(port));
        ini.writeString(QStringLiteral("Synchronization"), QStringLiteral("Email"), email);
        ini.writeString(QStringLiteral("Synchronization"), QStringLiteral("Password"),
                        password.isEmpty() ? QString() : DigestProtection(keys()).seal(*SyncDigest::of(password)));
        ini.writeString(QStringLiteral("Grid Layout Register"), QStringLiteral("Widths"), QStringLiteral("1,2,3"));
        ASSERT_TRUE(ini.save(settingsFile));
    }
    int runCommand()
    {
        // The fixture's work is committed first, so the command, given only the database path,
        // sees what the test added.
        commit();
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        return SyncCommand::runCycle(settingsFile, path, outStream, errStream, keys());
    }
    QString keys() const { return dir.file(QStringLiteral("keys")); }

    Settings saved;
    QString settingsFile;
    QString out;
    QString err;
};

TEST_F(SyncCommandTest, RunsOneCycleAndWritesTheOutcomeIntoTheSettingsFile)
{
    const int bank = addAccount(QStringLiteral("1"), QStringLiteral("Checking"));
    service->queueTransaction(Email.toStdString(), SyncService::json{{"TRTYPE", "EXPENSE"}, {"TRDATE", "2026-03-01T00:00:00"},
                                                                     {"TRAA", 8}, {"TRACID", std::to_string(bank)}});
    writeSettings(Email, Password);
    EXPECT_EQ(runCommand(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Status: Online"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("transactions received: 1"))) << out.toStdString();

    IniFile ini;
    ASSERT_TRUE(ini.load(settingsFile));
    EXPECT_FALSE(ini.readString(QStringLiteral("Synchronization"), QStringLiteral("Last Synchronization")).isEmpty());
    // The GUID is checked by length only: 36 is the length of a UUID written as 32 hex digits and
    // four hyphens.
    EXPECT_EQ(ini.readString(QStringLiteral("Synchronization"), QStringLiteral("Application GUID")).size(), 36);
    // The password entry is still sealed after the command has written its results.
    EXPECT_TRUE(DigestProtection::isSealed(ini.readString(QStringLiteral("Synchronization"), QStringLiteral("Password"))));
    EXPECT_EQ(ini.readString(QStringLiteral("Grid Layout Register"), QStringLiteral("Widths")), QStringLiteral("1,2,3"));
}

TEST_F(SyncCommandTest, RefusesToRunSignedOutOrWithoutADatabase)
{
    writeSettings({}, {});
    EXPECT_EQ(runCommand(), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Not signed in"))) << err.toStdString();
    EXPECT_EQ(service->uploadCalls(), 0);

    writeSettings(Email, Password);
    err.clear();
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // runCycle is called directly because runCommand always passes the fixture's database path.
    EXPECT_EQ(SyncCommand::runCycle(settingsFile, dir.file(QStringLiteral("missing.mdb")), outStream, errStream, keys()), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Database file not found"))) << err.toStdString();
}

} // namespace
