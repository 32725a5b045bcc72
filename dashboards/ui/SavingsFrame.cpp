/*
 * Runs one savings dashboard section: a year combo box, a grid over SavingsModel and a
 * SavingsChart in a vertical splitter, and an "Investment Accounts" check box. activate fills the
 * year list from TITLES, syncs the check box from Settings and calls showYear, which rebuilds the
 * SavingsDashboard and then reloads the model and refreshes the chart. The subclass supplies the
 * start year, the stale mark, the expand setting and what follows a year change through virtual
 * methods. Column widths live in one process-wide SharedWidths, so a width the user drags in
 * either dashboard's grid is applied to both.
 */
#include "dashboards/ui/SavingsFrame.h"

#include "dashboards/ui/DashboardYearBar.h"
#include "dashboards/ui/SavingsChart.h"
#include "dashboards/ui/SavingsModel.h"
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

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using Row = SavingsModel::RowKind;

namespace {

// The two widths both savings grids share: the category column and every value column.
struct SharedWidths
{
    // Starting widths in pixels, kept until the user drags a header section.
    int name = 200;
    int value = 80;
};

// A function-local static, so every TSavingsFrame reads and writes the same widths;
// applySharedWidths copies them into a grid on each activation.
SharedWidths& sharedWidths()
{
    static SharedWidths widths;
    return widths;
}

} // namespace

TSavingsFrame::TSavingsFrame(int frameId, SavingsDashboard::Span span, QWidget* parent)
    : TChildFrame(frameId, parent), dashboard_(span)
{
    // The span picks the object names of the frame and of its grid.
    const bool months = span == SavingsDashboard::Span::Months;
    setObjectName(months ? QStringLiteral("DashboardByMonthFrame") : QStringLiteral("DashboardByYearFrame"));
    cbYear_ = DashboardYearBar::add(this);
    cbYear_->setMinimumContentsLength(12);
    // Collapse All steps the expand setting up and Expand All steps it down; stepExpandState
    // clamps the result to 0..1.
    connect(DashboardYearBar::addButton(this, QStringLiteral("bCollapseAll"), tr("Collapse All")),
            &QToolButton::clicked, this, [this] { stepExpandState(1); });
    connect(DashboardYearBar::addButton(this, QStringLiteral("bExpandAll"), tr("Expand All")), &QToolButton::clicked,
            this, [this] { stepExpandState(-1); });
    // Ignored while the frame is inactive or the box is emptied (index -1); fillYears also blocks
    // this signal while it refills the list.
    connect(cbYear_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (active_ && index >= 0)
            showYear(cbYear_->itemData(index).toInt());
    });

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Vertical, body());
    grid_ = new TallicorGrid(splitter);
    grid_->setObjectName(months ? QStringLiteral("grDashByMonth") : QStringLiteral("grDashByYear"));
    model_ = new SavingsModel(dashboard_, grid_);
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setShowsSelectionSum(true);
    grid_->setSharedKeyHandling(true);
    grid_->setMouseTracking(true);
    // Both viewports report to eventFilter: the grid's for the hand cursor over links, the
    // header's to tell a user's drag from a resize made in code.
    grid_->viewport()->installEventFilter(this);
    grid_->horizontalHeader()->viewport()->installEventFilter(this);
    // Every resize reaches spreadWidth, which keeps only those made while the header is pressed.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { spreadWidth(column, width); });
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { drillDown(index); });
    chart_ = new SavingsChart(dashboard_, splitter);
    connect(chart_, &SavingsChart::saveFailed, this, [](const QString& text) { ShowErrorMessage(text); });
    splitter->addWidget(grid_);
    splitter->addWidget(chart_);
    // The grid gets three parts of the height to the chart's two.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    chInvest_ = new QCheckBox(tr("Investment Accounts"), bottomStrip());
    chInvest_->setObjectName(QStringLiteral("chInvestmentAccounts"));
    chInvest_->setFocusPolicy(Qt::NoFocus);
    bottomLayout()->addWidget(chInvest_);
    bottomLayout()->addStretch(1);
    connect(chInvest_, &QCheckBox::clicked, this, &TSavingsFrame::onOptionClicked);
}

