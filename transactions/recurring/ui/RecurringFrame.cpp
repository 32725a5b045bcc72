/*
 * Builds the scheduled-transactions section: a top strip with the account-group selector and
 * command buttons, and a stacked body that shows either the ScheduleGrid over a TallicorGrid or a
 * prompt to set up accounts. activate opens the section's lists, binds the grid, fills the groups
 * and rebuilds the account columns, and that rebuild decides which page is shown. deactivate hands
 * the lists back to ScheduledSectionLists::leave. The add, edit, delete and move commands act only
 * while the section is active and the grid page is shown, and they run their data steps inside
 * TallicorGrid::runGuarded.
 */
#include "transactions/recurring/ui/RecurringFrame.h"

#include "reference/sections/ui/SectionColors.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/SectionCommands.h"
#include "shell/ui/framework/WaitCursor.h"
#include "shell/ui/grid/GridCommands.h"
#include "shell/ui/grid/GridDeletion.h"
#include "shell/ui/grid/GridExport.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "transactions/PostingRules.h"
#include "transactions/recurring/ScheduleAccountColumns.h"
#include "transactions/recurring/ui/ScheduleGrid.h"
#include "shell/ui/framework/SetupAccountsPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Page indexes of mainPanel_: the constructor inserts the grid and the prompt at these positions,
// and mainPanelShown compares the current page with GridPage.
constexpr int GridPage = 0;
constexpr int PromptPage = 1;

} // namespace

std::function<void()>& TRecurringFrame::accountGroupChangedHook()
{
    // One hook for the whole process, created on first use and empty until other code assigns it;
    // onAccountGroupChosen calls it only when it holds a target.
    static std::function<void()> hook;
    return hook;
}

TRecurringFrame::TRecurringFrame(QWidget* parent) : TChildFrame(FrameId, parent)
{
    createActions();
    lAccountGroups_ = new QLabel(tr("Account Group:"), topStrip());
    cbAccountGroups_ = new QComboBox(topStrip());
    cbAccountGroups_->setObjectName(QStringLiteral("cbAccountGroups"));
    // NoFocus keeps the selector from taking keyboard focus, so choosing a group with the mouse
    // leaves the focus on the grid.
    cbAccountGroups_->setFocusPolicy(Qt::NoFocus);
    cbAccountGroups_->setMinimumContentsLength(14);
    commandLayout()->addWidget(lAccountGroups_);
    commandLayout()->addWidget(cbAccountGroups_);
    for (QAction* action : {aNewTransaction_, aEditTransaction_, aDeleteTransaction_, aMoveUp_, aMoveDown_})
        addCommandButton(action);
    // QComboBox::activated fires only for a user's choice, so refilling the list in
    // fillAccountGroups neither stores a group nor rebuilds the columns.
    connect(cbAccountGroups_, &QComboBox::activated, this, &TRecurringFrame::onAccountGroupChosen);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(4, 4, 4, 4);
    auto* header = new QLabel(tr("Scheduled Transactions (Monthly, Bi-weekly, Weekly, etc.):"), body());
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header);

    mainPanel_ = new QStackedWidget(body());
    auto* grid = new TallicorGrid(mainPanel_);
    schedule_ = new ScheduleGrid(grid);
    grid->setDeleteCommand(aDeleteTransaction_);
    grid->setProtectedFields({QStringLiteral("TRST"), QStringLiteral("TRTYPEID"), QStringLiteral("TRCAT1")});
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, &TRecurringFrame::showContextMenu);
    connect(grid, &TallicorGrid::mouseReleased, this, &TRecurringFrame::onMouseReleased);
    prompt_ = new SetupAccountsPrompt(mainPanel_);
    mainPanel_->insertWidget(GridPage, grid);
    mainPanel_->insertWidget(PromptPage, prompt_);
    layout->addWidget(mainPanel_, 1);
}

TallicorGrid* TRecurringFrame::grid() const
{
    return schedule_->grid();
}

bool TRecurringFrame::mainPanelShown() const
{
    return mainPanel_->currentIndex() == GridPage;
}

