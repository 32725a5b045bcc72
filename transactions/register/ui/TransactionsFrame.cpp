/*
 * Builds and runs the register section: a toolbar with the date window, recalculation and account
 * group controls, and a vertical splitter with the transactions grid above a forecast pane. A
 * bottom bar of subtotal and balance check boxes sits below. Construction only creates widgets and
 * named actions. activate() binds them to the data module's datasets, takes any pending
 * RegisterRequest, restores settings and builds the query, and deactivate() posts open edits,
 * saves settings and closes the datasets. Filter, date window and subtotal changes end in
 * buildRegisterQuery(). While settingUp_ is set, the controls' handlers stay quiet as activate()
 * restores their values.
 */
#include "transactions/register/ui/TransactionsFrame.h"

#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/AfterNextPaint.h"
#include "shell/ui/framework/FrameworkHooks.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/SetupAccountsPrompt.h"
#include "shell/ui/framework/WaitCursor.h"
#include "shell/ui/grid/GridCellText.h"
#include "shell/ui/grid/GridCommands.h"
#include "shell/ui/grid/GridExport.h"
#include "shell/ui/grid/GridFilterHeader.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/DatasetModel.h"
#include "transactions/BalanceRecalculation.h"
#include "transactions/PostingRules.h"
#include "transactions/register/AccountColumns.h"
#include "transactions/register/ColumnFilter.h"
#include "transactions/register/DateWindow.h"
#include "transactions/register/RegisterColumns.h"
#include "transactions/register/RegisterLookups.h"
#include "transactions/register/RegisterQuery.h"
#include "transactions/register/RegisterRequest.h"
#include "transactions/register/RegisterTotals.h"
#include "transactions/register/ui/BottomBarCaptions.h"
#include "transactions/register/ui/FilterCompletions.h"
#include "transactions/register/ui/FilterIcons.h"
#include "transactions/register/ui/RegisterDelegate.h"
#include "transactions/register/ui/RegisterGridColumns.h"
#include "transactions/register/ui/RegisterGridEvents.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace BottomBar;

namespace {

const QString RecalcHint = QStringLiteral(
    "Uncheck this checkbox to speed up spreadsheet editing. Especially when you are editing transactions in the past. "
    "Turn it back on after you are done.");

// Maps a register field name to the column filter it drives. Any other field (amounts, balances)
// gives nullopt, and onFilterEdited then ignores the edit.
std::optional<FilterColumn> filterColumnOf(const QString& field)
{
    static const QHash<QString, FilterColumn> columns{
        {QStringLiteral("TRTYPEID"), FilterColumn::Type},   {QStringLiteral("TRDATE"), FilterColumn::Date},
        {QStringLiteral("TRCAT1"), FilterColumn::Budget},   {QStringLiteral("TRCAT2"), FilterColumn::Place},
        {QStringLiteral("TRCAT3"), FilterColumn::Purpose},  {QStringLiteral("TRRMK"), FilterColumn::Comment}};
    const auto it = columns.constFind(field);
    return it == columns.constEnd() ? std::nullopt : std::optional<FilterColumn>(*it);
}

QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback, const QWidget* widget)
{
    // Uses the desktop theme's icon of that name when the theme has one, and the style's standard
    // pixmap otherwise, so every command has an icon even without an icon theme.
    return QIcon::fromTheme(QLatin1String(name), widget->style()->standardIcon(fallback));
}

} // namespace

TTransactionsFrame::TTransactionsFrame(QWidget* parent) : TChildFrame(FrameId, parent)
{
    setObjectName(QStringLiteral("TransactionsFrame"));
    // Order matters: buildWidgets() looks up the activate and delete actions and buildBottomBar()
    // the subtotal actions, so the actions must exist first. No dataset is touched before
    // activate().
    buildActions();
    buildWidgets();
    buildBottomBar();
}

// The grid events watch widgets of the frame (the splitter's handle among them): they go first,
// or the widgets' own destruction would reach them through a frame already half gone.
TTransactionsFrame::~TTransactionsFrame()
{
    delete events_;
}

// --- widgets ------------------------------------------------------------------------------------

QAction* TTransactionsFrame::makeAction(const char* name, const QString& caption, const QKeySequence& shortcut)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    // The key is live on the command's Edit menu copy only: the command itself is placed on
    // controls that never take the focus (the toolbar) and in menus built when they open, so
    // that no key has two live commands.
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WidgetShortcut);
    // action() finds commands by object name through this map. A second action with the same name
    // would replace the first in the map.
    actions_.insert(QLatin1String(name), a);
    return a;
}

