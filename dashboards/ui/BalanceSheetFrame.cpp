/*
 * Builds and drives the budget dashboard section: a year drop-down with expand and collapse
 * buttons, a grid over BalanceSheetModel above a BalanceSheetChart in a vertical splitter, and a
 * set of check boxes built from the Checks table. Each check box mirrors one Settings member.
 * Boxes marked reloads rebuild the BalanceSheet through showYear, using options from loadOptions.
 * The other boxes only change which columns applyColumnRules hides. activate fills the years and
 * shows ProcessState's DashboardYear, and only then sets handlersAttached_, so clicks before that
 * are ignored; deactivate clears it again. The current cell's year, month and category are kept in
 * Settings, and positionCursor returns to them after each rebuild.
 */
#include "dashboards/ui/BalanceSheetFrame.h"

#include "dashboards/ui/BalanceSheetChart.h"
#include "dashboards/ui/BalanceSheetModel.h"
#include "dashboards/ui/BlockRuleDelegate.h"
#include "dashboards/ui/DashboardYearBar.h"
#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/WaitCursor.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/MainForm.h"
#include "store/DataModule.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "transactions/register/RegisterRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

using M = BalanceSheetModel;

namespace {

// A check box of the dashboard: its caption, its setting and what it changes (a column, or what
// the table loads); the first ones stand in the top strip.
struct Check
{
    // The lookup key of checkBox(), and, once translated, the box's text.
    const char* caption;
    // The bool member of Settings that setChecksFromSettings reads into the box and onCheckClicked
    // writes back.
    bool Settings::*setting;
    // True: a click rebuilds the sheet through showYear. False: a click only runs
    // applyColumnRules.
    bool reloads;
    // True puts the box in the command strip's layout; false puts it in the six-column grid below
    // the table.
    bool onTop;
};

// The order matters. A box's index here is its index in checks_, the suffix of its object name
// (ch0, ch1, ...) and the value the click lambda captures. The captions must also stay equal to
// the literals that loadOptions, setChecksFromSettings and applyColumnRules pass to checkBox,
// because those calls use the returned pointer without a null check.
const Check Checks[] = {
    {"Savings Transactions", &Settings::showPlannedSavingsInBSDashboard, true, true},
    {"Investment Transactions", &Settings::showInvestmentsInBSDashboard, true, true},
    {"Investment Accounts", &Settings::includeInvestmentAccountsOnDashboards, true, true},
    {"Last Month", &Settings::showLastMonthExpenses, false, true},
    {"Avg Last 3 Months", &Settings::showLast3MonthsExpenses, false, true},
    {"Account Balance", &Settings::showBalanceInBSDashboard, false, true},
    {"Budget Savings to Income", &Settings::showBudgetSavingsToIncome, false, true},
    {"Actual Savings to Income", &Settings::showActualSavingsToIncome, false, true},
    {"Last Year Income", &Settings::showLastYearIncome, false, false},
    {"Last Year Expenses", &Settings::showLastYearExpenses, false, false},
    {"Income Variance %", &Settings::showIncomeVariance, false, false},
    {"Available %", &Settings::showExpensesVariance, false, false},
    {"% of Budget", &Settings::showExpensesActual, false, false},
    {"Budget to Income", &Settings::showBudgetToTotalIncome, false, false},
    {"Budget to Expenses", &Settings::showBudgetToTotalExpenses, false, false},
    {"Reimbursements Balance", &Settings::showReimbursementsInBSDashboard, false, false},
    {"Special Project Balance", &Settings::showSpecialInBSDashboard, false, false},
    {"Projected Balance", &Settings::showProjectedBalanceInBSDashboard, false, false},
    {"Reimbursement Transactions", &Settings::showReimbursementTransactionsInBSDashboard, false, false},
    {"Special Project Transactions", &Settings::showSpecialTransactionsInBSDashboard, false, false},
};
constexpr int CheckCount = static_cast<int>(std::size(Checks));

// True when the ParamList flag of that name is set. It gates the savings, investment,
// reimbursement and special project features below.
bool param(const char* name)
{
    return ParamList::instance().flag(QLatin1String(name));
}

} // namespace

