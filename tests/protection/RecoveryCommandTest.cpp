// The recovery commands of the real program, run as a user would run them without a display.
#include "OpenSslCli.h"
#include "ProtectionTestFiles.h"
#include "TempDir.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using ProtectionTestFiles::noise;
using ProtectionTestFiles::read;
using ProtectionTestFiles::write;

struct CommandRun
{
    // Only the exit code and standard error are kept; standard output is not read.
    int exitCode = -1;
    QString errors;
};

// Runs the built program from TALLICOR_BIN_DIR. Closing the write channel after the input lets the
// program see end of input. A failed start or finish is a non-fatal EXPECT, so the test goes on
// with whatever exit code QProcess reports.
CommandRun tallicor(const QStringList& arguments, const QByteArray& standardInput)
{
    QProcess process;
    process.setProgram(QStringLiteral(TALLICOR_BIN_DIR "/tallicor"));
    process.setArguments(arguments);
    process.start();
    EXPECT_TRUE(process.waitForStarted());
    process.write(standardInput);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

TEST(RecoveryCommand, DecryptsAFileMadeByOpensslWithAPasswordFromStandardInput)
{
    TempDir dir;
    // 8192 * 2 + 77 = 16461 bytes, and 16461 % 16 = 13. The last 13 bytes therefore go through the
    // tail rule of OpenSslCli::encryptedFile.
    const QByteArray plain = noise(8192 * 2 + 77, 21);
    // "Zürich €" in Windows-1252 bytes, as the format hashes it; typed as UTF-8.
    const QByteArray codePageBytes = QByteArray("Z\xfc" "rich \x80");
    write(dir.file("Tallicor.enc"), OpenSslCli::encryptedFile(codePageBytes, plain));

    const CommandRun run = tallicor({"decrypt-file", dir.file("Tallicor.enc"), dir.file("out.mdb")},
                             QStringLiteral("Z\u00fcrich \u20ac\n").toUtf8());
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(read(dir.file("out.mdb")), plain);
}

TEST(RecoveryCommand, WrongPasswordExitsNonZeroAndCreatesNothing)
{
    TempDir dir;
    write(dir.file("Tallicor.enc"), OpenSslCli::encryptedFile("right", noise(500, 2)));
    const QByteArray before = read(dir.file("Tallicor.enc"));

    // With a wrong password the exit is non-zero, the message goes to standard error, no output
    // file is made and the input is unchanged.
    const CommandRun run = tallicor({"decrypt-file", dir.file("Tallicor.enc"), dir.file("out.mdb")}, "wrong\n");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Incorrect username or password!"))) << run.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("out.mdb")));
    EXPECT_EQ(read(dir.file("Tallicor.enc")), before);
}

TEST(RecoveryCommand, EncryptThenDecryptGivesTheFileBackAndNeverReplacesOut)
{
    TempDir dir;
    const QByteArray plain = noise(30001, 8);
    write(dir.file("plain.mdb"), plain);
    write(dir.file("taken"), "keep");

    // An output path that already exists is refused, both here and for decryption below, and
    // "taken" keeps its bytes.
    CommandRun refused = tallicor({"encrypt-file", dir.file("plain.mdb"), dir.file("taken")}, "pw\n");
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(read(dir.file("taken")), QByteArray("keep"));

    ASSERT_EQ(tallicor({"encrypt-file", dir.file("plain.mdb"), dir.file("x.enc")}, "pw\r\n").exitCode, 0);
    // The input ends in "\r\n" but must give the same file as openssl makes for plain "pw", so the
    // whole CR LF is dropped.
    EXPECT_EQ(read(dir.file("x.enc")), OpenSslCli::encryptedFile("pw", plain)) << "the line end is not part of it";
    refused = tallicor({"decrypt-file", dir.file("x.enc"), dir.file("taken")}, "pw\n");
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(read(dir.file("taken")), QByteArray("keep"));
    ASSERT_EQ(tallicor({"decrypt-file", dir.file("x.enc"), dir.file("back")}, "pw\n").exitCode, 0);
    EXPECT_EQ(read(dir.file("back")), plain);
}

TEST(RecoveryCommand, PasswordIsNeverTakenFromTheCommandLine)
{
    TempDir dir;
    write(dir.file("plain"), "data");
    // A fourth argument is refused with exit code 2 and no file is made. With empty standard input
    // there is no password at all, so the command also fails without output.
    const CommandRun run = tallicor({"encrypt-file", dir.file("plain"), dir.file("x.enc"), "pw"}, "");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(QFileInfo::exists(dir.file("x.enc")));
    const CommandRun noInput = tallicor({"encrypt-file", dir.file("plain"), dir.file("x.enc")}, "");
    EXPECT_NE(noInput.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(dir.file("x.enc")));
}

} // namespace
