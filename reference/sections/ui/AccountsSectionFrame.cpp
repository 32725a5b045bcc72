/*
 * Builds the frame shared by the account sections: five commands wired to add, edit, delete and
 * move accounts, and a bottom strip whose read-only total box sits under the current-balance
 * column of the first pane. Panes join through addPane; their totalChanged signal refreshes the
 * grand total, which the subclass's combineTotals computes. activate binds each pane to its data
 * module list before the lists are opened and formatted, and deactivate leaves them. An edit in
 * progress is posted when the focus moves from a grid to another control of the same window.
 * Deleting removes all chosen accounts in one database transaction, followed by one balance
 * recalculation.
 */
#include "reference/sections/ui/AccountsSectionFrame.h"

#include "reference/sections/ui/AccountsGridPane.h"
#include "reference/sections/ui/SectionColors.h"
#include "shell/FlagScope.h"
#include "shell/NumberFormats.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/SectionCommands.h"
#include "shell/ui/framework/WaitCursor.h"
#include "shell/ui/grid/GridCommands.h"
#include "shell/ui/grid/GridDeletion.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbError.h"
#include "store/db/DbTransaction.h"
#include "transactions/PostingRules.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

const QString AccountsSectionFrame::DeleteWarning = QStringLiteral(
    "You are going to delete selected account(s) and ALL transactions recorded on this account(s).\r\n"
    "This action cannot be undone.\r\n"
    "Consider using Account Groups instead in order to hide inactive accounts.\r\n"
    "(Menu File -> Options -> Accounts -> Show Account Groups)\r\n"
    "If you proceed - All transactions for selected account(s) will be deleted.\r\n"
    "Are you sure you want to continue?");

namespace {

// Field name of the current-balance column, under which alignTotalBox places the total box.
const QString TRBAL = QStringLiteral("TRBAL");

// Walks up the parent chain, so a cell editor inside a grid's viewport counts as inside the grid;
// a widget counts as inside itself, and a null widget is inside nothing.
bool isInside(const QWidget* widget, const QWidget* container)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == container)
            return true;
    }
    return false;
}

// Clears ShiftSelectPending however the delete command ends.
class ShiftSelectDone
{
public:
    ShiftSelectDone() = default;
    // The destructor runs on every return and on an exception, so the pending shift-select mark
    // never outlives one delete command.
    ~ShiftSelectDone() { ProcessState::instance().ShiftSelectPending = false; }
    ShiftSelectDone(const ShiftSelectDone&) = delete;
    ShiftSelectDone& operator=(const ShiftSelectDone&) = delete;
};