TBalanceSheetFrame::TBalanceSheetFrame(QWidget* parent) : TChildFrame(FrameId, parent)
{
    setObjectName(QStringLiteral("BalanceSheetFrame"));
    // The drop-down's items carry the fiscal year number as item data; fillYears fills them.
    cbYear_ = DashboardYearBar::add(this);
    // as wide as its longest year's name, so the check boxes beside it keep their captions
    cbYear_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QToolButton* expand = DashboardYearBar::addButton(this, QStringLiteral("bExpandAll"), tr("Expand All"));
    QToolButton* collapse = DashboardYearBar::addButton(this, QStringLiteral("bCollapseAll"), tr("Collapse All"));
    // Index changes act only while the section is active and only for a real entry. fillYears
    // blocks the box's signals while it clears and refills, so those steps do not trigger
    // showYear.
    connect(cbYear_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (active_ && index >= 0)
            showYear(cbYear_->itemData(index).toInt());
    });
    connect(expand, &QToolButton::clicked, this, [this] { expandAll(true); });
    connect(collapse, &QToolButton::clicked, this, [this] { expandAll(false); });

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(4, 4, 4, 4);
    splitter_ = new QSplitter(Qt::Vertical, body());
    grid_ = new TallicorGrid(splitter_);
    grid_->setObjectName(QStringLiteral("grBalanceSheet"));
    // The model reads the frame's own sheet_ by reference and is parented to the grid.
    model_ = new BalanceSheetModel(sheet_, grid_);
    grid_->setModel(model_);
    // Starting widths of the names; the saved layout ("GridBalanceSheet"), restored when the main
    // window first shows, and widths the user gives replace them.
    grid_->setPreferredColumnWidth(M::fieldOf(M::ColIncName), 150);
    grid_->setPreferredColumnWidth(M::fieldOf(M::ColExpName), 150);
    // Pasting and the listed edit triggers reach only cells whose flags mark them editable, which
    // are budget cells that the sheet allows.
    grid_->setShowsSelectionSum(true);
    grid_->setPasteAllowed(true);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // Word wrap together with the 52-pixel minimum height lets the captions show in full; the
    // model turns each "- " into a line break.
    grid_->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    grid_->horizontalHeader()->setMinimumHeight(52);
    // The delegate draws the block rule lines, and applyBlockRules tells it which columns get
    // them.
    rules_ = new BlockRuleDelegate(grid_);
    grid_->setItemDelegate(rules_);
    // Presses and releases on the header viewport set userResizing_ in eventFilter, so
    // spreadAmountWidth can tell a user's resize from the program's own.
    grid_->horizontalHeader()->viewport()->installEventFilter(this);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { spreadAmountWidth(column, width); });
    grid_->setSharedKeyHandling(true);
    grid_->installEventFilter(this);
    grid_->setMouseTracking(true);
    grid_->viewport()->installEventFilter(this);
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { drillDown(index); });
    // A model reset can change which row is a group row, so the group spans are set again after
    // every reset.
    connect(model_, &QAbstractItemModel::modelReset, this, &TBalanceSheetFrame::applyGroupLayout);
    connect(model_, &BalanceSheetModel::editFailed, this, [](const QString& text) { ShowErrorMessage(text); });
    // Figure updates from the sheet, such as an edited budget, redraw the chart. After a full
    // rebuild, showYear refreshes it itself.
    connect(&sheet_, &BalanceSheet::rowsUpdated, this, [this] { chart_->refresh(); });
    // Every move of the current cell stores its line's position in Settings, for positionCursor
    // after the next rebuild.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { rememberPosition(current); });
    chart_ = new BalanceSheetChart(sheet_, splitter_);
    connect(chart_, &BalanceSheetChart::saveFailed, this, [](const QString& text) { ShowErrorMessage(text); });
    splitter_->addWidget(grid_);
    splitter_->addWidget(chart_);
    // The grid is what the section is for: it keeps about two thirds of the height, also in the
    // small first-run window.
    chart_->setMinimumHeight(160);
    splitter_->setStretchFactor(0, 2);
    splitter_->setStretchFactor(1, 1);
    // The splitter scales these sizes to the space it has, so the 2:1 ratio holds at any window
    // height.
    splitter_->setSizes({2000, 1000});
    layout->addWidget(splitter_, 1);
    // Called after the splitter is added, so the grid of bottom check boxes sits below the table
    // and the hint label below them.
    buildCheckBoxes();
    auto* hint = new QLabel(tr("Hover mouse over column titles to see detailed description and formula"), body());
    hint->setEnabled(false);
    layout->addWidget(hint);
}

