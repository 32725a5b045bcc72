/*
 * Tests loading and saving Settings through IniFile. Loading applies first-run defaults, corrects
 * unknown values, and derives dependent fields: copied rounding codes, service and update
 * addresses, a replacement GUID, the shared-folder path and a colour. The loader also sets
 * process-wide state, and may create a folder on disk. Saving must write the file as CRLF
 * Windows-1252 text, keep keys it does not own, and round-trip every ReadWrite binding. The
 * fixture points every profile path into a fresh temporary folder, so only files a test writes
 * itself are found.
 */
#include "shell/IniFile.h"
#include "shell/NumberFormats.h"
#include "shell/Rounding.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsTable.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

using K = SettingsKeys;

class SettingsTest : public ::testing::Test
{
protected:
    // Folder detection reads info files under these two paths; pointing them into the temp folder
    // keeps it from seeing the real profile.
    void SetUp() override
    {
        paths.appDataPath = tmp.path() + QStringLiteral("/appdata");
        paths.userProfilePath = tmp.path() + QStringLiteral("/profile");
    }

    QString file(const QString& name) const { return tmp.file(name); }

    // ASSERT_TRUE is allowed here only because the function returns void; a failed open ends the
    // helper and marks the test failed.
    static void put(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // A missing or unreadable file yields empty bytes rather than an error.
    static QByteArray contentOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Parses the INI text in memory, so no file is written; firstRun selects the first-run
    // defaults for keys the text does not hold.
    Settings loaded(const QByteArray& ini, bool firstRun = false) const
    {
        IniFile file;
        file.loadFromBytes(ini);
        Settings s;
        s.load(file, firstRun, paths);
        return s;
    }

    TempDir tmp;
    AppPaths paths;
};

// A missing file still loads successfully. accountGroups and firstRounding take different values
// on a first run than on later runs, and stored keys override both.
TEST_F(SettingsTest, MissingFileGivesDefaultsAndTheFirstRunDefaults)
{
    Settings first;
    EXPECT_TRUE(first.load(file(QStringLiteral("Tallicor.ini")), true, paths));
    EXPECT_FALSE(first.accountGroups);
    EXPECT_TRUE(first.firstRounding);
    EXPECT_EQ(first.initFrame, 13);
    EXPECT_EQ(first.roundAmounts, 2);
    EXPECT_EQ(first.theme, QStringLiteral("Vienna (internal)"));
    EXPECT_DOUBLE_EQ(first.statementAmountThreshold, 2.5);
    EXPECT_FALSE(first.lastSynchronizationTitlesFromServer.isValid());
    EXPECT_EQ(first.checkUpdatesCount, 1);
    EXPECT_TRUE(first.dropboxFolder.isEmpty());

    const Settings later = loaded("");
    EXPECT_TRUE(later.accountGroups);
    EXPECT_FALSE(later.firstRounding);
    // Stored values win over the first-run defaults.
    const Settings stored = loaded("[Interface]\r\nAccount Groups=1\r\nFirst Rounding=0\r\n", true);
    EXPECT_TRUE(stored.accountGroups);
    EXPECT_FALSE(stored.firstRounding);
}

TEST_F(SettingsTest, InitFrameOfTheEmptySectionOpensTransactions)
{
    // 99 is not accepted and becomes 8, while 16 is kept as stored.
    EXPECT_EQ(loaded("[General]\r\nInit Frame=99\r\n").initFrame, 8);
    EXPECT_EQ(loaded("[General]\r\nInit Frame=16\r\n").initFrame, 16);
}

// The Net and Savings codes are always copied from Round Amounts and Round Ratios; their own
// stored keys are read past.
TEST_F(SettingsTest, NetAndSavingsRoundingCopyTheMainSettingsAndIgnoreTheirKeys)
{
    const Settings s = loaded("[General]\r\nRound Amounts=1\r\nRound Ratios=0\r\n"
                              "Round Amounts Net=3\r\nRound Amounts Savings=3\r\n"
                              "Round Ratios Net=2\r\nRound Ratios Savings=2\r\n");
    EXPECT_EQ(s.roundAmountsNet, 1);
    EXPECT_EQ(s.roundAmountsSavings, 1);
    EXPECT_EQ(s.roundRatiosNet, 0);
    EXPECT_EQ(s.roundRatiosSavings, 0);
}

TEST_F(SettingsTest, ExtraGroupShowsWithNotesOrPasswords)
{
    EXPECT_FALSE(loaded("[General]\r\nShow Notes=0\r\n[Passwords]\r\nShow Passwords=0\r\n").extraGroupVisible);
    EXPECT_TRUE(loaded("[General]\r\nShow Notes=0\r\n[Passwords]\r\nShow Passwords=1\r\n").extraGroupVisible);
    EXPECT_TRUE(loaded("[General]\r\nShow Notes=1\r\n[Passwords]\r\nShow Passwords=0\r\n").extraGroupVisible);
}

// AutoRecalc belongs to a process-wide singleton, so it is cleared first to prove that load sets
// it; the value also persists into later tests.
TEST_F(SettingsTest, AutomaticRecalculationIsOnAfterEveryLoad)
{
    ProcessState::instance().AutoRecalc = false;
    loaded("");
    EXPECT_TRUE(ProcessState::instance().AutoRecalc);
}

// Only the exact placeholder "12345678" is replaced with a new upper-case 8-4-4-4-12 hex GUID; a
// value one digit longer is kept, as is any other text. The replacement is what save() writes.
TEST_F(SettingsTest, PlaceholderGuidIsReplacedAndTheNewOneSaved)
{
    const Settings placeholder = loaded("[Synchronization]\r\nApplication GUID=12345678\r\n");
    const QRegularExpression guid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(guid.match(placeholder.applicationGuid).hasMatch()) << placeholder.applicationGuid.toStdString();
    EXPECT_NE(loaded("").applicationGuid, placeholder.applicationGuid); // a fresh one each time

    IniFile out;
    placeholder.save(out);
    EXPECT_EQ(out.readString(QLatin1String(K::SectionSynchronization), QLatin1String(K::ApplicationGuid)),
              placeholder.applicationGuid);

    EXPECT_EQ(loaded("[Synchronization]\r\nApplication GUID=my-own-id\r\n").applicationGuid, QStringLiteral("my-own-id"));
    EXPECT_EQ(loaded("[Synchronization]\r\nApplication GUID=123456789\r\n").applicationGuid,
              QStringLiteral("123456789"));
}

// The host's trailing slash and the folder's leading slash join into a single slash, and fixed
// account paths are appended to that base.
TEST_F(SettingsTest, AccountServiceAddressesAreBuiltFromHostAndFolder)
{
    const Settings s = loaded("[Synchronization]\r\nSync Host=https://sync.example.org/\r\n"
                              "Synchronization Folder=/svc/\r\n");
    EXPECT_EQ(s.accountChangePasswordUrl, QStringLiteral("https://sync.example.org/svc/account/change-password.php"));
    EXPECT_EQ(s.accountRegisterUrl, QStringLiteral("https://sync.example.org/svc/account/register.php"));
    EXPECT_EQ(s.accountRestorePasswordUrl, QStringLiteral("https://sync.example.org/svc/account/restore-password.php"));

    const Settings defaults = loaded("");
    EXPECT_TRUE(defaults.accountRegisterUrl.startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(defaults.accountRegisterUrl.endsWith(QStringLiteral("/tallicor-sync-service/account/register.php")));
}

TEST_F(SettingsTest, UpdateAddressesDefaultToTheUpdateHost)
{
    const Settings s = loaded("[Update]\r\nUpdate Host=https://updates.example.org\r\n"
                              "Update Sql Path=https://mirror.example.org/u.sql\r\n");
    EXPECT_EQ(s.updateIniPath, QStringLiteral("https://updates.example.org/update/update.ini"));
    EXPECT_EQ(s.updateInstallerPath, QStringLiteral("https://updates.example.org/download.php?install=7"));
    EXPECT_EQ(s.updateSqlPath, QStringLiteral("https://mirror.example.org/u.sql"));
    EXPECT_TRUE(loaded("").updateIniPath.startsWith(QStringLiteral("https://")));
}

// The save writes no update keys that were derived from the host. That lets the next load rebuild
// them from whatever host is stored then; a path that was set explicitly is kept.
TEST_F(SettingsTest, ALaterChangeOfTheUpdateHostMovesTheAddressesThatWereNotSetByHand)
{
    const QString path = file(QStringLiteral("Tallicor.ini"));
    put(path, "[Update]\r\nUpdate Host=https://old.example.org\r\nUpdate Sql Path=https://mirror.example.org/u.sql\r\n");
    Settings s;
    ASSERT_TRUE(s.load(path, false, paths));
    ASSERT_TRUE(s.save(path));
    {
        IniFile saved;
        ASSERT_TRUE(saved.load(path));
        EXPECT_FALSE(saved.hasKey(QStringLiteral("Update"), QStringLiteral("Update Ini Path")));
        EXPECT_FALSE(saved.hasKey(QStringLiteral("Update"), QStringLiteral("Update Installer Path")));
        // The host changes by hand between two runs.
        saved.writeString(QStringLiteral("Update"), QStringLiteral("Update Host"), QStringLiteral("https://new.example.org"));
        ASSERT_TRUE(saved.save(path));
    }
    Settings next;
    ASSERT_TRUE(next.load(path, false, paths));
    EXPECT_EQ(next.updateIniPath, QStringLiteral("https://new.example.org/update/update.ini"));
    EXPECT_EQ(next.updateInstallerPath, QStringLiteral("https://new.example.org/download.php?install=7"));
    EXPECT_EQ(next.updateSqlPath, QStringLiteral("https://mirror.example.org/u.sql")) << "set by hand, kept";
}

// Each load adds one to the stored count, with 10 becoming 11. A stored 11, an empty value, 0 and
// 500 all restart at 1.
TEST_F(SettingsTest, CheckUpdatesCountCyclesFromOneToEleven)
{
    const std::pair<const char*, int> cases[] = {{"", 1}, {"0", 1}, {"8", 9}, {"10", 11}, {"11", 1}, {"500", 1}};
    for (const auto& [stored, expected] : cases) {
        const QByteArray ini = QByteArray("[Interface]\r\nCheck Updates Count=") + stored + "\r\n";
        EXPECT_EQ(loaded(ini).checkUpdatesCount, expected) << stored;
    }
}

// The folder is the "path" under "personal" in the info file plus a fixed subfolder, and the
// application-data file wins over the profile's. A stored folder skips detection. Broken JSON, a
// non-string path, a relative path, or a top level that is not an object all give an empty result.
TEST_F(SettingsTest, DropboxFolderIsDetected)
{
    const QString shared = tmp.path() + QStringLiteral("/Dropbox (Personal)");
    const QString otherShared = tmp.path() + QStringLiteral("/OtherBox");
    const QString profileInfo = paths.userProfilePath + QStringLiteral("/Local Settings/Application Data/Dropbox/info.json");
    const QString appDataInfo = paths.appDataPath + QStringLiteral("/Dropbox/info.json");

    // Only the profile's file exists.
    put(profileInfo, QStringLiteral(R"({"personal": {"path": "%1", "host": 42}})").arg(otherShared).toUtf8());
    EXPECT_EQ(loaded("").dropboxFolder, otherShared + QStringLiteral("/Tallicor"));

    // The application-data file comes first.
    put(appDataInfo, QStringLiteral(R"({"personal": {"path": "%1", "host": 123}})").arg(shared).toUtf8());
    EXPECT_EQ(loaded("").dropboxFolder, shared + QStringLiteral("/Tallicor"));

    // A stored folder is kept; a broken info file gives nothing.
    const QString mine = tmp.path() + QStringLiteral("/mine/deep/Tallicor");
    EXPECT_EQ(loaded(QStringLiteral("[Synchronization]\r\nDropbox Folder=%1\r\n").arg(mine).toUtf8()).dropboxFolder,
              mine);
    for (const QByteArray& broken : {QByteArray("{not json"), QByteArray(R"({"personal": {"path": 7}})"),
                                    QByteArray(R"({"personal": {"path": "relative/box"}})"), QByteArray("[]")}) {
        put(appDataInfo, broken);
        EXPECT_TRUE(loaded("").dropboxFolder.isEmpty()) << broken.toStdString();
    }
}

// A folder is created only while sync is enabled, its path is absolute, and the path is neither
// inside the data folder nor an ancestor of it.
TEST_F(SettingsTest, DropboxFolderIsCreatedOnlyWhileInUseAndOnlyOutsideTheDataFolder)
{
    paths.dataFolder = tmp.path() + QStringLiteral("/program/user/");
    struct Case
    {
        const char* name;
        bool enabled;
        QString folder;
        bool created;
    };
    const Case cases[] = {
        {"switched off", false, tmp.path() + QStringLiteral("/off/Tallicor"), false},
        {"in use", true, tmp.path() + QStringLiteral("/box/deep/Tallicor"), true},
        {"relative path", true, QStringLiteral("relative-box/Tallicor"), false},
        {"inside the data folder", true, paths.dataFolder + QStringLiteral("shared/Tallicor"), false},
        {"the data folder's parent", true, tmp.path() + QStringLiteral("/program"), false},
    };
    for (const Case& c : cases) {
        const QByteArray ini = QStringLiteral("[Synchronization]\r\nEnable Dropbox Sync=%1\r\nDropbox Folder=%2\r\n")
                                   .arg(c.enabled ? 1 : 0)
                                   .arg(c.folder)
                                   .toUtf8();
        const Settings s = loaded(ini);
        EXPECT_EQ(s.dropboxFolder, c.folder) << c.name << ": the value is kept either way";
        // A relative folder would be resolved against the working directory, so that is where the
        // check looks.
        const QString onDisk = QDir::isAbsolutePath(c.folder) ? c.folder : QDir::current().filePath(c.folder);
        EXPECT_EQ(QFileInfo(onDisk).isDir(), c.created) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("relative-box"))));
}

