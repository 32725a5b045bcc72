/*
 * Registers factories with the section catalog for the net-worth frame and the savings dashboards
 * by month and by year. The catalog can then create each frame on demand, under the parent it
 * passes.
 */
#include "dashboards/ui/NetWorthSections.h"

#include "dashboards/ui/DashboardByMonthFrame.h"
#include "dashboards/ui/DashboardByYearFrame.h"
#include "dashboards/ui/NetWorthFrame.h"
#include "shell/ui/main/SectionCatalog.h"

namespace NetWorthSections {

void install(MainFormHooks&)
{
    SectionCatalog::setFactory(TNetWorthFrame::FrameId,
                               [](QWidget* parent) -> TChildFrame* { return new TNetWorthFrame(parent); });
    SectionCatalog::setFactory(TDashboardByMonthFrame::FrameId,
                               [](QWidget* parent) -> TChildFrame* { return new TDashboardByMonthFrame(parent); });
    SectionCatalog::setFactory(TDashboardByYearFrame::FrameId,
                               [](QWidget* parent) -> TChildFrame* { return new TDashboardByYearFrame(parent); });
}

} // namespace NetWorthSections
