// Program entry: file locations and settings first, then the main window, the data module and
// the message loop. The main window's close handler saves everything on the way out.
#include "shell/AppPaths.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/main/DataFolderLock.h"
#include "shell/ui/main/MainForm.h"
#include "shell/ui/main/StartOptions.h"
#include "store/DataModule.h"
#include "ModuleWiring.h"
#include "ProgramSections.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/db/FirebirdClient.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallicor"));

    QString error;
    const std::optional<StartOptions> options = StartOptions::parse(QApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "tallicor: %s\nUsage: tallicor [--screenshot FILE] [--section ID]\n", qPrintable(error));
        return 2;
    }

    // Where everything lives, and the engine's environment before the first attach.
    const AppPaths& paths = AppPaths::initialize();
    for (const QString& problem : paths.problems)
        std::fprintf(stderr, "tallicor: %s\n", qPrintable(problem));
    FirebirdClient::prepareEnvironment(paths.programFolder);
    DatabaseErrorHandler::setMessageSink([](const QString& text, bool fatal) { ShowErrorMessage(text, fatal); });

    // Nothing in the data folder is touched before this program holds it.
    DataFolderLock lock(paths.dataFolder);
    const DataFolderLock::Result held = lock.acquire();
    if (held == DataFolderLock::Result::HeldByOther || held == DataFolderLock::Result::Failed) {
        ShowErrorMessage(lock.message(held));
        return 1;
    }

    if (!Settings::instance().load(paths.settingsFile, paths.firstRun, paths, &error))
        std::fprintf(stderr, "tallicor: settings file not read, defaults in use: %s\n", qPrintable(error));

    // Sections that have their own frames replace the placeholders before the window builds them.
    installProgramSections();

    TMainForm mainForm;
    if (!mainForm.formCreate())
        return 0;

    Tdm dataModule;
    wireScreensToDataModule(dataModule);
    dataModule.open(paths.databaseFile);
    // The synchronisation data module and the categories dialog join here.

    if (options->section != 0)
        mainForm.setStartSection(options->section);
    if (!options->screenshotFile.isEmpty())
        mainForm.requestScreenshot(options->screenshotFile);
    mainForm.show();
    const int exitCode = QApplication::exec();
    return mainForm.screenshotFailed() ? 1 : exitCode;
}
