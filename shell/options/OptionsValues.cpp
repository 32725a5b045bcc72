/*
 * Builds the working copy the Options dialog edits, taking each value from one of three sources:
 * the Settings object, the ParamList parameters, or the data folder the caller passes in. load
 * starts from a default-constructed OptionsValues and overwrites every field, so the struct's
 * initialisers only matter where a source leaves a value unchanged. horizonOf is separate and
 * static so other code can read the horizon with the same fallback without loading everything
 * else.
 */
#include "shell/options/OptionsValues.h"

#include "shell/ParamList.h"
#include "shell/Settings.h"

int OptionsValues::horizonOf(const ParamList& params)
{
    // ok is false for an empty or non-numeric text, so the 31-day fallback covers a missing
    // parameter too.
    bool ok = false;
    // trimmed() runs first so that a stored " 45 " still parses: " 45 " gives 45, "0" gives 0,
    // "-3", "abc" or an empty value give 31.
    const int days = params.value(QLatin1String(ParamList::RecurringHorizonDays)).trimmed().toInt(&ok);
    return ok && days >= 0 ? days : 31;
}

OptionsValues OptionsValues::load(const Settings& s, const ParamList& params, const QString& dataFolder)
{
    OptionsValues v;
    // The currency is trimmed here, so an edited value with no change still compares equal to the
    // stored one.
    v.defaultCurrency = params.value(QLatin1String(ParamList::DefaultCurrency)).trimmed();
    v.showCreditCards = s.showCreditCards;
    v.accountGroups = s.accountGroups;
    v.enableReimbursements = params.flag(QLatin1String(ParamList::EnableReimbursements));
    v.allowNewBudgetCategories = s.allowNewBudgetCategories;
    v.roundAmounts = s.roundAmounts;
    v.roundRatios = s.roundRatios;
    v.highlightImbalancedTransfers = s.highlightImbalancedTransfers;
    v.showInvestments = s.showInvestments;
    v.enableFutureIncome = params.flag(QLatin1String(ParamList::EnableFutureIncome));
    v.enablePlannedSavings = params.flag(QLatin1String(ParamList::EnablePlannedSavings));
    v.showInvestmentsOnDashboards = s.showInvestmentsInBSDashboard;
    v.showPlannedSavingsOnDashboards = s.showPlannedSavingsInBSDashboard;
    // The dialog offers a single switch for two stored keys, and it starts ticked when either key
    // is set.
    v.showInvestmentAccountsOnDashboards = s.includeInvestmentAccountsOnDashboards || s.showInvestmentAccountsOnNetWorth;
    v.showScheduledTransactions = s.showScheduledTransactions;
    v.horizonDays = horizonOf(params);
    v.useCustom[0] = s.useCustom1;
    v.useCustom[1] = s.useCustom2;
    v.useCustom[2] = s.useCustom3;
    // The parameter store counts the custom columns from 1, while the array counts from 0, so i +
    // 1 maps slot 0 to custom name 1.
    for (int i = 0; i < 3; ++i)
        v.customName[i] = params.storedCustomName(i + 1);
    v.backgroundColor = s.backgroundColor;
    v.gridTotalsColor = s.gridTotalsColor;
    v.expensesColor = s.expensesColor;
    v.savingsColor = s.savingsColor;
    v.dataFolder = dataFolder;
    v.useEncryption = s.useEncryption;
    v.strongEncryption = s.strongEncryption;
    v.highlightNew = s.highlightNew;
    v.showNetWorth = s.showNetWorth;
    v.showSavings = s.showSavings;
    v.showLoans = s.showLoans;
    v.roundAmountsMortgage = s.roundAmountsMortgage;
    v.roundRatiosMortgage = s.roundRatiosMortgage;
    v.showNotes = s.showNotes;
    v.showPasswords = s.showPasswords;
    v.hideTypingPasswords = s.hideTypingPasswords;
    v.vaultUseCustom[0] = s.vaultUseCustom1;
    v.vaultUseCustom[1] = s.vaultUseCustom2;
    v.vaultCustomName[0] = s.vaultCustomName1;
    v.vaultCustomName[1] = s.vaultCustomName2;
    v.hidePasswordColumn = s.hidePasswordColumn;
    v.confirmExit = s.confirmExit;
    v.confirmDelete = s.confirmDelete;
    v.yearBegins = params.yearBegins();
    v.enableSpecialProjects = params.flag(QLatin1String(ParamList::EnableSpecialProjects));
    v.showSpecialProjectsSubtotals = params.flag(QLatin1String(ParamList::ShowSpecialProjectsSubtotals));
    return v;
}
