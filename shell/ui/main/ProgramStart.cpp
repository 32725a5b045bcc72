/*
 * Carries out start-up steps that report their own problems in message boxes. The settings step
 * registers the settings file with RunCleanup only when this run may write it back: after a good
 * read, or after the unreadable file was moved aside. Opening the data module turns any exception
 * into a fatal error box.
 */
#include "shell/ui/main/ProgramStart.h"

#include "shell/AppPaths.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/main/RunCleanup.h"
#include "shell/ui/main/StartupMessages.h"
#include "store/DataModule.h"

#include <QFileInfo>

void ProgramStart::reportSetAside(const AppPaths& paths)
{
    if (!paths.setAside.isEmpty())
        ShowInformationMessage(StartupMessages::databasesSetAside(paths.setAside, paths.dataFolder));
    if (!paths.problems.isEmpty())
        ShowWarningMessage(paths.problems.join(QStringLiteral("\r\n")));
}

void ProgramStart::loadSettings(const AppPaths& paths)
{
    Settings& settings = Settings::instance();
    QString error;
    if (settings.load(paths.settingsFile, paths.firstRun, paths, &error)) {
        RunCleanup::instance().setSettingsFile(paths.settingsFile);
        return;
    }
    // The unreadable file is kept for the user; a new one is written at close.
    const QString keptAs = AppPaths::moveAside(paths.settingsFile, paths.today);
    // An empty result means the move failed, so the file stays unregistered and a fatal end will
    // not write over the unreadable one.
    if (!keptAs.isEmpty())
        RunCleanup::instance().setSettingsFile(paths.settingsFile);
    ShowWarningMessage(StartupMessages::settingsUnreadable(paths.settingsFile, error, keptAs));
}

bool ProgramStart::openDataModule(Tdm& module, const QString& databaseFile)
{
    try {
        module.open(databaseFile);
        return true;
    } catch (...) {
        // The second argument marks the error as fatal; reaching the return means the box came
        // back instead of ending the process.
        ShowEscapedError(std::current_exception(), true);
        return false;
    }
}
