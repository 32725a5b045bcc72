/*
 * Tests SyncModule against the fixture's local sync service. Each case points the Settings
 * singleton at the service port, with an email and a sealed password digest, and then drives
 * cycles, sign-in or sign-out. It checks status texts, stored settings and emitted signals. Cycles
 * finish asynchronously, so cases wait on cycleFinished through a QSignalSpy. SetUp snapshots the
 * global Settings and the recalc-pending flag and TearDown restores them, so one case's changes do
 * not reach the next. One plain test checks DigestProtection sealing and opening on its own.
 */
#include "SyncServiceFixture.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "sync/DigestProtection.h"
#include "sync/SyncDigest.h"
#include "sync/SyncModule.h"

#include <QSignalSpy>

namespace {

class SyncModuleTest : public SyncServiceFixture
{
protected:
    void SetUp() override
    {
        SyncServiceFixture::SetUp();
        // Settings and ProcessState are process-wide singletons, so they are copied before any
        // change so TearDown can put them back.
        saved = Settings::instance();
        savedMarks = ProcessState::instance().ActualRecalcPending;
        Settings& settings = Settings::instance();
        settings.syncHost = QStringLiteral("http://127.0.0.1:%1").arg(port);
        settings.syncEmail = Email;
        // The digest is sealed with the key file in the fixture directory, the same file options()
        // hands to the module, so the module can open it.
        settings.syncPassword = DigestProtection(keys()).seal(*SyncDigest::of(Password));
        // Both are cleared so a case can tell that a successful cycle filled them in.
        settings.lastSynchronization.clear();
        settings.lastSynchronizationTitlesFromServer = {};
        settings.roundAmounts = 4;
    }
    void TearDown() override
    {
        Settings::instance() = saved;
        ProcessState::instance().ActualRecalcPending = savedMarks;
        SyncServiceFixture::TearDown();
    }
    QString keys() const { return dir.file(QStringLiteral("keys")); }
    // The 90000 ms default is far longer than any wait here; the offline case passes 300 so
    // retries arrive quickly.
    SyncModule::Options options(int intervalMs = 90000) const { return {path, intervalMs, keys()}; }
    // spy.count() is cumulative, so callers pass finished.count() + 1 to wait for the next cycle.
    // Each wait returns after one emission, hence the loop. It returns false if 20 s pass with no
    // new emission.
    static bool waitForCycle(QSignalSpy& spy, int count)
    {
        while (spy.count() < count) {
            if (!spy.wait(20000))
                return false;
        }
        return true;
    }

