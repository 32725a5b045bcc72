#include "UpdateWiring.h"

#include "shell/ui/framework/FrameworkHooks.h"
#include "shell/ui/main/MainFormHooks.h"
#include "update/UpdateCheck.h"
#include "update/ui/UpdateFlow.h"

#include <QCoreApplication>

void installUpdateCheck(MainFormHooks& hooks)
{
    hooks.checkForUpdates = [] { UpdateFlow::instance().manualCheck(); };
    hooks.updateTimerTick = [] { UpdateFlow::instance().timerTick(); };
    // Section activation counts the starts and calls this on the ninth.
    FrameworkHooks::startAutomaticUpdateCheck = [] { UpdateFlow::instance().startAutomaticCheck(); };
    // The check's thread is never waited for: a close stops its transfer.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { BackgroundCheck::instance().cancel(); });
}