void TBalanceSheetFrame::buildCheckBoxes()
{
    auto* below = new QWidget(body());
    auto* grid = new QGridLayout(below);
    grid->setContentsMargins(0, 0, 0, 0);
    int bottomIndex = 0;
    for (int i = 0; i < CheckCount; ++i) {
        // A box is parented to the top strip or to the bottom widget, depending on onTop.
        auto* box = new QCheckBox(tr(Checks[i].caption), Checks[i].onTop ? topStrip() : below);
        box->setObjectName(QStringLiteral("ch%1").arg(i));
        box->setFocusPolicy(Qt::NoFocus);
        box->setToolTip(box->text()); // a narrow window cuts the captions in the top strip
        if (Checks[i].onTop) {
            commandLayout()->addWidget(box);
        } else {
            // Bottom boxes fill rows of six. The eight boxes with onTop set go to the top strip,
            // and the twelve others make two full rows; the 8th bottom box (bottomIndex 7) lands
            // in row 1, column 1.
            grid->addWidget(box, bottomIndex / 6, bottomIndex % 6);
            ++bottomIndex;
        }
        // checks_ is filled in Checks order, so checks_[i] always belongs to Checks[i].
        checks_ << box;
        // Only user clicks arrive here, since setChecked does not emit clicked.
        connect(box, &QCheckBox::clicked, this, [this, i] { onCheckClicked(i); });
    }
    // Relies on body()'s layout being the QVBoxLayout made in the constructor.
    static_cast<QVBoxLayout*>(body()->layout())->addWidget(below);
}

QCheckBox* TBalanceSheetFrame::checkBox(const QString& caption) const
{
    // A linear search by the untranslated caption, so lookups keep working under a translation.
    for (int i = 0; i < CheckCount; ++i)
        if (caption == QLatin1String(Checks[i].caption))
            return checks_[i];
    return nullptr;
}

void TBalanceSheetFrame::setChecksFromSettings()
{
    Settings& settings = Settings::instance();
    const bool demo = ProcessState::instance().demoMode;
    for (int i = 0; i < CheckCount; ++i) {
        // Blocks the box's signals while its state is set in code.
        const QSignalBlocker block(checks_[i]);
        checks_[i]->setChecked(settings.*(Checks[i].setting));
    }
    // When investments are off overall, the Investment Accounts box is hidden and unticked. Its
    // setting keeps its stored value, because nothing is written back here.
    QCheckBox* accounts = checkBox(QStringLiteral("Investment Accounts"));
    accounts->setVisible(settings.showInvestments);
    if (!settings.showInvestments)
        accounts->setChecked(false);
    // In demo mode the three boxes that change what is loaded are forced on. onCheckClicked does
    // not store clicks on them there, so the user's own settings stay as they were.
    if (demo)
        for (const char* caption : {"Investment Accounts", "Savings Transactions", "Investment Transactions"})
            checkBox(QLatin1String(caption))->setChecked(true);
}

void TBalanceSheetFrame::onCheckClicked(int index)
{
    // Clicks are ignored until activate has finished its first showYear.
    if (!handlersAttached_)
        return;
    // Settings are written for every box except the reloading ones in demo mode.
    if (!ProcessState::instance().demoMode || !Checks[index].reloads)
        Settings::instance().*(Checks[index].setting) = checks_[index]->isChecked();
    // A reload keeps the year of the loaded sheet. When fiscalYear() is 0, it falls back to
    // DashboardYear.
    if (Checks[index].reloads)
        showYear(sheet_.fiscalYear() ? sheet_.fiscalYear() : ProcessState::instance().DashboardYear, true);
    else
        applyColumnRules();
}