// Ends a cell edit of a grid by storing what was typed into the row.
void commitCellEditor(TallicorGrid* grid)
{
    if (!grid->isEditingCell())
        return;
    if (QWidget* editor = grid->indexWidget(grid->currentIndex())) {
        // commitData and closeEditor are protected slots of the item view, hence the meta-object
        // calls; commitData goes first so the typed text reaches the model before the editor
        // closes.
        QMetaObject::invokeMethod(grid, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(grid, "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

} // namespace

AccountsSectionFrame::AccountsSectionFrame(int frameId, QList<AccountKind> kinds, QWidget* parent)
    : TChildFrame(frameId, parent), lists_(std::move(kinds))
{
    createActions();
    // The buttons appear in this order; the actions must already exist, so createActions runs
    // first.
    for (QAction* action : {aNewAccount_, aEditAccount_, aDeleteAccount_, aMoveUp_, aMoveDown_})
        addCommandButton(action);

    totalArea_ = new QWidget(bottomStrip());
    totalArea_->setObjectName(QStringLiteral("pTotals"));
    bottomLayout()->addWidget(totalArea_, 1);
    totalLabel_ = new QLabel(tr("Total Balance:"), totalArea_);
    totalLabel_->setObjectName(QStringLiteral("lTotalBalance"));
    totalBox_ = new QLineEdit(totalArea_);
    totalBox_->setObjectName(QStringLiteral("eTotalBalance"));
    totalBox_->setReadOnly(true);
    totalBox_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalBox_->setFocusPolicy(Qt::NoFocus);

    // Watches focus across the whole application so postWhenLeft can post an edit when the focus
    // leaves a grid.
    connect(qApp, &QApplication::focusChanged, this, &AccountsSectionFrame::postWhenLeft);
}

void AccountsSectionFrame::createActions()
{
    aNewAccount_ = MakeSectionCommand(this, QStringLiteral("aNewAccount"), tr("Add Account"),
                                      QKeySequence(Qt::CTRL | Qt::Key_N), 1, QStyle::SP_FileDialogNewFolder);
    aEditAccount_ = MakeSectionCommand(this, QStringLiteral("aEditAccount"), tr("Edit Account"), QKeySequence(), 0,
                                       QStyle::SP_FileDialogDetailedView);
    aDeleteAccount_ = MakeSectionCommand(this, QStringLiteral("aDeleteAccount"), tr("Delete Account"),
                                         QKeySequence(Qt::CTRL | Qt::Key_D), 0, QStyle::SP_TrashIcon);
    aMoveUp_ = MakeSectionCommand(this, QStringLiteral("aMoveUp"), tr("Move Account Up"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Up), 1, QStyle::SP_ArrowUp);
    aMoveDown_ = MakeSectionCommand(this, QStringLiteral("aMoveDown"), tr("Move Account Down"),
                                    QKeySequence(Qt::CTRL | Qt::Key_Down), 0, QStyle::SP_ArrowDown);
    connect(aNewAccount_, &QAction::triggered, this, [this] { addAccount(); });
    connect(aEditAccount_, &QAction::triggered, this, [this] { editAccount(); });
    connect(aDeleteAccount_, &QAction::triggered, this, [this] { deleteAccounts(); });
    // Each move action passes whether its own data holds 1 as the direction given to moveAccount.
    connect(aMoveUp_, &QAction::triggered, this, [this] { moveAccount(aMoveUp_->data().toInt() == 1); });
    connect(aMoveDown_, &QAction::triggered, this, [this] { moveAccount(aMoveDown_->data().toInt() == 1); });
}

void AccountsSectionFrame::addPane(AccountsGridPane* pane)
{
    // The order of panes_ matters: the first pane gets the focus on activate, anchors the total
    // box, stands in for delete when no grid has the focus, and Ctrl+Tab steps through panes in
    // this order.
    panes_.append(pane);
    TallicorGrid* grid = pane->grid();
    grid->setDeleteCommand(aDeleteAccount_);
    grid->setProtectedFields({QStringLiteral("ACNAME"), QStringLiteral("ACCURR")});
    // The frame filters the grid's events to show the row count on focus-in and to handle
    // Ctrl+Tab.
    grid->installEventFilter(this);
    connect(pane, &AccountsGridPane::totalChanged, this, [this] {
        updateTotals();
        // Deferred through the event loop so the box is placed after the current event has been
        // handled.
        QTimer::singleShot(0, this, &AccountsSectionFrame::alignTotalBox);
    });
    connect(pane, &AccountsGridPane::emptyListClicked, this, [this](AccountsGridPane* clicked) { addAccount(clicked); });
    connect(pane, &AccountsGridPane::gridPressed, this, [this](AccountsGridPane* pressed) {
        // Only subclasses that switch between grids clear the other grids' selections on a press.
        if (!switchesBetweenGrids())
            return;
        for (AccountsGridPane* other : panes_) {
            if (other != pressed)
                other->grid()->clearGridSelection();
        }
    });
    // The total box follows width changes of any grid's columns.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, &AccountsSectionFrame::alignTotalBox);
}

AccountsGridPane* AccountsSectionFrame::focusedPane() const
{
    // Null when the focus is in no pane's grid.
    TallicorGrid* focused = FocusedGrid();
    for (AccountsGridPane* pane : panes_) {
        if (pane->grid() == focused)
            return pane;
    }
    return nullptr;
}

// --- showing and leaving ----------------------------------------------------------------------

void AccountsSectionFrame::activate()
{
    // Order matters: panes bind to the module's lists before the lists are opened, formats are
    // applied after, and active_ is set before applyLayout so focus changes may post edits from
    // then on.
    TChildFrame::activate();
    bindEditMenu();
    for (AccountsGridPane* pane : panes_)
        pane->bind();
    lists_.open();
    for (AccountsGridPane* pane : panes_)
        pane->applyFormats();
    active_ = true;
    applyLayout();
    updateTotals();
    if (!panes_.isEmpty())
        panes_.first()->grid()->setFocus();
}

void AccountsSectionFrame::deactivate()
{
    TChildFrame::deactivate();
    active_ = false;
    AccountsSectionLists::balanceArmed() = false;
    // active_ is cleared before leaving, so focus changes during the leave post nothing.
    TallicorGrid::runGuarded([this] { lists_.leave(); });
}

void AccountsSectionFrame::bindEditMenu()
{
    BindRecordListMenus({aNewAccount_, aEditAccount_, aDeleteAccount_, aMoveUp_, aMoveDown_, false});
}

void AccountsSectionFrame::applyLayout()
{
    const Settings& settings = Settings::instance();
    const bool demo = ProcessState::instance().demoMode;
    Tdm* module = dm();
    // Binding and group titles need an open data module; visibility, colours and the box's place
    // are applied either way.
    if (module && module->isOpen()) {
        for (AccountsGridPane* pane : panes_)
            pane->bind();
        int generation = 0;
        const QStringList titles = AccountsSectionLists::groupColumnTitles(&generation);
        // Titles are pushed only when their generation differs from the one last applied; the
        // member starts at -1, so e.g. generation 0 on the first call is applied, and a repeat of
        // 0 is skipped.
        if (generation != groupTitlesGeneration_) {
            for (AccountsGridPane* pane : panes_)
                pane->setGroupTitles(titles);
            groupTitlesGeneration_ = generation;
        }
    }
    // Demo mode forces a white background and shows the group columns regardless of the setting.
    const QColor background = demo ? QColor(Qt::white) : colorFromSetting(settings.backgroundColor);
    for (AccountsGridPane* pane : panes_) {
        pane->setGroupColumnsVisible(demo || settings.accountGroups);
        pane->setMobileColumnVisible(!settings.syncEmail.isEmpty());
        // Credit panes take the expenses colour for their footer, all other kinds the grid totals
        // colour.
        const int footer = pane->kind() == AccountKind::Credit ? settings.expensesColor : settings.gridTotalsColor;
        pane->setColors(background, colorFromSetting(footer));
    }
    alignTotalBox();
}

// --- commands ---------------------------------------------------------------------------------

void AccountsSectionFrame::addAccount(AccountsGridPane* pane)
{
    // A named pane, as from a click into an empty list, wins over paneForAdd; without an active
    // list nothing happens.
    AccountsGridPane* target = pane ? pane : paneForAdd();
    Dataset* accounts = target ? target->list() : nullptr;
    if (!accounts || !accounts->isActive())
        return;
    TallicorGrid::runGuarded([&] {
        accounts->insert();
        TallicorGrid* grid = target->grid();
        grid->setFocus();
        // The current cell moves to the name column of the new row without changing the selection;
        // skipped when that column, the current row or a selection model is missing.
        const int name = target->columnOf(QStringLiteral("ACNAME"));
        if (name >= 0 && accounts->currentRow() >= 0 && grid->selectionModel())
            grid->selectionModel()->setCurrentIndex(grid->model()->index(accounts->currentRow(), name),
                                                    QItemSelectionModel::NoUpdate);
    });
}

void AccountsSectionFrame::editAccount()
{
    AccountsGridPane* pane = focusedPane();
    Dataset* accounts = pane ? pane->list() : nullptr;
    if (!accounts || !accounts->isActive())
        return;
    TallicorGrid::runGuarded([&] { accounts->edit(); });
}

void AccountsSectionFrame::deleteAccounts()
{
    // Declared first so the mark is cleared on every exit path below.
    ShiftSelectDone shiftSelectDone;
    AccountsGridPane* pane = focusedPane();
    // With no grid focused, the first pane is used and given the focus.
    if (!pane && !panes_.isEmpty()) {
        pane = panes_.first();
        pane->grid()->setFocus();
    }
    Dataset* accounts = pane ? pane->list() : nullptr;
    if (!accounts || !accounts->isActive() || accounts->isEmpty())
        return;
    TallicorGrid* grid = pane->grid();
    // The current account's key, or 0 with no current row, is kept to return to it after the
    // deletion.
    const QVariant acid = accounts->currentRow() >= 0 ? accounts->value(QStringLiteral("ACID")) : QVariant(0);

    SelectRowsToDelete(grid, accounts->currentRow(), ProcessState::instance().ShiftSelectPending);
    const std::optional<QList<int>> rows = RowsOfSelection(*grid, accounts->currentRow());
    // An empty result means no row could be chosen, so only a warning is shown.
    if (!rows) {
        ShowWarningMessage(QLatin1String(SectionCommandTexts::SelectRowsToDelete));
        return;
    }

    // The accounts' own warning, whatever the delete confirmation setting says; it takes the
    // accounts' transactions with them, so only an explicit Yes goes on.
    if (!AskConfirmation(DeleteWarning, DefaultAnswer::No) || DropRowInEdit(*accounts))
        return;

    // repaint paints at once, so the grids are redrawn after the dialog closes and before the long
    // deletion under the wait cursor.
    WaitCursor hourglass;
    for (AccountsGridPane* each : panes_)
        each->grid()->viewport()->repaint();
    // Checked again after the confirmation dialog.
    if (!grid->isEditable() || !grid->hasRows())
        return;
    // Keys are collected before any removal because row numbers shift: with rows 2 and 5 chosen,
    // removing row 2 turns old row 5 into row 4, while locating by ACID still finds it.
    // Out-of-range rows are skipped.
    QList<QVariant> keys;
    const int key = accounts->fieldIndex(QStringLiteral("ACID"));
    for (int row : *rows) {
        if (row >= 0 && row < accounts->rowCount())
            keys << accounts->valueAt(row, key);
    }
    grid->clearGridSelection();
    TallicorGrid::runGuarded([&] {
        // The register and the scheduled list rebuild their account columns (the account
        // records announce the change); the statement import re-reads its accounts.
        ProcessState& marks = ProcessState::instance();
        marks.StatementStale = true;
        {
            // One recalculation after the last account, not one per account; all the accounts
            // in one database transaction, or none of them.
            FlagScope bulk(marks.BulkOperation);
            // Auto-commit is switched off so every removal joins one write transaction, and the
            // old setting is restored on both the success and the failure path.
            const bool autoCommit = accounts->autoCommit();
            accounts->setAutoCommit(false);
            try {
                for (const QVariant& each : keys) {
                    // A key that can no longer be located is skipped.
                    if (accounts->locate({QStringLiteral("ACID")}, {each}))
                        dm()->remove(*accounts);
                }
                accounts->writeTransaction().commit();
            } catch (...) {
                // A failing rollback is swallowed so the rethrow below reports the first error.
                try {
                    accounts->writeTransaction().rollback();
                } catch (const DbError&) {
                    // the first error is the one to report
                }
                accounts->setAutoCommit(autoCommit);
                // The list re-reads the database so it shows the rolled-back state.
                accounts->refresh();
                throw;
            }
            accounts->setAutoCommit(autoCommit);
        }
        // Runs after the bulk flag's scope has ended, and only with automatic recalculation on.
        if (marks.AutoRecalc)
            dm()->postingRules().recalculateBalancesNow();
        accounts->refresh();
        accounts->locate({QStringLiteral("ACID")}, {acid});
    });
}

void AccountsSectionFrame::moveAccount(bool up)
{
    AccountsGridPane* pane = focusedPane();
    Dataset* accounts = pane ? pane->list() : nullptr;
    if (!accounts || !accounts->isActive() || accounts->isEmpty())
        return;
    TallicorGrid::runGuarded([&] {
        for (AccountsGridPane* each : panes_) {
            // Every pane's open cell edit is committed and its row posted before the order
            // changes.
            commitCellEditor(each->grid());
            if (each->list() && each->list()->isEditing())
                dm()->post(*each->list());
        }
        WaitCursor hourglass;
        // Only when the move reports a non-zero result is the selection reset to the current row,
        // which follows the moved account.
        if (lists_.move(pane->kind(), up) != 0) {
            TallicorGrid* grid = pane->grid();
            grid->clearGridSelection();
            grid->selectRows({accounts->currentRow()});
        }
    });
}

// --- totals and status ------------------------------------------------------------------------

QString AccountsSectionFrame::grandTotalText() const
{
    return totalBox_->text();
}

void AccountsSectionFrame::updateTotals()
{
    grandTotal_ = combineTotals();
    // The box shows the combined total in the amount format; grandTotalText reads this text back.
    totalBox_->setText(NumberFormats::formatAmount(grandTotal_));
}

void AccountsSectionFrame::alignTotalBox()
{
    if (panes_.isEmpty())
        return;
    const int boxHeight = totalBox_->sizeHint().height();
    // Centres the box vertically; when the area is shorter than the box, top stays 0.
    const int top = std::max(0, (totalArea_->height() - boxHeight) / 2);
    totalLabel_->adjustSize();
    AccountsGridPane* upper = panes_.first();
    TallicorGrid* grid = upper->grid();
    const int column = upper->columnOf(TRBAL);
    // Fallback when the balance column is missing or hidden: the box 8 px right of the label, 120
    // px wide.
    int left = totalLabel_->width() + 8;
    int width = 120;
    if (column >= 0 && !grid->isColumnHidden(column)) {
        const QHeaderView* header = grid->horizontalHeader();
        // The column's left edge is mapped from the viewport through the frame into the total
        // area; the max keeps the box clear of the label. E.g. a 90 px label with the column at x
        // 300, 100 px wide, gives a box from 300 to 403.
        const QPoint origin = grid->viewport()->mapTo(this, QPoint(header->sectionViewportPosition(column), 0));
        left = std::max(left, totalArea_->mapFrom(this, origin).x());
        width = header->sectionSize(column) + 3;
    }
    totalBox_->setGeometry(left, top, width, boxHeight);
    // The label sits 4 px left of the box, centred on its height.
    totalLabel_->move(left - totalLabel_->width() - 4, top + (boxHeight - totalLabel_->height()) / 2);
}

void AccountsSectionFrame::showCount(AccountsGridPane* pane)
{
    ShellHost* host = ShellHost::instance();
    if (!host)
        return;
    Dataset* accounts = pane ? pane->list() : nullptr;
    // Status slot 1 shows the list's row count, or is cleared without an active list.
    host->setStatusText(1, accounts && accounts->isActive() ? QStringLiteral("Count: %1").arg(accounts->rowCount())
                                                            : QString());
}

void AccountsSectionFrame::postWhenLeft(QWidget* old, QWidget* now)
{
    // Nothing is posted while the section is inactive or when either widget is null.
    if (!active_ || !old || !now)
        return;
    for (AccountsGridPane* pane : panes_) {
        TallicorGrid* grid = pane->grid();
        // Only a move to another control of the same window leaves the grid; a message box or
        // a drop-down list does not.
        if (!isInside(old, grid) || isInside(now, grid) || now->window() != grid->window())
            continue;
        Dataset* accounts = pane->list();
        if (accounts && accounts->isActive() && accounts->isEditing())
            TallicorGrid::runGuarded([&] { dm()->post(*accounts); });
        // The focused pane may be null once the focus is outside all grids, which clears the
        // count.
        showCount(focusedPane());
    }
}

bool AccountsSectionFrame::eventFilter(QObject* watched, QEvent* event)
{
    for (AccountsGridPane* pane : panes_) {
        if (watched != pane->grid())
            continue;
        if (event->type() == QEvent::FocusIn) {
            showCount(pane);
        } else if (event->type() == QEvent::KeyPress && switchesBetweenGrids()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only Ctrl alone counts; the focus goes to the next visible pane in panes_ order,
            // wrapping: with three panes and the press in the last, panes 0 then 1 are tried. The
            // key is consumed even when no other pane is visible.
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
                const int index = static_cast<int>(panes_.indexOf(pane));
                for (int step = 1; step < panes_.size(); ++step) {
                    AccountsGridPane* next = panes_[(index + step) % panes_.size()];
                    if (next->isVisible()) {
                        next->grid()->setFocus(Qt::TabFocusReason);
                        break;
                    }
                }
                return true;
            }
        }
    }
    // All other events, including those of watched objects that are not pane grids, go to the base
    // class.
    return TChildFrame::eventFilter(watched, event);
}

void AccountsSectionFrame::resizeEvent(QResizeEvent* event)
{
    TChildFrame::resizeEvent(event);
    alignTotalBox();
}

void AccountsSectionFrame::showEvent(QShowEvent* event)
{
    TChildFrame::showEvent(event);
    // Deferred because the final geometry is known only after the show event has been handled.
    QTimer::singleShot(0, this, &AccountsSectionFrame::alignTotalBox);
}