    Settings saved;
    bool savedMarks = false;
};

TEST_F(SyncModuleTest, AnUnreachableServiceIsReportedAndTheNextTickRetries)
{
    commit();
    // Committing first and then stopping the service means the first cycle has data but cannot
    // connect.
    service->stop();
    SyncModule module(options(300));
    QSignalSpy finished(&module, &SyncModule::cycleFinished);
    module.begin();
    EXPECT_TRUE(module.busy());
    EXPECT_EQ(module.lastSyncText(), QStringLiteral("In Progress"));
    ASSERT_TRUE(waitForCycle(finished, 1));
    EXPECT_EQ(module.status(), QStringLiteral("Offline"));
    EXPECT_FALSE(module.lastProblem().isEmpty());
    EXPECT_EQ(module.lastSyncText(), QStringLiteral("Not synchronized yet"));
    EXPECT_EQ(Settings::instance().syncEmail, Email); // credentials survive a dead network
    EXPECT_TRUE(module.signedIn());
    EXPECT_TRUE(module.timerActive());

    // start returns the bound port; requiring the same port keeps the module's configured host
    // valid.
    ASSERT_EQ(service->start("127.0.0.1", port), port);
    // Ticks go on until one reaches the service.
    for (int i = 0; i < 20 && module.status() != QLatin1String("Online"); ++i)
        ASSERT_TRUE(waitForCycle(finished, finished.count() + 1));
    EXPECT_EQ(module.status(), QStringLiteral("Online"));
    EXPECT_TRUE(module.lastProblem().isEmpty()) << module.lastProblem().toStdString();
    EXPECT_FALSE(Settings::instance().lastSynchronization.isEmpty());
    EXPECT_TRUE(Settings::instance().lastSynchronizationTitlesFromServer.isValid());
}

TEST_F(SyncModuleTest, AWrongPasswordClearsTheDigestAndKeepsTheEmail)
{
    Settings::instance().syncPassword = DigestProtection(keys()).seal(*SyncDigest::of(QStringLiteral("stale")));
    SyncModule module(options());
    QSignalSpy finished(&module, &SyncModule::cycleFinished);
    // A second start while the first cycle runs is refused, as the existing comment says.
    ASSERT_TRUE(module.startCycle());
    EXPECT_FALSE(module.startCycle()); // one cycle at a time
    ASSERT_TRUE(waitForCycle(finished, 1));
    EXPECT_EQ(Settings::instance().syncEmail, Email);
    EXPECT_TRUE(Settings::instance().syncPassword.isEmpty());
    EXPECT_FALSE(module.signedIn());
    EXPECT_TRUE(Settings::instance().lastSynchronization.isEmpty());
}

TEST_F(SyncModuleTest, ArrivedTransactionsAreSignalledAndAwaitRecalculation)
{
    const int bank = addAccount(QStringLiteral("1"), QStringLiteral("Checking"));
    commit();
    service->queueTransaction(Email.toStdString(), SyncService::json{{"TRTYPE", "EXPENSE"}, {"TRDATE", "2026-03-01T00:00:00"},
                                                                     {"TRAA", 4.5}, {"TRACID", std::to_string(bank)}});
    // The flag is cleared here so that only the cycle can have set it.
    ProcessState::instance().ActualRecalcPending = false;
    SyncModule module(options());
    QSignalSpy arrived(&module, &SyncModule::transactionsArrived);
    QSignalSpy finished(&module, &SyncModule::cycleFinished);
    ASSERT_TRUE(module.startCycle());
    ASSERT_TRUE(waitForCycle(finished, 1));
    EXPECT_EQ(arrived.count(), 1);
    EXPECT_TRUE(ProcessState::instance().ActualRecalcPending);
    // Exactly one row with the queued amount 4.5 shows the downloaded expense was stored once.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRDACC01CREAA = 4.5")).toInt(), 1);
}

TEST_F(SyncModuleTest, NoCycleStartsOnTheDemoDatabaseOrAfterFinish)
{
    SyncModule module(options());
    ProcessState::instance().demoMode = true;
    EXPECT_FALSE(module.startCycle());
    ProcessState::instance().demoMode = false;
    // After finish() the module refuses cycles even with demo mode off.
    module.finish();
    EXPECT_FALSE(module.startCycle());
    // Zero upload calls shows neither refused attempt reached the service.
    EXPECT_EQ(service->uploadCalls(), 0);
}

TEST_F(SyncModuleTest, SigningInStoresTheDigestSealedAndSigningOutForgetsIt)
{
    Settings::instance().syncEmail.clear();
    Settings::instance().syncPassword.clear();
    SyncModule module(options());
    QSignalSpy done(&module, &SyncModule::signInFinished);
    ASSERT_TRUE(module.signIn(Email, QStringLiteral("wrong")));
    ASSERT_TRUE(done.wait(20000));
    // The signal's first argument carries the AccountStatus; a rejected sign-in leaves the email
    // unset.
    EXPECT_EQ(done.at(0).at(0).value<SyncClient::AccountStatus>(), SyncClient::AccountWrongPassword);
    EXPECT_TRUE(Settings::instance().syncEmail.isEmpty());

    ASSERT_TRUE(module.signIn(Email, Password));
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(done.at(1).at(0).value<SyncClient::AccountStatus>(), SyncClient::AccountOk);
    EXPECT_EQ(module.status(), QStringLiteral("Online"));
    EXPECT_EQ(Settings::instance().syncEmail, Email);
    const QString stored = Settings::instance().syncPassword;
    EXPECT_TRUE(DigestProtection::isSealed(stored));
    // The sealed form must not embed the plain digest text.
    EXPECT_FALSE(stored.contains(*SyncDigest::of(Password)));

    // signOut is checked straight away, with no wait, so it clears credentials synchronously.
    module.signOut();
    EXPECT_TRUE(Settings::instance().syncEmail.isEmpty());
    EXPECT_TRUE(Settings::instance().syncPassword.isEmpty());
    EXPECT_EQ(module.status(), QStringLiteral("Offline"));
}

TEST(DigestProtection, SealsOpensAndMovesAPlainDigestOutOfTheClear)
{
    TempDir dir;
    const DigestProtection protection(dir.file(QStringLiteral("keys")));
    const QString digest = *SyncDigest::of(QStringLiteral("secret"));
    const QString sealed = protection.seal(digest);
    ASSERT_TRUE(DigestProtection::isSealed(sealed));
    EXPECT_NE(sealed, protection.seal(digest)); // a fresh nonce each time
    EXPECT_EQ(protection.open(sealed), digest);
    EXPECT_EQ(protection.open(digest), digest); // left plain by an older version
    // Masking the key file's permissions with group and other read bits must give no bits.
    EXPECT_EQ(QFile::permissions(protection.keyFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    QString tampered = sealed;
    // Swapping the character at index 10 to a different letter must make open fail rather than
    // return altered text.
    tampered[10] = tampered[10] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(protection.open(tampered).has_value());
    // A different key file cannot open the value.
    EXPECT_FALSE(DigestProtection(dir.file(QStringLiteral("other keys"))).open(sealed).has_value());
    // Malformed input yields an empty optional rather than an error.
    EXPECT_FALSE(protection.open(QStringLiteral("v1:@@@")).has_value());
}

TEST_F(SyncModuleTest, APlainStoredDigestIsSealedWhenTheModuleStarts)
{
    const QString digest = *SyncDigest::of(Password);
    Settings::instance().syncPassword = digest;
    SyncModule module(options());
    // Constructing the module rewrites a plain stored digest into sealed form that still opens to
    // the same digest.
    EXPECT_TRUE(module.signedIn());
    EXPECT_TRUE(DigestProtection::isSealed(Settings::instance().syncPassword));
    EXPECT_EQ(DigestProtection(keys()).open(Settings::instance().syncPassword), digest);
}

} // namespace
