#include "UpdateWiring.h"

#include "ModuleWiring.h"
#include "shell/AppPaths.h"
#include "shell/Settings.h"
#include "shell/ui/about/VersionText.h"
#include "shell/ui/framework/FrameworkHooks.h"
#include "shell/ui/main/MainFormHooks.h"
#include "update/UpdateCheck.h"
#include "update/UpdateConfig.h"
#include "update/VerifiedDownload.h"
#include "update/VersionNumber.h"
#include "update/ui/UpdateFlow.h"

#include <QCoreApplication>

void installUpdateCheck(MainFormHooks& hooks)
{
    hooks.checkForUpdates = [] { UpdateFlow::instance().manualCheck(); };
    hooks.updateTimerTick = [] { UpdateFlow::instance().timerTick(); };
    // Section activation counts the starts and calls this on the ninth.
    FrameworkHooks::startAutomaticUpdateCheck = [] { UpdateFlow::instance().startAutomaticCheck(); };
    // The database-update step: the version order, the verified script and the newer program.
    DatabaseUpdateServices& database = databaseUpdateServices();
    database.compareVersions = [](const QString& first, const QString& second) {
        if (VersionNumber::isOlder(first, second))
            return -1;
        return VersionNumber::isOlder(second, first) ? 1 : 0;
    };
    database.downloadScript = [] {
        const UpdateConfig config = UpdateConfig::fromSettings(Settings::instance(), AppPaths::instance(), VersionText::plain());
        QString reason;
        // The script lands where the data module's update step looks first.
        return DownloadUpdateScript(config, AppPaths::instance().updateScriptAppDataCopy, &reason);
    };
    database.install = [] { UpdateFlow::instance().installNewerProgram(); };
    // The check's thread is never waited for: a close stops its transfer.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { BackgroundCheck::instance().cancel(); });
}