void TRecurringFrame::createActions()
{
    // aMoveUp_ is made with 1 as its fifth argument and every other command with 0.
    aNewTransaction_ = MakeSectionCommand(this, QStringLiteral("aNewTransaction"), tr("Add Scheduled Transaction"),
                                          QKeySequence(Qt::CTRL | Qt::Key_N), 0, QStyle::SP_FileDialogNewFolder);
    aEditTransaction_ = MakeSectionCommand(this, QStringLiteral("aEditTransaction"), tr("Edit Scheduled Transaction"),
                                           QKeySequence(), 0, QStyle::SP_FileDialogDetailedView);
    aDeleteTransaction_ = MakeSectionCommand(this, QStringLiteral("aDeleteTransaction"),
                                             tr("Delete Scheduled Transaction"), QKeySequence(Qt::CTRL | Qt::Key_D), 0,
                                             QStyle::SP_TrashIcon);
    aMoveUp_ = MakeSectionCommand(this, QStringLiteral("aMoveUp"), tr("Move Scheduled Transaction Up"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Up), 1, QStyle::SP_ArrowUp);
    aMoveDown_ = MakeSectionCommand(this, QStringLiteral("aMoveDown"), tr("Move Scheduled Transaction Down"),
                                    QKeySequence(Qt::CTRL | Qt::Key_Down), 0, QStyle::SP_ArrowDown);
    aCopy_ = MakeSectionCommand(this, QStringLiteral("aCopy"), tr("Copy"), QKeySequence(), 0, QStyle::SP_FileIcon);
    aPaste_ = MakeSectionCommand(this, QStringLiteral("aPaste"), tr("Paste"), QKeySequence(), 0,
                                 QStyle::SP_DialogOpenButton);
    aSelectAll_ = MakeSectionCommand(this, QStringLiteral("aSelectAll"), tr("Select All"), QKeySequence(), 0,
                                     QStyle::SP_DialogYesButton);
    aExport_ = MakeSectionCommand(this, QStringLiteral("aExport"), tr("Save As"), QKeySequence(), 0,
                                  QStyle::SP_DialogSaveButton);

    connect(aNewTransaction_, &QAction::triggered, this, [this] { addDefinition(); });
    connect(aEditTransaction_, &QAction::triggered, this, [this] { editDefinition(); });
    connect(aDeleteTransaction_, &QAction::triggered, this, [this] { deleteDefinitions(); });
    // The direction comes from each action's data, not from which action fired: moveDefinition
    // gets true only when that data is 1.
    connect(aMoveUp_, &QAction::triggered, this, [this] { moveDefinition(aMoveUp_->data().toInt() == 1); });
    connect(aMoveDown_, &QAction::triggered, this, [this] { moveDefinition(aMoveDown_->data().toInt() == 1); });
    // Copy is the only grid command here that runs inside runGuarded; paste, select-all and export
    // call their helpers directly.
    connect(aCopy_, &QAction::triggered, this, [this] { TallicorGrid::runGuarded([this] { CopyFromGrid(grid()); }); });
    connect(aPaste_, &QAction::triggered, this, [this] { PasteIntoGrid(grid()); });
    connect(aSelectAll_, &QAction::triggered, this, [this] { SelectAllInGrid(grid()); });
    connect(aExport_, &QAction::triggered, this, [this] { ExportGridWithDialog(grid()); });
}

void TRecurringFrame::showContextMenu(const QPoint& position)
{
    QMenu menu(this);
    menu.addActions({aNewTransaction_, aEditTransaction_, aDeleteTransaction_});
    menu.addSeparator();
    menu.addActions({aCopy_, aPaste_, aSelectAll_, aExport_});
    menu.addSeparator();
    menu.addActions({aMoveUp_, aMoveDown_});
    // For a scroll area the requested position is in viewport coordinates, so it is mapped to
    // global coordinates from the viewport.
    menu.exec(grid()->viewport()->mapToGlobal(position));
}

// --- showing and leaving ----------------------------------------------------------------------