// Each transactions box counts only when its feature parameter is enabled. For example, Savings
// Transactions ticked with EnablePlannedSavings off still gives savings false. Investment accounts
// are always included in demo mode.
BalanceSheet::Options TBalanceSheetFrame::loadOptions() const
{
    BalanceSheet::Options options;
    options.investments = checkBox(QStringLiteral("Investment Transactions"))->isChecked() &&
                          param(ParamList::EnableFutureIncome);
    options.savings = checkBox(QStringLiteral("Savings Transactions"))->isChecked() &&
                      param(ParamList::EnablePlannedSavings);
    options.investmentAccounts =
        checkBox(QStringLiteral("Investment Accounts"))->isChecked() || ProcessState::instance().demoMode;
    return options;
}

// --- showing and leaving ----------------------------------------------------------------------

void TBalanceSheetFrame::activate()
{
    TChildFrame::activate();
    Tdm* module = dm();
    if (!module || !module->isOpen())
        return;
    // POPULATE_TITLES runs with a null PYEAR before fillYears reads the year titles from TITLES.
    TallicorGrid::runGuarded([&] {
        module->executeProcedure(QStringLiteral("POPULATE_TITLES"), {{QStringLiteral("PYEAR"), QVariant()}},
                                 {QStringLiteral("PYEAR")});
    });
    HideSectionMenus();
    // Runs before showYear, because loadOptions and applyColumnRules read the boxes' states.
    setChecksFromSettings();
    ProcessState& marks = ProcessState::instance();
    // With no year chosen yet, the year is the fiscal year that contains today, under the
    // configured first month.
    if (marks.DashboardYear == 0)
        marks.DashboardYear = FiscalCalendar(ParamList::instance().yearBegins()).fiscalYearOf(QDate::currentDate());
    fillYears();
    // From here on, a change in the year drop-down shows that year.
    active_ = true;
    // Forces a rebuild when nothing is loaded or the sheet was marked stale. Otherwise showYear
    // returns early for the same year.
    showYear(marks.DashboardYear, !sheet_.isLoaded() || marks.BalanceSheetStale);
    handlersAttached_ = true;
    // Runs even when showYear returned early, because settings may have changed while the section
    // was away.
    applyColumnRules();
    // the stored state: 0 expanded (the default), 1 collapsed
    collapsed_ = Settings::instance().balanceSheetExpandedState == 1;
    // The stored expanded state is applied to the rows every time the section is shown.
    expandAll(!collapsed_);
    grid_->setFocus();
}

void TBalanceSheetFrame::deactivate()
{
    TChildFrame::deactivate();
    handlersAttached_ = false;
    active_ = false;
    // an open cell editor hands its value over before the section goes
    if (grid_->isEditingCell())
        grid_->setFocus();
    setFocus();
}

void TBalanceSheetFrame::fillYears()
{
    Tdm* module = dm();
    // Blocks the box's signals, so clearing and adding items does not call showYear once per item.
    const QSignalBlocker block(cbYear_);
    cbYear_->clear();
    // A yearBegins() of 1 selects the FY titles; any other first month selects FZ.
    const QString type = ParamList::instance().yearBegins() == 1 ? QStringLiteral("FY") : QStringLiteral("FZ");
    TallicorGrid::runGuarded([&] {
        // Gives one entry per TIORDER, captioned with its smallest TIDSC30 and with deleted titles
        // left out. TIORDER becomes the item data, which is the year showYear receives.
        DbStatement years(module->trRead(), QStringLiteral(
            "SELECT TIORDER, MIN(TIDSC30) FROM TITLES WHERE TITYPE = :TYPE AND TIDEL = 0 "
            "GROUP BY TIORDER ORDER BY TIORDER"));
        years.bind(QStringLiteral("TYPE"), type);
        auto cursor = years.open();
        while (cursor->fetch())
            cbYear_->addItem(cursor->value(1).toString(), cursor->value(0).toInt());
    });
    const int index = cbYear_->findData(ProcessState::instance().DashboardYear);
    // A DashboardYear that has no title is appended with its number as its caption, so the
    // drop-down always shows the year on screen.
    if (index < 0) {
        cbYear_->addItem(QString::number(ProcessState::instance().DashboardYear), ProcessState::instance().DashboardYear);
        cbYear_->setCurrentIndex(cbYear_->count() - 1);
    } else {
        cbYear_->setCurrentIndex(index);
    }
}

