#pragma once
#include "shell/AppPaths.h"

#include <QDateTime>
#include <QString>

class IniFile;

// The per-installation settings of the settings file: one typed member per key (the key
// names are in SettingsKeys), holding its default until load() and its current value for
// the rest of the run. Other code reads and changes the members; they reach the file
// only through save() at close.
class Settings
{
public:
    static Settings& instance();
    Settings() { updateDerived(); }

    // Reads every key (a missing or unreadable one keeps its default) and applies the
    // load rules. firstRun changes the defaults of "Account Groups" and "First Rounding".
    // paths gives the folders in which the shared-folder client is looked for.
    void load(const IniFile& ini, bool firstRun, const AppPaths& paths = AppPaths::instance());
    // The same from a file; a missing file gives the defaults. False, with the defaults
    // applied, when the file exists but cannot be read.
    bool load(const QString& path, bool firstRun, const AppPaths& paths = AppPaths::instance(),
              QString* error = nullptr);

    // Writes every key into ini, the four rounding copies included; "Debugging" is never
    // written (a stored one stays as found), and an update address that is only the one built
    // from "Update Host" is left out.
    void save(IniFile& ini) const;
    // Reads the file as it is now, so that sections and keys this class does not know
    // (grid layouts, keys of other versions) survive, writes every key and replaces the
    // file atomically. A file that exists but cannot be read is left untouched.
    bool save(const QString& path, QString* error = nullptr) const;

    // Values derived at load; call updateDerived() after changing the settings they use.
    bool extraGroupVisible = true; // the Extra group of the section bar: "Show Notes" or "Show Passwords"
    int savingsGroupColor = 0x99FFFF;
    QString accountChangePasswordUrl;
    QString accountRegisterUrl;
    QString accountRestorePasswordUrl;
    void updateDerived();

    // The shared folder may be created and used: an absolute path that neither lies inside the
    // data folder nor contains it.
    static bool sharedFolderUsable(const QString& folder, const QString& dataFolder);

    // "Savings Color" with its blue component lowered by 0x33, stopping at 0 rather than
    // borrowing from green (colours are 0x00BBGGRR).
    static int savingsGroupColorOf(int savingsColor);
    // host + "/" + folder + path, with the slashes between them single.
    static QString serviceAddress(const QString& host, const QString& folder, const QString& path);

    // Frame id of the transactions section, which replaces a stored "Init Frame" of 99.
    static constexpr int TransactionsFrame = 8;
    static constexpr int EmptyFrame = 99;

    // The installation's service hosts ("Sync Host", "Update Host") are this program's own
    // keys; the "Update ... Path" defaults are built from "Update Host".
    // "Round Amounts Net", "Round Ratios Net", "Round Amounts Savings" and
    // "Round Ratios Savings" are never read: load copies "Round Amounts" and "Round Ratios".
    // "Debugging" is read and never written; the file keeps it as found. "Password" of [Synchronization] is carried
    // as it is stored.

