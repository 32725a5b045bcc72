/*
 * Registers the factories of the accounts and investment accounts frames in the section catalog,
 * adds a re-apply hook for both that runs applyLayout, and sets a default balance drill-down that
 * points the register's request at the account and shows the transactions section.
 */
#include "reference/sections/ui/AccountsSectionsInstall.h"

#include "reference/sections/AccountDrillDown.h"
#include "reference/sections/ui/AccountsFrame.h"
#include "shell/ui/main/MainForm.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "transactions/register/RegisterRequest.h"

namespace AccountsSections {

namespace {

void openRegister(const AccountDrillDownRequest& drillDown)
{
    RegisterRequest& request = RegisterRequest::instance();
    request.askAccount(drillDown.accountPrefix); // also drops a drill-down by category and period
    // The request also carries whether the register keeps its end date.
    request.keepDateThru = drillDown.keepDateThru;
    // Without a main form the request is set but no section is shown.
    if (TMainForm* form = TMainForm::instance())
        form->showSection(FrameId::Transactions);
}

} // namespace

void install(MainFormHooks& hooks)
{
    SectionCatalog::setFactory(TAccountsFrame::FrameId, [](QWidget* parent) { return new TAccountsFrame(parent); });
    SectionCatalog::setFactory(TAccountsInvestmentFrame::FrameId,
                               [](QWidget* parent) { return new TAccountsInvestmentFrame(parent); });
    // One hook serves both sections; frames that are not an AccountsSectionFrame are ignored.
    const auto reapply = [](TChildFrame* frame) {
        if (auto* accounts = qobject_cast<AccountsSectionFrame*>(frame))
            accounts->applyLayout();
    };
    hooks.reapplySection.insert(TAccountsFrame::FrameId, reapply);
    hooks.reapplySection.insert(TAccountsInvestmentFrame::FrameId, reapply);
    // An already installed handler is kept.
    if (!RegisterDrillDown::handler())
        RegisterDrillDown::handler() = openRegister;
}

void install()
{
    // Uses the application-wide hooks object.
    install(MainFormHooks::instance());
}

} // namespace AccountsSections
