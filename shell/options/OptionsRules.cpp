/*
 * Holds the Options dialog's rules without its window: values loaded at show, marks set by change
 * handlers, and the OK and close steps that store them. The dialog edits values() and calls the
 * handlers. okClicked then runs before close(true), or close(false) runs for Cancel. close checks
 * the password first and stops with nothing stored on a refusal. Otherwise it writes Settings,
 * then ParamList and its database rows, then updates only the active section, in the order the
 * database procedures need.
 */
#include "shell/options/OptionsRules.h"

#include "shell/FiscalYear.h"
#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"

namespace {

// Section ids of the main window (its catalogue lives with the screens).
namespace Frame {
// Compared with the answer of activeFrameId, so these must equal the main window's ids.
constexpr int BalanceSheet = 2;
constexpr int Transactions = 8;
constexpr int Passwords = 12;
constexpr int BudgetTemplate = 13;
constexpr int NetWorth = 16;
constexpr int DashboardByMonth = 17;
constexpr int DashboardByYear = 18;
} // namespace Frame

// Calls the function only when it is set, otherwise returns a value-initialised result: false, 0
// or an empty QString. So an unset activeFrameId gives 0, which matches no Frame id, and an unset
// confirm makes forgotPassword answer No.
template <typename F, typename... Args>
auto call(const F& f, Args&&... args)
{
    using R = decltype(f(std::forward<Args>(args)...));
    if (!f)
        return R();
    return f(std::forward<Args>(args)...);
}

void wipe(QString& text)
{
    // The characters are overwritten with zeros before clear, so the text buffer does not keep the
    // password.
    text.fill(QChar(u'\0'));
    text.clear();
}

} // namespace

OptionsRules::OptionsRules(Settings& settings, ParamList& params, ProcessState& state, OptionsServices services)
    : settings_(settings), params_(params), state_(state), services_(std::move(services))
{
}

void OptionsRules::show(const QString& dataFolder)
{
    values_ = OptionsValues::load(settings_, params_, dataFolder);
    // Kept so setYearBegins can tell a real change from a return to the month shown at open.
    shownYearBegins_ = values_.yearBegins;
    // false: the "already typed" note is never shown just for opening the dialog.
    chooseKeyGroup(false);
}

bool OptionsRules::isActive(int frameId) const
{
    return call(services_.activeFrameId) == frameId;
}

// ---- change handlers

void OptionsRules::roundingChanged()
{
    // Both roundings are marked and all four summary sections made stale; close rebuilds only the
    // one that is active.
    netWorthRoundingChanged_ = savingsRoundingChanged_ = true;
    state_.BalanceSheetStale = state_.NetWorthStale = state_.DashByMonthStale = state_.DashByYearStale = true;
}

void OptionsRules::setRoundAmounts(int code)
{
    values_.roundAmounts = code;
    // Amounts also show in the register, so it is refreshed as well.
    requests_.refreshTransactions = true;
    roundingChanged();
}

void OptionsRules::setRoundRatios(int code)
{
    values_.roundRatios = code;
    roundingChanged();
}

void OptionsRules::setShowSpecialProjectsSubtotals(bool on)
{
    values_.showSpecialProjectsSubtotals = on;
    requests_.refreshTransactions = true;
    roundingChanged();
}

void OptionsRules::setShowNetWorth(bool on)
{
    values_.showNetWorth = on;
    requests_.sectionsChanged = true;
}

void OptionsRules::setShowSavings(bool on)
{
    values_.showSavings = on;
    requests_.sectionsChanged = true;
}

void OptionsRules::setShowNotes(bool on)
{
    values_.showNotes = on;
    requests_.sectionsChanged = true;
}

void OptionsRules::setShowPasswords(bool on)
{
    values_.showPasswords = on;
    requests_.sectionsChanged = true;
}

void OptionsRules::setShowLoans(bool on)
{
    values_.showLoans = on;
    requests_.refreshTransactions = true;
    requests_.sectionsChanged = true;
}

void OptionsRules::investmentSwitchChanged()
{
    requests_.budgetChecksChanged = true;
    budgetPanesChanged_ = true;
}

