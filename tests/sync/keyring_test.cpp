// The synchronisation password in a real desktop keyring: a private session bus and a
// gnome-keyring daemon started for this test binary alone (its own HOME), so that no user's
// keyring is ever touched, and the fall-back to the sealed form when the keyring goes away.
#include "TempDir.h"
#include "sync/DesktopKeyring.h"
#include "sync/DigestProtection.h"
#include "sync/SyncDigest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Starts a private session bus and a gnome-keyring daemon whose HOME and XDG folders all lie in
// the test's temporary folder. It points this process at that bus, so DesktopKeyring reaches only
// the private keyring. The test is skipped when either program is missing.
class PrivateKeyring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString busProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyringProgram = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (busProgram.isEmpty() || keyringProgram.isEmpty())
            GTEST_SKIP() << "dbus-daemon or gnome-keyring-daemon is missing (scripts/install-deps installs both)";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"data", "config", "run", "cache"})
            ASSERT_TRUE(QDir().mkpath(dir.file(QString::fromLatin1(folder))));
        // The XDG runtime folder must be accessible only to its owner.
        QFile::setPermissions(dir.file(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.file(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.file(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.file(QStringLiteral("run")));

        bus.setProcessEnvironment(env);
        // --print-address=1 writes the bus address to standard output, which is read below.
        bus.start(busProgram, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus.waitForStarted(5000));
        ASSERT_TRUE(bus.waitForReadyRead(5000)) << "the private session bus printed no address";
        const QByteArray address = bus.readLine().trimmed();
        ASSERT_FALSE(address.isEmpty());
        // Set in this process too, so DesktopKeyring and DigestProtection here connect to the
        // private bus and not the user's.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));

        keyring.setProcessEnvironment(env);
        keyring.start(keyringProgram, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                       QStringLiteral("--components=secrets")});
        ASSERT_TRUE(keyring.waitForStarted(5000));
        // With --unlock the daemon reads the keyring password from standard input; closing the
        // channel ends that input.
        keyring.write("private keyring password");
        keyring.closeWriteChannel();
        // The daemon takes its bus name a moment after starting.
        for (int attempt = 0; attempt < 50 && !DesktopKeyring().write(QStringLiteral("probe"), QStringLiteral("x")); ++attempt)
            QThread::msleep(100);
        ASSERT_EQ(DesktopKeyring().read(QStringLiteral("probe")), QStringLiteral("x")) << "the private keyring never answered";
    }

    void TearDown() override
    {
        // The keyring is killed before the bus it is registered on.
        for (QProcess* process : {&keyring, &bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    TempDir dir;
    QProcess bus;
    QProcess keyring;
};

TEST_F(PrivateKeyring, TheDigestLivesInTheKeyringAndTheSettingsHoldOnlyTheEntrysName)
{
    // A key file path is given, but with the keyring reachable no file should be made.
    const DigestProtection protection(dir.file(QStringLiteral("keys")), DigestProtection::Keyring::Use);
    const QString digest = *SyncDigest::of(QStringLiteral("secret"));
    const QString first = protection.seal(digest);
    ASSERT_TRUE(DigestProtection::inKeyring(first)) << first.toStdString();
    EXPECT_TRUE(DigestProtection::isSealed(first));
    EXPECT_FALSE(first.contains(digest));
    EXPECT_FALSE(QFile::exists(protection.keyFile())) << "no key file is made while the keyring takes the digest";
    EXPECT_EQ(protection.open(first), digest);

    const QString second = protection.seal(digest);
    EXPECT_NE(second, first) << "each sealing makes its own entry";
    // Removing the first entry must leave the second readable.
    protection.forget(first);
    EXPECT_FALSE(protection.open(first).has_value());
    EXPECT_EQ(protection.open(second), digest);
    // Skip never reads the keyring, so an entry made with Use does not open.
    EXPECT_FALSE(DigestProtection(dir.file(QStringLiteral("keys")), DigestProtection::Keyring::Skip).open(second).has_value())
        << "a protection told to keep out of the keyring never reads it";

    // The keyring goes away: sealing falls back to the key file, a keyring entry reads as signed out.
    keyring.kill();
    keyring.waitForFinished(5000);
    const QString fallback = protection.seal(digest);
    EXPECT_TRUE(fallback.startsWith(QStringLiteral("v1:"))) << fallback.toStdString();
    EXPECT_EQ(protection.open(fallback), digest);
    EXPECT_FALSE(protection.open(second).has_value());
}

} // namespace
