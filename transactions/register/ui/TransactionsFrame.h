#pragma once
#include "shell/ui/framework/ChildFrame.h"
#include "store/DataModule.h"
#include "transactions/register/AccountColumns.h"
#include "transactions/register/BalanceColumns.h"
#include "transactions/register/RegisterFilter.h"
#include "transactions/register/TransactionsGroup.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class Dataset;
class FilterCompletions;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QSplitter;
class RecordSet;
class RegisterDelegate;
class RegisterGridColumns;
class RegisterGridEvents;
class AfterNextPaint;
class RegisterLookups;
class SetupAccountsPrompt;
class TallicorGrid;

// The transactions register (section 8): the actual transactions of a date window as a
// spreadsheet, one pair of amount columns per account, running balances, optional weekly and
// monthly subtotal rows, column filters, grand totals in the footer, and the forecast grid below.
// Every edit goes through the posting rules of the data module; this frame builds the query,
// shows the columns and offers the commands.
class TTransactionsFrame : public TChildFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 8;
    static constexpr int CollapsedForecastHeight = 30;
    static constexpr int ForecastHeight = 150;

    explicit TTransactionsFrame(QWidget* parent = nullptr);
    ~TTransactionsFrame() override;

    void activate() override;
    void deactivate() override;

    // --- operations offered to the rest of the program ---
    // BuildRegisterQuery: the register and its filter lists for the date window, the filters and
    // the subtotal choice; back on the remembered row.
    void buildRegisterQuery();
    // The account pairs shown for the chosen group, with their titles.
    void rebuildAccountColumns();
    void updateFooters();
    // Status panel 1: the row count and the sum of the amounts while a filter is on.
    void updateRowCount();
    // Editing is allowed except on subtotal rows and the locked cells of type "A" rows.
    void updateEditability();
    void applyBalanceColumns();
    // The settings of the section, applied when it is shown and after the Options dialog.
    void reapplySettings();
    // Re-reads the register and the forecast in place (new names, options, arrived rows).
    void refreshData();
    // Stores what is being typed in both grids (a cell editor's text included; an untouched new
    // row is dropped). False when a row could not be stored: it stays in edit, shown to the user.
    bool settleBothGrids();

    // --- commands ---
    void addTransaction();
    void editTransaction();
    void deleteTransaction();
    // Cut: the selection to the clipboard, then selected rows deleted by "Delete Transaction" or
    // selected cells cleared, each ending with the after-delete step.
    void cutSelection();
    void moveTransaction(bool up);
    void toggleFilter();
    void clearFilter();
    void filterByCellValue();
    void highlightSelection();
    void activateSelectedForecasts();
    // The Insert key of the register: the anchor for the new row from the nearest transaction row
    // at or above the cursor, and the cursor on the row the new one goes in before. True when
    // the new row goes after the last row (appended).
    bool prepareInsert();
    void toggleForecastPane();

    // --- state and parts, for the commands and the tests ---
    RegisterFilter& filter() { return filter_; }
    SubtotalChoice subtotals() const;
    bool forecastFocused() const { return forecastFocused_; }
    void setForecastFocused(bool on) { forecastFocused_ = on; }
    TallicorGrid* registerGrid() const { return grTrans_; }
    TallicorGrid* forecastGrid() const { return grFutureTrans_; }
    RegisterGridColumns* registerColumns() const { return registerColumns_; }
    RegisterGridColumns* forecastColumns() const { return forecastColumns_; }
    QComboBox* dateFrom() const { return cbDateFrom_; }
    QComboBox* accountGroups() const { return cbAccountGroups_; }
    QCheckBox* recalcBalances() const { return chRecalcBalances_; }
    QSplitter* splitter() const { return splMain_; }
    QWidget* forecastPane() const { return pFutureTrans_; }
    SetupAccountsPrompt* setupPrompt() const { return imgSetupAccounts_; }
    // Actions by name ("aNewTransaction", ...); check boxes by setting-like name ("Weekly Subtotals").
    QAction* action(const QString& name) const;
    QCheckBox* checkBox(const QString& caption) const;
    // The commands of a grid's context menu, in menu order.
    QList<QAction*> contextCommands(const TallicorGrid* grid) const;
    // Rows the register shows that are transactions (subtotal rows left out).
    int transactionRowCount() const;

    Tdm* module() const { return module_; }
    bool isShown() const { return active_; }

    // Takes a request of another section at once (the register is already shown).
    void applyRequest();

    // A new request of another section was taken (the section bar presses the button).
    bool openedWithFilter() const { return openedWithFilter_; }
    void clearOpenedWithFilter() { openedWithFilter_ = false; }

private:
    void buildWidgets();
    void buildActions();
    QAction* makeAction(const char* name, const QString& caption, const QKeySequence& shortcut = {});
    void buildBottomBar();
    void showContextMenu(TallicorGrid* grid, const QPoint& position);
    void bindToModule(Tdm& module);
    void bindSectionMenus();
    void takeRequest();
    BalanceChoice balanceChoice() const;
    BalanceContext balanceContext() const;
    void storeBalanceChoice();
    void onFilterEdited(int column, const QString& text);
    void onSubtotalsChanged();
    void onDateWindowChanged(int index);
    void onAccountGroupChanged(int index);
    void onAutoRecalcToggled(bool on);
    void fillAccountGroups();
    // Every slot's pair of the three kinds, shown for the chosen group and the kinds in use.
    std::vector<AccountPair> accountPairs() const;
    void fillFilterCompletions();
    void focusLastGrid();
    void showPromptWhenNoAccounts();
    bool hasAccounts() const;
    void finishEditing(Dataset* records);
    void closeDatasets();
    void refreshAfterBulkChange();
    Dataset* focusedDataset() const;
    TallicorGrid* focusedRegisterGrid() const;

    // Widgets
    QComboBox* cbDateFrom_ = nullptr;
    QCheckBox* chRecalcBalances_ = nullptr;
    QLineEdit* eTimerInterval_ = nullptr;
    QLabel* lAccountGroup_ = nullptr;
    QComboBox* cbAccountGroups_ = nullptr;
    QSplitter* splMain_ = nullptr;
    TallicorGrid* grTrans_ = nullptr;
    QWidget* pFutureTrans_ = nullptr;
    TallicorGrid* grFutureTrans_ = nullptr;
    QPushButton* bActivate_ = nullptr;
    SetupAccountsPrompt* imgSetupAccounts_ = nullptr;
    QHash<QString, QCheckBox*> checkBoxes_;
    QHash<QString, QAction*> actions_;

    // Parts bound to the data module
    QPointer<Tdm> module_;
    RegisterLookups* lookups_ = nullptr;
    RegisterDelegate* registerDelegate_ = nullptr;
    RegisterDelegate* forecastDelegate_ = nullptr;
    RegisterGridColumns* registerColumns_ = nullptr;
    RegisterGridColumns* forecastColumns_ = nullptr;
    RegisterGridEvents* events_ = nullptr;
    FilterCompletions* filterCompletions_ = nullptr;

    // State
    RegisterFilter filter_;
    bool forecastFocused_ = false;
    bool openedWithFilter_ = false;
    bool accountDrillDown_ = false; // the rows of one account over all dates
    bool keepDateThru_ = false;     // the caller chose the last date
    QDate dateThru_;
    bool active_ = false;
    QPointer<AfterNextPaint> pendingFooters_;
    bool settingUp_ = false;
    int forecastHeight_ = ForecastHeight;
    // The status line's count and sum, worked out again only when the rows changed (not on
    // every move of the cursor).
    QString statusText_;
    bool statusValid_ = false;
};