void OptionsRules::setShowInvestments(bool on)
{
    values_.showInvestments = on;
    // Switching off also clears the dependent box, whose control
    // investmentAccountsOnDashboardsEnabled then disables, so no hidden dependent stays on.
    if (!on)
        values_.showInvestmentAccountsOnDashboards = false;
    // Either way the investment-accounts section comes or goes.
    requests_.sectionsChanged = true;
    investmentSwitchChanged();
}

void OptionsRules::setEnableFutureIncome(bool on)
{
    values_.enableFutureIncome = on;
    if (!on)
        values_.showInvestmentsOnDashboards = false;
    investmentSwitchChanged();
}

void OptionsRules::setEnablePlannedSavings(bool on)
{
    values_.enablePlannedSavings = on;
    if (!on)
        values_.showPlannedSavingsOnDashboards = false;
    investmentSwitchChanged();
}

void OptionsRules::setShowInvestmentsOnDashboards(bool on)
{
    values_.showInvestmentsOnDashboards = on;
    investmentSwitchChanged();
}

void OptionsRules::setShowPlannedSavingsOnDashboards(bool on)
{
    values_.showPlannedSavingsOnDashboards = on;
    investmentSwitchChanged();
}

void OptionsRules::setYearBegins(int month)
{
    values_.yearBegins = month;
    // Example: opened with month 1, set to 4 and then back to 1 leaves the mark false, so close
    // does no fiscal-year work.
    fiscalYearChanged_ = month != shownYearBegins_;
}

void OptionsRules::colorChosen(Swatch swatch, std::optional<int> chosen)
{
    // Marked even when the colour dialog was cancelled; only a chosen colour changes values().
    requests_.colorsChanged = true;
    if (!chosen)
        return;
    switch (swatch) {
    case Swatch::Background: values_.backgroundColor = *chosen; break;
    case Swatch::GridTotals: values_.gridTotalsColor = *chosen; break;
    case Swatch::Expenses: values_.expensesColor = *chosen; break;
    case Swatch::Savings: values_.savingsColor = *chosen; break;
    }
}

void OptionsRules::restoreDefaultColors()
{
    // Written to both values() and Settings at once, so Cancel cannot undo it; updateDerived
    // recomputes the colours derived from these four.
    values_.backgroundColor = settings_.backgroundColor = DefaultColors::Background;
    values_.gridTotalsColor = settings_.gridTotalsColor = DefaultColors::GridTotals;
    values_.expensesColor = settings_.expensesColor = DefaultColors::Expenses;
    values_.savingsColor = settings_.savingsColor = DefaultColors::Savings;
    settings_.updateDerived();
    requests_.colorsChanged = true;
}

// ---- password protection

void OptionsRules::chooseKeyGroup(bool byUser)
{
    KeyGroups::Situation situation;
    situation.protectionChecked = values_.useEncryption;
    situation.passwordKnown = call(services_.passwordKnown);
    situation.vaultFileExists = call(services_.vaultFileExists);
    // Taken from the dialog's own switch, not from Settings, so unticking Show Passwords in the
    // dialog switches to NewPassword.
    situation.vaultEnabled = values_.showPasswords;
    keyGroup_ = KeyGroups::choose(situation);
    // Set only when the user's own click leads to PasswordKnown.
    alreadyTyped_ = byUser && keyGroup_ == KeyGroup::PasswordKnown;
}

void OptionsRules::setProtection(bool checked)
{
    values_.useEncryption = checked;
    chooseKeyGroup(true);
}

void OptionsRules::changePassword()
{
    // Forces group 1 whatever choose would pick, with all three fields wiped.
    keyGroup_ = KeyGroup::NewPassword;
    alreadyTyped_ = false;
    clearPasswords();
}

bool OptionsRules::forgotPassword()
{
    if (!call(services_.confirm, KeyGroups::forgotQuestion()))
        return false;
    const bool deleted = call(services_.deleteVaultFile);
    // Re-chosen even when deletion failed; with the file gone and no known password, the group
    // becomes NewPassword.
    chooseKeyGroup(false);
    return deleted;
}

void OptionsRules::clearPasswords()
{
    wipe(newPassword);
    wipe(confirmPassword);
    wipe(vaultPassword);
}

