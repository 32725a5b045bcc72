/*
 * Binds the program's screens and shared services to the hooks that the data module, the grid
 * framework and the main window call, so that those parts never reach the screens themselves.
 * wireScreensToDataModule gives the module its messages, wait window, status bar and cursor, sets
 * its before-attach step to the pending update script, and points the framework's posting steps at
 * the module's posting rules. wireProgramHooks fills the main window's hooks for grid layouts, the
 * database version check and update tick, the demo toggle and grid colours, and then lets the
 * Options wiring add its own. The database-update step is rebuilt at each tick from the shared
 * DatabaseUpdateServices.
 */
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
#include "store/upgrade/DatabaseUpdateStep.h"
#include "store/upgrade/DatabaseVersion.h"
#include "store/upgrade/DemoDatabase.h"
#include "store/upgrade/UpdateScriptRunner.h"
#include "shell/AppPaths.h"
#include "protection/ui/ProtectionSection.h"
#include "shell/ParamList.h"
#include "shell/ui/about/SplashForm.h"
#include "shell/ui/main/MainForm.h"
#include "shell/ui/main/SectionCatalog.h"
#include "transactions/PostingRules.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QPalette>
#include <QDir>
#include <QTimer>

namespace {

// Null when no shell host exists; callers pass that on as is.
QWidget* mainWindow()
{
    ShellHost* host = ShellHost::instance();
    return host ? host->window() : nullptr;
}

QColor fromSettingsColor(int bgr)
{
    // The lowest byte is taken as red, the next as green and the third as blue, and a top byte is
    // dropped: 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The splash window's status line, while the splash window is up.
void setSplashStatus(const QString& text)
{
    // Every top-level splash form gets the text; with none shown the call does nothing.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<TSplashForm*>(w)) {
            splash->setStatus(text);
            // repaint paints at once instead of queueing a paint, so the text shows before control
            // goes back to the event loop.
            splash->repaint();
        }
    }
}

// The pending update script, applied to the demo and the user's database before the data module
// attaches to a file. Nothing to do (and nothing touched) without a script.
void applyPendingUpdateScript()
{
    const AppPaths& paths = AppPaths::instance();
    UpdateScriptRunner runner({paths.updateScriptAppDataCopy, paths.updateScriptProgramCopy, paths.demoDatabaseFile,
                               paths.databaseFile},
                              {&setSplashStatus, [](const QString& text) { ShowErrorMessage(text); }});
    runner.run();
}

void tickDatabaseUpdate()
{
    Settings& settings = Settings::instance();
    // The hooks are built afresh at every tick, and the three services are copied from
    // databaseUpdateServices() at that moment, so services set after wiring are used from the next
    // tick on.
    DatabaseUpdateStep::Hooks hooks;
    hooks.information = [](const QString& text) { ShowInformationMessage(text); };
    hooks.warning = [](const QString& text) { ShowWarningMessage(text); };
    // stopTimer and openTransactions do nothing while the main window or the host is absent.
    hooks.stopTimer = [] {
        if (TMainForm* window = TMainForm::instance())
            window->updateTimer()->stop();
    };
    hooks.openTransactions = [] {
        if (ShellHost* host = ShellHost::instance())
            host->showSectionById(FrameId::Transactions);
    };
    // Reopening the user's database runs the data module's update-script step first.
    hooks.applyUpdateScript = [] {
        if (Tdm* module = dm())
            module->open(AppPaths::instance().databaseFile);
    };
    const DatabaseUpdateServices& services = databaseUpdateServices();
    hooks.compareVersions = services.compareVersions;
    hooks.downloadScript = services.downloadScript;
    hooks.install = services.install;
    DatabaseUpdateStep step(hooks);
    // The tick gets the stored database version from the parameter list and the program's own
    // version; the script address is the settings' update host with "/download" appended.
    step.tick(ProcessState::instance(), settings.mandatoryUpdateCount,
              ParamList::instance().value(QLatin1String(ParamList::DatabaseVersion)),
              DatabaseVersion::programVersionText(), settings.updateHost + QStringLiteral("/download"));
}

} // namespace

