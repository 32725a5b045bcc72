// The main window's create, show and close handlers: the start-up and shutdown sequences.
#include "shell/ui/main/MainForm.h"
#include "shell/CrashPoints.h"

#include "shell/AppPaths.h"
#include "shell/FiscalYear.h"
#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/about/SplashForm.h"
#include "shell/ui/framework/ChildFrame.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/main/LongToolTips.h"
#include "shell/ui/main/MainMenus.h"
#include "shell/ui/main/RunCleanup.h"
#include "shell/ui/main/SectionBar.h"
#include "shell/ui/main/SectionCatalog.h"
#include "shell/ui/main/SectionRoutes.h"
#include "shell/ui/main/StartupMessages.h"
#include "shell/ui/main/ThemeManager.h"
#include "shell/ui/main/WindowRules.h"
#include "store/DataModule.h"
#include "store/db/DbError.h"
#include "store/db/DbTransaction.h"
#include "store/dataset/RecordSet.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

void logProblem(const QString& text)
{
    std::fprintf(stderr, "tallicor: %s\n", qPrintable(text));
}

// A server procedure of the start and close sequences. A failure is shown (the central handler
// has shown its own fixed messages already) and the sequence goes on.
void runProcedure(const QString& name, const QVariantMap& inputs = {})
{
    Tdm* module = dm();
    if (!module || !module->isOpen())
        return;
    try {
        module->executeProcedure(name, inputs);
    } catch (const DbError& e) {
        ShowErrorMessage(StartupMessages::startStepFailed(name, e.text()));
    } catch (const SilentAbort&) {
        // reported by the central handler
    } catch (const std::exception& e) {
        ShowErrorMessage(StartupMessages::startStepFailed(name, QString::fromUtf8(e.what())));
    }
}

// Ends the process at once, giving the data folder back first.
void endNow(const std::function<void(int)>& exitProcess, int code)
{
    if (exitProcess) {
        exitProcess(code);
        return;
    }
    RunCleanup::instance().releaseLock();
    std::exit(code);
}

} // namespace

// ---- create handler

bool TMainForm::formCreate()
{
    return createHandlerSteps();
}

bool TMainForm::createHandlerSteps()
{
    const AppPaths& paths = AppPaths::instance();
    Settings& settings = Settings::instance();
    ProcessState& state = ProcessState::instance();
    const auto fatal = [this](const QString& text) {
        if (hooks_.fatalError)
            hooks_.fatalError(text);
        else
            ShowErrorMessage(text, true);
        return false;
    };
    const auto bothMissing = [&paths] {
        return !QFileInfo::exists(paths.databaseFile) && !QFileInfo::exists(paths.encryptedDatabaseFile);
    };

    // 1. Locale formats: one for display, one for parsing code to adjust.
    displayFormats_ = QLocale::system();
    parseFormats_ = QLocale::system();
    // 2. Theme.
    themes_->applyFromSettings();
    // 3. A database file must be there.
    if (bothMissing())
        return fatal(StartupMessages::databaseNotFound(paths, settings.useEncryption));
    // 4. Every run starts on the user's own database.
    state.demoMode = false;
    (*actions_)[MainAction::Demo]->setText(QStringLiteral("Open Demo Database"));
    // 5. Shared-folder conflict scan, unless another run is marked as active.
    crashPoint("start.conflict-scan");
    if (!QFileInfo::exists(paths.runningMarkerFile) && hooks_.conflictScan)
        hooks_.conflictScan();
    // 6. Password and decryption.
    if (bothMissing())
        return fatal(StartupMessages::dataFileMissing());
    if ((QFileInfo::exists(paths.encryptedDatabaseFile) || settings.useEncryption) && hooks_.askPassword
        && !hooks_.askPassword()) {
        endNow(hooks_.exitProcess, 0);
        return false;
    }
    crashPoint("start.password-given");
    // 7. Running marker: an empty file while the program runs.
    QFile marker(paths.runningMarkerFile);
    const bool marked = marker.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QString markerError = marker.errorString();
    marker.close();
    RunCleanup::instance().runStarted(marked ? paths.runningMarkerFile : QString());
    if (!marked)
        ShowWarningMessage(StartupMessages::markerNotWritten(paths.runningMarkerFile, markerError));
    crashPoint("start.marker-written");
    // 8. Splash window.
    state.startingUp = true;
    splash_ = new TSplashForm;
    splash_->show();
    splash_->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // 9. The synchronisation status text ("Offline") belongs to the synchronisation module.
    // 10. Every section, created once.
    createSectionFrames();
    crashPoint("start.frames-created");
    // 11. Window size.
    WindowSizeRules::apply(*this, settings);
    // 12. Themes menu; hints stay up for a minute.
    themes_->fillMenu(menus_->themesMenu());
    qApp->installEventFilter(new LongToolTips(this));
    return true;
}

