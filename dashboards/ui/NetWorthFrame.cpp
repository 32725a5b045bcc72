/*
 * Hosts the net worth screen: a year selector, command actions, two grids over one NetWorth sheet
 * (full and compact) in a stack, a chart below them and option check boxes at the bottom. activate
 * reads settings into the boxes and expand state, fills the years, and rebuilds the sheet through
 * showYear unless it is loaded, not stale and for the same year. After each rebuild the models are
 * reloaded, the chart is redrawn and the expand state is applied again. Manual entries are added,
 * edited and deleted here, and column widths are kept in step between the two grids.
 */
#include "dashboards/ui/NetWorthFrame.h"

#include "dashboards/ui/BlockRuleDelegate.h"
#include "dashboards/ui/DashboardYearBar.h"
#include "dashboards/ui/NetWorthChart.h"
#include "dashboards/ui/NetWorthModel.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/WaitCursor.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/MemTable.h"
#include "store/dataset/RecordSet.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

using Row = NetWorthModel::RowKind;

namespace {

// The message shown when a command targets a line whose kind is not editable, or a row that is not
// a line.
const char CannotChange[] =
    "This line cannot be changed on this screen. Use other screens to change transactions that constitute this total.";
const char CannotDelete[] = "This line cannot be deleted. Use checkboxes at the bottom to hide it.";

// Pairs each bottom check box's caption with the Settings flag it reads and writes. The captions
// also serve as lookup keys in checkBox and options.
struct Check
{
    const char* caption;
    bool Settings::*setting;
};

const Check Checks[] = {
    {"Accounts", &Settings::showCashCreditAccounts},
    {"Assets && Loans", &Settings::showLoanAccounts},
    {"Manual Entries", &Settings::showOtherAccounts},
    {"Investment Accounts", &Settings::showInvestmentAccountsOnNetWorth},
    {"Transaction Forecast", &Settings::includeCashTransactions},
    {"Zero-Balance Lines", &Settings::showEmptyAccounts},
};
constexpr int CheckCount = static_cast<int>(std::size(Checks));
// The compact grid's name column is this many pixels wider than the full grid's.
constexpr int CompactNameExtra = 36;

} // namespace