void TTransactionsFrame::buildActions()
{
    // Connects an action to a member function taking no arguments, run inside runGuarded. The
    // member pointer is copied into the slot, so it outlives this helper.
    const auto run = [this](QAction* a, auto method) {
        connect(a, &QAction::triggered, this, [this, method] { TallicorGrid::runGuarded([&] { (this->*method)(); }); });
    };
    QAction* add = makeAction("aNewTransaction", QStringLiteral("Add Transaction"), QKeySequence(Qt::CTRL | Qt::Key_N));
    add->setIcon(themeIcon("list-add", QStyle::SP_FileDialogNewFolder, this));
    run(add, &TTransactionsFrame::addTransaction);
    QAction* edit = makeAction("aEditTransaction", QStringLiteral("Edit Transaction"));
    edit->setIcon(themeIcon("document-edit", QStyle::SP_FileDialogDetailedView, this));
    run(edit, &TTransactionsFrame::editTransaction);
    QAction* remove = makeAction("aDeleteTransaction", QStringLiteral("Delete Transaction"), QKeySequence(Qt::CTRL | Qt::Key_D));
    remove->setIcon(themeIcon("list-remove", QStyle::SP_TrashIcon, this));
    run(remove, &TTransactionsFrame::deleteTransaction);
    QAction* up = makeAction("aMoveUp", QStringLiteral("Move Transaction Up"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    up->setData(1);
    up->setIcon(themeIcon("go-up", QStyle::SP_ArrowUp, this));
    // Moving takes a direction argument, so it is connected directly rather than through run.
    connect(up, &QAction::triggered, this, [this] { TallicorGrid::runGuarded([&] { moveTransaction(true); }); });
    QAction* down = makeAction("aMoveDown", QStringLiteral("Move Transaction Down"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    down->setData(0);
    down->setIcon(themeIcon("go-down", QStyle::SP_ArrowDown, this));
    connect(down, &QAction::triggered, this, [this] { TallicorGrid::runGuarded([&] { moveTransaction(false); }); });

    // The subtotal actions have no slot of their own: buildBottomBar() binds them to the bottom
    // bar check boxes, and the boxes' toggles do the work.
    QAction* weekly = makeAction("aWeekSubtotals", QLatin1String(WeeklySubtotals));
    weekly->setCheckable(true);
    QAction* monthly = makeAction("aMonthSubtotals", QLatin1String(MonthlySubtotals));
    monthly->setCheckable(true);

    QAction* cut = makeAction("aCut", QStringLiteral("Cut"));
    run(cut, &TTransactionsFrame::cutSelection);
    QAction* copy = makeAction("aCopy", QStringLiteral("Copy"));
    connect(copy, &QAction::triggered, this, [] { TallicorGrid::runGuarded([] { CopyFromGrid(); }); });
    QAction* paste = makeAction("aPaste", QStringLiteral("Paste"));
    connect(paste, &QAction::triggered, this, [] { PasteIntoGrid(); });
    QAction* all = makeAction("aSelectAll", QStringLiteral("Select All"));
    connect(all, &QAction::triggered, this, [] { SelectAllInGrid(); });
    QAction* import = makeAction("aImport", QStringLiteral("Import Transactions"));
    connect(import, &QAction::triggered, this, [] { TallicorGrid::runGuarded([] { ImportTextIntoGrid(); }); });
    QAction* save = makeAction("aExport", QStringLiteral("Save As"));
    connect(save, &QAction::triggered, this, [] { TallicorGrid::runGuarded([] { ExportGridWithDialog(); }); });

    QAction* activateForecast = makeAction("aActivateFuture", QStringLiteral("Activate Selected Upcoming Transactions"));
    run(activateForecast, &TTransactionsFrame::activateSelectedForecasts);
    QAction* toggle = makeAction("aToggleFilter", QStringLiteral("Toggle Filter"));
    toggle->setCheckable(true);
    toggle->setIcon(FilterIcons::toggleFilter());
    // Besides the user's clicks, buildRegisterQuery() sets this action's checked state from
    // filter_.toggleShownDown() after every rebuild.
    connect(toggle, &QAction::triggered, this, [this] { TallicorGrid::runGuarded([&] { toggleFilter(); }); });
    QAction* clear = makeAction("aClearFilter", QStringLiteral("Clear Filter"));
    clear->setIcon(FilterIcons::clearFilter());
    run(clear, &TTransactionsFrame::clearFilter);
    QAction* byCell = makeAction("aFilterByCellValue", QStringLiteral("Filter by Cell Value"));
    byCell->setToolTip(QStringLiteral("Filter by Cell Value / Non-Zero Transactions"));
    byCell->setIcon(FilterIcons::filterByCellValue());
    run(byCell, &TTransactionsFrame::filterByCellValue);
    QAction* highlight = makeAction("aHighlight", QStringLiteral("Highlight / Unhighlight Transactions"));
    highlight->setToolTip(
        QStringLiteral("Highlight / Unhighlight Transactions (Double-click Transaction in the grid)"));
    highlight->setIcon(themeIcon("format-text-bold", QStyle::SP_DialogApplyButton, this));
    run(highlight, &TTransactionsFrame::highlightSelection);
    for (const char* name : {"aShowSpecial", "aShowReimbursements", "aShowSeparateDebCre", "aShowProjected"}) {
        static const QHash<QString, QString> captions{{"aShowSpecial", "Special Balance"},
                                                      {"aShowReimbursements", "Reimbursements Balance"},
                                                      {"aShowSeparateDebCre", "Separate Debit Credit Balance"},
                                                      {"aShowProjected", "Projected Balance"}};
        // The balance actions are checkable switches captioned from the table above; an unknown
        // name would get an empty caption.
        makeAction(name, captions.value(QLatin1String(name)))->setCheckable(true);
    }
}

void TTransactionsFrame::buildWidgets()
{
    // Toolbar: the date window, automatic recalculation, the account group, the commands.
    auto* showLast = new QLabel(QStringLiteral("Show Last:"), topStrip());
    cbDateFrom_ = new QComboBox(topStrip());
    cbDateFrom_->setObjectName(QStringLiteral("cbDateFrom"));
    cbDateFrom_->addItems(DateWindow::choices());
    // ClickFocus keeps the combo out of the Tab chain, so Tab keeps moving within the grids.
    cbDateFrom_->setFocusPolicy(Qt::ClickFocus);
    chRecalcBalances_ = new QCheckBox(QStringLiteral("Auto-Recalculate Formulas"), topStrip());
    chRecalcBalances_->setObjectName(QStringLiteral("chRecalcBalances"));
    chRecalcBalances_->setToolTip(RecalcHint);
    chRecalcBalances_->setFocusPolicy(Qt::NoFocus);
    eTimerInterval_ = new QLineEdit(QStringLiteral("5"), topStrip());
    eTimerInterval_->setObjectName(QStringLiteral("eTimerInterval"));
    eTimerInterval_->setFixedWidth(32);
    // The interval accepts 1 to 999. deactivate() stores it and falls back to 5 when the text does
    // not parse, as with an empty field.
    eTimerInterval_->setValidator(new QIntValidator(1, 999, eTimerInterval_));
    lAccountGroup_ = new QLabel(QStringLiteral("Account Group:"), topStrip());
    cbAccountGroups_ = new QComboBox(topStrip());
    cbAccountGroups_->setObjectName(QStringLiteral("cbAccountGroups"));
    cbAccountGroups_->setFocusPolicy(Qt::ClickFocus);
    cbAccountGroups_->setMinimumContentsLength(12);

    for (const char* name : {"aNewTransaction", "aDeleteTransaction", "aMoveUp", "aMoveDown", "aToggleFilter",
                             "aClearFilter", "aFilterByCellValue", "aHighlight"})
        addCommandButton(action(QLatin1String(name)));
    commandLayout()->addSpacing(12);
    commandLayout()->addWidget(showLast);
    commandLayout()->addWidget(cbDateFrom_);
    commandLayout()->addSpacing(12);
    commandLayout()->addWidget(chRecalcBalances_);
    commandLayout()->addWidget(eTimerInterval_);
    commandLayout()->addSpacing(12);
    commandLayout()->addWidget(lAccountGroup_);
    commandLayout()->addWidget(cbAccountGroups_);

    // Body: the register above, the forecast below, split.
    auto* bodyLayout = new QVBoxLayout(body());
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    splMain_ = new QSplitter(Qt::Vertical, body());
    splMain_->setObjectName(QStringLiteral("splMain"));
    // Neither pane can be dragged down to nothing; the forecast pane's collapsed height is handled
    // through CollapsedForecastHeight instead.
    splMain_->setChildrenCollapsible(false);
    grTrans_ = new TallicorGrid(splMain_);
    grTrans_->setObjectName(QStringLiteral("grTrans"));
    grTrans_->setProperty("tag", 1);

    pFutureTrans_ = new QWidget(splMain_);
    pFutureTrans_->setObjectName(QStringLiteral("pFutureTrans"));
    auto* forecastLayout = new QVBoxLayout(pFutureTrans_);
    forecastLayout->setContentsMargins(0, 0, 0, 0);
    forecastLayout->setSpacing(0);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 2, 4, 2);
    auto* title = new QLabel(QStringLiteral("     Transaction Forecast:"), pFutureTrans_);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    bActivate_ = new QPushButton(QStringLiteral("Activate Selected Transactions"), pFutureTrans_);
    bActivate_->setObjectName(QStringLiteral("bActivate"));
    bActivate_->setFocusPolicy(Qt::NoFocus);
    // The button and the forecast grid's context menu share one action, so both run through the
    // same guarded slot.
    connect(bActivate_, &QPushButton::clicked, action(QStringLiteral("aActivateFuture")), &QAction::trigger);
    heading->addWidget(title);
    heading->addStretch(1);
    heading->addWidget(bActivate_);
    forecastLayout->addLayout(heading);
    grFutureTrans_ = new TallicorGrid(pFutureTrans_);
    grFutureTrans_->setObjectName(QStringLiteral("grFutureTrans"));
    grFutureTrans_->setProperty("tag", 2);
    forecastLayout->addWidget(grFutureTrans_, 1);
    splMain_->addWidget(grTrans_);
    splMain_->addWidget(pFutureTrans_);
    // Stretch 1 against 0: when the window grows, the register takes the extra height and the
    // forecast pane keeps its size.
    splMain_->setStretchFactor(0, 1);
    splMain_->setStretchFactor(1, 0);
    bodyLayout->addWidget(splMain_, 1);

    // Added with the same stretch as the splitter, so it can take the body's full height when
    // shown.
    imgSetupAccounts_ = new SetupAccountsPrompt(body());
    bodyLayout->addWidget(imgSetupAccounts_, 1);

    for (TallicorGrid* grid : {grTrans_, grFutureTrans_}) {
        grid->setSharedKeyHandling(true);
        grid->setShowsSelectionSum(true);
        grid->setAppendAllowed(true); // Down on the last row starts a new row at the end (AppendAtEnd)
        grid->setDeleteCommand(action(QStringLiteral("aDeleteTransaction")));
        // A whole column of types or budget categories is never blanked by Delete or Cut.
        grid->setProtectedFields({QStringLiteral("TRTYPEID"), QStringLiteral("TRCAT1")});
        grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        // Row height follows the font. With a font 15 pixels high, rows are 20 pixels and can
        // shrink to no less than 17; Fixed stops the user dragging them.
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 5);
        grid->verticalHeader()->setMinimumSectionSize(grid->fontMetrics().height() + 2);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Both grids' columns line up, so the row numbers take the same room in both.
        grid->verticalHeader()->setFixedWidth(grid->fontMetrics().horizontalAdvance(QStringLiteral("888888")) + 8);
        grid->setWordWrap(false);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint& position) { showContextMenu(grid, position); });
    }
    // Only the register has a filter row. Each edit of a filter cell comes back as
    // filterChanged(column, text) to onFilterEdited.
    grTrans_->setFilterRowVisible(true);
    connect(grTrans_, &TallicorGrid::filterChanged, this, &TTransactionsFrame::onFilterEdited);

    // activate() sets these controls, which fires these signals. The handlers check settingUp_ so
    // that restoring a value does not rebuild the query early.
    connect(cbDateFrom_, &QComboBox::currentIndexChanged, this, &TTransactionsFrame::onDateWindowChanged);
    connect(cbAccountGroups_, &QComboBox::currentIndexChanged, this, &TTransactionsFrame::onAccountGroupChanged);
    connect(chRecalcBalances_, &QCheckBox::toggled, this, &TTransactionsFrame::onAutoRecalcToggled);
}

