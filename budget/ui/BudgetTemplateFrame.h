#pragma once
#include "budget/BudgetTemplate.h"
#include "shell/ui/framework/ChildFrame.h"

#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QSplitter;
class QWidget;
class TallicorGrid;

// The Monthly Budget section (frame 13): the budget template's four lists with their goals,
// percentages and the two savings totals. Leaving the section rolls the template out into the
// period budgets that the budget dashboard shows.
class QSpacerItem;

class TBudgetTemplateFrame : public TChildFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 13;

    explicit TBudgetTemplateFrame(QWidget* parent = nullptr);

    void activate() override;
    void deactivate() override;

    BudgetTemplate& budget() { return budget_; }
    TallicorGrid* grid(BudgetList::Kind kind) const { return grids_[static_cast<int>(kind)]; }
    // The list whose grid has (or last had) the keyboard focus; nullptr when none.
    BudgetList* focusedList() const;
    QLineEdit* monthlySavingsBox() const { return eSavings_; }
    QLineEdit* monthlyTotalSavingsBox() const { return eTotalSavings_; }
    QWidget* rightPanel() const { return rightPanel_; }

    QAction* aNewBudget() const { return aNewBudget_; }
    QAction* aEditBudget() const { return aEditBudget_; }
    QAction* aDeleteBudget() const { return aDeleteBudget_; }
    QAction* aMoveUp() const { return aMoveUp_; }
    QAction* aMoveDown() const { return aMoveDown_; }

    void addCategory();
    void editCategory();
    void deleteCategories();
    void moveLine(bool up);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createActions();
    QWidget* makeListPanel(BudgetList::Kind kind, const QString& caption, const QString& hint);
    void bindGrids();
    void arrangePanels();
    void showTotals();
    void alignTotals();
    void placeUnder(QSpacerItem* gap, QLineEdit* box, TallicorGrid* grid);
    void focusNextList();
    int indexOfGrid(QObject* object) const;

    BudgetTemplate budget_;
    std::array<TallicorGrid*, 4> grids_{};
    std::array<QWidget*, 4> panels_{};
    QSplitter* outer_ = nullptr;
    QSplitter* inner_ = nullptr;
    QWidget* rightPanel_ = nullptr;
    QLabel* lSavings_ = nullptr;
    QLabel* lTotalSavings_ = nullptr;
    QLineEdit* eSavings_ = nullptr;
    QLineEdit* eTotalSavings_ = nullptr;
    QSpacerItem* savingsGap_ = nullptr;      // before "Monthly Savings:"
    QSpacerItem* totalSavingsGap_ = nullptr; // before "Monthly Total Savings:"
    QAction* aNewBudget_ = nullptr;
    QAction* aEditBudget_ = nullptr;
    QAction* aDeleteBudget_ = nullptr;
    QAction* aMoveUp_ = nullptr;
    QAction* aMoveDown_ = nullptr;
    int lastFocused_ = -1;
    bool active_ = false;
};