// The unknown codes 7, -1 and 4 fall back to the default-constructed values, and the Savings copy
// takes the corrected main value. The default Main display has no cents and rounds 12.5 to 10, as
// code 2 does in the rounding table; the default Loans display has cents and rounds 2.675 to 2.67,
// as code 0 does.
TEST_F(SettingsTest, AnUnknownRoundingCodeIsTheDefaultForDisplayAndRounding)
{
    const Settings s = loaded("[General]\r\nRound Amounts=7\r\nRound Ratios=-1\r\nRound Amounts Mortgage=4\r\n"
                              "Round Amounts Investments=3\r\n");
    const Settings defaults;
    EXPECT_EQ(s.roundAmounts, defaults.roundAmounts);
    EXPECT_EQ(s.roundRatios, defaults.roundRatios);
    EXPECT_EQ(s.roundAmountsMortgage, defaults.roundAmountsMortgage);
    EXPECT_EQ(s.roundAmountsInvestments, 3) << "a known code stays";
    EXPECT_EQ(s.roundAmountsSavings, defaults.roundAmounts) << "the copies take the corrected value";
    // Display and rounding agree: whole fives shown without cents.
    EXPECT_EQ(NumberFormats::forGroup(NumberFormats::Group::Main, s).amountDisplay, QStringLiteral("#,###;-#,###"));
    EXPECT_EQ(Rounding::amount(12.5, s.roundAmounts), 10.0);
    EXPECT_EQ(NumberFormats::forGroup(NumberFormats::Group::Loans, s).amountDisplay,
              QStringLiteral("#,###.00;-#,###.00"));
    EXPECT_EQ(Rounding::amount(2.675, s.roundAmountsMortgage), 2.67);
}