void TBalanceSheetFrame::showYear(int fiscalYear, bool reload)
{
    ProcessState& marks = ProcessState::instance();
    Tdm* module = dm();
    // Does nothing without an open database or for a year of 0 or less.
    if (!module || !module->isOpen() || fiscalYear <= 0)
        return;
    // The year is compared with DashboardYear, not with the year the sheet holds.
    const bool yearChanged = fiscalYear != marks.DashboardYear;
    // Nothing happens when the same year is already loaded, is not stale and no reload is asked
    // for. For example, showYear(y) right after a successful showYear(y) returns here.
    if (!yearChanged && sheet_.isLoaded() && !marks.BalanceSheetStale && !reload &&
        sheet_.fiscalYear() == fiscalYear)
        return;
    // A new year also marks the net worth and by-month dashboard data stale, and becomes the year
    // all dashboards share.
    if (yearChanged) {
        marks.NetWorthStale = marks.DashByMonthStale = true;
        marks.DashboardYear = fiscalYear;
    }
    bool done = false;
    // Painting is off while the sheet rebuilds, and is turned back on whether or not the rebuild
    // succeeded.
    grid_->setUpdatesEnabled(false);
    TallicorGrid::runGuarded([&] {
        WaitCursor hourglass;
        sheet_.rebuild(*module, fiscalYear, loadOptions());
        // Set only when rebuild returns normally; showYear uses it to detect a failure that
        // runGuarded handled.
        done = true;
    });
    grid_->setUpdatesEnabled(true);
    // On failure, BalanceSheetStale is not cleared and the steps below are skipped, so a later
    // call tries again.
    if (!done)
        return;
    marks.BalanceSheetStale = false;
    chart_->refresh();
    // Rebuilt rows need their hidden columns, collapsed lines and remembered cursor set again, in
    // this order.
    applyColumnRules();
    expandAll(!collapsed_);
    positionCursor();
    grid_->setFocus();
}

void TBalanceSheetFrame::categoriesChanged()
{
    // An unloaded sheet needs nothing, since its first show builds it from scratch.
    if (sheet_.isLoaded()) {
        ProcessState::instance().BalanceSheetStale = true;
        // An inactive section is only marked stale; activate rebuilds it because of that mark.
        if (active_)
            showYear(ProcessState::instance().DashboardYear, true);
    }
}

// --- layout -------------------------------------------------------------------------------------

void TBalanceSheetFrame::applyGroupLayout()
{
    // Old spans are cleared first, because row positions change with every reset.
    grid_->clearSpans();
    for (int row = 0; row < model_->rowCount(); ++row)
        if (model_->displayRow(row).kind == M::RowKind::Group)
            grid_->setSpan(row, M::ColIncName, 1, 5);
}

void TBalanceSheetFrame::expandAll(bool expand)
{
    collapsed_ = !expand;
    // Stores 0 for expanded and 1 for collapsed, the values activate reads back.
    Settings::instance().balanceSheetExpandedState = expand ? 0 : 1;
    for (int row = 0; row < model_->rowCount(); ++row)
        grid_->setRowHidden(row, !expand && model_->displayRow(row).kind == M::RowKind::Line);
}

