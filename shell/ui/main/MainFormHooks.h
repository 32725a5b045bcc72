#pragma once
#include "shell/ui/main/SectionBar.h"

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

class TChildFrame;

// What the Options dialog tells the main window when it closes with OK.
struct OptionsOutcome
{
    bool accepted = false;
    bool refreshTransactions = false; // reload the register / rebuild net worth when shown
    bool sectionsChanged = false;     // a switch that shows or hides sections changed
    bool colorsChanged = false;       // grid colours must be applied again
};

// The places where later parts of the program plug into the main window's start-up, commands
// and shutdown. Each member may stay empty: the main window then skips that step (or, where
// noted, does the default). Fill them before the main window is created; the process-wide set
// is instance(), and a main window may be given a set of its own (tests do).
struct MainFormHooks
{
    static MainFormHooks& instance();

    // ---- process ending (tests replace these to keep the test process alive)
    // A fatal start-up message. Default: ShowErrorMessage(text, true), which ends the process.
    std::function<void(const QString& text)> fatalError;
    // Ends the process at once. Default: std::exit(code).
    std::function<void(int code)> exitProcess;
    // A Yes/No question. Default: AskConfirmation(text).
    std::function<bool(const QString& text)> confirm;

    // ---- create handler
    // Step 5, run when the running marker is absent: the shared-folder conflict scan.
    std::function<void()> conflictScan;
    // Step 6, run when the encrypted database file exists or "Use Encryption" is on: asks for
    // the access password and decrypts. False ends the process with exit code 0, no message.
    std::function<bool()> askPassword;

    // ---- show handler
    // Before the first section is chosen: compares the database's version with the program's and
    // marks a database update pending (ProcessState) on a mismatch.
    std::function<void()> checkDatabaseVersion;
    // Step 1: opens the loan list (positioned on "Current Mortgage", else the last loan) and
    // returns the loans the Loans group shows.
    std::function<QList<LoanEntry>()> openLoanList;
    // Step 5: restores the saved grid column widths from the settings file.
    std::function<void(const QString& settingsFile)> restoreGridLayouts;
    // Step 6: the transactions and scheduled-transactions sections prepare their grids.
    std::function<void()> prepareGrids;
    // Step 11, when a database update is pending: one tick of the database-update step. The
    // update timer runs it again on each tick while the update stays pending.
    std::function<void()> databaseUpdateTick;

    // ---- update timer (every 10 s; skipped while a dialog is up or a record is edited)
    // Watches a running version check and asks about a newer version when one was found.
    std::function<void()> updateTimerTick;
    // After each section switch: the automatic version check starts from here.
    std::function<void(int frameId)> sectionShown;

    // ---- commands
    std::function<OptionsOutcome()> showOptions;            // aFOptions
    std::function<void()> showSyncAccount;                  // aSyncAccount
    // aDemo, the data side: closes the connection and opens the other database (the demo mark
    // in ProcessState says which one is open afterwards); throws when it could not switch.
    std::function<void()> toggleDemo;
    std::function<void()> checkForUpdates;                  // aUpdateApp
    std::function<bool(int tab)> showCategories;            // aCat2 (tab 1), aCat3 (tab 2); true on OK
    std::function<void()> categoriesAccepted;               // the refreshes after the categories dialog
    std::function<bool()> openPasswordVault;                // aPasswords; false leaves the section unchanged
    std::function<void()> clearTransactionFilters;          // aTransactions, before activation
    std::function<bool()> transactionsOpenedWithFilter;     // activation of id 8: press its button
    std::function<std::optional<LoanEntry>()> insertLoan;   // aMortgageAdd: INSERT_MORTGAGE, the new loan
    std::function<void(int loanId)> loanAdded;              // tell the loans section; focus its name
    std::function<void(int loanId)> positionLoanList;       // aMortgage: move the loan list to a loan
    std::function<int()> lastLoanId;                        // history to id 15: the loan list's last loan
    std::function<void()> optionsRefreshTransactions;       // after Options, transactions shown
    std::function<void()> optionsRefreshNetWorth;           // after Options, net worth shown
    std::function<void()> transactionsArrived;              // sync: transactions arrived, register shown
    std::function<void()> namesArrived;                     // sync: named items arrived, register shown

    // ---- re-applying settings
    // The section part of the re-apply step, by frame id, run before the common part.
    QMap<int, std::function<void(TChildFrame* frame)>> reapplySection;
    // The colour part of the common step (once after start and after the colours changed, and at
    // each switch to or from the demo database, which shows white grids).
    std::function<void()> applyGridColors;

    // ---- close handler, guarded block
    // Step 3: saves the column layouts of the saved grids into the settings file.
    std::function<void(const QString& settingsFile)> saveGridLayouts;
    // Steps 5 and 6: waits for a running synchronisation and commits its transaction.
    std::function<void()> finishSynchronization;
    // Step 8: brings the data folder to its at-rest state (encryption).
    std::function<void()> bringToRestState;
    // Step 9: copies the data files to the shared folder when that option is on.
    std::function<void()> copyToSharedFolder;
};
