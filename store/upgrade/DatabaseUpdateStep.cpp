/*
 * Decides on each timer tick what to do about a pending database update, reading flags on
 * ProcessState and the mismatch count kept by DatabaseVersion::check. Every outside action
 * (messages, version comparison, download, applying, installing, timer, transactions) goes through
 * an optional hook, so an unset hook is skipped.
 */
#include "store/upgrade/DatabaseUpdateStep.h"

#include "shell/ProcessState.h"

namespace {

template <typename Fn, typename... Args>
void call(const Fn& fn, Args&&... args)
{
    // An empty std::function is skipped rather than called.
    if (fn)
        fn(std::forward<Args>(args)...);
}

} // namespace

DatabaseUpdateStep::DatabaseUpdateStep(Hooks hooks) : hooks_(std::move(hooks))
{
}

QString DatabaseUpdateStep::mismatchText()
{
    // The stored texts keep their line breaks as written ("\n\r").
    return QStringLiteral("Database version does not match program version.\n\r"
                          "Please allow update process to finish updates on this computer.");
}

QString DatabaseUpdateStep::updateCompleteText()
{
    return QStringLiteral("Update complete!");
}

QString DatabaseUpdateStep::notFinishedText(const QString& downloadPage)
{
    return QStringLiteral("Update did not finish successfully.\n\r"
                          "To complete update process please download the latest version of Windows Installer "
                          "from official website: ") +
           downloadPage +
           QStringLiteral("\r\nInstall it over existing installation of Tallicor.\r\n"
                          "All data will be preserved.\r\n"
                          "It is advised to back up Tallicor folder just in case.");
}

void DatabaseUpdateStep::tick(ProcessState& state, int& mandatoryUpdateCount, const QString& databaseVersion,
                              const QString& programVersion, const QString& downloadPage)
{
    // Waits while a dialog is up or an edit is in progress; a later tick looks again.
    if (!state.databaseUpdatePending || state.dialogUp() || state.EditInProgress)
        return;
    state.updateUnderWay = true;
    if (mandatoryUpdateCount == 1) {
        call(hooks_.information, mismatchText());
        // Without a comparison hook the order is 0, so neither branch runs and the update stays
        // pending; downloadScript is only called when the database is older.
        const int order = hooks_.compareVersions ? hooks_.compareVersions(databaseVersion, programVersion) : 0;
        if (order < 0 && hooks_.downloadScript && hooks_.downloadScript()) {
            state.databaseUpdatePending = false;
            // The count goes back to 0 once the script is applied.
            mandatoryUpdateCount = 0;
            call(hooks_.stopTimer);
            call(hooks_.applyUpdateScript);
            call(hooks_.information, updateCompleteText());
            call(hooks_.openTransactions);
        } else if (order > 0) {
            // A newer program wrote this database (the shared folder of another computer).
            state.databaseUpdatePending = false;
            call(hooks_.stopTimer);
            call(hooks_.install);
        }
        // Otherwise (no comparison, a failed download) the next tick tries again.
        return;
    }
    // A count of 2 or more means an earlier start already tried; a count of 0 or less leaves only
    // the updateUnderWay mark.
    if (mandatoryUpdateCount > 1) {
        call(hooks_.warning, notFinishedText(downloadPage));
        ++mandatoryUpdateCount;
        // Shown once per start: the pending mark goes so the next tick does not repeat it.
        state.databaseUpdatePending = false;
        call(hooks_.stopTimer);
        call(hooks_.openTransactions);
    }
}