// In these cases 0x10FFFF falls to 0x00FFFF and 0x330000 to zero: the top byte stops at zero, and
// the two lower bytes never change.
TEST_F(SettingsTest, SavingsGroupColourLowersBlueWithoutBorrowing)
{
    EXPECT_EQ(loaded("").savingsGroupColor, 0x99FFFF);
    EXPECT_EQ(loaded("[Interface]\r\nSavings Color=1114111\r\n").savingsGroupColor, 0x00FFFF); // 0x10FFFF
    EXPECT_EQ(Settings::savingsGroupColorOf(0x330000), 0x000000);
    EXPECT_EQ(Settings::savingsGroupColorOf(0x0000FF), 0x0000FF); // green and red untouched
}

// Section and key names match without regard to case, and the stored keys keep their historic
// spellings, including "projets" and the doubled "&&". Bytes 0xE9 and 0x80 read as é and € under
// Windows-1252.
TEST_F(SettingsTest, ReadsAWindowsFileWithTheHistoricSpellings)
{
    const Settings s = loaded("[GENERAL]\r\n"
                              "show special projets balance=1\r\n"
                              "Statement Amount Threshold=7.75\r\n"
                              "[Interface]\r\n"
                              "Show Lending && Owing records=0\r\n"
                              "Theme=Caf\xE9 \x80\r\n"
                              "[Confirmations]\r\nExit=1\r\nDelete=0\r\n"
                              "[Custom Items]\r\nCustom Account Character 1=R\xE9serve\r\n");
    EXPECT_TRUE(s.showSpecialProjectsBalance);
    EXPECT_FALSE(s.showLendingAndOwingRecords);
    EXPECT_EQ(s.theme, QString::fromUtf16(u"Caf\u00E9 \u20AC"));
    EXPECT_TRUE(s.confirmExit);
    EXPECT_FALSE(s.confirmDelete);
    EXPECT_EQ(s.customAccountCharacter1, QString::fromUtf16(u"R\u00E9serve"));
}