QList<QAction*> TTransactionsFrame::contextCommands(const TallicorGrid* grid) const
{
    QList<QAction*> commands;
    // The same action objects appear in both grids' menus. A new list is built each time the menu
    // opens.
    for (const char* name : {"aFilterByCellValue", "aNewTransaction", "aEditTransaction", "aDeleteTransaction",
                             "aCopy", "aPaste", "aSelectAll", "aExport", "aMoveUp", "aMoveDown"})
        commands << action(QLatin1String(name));
    // Activating forecasts is offered where they are: not in the register's menu.
    if (grid == grFutureTrans_)
        commands << action(QStringLiteral("aActivateFuture"));
    return commands;
}

void TTransactionsFrame::showContextMenu(TallicorGrid* grid, const QPoint& position)
{
    // The menu lives on the stack and exec() blocks until it closes. The request's position is in
    // viewport coordinates, so it is mapped from the viewport.
    QMenu menu(this);
    menu.addActions(contextCommands(grid));
    menu.exec(grid->viewport()->mapToGlobal(position));
}

void TTransactionsFrame::buildBottomBar()
{
    // The array's order is the bar's left-to-right order.
    const char* const boxes[] = {WeeklySubtotals, MonthlySubtotals, ProjectedBalance, SpecialBalance,
                                 ReimbursementsBalance, DebitBalance, CreditBalance, ActualBalance,
                                 InvestmentsBalance, TotalBalance, TotalProjectedBalance};
    for (const char* caption : boxes) {
        auto* box = new QCheckBox(QLatin1String(caption), bottomStrip());
        box->setFocusPolicy(Qt::NoFocus);
        // Keyed by caption, so checkBox() is called with the same caption constants.
        checkBoxes_.insert(QLatin1String(caption), box);
        bottomLayout()->addWidget(box);
    }
    bottomLayout()->addStretch(1);
    checkBoxes_.value(QLatin1String(WeeklySubtotals))->setObjectName(QStringLiteral("chSubtotalsWeek"));
    checkBoxes_.value(QLatin1String(MonthlySubtotals))->setObjectName(QStringLiteral("chSubtotalsMonth"));
    // The subtotal boxes and their actions are one switch each.
    const std::pair<const char*, const char*> bound[] = {{WeeklySubtotals, "aWeekSubtotals"},
                                                         {MonthlySubtotals, "aMonthSubtotals"}};
    for (const auto& [caption, name] : bound) {
        QCheckBox* box = checkBox(QLatin1String(caption));
        QAction* a = action(QLatin1String(name));
        // A two-way binding. It cannot loop, because setChecked with an unchanged value emits no
        // toggled signal.
        connect(box, &QCheckBox::toggled, a, &QAction::setChecked);
        connect(a, &QAction::toggled, box, &QCheckBox::setChecked);
        // Only the box drives the rebuild: a toggled action reaches it through the box. During
        // activate() the restored values are applied by its own single query build instead.
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!settingUp_)
                TallicorGrid::runGuarded([&] { onSubtotalsChanged(); });
        });
    }
    for (const char* caption : {ProjectedBalance, SpecialBalance, ReimbursementsBalance, DebitBalance, CreditBalance,
                                ActualBalance, InvestmentsBalance, TotalBalance, TotalProjectedBalance}) {
        // A balance choice only changes which columns show: the choice is stored and the columns
        // applied, without rebuilding the query.
        connect(checkBox(QLatin1String(caption)), &QCheckBox::toggled, this, [this] {
            if (settingUp_)
                return;
            storeBalanceChoice();
            applyBalanceColumns();
        });
    }
}

