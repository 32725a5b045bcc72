#pragma once
#include "dashboards/ui/SavingsFrame.h"

class QRadioButton;

// Savings by year (frame 18): twelve fiscal years from a first year kept while the program
// runs (at first the year of the earliest posted transaction), whole years or each year up to
// today's day and month; the current year is left out of the averages.
class TDashboardByYearFrame : public TSavingsFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 18;
    explicit TDashboardByYearFrame(QWidget* parent = nullptr);

    QRadioButton* yearToDateButton() const { return rbYearToDate_; }
    QRadioButton* fullYearButton() const { return rbFullYear_; }

    void activate() override;

protected:
    int startYear() override;
    void yearChosen(int year) override;
    bool& staleMark() override;
    int& expandSetting() override;
    SavingsDashboard::Options options() const override;

private:
    QRadioButton* rbYearToDate_ = nullptr;
    QRadioButton* rbFullYear_ = nullptr;
    int firstYear_ = 0; // kept in memory only
};
