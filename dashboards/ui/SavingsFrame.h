#pragma once
#include "dashboards/SavingsDashboard.h"
#include "shell/ui/framework/ChildFrame.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class SavingsChart;
class SavingsModel;
class TallicorGrid;

// What the savings dashboards by month (frame 17) and by year (frame 18) share: the year
// list and its buttons, the class groups with their footers and the summary rows, the
// "Investment Accounts" check box, the expand state, the chart, the column widths both grids
// share, and the click through to the transactions behind a cell.
class TSavingsFrame : public TChildFrame
{
    Q_OBJECT
public:
    TSavingsFrame(int frameId, SavingsDashboard::Span span, QWidget* parent = nullptr);

    void activate() override;
    void deactivate() override;

    SavingsDashboard& dashboard() { return dashboard_; }
    const SavingsDashboard& dashboard() const { return dashboard_; }
    SavingsModel* model() const { return model_; }
    TallicorGrid* grid() const { return grid_; }
    SavingsChart* chart() const { return chart_; }
    QComboBox* yearBox() const { return cbYear_; }
    QCheckBox* investmentAccounts() const { return chInvest_; }

    // Shows a year (the fiscal year, or the first of the twelve); reload forces a rebuild.
    void showYear(int year, bool reload = false);
    // "Expand All" (-1) and "Collapse All" (+1): 0 expanded, 1 collapsed.
    void stepExpandState(int step);
    // Opens the register on the transactions behind a cell, when it is a link.
    bool drillDown(const QModelIndex& index);
    // The day the dashboards take as today (a test sets it).
    void setToday(const QDate& today) { today_ = today; }
    QDate today() const { return today_.isValid() ? today_ : QDate::currentDate(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The year to show when the section opens.
    virtual int startYear() = 0;
    // The year has changed: the marks and stores that follow.
    virtual void yearChosen(int year) = 0;
    virtual bool& staleMark() = 0;
    virtual int& expandSetting() = 0;
    virtual SavingsDashboard::Options options() const;
    virtual int highlightedColumn() const { return 0; }
    // A click of a loading control: stores the states and rebuilds.
    void onOptionClicked();
    QWidget* bottomControls() const;

private:
    void fillYears(int year);
    void applyExpandState();
    void applySharedWidths();
    void spreadWidth(int column, int width);

    SavingsDashboard dashboard_;
    SavingsModel* model_ = nullptr;
    TallicorGrid* grid_ = nullptr;
    SavingsChart* chart_ = nullptr;
    QComboBox* cbYear_ = nullptr;
    QCheckBox* chInvest_ = nullptr;
    bool handlersAttached_ = false;
    bool active_ = false;
    bool userResizing_ = false;
    bool spreadingWidth_ = false;
    bool optionsChanged_ = false;
    QDate today_;
};
