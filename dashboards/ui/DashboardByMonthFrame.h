#pragma once
#include "dashboards/ui/SavingsFrame.h"

// Savings by month (frame 17): the fiscal year `DashboardYear` month by month; today's month
// of the current fiscal year is highlighted and left out of the averages.
class TDashboardByMonthFrame : public TSavingsFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 17;
    explicit TDashboardByMonthFrame(QWidget* parent = nullptr);

protected:
    int startYear() override;
    void yearChosen(int year) override;
    bool& staleMark() override;
    int& expandSetting() override;
    int highlightedColumn() const override;
};
