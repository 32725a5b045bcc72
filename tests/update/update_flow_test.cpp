// The update check and install as the user meets them, against the reference site: which message
// comes when, what the answer to the question does, and that the automatic check asks only once.
#include "UpdateSiteFixture.h"

#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/framework/FrameworkHooks.h"
#include "update/ui/UpdateFlow.h"
#include "update/ui/UpdateTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace {

// Records every prompt the flow makes as one line in said, so a test can compare whole dialogue
// sequences.
class UpdateFlowTest : public UpdateSiteFixture
{
protected:
    // ProcessState and FrameworkHooks hold process-wide state that would otherwise carry over from
    // earlier tests.
    void SetUp() override
    {
        UpdateSiteFixture::SetUp();
        ProcessState::instance().updatePending = false;
        ProcessState::instance().updateUnderWay = false;
        FrameworkHooks::updateCheckStarted = false;
    }

    // answer is what every question the flow asks returns.
    UpdateFlow flow(bool answer = true)
    {
        UpdateFlow::Prompts p;
        p.information = [this](const QString& text) { said << QStringLiteral("information: ") + text; };
        p.warning = [this](const QString& text) { said << QStringLiteral("warning: ") + text; };
        p.ask = [this, answer](const QString& text) {
            said << QStringLiteral("question: ") + text;
            return answer;
        };
        p.showWait = [this](const QString& text) { said << QStringLiteral("wait: ") + text; };
        p.closeWait = [this] { said << QStringLiteral("wait closed"); };
        // Keeps the bytes of the handed-over file for comparison with Package, and reports that
        // opening worked.
        p.openPackage = [this](const QString& file) {
            said << QStringLiteral("package opened");
            openedPackage = readFile(file);
            return true;
        };
        p.openPage = [this](const QString& url) { said << QStringLiteral("page: ") + url; };
        // showSection and activeSection share section, which starts at 13 so a test can see the
        // earlier section restored.
        p.showSection = [this](int id) {
            said << QStringLiteral("section %1").arg(id);
            section = id;
        };
        p.activeSection = [this] { return section; };
        p.closeProgram = [this] { said << QStringLiteral("closed"); };
        // Only records which program would be restarted; nothing is started.
        p.restartAfterExit = [this](const QString& program, const QStringList&) { restart = program; };
        // The config is read through a lambda, so the flow sees flowConfig as it stands at each
        // call.
        return UpdateFlow([this] { return flowConfig; }, p);
    }

    static QString text(const char* t) { return QString::fromLatin1(t); }

    // Empty until a test assigns config() or a changed copy of it.
    UpdateConfig flowConfig = UpdateConfig();
    QStringList said;
    QByteArray openedPackage;
    QString restart;
    int section = 13;
};

TEST_F(UpdateFlowTest, TwoManualChecksInARowBothSayUpToDate)
{
    flowConfig = config();
    // The published version equals ProgramVersion, so no newer version exists.
    site.put(QStringLiteral("/update/update.ini"), "[Update]\r\nVersion=1.0.0\r\n");
    // A nonzero count shows that a manual check resets it to 0.
    Settings::instance().checkUpdatesCount = 5;
    UpdateFlow f = flow();
    f.manualCheck();
    f.manualCheck();
    const QStringList once{QStringLiteral("wait: ") + text(UpdateTexts::Waiting), QStringLiteral("wait closed"),
                           QStringLiteral("information: ") + text(UpdateTexts::UpToDate)};
    EXPECT_EQ(said, once + once);
    EXPECT_EQ(Settings::instance().checkUpdatesCount, 0);
    EXPECT_TRUE(FrameworkHooks::updateCheckStarted) << "the automatic check must not follow a manual one";
}

TEST_F(UpdateFlowTest, ManualCheckWithoutTheSiteSaysNoConnection)
{
    flowConfig = config();
    UpdateFlow f = flow();
    f.manualCheck(); // nothing published: 404
    ASSERT_EQ(said.size(), 3);
    // startsWith, because more text may follow the message.
    EXPECT_TRUE(said[2].startsWith(QStringLiteral("information: ") + text(UpdateTexts::NoConnection))) << said[2].toStdString();
}

TEST_F(UpdateFlowTest, NoToTheQuestionInstallsNothing)
{
    flowConfig = config();
    publishRelease();
    const auto before = programFolderContents();
    UpdateFlow f = flow(false);
    f.manualCheck();
    // With "no", the question is the last thing said, and the archive is never fetched.
    EXPECT_EQ(said.last(), QStringLiteral("question: ") + text(UpdateTexts::NewVersion));
    EXPECT_EQ(programFolderContents(), before);
    EXPECT_EQ(site.requests(QStringLiteral("/update/tallicor.tar")), 0);
}

TEST_F(UpdateFlowTest, YesInstallsThenRestartsIntoTheNewProgram)
{
    flowConfig = config();
    publishRelease();
    UpdateFlow f = flow(true);
    f.manualCheck();
    // After "yes": back to section 0, a download wait, the restart notice, then the program
    // closes.
    const QStringList tail{QStringLiteral("question: ") + text(UpdateTexts::NewVersion), QStringLiteral("section 0"),
                           QStringLiteral("wait: ") + text(UpdateTexts::Downloading), QStringLiteral("wait closed"),
                           QStringLiteral("information: ") + text(UpdateTexts::WillRestart), QStringLiteral("closed")};
    ASSERT_GE(said.size(), tail.size());
    // Only the tail is compared, because the check's own wait lines come first.
    EXPECT_EQ(said.mid(said.size() - tail.size()), tail);
    EXPECT_TRUE(ProcessState::instance().updateUnderWay.load());
    // Canonical paths make two spellings of the same file compare equal, such as a doubled "/"
    // after programFolder.
    EXPECT_EQ(QFileInfo(restart).canonicalFilePath(), QFileInfo(programFolder + QStringLiteral("tallicor")).canonicalFilePath());
    // Running the folder's program proves the swap really happened.
    EXPECT_EQ(runProgram(), "Tallicor 9.9.9 (Build 3)");
}