void TBalanceSheetFrame::applyColumnRules()
{
    auto checked = [this](const char* caption) { return checkBox(QLatin1String(caption))->isChecked(); };
    const bool reimbursements = param(ParamList::EnableReimbursements);
    const bool special = param(ParamList::EnableSpecialProjects);
    // These key, code and cash-savings columns are hidden whatever the boxes say.
    for (int c : {M::ColFY, M::ColPN, M::ColFIFY, M::ColFIPN, M::ColIncCat, M::ColExpCat, M::ColTrSavings, M::ColSaveAll,
                  M::ColSaveAllPct})
        grid_->setColumnHidden(c, true);
    // Each of these columns is shown exactly when the box with that caption is ticked.
    const std::pair<int, const char*> followers[] = {
        {M::ColIncPY, "Last Year Income"},       {M::ColExpPY, "Last Year Expenses"},
        {M::ColIncVariancePct, "Income Variance %"}, {M::ColAvailablePct, "Available %"},
        {M::ColActualPct, "% of Budget"},        {M::ColExpPP, "Last Month"},
        {M::ColExpPQ, "Avg Last 3 Months"},      {M::ColBudgetToInc, "Budget to Income"},
        {M::ColBudgetToExp, "Budget to Expenses"}, {M::ColSaveBudgetPct, "Budget Savings to Income"},
        {M::ColSaveActualPct, "Actual Savings to Income"}, {M::ColBalance, "Account Balance"}};
    for (const auto& [column, caption] : followers)
        grid_->setColumnHidden(column, !checked(caption));
    // The budget and actual savings columns are always visible.
    grid_->setColumnHidden(M::ColSaveBudget, false);
    grid_->setColumnHidden(M::ColSaveActual, false);
    // A balance column needs both its box ticked and its feature parameter enabled.
    const bool reimShown = checked("Reimbursements Balance") && reimbursements;
    const bool specShown = checked("Special Project Balance") && special;
    grid_->setColumnHidden(M::ColReimBalance, !reimShown);
    grid_->setColumnHidden(M::ColProjects, !specShown);
    grid_->setColumnHidden(M::ColTrReim, !(checked("Reimbursement Transactions") && reimbursements));
    grid_->setColumnHidden(M::ColTrSpecial, !(checked("Special Project Transactions") && special));
    // At most one projected column is shown, matching the balances in view. Reimbursements and
    // special both shown, or neither, gives ColProjected; only reimbursements gives
    // ColProjectedReim; only special gives ColProjectedSpec. With Projected Balance unticked,
    // projected stays -1 and all three are hidden.
    int projected = -1;
    if (checked("Projected Balance"))
        projected = reimShown ? (specShown ? M::ColProjected : M::ColProjectedReim)
                              : (specShown ? M::ColProjectedSpec : M::ColProjected);
    for (int c : {M::ColProjectedReim, M::ColProjectedSpec, M::ColProjected})
        grid_->setColumnHidden(c, c != projected);
    // Rules depend on which columns are visible, so they are worked out only after the hiding
    // above.
    applyBlockRules();
}

void TBalanceSheetFrame::applyBlockRules()
{
    // In each block, the first visible column gets the rule, and a block whose columns are all
    // hidden gets none. For example, with ColTrReim hidden and ColTrSpecial shown, the rule goes
    // on ColTrSpecial.
    const QList<QList<int>> blocks = {
        {M::ColExpName},
        {M::ColTrReim, M::ColTrSpecial, M::ColTrSavings},
        {M::ColSaveBudget},
        {M::ColBalance, M::ColReimBalance, M::ColProjects, M::ColProjectedReim, M::ColProjectedSpec, M::ColProjected}};
    QSet<int> rules;
    for (const QList<int>& block : blocks) {
        for (int column : block) {
            if (!grid_->isColumnHidden(column)) {
                rules.insert(column);
                break;
            }
        }
    }
    rules_->setRuleColumns(rules);
    // The viewport is repainted so the lines move at once.
    grid_->viewport()->update();
}

QList<int> TBalanceSheetFrame::ruleColumns() const
{
    QList<int> columns = rules_->ruleColumns().values();
    // Sorted, because a QSet's order is not defined.
    std::sort(columns.begin(), columns.end());
    return columns;
}

void TBalanceSheetFrame::spreadAmountWidth(int column, int width)
{
    // Only a width the user drags or double-clicks; the program's own changes (showing, hiding,
    // restoring a layout) leave the other columns alone.
    auto isAmount = [this](int c) {
        // An amount column is any visible column from ColIncPY on, except the expense code and
        // name. This depends on the column enum's order.
        return c >= M::ColIncPY && c != M::ColExpCat && c != M::ColExpName && !grid_->isColumnHidden(c);
    };
    // spreadingWidth_ stops the recursion, since each setColumnWidth below emits sectionResized
    // again.
    if (!userResizing_ || spreadingWidth_ || width <= 0 || !isAmount(column))
        return;
    spreadingWidth_ = true;
    for (int c = M::ColIncPY; c < M::ColumnCount; ++c)
        if (c != column && isAmount(c) && grid_->columnWidth(c) != width)
            grid_->setColumnWidth(c, width);
    spreadingWidth_ = false;
}