    // [General]
    bool showScheduledTransactions = true;
    bool showCreditCards = true;
    bool allowNewBudgetCategories = true;
    bool showBalance = true;
    bool showDebit = true;
    bool showCredit = true;
    bool showReimbursementsBalance = false;
    bool showSpecialProjectsBalance = false;
    bool showProjectedBalance = false;
    bool showInvestmentsBalance = false;
    bool showTotalBalance = false;
    bool showTotalProjectedBalance = false;
    bool showLoans = false;
    bool showNetWorth = true;
    bool showSavings = true;
    bool showNotes = true;
    bool showInvestments = false;
    bool highlightImbalancedTransfers = true;
    int roundAmounts = 2;
    int roundRatios = 2;
    int roundAmountsMortgage = 0;
    int roundRatiosMortgage = 0;
    int roundAmountsInvestments = 1;
    int roundRatiosInvestments = 1;
    int roundAmountsNet = 2;
    int roundRatiosNet = 2;
    int roundAmountsSavings = 2;
    int roundRatiosSavings = 2;
    bool fullScreen = true;
    int width = 790;
    int height = 472;
    int initFrame = 13; // a stored 99 (the empty section) reads as 8
    double statementAmountThreshold = 2.5;
    bool debugging = false; // read only: generated query texts go to AppPaths::debugFolder
    bool useCurrencyExchange = false;
    bool showCleared = true;
    bool showNonBalance = false;
    bool showDeposits = true;
    bool showPutAsideAmount = false;
    bool showCashFlowUsingDefaultCurrency = false;
    bool showBalanceUsingDefaultCurrency = false;
    bool showZeroBalanceAccounts = true;
    // [Interface]
    bool accountGroups = true; // false on the first run
    int accountGroup = 0;
    QString theme = QStringLiteral("Vienna (internal)");
    int transactionsFilterDateFrom = 9;
    QString gridPositionTRTYPE = QStringLiteral("Z");
    int gridPositionTRID = 0;
    int gridPositionTRFY = 0;
    int gridPositionTRWEEK = 0;
    int gridPositionTRCAT1 = 0;
    int gridPositionFutureTRID = 0;
    int gridPositionRecurringTRID = 0;
    bool showWeekSubtotals = true;
    bool showMonthSubtotals = false;
    int recalculateInterval = 5;
    int transactionSplitterPosition = 200;
    int statementSplitterPosition = 10;
    int mortgagesSplitterPosition = 150;
    int balanceSheetPositionFY = 1;
    int balanceSheetPositionPN = 1;
    int balanceSheetPositionCAT = 1;
    bool showLastYearIncome = false;
    bool showLastYearExpenses = false;
    bool showIncomeVariance = false;
    bool showExpensesVariance = false;
    bool showExpensesActual = false;
    bool showLastMonthExpenses = true;
    bool showLast3MonthsExpenses = true;
    bool showBudgetToTotalIncome = false;
    bool showBudgetToTotalExpenses = false;
    bool showBudgetSavingsToIncome = true;
    bool showActualSavingsToIncome = true;
    bool showBalanceInBSDashboard = true;
    bool showReimbursementsInBSDashboard = false;
    bool showSpecialInBSDashboard = false;
    bool showProjectedBalanceInBSDashboard = false;
    bool showReimbursementTransactionsInBSDashboard = false;
    bool showSpecialTransactionsInBSDashboard = false;
    bool showInvestmentsInBSDashboard = true;
    bool showPlannedSavingsInBSDashboard = true;
    bool includeInvestmentAccountsOnDashboards = true;
    bool showCashCreditAccounts = true;
    bool showLoanAccounts = false;
    bool showOtherAccounts = true;
    bool includeCashTransactions = false;
    bool showEmptyAccounts = false;
    bool showInvestmentAccountsOnNetWorth = true;
    bool yearToDateOnSavingsDashboard = false;
    bool useCustom1 = true;
    bool useCustom2 = true;
    bool useCustom3 = true;
    bool showTipOfTheDay = true;
    int tipOfTheDayScreenNumber = 1;
    int currentMortgage = 0;
    int checkUpdatesCount = 0;
    bool demoOpened = false;
    bool firstRounding = false; // true on the first run
    int netWorthExpandedState = 0;
    int balanceSheetExpandedState = 0;
    int savingsByMonthExpandedState = 0;
    int savingsByYearExpandedState = 0;
    int transactionsGridColumnWidth = 46;
    int scheduledTransactionsGridColumnWidth = 46;
    // Windows colour values, 0x00BBGGRR
    int backgroundColor = 15073253;
    int gridTotalsColor = 13434828;
    int expensesColor = 10079487;
    int savingsColor = 13434879;
    bool showOwings = true;
    bool showLendings = true;
    bool showIncomes = true;
    bool showExpenses = true;
    bool showTransfers = true;
    bool showCurrencyExchanges = true;
    bool showLendingAndOwingRecords = true;
    bool showSavingsRecords = true;
    bool showSavingsReleases = true;
    // [Confirmations]
    bool confirmExit = false;
    bool confirmDelete = true;
    // [Security]
    bool useEncryption = false;
    bool strongEncryption = false; // opt-in: salted slow key, authenticated chunks; off keeps files shareable
    // [Passwords]
    bool vaultUseGroups = true;
    bool showPasswords = true;
    bool hidePasswordColumn = false;
    bool hideTypingPasswords = false;
    bool vaultShowAll = false;
    int vaultSplitter = 287;
    bool vaultUseCustom1 = true;
    QString vaultCustomName1 = QStringLiteral("WWW");
    bool vaultUseCustom2 = true;
    QString vaultCustomName2 = QStringLiteral("E-mail");
    // [Synchronization]
    // base address of the sync service
    QString syncHost = QStringLiteral("https://sync.tallicor.example");
    bool highlightNew = true;
    QString applicationGuid = QStringLiteral("12345678");
    QString synchronizationFolder = QStringLiteral("tallicor-sync-service");
    QString syncEmail;
    QString syncPassword; // the stored digest, carried as it is
    QString lastSynchronization;
    QDateTime lastSynchronizationTitlesFromServer;
    bool enableDropboxSync = false;
    QString dropboxFolder; // detected when empty; created only while the shared folder is in use
    // [Update]
    QString updateHost = QStringLiteral("https://update.tallicor.example");
    QString updatePublicKey; // checks the signature of downloaded installers and scripts
    int mandatoryUpdateCount = 0;
    QString updateIniPath = serviceAddress(updateHost, {}, QStringLiteral("/update/update.ini"));
    QString updateInstallerPath = serviceAddress(updateHost, {}, QStringLiteral("/download.php?install=7"));
    QString updateSqlPath = serviceAddress(updateHost, {}, QStringLiteral("/update/update.sql"));
    // [Custom Items]
    QString customAccountCharacter1 = QStringLiteral("Saving (Deposit)");
    QString customAccountCharacter2 = QStringLiteral("Non-Balance");

private:
    // Rounding codes outside the known ones take the key's default.
    void normaliseRoundingCodes();
};
