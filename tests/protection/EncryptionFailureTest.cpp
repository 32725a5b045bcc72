// Encryption and decryption that fail half-way (a full disk, a folder that is not there) leave
// every file as it was, and the database at rest logic keeps the newer of two databases.
#include "ProtectionTestFiles.h"
#include "TempDir.h"
#include "protection/DatabaseAtRest.h"
#include "protection/EncryptedFile.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <utime.h>

namespace {

using ProtectionTestFiles::noise;
using ProtectionTestFiles::read;
using ProtectionTestFiles::write;

// Wraps SecretBytes::fromPassword so each test can pass a literal. Files encrypted with
// password("pw") are later opened with a second password("pw"), so the same text must give the
// same key each time.
SecretBytes password(const char* text)
{
    return SecretBytes::fromPassword(QString::fromUtf8(text));
}

// A full disk for this process: writes past the limit fail with EFBIG instead of killing it.
class FileSizeLimit
{
public:
    // The hard limit is copied unchanged and only the soft limit is lowered, so the destructor can
    // raise it again. The old limit and the old SIGXFSZ handler are saved first so both can be
    // restored exactly.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Each test creates this object inside its own block, so only the call under test runs with
    // the lowered limit. The reads and checks after the block run with the normal limit again.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// Lists hidden files too, so a leftover temporary file with a dot name would still show up.
// Directories are left out. Names come back sorted, which is why every expected list in these
// tests is written in name order.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The file is opened first because setFileTime works on an open file. ASSERT_TRUE inside a void
// helper returns only from this helper, not from the calling test.
void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// dir must be declared before files, because the initializer of files calls dir.file() and members
// are built in declaration order.
struct Folder
{
    TempDir dir;
    ProtectedFiles files{dir.file("Tallicor.mdb"), dir.file("Tallicor.enc"), dir.file("Passwords.xml"),
                         dir.file("Passwords.enc")};
};

// The older encrypted copy comes from 4000 bytes. The new database is 100000 bytes, and the
// 50000-byte limit sits between the two sizes, so the new encryption cannot finish. Afterwards
// there must be one message, the plain database unchanged, the old encrypted file byte for byte
// the same, and no extra file.
TEST(EncryptionFailure, FullDiskLeavesPlainDatabaseAndOlderEncryptedFile)
{
    Folder folder;
    const QByteArray older = noise(4000, 1);
    write(folder.files.database, older);
    ASSERT_TRUE(EncryptedFile::encryptFile(folder.files.database, folder.files.encrypted, password("pw")).ok());
    const QByteArray olderEncrypted = read(folder.files.encrypted);
    const QByteArray database = noise(100000, 2);
    write(folder.files.database, database);

    QStringList messages;
    {
        FileSizeLimit full(50000);
        // The braces pass useEncryption and databaseClosed, the same pair that DatabaseAtRestClose
        // builds from its CloseCase fields.
        messages = DatabaseAtRest::bringToRest(folder.files, {true, true}, password("pw"));
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("stays unencrypted"))) << messages[0].toStdString();
    EXPECT_EQ(read(folder.files.database), database);
    EXPECT_EQ(read(folder.files.encrypted), olderEncrypted);
    // Compares the whole folder listing, so a partly written output under any name would make the
    // lists differ.
    EXPECT_EQ(filesIn(folder.dir.path()), QStringList({"Tallicor.enc", "Tallicor.mdb"})) << "no temporary file is left";

