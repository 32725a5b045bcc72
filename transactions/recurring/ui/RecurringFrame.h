#pragma once
#include "shell/ui/framework/ChildFrame.h"
#include "transactions/recurring/ScheduledSectionLists.h"

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QStackedWidget;
class ScheduleGrid;
class SetupAccountsPrompt;
class TallicorGrid;

// The scheduled-transactions section (frame 9): the definitions of recurring transactions, one
// row each with its interval, start date, type, categories, comment and amounts per account.
// Leaving the section generates the forecast anew from the definitions.
class TRecurringFrame : public TChildFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 9;

    explicit TRecurringFrame(QWidget* parent = nullptr);

    QAction* aNewTransaction() const { return aNewTransaction_; }
    QAction* aEditTransaction() const { return aEditTransaction_; }
    QAction* aDeleteTransaction() const { return aDeleteTransaction_; }
    QAction* aMoveUp() const { return aMoveUp_; }
    QAction* aMoveDown() const { return aMoveDown_; }
    QAction* aCopy() const { return aCopy_; }
    QAction* aPaste() const { return aPaste_; }
    QAction* aSelectAll() const { return aSelectAll_; }
    QAction* aExport() const { return aExport_; }

    ScheduleGrid* scheduleGrid() const { return schedule_; }
    TallicorGrid* grid() const;
    QComboBox* accountGroups() const { return cbAccountGroups_; }
    SetupAccountsPrompt* setupPrompt() const { return prompt_; }
    // The grid is shown (there are accounts to schedule amounts on).
    bool mainPanelShown() const;

    void activate() override;
    void deactivate() override;
    // The section's part of the main window's re-apply step: the budget column's new names,
    // the custom columns and the account-group selector.
    void applyLayout();

    void addDefinition();
    void editDefinition();
    void deleteDefinitions();
    void moveDefinition(bool up);

    // Told when the account group changes here, so that the register rebuilds its account
    // columns at its next showing.
    static std::function<void()>& accountGroupChangedHook();

private:
    void createActions();
    void bindEditMenu();
    void fillAccountGroups();
    void rebuildAccountColumns();
    void onAccountGroupChosen(int index);
    void onMouseReleased();
    void showContextMenu(const QPoint& position);

    ScheduledSectionLists lists_;
    ScheduleGrid* schedule_ = nullptr;
    QStackedWidget* mainPanel_ = nullptr;
    SetupAccountsPrompt* prompt_ = nullptr;
    QLabel* lAccountGroups_ = nullptr;
    QComboBox* cbAccountGroups_ = nullptr;
    QAction* aNewTransaction_ = nullptr;
    QAction* aEditTransaction_ = nullptr;
    QAction* aDeleteTransaction_ = nullptr;
    QAction* aMoveUp_ = nullptr;
    QAction* aMoveDown_ = nullptr;
    QAction* aCopy_ = nullptr;
    QAction* aPaste_ = nullptr;
    QAction* aSelectAll_ = nullptr;
    QAction* aExport_ = nullptr;
    bool hasAccounts_ = false;
    bool active_ = false;
};