// Gives every stored setting a value unlike its default.
void changeEverything(Settings& s)
{
    // The binding's position n is folded into each new value, so no two settings of the same type
    // end up equal and a swapped key would fail the comparison.
    int n = 0;
    for (const auto& binding : SettingsTable::bindings()) {
        ++n;
        // Each binding holds a pointer-to-member in a variant; the generic lambda receives the
        // concrete pointer type and chooses the change for that field type at compile time.
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(s.*member)>;
                if constexpr (std::is_same_v<T, bool>)
                    s.*member = !(s.*member);
                else if constexpr (std::is_same_v<T, int>)
                    s.*member += 100 + n;
                else if constexpr (std::is_same_v<T, double>)
                    s.*member += 0.125 * n;
                else if constexpr (std::is_same_v<T, QString>)
                    s.*member = QStringLiteral("Valu\u00E9 %1 \u20AC").arg(n);
                else
                    s.*member = QDateTime(QDate(2023, 2, 28), QTime(23, 59, 58));
            },
            binding.member);
    }
}

TEST_F(SettingsTest, SaveThenLoadGivesTheSameValues)
{
    Settings saved;
    changeEverything(saved);
    // Rounding codes stay among the known ones (an unknown one reads as the default).
    saved.roundAmounts = 3;
    saved.roundRatios = 0;
    saved.roundAmountsMortgage = 2;
    saved.roundRatiosMortgage = 1;
    saved.roundAmountsInvestments = 0;
    saved.roundRatiosInvestments = 2;
    saved.initFrame = 16;
    saved.checkUpdatesCount = 4;
    // An absolute folder under the temp directory keeps the load from creating anything outside
    // it.
    saved.dropboxFolder = tmp.path() + QStringLiteral("/box/Tallicor");
    const QString path = file(QStringLiteral("Tallicor.ini"));
    ASSERT_TRUE(saved.save(path));

    const QByteArray bytes = contentOf(path);
    // Every line feed in the saved bytes must belong to a CRLF pair.
    EXPECT_FALSE(bytes.contains('\n') && bytes.count("\r\n") != bytes.count('\n')) << "bare line feeds";
    EXPECT_TRUE(bytes.contains("Valu\xE9")) << "not Windows-1252";
    EXPECT_TRUE(bytes.contains("Round Amounts Savings=")); // the copies are written

    Settings back;
    ASSERT_TRUE(back.load(path, true, paths));
    // Loading always advances the count by one, so the next line realigns it before the
    // field-by-field comparison.
    EXPECT_EQ(back.checkUpdatesCount, 5);
    back.checkUpdatesCount = saved.checkUpdatesCount;
    for (const auto& binding : SettingsTable::bindings()) {
        // Only ReadWrite bindings are compared; derived fields are checked separately below
        // against the values they come from.
        if (binding.use != SettingsTable::ReadWrite)
            continue;
        std::visit([&](auto member) { EXPECT_EQ(back.*member, saved.*member) << binding.key; }, binding.member);
    }
    EXPECT_EQ(back.roundAmountsSavings, saved.roundAmounts);
    EXPECT_EQ(back.roundRatiosNet, saved.roundRatios);
    EXPECT_EQ(back.savingsGroupColor, Settings::savingsGroupColorOf(saved.savingsColor));
}