void TRecurringFrame::activate()
{
    // The order matters. lists_.open() provides the definitions that schedule_->bind() attaches
    // to, applyFormats needs the bound dataset, and rebuildAccountColumns sets hasAccounts_ before
    // the page is chosen below.
    TChildFrame::activate();
    bindEditMenu();
    lists_.open();
    schedule_->bind();
    schedule_->applyFormats();
    fillAccountGroups();
    // Accounts may have been renamed, regrouped or moved anywhere since the last showing (not all
    // of it is announced): the titles and shown pairs are read again each time; widths stay.
    rebuildAccountColumns();
    active_ = true;
    // Without accounts there are no amount columns to fill, so the prompt replaces the grid. When
    // the data module is not open, rebuildAccountColumns returns early and hasAccounts_ keeps its
    // value from the last showing.
    mainPanel_->setCurrentIndex(hasAccounts_ ? GridPage : PromptPage);
    if (hasAccounts_)
        grid()->setFocus();
    else
        prompt_->start();
}

void TRecurringFrame::deactivate()
{
    TChildFrame::deactivate();
    // From here on active_ is false, so the commands and the mouse handler ignore the grid while
    // and after the lists are left.
    active_ = false;
    prompt_->stop();
    // leave stores or drops a pending edit, closes the lists and regenerates the forecast; like
    // the other data steps of this section, it runs inside runGuarded.
    TallicorGrid::runGuarded([this] { lists_.leave(); });
}

void TRecurringFrame::bindEditMenu()
{
    BindRecordListMenus({aNewTransaction_, aEditTransaction_, aDeleteTransaction_, aMoveUp_, aMoveDown_});
}

void TRecurringFrame::applyLayout()
{
    const Settings& settings = Settings::instance();
    // Demo mode shows the group selector whatever the setting says and paints the grid base white
    // instead of the configured background.
    const bool demo = ProcessState::instance().demoMode;
    schedule_->setNewBudgetNamesAllowed(settings.allowNewBudgetCategories);
    schedule_->applyCustomColumns(demo);
    const bool groups = demo || settings.accountGroups;
    lAccountGroups_->setVisible(groups);
    cbAccountGroups_->setVisible(groups);
    QPalette palette = grid()->palette();
    palette.setColor(QPalette::Base, demo ? QColor(Qt::white) : colorFromSetting(settings.backgroundColor));
    grid()->setPalette(palette);
    grid()->setFooterColor(colorFromSetting(settings.gridTotalsColor));
}

void TRecurringFrame::fillAccountGroups()
{
    Tdm* module = dm();
    Dataset* groups = module ? module->qAccountGroups() : nullptr;
    // When the group list is not open nothing changes, and the combo keeps its earlier items.
    if (!groups || !groups->isActive())
        return;
    // The combo's signals stay blocked while it is cleared and refilled.
    const QSignalBlocker block(cbAccountGroups_);
    cbAccountGroups_->clear();
    const int name = groups->fieldIndex(QStringLiteral("TIDSC30"));
    for (int row = 0; row < groups->rowCount(); ++row)
        cbAccountGroups_->addItem(groups->valueAt(row, name).toString());
    const int remembered = Settings::instance().accountGroup;
    // A remembered index outside the list falls back to the first group: with three groups, a
    // stored 5 or -1 selects index 0.
    cbAccountGroups_->setCurrentIndex(remembered >= 0 && remembered < cbAccountGroups_->count() ? remembered : 0);
}

void TRecurringFrame::rebuildAccountColumns()
{
    Tdm* module = dm();
    if (!module || !module->isOpen())
        return;
    const ScheduleAccountColumns::AccountsByKind accounts = ScheduleAccountColumns::read(*module);
    // hasAccounts_ becomes true as soon as any kind has an account; for example, kinds holding 0,
    // 0 and 2 accounts give true.
    hasAccounts_ = false;
    for (const auto& ofKind : accounts)
        hasAccounts_ = hasAccounts_ || !ofKind.isEmpty();
    const Settings& settings = Settings::instance();
    const bool groupsInUse = settings.accountGroups || ProcessState::instance().demoMode;
    // plan decides which pairs are shown, using the chosen group when groups are in use. The grid
    // then retitles and hides columns, and amount widths set earlier stay.
    schedule_->rebuildAccountColumns(ScheduleAccountColumns::plan(accounts, groupsInUse, settings.accountGroup));
}