TNetWorthFrame::TNetWorthFrame(QWidget* parent) : TChildFrame(FrameId, parent)
{
    setObjectName(QStringLiteral("NetWorthFrame"));
    cbYear_ = DashboardYearBar::add(this);
    // Each action works only while focus is inside the frame, and it is collected in actions_ so
    // action() can find it by name. Actions with a null slot are connected by the caller.
    auto makeAction = [this](const QString& name, const QString& text, const QString& hint,
                             const QList<QKeySequence>& keys, void (TNetWorthFrame::*slot)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setToolTip(hint.isEmpty() ? text : hint);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        actions_ << a;
        return a;
    };
    // Index changes are ignored while the frame is inactive and for the -1 that clear() gives.
    connect(cbYear_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (active_ && index >= 0)
            showYear(cbYear_->itemData(index).toInt());
    });
    const QList<QAction*> strip = {
        makeAction("aNew", tr("Add Manual Entry"), {}, {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_Insert)},
                   &TNetWorthFrame::addManualEntry),
        makeAction("aEdit", tr("Edit Manual Entry"), {}, {}, &TNetWorthFrame::editManualEntry),
        makeAction("aDelete", tr("Delete Manual Entry"), {}, {QKeySequence(Qt::CTRL | Qt::Key_D)},
                   &TNetWorthFrame::deleteManualEntry),
        makeAction("aExpandAll", tr("Expand All"), tr("Expand All (Click twice to see more)"), {}, nullptr),
        makeAction("aCollapseAll", tr("Collapse All"), tr("Collapse All (Click twice to see less)"), {}, nullptr)};
    // strip[3] is Expand All and strip[4] is Collapse All. Expand steps the state down toward 0
    // and collapse steps it up toward 2.
    connect(strip[3], &QAction::triggered, this, [this] { stepExpandState(-1); });
    connect(strip[4], &QAction::triggered, this, [this] { stepExpandState(1); });
    // The move actions only have shortcuts and are not placed on the strip.
    makeAction("aMoveUp", tr("Move Line Up"), {}, {QKeySequence(Qt::CTRL | Qt::Key_Up)}, &TNetWorthFrame::refuseMove);
    makeAction("aMoveDown", tr("Move Line Down"), {}, {QKeySequence(Qt::CTRL | Qt::Key_Down)},
               &TNetWorthFrame::refuseMove);
    for (QAction* a : strip) {
        auto* b = new QToolButton(topStrip());
        b->setDefaultAction(a);
        b->setFocusPolicy(Qt::NoFocus);
        commandLayout()->addWidget(b);
    }

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Vertical, body());
    stack_ = new QStackedWidget(splitter);
    grid_ = new TallicorGrid(stack_);
    grid_->setObjectName(QStringLiteral("grNetWorth"));
    // Both models read the same sheet_. The boolean selects the compact layout.
    model_ = new NetWorthModel(sheet_, false, grid_);
    grid_->setModel(model_);
    compactGrid_ = new TallicorGrid(stack_);
    compactGrid_->setObjectName(QStringLiteral("grNetWorth1"));
    compactModel_ = new NetWorthModel(sheet_, true, compactGrid_);
    compactGrid_->setModel(compactModel_);
    for (TallicorGrid* g : {grid_, compactGrid_}) {
        g->setShowsSelectionSum(true);
        g->setSharedKeyHandling(true);
        g->setPreferredColumnWidth(QStringLiteral("ACNAME"), g == grid_ ? 260 : 260 + CompactNameExtra);
        // The header viewports are watched so that spreadWidth only reacts while a mouse button is
        // held on a header.
        g->horizontalHeader()->viewport()->installEventFilter(this);
        // a thin black line opens the first quarter of each year
        auto* rules = new BlockRuleDelegate(g);
        rules->setRuleColumns({1, 5, 9});
        g->setItemDelegate(rules);
        connect(g->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this, g](int column, int, int width) { spreadWidth(g, column, width); });
        stack_->addWidget(g);
    }
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // Only the full grid is editable, and the compact grid never opens an editor.
    compactGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The full grid's key presses go through eventFilter for Insert and Delete.
    grid_->installEventFilter(this);
    connect(model_, &NetWorthModel::editFailed, this, [](const QString& text) { ShowErrorMessage(text); });
    // After a stored value, the edited line gets the current cell again, found by its kind and id.
    connect(model_, &NetWorthModel::valueStored, this, [this](const QString& kind, int id) {
        ProcessState::instance().NetWorthStale = false;
        if (!moveToLine(kind, id)) {
            // the first line of the kind, when the line itself is no longer shown
            for (int r = 0; r < model_->rowCount(); ++r)
                if (model_->displayRow(r).kind == Row::Line && model_->displayRow(r).lineKind == kind) {
                    grid_->setCurrentIndex(model_->index(r, 0));
                    break;
                }
        }
    });
    // Every rebuild of the sheet, whoever starts it, redraws the chart and hides or shows rows for
    // the expand state.
    connect(&sheet_, &NetWorth::rebuilt, this, [this] {
        chart_->refresh();
        applyExpandState();
    });
    chart_ = new NetWorthChart(sheet_, splitter);
    connect(chart_, &NetWorthChart::saveFailed, this, [](const QString& text) { ShowErrorMessage(text); });
    splitter->addWidget(stack_);
    splitter->addWidget(chart_);
    // The grids get three parts of the splitter's height and the chart two.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    buildCheckBoxes();
}

void TNetWorthFrame::buildCheckBoxes()
{
    for (int i = 0; i < CheckCount; ++i) {
        auto* box = new QCheckBox(tr(Checks[i].caption), bottomStrip());
        // The boxes are named ch0, ch1 and so on in the order of Checks.
        box->setObjectName(QStringLiteral("ch%1").arg(i));
        box->setFocusPolicy(Qt::NoFocus);
        bottomLayout()->addWidget(box);
        checks_ << box;
        connect(box, &QCheckBox::clicked, this, &TNetWorthFrame::onCheckClicked);
    }
    bottomLayout()->addStretch(1);
}

QCheckBox* TNetWorthFrame::checkBox(const QString& caption) const
{
    for (int i = 0; i < CheckCount; ++i)
        if (caption == QLatin1String(Checks[i].caption))
            return checks_[i];
    return nullptr;
}

