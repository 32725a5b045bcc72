#pragma once
#include "dashboards/NetWorth.h"
#include "shell/ui/framework/ChildFrame.h"

#include <QList>

class NetWorthChart;
class NetWorthModel;
class QAction;
class QCheckBox;
class QComboBox;
class QStackedWidget;
class TallicorGrid;

// Net worth (frame 16): what the household owns and owes at the end of every quarter of the
// year before, the chosen year and the year after, grouped into assets and liabilities, a
// compact view of the net subtotals, a chart of the totals, and hand-entered lines that are
// added, valued, renamed and deleted here.
class TNetWorthFrame : public TChildFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 16;

    explicit TNetWorthFrame(QWidget* parent = nullptr);

    void activate() override;
    void deactivate() override;

    NetWorth& sheet() { return sheet_; }
    NetWorthModel* model() const { return model_; }
    NetWorthModel* compactModel() const { return compactModel_; }
    TallicorGrid* grid() const { return grid_; }
    TallicorGrid* compactGrid() const { return compactGrid_; }
    NetWorthChart* chart() const { return chart_; }
    QComboBox* yearBox() const { return cbYear_; }
    QCheckBox* checkBox(const QString& caption) const;
    QAction* action(const QString& name) const;
    int expandState() const { return expandState_; }

    // Shows a calendar year; reload forces a rebuild.
    void showYear(int year, bool reload = false);
    // "Expand All" (-1) and "Collapse All" (+1): states 0 lines, 1 kind footers, 2 compact view.
    void stepExpandState(int step);
    void addManualEntry();
    void editManualEntry();
    void deleteManualEntry();
    void refuseMove();
    // The current line's table row, -1 when the cursor is not on a line.
    int currentTableRow() const;
    // Puts the cursor on a line; false when it is not shown.
    bool moveToLine(const QString& kind, int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCheckBoxes();
    void setChecksFromSettings();
    void onCheckClicked();
    void fillYears();
    void applyExpandState();
    void afterRebuild();
    void spreadWidth(TallicorGrid* source, int column, int width);
    NetWorth::Options options() const;

    NetWorth sheet_;
    NetWorthModel* model_ = nullptr;
    NetWorthModel* compactModel_ = nullptr;
    TallicorGrid* grid_ = nullptr;
    TallicorGrid* compactGrid_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    NetWorthChart* chart_ = nullptr;
    QComboBox* cbYear_ = nullptr;
    QList<QCheckBox*> checks_;
    QList<QAction*> actions_;
    bool handlersAttached_ = false;
    bool active_ = false;
    int expandState_ = 0;
    bool userResizing_ = false;
    bool spreadingWidth_ = false;
};