QWidget* TSavingsFrame::bottomControls() const
{
    return bottomStrip();
}

SavingsDashboard::Options TSavingsFrame::options() const
{
    SavingsDashboard::Options o;
    o.investmentAccounts = chInvest_->isChecked();
    return o;
}

// Ignored until activate has synced the box; then the state is stored in Settings and the shown
// year is rebuilt. The dashboard's loaded year wins, and the combo's year is used only when
// firstYear is 0.
void TSavingsFrame::onOptionClicked()
{
    if (!handlersAttached_)
        return;
    Settings::instance().includeInvestmentAccountsOnDashboards = chInvest_->isChecked();
    optionsChanged_ = true;
    showYear(dashboard_.firstYear() ? dashboard_.firstYear() : cbYear_->currentData().toInt(), true);
}

void TSavingsFrame::activate()
{
    TChildFrame::activate();
    // Without an open data module nothing is loaded and the handler flags stay false, so the combo
    // and check box do nothing.
    Tdm* module = dm();
    if (!module || !module->isOpen())
        return;
    HideSectionMenus();
    // Runs before fillYears, which reads TITLES.
    TallicorGrid::runGuarded([&] {
        module->executeProcedure(QStringLiteral("POPULATE_TITLES"), {{QStringLiteral("PYEAR"), QVariant()}},
                                 {QStringLiteral("PYEAR")});
    });
    const Settings& settings = Settings::instance();
    {
        // The blocker keeps the sync from Settings from being handled as a change of the box.
        const QSignalBlocker block(chInvest_);
        chInvest_->setChecked(settings.includeInvestmentAccountsOnDashboards);
    }
    const int year = startYear();
    fillYears(year);
    applySharedWidths();
    // The flags go up only after the list and widths are set, so the fills above start no rebuild;
    // showYear then reloads when nothing is loaded yet or the stale mark is set.
    handlersAttached_ = true;
    active_ = true;
    showYear(year, !dashboard_.isLoaded() || staleMark());
    applyExpandState();
    grid_->setFocus();
}

void TSavingsFrame::deactivate()
{
    // Clearing the flags makes later combo and check box signals no-ops until the next activate.
    TChildFrame::deactivate();
    handlersAttached_ = false;
    active_ = false;
}

void TSavingsFrame::fillYears(int year)
{
    Tdm* module = dm();
    const QSignalBlocker block(cbYear_);
    cbYear_->clear();
    // Each item's text is the MIN(TIDSC30) of its TIORDER and its data the TIORDER value, which
    // findData matches below.
    const QString type = ParamList::instance().yearBegins() == 1 ? QStringLiteral("FY") : QStringLiteral("FZ");
    TallicorGrid::runGuarded([&] {
        DbStatement years(module->trRead(), QStringLiteral("SELECT TIORDER, MIN(TIDSC30) FROM TITLES WHERE TITYPE = "
                                                           ":TYPE AND TIDEL = 0 GROUP BY TIORDER ORDER BY TIORDER"));
        years.bind(QStringLiteral("TYPE"), type);
        auto cursor = years.open();
        while (cursor->fetch())
            cbYear_->addItem(cursor->value(1).toString(), cursor->value(0).toInt());
    });
    // A year missing from TITLES is still shown: with 2031 absent, an item "2031" is appended and
    // selected. Signals are blocked, so this selection rebuilds nothing.
    int index = cbYear_->findData(year);
    if (index < 0) {
        cbYear_->addItem(QString::number(year), year);
        index = cbYear_->count() - 1;
    }
    cbYear_->setCurrentIndex(index);
}

