#include "reference/sections/ui/AccountsSectionsInstall.h"

#include "reference/sections/ui/AccountsFrame.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"

namespace AccountsSections {

void install(MainFormHooks& hooks)
{
    SectionCatalog::setFactory(TAccountsFrame::FrameId, [](QWidget* parent) { return new TAccountsFrame(parent); });
    SectionCatalog::setFactory(TAccountsInvestmentFrame::FrameId,
                               [](QWidget* parent) { return new TAccountsInvestmentFrame(parent); });
    const auto reapply = [](TChildFrame* frame) {
        if (auto* accounts = qobject_cast<AccountsSectionFrame*>(frame))
            accounts->applyLayout();
    };
    hooks.reapplySection.insert(TAccountsFrame::FrameId, reapply);
    hooks.reapplySection.insert(TAccountsInvestmentFrame::FrameId, reapply);
}

void install()
{
    install(MainFormHooks::instance());
}

} // namespace AccountsSections
