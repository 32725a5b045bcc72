// The register's columns, footers, status line and settings.
#include "transactions/register/ui/TransactionsFrame.h"

#include "shell/ui/framework/SetupAccountsPrompt.h"

#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/grid/GridCommands.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "transactions/register/AccountColumns.h"
#include "transactions/register/RegisterQuery.h"
#include "transactions/register/RegisterTotals.h"
#include "transactions/register/ui/BottomBarCaptions.h"
#include "transactions/register/ui/RegisterDelegate.h"
#include "transactions/register/ui/RegisterGridColumns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSplitter>
#include <QTimer>

using namespace BottomBar;

namespace {

// A balance check box of the bottom bar: the column it chooses and the setting that remembers it.
struct BalanceBox
{
    // The caption is the name checkBox() looks the box up by.
    const char* caption;
    // Member pointer into BalanceChoice that balanceChoice() writes through.
    bool BalanceChoice::*choice;
    // Member pointer into Settings that storeBalanceChoice() writes through.
    bool Settings::*setting;
};

// balanceChoice and storeBalanceChoice both walk this table, so a new balance box needs a row
// here; reapplySettings sets each box's visibility separately.
const BalanceBox BalanceBoxes[] = {
    {DebitBalance, &BalanceChoice::debit, &Settings::showDebit},
    {CreditBalance, &BalanceChoice::credit, &Settings::showCredit},
    {ActualBalance, &BalanceChoice::actual, &Settings::showBalance},
    {ReimbursementsBalance, &BalanceChoice::reimbursements, &Settings::showReimbursementsBalance},
    {SpecialBalance, &BalanceChoice::special, &Settings::showSpecialProjectsBalance},
    {ProjectedBalance, &BalanceChoice::projected, &Settings::showProjectedBalance},
    {InvestmentsBalance, &BalanceChoice::investments, &Settings::showInvestmentsBalance},
    {TotalBalance, &BalanceChoice::total, &Settings::showTotalBalance},
    {TotalProjectedBalance, &BalanceChoice::totalProjected, &Settings::showTotalProjectedBalance},
};

} // namespace

// --- columns, footers, status -------------------------------------------------------------------

void TTransactionsFrame::fillAccountGroups()
{
    Dataset* groups = module_->qAccountGroups();
    if (!groups->isActive())
        groups->open();
    // settingUp_ stays true while the combo box is refilled, so rebuildAccountColumns does not
    // reload the register meanwhile; the earlier value is restored rather than cleared, so a
    // caller already in setup mode stays in it.
    const bool wasSettingUp = settingUp_;
    settingUp_ = true;
    cbAccountGroups_->clear();
    const int name = groups->fieldIndex(QStringLiteral("TIDSC30"));
    for (int row = 0; row < groups->rowCount(); ++row)
        cbAccountGroups_->addItem(groups->valueAt(row, name).toString());
    // The stored group index is clamped into the list: with 3 groups and a stored 7, index 2 is
    // chosen, and with no groups the range shrinks to 0..0.
    cbAccountGroups_->setCurrentIndex(std::clamp(Settings::instance().accountGroup, 0, std::max(0, groups->rowCount() - 1)));
    settingUp_ = wasSettingUp;
}

std::vector<AccountPair> TTransactionsFrame::accountPairs() const
{
    const Settings& settings = Settings::instance();
    const bool demo = ProcessState::instance().demoMode;
    // The combo index is passed on only when settings.accountGroups is set, so demo mode without
    // that setting still takes every account.
    const int group = settings.accountGroups || demo ? cbAccountGroups_->currentIndex() : AccountColumns::NoGroup;
    std::vector<AccountPair> all;
    for (AccountKind kind : {AccountKind::Debit, AccountKind::Credit, AccountKind::Investment}) {
        std::vector<AccountPair> pairs = AccountColumns::pairs(kind, AccountColumns::read(*module_, kind),
                                                               settings.accountGroups ? group : AccountColumns::NoGroup);
        // Debit accounts are always eligible, while credit and investment accounts need their
        // setting or demo mode; a pair of a hidden kind stays in the list with shown false.
        const bool kindShown = kind == AccountKind::Debit ||
                               (kind == AccountKind::Credit && (settings.showCreditCards || demo)) ||
                               (kind == AccountKind::Investment && (settings.showInvestments || demo));
        for (AccountPair& pair : pairs) {
            pair.shown = pair.shown && kindShown;
            all.push_back(pair);
        }
    }
    return all;
}