// ---- OK and close

bool OptionsRules::okClicked()
{
    const QString stored = params_.value(QLatin1String(ParamList::DefaultCurrency)).trimmed();
    // Trimmed values are compared, but the untrimmed text is posted. On refusal the stored code is
    // restored into values() and OK leaves the dialog open.
    if (values_.defaultCurrency.trimmed() != stored && !call(services_.postDefaultCurrency, values_.defaultCurrency)) {
        values_.defaultCurrency = params_.value(QLatin1String(ParamList::DefaultCurrency)).trimmed();
        return false;
    }
    // The multi-currency row has no control to change it: nothing to post.
    call(services_.readParams);
    return true;
}

bool OptionsRules::passwordStep(Verdict& verdict)
{
    if (!values_.useEncryption)
        return true;
    // Each refusal wipes all fields and keeps the dialog on the Database page with focus on the
    // given group. Returning false makes close stop before anything is stored.
    const auto refuse = [&](KeyGroup focus) {
        clearPasswords();
        verdict.close = false;
        verdict.page = OptionsPage::Database;
        verdict.focus = focus;
        return false;
    };
    std::optional<QString> opener;
    QString chosen;
    switch (keyGroup_) {
    case KeyGroup::NewPassword:
        // Mismatch is tested first: two different entries report a mismatch even if one is empty,
        // and only two empty entries give the empty-password error.
        if (newPassword != confirmPassword) {
            call(services_.information, KeyGroups::mismatch());
            return refuse(KeyGroup::NewPassword);
        }
        if (newPassword.isEmpty()) {
            call(services_.error, KeyGroups::emptyNewPassword());
            return refuse(KeyGroup::NewPassword);
        }
        chosen = newPassword;
        break;
    case KeyGroup::VaultPassword:
        if (vaultPassword.isEmpty()) {
            call(services_.error, KeyGroups::emptyVaultPassword());
            return refuse(KeyGroup::VaultPassword);
        }
        // Only the vault group passes an opener; NewPassword passes nullopt, so protect opens the
        // vault with the password known so far or the new one.
        opener = vaultPassword;
        chosen = vaultPassword;
        break;
    default:
        // Reached for PasswordKnown; Explanation cannot get here because an unchecked box returned
        // above.
        return true; // the access password of this run stays
    }
    // The vault is written in the format the dialog chose.
    call(services_.strongFormatChosen, values_.strongEncryption);
    const QString problem = call(services_.protect, opener, chosen);
    // The local copies are wiped whatever protect answered.
    wipe(chosen);
    if (opener)
        wipe(*opener);
    if (!problem.isEmpty()) {
        call(services_.information, problem);
        return refuse(keyGroup_);
    }
    clearPasswords();
    return true;
}

void OptionsRules::storeSettings()
{
    Settings& s = settings_;
    s.allowNewBudgetCategories = values_.allowNewBudgetCategories;
    s.showLoans = values_.showLoans;
    // Hiding loans also hides loan accounts; likewise, hiding investments clears both
    // investment-account flags below.
    if (!s.showLoans)
        s.showLoanAccounts = false;
    s.showNetWorth = values_.showNetWorth;
    s.showSavings = values_.showSavings;
    s.showNotes = values_.showNotes;
    s.showInvestments = values_.showInvestments;
    if (!s.showInvestments)
        s.showInvestmentAccountsOnNetWorth = s.includeInvestmentAccountsOnDashboards = false;
    s.highlightImbalancedTransfers = values_.highlightImbalancedTransfers;
    // The copies of the dashboards follow the main rounding, as they do at every start.
    s.roundAmounts = s.roundAmountsNet = s.roundAmountsSavings = values_.roundAmounts;
    s.roundRatios = s.roundRatiosNet = s.roundRatiosSavings = values_.roundRatios;
    // Mortgage rounding is stored on its own and does not follow the main rounding.
    s.roundAmountsMortgage = values_.roundAmountsMortgage;
    s.roundRatiosMortgage = values_.roundRatiosMortgage;
    s.highlightNew = values_.highlightNew;
    s.accountGroups = values_.accountGroups;
}

