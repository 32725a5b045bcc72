/*
 * Maps frame ids onto the section bar: the group to open and the command whose button stands for
 * the section. forInitFrame serves the start-up section and swaps in a neighbouring command, or
 * Dummy, when a switch hides the wanted one. forFrame serves the history and ignores the switches,
 * and groupOfFrame is its group alone.
 */
#include "shell/ui/main/SectionRoutes.h"

#include "shell/Settings.h"
#include "shell/ui/main/SectionCatalog.h"

InitialSection InitialSection::forInitFrame(int initFrame, const Settings& s)
{
    using A = MainAction;
    switch (initFrame) {
    case FrameId::BalanceSheet: return {GroupTag::Transactions, A::BalanceSheet};
    case FrameId::Accounts: return {GroupTag::Setup, A::Accounts};
    case FrameId::Transactions: return {GroupTag::Transactions, A::Transactions};
    case FrameId::Recurring:
        // With scheduled transactions switched off, the Accounts button of the same group stands
        // in.
        return {GroupTag::Setup, s.showScheduledTransactions ? A::RecurTransactions : A::Accounts};
    case FrameId::Notes:
        // Notes falls back to Passwords, then to Dummy when both are off; the Passwords case
        // mirrors this.
        return {GroupTag::Extra, s.showNotes ? A::Notes : s.showPasswords ? A::Passwords : A::Dummy};
    case FrameId::Passwords:
        return {GroupTag::Extra, s.showPasswords ? A::Passwords : s.showNotes ? A::Notes : A::Dummy};
    case FrameId::BudgetTemplate: return {GroupTag::Setup, A::BudgetTemplate};
    case FrameId::Statement: return {GroupTag::Transactions, A::Statements};
    // Mortgage is pressed through the first loan button, not a button of its own.
    case FrameId::Mortgages: return {GroupTag::Loans, s.showLoans ? A::Mortgage : A::Dummy};
    case FrameId::NetWorth: return {GroupTag::Dashboards, s.showNetWorth ? A::NetWorth : A::Dummy};
    case FrameId::DashboardByMonth: return {GroupTag::Dashboards, A::MonthToMonth};
    case FrameId::DashboardByYear: return {GroupTag::Dashboards, A::YearToYear};
    case FrameId::AccountsInvestment:
        return {GroupTag::Setup, s.showInvestments ? A::InvAccounts : A::Accounts};
    // Dummy opens no group but still has a command.
    case FrameId::Dummy: return {GroupTag::None, A::Dummy};
    // An id outside the table yields neither a group nor a command.
    default: return {GroupTag::None, std::nullopt};
    }
}

std::optional<HistoryTarget> HistoryTarget::forFrame(int frameId)
{
    using A = MainAction;
    // Dummy and unknown ids give no target.
    switch (frameId) {
    case FrameId::BalanceSheet: return HistoryTarget{GroupTag::Transactions, A::BalanceSheet};
    case FrameId::Accounts: return HistoryTarget{GroupTag::Setup, A::Accounts};
    case FrameId::Transactions: return HistoryTarget{GroupTag::Transactions, A::Transactions};
    case FrameId::Recurring: return HistoryTarget{GroupTag::Setup, A::RecurTransactions};
    case FrameId::Notes: return HistoryTarget{GroupTag::Extra, A::Notes};
    case FrameId::Passwords: return HistoryTarget{GroupTag::Extra, A::Passwords};
    case FrameId::BudgetTemplate: return HistoryTarget{GroupTag::Setup, A::BudgetTemplate};
    case FrameId::Statement: return HistoryTarget{GroupTag::Transactions, A::Statements};
    case FrameId::Mortgages: return HistoryTarget{GroupTag::Loans, A::Mortgage};
    case FrameId::NetWorth: return HistoryTarget{GroupTag::Dashboards, A::NetWorth};
    case FrameId::DashboardByMonth: return HistoryTarget{GroupTag::Dashboards, A::MonthToMonth};
    case FrameId::DashboardByYear: return HistoryTarget{GroupTag::Dashboards, A::YearToYear};
    case FrameId::AccountsInvestment: return HistoryTarget{GroupTag::Setup, A::InvAccounts};
    default: return std::nullopt;
    }
}

int groupOfFrame(int frameId)
{
    const auto target = HistoryTarget::forFrame(frameId);
    // Example: Dummy (99) has no target, so it gives GroupTag::None.
    return target ? target->group : GroupTag::None;
}