QAction* TNetWorthFrame::action(const QString& name) const
{
    for (QAction* a : actions_)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TNetWorthFrame::setChecksFromSettings()
{
    Settings& settings = Settings::instance();
    // When loans or investments are turned off as a whole, their net worth flags are forced off as
    // well. setVisible hides their boxes below.
    if (!settings.showLoans)
        settings.showLoanAccounts = false;
    if (!settings.showInvestments)
        settings.showInvestmentAccountsOnNetWorth = false;
    for (int i = 0; i < CheckCount; ++i) {
        const QSignalBlocker block(checks_[i]);
        checks_[i]->setChecked(settings.*(Checks[i].setting));
    }
    checkBox(QStringLiteral("Assets && Loans"))->setVisible(settings.showLoans);
    checkBox(QStringLiteral("Investment Accounts"))->setVisible(settings.showInvestments);
}

void TNetWorthFrame::onCheckClicked()
{
    // The flag stays false until activate has set the boxes from settings, so clicks before that
    // change nothing.
    if (!handlersAttached_)
        return;
    Settings& settings = Settings::instance();
    for (int i = 0; i < CheckCount; ++i)
        settings.*(Checks[i].setting) = checks_[i]->isChecked();
    // The loaded sheet's year is used when there is one, and the combo's year otherwise. The
    // reload flag makes the rebuild happen even if nothing else changed.
    showYear(sheet_.year() ? sheet_.year() : cbYear_->currentData().toInt(), true);
}

NetWorth::Options TNetWorthFrame::options() const
{
    NetWorth::Options o;
    auto on = [this](const char* caption) { return checkBox(QLatin1String(caption))->isChecked(); };
    o.accounts = on("Accounts");
    o.loans = on("Assets && Loans");
    o.manual = on("Manual Entries");
    o.investments = on("Investment Accounts");
    // The forecast counts only together with accounts, so with Accounts off scheduled is false
    // whatever its box shows.
    o.scheduled = o.accounts && on("Transaction Forecast");
    o.zeroLines = on("Zero-Balance Lines");
    return o;
}

// --- showing and leaving ----------------------------------------------------------------------

void TNetWorthFrame::activate()
{
    TChildFrame::activate();
    Tdm* module = dm();
    // Without an open database the frame is shown, but no menus are bound and nothing is loaded.
    if (!module || !module->isOpen())
        return;
    if (ShellHost* host = ShellHost::instance()) {
        host->hideSectionMenus();
        host->showEditMenu(true);
        host->bindEditSlot(1, action(QStringLiteral("aNew")));
        host->bindEditSlot(2, action(QStringLiteral("aEdit")));
        host->bindEditSlot(3, action(QStringLiteral("aDelete")));
        // These edit menu slots are cleared so they do not keep commands from another screen.
        for (int slot : {4, 11, 12, 21, 22, 23, 24, 31})
            host->bindEditSlot(slot, nullptr);
        host->setViewMenuCommands({});
    }
    TallicorGrid::runGuarded([&] {
        // Runs POPULATE_TITLES with a null PYEAR. fillYears then reads the FY titles that this
        // table holds.
        module->executeProcedure(QStringLiteral("POPULATE_TITLES"), {{QStringLiteral("PYEAR"), QVariant()}},
                                 {QStringLiteral("PYEAR")});
    });
    const Settings& settings = Settings::instance();
    // A saved position of 0 or 1 means none, and the current calendar year is used instead.
    const int year = settings.balanceSheetPositionFY > 1 ? settings.balanceSheetPositionFY : QDate::currentDate().year();
    setChecksFromSettings();
    // This is set before fillYears and the rebuild, so that only user clicks from now on reach
    // onCheckClicked.
    handlersAttached_ = true;
    expandState_ = std::clamp(settings.netWorthExpandedState, 0, 2);
    fillYears();
    // the compact view's name column stands 36 pixels wider, its balances as wide as the main view's
    compactGrid_->setColumnWidth(0, grid_->columnWidth(0) + CompactNameExtra);
    for (int c = 1; c < NetWorthModel::ColumnCount; ++c)
        compactGrid_->setColumnWidth(c, grid_->columnWidth(c));
    // active_ is set only after fillYears has set the combo's index, which keeps that change from
    // triggering showYear.
    active_ = true;
    ProcessState& marks = ProcessState::instance();
    // The sheet is only reshown when it is loaded, not stale and for the same year. Otherwise
    // balances are recalculated and the year is rebuilt.
    if (sheet_.isLoaded() && !marks.NetWorthStale && sheet_.year() == year) {
        applyExpandState();
        return;
    }
    TallicorGrid::runGuarded([&] { module->executeProcedure(QStringLiteral("RECALCULATERANSACTIONBALANCES")); });
    showYear(year, true);
}

void TNetWorthFrame::deactivate()
{
    TChildFrame::deactivate();
    handlersAttached_ = false;
    active_ = false;
    // Moving focus to the grid ends a cell edit that is still open before focus goes to the frame.
    if (grid_->isEditingCell())
        grid_->setFocus();
    setFocus();
}

void TNetWorthFrame::fillYears()
{
    Tdm* module = dm();
    // With signals blocked, clear() and setCurrentIndex do not call showYear through the combo.
    const QSignalBlocker block(cbYear_);
    cbYear_->clear();
    TallicorGrid::runGuarded([&] {
        DbStatement years(module->trRead(), QStringLiteral("SELECT DISTINCT TIORDER FROM TITLES WHERE TITYPE = :TYPE "
                                                           "AND TIORDER IS NOT NULL ORDER BY TIORDER"));
        years.bind(QStringLiteral("TYPE"), QStringLiteral("FY"));
        auto cursor = years.open();
        while (cursor->fetch())
            cbYear_->addItem(QString::number(cursor->value(0).toInt()), cursor->value(0).toInt());
    });
    const Settings& settings = Settings::instance();
    const int year = settings.balanceSheetPositionFY > 1 ? settings.balanceSheetPositionFY : QDate::currentDate().year();
    int index = cbYear_->findData(year);
    // The saved year is added at the end of the list when no title row has it, so the combo can
    // always show it.
    if (index < 0) {
        cbYear_->addItem(QString::number(year), year);
        index = cbYear_->count() - 1;
    }
    cbYear_->setCurrentIndex(index);
}

void TNetWorthFrame::showYear(int year, bool reload)
{
    ProcessState& marks = ProcessState::instance();
    Tdm* module = dm();
    if (!module || !module->isOpen() || year <= 0)
        return;
    // Only a loaded sheet can change year. The first load does not count as a change.
    const bool yearChanged = sheet_.isLoaded() && year != sheet_.year();
    // The function returns early when the same year is loaded, fresh and built with the same
    // options, unless a reload is forced.
    if (!yearChanged && sheet_.isLoaded() && !marks.NetWorthStale && !reload && sheet_.options() == options())
        return;
    // A new year makes the balance sheet and both savings dashboards stale.
    if (yearChanged)
        marks.BalanceSheetStale = marks.DashByMonthStale = marks.DashByYearStale = true;
    Settings::instance().balanceSheetPositionFY = year;
    // done is set only after rebuild returns. A rebuild that does not complete leaves the stale
    // mark and both models as they were.
    bool done = false;
    TallicorGrid::runGuarded([&] {
        WaitCursor hourglass;
        sheet_.rebuild(*module, year, options(), Settings::instance().roundAmountsNet);
        done = true;
    });
    if (!done)
        return;
    marks.NetWorthStale = false;
    afterRebuild();
}

void TNetWorthFrame::afterRebuild()
{
    // The column for today's date within the sheet's year is passed to both models.
    const int today = NetWorth::currentColumn(sheet_.year(), QDate::currentDate());
    model_->setTodayColumn(today);
    compactModel_->setTodayColumn(today);
    model_->reload();
    compactModel_->reload();
    const bool empty = sheet_.table()->rowCount() == 0;
    // The stack is hidden when the sheet has no rows, and applyExpandState then gives focus to
    // nothing.
    stack_->setVisible(!empty);
    applyExpandState();
}

// --- expand states --------------------------------------------------------------------------------

void TNetWorthFrame::stepExpandState(int step)
{
    // The state stays within 0..2, so an extra Expand All at 0 or Collapse All at 2 changes
    // nothing but stores the same state again.
    expandState_ = std::clamp(expandState_ + step, 0, 2);
    Settings::instance().netWorthExpandedState = expandState_;
    applyExpandState();
}

void TNetWorthFrame::applyExpandState()
{
    // State 2 shows the compact grid. States 0 and 1 show the full grid, and state 1 hides its
    // line and kind heading rows, leaving the other rows.
    stack_->setCurrentWidget(expandState_ == 2 ? compactGrid_ : grid_);
    for (int row = 0; row < model_->rowCount(); ++row) {
        const Row kind = model_->displayRow(row).kind;
        grid_->setRowHidden(row, expandState_ == 1 && (kind == Row::Line || kind == Row::KindHeading));
    }
    if (stack_->isVisible())
        stack_->currentWidget()->setFocus();
}

// --- manual entries --------------------------------------------------------------------------------

int TNetWorthFrame::currentTableRow() const
{
    const QModelIndex current = grid_->currentIndex();
    // The value is -1 when there is no current cell, the compact grid is showing, or the row is
    // not a line.
    if (!current.isValid() || stack_->currentWidget() != grid_)
        return -1;
    const NetWorthModel::DisplayRow& r = model_->displayRow(current.row());
    return r.kind == Row::Line ? r.tableRow : -1;
}

bool TNetWorthFrame::moveToLine(const QString& kind, int id)
{
    // This is -1 when the line is not in the sheet or is not a shown row.
    const int row = model_->displayRowOfTableRow(sheet_.rowOf(kind, id));
    if (row < 0)
        return false;
    grid_->setCurrentIndex(model_->index(row, 0));
    grid_->scrollTo(model_->index(row, 0));
    return true;
}

void TNetWorthFrame::addManualEntry()
{
    Tdm* module = dm();
    if (!module || !module->isOpen())
        return;
    if (grid_->isEditingCell())
        grid_->setFocus(); // a pending edit is handed over first
    const int row = currentTableRow();
    // The new entry is an asset when the sheet is empty, no line is current, or the current line's
    // COATYPE is 1. Otherwise it goes on the other side.
    const bool asset = sheet_.table()->rowCount() == 0 || row < 0 ||
                       sheet_.table()->valueAt(row, NetWorth::COATYPE).toInt() == 1;
    int id = 0;
    TallicorGrid::runGuarded([&] {
        // A sheet not yet loaded is built first for the combo's year, so addManualEntry has a
        // table to add to.
        if (!sheet_.isLoaded())
            sheet_.rebuild(*module, cbYear_->currentData().toInt(), options(), Settings::instance().roundAmountsNet);
        id = sheet_.addManualEntry(asset);
    });
    // An id of 0 means no entry was added.
    if (id == 0)
        return;
    {
        // a new line has no values yet: it is listed all the same
        const QSignalBlocker block(checkBox(QStringLiteral("Zero-Balance Lines")));
        // options() reads these boxes, so the rebuild below lists the new zero line. The blockers
        // keep the click handler from starting a rebuild of its own here.
        checkBox(QStringLiteral("Zero-Balance Lines"))->setChecked(true);
        const QSignalBlocker manual(checkBox(QStringLiteral("Manual Entries")));
        checkBox(QStringLiteral("Manual Entries"))->setChecked(true);
    }
    // The state goes back to 0, so the new line is a visible row of the full grid.
    if (expandState_ != 0)
        stepExpandState(-expandState_);
    showYear(sheet_.year() ? sheet_.year() : cbYear_->currentData().toInt(), true);
    // The new line is found under kind "17" when it is an asset and "27" otherwise, using the id
    // returned above.
    moveToLine(asset ? QStringLiteral("17") : QStringLiteral("27"), id);
    grid_->setFocus();
}

void TNetWorthFrame::editManualEntry()
{
    const int row = currentTableRow();
    // Only lines whose kind NetWorth::isEditableKind accepts open an editor. Computed lines and
    // non-line rows get the message.
    if (row < 0 || !NetWorth::isEditableKind(sheet_.kindAt(row))) {
        ShowInformationMessage(tr(CannotChange));
        return;
    }
    grid_->setFocus();
    grid_->edit(grid_->currentIndex());
}

void TNetWorthFrame::refuseMove()
{
    const int row = currentTableRow();
    // For an editable manual line nothing happens, because lines are not reordered on this screen.
    if (row < 0 || !NetWorth::isEditableKind(sheet_.kindAt(row)))
        ShowInformationMessage(tr(CannotChange));
}

void TNetWorthFrame::deleteManualEntry()
{
    // Deleting works only in the visible full grid, where the selection maps onto sheet lines.
    if (stack_->currentWidget() != grid_ || !stack_->isVisible())
        return;
    const int current = currentTableRow();
    if (current < 0 || !NetWorth::isDeletableKind(sheet_.kindAt(current))) {
        ShowInformationMessage(tr(CannotDelete));
        return;
    }
    grid_->setFocus();
    // the selected lines, or the current one when nothing is selected
    QList<std::pair<QString, int>> lines;
    for (const QModelIndex& index : grid_->selectionModel()->selectedIndexes()) {
        const NetWorthModel::DisplayRow& r = model_->displayRow(index.row());
        const std::pair<QString, int> line{r.lineKind, r.kind == Row::Line ? sheet_.idAt(r.tableRow) : 0};
        // Several selected cells on one line give one (kind, id) pair. Rows that are not lines or
        // not deletable are skipped.
        if (r.kind == Row::Line && NetWorth::isDeletableKind(r.lineKind) && !lines.contains(line))
            lines << line;
    }
    // When no selected cell is on a deletable line, the current line is used, which was checked
    // above.
    if (lines.isEmpty())
        lines << std::pair<QString, int>{sheet_.kindAt(current), sheet_.idAt(current)};
    // The question is asked only when confirmDelete is set. Declining deletes nothing.
    if (Settings::instance().confirmDelete && !AskConfirmation(tr("Are you sure you want to delete selected record(s)?")))
        return;
    for (const auto& [kind, id] : lines) {
        try {
            // The row is looked up from the kind and id at each step rather than taken from the
            // selection.
            sheet_.deleteManualEntry(sheet_.rowOf(kind, id));
        } catch (const DbError& error) {
            ShowErrorMessage(error.text());
            break;
        } catch (const SilentAbort&) {
            break;
        }
    }
    // No rebuild follows, so the models, chart and expand state are refreshed here directly from
    // the changed table.
    model_->reload();
    compactModel_->reload();
    chart_->refresh();
    applyExpandState();
    stack_->setVisible(sheet_.table()->rowCount() > 0);
}

// --- widths and keys ----------------------------------------------------------------------------

void TNetWorthFrame::spreadWidth(TallicorGrid* source, int column, int width)
{
    // Resizes made in code, or while a spread is already running, are not passed on.
    // setColumnWidth below raises sectionResized again, and spreadingWidth_ stops that loop.
    if (!userResizing_ || spreadingWidth_ || width <= 0)
        return;
    spreadingWidth_ = true;
    // From the compact grid, a 300-pixel name column gives the full grid 264, never less than 20.
    // From the full grid, 260 gives the compact grid 296.
    if (column == 0) {
        // the two name columns keep their difference
        if (source == compactGrid_)
            grid_->setColumnWidth(0, std::max(20, width - CompactNameExtra));
        else
            compactGrid_->setColumnWidth(0, width + CompactNameExtra);
    } else {
        // Resizing any balance column gives every balance column of both grids that width.
        for (TallicorGrid* g : {grid_, compactGrid_})
            for (int c = 1; c < NetWorthModel::ColumnCount; ++c)
                if (g->columnWidth(c) != width)
                    g->setColumnWidth(c, width);
    }
    spreadingWidth_ = false;
}

bool TNetWorthFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->horizontalHeader()->viewport() || watched == compactGrid_->horizontalHeader()->viewport()) {
        // userResizing_ is true only between a press, or double click, and the release on a
        // header. spreadWidth uses it to tell user drags from resizes made in code.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            userResizing_ = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            userResizing_ = false;
    }
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A bare Insert adds a manual entry and is not passed on to the grid.
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            addManualEntry();
            return true;
        }
        // Delete on a computed line would clear nothing it may clear
        if (key->key() == Qt::Key_Delete && !grid_->isEditingCell()) {
            const int row = currentTableRow();
            // The key is swallowed on rows that are not editable lines. On an editable line it
            // goes on to the grid.
            if (row < 0 || !NetWorth::isEditableKind(sheet_.kindAt(row)))
                return true;
        }
    }
    return TChildFrame::eventFilter(watched, event);
}