TEST_F(UpdateFlowTest, AFailedDownloadIsExplainedAndTheSectionComesBack)
{
    flowConfig = config();
    publishRelease();
    // Serves 600 bytes while announcing the full archive size, so the download ends short.
    site.putCutShort(QStringLiteral("/update/tallicor.tar"), QByteArray(600, 'x'), releaseArchive().size());
    UpdateFlow f = flow(true);
    // Starts the install directly, without a check or a question.
    EXPECT_FALSE(f.installNewerProgram());
    const QString warning = said.filter(QStringLiteral("warning: ")).value(0);
    EXPECT_TRUE(warning.startsWith(QStringLiteral("warning: ") + text(UpdateTexts::CannotDownload))) << warning.toStdString();
    // The warning names the download page and ends with the advice to install over the program.
    EXPECT_TRUE(warning.contains(flowConfig.downloadPageUrl));
    EXPECT_TRUE(warning.endsWith(text(UpdateTexts::InstallOver)));
    // The section active before the install, 13, is shown again.
    EXPECT_EQ(said.last(), QStringLiteral("section 13"));
    EXPECT_FALSE(ProcessState::instance().updateUnderWay.load());
    EXPECT_TRUE(restart.isEmpty());
    EXPECT_FALSE(said.contains(QStringLiteral("closed")));
    // The old program is still in place and still runs.
    EXPECT_EQ(runProgram(), "Tallicor 1.0.0");
}

TEST_F(UpdateFlowTest, WithoutAnUpdateKeyTheUserIsToldNothingIsApplied)
{
    flowConfig = config();
    // With no update key, the flow refuses before it downloads the archive.
    flowConfig.publicKey.clear();
    publishRelease();
    UpdateFlow f = flow(true);
    EXPECT_FALSE(f.installNewerProgram());
    const QString warning = said.filter(QStringLiteral("warning: ")).value(0);
    EXPECT_TRUE(warning.startsWith(QStringLiteral("warning: ") + text(UpdateTexts::NoUpdateKey))) << warning.toStdString();
    EXPECT_EQ(site.requests(QStringLiteral("/update/tallicor.tar")), 0);
    EXPECT_EQ(runProgram(), "Tallicor 1.0.0");
}

TEST_F(UpdateFlowTest, ASystemInstallHandsTheVerifiedPackageOver)
{
    flowConfig = config();
    // Marks the program as installed by the system, which takes the package path instead of the
    // archive.
    flowConfig.systemInstalled = true;
    publishRelease();
    const auto before = programFolderContents();
    UpdateFlow f = flow(true);
    f.manualCheck();
    EXPECT_TRUE(said.contains(QStringLiteral("information: ") + text(UpdateTexts::PackageReady)));
    EXPECT_TRUE(said.contains(QStringLiteral("package opened")));
    EXPECT_EQ(openedPackage, Package);
    EXPECT_FALSE(said.contains(QStringLiteral("closed")));
    EXPECT_EQ(programFolderContents(), before) << "the package manager, not this program, replaces the files";
}

// Lets the background check finish, then runs the timer a few more times.
void tickUntilQuiet(UpdateFlow& f)
{
    // Waits up to 3000 × 10 ms (30 s) for the background check to be finished and no longer
    // running, handling events meanwhile.
    const BackgroundCheck& check = BackgroundCheck::instance();
    for (int i = 0; i < 3000 && !(check.finished() && !check.running()); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // More ticks give the flow time to act on the result the check left.
    for (int i = 0; i < 20; ++i)
        f.timerTick();
}

TEST_F(UpdateFlowTest, TheAutomaticCheckAsksOnceAboutANewerVersion)
{
    flowConfig = config();
    publishRelease();
    UpdateFlow f = flow(false);
    f.timerTick(); // nothing started: nothing happens
    EXPECT_TRUE(said.isEmpty());
    f.startAutomaticCheck();
    tickUntilQuiet(f);
    EXPECT_EQ(said, QStringList{QStringLiteral("question: ") + text(UpdateTexts::NewVersion)});
    // The pending flag is set once a newer version is found, even though the answer was "no".
    EXPECT_TRUE(ProcessState::instance().updatePending.load());
}

TEST_F(UpdateFlowTest, TheAutomaticCheckStaysQuietWhenNothingIsNewOrTheSiteIsAway)
{
    flowConfig = config();
    site.put(QStringLiteral("/update/update.ini"), "[Update]\r\nVersion=1.0.0\r\n");
    UpdateFlow f = flow(true);
    f.startAutomaticCheck();
    tickUntilQuiet(f);
    // The second check meets a missing file (404). Neither check says anything, and each one
    // requests the version file exactly once.
    site.remove(QStringLiteral("/update/update.ini"));
    f.startAutomaticCheck();
    tickUntilQuiet(f);
    EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
    EXPECT_EQ(site.requests(QStringLiteral("/update/update.ini")), 2);
}

} // namespace