void TTransactionsFrame::rebuildAccountColumns()
{
    if (!module_)
        return;
    // Clearing statusValid_ makes updateRowCount compute its status text again.
    statusValid_ = false; // the sum covers the shown columns
    const Settings& settings = Settings::instance();
    const bool demo = ProcessState::instance().demoMode;
    RegisterGridColumns::Visibility visibility;
    TallicorGrid::runGuarded([&] { visibility.pairs = accountPairs(); });
    visibility.place = settings.useCustom1 || demo;
    visibility.purpose = settings.useCustom2 || demo;
    visibility.comment = settings.useCustom3 || demo;
    // On this first pass, balanceContext still reads anyAccountShown from the old columns; the
    // pass below reads it again once the new pairs are set, for example after switching to a group
    // with no account shown.
    visibility.balances = BalanceColumns::shown(balanceChoice(), balanceContext());
    // The balance context needs the account columns: settle them first, then the balances.
    registerColumns_->setVisibility(visibility);
    visibility.balances = BalanceColumns::shown(balanceChoice(), balanceContext());
    registerColumns_->setVisibility(visibility);
    // The forecast grid gets the second-pass visibility, the same as the register.
    forecastColumns_->setVisibility(visibility);
    // The register reads only the amounts of the accounts shown: another group, an account moved
    // to another slot or a kind switched on needs the rows read again with its columns.
    Dataset* records = module_->qTransactions();
    // The query is rebuilt only when the frame is active, not in setup mode, the query is open,
    // and the amount columns it read differ from the ones now shown.
    if (active_ && !settingUp_ && records && records->isActive() &&
        RegisterQuery::amountColumnsRead(*records) != AccountColumns::shownColumns(visibility.pairs)) {
        TallicorGrid::runGuarded([&] { finishEditing(records); });
        // When a row is still being edited after finishEditing, the rebuild is skipped so that row
        // is not thrown away.
        if (!records->isEditing()) {
            buildRegisterQuery();
            updateFooters(); // the grand totals are summed for the accounts shown
        }
    }
}

BalanceChoice TTransactionsFrame::balanceChoice() const
{
    BalanceChoice choice;
    for (const BalanceBox& balance : BalanceBoxes) {
        QCheckBox* box = checkBox(QLatin1String(balance.caption));
        // A box counts only when it exists, is checked and is not hidden.
        choice.*balance.choice = box && box->isChecked() && !box->isHidden();
    }
    return choice;
}

BalanceContext TTransactionsFrame::balanceContext() const
{
    const ParamList& params = ParamList::instance();
    BalanceContext context;
    context.reimbursementsEnabled = params.flag(QLatin1String(ParamList::EnableReimbursements));
    context.specialEnabled = params.flag(QLatin1String(ParamList::EnableSpecialProjects));
    context.showInvestments = Settings::instance().showInvestments;
    context.demo = ProcessState::instance().demoMode;
    context.accountColumnShown = registerColumns_ ? registerColumns_->anyAccountShown() : true;
    return context;
}

void TTransactionsFrame::storeBalanceChoice()
{
    // In demo mode the boxes are never written back, so the choices shown in demo mode leave the
    // stored settings unchanged.
    if (ProcessState::instance().demoMode)
        return;
    Settings& s = Settings::instance();
    for (const BalanceBox& balance : BalanceBoxes)
        s.*balance.setting = checkBox(QLatin1String(balance.caption))->isChecked();
}

