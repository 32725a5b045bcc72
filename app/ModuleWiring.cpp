#include "ModuleWiring.h"
#include "OptionsWiring.h"

#include "shell/IniFile.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/FrameworkHooks.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/GridLayouts.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/MainFormHooks.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "transactions/PostingRules.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QPalette>
#include <QDir>

namespace {

QWidget* mainWindow()
{
    ShellHost* host = ShellHost::instance();
    return host ? host->window() : nullptr;
}

QColor fromSettingsColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

void pumpPaintEvents()
{
    ProcessState& state = ProcessState::instance();
    state.enterEventPump();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    state.leaveEventPump();
}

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
    hooks.processEvents = &pumpPaintEvents;

    FrameworkHooks::refreshCategoryListsIfPending = [&module] { module.postingRules().refreshCategoryListsIfPending(); };
    FrameworkHooks::refreshCategoryLists = [&module] { module.postingRules().refreshCategoryLists(); };
    FrameworkHooks::afterPostProcessing = [&module] {
        if (module.qTransactions())
            module.postingRules().afterPostStep(*module.qTransactions());
    };
    // Leaving a section stores its rows as the sections do themselves: an untouched new row goes.
    FrameworkHooks::postPendingRow = [](RecordSet& records) {
        Tdm* current = dm();
        if (!current) {
            records.post();
            return;
        }
        if (records.state() == RecordSet::State::Insert &&
            current->postingRules().discardUntouchedInsert(records, false))
            return;
        current->post(records);
    };
}

void wireProgramHooks(MainFormHooks& hooks)
{
    hooks.restoreGridLayouts = [](const QString& settingsFile) {
        IniFile ini;
        QString error;
        if (!ini.load(settingsFile, &error)) {
            ShowWarningMessage(QStringLiteral("The column widths could not be read from %1: %2")
                                   .arg(QDir::toNativeSeparators(settingsFile), error));
            return;
        }
        GridLayouts::restoreAll(ini, GridLayouts::collect(mainWindow()));
    };
    hooks.saveGridLayouts = [](const QString& settingsFile) {
        IniFile ini;
        QString error;
        if (ini.load(settingsFile, &error)) {
            GridLayouts::saveAll(ini, GridLayouts::collect(mainWindow()));
            if (ini.save(settingsFile, &error))
                return;
        }
        ShowErrorMessage(QStringLiteral("The column widths could not be saved to %1: %2")
                             .arg(QDir::toNativeSeparators(settingsFile), error));
    };
    // The grid background of every section's grids; footers and cell colours follow each
    // section's own re-apply step, which knows which footer is an expense.
    hooks.applyGridColors = [] {
        const QColor background = fromSettingsColor(Settings::instance().backgroundColor);
        for (TallicorGrid* grid : GridLayouts::collect(mainWindow())) {
            QPalette colors = grid->palette();
            colors.setColor(QPalette::Base, background);
            grid->setPalette(colors);
        }
    };
    OptionsWiring::install(hooks);
}

void wireProgramHooks()
{
    wireProgramHooks(MainFormHooks::instance());
}
