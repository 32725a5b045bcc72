/*
 * Creates the budget template frame through the section factory and keeps the newest one in a
 * guarded pointer, so frame() returns it while it exists and nullptr before the factory has run or
 * after the frame is destroyed.
 */
#include "budget/ui/BudgetSection.h"

#include "budget/ui/BudgetTemplateFrame.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"

#include <QPointer>

namespace BudgetSection {

namespace {

QPointer<TBudgetTemplateFrame>& current()
{
    static QPointer<TBudgetTemplateFrame> frame;
    return frame;
}

} // namespace

TBudgetTemplateFrame* frame()
{
    return current().data();
}

void install(MainFormHooks&)
{
    SectionCatalog::setFactory(TBudgetTemplateFrame::FrameId, [](QWidget* parent) -> TChildFrame* {
        auto* frame = new TBudgetTemplateFrame(parent);
        current() = frame;
        return frame;
    });
}

} // namespace BudgetSection