void OptionsRules::storeDashboardParams()
{
    // Written when the value differs from the stored one or the key is missing. Example: stored
    // 30, chosen 30 but no key still writes it and marks the horizon changed, which triggers
    // afterHorizonChange in close.
    if (values_.horizonDays != OptionsValues::horizonOf(params_) ||
        !params_.contains(QLatin1String(ParamList::RecurringHorizonDays))) {
        params_.setValue(QLatin1String(ParamList::RecurringHorizonDays), QString::number(values_.horizonDays));
        horizonChanged_ = true;
    }
    params_.setFlag(QLatin1String(ParamList::EnableReimbursements), values_.enableReimbursements);
    params_.setFlag(QLatin1String(ParamList::EnableSpecialProjects), values_.enableSpecialProjects);
    params_.setFlag(QLatin1String(ParamList::ShowSpecialProjectsSubtotals), values_.showSpecialProjectsSubtotals);
    params_.setFlag(QLatin1String(ParamList::EnablePlannedSavings), values_.enablePlannedSavings);
    params_.setFlag(QLatin1String(ParamList::EnableFutureIncome), values_.enableFutureIncome);
    settings_.showInvestmentsInBSDashboard = values_.showInvestmentsOnDashboards;
    settings_.showPlannedSavingsInBSDashboard = values_.showPlannedSavingsOnDashboards;
    // Only while investments are in use (step 3 has switched both off otherwise).
    const bool accounts = values_.showInvestmentAccountsOnDashboards && values_.showInvestments;
    settings_.includeInvestmentAccountsOnDashboards = settings_.showInvestmentAccountsOnNetWorth = accounts;
}

void OptionsRules::afterHorizonChange(int active)
{
    // The procedure reads the horizon from the table: store it first, so the new one counts now.
    call(services_.writeParam, QString::fromLatin1(ParamList::RecurringHorizonDays),
         params_.value(QLatin1String(ParamList::RecurringHorizonDays)));
    call(services_.activateRecurring);
    // Register shown: refreshed now, net worth left stale. Net worth shown: rebuilt now, register
    // forecast left stale. Anywhere else: both are left stale.
    if (active == Frame::Transactions) {
        call(services_.refreshRegisterForecast);
        state_.NetWorthStale = true;
    } else if (active == Frame::NetWorth) {
        call(services_.rebuildNetWorthWithForecast);
        call(services_.markForecastStale);
    } else {
        call(services_.markForecastStale);
        state_.NetWorthStale = true;
    }
}

void OptionsRules::writeParams()
{
    // Each call writes all seven parameters from params_, changed or not.
    for (const char* name : {ParamList::EnableReimbursements, ParamList::EnableSpecialProjects,
                             ParamList::ShowSpecialProjectsSubtotals, ParamList::RecurringHorizonDays,
                             ParamList::YearBegins, ParamList::EnablePlannedSavings, ParamList::EnableFutureIncome})
        call(services_.writeParam, QString::fromLatin1(name), params_.value(QLatin1String(name)));
}

void OptionsRules::afterFiscalYearChange(int active)
{
    // The fiscal-year procedure runs before the year list is reopened and a year is shown again,
    // all inside the busy cursor.
    call(services_.hourglass, true);
    call(services_.updateFiscalYear);
    state_.BalanceSheetStale = state_.DashByMonthStale = state_.DashByYearStale = true;
    const int begins = params_.yearBegins();
    // Example: a year beginning in April (4) reopens the list as "FZ"; January (1) uses "FY".
    call(services_.reopenYearList, begins != 1 ? QStringLiteral("FZ") : QStringLiteral("FY"));
    if (active == Frame::NetWorth) {
        // Net worth returns to its stored fiscal-year position, while the balance sheet and
        // monthly dashboard jump to the fiscal year containing today.
        call(services_.showYear, active, settings_.balanceSheetPositionFY);
    } else if (active == Frame::BalanceSheet || active == Frame::DashboardByMonth) {
        // The today service, when set, supplies the date instead of the system clock.
        const QDate today = services_.today ? services_.today() : QDate::currentDate();
        state_.DashboardYear = FiscalYear::of(today, begins);
        call(services_.showYear, active, state_.DashboardYear);
    }
    call(services_.hourglass, false);
}

