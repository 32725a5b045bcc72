/*
 * Drives the update check and install through Prompts, so every message, window and shutdown step
 * can be replaced. The manual check and install block the caller, but they keep window messages
 * flowing by pumping events while BackgroundCheck or a worker thread does the work. The automatic
 * check is started once and then polled by timerTick; watching_ ensures its result is asked about
 * at most once. installNewerProgram chooses between the archive route, which ends in a restart,
 * and the system package route, which hands the verified file to the desktop. It restores the
 * previously shown section whenever the program keeps running.
 */
#include "update/ui/UpdateFlow.h"

#include "shell/AppPaths.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/about/VersionText.h"
#include "shell/ui/framework/FrameworkHooks.h"
#include "shell/ui/framework/Messages.h"
#include "update/ProgramRestart.h"
#include "update/ReleaseInstall.h"
#include "update/ui/UpdateTexts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <thread>

UpdateFlow::Prompts UpdateFlow::Prompts::programDefaults()
{
    Prompts p;
    p.information = [](const QString& text) { ShowInformationMessage(text); };
    p.warning = [](const QString& text) { ShowWarningMessage(text); };
    p.ask = [](const QString& text) { return AskConfirmation(text); };
    p.showWait = [](const QString& text) { ShowWaitMessage(3, text); };
    p.closeWait = [] { CloseWaitMessage(); };
    p.openPackage = [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    p.openPage = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    p.showSection = [](int frameId) {
        if (ShellHost* host = ShellHost::instance())
            host->showSectionById(frameId);
    };
    p.activeSection = [] {
        ShellHost* host = ShellHost::instance();
        return host ? host->activeFrameId() : 0;
    };
    p.closeProgram = [] {
        if (ShellHost* host = ShellHost::instance())
            host->closeWithoutQuestion();
    };
    p.restartAfterExit = &RestartAfterExit;
    return p;
}

UpdateFlow::UpdateFlow(ConfigSource config, Prompts prompts) : config_(std::move(config)), prompts_(std::move(prompts)) {}

UpdateFlow& UpdateFlow::instance()
{
    // The instance is built on the first call; config_ is a function, so settings and paths are
    // read anew on each config_() call.
    static UpdateFlow flow(
        [] { return UpdateConfig::fromSettings(Settings::instance(), AppPaths::instance(), VersionText::plain()); },
        Prompts::programDefaults());
    return flow;
}

void UpdateFlow::runAside(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    // work and done are captured by reference; this is valid because runAside does not return
    // until join.
    std::thread worker([&] {
        work();
        done.store(true);
    });
    while (!done.load()) {
        // User input is excluded so that no command can start while the work runs; each pass
        // handles events for up to 50 ms, then sleeps 10 ms.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(10);
    }
    worker.join();
}

void UpdateFlow::manualCheck()
{
    // This check answers for itself; an automatic one that was being watched is covered by it.
    watching_ = false;
    FrameworkHooks::updateCheckStarted = true;
    Settings::instance().checkUpdatesCount = 0;
    BackgroundCheck& check = BackgroundCheck::instance();
    prompts_.showWait(QString::fromLatin1(UpdateTexts::Waiting));
    // A check already running (the automatic one) serves this request too.
    check.start(config_());
    // The wait lasts until the check has finished and is no longer running, which also covers a
    // check started earlier by startAutomaticCheck.
    while (!check.finished() || check.running()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(10);
    }
    prompts_.closeWait();
    const UpdateCheck::Outcome outcome = check.outcome();
    switch (outcome.result) {
    case UpdateCheck::Result::NotReachable:
        // The reason is appended on its own line only when there is one.
        prompts_.information(QString::fromLatin1(UpdateTexts::NoConnection) +
                             (outcome.reason.isEmpty() ? QString() : QStringLiteral("\r\n") + outcome.reason));
        break;
    case UpdateCheck::Result::UpToDate:
        prompts_.information(QString::fromLatin1(UpdateTexts::UpToDate));
        break;
    case UpdateCheck::Result::NewerAvailable:
        // The pending flag is set before the question, so it stays set even after a No.
        ProcessState::instance().updatePending = true;
        if (prompts_.ask(QString::fromLatin1(UpdateTexts::NewVersion)))
            installNewerProgram(outcome.packageUrl);
        break;
    }
}

void UpdateFlow::startAutomaticCheck()
{
    watching_ = BackgroundCheck::instance().start(config_());
}

void UpdateFlow::timerTick()
{
    const BackgroundCheck& check = BackgroundCheck::instance();
    if (!watching_ || !check.finished() || check.running())
        return;
    // The flag is cleared before the question, so a tick arriving while the dialog is open returns
    // early instead of asking again.
    watching_ = false;
    const UpdateCheck::Outcome outcome = check.outcome();
    // Anything but a newer version ends the automatic check quietly; so does a No.
    if (outcome.result != UpdateCheck::Result::NewerAvailable)
        return;
    ProcessState::instance().updatePending = true;
    if (prompts_.ask(QString::fromLatin1(UpdateTexts::NewVersion)))
        installNewerProgram(outcome.packageUrl);
}

void UpdateFlow::downloadFailed(const QString& reason, bool noKey, const QString& page)
{
    if (noKey) {
        // Without a key, no reason is given; only the download page is named.
        prompts_.warning(QString::fromLatin1(UpdateTexts::NoUpdateKey) +
                         QStringLiteral("\r\nThe new version can be downloaded from %1").arg(page));
        return;
    }
    prompts_.warning(QString::fromLatin1(UpdateTexts::CannotDownload) + QStringLiteral("\r\n") + reason +
                     QStringLiteral("\r\nPlease download it from %1\r\n").arg(page) +
                     QString::fromLatin1(UpdateTexts::InstallOver));
}

bool UpdateFlow::installNewerProgram(const QString& packageUrl)
{
    ProcessState& state = ProcessState::instance();
    const UpdateConfig config = config_();
    // Remembered so that every path on which the program keeps running can show it again.
    const int shownBefore = prompts_.activeSection();
    state.updateUnderWay = true;
    prompts_.showSection(0);

    ReleaseInstall::Outcome outcome;
    // The route is decided once; later steps branch on package.
    const bool package = ReleaseInstall::routeFor(config) == ReleaseInstall::Route::SystemPackage;
    prompts_.showWait(QString::fromLatin1(UpdateTexts::Downloading));
    runAside([&] {
        if (!package) {
            outcome = ReleaseInstall::installArchive(config);
            return;
        }
        QString url = packageUrl;
        // When the caller gave no address, a fresh check on the worker thread supplies one; an
        // empty result there ends with a reason.
        if (url.isEmpty())
            url = UpdateCheck::run(config).packageUrl;
        if (url.isEmpty()) {
            outcome.reason = QStringLiteral("The update site names no package for this system.");
            return;
        }
        outcome = ReleaseInstall::fetchPackage(config, url);
    });
    prompts_.closeWait();

    if (!outcome.ok) {
        state.updateUnderWay = false;
        downloadFailed(outcome.reason, outcome.failure == VerifiedDownload::Failure::NoKey, config.downloadPageUrl);
        // The download page is opened only on the package route, and not after NoKey, whose
        // message already names the page.
        if (package && outcome.failure != VerifiedDownload::Failure::NoKey)
            prompts_.openPage(config.downloadPageUrl);
        prompts_.showSection(shownBefore);
        return false;
    }
    if (package) {
        // The program keeps running on this route, so the under-way flag is cleared here, while
        // the archive route leaves it set until exit.
        state.updateUnderWay = false;
        prompts_.information(QString::fromLatin1(UpdateTexts::PackageReady));
        if (!prompts_.openPackage(outcome.packageFile)) {
            prompts_.warning(QStringLiteral("The package installer could not be opened.\r\nThe verified package is %1")
                                 .arg(outcome.packageFile));
            prompts_.openPage(config.downloadPageUrl);
        }
        prompts_.showSection(shownBefore);
        return true;
    }
    prompts_.information(QString::fromLatin1(UpdateTexts::WillRestart));
    // What to start is recorded before the normal shutdown begins, so the new program starts once
    // this process has ended.
    prompts_.restartAfterExit(outcome.program, outcome.arguments);
    prompts_.closeProgram();
    return true;
}
