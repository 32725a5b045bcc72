/*
 * Registers the section's frame factory under FrameId and adds a re-apply hook that calls
 * applyLayout only when the frame it is given is a TRecurringFrame. The overload without arguments
 * installs into the shared MainFormHooks instance.
 */
#include "transactions/recurring/ui/RecurringSectionInstall.h"

#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "transactions/recurring/ui/RecurringFrame.h"

namespace RecurringSection {

void install(MainFormHooks& hooks)
{
    SectionCatalog::setFactory(TRecurringFrame::FrameId, [](QWidget* parent) { return new TRecurringFrame(parent); });
    hooks.reapplySection.insert(TRecurringFrame::FrameId, [](TChildFrame* frame) {
        if (auto* recurring = qobject_cast<TRecurringFrame*>(frame))
            recurring->applyLayout();
    });
}

void install()
{
    install(MainFormHooks::instance());
}

} // namespace RecurringSection