// Keys the settings do not own must survive a save, including sections another writer added after
// the load. This shows that save merges into the file's current contents, and it keeps General as
// the first section.
TEST_F(SettingsTest, SaveKeepsUnknownKeysAndSectionsAndDebuggingAsFound)
{
    const QString path = file(QStringLiteral("Tallicor.ini"));
    put(path, "[General]\r\nDebugging=1\r\nFuture Option=keep me\r\nRound Amounts=1\r\n"
              "[grTransactions]\r\nColumn Widths=10,20,30\r\n");
    Settings s;
    ASSERT_TRUE(s.load(path, false, paths));
    EXPECT_TRUE(s.debugging);
    EXPECT_EQ(s.roundAmounts, 1);

    // Grid layouts written by other code after the settings were read survive as well.
    IniFile other;
    ASSERT_TRUE(other.load(path));
    other.writeString(QStringLiteral("grBudget"), QStringLiteral("Column Widths"), QStringLiteral("5,6"));
    ASSERT_TRUE(other.save(path));

    s.roundAmounts = 3;
    ASSERT_TRUE(s.save(path));
    IniFile result;
    ASSERT_TRUE(result.load(path));
    EXPECT_EQ(result.readString(QStringLiteral("General"), QStringLiteral("Debugging")), QStringLiteral("1"));
    EXPECT_EQ(result.readString(QStringLiteral("General"), QStringLiteral("Future Option")), QStringLiteral("keep me"));
    EXPECT_EQ(result.readString(QStringLiteral("grTransactions"), QStringLiteral("Column Widths")),
              QStringLiteral("10,20,30"));
    EXPECT_EQ(result.readString(QStringLiteral("grBudget"), QStringLiteral("Column Widths")), QStringLiteral("5,6"));
    EXPECT_EQ(result.readInteger(QStringLiteral("General"), QStringLiteral("Round Amounts"), 0), 3);
    EXPECT_EQ(result.sections().first(), QStringLiteral("General"));
}

TEST_F(SettingsTest, SaveLeavesAFileItCannotReadUntouched)
{
    const QString path = file(QStringLiteral("Tallicor.ini"));
    // A 9 MiB file of comment lines; save() must fail with a message and leave every byte of the
    // file in place.
    const QByteArray huge = QByteArray("[General]\r\n") + QByteArray(9 * 1024 * 1024, ';');
    put(path, huge);
    Settings s;
    QString error;
    EXPECT_FALSE(s.save(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contentOf(path).size(), huge.size());
}

} // namespace
