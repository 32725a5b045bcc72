#include "ModuleWiring.h"

#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/FrameworkHooks.h"
#include "shell/ui/framework/Messages.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "transactions/PostingRules.h"

#include <QApplication>
#include <QCursor>

void wireScreensToDataModule(Tdm& module)
{
    ModuleHooks& hooks = module.hooks();
    hooks.showInformation = [](const QString& text) { ShowInformationMessage(text); };
    hooks.showError = [](const QString& text) { ShowErrorMessage(text); };
    // The data module has already asked whether the run is long: show the text as it is.
    hooks.showWait = [](const QString& text) { ShowWaitMessage(3, text); };
    hooks.closeWait = [] { CloseWaitMessage(); };
    hooks.setStatusText = [](int panel, const QString& text) {
        if (ShellHost* host = ShellHost::instance())
            host->setStatusText(panel, text);
    };
    hooks.setBusyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::restoreOverrideCursor();
    };
    hooks.processEvents = [] { QCoreApplication::processEvents(); };

    FrameworkHooks::refreshCategoryListsIfPending = [&module] { module.postingRules().refreshCategoryListsIfPending(); };
    FrameworkHooks::refreshCategoryLists = [&module] { module.postingRules().refreshCategoryLists(); };
    FrameworkHooks::afterPostProcessing = [&module] {
        if (module.qTransactions())
            module.postingRules().afterPostStep(*module.qTransactions());
    };
}
