#pragma once
#include <atomic>

// Every flag and mark that the whole process shares, in one place, so that no section
// keeps a private copy. All members are read and written on the main thread, except the
// update marks, which the update-check thread sets and a main-window timer polls.
class ProcessState
{
public:
    static ProcessState& instance();

    // Shell
    bool startingUp = false;             // from the splash window until the first show ends
    bool closing = false;                // the close was allowed
    bool databaseUpdatePending = false;  // the database was made by another program version
    bool demoMode = false;               // the demo database is open
    bool categoriesChanged = false;      // the category lists were changed since start

    // Update check
    std::atomic<bool> updatePending{false};  // a newer version was found
    std::atomic<bool> updateUnderWay{false}; // an install or database update is under way: the close skips its reminders

    // Editing and recalculation marks
    bool BulkOperation = false;
    bool RecordDirty = false;
    bool EditInProgress = false;
    bool AutoRecalc = true;
    bool ActualRecalcPending = false;
    bool ForecastRecalcPending = false;
    bool FullRecalcRequested = false;
    bool RecalcCleanupRequested = false;
    bool ShiftSelectPending = false;
    bool AppendAtEnd = false; // Down on the last row: the next new row goes after the last one

    // Sections that rebuild themselves the next time they are shown
    bool BalanceSheetStale = false;
    bool NetWorthStale = false;
    bool DashByMonthStale = false;
    bool DashByYearStale = false;
    bool StatementStale = false;

    // The fiscal year shown by the budget dashboard and both savings dashboards,
    // and the calendar year shown by net worth.
    int DashboardYear = 0;
    int NetWorthYear = 0;

    // Every modal dialog and message box enters on show and leaves on close. A message
    // box inside a dialog nests, so the flag is a depth: it is up until the outer one leaves.
    void enterDialog() { ++dialogDepth_; }
    void leaveDialog()
    {
        if (dialogDepth_ > 0)
            --dialogDepth_;
    }
    bool dialogUp() const { return dialogDepth_ > 0; }

    // Pending window messages are being let through in the middle of an operation (a post, the
    // wait window): no user input and no timer runs then, and a timer that finds this set (a
    // recalculation) must not start its work inside the operation.
    void enterEventPump() { ++eventPumpDepth_; }
    void leaveEventPump()
    {
        if (eventPumpDepth_ > 0)
            --eventPumpDepth_;
    }
    bool insideEventPump() const { return eventPumpDepth_ > 0; }

    // An edit of transactions makes every dashboard and the statement import stale.
    void markAllStale()
    {
        BalanceSheetStale = NetWorthStale = DashByMonthStale = DashByYearStale = StatementStale = true;
    }

private:
    int dialogDepth_ = 0;
    int eventPumpDepth_ = 0;
};
