#pragma once
#include "shell/options/KeyGroups.h"
#include "shell/options/OptionsServices.h"
#include "shell/options/OptionsValues.h"

class ParamList;
class ProcessState;
class Settings;

// The pages of the Options dialog, in order.
enum class OptionsPage {
    Accounts,
    Transactions,
    Investments,
    Forecasting,
    Columns,
    Colors,
    Database,
    MobileSync,
    DropboxSync,
    Dashboards,
    Loans,
    Notes,
    PasswordVault,
    Confirmations,
    Advanced,
};

// What the main window must do once the dialog has closed.
struct OptionsRequests
{
    bool refreshTransactions = false;
    bool sectionsChanged = false;
    bool colorsChanged = false;
    bool budgetChecksChanged = false; // the budget dashboard's check boxes follow new switches
};

// The Options dialog without its window: what the controls show when it opens, what each change
// marks, what OK posts and what the close step stores, in which order. The dialog moves the
// controls' values into values() as the user edits them and calls the handlers.
class OptionsRules
{
public:
    OptionsRules(Settings& settings, ParamList& params, ProcessState& state, OptionsServices services);

    // The show step: every value loaded, the key group chosen as for a change not made by the user.
    void show(const QString& dataFolder);

    OptionsValues& values() { return values_; }
    const OptionsValues& values() const { return values_; }
    const OptionsRequests& requests() const { return requests_; }

    // ---- change handlers
    void setRoundAmounts(int code);
    void setRoundRatios(int code);
    void setShowSpecialProjectsSubtotals(bool on);
    void setShowNetWorth(bool on);
    void setShowSavings(bool on);
    void setShowNotes(bool on);
    void setShowPasswords(bool on);
    void setShowLoans(bool on);
    void setShowInvestments(bool on);
    void setEnableFutureIncome(bool on);
    void setEnablePlannedSavings(bool on);
    void setShowInvestmentsOnDashboards(bool on);
    void setShowPlannedSavingsOnDashboards(bool on);
    void setYearBegins(int month);
    // A swatch's colour dialog closed: chosen is the new colour, nullopt when cancelled.
    enum class Swatch { Background, GridTotals, Expenses, Savings };
    void colorChosen(Swatch swatch, std::optional<int> chosen);
    // Stores the default colours at once: they stay even when the dialog is cancelled.
    void restoreDefaultColors();

    // The dependent boxes are usable only while the box they depend on is checked.
    bool investmentAccountsOnDashboardsEnabled() const { return values_.showInvestments; }
    bool investmentsOnDashboardsEnabled() const { return values_.enableFutureIncome; }
    bool plannedSavingsOnDashboardsEnabled() const { return values_.enablePlannedSavings; }

    // ---- password protection
    KeyGroup keyGroup() const { return keyGroup_; }
    // The extra note of group 2 when the user's own click reached it.
    bool alreadyTypedShown() const { return alreadyTyped_; }
    void setProtection(bool checked); // the user's click on "Password protection"
    void changePassword();            // "Change access password": group 1 with empty fields
    // "Forgot access password?": asks, and on Yes deletes the vault file. True when deleted.
    bool forgotPassword();
    QString newPassword;
    QString confirmPassword;
    QString vaultPassword;

    // ---- closing
    // The OK button, before the close step: the default currency. False keeps the dialog open
    // (the previous currency is back in values()).
    bool okClicked();
    struct Verdict
    {
        bool close = true;
        OptionsPage page = OptionsPage::Accounts; // shown when the dialog stays open
        KeyGroup focus = KeyGroup::Explanation;   // the group whose field takes the focus
    };
    // The close step; accepted is false for Cancel. A refusal keeps the dialog open with nothing stored.
    Verdict close(bool accepted);

private:
    void chooseKeyGroup(bool byUser);
    void roundingChanged();
    void investmentSwitchChanged();
    bool passwordStep(Verdict& verdict);
    void storeSettings();
    void storeDashboardParams();
    void afterHorizonChange(int active);
    void writeParams();
    void afterFiscalYearChange(int active);
    void storeDisplaySettings();
    void clearPasswords();
    bool isActive(int frameId) const;

    Settings& settings_;
    ParamList& params_;
    ProcessState& state_;
    OptionsServices services_;
    OptionsValues values_;
    OptionsRequests requests_;
    KeyGroup keyGroup_ = KeyGroup::Explanation;
    bool alreadyTyped_ = false;
    int shownYearBegins_ = 1;

    // Marks kept while the dialog is open.
    bool fiscalYearChanged_ = false;
    bool horizonChanged_ = false;
    bool netWorthRoundingChanged_ = false;
    bool savingsRoundingChanged_ = false;
    bool budgetPanesChanged_ = false;
};