    // The next start keeps the newer plain database and sets the stale encrypted one aside.
    EXPECT_EQ(DatabaseAtRest::examine(folder.files), DatabaseAtRest::StartCase::PlainIsNewer);
    // The date given to unlock shows up in the name of the set-aside file, as the read on the next
    // lines expects.
    const DatabaseAtRest::UnlockResult started =
        DatabaseAtRest::unlock(folder.files, password("pw"), QDate(2026, 12, 16));
    ASSERT_TRUE(started.ok()) << started.crypto.message.toStdString();
    EXPECT_EQ(read(folder.files.database), database);
    EXPECT_EQ(read(folder.dir.file("Tallicor (set aside 2026-12-16).enc")), olderEncrypted);
    ASSERT_EQ(started.notices.size(), 1);
}

// A regular file named "not-a-folder" stands where a directory should be, so the output cannot be
// opened. The input is checked against noise(3000, 3) made again from the same seed, not against a
// saved copy.
TEST(EncryptionFailure, OutputFolderThatCannotHoldFilesLeavesInputAlone)
{
    TempDir dir;
    write(dir.file("Tallicor.mdb"), noise(3000, 3));
    write(dir.file("not-a-folder"), "a file where a folder should be");
    const CryptoResult encrypted = EncryptedFile::encryptFile(dir.file("Tallicor.mdb"),
                                                              dir.file("not-a-folder/Tallicor.enc"), password("pw"));
    EXPECT_EQ(encrypted.status, CryptoResult::Status::OutputUnwritable);
    EXPECT_TRUE(encrypted.message.startsWith(QStringLiteral("Unable to open the output file")));
    EXPECT_EQ(read(dir.file("Tallicor.mdb")), noise(3000, 3));

    ASSERT_TRUE(EncryptedFile::encryptFile(dir.file("Tallicor.mdb"), dir.file("Tallicor.enc"), password("pw")).ok());
    // Decrypting into a folder that does not exist must also fail. The listing shows that nothing
    // was created, not even the "missing" folder.
    const CryptoResult decrypted =
        EncryptedFile::decryptFile(dir.file("Tallicor.enc"), dir.file("missing/Tallicor.mdb"), password("pw"));
    EXPECT_EQ(decrypted.status, CryptoResult::Status::OutputUnwritable);
    EXPECT_EQ(filesIn(dir.path()), QStringList({"Tallicor.enc", "Tallicor.mdb", "not-a-folder"}));
}

// 120000 bytes are encrypted without a limit. unlock then has to write the plain database under a
// 60000-byte limit and fails part-way. The listing afterwards proves the half-written plain file
// was removed.
TEST(EncryptionFailure, FullDiskDuringDecryptionAtStartKeepsTheEncryptedFile)
{
    Folder folder;
    write(folder.dir.file("source"), noise(120000, 4));
    ASSERT_TRUE(EncryptedFile::encryptFile(folder.dir.file("source"), folder.files.encrypted, password("pw")).ok());
    // Removing the source leaves the encrypted file as the only file, so the final listing shows
    // exactly what unlock left behind.
    QFile::remove(folder.dir.file("source"));
    const QByteArray encrypted = read(folder.files.encrypted);

    // Declared outside the block so the result is still there after the limit is lifted. This
    // needs UnlockResult to be default-constructible and assignable.
    DatabaseAtRest::UnlockResult started;
    {
        FileSizeLimit full(60000);
        started = DatabaseAtRest::unlock(folder.files, password("pw"), QDate(2026, 12, 16));
    }
    EXPECT_EQ(started.crypto.status, CryptoResult::Status::OutputUnwritable);
    EXPECT_EQ(read(folder.files.encrypted), encrypted);
    EXPECT_EQ(filesIn(folder.dir.path()), QStringList({"Tallicor.enc"}));
}

TEST(DatabaseAtRest, StartDecryptsAndSetsAnOlderPlainFileAside)
{
    Folder folder;
    const QByteArray newer = noise(9000, 5);
    write(folder.dir.file("source"), newer);
    ASSERT_TRUE(EncryptedFile::encryptFile(folder.dir.file("source"), folder.files.encrypted, password("pw")).ok());
    write(folder.files.database, "older plain content");
    // Without backdating, both files would be written moments apart and have nearly equal
    // modification times. Two days back makes examine see the encrypted file as newer.
    setModified(folder.files.database, QDateTime::currentDateTime().addDays(-2));
    ASSERT_EQ(DatabaseAtRest::examine(folder.files), DatabaseAtRest::StartCase::EncryptedIsNewer);

    // A wrong password changes nothing at all.
    const DatabaseAtRest::UnlockResult wrong = DatabaseAtRest::unlock(folder.files, password("nope"), QDate(2026, 1, 2));
    EXPECT_EQ(wrong.crypto.status, CryptoResult::Status::WrongPassword);
    EXPECT_EQ(read(folder.files.database), QByteArray("older plain content"));
    // "source" is still present because this test never removes it. The listing proves the failed
    // attempt added no set-aside copy and no partly decrypted file.
    EXPECT_EQ(filesIn(folder.dir.path()), QStringList({"Tallicor.enc", "Tallicor.mdb", "source"}));

    const DatabaseAtRest::UnlockResult right = DatabaseAtRest::unlock(folder.files, password("pw"), QDate(2026, 1, 2));
    ASSERT_TRUE(right.ok()) << right.crypto.message.toStdString();
    EXPECT_EQ(read(folder.files.database), newer);
    EXPECT_EQ(read(folder.dir.file("Tallicor (set aside 2026-01-02).mdb")), QByteArray("older plain content"));
    EXPECT_FALSE(QFileInfo::exists(folder.files.encrypted));
}

TEST(DatabaseAtRest, NewerPlainDatabaseIsKeptWhicheverPasswordTheStaleCopyHad)
{
    // After a password change and a close whose encryption failed, the stale copy has the old
    // password: the start must not lock the user out of the newer plain database.
    Folder folder;
    write(folder.dir.file("source"), "old");
    ASSERT_TRUE(EncryptedFile::encryptFile(folder.dir.file("source"), folder.files.encrypted, password("old pw")).ok());
    const QByteArray stale = read(folder.files.encrypted);
    // The encrypted copy is backdated a day so that the plain database written next counts as
    // newer. unlock with "new pw" then succeeds without having to decrypt the copy made with "old
    // pw".
    setModified(folder.files.encrypted, QDateTime::currentDateTime().addDays(-1));
    write(folder.files.database, "newer");
    const DatabaseAtRest::UnlockResult started = DatabaseAtRest::unlock(folder.files, password("new pw"), QDate(2026, 1, 2));
    ASSERT_TRUE(started.ok()) << started.crypto.message.toStdString();
    EXPECT_EQ(read(folder.files.database), QByteArray("newer"));
    EXPECT_EQ(read(folder.dir.file("Tallicor (set aside 2026-01-02).enc")), stale);
    EXPECT_FALSE(QFileInfo::exists(folder.files.encrypted));
}

// One row of the close table. filesAfter is in the order filesIn returns, messages is the number
// of messages bringToRest must return, and name becomes the suffix of the test name.
struct CloseCase
{
    const char* name;
    bool useEncryption;
    bool databaseClosed;
    bool encryptedBefore;
    QStringList filesAfter;
    int messages;
};

class DatabaseAtRestClose : public ::testing::TestWithParam<CloseCase>
{
};

// Every case starts with a plain database, a plain vault and a 40-byte encrypted vault, and
// sometimes a 50-byte stale encrypted database. When encryption is on and the database is closed,
// the encrypted file must decrypt with the close password back to the database bytes. That also
// proves the stale 'e' file was replaced.
TEST_P(DatabaseAtRestClose, LeavesTheExpectedFiles)
{
    const CloseCase& c = GetParam();
    Folder folder;
    const QByteArray database = noise(20000, 9);
    write(folder.files.database, database);
    write(folder.files.vaultPlain, "<root/>");
    write(folder.files.vaultEncrypted, QByteArray(40, 'v'));
    if (c.encryptedBefore)
        write(folder.files.encrypted, QByteArray(50, 'e'));

    const QStringList messages =
        DatabaseAtRest::bringToRest(folder.files, {c.useEncryption, c.databaseClosed}, password("close pw"));

    EXPECT_EQ(messages.size(), c.messages) << messages.join(u'\n').toStdString();
    EXPECT_EQ(filesIn(folder.dir.path()), c.filesAfter);
    // The plain database is checked only in cases that expect it to remain.
    if (c.filesAfter.contains(QStringLiteral("Tallicor.mdb"))) {
        EXPECT_EQ(read(folder.files.database), database);
    }
    if (c.useEncryption && c.databaseClosed) {
        SecretBytes back;
        ASSERT_TRUE(EncryptedFile::decryptToBytes(folder.files.encrypted, password("close pw"), back).ok());
        EXPECT_EQ(back.view(), database);
    }
}

// In database_not_closed_stays_plain, encryption is asked for but the plain database stays and one
// message is returned. All four rows end with Passwords.enc and no Passwords.xml. The lambda makes
// each row's name its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseAtRestClose,
    ::testing::Values(
        CloseCase{"protected_leaves_only_encrypted", true, true, false, {"Passwords.enc", "Tallicor.enc"}, 0},
        CloseCase{"protected_replaces_older_encrypted", true, true, true, {"Passwords.enc", "Tallicor.enc"}, 0},
        CloseCase{"unprotected_removes_stale_encrypted", false, true, true, {"Passwords.enc", "Tallicor.mdb"}, 0},
        CloseCase{"database_not_closed_stays_plain",
                  true,
                  false,
                  false,
                  {"Passwords.enc", "Tallicor.mdb"},
                  1}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
