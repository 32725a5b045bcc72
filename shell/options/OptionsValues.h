#pragma once
#include <QString>

class ParamList;
class Settings;

// What the Options dialog shows and edits: a working copy of the settings and parameters, taken
// when the dialog opens. Nothing here reaches the settings or the database until the close step
// stores it.
struct OptionsValues
{
    // "Accounts"
    QString defaultCurrency;
    bool showCreditCards = true;
    bool accountGroups = true;
    // "Transactions"
    bool enableReimbursements = false;
    bool allowNewBudgetCategories = true;
    int roundAmounts = 2; // 0 don't round, 1 whole number, 2 to 5, 3 to 10
    int roundRatios = 2;  // 0 whole number, 1 to 5, 2 to 10
    bool highlightImbalancedTransfers = true;
    // "Investments"
    bool showInvestments = false;
    bool enableFutureIncome = false;
    bool enablePlannedSavings = false;
    bool showInvestmentsOnDashboards = true;       // "Show Investments in BS Dashboard"
    bool showPlannedSavingsOnDashboards = true;    // "Show Planned Savings in BS Dashboard"
    bool showInvestmentAccountsOnDashboards = true; // both investment-account keys
    // "Forecasting"
    bool showScheduledTransactions = true;
    int horizonDays = 31;
    // "Colums"
    bool useCustom[3] = {true, true, true};
    QString customName[3]; // as stored: empty shows the built-in caption
    // "Colors" (Windows colour values, 0x00BBGGRR)
    int backgroundColor = 0;
    int gridTotalsColor = 0;
    int expensesColor = 0;
    int savingsColor = 0;
    // "Database"
    QString dataFolder;
    bool useEncryption = false;
    bool strongEncryption = false;
    // "Mobile Sync"
    bool highlightNew = true;
    // "Dashboards"
    bool showNetWorth = true;
    bool showSavings = true;
    // "Loans"
    bool showLoans = false;
    int roundAmountsMortgage = 0;
    int roundRatiosMortgage = 0;
    // "Notes"
    bool showNotes = true;
    // "Password Vault"
    bool showPasswords = true;
    bool hideTypingPasswords = false;
    bool vaultUseCustom[2] = {true, true};
    QString vaultCustomName[2];
    bool hidePasswordColumn = false;
    // "Confirmations"
    bool confirmExit = false;
    bool confirmDelete = true;
    // "Advanced"
    int yearBegins = 1; // month 1..12
    bool enableSpecialProjects = false;
    bool showSpecialProjectsSubtotals = false;

    static OptionsValues load(const Settings& settings, const ParamList& params, const QString& dataFolder);
    // The horizon as the parameter holds it: 31 when it is missing or not a whole number.
    static int horizonOf(const ParamList& params);
};

// The default colours "Restore Default Colors" puts back.
namespace DefaultColors {
constexpr int Background = 15073253;
constexpr int GridTotals = 13434828;
constexpr int Expenses = 10079487;
constexpr int Savings = 0xCCFFFF;
} // namespace DefaultColors
