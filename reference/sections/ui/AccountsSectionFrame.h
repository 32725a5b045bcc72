#pragma once
#include "reference/sections/AccountsSectionLists.h"
#include "shell/ui/framework/ChildFrame.h"

#include <QList>

class AccountsGridPane;
class QAction;
class QLabel;
class QLineEdit;

// What the accounts section and the investment accounts section share: the account grids with
// their commands (add, edit, delete, move up and down), the total under the current balances,
// the drill-down into the register, the Edit menu slots, and showing and leaving the section.
// The two sections differ only in their grids and in the points the subclasses override.
class AccountsSectionFrame : public TChildFrame
{
    Q_OBJECT
public:
    static const QString DeleteWarning;

    QAction* aNewAccount() const { return aNewAccount_; }
    QAction* aEditAccount() const { return aEditAccount_; }
    QAction* aDeleteAccount() const { return aDeleteAccount_; }
    QAction* aMoveUp() const { return aMoveUp_; }
    QAction* aMoveDown() const { return aMoveDown_; }

    const QList<AccountsGridPane*>& panes() const { return panes_; }
    // The pane whose grid has the keyboard focus (the focus may be in its cell editor).
    AccountsGridPane* focusedPane() const;

    void activate() override;
    void deactivate() override;
    // The section's part of the main window's re-apply step: group column titles and
    // visibility, the mobile-client column, colours, the total box's place.
    virtual void applyLayout();

    // "Add Account" into a pane's list (before its current row); the pane with the focus when
    // none is named.
    void addAccount(AccountsGridPane* pane = nullptr);
    void editAccount();
    // "Delete Account": the selected accounts of the focused grid, after the accounts' own
    // warning (asked whatever the delete confirmation setting says).
    void deleteAccounts();
    void moveAccount(bool up);

    // The number in the "Total Balance:" box, and its text.
    double grandTotal() const { return grandTotal_; }
    QString grandTotalText() const;
    QLineEdit* totalBox() const { return totalBox_; }

protected:
    AccountsSectionFrame(int frameId, QList<AccountKind> kinds, QWidget* parent);

    void addPane(AccountsGridPane* pane);
    // The pane "Add Account" uses when no pane is named.
    virtual AccountsGridPane* paneForAdd() const { return focusedPane(); }
    // The grand total from the panes' totals.
    virtual double combineTotals() const = 0;
    // Ctrl+Tab between the grids and a press clearing the other grid's selection.
    virtual bool switchesBetweenGrids() const { return false; }

    void updateTotals();
    void alignTotalBox();
    void showCount(AccountsGridPane* pane);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createActions();
    void bindEditMenu();
    void postWhenLeft(QWidget* old, QWidget* now);

    AccountsSectionLists lists_;
    QList<AccountsGridPane*> panes_;
    QAction* aNewAccount_ = nullptr;
    QAction* aEditAccount_ = nullptr;
    QAction* aDeleteAccount_ = nullptr;
    QAction* aMoveUp_ = nullptr;
    QAction* aMoveDown_ = nullptr;
    QWidget* totalArea_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QLineEdit* totalBox_ = nullptr;
    double grandTotal_ = 0;
    int groupTitlesGeneration_ = -1;
    bool active_ = false;
};