// ---- show handler

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (firstShowDone_)
        return;
    firstShowDone_ = true;
    formShow();
}

void TMainForm::formShow()
{
    Settings& settings = Settings::instance();
    ProcessState& state = ProcessState::instance();
    const AppPaths& paths = AppPaths::instance();

    // The database's version decides whether the first section is the empty one (step 8).
    if (hooks_.checkDatabaseVersion)
        hooks_.checkDatabaseVersion();
    // 1. Loan list.
    if (hooks_.openLoanList) {
        const QList<LoanEntry> loans = hooks_.openLoanList();
        sectionBar_->setLoans(loans);
        loanCount_ = int(loans.size());
    }
    // 2. The group of the initial section.
    const InitialSection initial = InitialSection::forInitFrame(settings.initFrame, settings);
    if (initial.group != GroupTag::None)
        sectionBar_->openGroup(initial.group);
    // 3. Due scheduled transactions and the period tables.
    runProcedure(QStringLiteral("ACTIVATERECURRINGTRANSACTIONS"));
    runProcedure(QStringLiteral("POPULATE_TITLES"), {{QStringLiteral("PYEAR"), paths.currentYear}});
    runProcedure(QStringLiteral("TR_BALANCES_BY_PN"));
    crashPoint("start.procedures-run");
    // 4. Years shown by net worth and the dashboards.
    state.NetWorthYear = paths.currentYear;
    state.DashboardYear = FiscalYear::of(paths.currentYear, paths.currentMonth, ParamList::instance().yearBegins());
    // 5. and 6. Grid layouts and grid preparation.
    if (hooks_.restoreGridLayouts)
        hooks_.restoreGridLayouts(paths.settingsFile);
    if (hooks_.prepareGrids)
        hooks_.prepareGrids();
    // 7. The application title: what the desktop shows for the program's window icon.
    setWindowIconText(paths.folderName.isEmpty() ? QStringLiteral("Tallicor") : paths.folderName);
    // 8. The first section.
    if (state.databaseUpdatePending)
        activateFrame(FrameId::Dummy);
    else if (startSection_ != 0)
        showSection(startSection_);
    else
        openInitialSection();
    // 9. Tip of the day (not when only a picture is taken).
    if (settings.showTipOfTheDay && screenshotFile_.isEmpty())
        tiTipOfTheDay_->start();
    // 10. Splash gone, start-up over.
    delete splash_;
    state.startingUp = false;
    crashPoint("start.shown");
    // 11. The update timer ticks from here on; a pending database update gets its first step at
    // once (which may stop the timer again).
    tiUpdateAvailable_->start();
    if (state.databaseUpdatePending && hooks_.databaseUpdateTick)
        hooks_.databaseUpdateTick();

    if (!screenshotFile_.isEmpty()) {
        // A picture shows the window at a common desktop size whatever the (virtual) screen is,
        // once the section's first timer ticks (prompts, blinking) have run.
        if (isMaximized())
            showNormal();
        resize(size().expandedTo(QSize(1280, 800)));
        QTimer::singleShot(700, this, &TMainForm::takeScreenshot);
    }
}

void TMainForm::openInitialSection()
{
    const InitialSection initial = InitialSection::forInitFrame(Settings::instance().initFrame, Settings::instance());
    if (initial.command)
        (*actions_)[*initial.command]->trigger();
}

void TMainForm::updateTimerTick()
{
    const ProcessState& state = ProcessState::instance();
    if (state.dialogUp() || state.EditInProgress || state.closing || state.insideEventPump())
        return;
    if (state.databaseUpdatePending && hooks_.databaseUpdateTick)
        hooks_.databaseUpdateTick();
    if (hooks_.updateTimerTick && !ProcessState::instance().closing)
        hooks_.updateTimerTick();
}

void TMainForm::tipTimerTick()
{
    tiTipOfTheDay_->stop();
    const ProcessState& state = ProcessState::instance();
    if (!state.dialogUp() && !state.EditInProgress && !state.closing)
        (*actions_)[MainAction::TipOfTheDay]->trigger();
}

// ---- screenshot