void TTransactionsFrame::applyBalanceColumns()
{
    if (!registerColumns_)
        return;
    statusValid_ = false;
    // Unlike rebuildAccountColumns, this keeps the current account pairs and computes the balances
    // once, from the columns already set.
    RegisterGridColumns::Visibility visibility = registerColumns_->visibility();
    visibility.balances = BalanceColumns::shown(balanceChoice(), balanceContext());
    registerColumns_->setVisibility(visibility);
    forecastColumns_->setVisibility(visibility);
}

void TTransactionsFrame::updateFooters()
{
    if (!module_)
        return;
    TallicorGrid::runGuarded([&] {
        // Both grids show the same accounts; only theirs are summed.
        const QStringList shown = AccountColumns::shownColumns(registerColumns_->visibility().pairs);
        // Actual totals fill the register's footers, and projected totals fill the forecast grid's
        // footers.
        const auto [actual, projected] = RegisterTotals::readBoth(*module_, shown);
        registerColumns_->setFooters(RegisterTotals::footerValues(actual));
        forecastColumns_->setFooters(RegisterTotals::footerValues(projected));
    });
    // The footer color is set after the guarded block, outside it.
    const QColor totals = RegisterDelegate::fromSettingsColor(Settings::instance().gridTotalsColor);
    grTrans_->setFooterColor(totals);
    grFutureTrans_->setFooterColor(totals);
}

int TTransactionsFrame::transactionRowCount() const
{
    if (!module_)
        return 0;
    Dataset* records = module_->qTransactions();
    // Every row is fetched first, so the count covers the whole result and not only the rows
    // loaded so far.
    records->fetchAllRows();
    const int type = records->fieldIndex(QStringLiteral("TRTYPE"));
    int count = 0;
    for (int row = 0; row < records->rowCount(); ++row)
        count += type >= 0 && records->valueAt(row, type).toString() == QLatin1String("Z") ? 0 : 1;
    return count;
}

void TTransactionsFrame::updateRowCount()
{
    ShellHost* host = ShellHost::instance();
    if (!host || !active_)
        return;
    if (!filter_.filterActive) {
        // Without a filter, status field 1 is cleared.
        host->setStatusText(1, QString());
        return;
    }
    // Until every row is fetched, the status text is left as it was.
    if (!module_->qTransactions()->allRowsFetched())
        return; // counted when the rest is in
    // The cached text is rebuilt only after statusValid_ is cleared, as rebuildAccountColumns and
    // applyBalanceColumns do.
    if (!statusValid_) {
        statusText_ = QStringLiteral("Count: %1      %2").arg(transactionRowCount()).arg(GridSumText(grTrans_, true));
        statusValid_ = true;
    }
    host->setStatusText(1, statusText_);
}

void TTransactionsFrame::updateEditability()
{
    if (!module_)
        return;
    const QAbstractItemView::EditTriggers editing = QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
    Dataset* records = module_->qTransactions();
    if (!records->isActive() || records->isEmpty()) {
        grTrans_->setEditTriggers(editing); // a first row can be typed
        return;
    }
    const int row = records->currentRow();
    const QModelIndex current = grTrans_->currentIndex();
    // When there is no current cell, an empty field name goes to cellEditable.
    const QString field = current.isValid() ? grTrans_->fieldName(current.column()) : QString();
    // Typing starts an edit only when cellEditable allows it for the current row and field;
    // otherwise the grid takes no edit triggers.
    grTrans_->setEditTriggers(RegisterDelegate::cellEditable(*records, row, field) ? editing
                                                                                    : QAbstractItemView::NoEditTriggers);
}

// --- settings -----------------------------------------------------------------------------------

