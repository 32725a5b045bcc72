/*
 * Sets up the shared savings frame to show months, with the year held in
 * ProcessState::DashboardYear so it outlives the frame. The frame's stale mark and expand setting
 * are references into ProcessState and Settings, so the base frame reads and writes them in place.
 */
#include "dashboards/ui/DashboardByMonthFrame.h"

#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"

TDashboardByMonthFrame::TDashboardByMonthFrame(QWidget* parent)
    : TSavingsFrame(FrameId, SavingsDashboard::Span::Months, parent)
{
}

int TDashboardByMonthFrame::startYear()
{
    ProcessState& marks = ProcessState::instance();
    // Zero means no year has been chosen yet. It then defaults to the fiscal year that today falls
    // in, using the configured start of the year.
    if (marks.DashboardYear == 0)
        marks.DashboardYear = FiscalCalendar(ParamList::instance().yearBegins()).fiscalYearOf(today());
    return marks.DashboardYear;
}

void TDashboardByMonthFrame::yearChosen(int year)
{
    ProcessState& marks = ProcessState::instance();
    // Choosing a different year marks the net worth and balance sheet stale. Choosing the same
    // year again marks nothing.
    if (year != marks.DashboardYear)
        marks.NetWorthStale = marks.BalanceSheetStale = true;
    marks.DashboardYear = year;
}

bool& TDashboardByMonthFrame::staleMark()
{
    return ProcessState::instance().DashByMonthStale;
}

int& TDashboardByMonthFrame::expandSetting()
{
    return Settings::instance().savingsByMonthExpandedState;
}

int TDashboardByMonthFrame::highlightedColumn() const
{
    // the month under way is the one left out of the averages
    return dashboard().excludedColumn();
}