// --- cursor and links ---------------------------------------------------------------------------

void TBalanceSheetFrame::positionCursor()
{
    const Settings& settings = Settings::instance();
    // The sheet finds the table row of the remembered year, month and category; today's date is
    // also passed.
    const int tableRow = sheet_.positionRow(settings.balanceSheetPositionFY, settings.balanceSheetPositionPN,
                                            settings.balanceSheetPositionCAT, QDate::currentDate());
    const int row = model_->displayRowOfTableRow(tableRow);
    // Returns when that line is not among the displayed rows.
    if (row < 0)
        return;
    // The cursor goes to the expense budget cell, the column most edited.
    const QModelIndex index = model_->index(row, M::ColExpBudget);
    grid_->setCurrentIndex(index);
    // up to 19 rows above and below stay in sight
    grid_->scrollTo(model_->index(std::min(model_->rowCount() - 1, row + 19), M::ColExpBudget));
    grid_->scrollTo(model_->index(std::max(0, row - 19), M::ColExpBudget));
    grid_->scrollTo(index);
}

void TBalanceSheetFrame::rememberPosition(const QModelIndex& current)
{
    // Row 0 and invalid indexes are skipped.
    if (!current.isValid() || current.row() == 0)
        return;
    const M::DisplayRow& r = model_->displayRow(current.row());
    if (r.kind != M::RowKind::Line)
        return;
    Settings& settings = Settings::instance();
    // The key columns are hidden, but EditRole still gives their raw table values.
    const QVariant fy = model_->index(current.row(), M::ColFY).data(Qt::EditRole);
    const QVariant pn = model_->index(current.row(), M::ColPN).data(Qt::EditRole);
    const int cat = model_->index(current.row(), M::ColExpCat).data(Qt::EditRole).toInt();
    settings.balanceSheetPositionFY = fy.toInt();
    settings.balanceSheetPositionPN = pn.toInt();
    // A category of 940 is stored as 0.
    settings.balanceSheetPositionCAT = cat == 940 ? 0 : cat;
}

bool TBalanceSheetFrame::drillDown(const QModelIndex& index)
{
    // a click that ends a selection of several cells selects, it does not open the register
    if (!index.isValid() || !model_->isLink(index) || grid_->selectedCells().size() > 1)
        return false;
    const M::DisplayRow& r = model_->displayRow(index.row());
    const QString field = BalanceSheetModel::fieldOf(index.column());
    // Lines are drilled by their table row, and footers by their fiscal month.
    const std::optional<BalanceSheet::Drill> drill =
        r.kind == M::RowKind::Line ? sheet_.drillAt(r.tableRow, field) : sheet_.drillFooter(r.fiscalMonth, field);
    // With no drill, false is returned and the click stays a plain cell click.
    if (!drill)
        return false;
    AskRegisterForDrill(*drill);
    if (TMainForm* main = TMainForm::instance())
        main->showSection(8);
    return true;
}

bool TBalanceSheetFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Esc and Delete act only on month lines: on a group or footer line they would clear the
    // budgets of a selection that merely reaches into the lines.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = grid_->currentIndex();
        // Returning true swallows the key before the grid sees it.
        if ((key == Qt::Key_Escape || key == Qt::Key_Delete) &&
            (!current.isValid() || model_->displayRow(current.row()).kind != M::RowKind::Line))
            return true;
    }
    // userResizing_ stays true from press to release on the titles, which covers dragging and
    // double-clicking a section edge.
    if (watched == grid_->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            userResizing_ = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            userResizing_ = false;
    }
    if (watched == grid_->viewport() && event->type() == QEvent::MouseMove) {
        const QModelIndex index = grid_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The pointer turns into a hand over cells that open the register.
        grid_->viewport()->setCursor(model_->isLink(index) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // Every event not swallowed above still goes on to the base class.
    return TChildFrame::eventFilter(watched, event);
}