void TTransactionsFrame::reapplySettings()
{
    const Settings& s = Settings::instance();
    const ParamList& params = ParamList::instance();
    const bool demo = ProcessState::instance().demoMode;
    const bool reim = params.flag(QLatin1String(ParamList::EnableReimbursements));
    const bool special = params.flag(QLatin1String(ParamList::EnableSpecialProjects));
    const bool investments = s.showInvestments || demo;
    const bool wasSettingUp = settingUp_;
    // Setup mode covers the changes to the boxes and group controls below.
    settingUp_ = true;

    pFutureTrans_->setVisible(s.showScheduledTransactions || demo);
    if (pFutureTrans_->isVisible()) {
        // The stored splitter position is used only when it is above CollapsedForecastHeight; a
        // collapsed or unset value falls back to ForecastHeight.
        forecastHeight_ = s.transactionSplitterPosition > CollapsedForecastHeight ? s.transactionSplitterPosition
                                                                                  : ForecastHeight;
        // total is at least three forecast heights, so the register keeps at least twice the
        // forecast's space: a forecast of 150 in a 300-high splitter gives 450, split 300 and 150.
        const int total = std::max(splMain_->height(), forecastHeight_ * 3);
        splMain_->setSizes({total - forecastHeight_, forecastHeight_});
    }
    const auto setBox = [this](const char* caption, bool visible, bool checked) {
        QCheckBox* box = checkBox(QLatin1String(caption));
        box->setVisible(visible);
        // A hidden box is also unchecked, so balanceChoice never picks it.
        box->setChecked(visible && checked);
    };
    const bool cards = s.showCreditCards || demo;
    setBox(DebitBalance, cards, s.showDebit);
    setBox(CreditBalance, cards, s.showCredit);
    setBox(ActualBalance, true, s.showBalance);
    setBox(ReimbursementsBalance, reim, s.showReimbursementsBalance);
    setBox(SpecialBalance, special, s.showSpecialProjectsBalance);
    setBox(ProjectedBalance, reim || special, s.showProjectedBalance);
    setBox(InvestmentsBalance, investments, s.showInvestmentsBalance);
    setBox(TotalBalance, investments, s.showTotalBalance);
    // Total Projected depends on the raw showInvestments setting with reimbursements, on special
    // projects, or on demo mode.
    setBox(TotalProjectedBalance, special || (s.showInvestments && reim) || demo, s.showTotalProjectedBalance);
    checkBox(QLatin1String(ActualBalance))->setText(reim || special ? QStringLiteral("Total Balance")
                                                                 : QLatin1String(ActualBalance));
    lAccountGroup_->setVisible(s.accountGroups || demo);
    cbAccountGroups_->setVisible(s.accountGroups || demo);
    const QColor background = RegisterDelegate::fromSettingsColor(s.backgroundColor);
    for (TallicorGrid* grid : {grTrans_, grFutureTrans_}) {
        QPalette colors = grid->palette();
        colors.setColor(QPalette::Base, background);
        grid->setPalette(colors);
    }
    // Setup mode ends before the rebuild so that rebuildAccountColumns can reload the register
    // when the shown accounts changed.
    settingUp_ = wasSettingUp;
    if (active_ && registerColumns_) {
        registerColumns_->prepareFields();
        forecastColumns_->prepareFields();
        rebuildAccountColumns();
    }
}

bool TTransactionsFrame::hasAccounts() const
{
    // Without a data module the frame counts as having accounts, so the setup prompt is not shown.
    if (!module_)
        return true;
    const QVariantMap row = module_->selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM ACCOUNTS"));
    return row.value(QStringLiteral("N")).toInt() > 0;
}

void TTransactionsFrame::showPromptWhenNoAccounts()
{
    bool accounts = true;
    // accounts starts as true, so the register stays visible unless hasAccounts returns false.
    TallicorGrid::runGuarded([&] { accounts = hasAccounts(); });
    splMain_->setVisible(accounts);
    // The prompt is started only when it is not already running and is stopped once accounts
    // exist.
    if (accounts)
        imgSetupAccounts_->stop();
    else if (!imgSetupAccounts_->running())
        imgSetupAccounts_->start();
}
