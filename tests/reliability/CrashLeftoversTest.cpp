// What a crash leaves between two steps of a file's replacement is cleared by the next start or
// the next write, without a copy kept aside for data that is the same.
#include "NamedCase.h"
#include "TempDir.h"
#include "protection/AtomicFile.h"
#include "protection/DatabaseAtRest.h"
#include "protection/EncryptedFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(AtomicFileLeftovers, TheNextWriteOfATargetRemovesTheTemporaryFileACrashLeft)
{
    TempDir temp;
    const QString target = temp.file("Tallicor.dat");
    write(target, "old");
    // A crashed write's temporary file, and files that only look alike.
    write(target + ".partial-a1B2c3", "half");
    write(target + ".partial-xyz", "not six characters");
    write(target + ".backup", "the user's own");
    write(temp.file("Passwords.enc.partial-a1B2c3"), "another target's");

    AtomicFile file(target);
    QString error;
    ASSERT_TRUE(file.open(&error)) << error.toStdString();
    ASSERT_TRUE(file.write("new", 3, &error));
    ASSERT_TRUE(file.commit(AtomicFile::Replace::Allowed, &error)) << error.toStdString();

    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(namesIn(temp.path()), QStringList({"Passwords.enc.partial-a1B2c3", "Tallicor.dat", "Tallicor.dat.backup",
                                                 "Tallicor.dat.partial-xyz"}));
}

// A crash between the steps of the database's encryption at close or its decryption at start
// leaves both files; which one is newer depends on the step.
struct BothFilesCase : NamedCase
{
    bool encryptedIsNewer;
    bool sameContent;
    bool copyKeptAside;
};

class StartWithBothDatabaseFiles : public ::testing::TestWithParam<BothFilesCase>
{
};

TEST_P(StartWithBothDatabaseFiles, KeepsACopyAsideOnlyWhenTheContentDiffers)
{
    const BothFilesCase& c = GetParam();
    TempDir temp;
    const ProtectedFiles files{temp.file("Tallicor.mdb"), temp.file("Tallicor.enc"), temp.file("Passwords.xml"),
                               temp.file("Passwords.enc")};
    const SecretBytes password = SecretBytes::fromPassword("secret");
    const QByteArray current = QByteArray("the newest data ").repeated(3000);
    const QByteArray older = c.sameContent ? current : QByteArray("older data ").repeated(3000);
    const QString source = temp.file("source");
    // The older file first, the newer one a moment later.
    const auto writePlain = [&](const QByteArray& text) { write(files.database, text); };
    const auto writeEncrypted = [&](const QByteArray& text) {
        write(source, text);
        ASSERT_TRUE(EncryptedFile::encryptFile(source, files.encrypted, password).ok());
        QFile::remove(source);
    };
    if (c.encryptedIsNewer) {
        writePlain(older);
        QThread::msleep(20);
        writeEncrypted(current);
    } else {
        writeEncrypted(older);
        QThread::msleep(20);
        writePlain(current);
    }
    ASSERT_EQ(DatabaseAtRest::examine(files), c.encryptedIsNewer ? DatabaseAtRest::StartCase::EncryptedIsNewer
                                                                 : DatabaseAtRest::StartCase::PlainIsNewer);

    const DatabaseAtRest::UnlockResult unlocked = DatabaseAtRest::unlock(files, password, QDate(2026, 12, 17));
    ASSERT_TRUE(unlocked.ok()) << unlocked.crypto.message.toStdString();
    EXPECT_EQ(read(files.database), current) << "the newer data is opened";
    EXPECT_FALSE(QFileInfo::exists(files.encrypted));
    const QStringList names = namesIn(temp.path());
    EXPECT_EQ(names.size(), c.copyKeptAside ? 2 : 1) << names.join(", ").toStdString();
    EXPECT_EQ(unlocked.notices.isEmpty(), !c.copyKeptAside);
    if (c.copyKeptAside) {
        const QString aside = names.filter("set aside").value(0);
        ASSERT_FALSE(aside.isEmpty()) << names.join(", ").toStdString();
        QByteArray kept = read(temp.file(aside));
        if (!c.encryptedIsNewer) {
            // The encrypted copy is kept as it was: it still decrypts to the older data.
            ASSERT_TRUE(EncryptedFile::decryptFile(temp.file(aside), source, password).ok());
            kept = read(source);
        }
        EXPECT_EQ(kept, older);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartWithBothDatabaseFiles,
    ::testing::Values(BothFilesCase{{"KilledBeforeThePlainFileWentAtClose"}, true, true, false},
                      BothFilesCase{{"KilledBeforeTheEncryptedFileWentAtStart"}, false, true, false},
                      BothFilesCase{{"AnOlderPlainFileBesideANewerEncryptedOne"}, true, false, true},
                      BothFilesCase{{"AnOlderEncryptedFileBesideANewerPlainOne"}, false, false, true}),
    CaseName());

} // namespace