void TRecurringFrame::onAccountGroupChosen(int index)
{
    // A negative index is ignored, so the stored group always points into the list.
    if (index < 0)
        return;
    // The choice is stored in Settings before the rebuild, because rebuildAccountColumns reads the
    // group from there.
    Settings::instance().accountGroup = index;
    TallicorGrid::runGuarded([this] { rebuildAccountColumns(); });
    // The hook is called only when assigned, since calling an empty std::function throws
    // std::bad_function_call.
    if (accountGroupChangedHook())
        accountGroupChangedHook()();
}

// --- commands ---------------------------------------------------------------------------------

void TRecurringFrame::addDefinition()
{
    Dataset* rows = schedule_->definitions();
    // Nothing happens while the section is inactive, while the prompt is shown or while the
    // definitions are not open.
    if (!active_ || !mainPanelShown() || !rows || !rows->isActive())
        return;
    TallicorGrid::runGuarded([&] {
        // Focus returns to the grid so that typing goes into the new row.
        rows->insert();
        grid()->setFocus();
    });
}

void TRecurringFrame::editDefinition()
{
    Dataset* rows = schedule_->definitions();
    if (!active_ || !mainPanelShown() || !rows || !rows->isActive())
        return;
    TallicorGrid::runGuarded([&] { rows->edit(); });
}

void TRecurringFrame::deleteDefinitions()
{
    ProcessState& marks = ProcessState::instance();
    Dataset* rows = schedule_->definitions();
    // The shift-selection mark is cleared on every way out, so a pending shift selection never
    // carries over to a later deletion.
    if (!active_ || !mainPanelShown() || !rows || !rows->isActive() || rows->isEmpty()) {
        marks.ShiftSelectPending = false;
        return;
    }
    // When RowsOfSelection returns no value, no rows could be taken from the selection, and the
    // user is asked to select rows first.
    SelectRowsToDelete(grid(), rows->currentRow(), marks.ShiftSelectPending);
    marks.ShiftSelectPending = false;
    const std::optional<QList<int>> selected = RowsOfSelection(*grid(), rows->currentRow());
    if (!selected) {
        ShowWarningMessage(QLatin1String(SectionCommandTexts::SelectRowsToDelete));
        return;
    }
    // Deletion stops when the confirmation is declined or when DropRowInEdit returns true.
    if (!ConfirmDeletion(QLatin1String(DeleteQuestions::SelectedRecords)) || DropRowInEdit(*rows))
        return;
    grid()->clearGridSelection();
    TallicorGrid::runGuarded([&] {
        WaitCursor hourglass;
        // The selected row numbers are removed through the posting rules, under a wait cursor.
        dm()->postingRules().deleteTransactionRows(*rows, *selected);
    });
}

void TRecurringFrame::moveDefinition(bool up)
{
    if (!active_ || !mainPanelShown())
        return;
    // result starts as Nothing, so when the guarded move does not complete, neither the selection
    // nor any message changes.
    ScheduledSectionLists::MoveResult result = ScheduledSectionLists::MoveResult::Nothing;
    TallicorGrid::runGuarded([&] {
        WaitCursor hourglass;
        result = lists_.move(up);
    });
    if (result == ScheduledSectionLists::MoveResult::Moved) {
        Dataset* rows = schedule_->definitions();
        grid()->clearGridSelection();
        // After a move the dataset's cursor is on the moved definition, so selecting the current
        // row marks that definition in its new place.
        grid()->selectRows({rows->currentRow()});
    } else if (result == ScheduledSectionLists::MoveResult::NotMoved) {
        // NotMoved means the neighbour has another start date; the list stays sorted by date, and
        // the message says so.
        ShowInformationMessage(ScheduledSectionLists::SortedByDateMessage);
    }
}

void TRecurringFrame::onMouseReleased()
{
    Dataset* rows = schedule_->definitions();
    if (!active_ || !rows || !rows->isActive() || rows->isEditing())
        return;
    // A click into an empty list (the first row without a type) begins a new definition.
    if (rows->isEmpty() || (rows->currentRow() == 0 && rows->isNull(QStringLiteral("TRTYPEID"))))
        addDefinition();
}