QAction* TTransactionsFrame::action(const QString& name) const
{
    // nullptr for a name never passed to makeAction.
    return actions_.value(name);
}

QCheckBox* TTransactionsFrame::checkBox(const QString& caption) const
{
    return checkBoxes_.value(caption);
}

// --- the data module ----------------------------------------------------------------------------

void TTransactionsFrame::bindToModule(Tdm& module)
{
    // The module re-creates its datasets when it reconnects (the demo database): bind again then.
    if (module_ == &module && lookups_ && grTrans_->recordSet() == module.qTransactions())
        return;
    // Lookups are replaced together with the module binding; everything below depends on them.
    module_ = &module;
    delete lookups_;
    lookups_ = new RegisterLookups(module, this);

    grTrans_->setRecordSet(module.qTransactions(), RegisterColumns::fields());
    grFutureTrans_->setRecordSet(module.qFutureTransactions(), RegisterColumns::fields());
    // The new delegates are installed before the old ones are deleted, so a grid never holds a
    // deleted delegate.
    RegisterDelegate* oldRegister = registerDelegate_;
    RegisterDelegate* oldForecast = forecastDelegate_;
    registerDelegate_ = new RegisterDelegate(grTrans_, false);
    forecastDelegate_ = new RegisterDelegate(grFutureTrans_, true);
    registerDelegate_->setLookups(lookups_);
    forecastDelegate_->setLookups(lookups_);
    grTrans_->setItemDelegate(registerDelegate_);
    grFutureTrans_->setItemDelegate(forecastDelegate_);
    delete oldRegister;
    delete oldForecast;
    for (TallicorGrid* grid : {grTrans_, grFutureTrans_}) {
        // The lambda captures this binding's lookups by value. Lookup fields show names; all other
        // fields are formatted by GridCellText.
        grid->datasetModel()->displayText = [lookups = lookups_](const FieldDef& field, const QVariant& value) {
            if (lookups->isLookupField(field.name))
                return lookups->displayName(field.name, value);
            return GridCellText::display(field, value);
        };
    }
    // Any reset, edit, insert or removal in the register's model clears statusValid_; changes in
    // the forecast grid do not.
    const auto rowsChanged = [this] { statusValid_ = false; };
    QAbstractItemModel* rows = grTrans_->model();
    connect(rows, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(rows, &QAbstractItemModel::dataChanged, this, rowsChanged);
    connect(rows, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    // The count waits for the rows still being read after an open on the last rows.
    connect(module.qTransactions(), &RecordSet::allRowsArrived, this, [this] {
        statusValid_ = false;
        updateRowCount();
    });
    // The column helpers take the new delegates, so they are rebuilt after them.
    delete registerColumns_;
    delete forecastColumns_;
    registerColumns_ = new RegisterGridColumns(grTrans_, registerDelegate_, false);
    forecastColumns_ = new RegisterGridColumns(grFutureTrans_, forecastDelegate_, true);
    registerColumns_->applyDefaultTextWidths();
    forecastColumns_->applyDefaultTextWidths();
    connect(lookups_, &RegisterLookups::namesChanged, this, [this] {
        grTrans_->viewport()->update();
        grFutureTrans_->viewport()->update();
    });
    // The event filter is re-created last, after the grids, delegates and column helpers it works
    // with are in place.
    delete events_;
    events_ = new RegisterGridEvents(this);

    // What the posting rules ask of the register.
    RegisterHooks& hooks = module.postingRules().registerHooks();
    // These callbacks capture this and are reassigned at each bind, so the posting rules always
    // call the current frame.
    hooks.updateStatusLine = [this](RecordSet&) { updateRowCount(); };
    hooks.updateRowCount = [this](RecordSet&) { updateRowCount(); };
    hooks.startEditingWhenEmpty = [this](RecordSet&) { updateEditability(); };
    hooks.rebuildColumnsAndFooters = [this](RecordSet&) {
        rebuildAccountColumns();
        updateFooters();
    };
    // Each framework hook is installed only if empty, so later binds leave it as it is. The hooks
    // look up dm() when called and skip the work when there is no module.
    if (!FrameworkHooks::afterPostProcessing)
        FrameworkHooks::afterPostProcessing = [] {
            if (Tdm* m = dm())
                m->postingRules().afterPostStep(*m->qTransactions());
        };
    if (!FrameworkHooks::refreshCategoryLists)
        FrameworkHooks::refreshCategoryLists = [] {
            if (Tdm* m = dm())
                m->postingRules().refreshCategoryLists();
        };
    if (!FrameworkHooks::refreshCategoryListsIfPending)
        FrameworkHooks::refreshCategoryListsIfPending = [] {
            if (Tdm* m = dm())
                m->postingRules().refreshCategoryListsIfPending();
        };
}

// --- activation ---------------------------------------------------------------------------------

void TTransactionsFrame::bindSectionMenus()
{
    // Without a shell host the menus are left as they are.
    ShellHost* host = ShellHost::instance();
    if (!host)
        return;
    host->showEditMenu(true);
    host->bindEditSlot(1, action(QStringLiteral("aNewTransaction")));
    host->bindEditSlot(2, action(QStringLiteral("aEditTransaction")));
    host->bindEditSlot(3, action(QStringLiteral("aDeleteTransaction")));
    // Slots 4, 21 to 24 and 31 are bound to nothing while the register is shown.
    host->bindEditSlot(4, nullptr);
    host->bindEditSlot(11, action(QStringLiteral("aMoveUp")), false);
    host->bindEditSlot(12, action(QStringLiteral("aMoveDown")), false);
    for (int slot : {21, 22, 23, 24, 31})
        host->bindEditSlot(slot, nullptr);
    host->setViewMenuCommands({action(QStringLiteral("aWeekSubtotals")), action(QStringLiteral("aMonthSubtotals"))});
}

void TTransactionsFrame::takeRequest()
{
    RegisterRequest& request = RegisterRequest::instance();
    // Consumed at most once: nothing happens without a pending request, and pending is cleared
    // below.
    if (!request.pending)
        return;
    // A request shows what it asks for: earlier filters of the register step aside.
    filter_.clearFilters();
    grTrans_->clearFilters();
    accountDrillDown_ = false;
    // The filter counts as active even for a request that carries no drill-down.
    filter_.filterActive = true;
    if (request.drillDown.active)
        filter_.drillDown = request.drillDown;
    if (request.accountDrillDown) {
        // For an account drill-down, nonZeroPrefix is set and accountDrillDown_ makes
        // buildRegisterQuery() read from DateWindow::earliest() rather than from the date window.
        filter_.nonZeroPrefix = request.accountPrefix;
        accountDrillDown_ = true;
    }
    keepDateThru_ = request.keepDateThru;
    dateThru_ = request.dateThru;
    request.pending = false;
    openedWithFilter_ = true;
}

void TTransactionsFrame::applyRequest()
{
    // While inactive, the request is left pending, and the next activate() takes it.
    if (!active_)
        return;
    takeRequest();
    // An open edit is posted or discarded before the query is rebuilt, so it is settled before the
    // rows are read again.
    TallicorGrid::runGuarded([&] { finishEditing(module_->qTransactions()); });
    buildRegisterQuery();
}

void TTransactionsFrame::activate()
{
    TChildFrame::activate();
    Tdm* module = dm();
    if (!module || !module->isOpen())
        return;
    // Nothing is bound when there is no module or it is closed, and active_ stays false, so the
    // handlers that check it do nothing.
    bindToModule(*module);
    bindSectionMenus();
    active_ = true;
    settingUp_ = true;
    // Clears settingUp_ in its destructor on every way out of activate(), so the controls'
    // handlers come back to life afterwards.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{settingUp_};

    Settings& settings = Settings::instance();
    ShowWaitMessage(1);
    // Closes the wait message when activate() returns, however it leaves.
    struct CloseWait
    {
        ~CloseWait() { CloseWaitMessage(); }
    } closeWait;
    TallicorGrid::runGuarded([&] {
        // Balances are brought up to date from the first row the stored marks name; the full
        // pass runs only when an edit asked for it.
        for (const QString& procedure : module->postingRules().recalculation().plannedProcedures())
            module->executeProcedure(procedure);
        // The flags are cleared only after the planned procedures have run in this guarded block.
        ProcessState& marks = ProcessState::instance(); // a completed run
        marks.ActualRecalcPending = marks.ForecastRecalcPending = false;
        marks.FullRecalcRequested = marks.RecalcCleanupRequested = false;
        lookups_->open();
    });

    // Taken before the controls are restored and the query is built, so the request's filters and
    // dates go into that first build.
    takeRequest();
    // The stored index is kept in range: a stored 99 becomes DateWindow::AllIndex and -1 becomes
    // 0. The change signal fires, but settingUp_ stops the rebuild.
    cbDateFrom_->setCurrentIndex(std::clamp(settings.transactionsFilterDateFrom, 0, DateWindow::AllIndex));
    checkBox(QLatin1String(WeeklySubtotals))->setChecked(settings.showWeekSubtotals);
    checkBox(QLatin1String(MonthlySubtotals))->setChecked(settings.showMonthSubtotals);
    // The toggled signal reaches onAutoRecalcToggled, which under settingUp_ only moves the focus;
    // the timer is restarted explicitly below.
    chRecalcBalances_->setChecked(ProcessState::instance().AutoRecalc);
    // Leaving stopped the timer; with automatic recalculation off it runs again while shown.
    if (!ProcessState::instance().AutoRecalc)
        TallicorGrid::runGuarded([&] { module->postingRules().setAutoRecalc(false); });
    eTimerInterval_->setText(QString::number(settings.recalculateInterval));
    reapplySettings();
    // The register reads the amounts of the chosen group's accounts: the group first.
    TallicorGrid::runGuarded([&] { fillAccountGroups(); });
    buildRegisterQuery();

    TallicorGrid::runGuarded([&] {
        Dataset* forecast = module->qFutureTransactions();
        // The forecast opens only when closed, with RefreshingGrid set for the duration. It then
        // returns to the row whose TRID the posting state stored, or to its first row when that
        // row is gone.
        if (!forecast->isActive()) {
            FlagScope refreshing(module->postingRules().state().RefreshingGrid);
            forecast->open();
            RegisterQuery::markReadOnlyFields(*forecast);
            forecastColumns_->prepareFields();
            if (!forecast->locate({QStringLiteral("TRID")}, {module->postingRules().state().forecastTrid}))
                forecast->first();
        }
    });
    rebuildAccountColumns();
    // The grand totals read every row there is: they follow once the first screen is painted.
    delete pendingFooters_;
    pendingFooters_ = AfterNextPaint::run(grTrans_->viewport(), [this] {
        if (active_)
            updateFooters();
    });
    grTrans_->setFocus();
    showPromptWhenNoAccounts();
    // The current row in view, and again once the footer has taken its place.
    if (grTrans_->currentIndex().isValid())
        grTrans_->scrollTo(grTrans_->currentIndex());
    // Scrolls again on the next pass of the event loop. With this as context, a destroyed frame's
    // call is dropped.
    QTimer::singleShot(0, this, [this] {
        if (grTrans_->currentIndex().isValid())
            grTrans_->scrollTo(grTrans_->currentIndex());
    });
}

void TTransactionsFrame::deactivate()
{
    TChildFrame::deactivate();
    // Cleared first, so callbacks still pending (the footers) and handlers see the section as
    // left.
    active_ = false;
    imgSetupAccounts_->stop();
    if (!module_)
        return;
    TallicorGrid::runGuarded([&] {
        finishEditing(module_->qTransactions());
        finishEditing(module_->qFutureTransactions());
    });
    // The height is saved only while the pane shows and is taller than the collapsed height, so a
    // collapsed pane keeps the last open height in the settings.
    if (pFutureTrans_->isVisible() && pFutureTrans_->height() > CollapsedForecastHeight)
        Settings::instance().transactionSplitterPosition = pFutureTrans_->height();
    bool ok = false;
    const int interval = eTimerInterval_->text().toInt(&ok);
    Settings::instance().recalculateInterval = ok ? interval : 5;
    if (QTimer* timer = module_->postingRules().tiRecalcBalances())
        timer->stop();
    // By this point edits have been posted, so closeDatasets() only cancels whatever is still
    // open.
    closeDatasets();
}

void TTransactionsFrame::finishEditing(Dataset* records)
{
    // A null dataset, or one not editing, has nothing to finish.
    if (!records || !records->isEditing())
        return;
    // An inserted row that discardUntouchedInsert accepts is dropped there; any other edit is
    // posted through the module.
    if (records->state() == RecordSet::State::Insert &&
        module_->postingRules().discardUntouchedInsert(*records, false))
        return;
    module_->post(*records);
}

void TTransactionsFrame::closeDatasets()
{
    if (!module_)
        return;
    // Null or closed datasets are skipped, and a dataset still editing is cancelled before it
    // closes.
    for (Dataset* records : {module_->qTransactions(), module_->qFutureTransactions(), module_->qIncExpFilter(),
                             module_->qCatFilter1(), module_->qCatFilter2(), module_->qCatFilter3(),
                             module_->qRMKFilter(), module_->qAccountGroups()}) {
        if (records && records->isActive()) {
            if (records->isEditing())
                records->cancel();
            records->close();
        }
    }
}

// --- the query ----------------------------------------------------------------------------------

SubtotalChoice TTransactionsFrame::subtotals() const
{
    // The weekly and monthly boxes' current states, as the query builder and the settings take
    // them.
    return {checkBox(QLatin1String(WeeklySubtotals))->isChecked(), checkBox(QLatin1String(MonthlySubtotals))->isChecked()};
}

void TTransactionsFrame::buildRegisterQuery()
{
    if (!module_)
        return;
    const QDate today = QDate::currentDate();
    // Drill-downs read from the earliest date, so an account's rows older than the date window
    // still show.
    if (filter_.drillDown.active || accountDrillDown_)
        filter_.dateFrom = DateWindow::earliest();
    else
        filter_.dateFrom = DateWindow::from(cbDateFrom_->currentIndex(), today);
    // A kept end date is used only if it is valid; otherwise the window ends where
    // DateWindow::thru(today) says.
    filter_.dateThru = keepDateThru_ && dateThru_.isValid() ? dateThru_ : DateWindow::thru(today);

    WaitCursor hourglass;
    QStringList amounts;
    // The amount columns of the chosen account group, which the query reads.
    TallicorGrid::runGuarded([&] { amounts = AccountColumns::shownColumns(accountPairs()); });
    TallicorGrid::runGuarded([&] {
        try {
            RegisterQuery(*module_).build(filter_, subtotals(), amounts);
        } catch (const ColumnFilterError& error) {
            ShowErrorMessage(error.text());
            // The filter that cannot be read is dropped so that the register shows again.
            filter_.columnFilters.remove(FilterColumn::Date);
            const int dateColumn = grTrans_->columnOfField(QStringLiteral("TRDATE"));
            if (dateColumn >= 0)
                grTrans_->setFilterText(dateColumn, QString());
            if (!filter_.nonZeroPrefix.isEmpty() && !RegisterFilter::isAccountPrefix(filter_.nonZeroPrefix))
                filter_.nonZeroPrefix.clear();
            RegisterQuery(*module_).build(filter_, subtotals(), amounts);
        }
    });
    // After every build, the fields are prepared, the toggle mirrors the filter, completions are
    // rearmed, and the count and editability are brought up to date.
    registerColumns_->prepareFields();
    action(QStringLiteral("aToggleFilter"))->setChecked(filter_.toggleShownDown());
    fillFilterCompletions();
    updateRowCount();
    updateEditability();
}

void TTransactionsFrame::fillFilterCompletions()
{
    if (!module_)
        return;
    if (!filterCompletions_) {
        // Created once. The provider pairs each field with the list at the same index in
        // RegisterQuery::filterLists(); a field not in FilterCompletions::fields(), or beyond the
        // lists, gets nullptr.
        filterCompletions_ = new FilterCompletions(grTrans_, [this](const QString& field) -> Dataset* {
            if (!module_)
                return nullptr;
            const QList<Dataset*> lists = RegisterQuery(*module_).filterLists();
            const int index = static_cast<int>(FilterCompletions::fields().indexOf(field));
            return index >= 0 && index < lists.size() ? lists[index] : nullptr;
        });
    }
    filterCompletions_->arm();
}

void TTransactionsFrame::onFilterEdited(int column, const QString& text)
{
    const auto filterColumn = filterColumnOf(grTrans_->fieldName(column));
    if (!filterColumn)
        return;
    // Blank or whitespace-only text removes that column's filter: clearing the Comment cell, or
    // typing only spaces, drops the Comment filter.
    if (text.trimmed().isEmpty())
        filter_.columnFilters.remove(*filterColumn);
    else
        filter_.columnFilters[*filterColumn] = text;
    filter_.filterActive = true;
    TallicorGrid::runGuarded([&] {
        finishEditing(module_->qTransactions());
        buildRegisterQuery();
    });
}

void TTransactionsFrame::onSubtotalsChanged()
{
    if (!module_ || !active_)
        return;
    Dataset* records = module_->qTransactions();
    // An inserted row is cancelled rather than posted; any other edit is posted by finishEditing.
    if (records->state() == RecordSet::State::Insert)
        records->cancel();
    finishEditing(records);
    // A subtotal row may not be there after the change: back to the transaction above it.
    PostingState& state = module_->postingRules().state();
    int row = records->currentRow();
    // Walks up past rows with no TRID in the posting state. From a subtotal at row 7 with a
    // transaction at row 6, it stops at 6, and it never goes above row 0.
    while (row > 0 && state.registerRow.trid == 0) {
        records->moveTo(--row);
    }
    const SubtotalChoice choice = subtotals();
    Settings::instance().showWeekSubtotals = choice.weekly;
    Settings::instance().showMonthSubtotals = choice.monthly;
    buildRegisterQuery();
}

void TTransactionsFrame::onDateWindowChanged(int index)
{
    // Stored even while settingUp_ is set; the rebuild needs both a finished setup and an active
    // section.
    Settings::instance().transactionsFilterDateFrom = index;
    if (!settingUp_ && active_)
        TallicorGrid::runGuarded([&] {
            finishEditing(module_->qTransactions());
            buildRegisterQuery();
        });
}

void TTransactionsFrame::onAccountGroupChanged(int index)
{
    // QComboBox reports -1 when it is emptied, and the group fills during setup; neither changes
    // the stored group.
    if (settingUp_ || index < 0)
        return;
    Settings::instance().accountGroup = index;
    if (active_) {
        rebuildAccountColumns();
        applyBalanceColumns();
    }
}

void TTransactionsFrame::onAutoRecalcToggled(bool on)
{
    if (!settingUp_ && module_)
        TallicorGrid::runGuarded([&] { module_->postingRules().setAutoRecalc(on); });
    // The check box never takes the focus; the focus returns to whichever grid forecastFocused_
    // names.
    focusLastGrid();
}

void TTransactionsFrame::focusLastGrid()
{
    (forecastFocused_ ? grFutureTrans_ : grTrans_)->setFocus();
}

bool TTransactionsFrame::settleBothGrids()
{
    // With no module there is nothing to post, which counts as settled.
    if (!module_)
        return true;
    bool settled = true;
    for (TallicorGrid* grid : {grTrans_, grFutureTrans_}) {
        if (grid->isEditingCell()) {
            if (QWidget* editor = grid->indexWidget(grid->currentIndex())) {
                // commitData and closeEditor are protected slots of QAbstractItemView, so they are
                // called through the meta-object system to store and close an open cell editor.
                QMetaObject::invokeMethod(grid, "commitData", Q_ARG(QWidget*, editor));
                QMetaObject::invokeMethod(grid, "closeEditor", Q_ARG(QWidget*, editor),
                                          Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
            }
        }
        auto* records = qobject_cast<Dataset*>(grid->recordSet());
        TallicorGrid::runGuarded([&] { finishEditing(records); });
        // Becomes false when either grid's dataset is still editing after the post attempt.
        settled = settled && !(records && records->isEditing());
    }
    return settled;
}

void TTransactionsFrame::refreshData()
{
    if (!module_ || !active_)
        return;
    // Both grids are reread keeping their positions; the flag tells the posting rules which one is
    // the forecast.
    TallicorGrid::runGuarded([&] {
        module_->postingRules().refreshKeepingPosition(module_->qTransactions(), false);
        module_->postingRules().refreshKeepingPosition(module_->qFutureTransactions(), true);
    });
}
