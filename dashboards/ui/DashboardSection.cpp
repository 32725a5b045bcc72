/*
 * Registers the budget dashboard's frame factory in the section catalog and remembers the most
 * recently created frame. Because it is held in a QPointer, frame() returns null after that frame
 * is destroyed. install also extends the main window's categoriesAccepted hook so an open
 * dashboard refreshes its categories.
 */
#include "dashboards/ui/DashboardSection.h"

#include "dashboards/ui/BalanceSheetFrame.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"

#include <QPointer>

namespace DashboardSection {

namespace {

QPointer<TBalanceSheetFrame>& current()
{
    static QPointer<TBalanceSheetFrame> frame;
    return frame;
}

} // namespace

TBalanceSheetFrame* frame()
{
    return current().data();
}

void install(MainFormHooks& hooks)
{
    SectionCatalog::setFactory(TBalanceSheetFrame::FrameId, [](QWidget* parent) -> TChildFrame* {
        auto* frame = new TBalanceSheetFrame(parent);
        current() = frame;
        return frame;
    });
    // The hook already installed is captured and called first, so any earlier handler keeps
    // working and the dashboard refreshes after it.
    auto before = hooks.categoriesAccepted;
    hooks.categoriesAccepted = [before] {
        if (before)
            before();
        if (TBalanceSheetFrame* dashboard = frame())
            dashboard->categoriesChanged();
    };
}

} // namespace DashboardSection
