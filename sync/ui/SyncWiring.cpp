/*
 * Ties synchronisation into the main window's start and close through MainFormHooks: the
 * shared-folder conflict scan and copy-in, the copy-out, finishing the module and the account
 * dialog. startSynchronization() creates the SyncModule once the database is open and keeps it in
 * a file-scope QPointer. The hooks check that pointer, because it stays null before the database
 * opens and becomes null again once the module is destroyed. sharedConfig() rebuilds the
 * shared-folder configuration from the current settings on each call.
 */
#include "sync/ui/SyncWiring.h"

#include "shell/AppPaths.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/main/MainForm.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/RunCleanup.h"
#include "sync/ClientIdentity.h"
#include "sync/SharedFolder.h"
#include "sync/SyncModule.h"
#include "sync/ui/DropBoxConflictsForm.h"
#include "sync/ui/SyncSignInForm.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <cstdlib>

namespace {

// QPointer clears itself when the module is destroyed, so a check before use is enough.
QPointer<SyncModule> module;

SharedFolder::Config sharedConfig()
{
    const AppPaths& paths = AppPaths::instance();
    const Settings& settings = Settings::instance();
    // Sharing is on only when it is enabled and the folder is a non-empty absolute path; otherwise
    // the config turns it off.
    const bool usable = !settings.dropboxFolder.isEmpty() && QDir::isAbsolutePath(settings.dropboxFolder);
    return {paths.dataFolder, settings.dropboxFolder, settings.enableDropboxSync && usable, settings.useEncryption};
}

void report(const QString& heading, const QStringList& problems)
{
    // An empty list shows nothing, so every caller can pass its problems unconditionally.
    if (!problems.isEmpty())
        ShowWarningMessage(heading + QStringLiteral("\r\n\r\n") + problems.join(QStringLiteral("\r\n")));
}

void conflictScan()
{
    Settings& settings = Settings::instance();
    const SharedFolder::StartResult result = SharedFolder::startUp(
        sharedConfig(), QDateTime::currentDateTime(), TDropBoxConflictsForm::chooser(AppPaths::instance().settingsFile));
    // Only the in-memory setting is switched off here.
    if (result.plan.switchOff)
        settings.enableDropboxSync = false;
    switch (result.conflicts.resolution) {
    case SharedFolder::Resolution::Exit:
        // A supplied exitProcess hook takes over. Otherwise the run lock is released before
        // std::exit, which ends the process without unwinding the stack.
        if (MainFormHooks::instance().exitProcess) {
            MainFormHooks::instance().exitProcess(0);
            return;
        }
        RunCleanup::instance().releaseLock();
        std::exit(0);
    // Failing to archive keeps every conflicted copy, and the program goes on with the current
    // files, under its own heading.
    case SharedFolder::Resolution::ArchiveFailed:
        report(QStringLiteral("Dropbox conflict is discovered, but the versions could not be saved to the archive, "
                              "so every conflicted copy was left in place. The program goes on with the current files."),
               result.conflicts.problems);
        break;
    default:
        report(QStringLiteral("Some Dropbox conflict files could not be handled:"), result.conflicts.problems);
        break;
    }
    // Copy-in problems are reported after the conflict problems, whatever the resolution.
    report(QStringLiteral("Some files could not be copied from the shared folder:"), result.copyProblems);
}

void copyToSharedFolder()
{
    const SharedFolder::Config config = sharedConfig();
    // Nothing is copied, and nothing is reported, unless the plan allows copying.
    if (!SharedFolder::plan(config).copying)
        return;
    report(QStringLiteral("Some files could not be copied to the shared folder; they are copied again at the next close:"),
           SharedFolder::copyOut(config));
}

} // namespace

void installSynchronization(MainFormHooks& hooks)
{
    hooks.conflictScan = conflictScan;
    hooks.copyToSharedFolder = copyToSharedFolder;
    // Does nothing when no module exists, as happens before a database was opened.
    hooks.finishSynchronization = [] {
        if (module)
            module->finish();
    };
    hooks.showSyncAccount = [] {
        if (!module) {
            ShowWarningMessage(QStringLiteral("Mobile synchronization starts once the database is open."));
            return;
        }
        TSyncSignInForm form(*module, TMainForm::instance());
        form.exec();
    };
}

SyncModule* startSynchronization(TMainForm& mainForm, const QString& databasePath)
{
    const Settings& settings = Settings::instance();
    QString error;
    // A failure only warns; synchronisation still starts.
    if (!ClientIdentity::persist(AppPaths::instance().settingsFile, settings.applicationGuid, &error))
        ShowWarningMessage(QStringLiteral("The installation identifier could not be saved: %1").arg(error));
    SyncModule::Options options;
    options.databasePath = databasePath;
    // Parented to the main form, so it is destroyed with it and the QPointer then clears.
    module = new SyncModule(options, &mainForm);
    QObject::connect(module, &SyncModule::transactionsArrived, &mainForm, &TMainForm::onTransactionsArrived);
    QObject::connect(module, &SyncModule::namesArrived, &mainForm, &TMainForm::onNamesArrived);
    // Started after the connections, so notifications from the first cycle reach the main form.
    module->begin();
    return module;
}