void TMainForm::takeScreenshot()
{
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!grab().save(screenshotFile_, "PNG")) {
        screenshotFailed_ = true;
        logProblem(QStringLiteral("cannot write the picture %1").arg(screenshotFile_));
    }
    close();
}

// ---- close

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
    if (!formCloseQuery()) {
        event->ignore();
        return;
    }
    formClose();
    closed_ = true;
    event->accept();
}

bool TMainForm::formCloseQuery()
{
    // A row that cannot be stored keeps the program open on it rather than being dropped.
    if (!activeSectionCanLeave())
        return false;
    const bool unattended = !screenshotFile_.isEmpty() || closeUnattended_;
    if (Settings::instance().confirmExit && !unattended) {
        const QString question = StartupMessages::exitQuestion();
        const bool yes = hooks_.confirm ? hooks_.confirm(question) : AskConfirmation(question);
        if (!yes)
            return false;
    }
    ProcessState::instance().closing = true;
    return true;
}

void TMainForm::formClose()
{
    const AppPaths& paths = AppPaths::instance();
    Settings& settings = Settings::instance();
    tiTipOfTheDay_->stop();
    tiUpdateAvailable_->stop();

    // 1. The message window.
    ShowWaitMessage(3, StartupMessages::savingOnClose());
    // 2. Category lists changed since start.
    if (ProcessState::instance().categoriesChanged)
        runProcedure(QStringLiteral("TRUNCATECATEGORIES"));
    // 3. Window state and size.
    WindowSizeRules::store(*this, settings);
    // 4. The saving steps, in order. Each runs on its own: a failure is remembered and shown, and
    // the steps after it still run, so the data folder always reaches its at-rest state (an
    // encrypted database is never left decrypted because a grid layout could not be saved).
    // Only the steps that spread this run's files (the shared-folder copy) and the marker that
    // says the run ended cleanly wait for every step before them to have succeeded.
    struct CloseStep
    {
        const char* what;
        std::function<void()> run;
        bool onlyAfterSuccess = false;
    };
    const std::vector<CloseStep> steps = {
        {"leaving the current section", [this] {
             if (active_.deactivateHandler)
                 active_.deactivateHandler();
         }},
        {"saving the settings", [&] {
             QString error;
             if (!settings.save(paths.settingsFile, &error))
                 ShowErrorMessage(StartupMessages::settingsNotSaved(paths.settingsFile, error));
         }},
        {"saving the column layouts", [this, &paths] {
             if (hooks_.saveGridLayouts)
                 hooks_.saveGridLayouts(paths.settingsFile);
         }},
        {"committing the open transactions", [] {
             if (Tdm* module = dm(); module && module->isOpen()) {
                 if (module->trWrite().isActive())
                     module->trWrite().commit();
                 if (module->trRead().isActive())
                     module->trRead().commit();
             }
         }},
        {"finishing the synchronisation", [this] {
             if (hooks_.finishSynchronization)
                 hooks_.finishSynchronization();
         }},
        {"closing the database", [] {
             if (Tdm* module = dm(); module && module->isOpen())
                 module->close();
         }},
        {"protecting the data folder", [this] {
             if (hooks_.bringToRestState)
                 hooks_.bringToRestState();
         }},
        {"copying the data files to the shared folder", [this] {
             if (hooks_.copyToSharedFolder)
                 hooks_.copyToSharedFolder();
         }, true},
        {"removing the running marker", [&paths] {
             QFile::remove(paths.runningMarkerFile);
             RunCleanup::instance().clearMarker();
         }, true},
    };
    QStringList failures;
    for (const CloseStep& step : steps) {
        if (step.onlyAfterSuccess && !failures.isEmpty())
            continue;
        crashPoint("close", step.what);
        try {
            step.run();
        } catch (...) {
            QString why;
            try {
                throw;
            } catch (const std::exception& e) {
                why = QString::fromUtf8(e.what());
            } catch (...) {
            }
            failures << QStringLiteral("%1: %2").arg(QString::fromLatin1(step.what), why);
        }
    }
    crashPoint("close.done");
    CloseWaitMessage();
    // Files not written stay as they were (the marker too); the user learns why.
    if (!failures.isEmpty())
        ShowErrorMessage(StartupMessages::closingFailed(failures.join(QStringLiteral("\r\n"))));
}

void TMainForm::closeForEnd()
{
    // A logout or a termination request: no question, no refusal, the same saving steps.
    if (closed_)
        return;
    closed_ = true;
    ProcessState::instance().closing = true;
    formClose();
    hide();
}
