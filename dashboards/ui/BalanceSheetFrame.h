#pragma once
#include "dashboards/BalanceSheet.h"
#include "shell/ui/framework/ChildFrame.h"

#include <QList>

class BalanceSheetChart;
class BalanceSheetModel;
class BlockRuleDelegate;
class QCheckBox;
class QComboBox;
class QSplitter;
class QToolButton;
class TallicorGrid;

// The budget dashboard (frame 2): one fiscal year month by month, the budget beside the actual
// amount of every category, month footers with savings and balances, a chart of budget against
// actual, budgets edited in place and a click through to the transactions behind a figure.
class TBalanceSheetFrame : public TChildFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 2;

    explicit TBalanceSheetFrame(QWidget* parent = nullptr);

    void activate() override;
    void deactivate() override;

    BalanceSheet& sheet() { return sheet_; }
    BalanceSheetModel* model() const { return model_; }
    TallicorGrid* grid() const { return grid_; }
    BalanceSheetChart* chart() const { return chart_; }
    QComboBox* yearBox() const { return cbYear_; }
    // The check box with this caption; nullptr when none.
    QCheckBox* checkBox(const QString& caption) const;

    // Shows a fiscal year (the drop-down and the year buttons); reload forces a rebuild.
    void showYear(int fiscalYear, bool reload = false);
    void expandAll(bool expand);
    // Opens the register on the transactions behind a cell, when it is a link.
    bool drillDown(const QModelIndex& index);
    // The categories dialog was confirmed: a loaded table is rebuilt.
    void categoriesChanged();
    // The columns that open a block and carry a thin black line at their left edge.
    QList<int> ruleColumns() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCheckBoxes();
    void setChecksFromSettings();
    void onCheckClicked(int index);
    void applyColumnRules();
    void applyGroupLayout();
    void fillYears();
    void positionCursor();
    void rememberPosition(const QModelIndex& current);
    void applyBlockRules();
    // A width the user gives one amount column goes to every visible amount column.
    void spreadAmountWidth(int column, int width);
    BalanceSheet::Options loadOptions() const;

    BalanceSheet sheet_;
    BalanceSheetModel* model_ = nullptr;
    TallicorGrid* grid_ = nullptr;
    BalanceSheetChart* chart_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QComboBox* cbYear_ = nullptr;
    QList<QCheckBox*> checks_;
    bool handlersAttached_ = false;
    bool active_ = false;
    bool collapsed_ = false;
    BlockRuleDelegate* rules_ = nullptr;
    bool userResizing_ = false; // a mouse button is down on the column titles
    bool spreadingWidth_ = false;
};