void OptionsRules::storeDisplaySettings()
{
    Settings& s = settings_;
    s.useCustom1 = values_.useCustom[0];
    s.useCustom2 = values_.useCustom[1];
    s.useCustom3 = values_.useCustom[2];
    // Indexes 0..2 are custom captions 1..3. A trimmed caption equal to the stored one is skipped,
    // so unchanged captions cause no database write.
    for (int i = 0; i < 3; ++i) {
        const QString caption = values_.customName[i].trimmed();
        if (caption == params_.storedCustomName(i + 1))
            continue;
        params_.setCustomName(i + 1, caption);
        // Kept in the database beside the parameters, so the caption survives a restart.
        call(services_.writeParam, QString::fromLatin1(ParamList::CustomNamePrefix) + QString::number(i + 1),
             caption);
    }
    s.confirmExit = values_.confirmExit;
    s.confirmDelete = values_.confirmDelete;
    s.showPasswords = values_.showPasswords;
    s.hidePasswordColumn = values_.hidePasswordColumn;
    s.hideTypingPasswords = values_.hideTypingPasswords;
    s.vaultUseCustom1 = values_.vaultUseCustom[0];
    s.vaultUseCustom2 = values_.vaultUseCustom[1];
    s.vaultCustomName1 = values_.vaultCustomName[0];
    s.vaultCustomName2 = values_.vaultCustomName[1];
    s.showCreditCards = values_.showCreditCards;
    s.showScheduledTransactions = values_.showScheduledTransactions;
    s.backgroundColor = values_.backgroundColor;
    s.gridTotalsColor = values_.gridTotalsColor;
    s.expensesColor = values_.expensesColor;
    s.savingsColor = values_.savingsColor;
    s.updateDerived(); // the savings-group colour and the Extra group
}

OptionsRules::Verdict OptionsRules::close(bool accepted)
{
    Verdict verdict;
    // Runs before the Cancel check, so a pending group-name edit is posted on Cancel as well.
    call(services_.postAccountGroupNames);
    if (!accepted) {
        clearPasswords();
        call(services_.closeLists);
        return verdict;
    }
    // A refused password step returns before Settings or parameters change.
    if (!passwordStep(verdict))
        return verdict;
    settings_.useEncryption = values_.useEncryption;
    // The format service is called only when the choice actually changed.
    if (settings_.strongEncryption != values_.strongEncryption) {
        settings_.strongEncryption = values_.strongEncryption;
        call(services_.strongFormatChosen, settings_.strongEncryption);
    }
    call(services_.closeLists);

    storeSettings();
    // Read once after the lists are closed; every section update below uses this one id.
    const int active = call(services_.activeFrameId);
    if (netWorthRoundingChanged_ && active == Frame::NetWorth)
        call(services_.rebuildNetWorth);
    if (savingsRoundingChanged_ && (active == Frame::DashboardByMonth || active == Frame::DashboardByYear))
        call(services_.rebuildSavingsDashboard, active);

    storeDashboardParams();
    if (horizonChanged_)
        afterHorizonChange(active);
    // Stored before writeParams so the first write carries the new month; afterFiscalYearChange
    // then reads it back through params_.
    if (fiscalYearChanged_)
        params_.setValue(QLatin1String(ParamList::YearBegins), QString::number(values_.yearBegins));
    if (budgetPanesChanged_ && active == Frame::BudgetTemplate)
        call(services_.relayBudgetPanes);
    writeParams();
    if (fiscalYearChanged_)
        afterFiscalYearChange(active);

    if (active == Frame::Passwords)
        call(services_.applyVaultBoxes, values_.hidePasswordColumn, values_.hideTypingPasswords);
    if (requests_.budgetChecksChanged && active == Frame::BalanceSheet) {
        call(services_.rebuildBudgetDashboard);
        // Cleared only when rebuilt here; otherwise it stays set in requests() for the main window
        // to act on.
        requests_.budgetChecksChanged = false;
    }
    storeDisplaySettings();
    // Written again after the display settings, with the same seven names as the first pass.
    writeParams();
    return verdict;
}
