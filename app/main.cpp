// Program entry: file locations and settings first, then the main window, the data module and
// the message loop. The main window's close handler saves everything on the way out; an early end
// (a fatal error anywhere) still saves the run's settings, removes the marker and frees the folder.
#include "ConsoleCommandList.h"
#include "shell/AppPaths.h"
#include "shell/ConsoleCommands.h"
#include "shell/CrashPoints.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/main/DataFolderLock.h"
#include "shell/ui/main/MainForm.h"
#include "shell/ui/main/ProgramApplication.h"
#include "shell/ui/main/ProgramStart.h"
#include "shell/ui/main/RunCleanup.h"
#include "shell/ui/main/StartOptions.h"
#include "shell/ui/main/TerminationSignals.h"
#include "store/DataModule.h"
#include "ModuleWiring.h"
#include "ProgramSections.h"
#include "protection/ui/ProtectionSection.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/db/FirebirdClient.h"
#include "sync/ui/SyncWiring.h"
#include "update/ProgramSwap.h"
#include "UnattendedSession.h"
#include "UpdateWiring.h"

#include <QIcon>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    // "tallicor COMMAND ..." runs a command without a display; anything else starts the window.
    installConsoleCommands();
    if (ConsoleCommands::isCommand(argc, argv))
        return ConsoleCommands::run(argc, argv);

    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallicor"));
    // The desktop's menu entry and icon name this program by its desktop file.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tallicor.Tallicor"));
    QIcon icon = QIcon::fromTheme(QStringLiteral("org.tallicor.Tallicor"));
    if (icon.isNull()) {
        icon.addFile(QStringLiteral(":/icons/tallicor-48.png"));
        icon.addFile(QStringLiteral(":/icons/tallicor-256.png"));
    }
    QApplication::setWindowIcon(icon);

    QString error;
    const std::optional<StartOptions> options = StartOptions::parse(QApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "tallicor: %s\n%s", qPrintable(error), qPrintable(ConsoleCommands::usage()));
        return 2;
    }

    if (!options->sessionFile.isEmpty() && !UnattendedSession::prepare(options->sessionFile, &error)) {
        std::fprintf(stderr, "tallicor: %s\n", qPrintable(error));
        return 2;
    }

    // Every way out of the run gives the data folder back.
    SetProcessExitFunction([](int code) {
        RunCleanup::instance().afterFatalError();
        std::exit(code);
    });
    MainFormHooks::instance().exitProcess = [](int code) {
        RunCleanup::instance().releaseLock();
        std::exit(code);
    };

    // An update's folder swap cut short left the user's folder in the unpacked release: it goes
    // back before the data folder is chosen.
    QString swapProblem;
    ProgramSwap::recover(QCoreApplication::applicationDirPath(), &swapProblem);
    if (!swapProblem.isEmpty())
        ShowWarningMessage(swapProblem);

    // Where everything lives, and the engine's environment before the first attach.
    const AppPaths& paths = AppPaths::initialize();
    FirebirdClient::prepareEnvironment(paths.programFolder);
    DatabaseErrorHandler::setMessageSink([](const QString& text, bool fatal) { ShowErrorMessage(text, fatal); });

    // Nothing in the data folder is touched before this program holds it.
    DataFolderLock lock(paths.dataFolder);
    const DataFolderLock::Result held = lock.acquire();
    if (held == DataFolderLock::Result::HeldByOther || held == DataFolderLock::Result::Failed) {
        ShowErrorMessage(lock.message(held));
        return 1;
    }
    RunCleanup::instance().setLock(&lock);
    crashPoint("start.locked");
    ProgramStart::reportSetAside(paths);
    ProgramStart::loadSettings(paths);
    crashPoint("start.settings-read");

    // An unattended picture of a protected folder reads the access password from standard input
    // (never from the command line): "echo PASSWORD | tallicor --screenshot FILE".
    if ((!options->screenshotFile.isEmpty() || !options->sessionFile.isEmpty()) && !::isatty(STDIN_FILENO))
        ProtectionSection::usePasswordFromStandardInput(options->sessionFile.isEmpty());

    // Sections that have their own frames replace the placeholders before the window builds them.
    installProgramSections();
    wireProgramHooks();
    installSynchronization(MainFormHooks::instance());
    installUpdateCheck(MainFormHooks::instance());

    TMainForm mainForm;
    Tdm dataModule;
    // A fatal error during the run still closes the database and brings the folder to rest.
    RunCleanup::instance().setRestStep([&dataModule] {
        try {
            if (dataModule.isOpen())
                dataModule.close();
        } catch (...) {
            // still attached: the at-rest step keeps the database plain and says so
        }
        ProtectionSection::bringToRest();
    });
    try {
        if (!mainForm.formCreate())
            return 0;
        wireScreensToDataModule(dataModule);
        if (!ProgramStart::openDataModule(dataModule, paths.databaseFile))
            return 0;
        crashPoint("start.database-open");
        startSynchronization(mainForm, paths.databaseFile);
        // The categories dialog joins here.
        if (options->section != 0)
            mainForm.setStartSection(options->section);
        if (!options->screenshotFile.isEmpty())
            mainForm.requestScreenshot(options->screenshotFile);
        mainForm.show();
        if (!options->sessionFile.isEmpty())
            UnattendedSession::runAfterShow(mainForm);
    } catch (...) {
        ShowEscapedError(std::current_exception(), true);
        return 0;
    }
    // A logout or a termination request ends the run through the same close steps as File > Exit.
    const auto endThroughClose = [&mainForm] {
        mainForm.closeForEnd();
        QApplication::quit();
    };
    TerminationSignals terminationSignals(endThroughClose);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm, [&endThroughClose](QSessionManager&) {
        endThroughClose();
    });
    const int exitCode = QApplication::exec();
    RunCleanup::instance().releaseLock();
    return mainForm.screenshotFailed() ? 1 : exitCode;
}
