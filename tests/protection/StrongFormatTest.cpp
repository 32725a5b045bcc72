// The opt-in strong format: read by the same routines as the stored one, and every change to a
// file detected.
#include "ProtectionTestFiles.h"
#include "TempDir.h"
#include "protection/DatabaseAtRest.h"
#include "protection/EncryptedFile.h"
#include "protection/StrongFormat.h"
#include "protection/VaultStore.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using ProtectionTestFiles::noise;
using ProtectionTestFiles::read;
using ProtectionTestFiles::write;

SecretBytes password(const char* text)
{
    return SecretBytes::fromPassword(QString::fromUtf8(text));
}

class StrongFormatTest : public ::testing::Test
{
protected:
    // One file of two full chunks and a part, made once for the suite (the key takes its time).
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        // 2 * 65536 + 1000 bytes makes two full 65536-byte chunks and a 1000-byte last chunk.
        plain = new QByteArray(noise(2 * 65536 + 1000, 77));
        write(dir->file("plain"), *plain);
        // Encrypted once for the whole suite; every test below reads strong.enc or copies of it.
        ASSERT_TRUE(StrongFormat::encryptFile(dir->file("plain"), dir->file("strong.enc"), password("str\u00f6ng")).ok());
    }
    static void TearDownTestSuite()
    {
        delete dir;
        delete plain;
    }
    // Each call overwrites the same changed.enc and reads it through the general routine, so the
    // altered file goes through the same format detection as a real one.
    static CryptoResult decryptChanged(const QByteArray& bytes)
    {
        write(dir->file("changed.enc"), bytes);
        SecretBytes out;
        return EncryptedFile::decryptToBytes(dir->file("changed.enc"), password("str\u00f6ng"), out);
    }
    // Raw static pointers, created in SetUpTestSuite and deleted in TearDownTestSuite, keep the
    // suite's directory and plaintext alive across tests.
    static inline TempDir* dir = nullptr;
    static inline QByteArray* plain = nullptr;
};

TEST_F(StrongFormatTest, IsReadByTheSameRoutinesAsTheStoredFormat)
{
    const QByteArray file = read(dir->file("strong.enc"));
    EXPECT_TRUE(file.startsWith("TLCRENC2"));
    // 64 header bytes plus 16 extra bytes per chunk. The three chunks (65536, 65536 and 1000
    // bytes) add 3 * 16 = 48.
    EXPECT_EQ(file.size(), plain->size() + 64 + 3 * 16);
    // No 64-byte run of the plaintext appears anywhere in the file.
    EXPECT_EQ(file.indexOf(plain->left(64)), -1);
    SecretBytes back;
    ASSERT_TRUE(EncryptedFile::decryptToBytes(dir->file("strong.enc"), password("str\u00f6ng"), back).ok());
    EXPECT_EQ(back.view(), *plain);
    // Removed first because decryptFile refuses an existing destination by default.
    QFile::remove(dir->file("back"));
    ASSERT_TRUE(EncryptedFile::decryptFile(dir->file("strong.enc"), dir->file("back"), password("str\u00f6ng")).ok());
    EXPECT_EQ(read(dir->file("back")), *plain);
}

TEST_F(StrongFormatTest, WrongPasswordAndEveryKindOfChangeAreRefusedWithoutOutput)
{
    const QByteArray file = read(dir->file("strong.enc"));
    QFile::remove(dir->file("out"));
    // "strong" differs from the real password only by ö versus o.
    EXPECT_EQ(EncryptedFile::decryptFile(dir->file("strong.enc"), dir->file("out"), password("strong")).status,
              CryptoResult::Status::WrongPassword);
    EXPECT_FALSE(QFileInfo::exists(dir->file("out")));

    QByteArray flipped = file;
    // 64 skips the header and 65536 + 16 skips the whole stored first chunk, so +5 lands inside
    // the second chunk.
    flipped[64 + 65536 + 16 + 5] = char(flipped[64 + 65536 + 16 + 5] ^ 1); // a byte of the second chunk
    EXPECT_EQ(decryptChanged(flipped).status, CryptoResult::Status::CheckFailed);
    // Cut after the second chunk: the end is missing.
    EXPECT_EQ(decryptChanged(file.left(64 + 2 * (65536 + 16))).status, CryptoResult::Status::CheckFailed);
    // The first two chunks swapped.
    QByteArray swapped = file.left(64) + file.mid(64 + 65536 + 16, 65536 + 16) + file.mid(64, 65536 + 16) +
                         file.mid(64 + 2 * (65536 + 16));
    // Only the status Done counts as a failure here; any refusal passes.
    EXPECT_NE(decryptChanged(swapped).status, CryptoResult::Status::Done);
    // A header that claims an absurd number of rounds is refused before any work.
    QByteArray rounds = file;
    rounds[15] = char(0x7F);
    EXPECT_EQ(decryptChanged(rounds).status, CryptoResult::Status::NotEncrypted);
}

TEST_F(StrongFormatTest, EmptyInputAndTheStartUpStepWork)
{
    TempDir folder;
    ProtectedFiles files{folder.file("Tallicor.mdb"), folder.file("Tallicor.enc"), folder.file("Passwords.xml"),
                         folder.file("Passwords.enc")};
    write(folder.file("empty"), QByteArray());
    ASSERT_TRUE(StrongFormat::encryptFile(folder.file("empty"), files.encrypted, password("p")).ok());
    // An empty input still writes one 16-byte chunk after the header: 64 + 16 = 80 bytes.
    EXPECT_EQ(QFileInfo(files.encrypted).size(), 64 + 16);
    // unlock reads the strong file through the same start-up step as the stored format and leaves
    // a plain database of 0 bytes.
    const DatabaseAtRest::UnlockResult unlocked = DatabaseAtRest::unlock(files, password("p"), QDate(2026, 1, 1));
    ASSERT_TRUE(unlocked.ok()) << unlocked.crypto.message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(files.database));
    EXPECT_EQ(QFileInfo(files.database).size(), 0);
}

TEST_F(StrongFormatTest, OptedInCloseAndVaultSaveWriteTheStrongFormat)
{
    TempDir folder;
    ProtectedFiles files{folder.file("Tallicor.mdb"), folder.file("Tallicor.enc"), folder.file("Passwords.xml"),
                         folder.file("Passwords.enc")};
    write(files.database, "database");
    DatabaseAtRest::CloseOptions options;
    options.useEncryption = true;
    options.strongFormat = true;
    // An empty return from bringToRest means success. The plain database is then gone and only the
    // strong file remains.
    EXPECT_TRUE(DatabaseAtRest::bringToRest(files, options, password("p")).isEmpty());
    EXPECT_TRUE(read(files.encrypted).startsWith("TLCRENC2"));
    EXPECT_FALSE(QFileInfo::exists(files.database));

    VaultStore vault(files.vaultEncrypted, files.vaultPlain);
    // The strong format is chosen on the store before save; the reader below opens the result
    // without being told its format.
    vault.setStrongFormat(true);
    ASSERT_TRUE(vault.open(password("p")).ok());
    VaultFolder tree = vault.take(QDate(2026, 1, 1)).vault;
    tree.records.push_back({"Bank", "me", "pw", "", "", ""});
    ASSERT_TRUE(vault.save(tree, password("p")).ok());
    EXPECT_TRUE(read(files.vaultEncrypted).startsWith("TLCRENC2"));
    VaultStore reader(files.vaultEncrypted, files.vaultPlain);
    ASSERT_TRUE(reader.open(password("p")).ok());
    EXPECT_EQ(reader.take(QDate(2026, 1, 1)).vault, tree);
}

} // namespace