void TSavingsFrame::showYear(int year, bool reload)
{
    Tdm* module = dm();
    if (!module || !module->isOpen() || year <= 0)
        return;
    // Same year, already loaded, not stale and no forced reload: nothing to do. A new year goes to
    // yearChosen first, before the rebuild.
    const bool yearChanged = year != dashboard_.firstYear();
    if (!yearChanged && dashboard_.isLoaded() && !staleMark() && !reload)
        return;
    if (yearChanged)
        yearChosen(year);
    const Settings& settings = Settings::instance();
    // done is set only when rebuild returns inside runGuarded; when it does not, the stale mark,
    // model and chart are left as they were.
    bool done = false;
    TallicorGrid::runGuarded([&] {
        WaitCursor hourglass;
        dashboard_.rebuild(*module, year, options(), today(), settings.roundAmountsSavings, settings.roundRatiosSavings);
        done = true;
    });
    if (!done)
        return;
    // The model is reloaded and the chart refreshed only once the dashboard holds the new figures;
    // the expand state is applied again because the rows may differ after the reload.
    staleMark() = false;
    optionsChanged_ = false;
    model_->setHighlightedColumn(highlightedColumn());
    model_->reload();
    chart_->refresh();
    applyExpandState();
    grid_->setFocus();
}

void TSavingsFrame::stepExpandState(int step)
{
    // Example: collapsed (1) plus Collapse All (+1) gives 2, clamped back to 1.
    expandSetting() = std::clamp(expandSetting() + step, 0, 1);
    applyExpandState();
}

void TSavingsFrame::applyExpandState()
{
    // Collapsing hides only category lines; headings, footers and summary rows stay visible.
    const bool collapsed = expandSetting() == 1;
    for (int row = 0; row < model_->rowCount(); ++row)
        grid_->setRowHidden(row, collapsed && model_->displayRow(row).kind == Row::Line);
    grid_->viewport()->update();
}

bool TSavingsFrame::drillDown(const QModelIndex& index)
{
    // A click while several cells are selected is taken as part of the selection, not as a drill.
    if (!index.isValid() || !model_->isLink(index) || grid_->selectedCells().size() > 1)
        return false;
    // The display row's index is the dashboard table row, passed with the grid column.
    const std::optional<SavingsDashboard::Drill> drill =
        dashboard_.drillAt(model_->displayRow(index.row()).index, index.column());
    if (!drill)
        return false;
    // Hands the drill to the register and then brings up main form section 8.
    AskRegisterForSavingsDrill(*drill);
    if (TMainForm* main = TMainForm::instance())
        main->showSection(8);
    return true;
}

void TSavingsFrame::applySharedWidths()
{
    // setColumnWidth emits sectionResized, which calls spreadWidth; the flag stops that call from
    // feeding back.
    spreadingWidth_ = true;
    const SharedWidths& widths = sharedWidths();
    grid_->setColumnWidth(SavingsModel::ColName, widths.name);
    // Covers columns 1 to 14: the twelve values plus Average and Total.
    for (int c = SavingsModel::ColFirstValue; c < SavingsModel::ColumnCount; ++c)
        grid_->setColumnWidth(c, widths.value);
    spreadingWidth_ = false;
}

void TSavingsFrame::spreadWidth(int column, int width)
{
    // only widths the user gives; both dashboards take them
    if (!userResizing_ || spreadingWidth_ || width <= 0)
        return;
    // Example: dragging column 5 to 95 pixels sets value to 95, and every value column of this
    // grid takes 95; the other dashboard's grid takes it at its next activate.
    SharedWidths& widths = sharedWidths();
    if (column == SavingsModel::ColName)
        widths.name = width;
    else
        widths.value = width;
    applySharedWidths();
}

bool TSavingsFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A press or double-click on the header opens the span in which resizes count as the user's;
    // the release closes it.
    if (watched == grid_->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            userResizing_ = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            userResizing_ = false;
    }
    if (watched == grid_->viewport() && event->type() == QEvent::MouseMove) {
        // position() is the mouse position in viewport coordinates, as indexAt expects.
        const QModelIndex index = grid_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        grid_->viewport()->setCursor(model_->isLink(index) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // The event always goes on to TChildFrame's filter; nothing is swallowed here.
    return TChildFrame::eventFilter(watched, event);
}