DatabaseUpdateServices& databaseUpdateServices()
{
    // Function-local static, built at the first call and shared by all callers, so whoever fills
    // the three functions and tickDatabaseUpdate see the same object.
    static DatabaseUpdateServices services;
    return services;
}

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
    // Each true must be matched by a false, since Qt stacks override cursors and
    // restoreOverrideCursor undoes only the latest one.
    hooks.setBusyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::restoreOverrideCursor();
    };
    hooks.processEvents = &pumpPaintEvents;
    // Once set here, the script step runs at each later open of a file by this module.
    module.setBeforeAttach(&applyPendingUpdateScript);

    // These framework hooks keep a reference to module, so the module must outlive every call of
    // them.
    FrameworkHooks::refreshCategoryListsIfPending = [&module] { module.postingRules().refreshCategoryListsIfPending(); };
    FrameworkHooks::refreshCategoryLists = [&module] { module.postingRules().refreshCategoryLists(); };
    FrameworkHooks::afterPostProcessing = [&module] {
        // The after-post step is skipped while the module has no transactions dataset.
        if (module.qTransactions())
            module.postingRules().afterPostStep(*module.qTransactions());
    };
    // Leaving a section stores its rows as the sections do themselves: an untouched new row goes.
    FrameworkHooks::postPendingRow = [](RecordSet& records) {
        // The current module is looked up at each call rather than the wired one being used; with
        // none, the rows are posted directly.
        Tdm* current = dm();
        if (!current) {
            records.post();
            return;
        }
        // Only a row in insert state is offered for discarding; a true answer ends the call
        // without a post.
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
        // An unreadable settings file shows a warning and leaves every grid's layout as it is.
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
        // The file is read before the layouts are written into it; a failed read skips both the
        // write and the save, so the file is never rewritten from an empty start, and either
        // failure shows the error text of the step that failed.
        if (ini.load(settingsFile, &error)) {
            GridLayouts::saveAll(ini, GridLayouts::collect(mainWindow()));
            if (ini.save(settingsFile, &error))
                return;
        }
        ShowErrorMessage(QStringLiteral("The column widths could not be saved to %1: %2")
                             .arg(QDir::toNativeSeparators(settingsFile), error));
    };
    hooks.checkDatabaseVersion = [] {
        const ParamList& params = ParamList::instance();
        const QString name = QLatin1String(ParamList::DatabaseVersion);
        // The pending flag is only set here, never cleared; the check is told whether the version
        // parameter exists at all, as well as its value, the program's version and the mandatory
        // update count.
        if (DatabaseVersion::check(params.contains(name), params.value(name), DatabaseVersion::programVersionText(),
                                   Settings::instance().mandatoryUpdateCount))
            ProcessState::instance().databaseUpdatePending = true;
    };
    hooks.databaseUpdateTick = &tickDatabaseUpdate;
    // The demo household's database in place of the user's, or back. Synchronisation cycles do not
    // start while the demo is open.
    hooks.toggleDemo = [] {
        const AppPaths& paths = AppPaths::instance();
        DemoDatabase::toggle(*dm(), {paths.databaseFile, paths.demoDatabaseFile}, ProcessState::instance(),
                             Settings::instance().demoOpened, paths.currentYear);
        ProtectionSection::followDatabase();
    };
    // The grid background of every section's grids (white while the demo is open); footers and
    // cell colours follow each section's own re-apply step, which knows which footer is an expense.
    hooks.applyGridColors = [] {
        const QColor background = ProcessState::instance().demoMode
                                      ? QColor(Qt::white)
                                      : fromSettingsColor(Settings::instance().backgroundColor);
        for (TallicorGrid* grid : GridLayouts::collect(mainWindow())) {
            // Only the palette's Base role changes; any other roles a grid has set stay as they
            // are.
            QPalette colors = grid->palette();
            colors.setColor(QPalette::Base, background);
            grid->setPalette(colors);
        }
    };
    OptionsWiring::install(hooks);
}

void wireProgramHooks()
{
    // Same as above, on the process-wide hook set from MainFormHooks::instance().
    wireProgramHooks(MainFormHooks::instance());
}
