/*
 * Runs the tallicor-sync-server executable as a child process. It checks the help text and the
 * exit codes for bad arguments, then creates a data file with one account and serves it on a free
 * local port. SyncClient then queries that port. run() feeds stdin, waits with time limits and
 * collects the exit code and both output streams.
 */
#include "QtPrinters.h"
#include "SyncService.h"
#include "TempDir.h"
#include "sync/SyncClient.h"
#include "sync/SyncDigest.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString serverProgram()
{
    return QStringLiteral(TALLICOR_BIN_DIR "/tallicor-sync-server");
}

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// On a start or finish timeout this returns a default ProgramRun, whose exitCode of -1 fails the
// callers' checks. After kill, the extra wait reaps the process.
ProgramRun run(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(serverProgram(), arguments);
    if (!process.waitForStarted(10000))
        return {};
    process.write(input);
    // Closing stdin gives the child end of input, so a program reading a password line does not
    // block.
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(SyncServerProgram, ExplainsItselfAndRefusesWrongArguments)
{
    const ProgramRun help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--listen ADDRESS:PORT --data FILE"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--add-account EMAIL")));

    // Usage errors, such as no data file, an unknown flag or a bad listen address, exit with 2.
    EXPECT_EQ(run({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:8080")}).exitCode, 2); // no data file
    EXPECT_EQ(run({QStringLiteral("--bogus")}).exitCode, 2);
    TempDir dir;
    EXPECT_EQ(run({QStringLiteral("--data"), dir.file(QStringLiteral("d.json")), QStringLiteral("--listen"), QStringLiteral("nowhere")}).exitCode, 2);
}

TEST(SyncServerProgram, CreatesItsDataFileAddsAnAccountAndServesIt)
{
    TempDir dir;
    const QString data = dir.file(QStringLiteral("service.json"));
    const ProgramRun added = run({QStringLiteral("--data"), data, QStringLiteral("--add-account"), QStringLiteral("pat@example.org")},
                          QByteArray("s3cr\xc3\xa9t\n"));
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(data));
    // Only the digest is kept.
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_FALSE(stored.contains("s3cr"));
    EXPECT_TRUE(stored.contains(SyncDigest::of(QStringLiteral("s3cr\u00e9t"))->toLatin1()));

    // A throwaway service binds port 0 to get a free port, and leaves scope to release it before
    // the server uses it.
    int port = 0;
    {
        SyncService probe(dir.file(QStringLiteral("probe.json")).toStdString());
        port = probe.start("127.0.0.1", 0);
        ASSERT_GT(port, 0);
    }
    QProcess server;
    server.start(serverProgram(), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--data"), data});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray banner;
    // Output is gathered until "Listening" appears or 10 s pass with nothing new.
    while (!banner.contains("Listening") && server.waitForReadyRead(10000))
        banner += server.readAllStandardOutput();
    EXPECT_TRUE(banner.contains("--add-account EMAIL")) << banner.constData();

    SyncClient::Config config;
    config.serviceAddress = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const SyncClient client(config);
    SyncClient::AccountStatus status = SyncClient::AccountConnectionError;
    // The banner comes just before the accept loop starts.
    for (int i = 0; i < 50 && status == SyncClient::AccountConnectionError; ++i) {
        status = client.accountStatus(QStringLiteral("pat@example.org"), *SyncDigest::of(QStringLiteral("s3cr\u00e9t")));
        if (status == SyncClient::AccountConnectionError)
            QThread::msleep(100);
    }
    EXPECT_EQ(status, SyncClient::AccountOk);
    EXPECT_EQ(client.accountStatus(QStringLiteral("pat@example.org"), *SyncDigest::of(QStringLiteral("secret"))),
              SyncClient::AccountWrongPassword);

    // NormalExit after terminate means the server stopped on the request rather than crashing.
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
}

} // namespace
