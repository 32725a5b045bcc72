/*
 * Builds the Monthly Budget frame from four list panels. Each panel holds a grid bound to one list
 * of the budget template. The panels sit in splitters: income and expense on the left, investments
 * and savings on the right. A bottom strip holds the two read-only savings boxes. activate() opens
 * the template, binds a new model for each open list, shows the right-hand panels according to
 * what is in use and refreshes the totals; deactivate() drops the models and leaves the template.
 * The commands and the event filter act on the list of the focused or last-focused grid, and only
 * while active_ is set.
 */
#include "budget/ui/BudgetTemplateFrame.h"

#include "budget/ui/BudgetListModel.h"
#include "shell/NumberFormats.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/SectionCommands.h"
#include "shell/ui/framework/WaitCursor.h"
#include "shell/ui/grid/GridCommands.h"
#include "shell/ui/grid/GridDeletion.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"

#include <QAction>
#include <algorithm>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSpacerItem>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

using K = BudgetList::Kind;
// Kinds[i] must be the kind whose enum value is i: grids_, panels_ and the grid names are indexed
// by indexOf(kind), while focusedList, focusNextList and eventFilter go from an index back to a
// kind through this array.
constexpr K Kinds[] = {K::Income, K::Expense, K::Savings, K::Investments};

// The enum value doubles as the slot in grids_ and panels_.
int indexOf(K kind)
{
    return static_cast<int>(kind);
}

} // namespace

TBudgetTemplateFrame::TBudgetTemplateFrame(QWidget* parent) : TChildFrame(FrameId, parent)
{
    setObjectName(QStringLiteral("BudgetTemplateFrame"));
    // The actions must exist before the panels are built, because makeListPanel hands
    // aDeleteBudget_ to each grid.
    createActions();
    for (QAction* action : {aNewBudget_, aEditBudget_, aDeleteBudget_, aMoveUp_, aMoveDown_})
        addCommandButton(action);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(4, 4, 4, 4);
    outer_ = new QSplitter(Qt::Horizontal, body());
    outer_->setObjectName(QStringLiteral("spOuter"));
    auto* left = new QSplitter(Qt::Vertical, outer_);
    // Income goes in first, so it is index 0 of the left splitter and gets stretch 1 against the
    // expense list's 2.
    left->addWidget(makeListPanel(K::Income, tr("Income Budget:"), tr("Regular income which is available to be spent")));
    left->addWidget(makeListPanel(K::Expense, tr("Expense Budget:"), tr("Expenses anticipated in a month")));
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 2);
    rightPanel_ = new QWidget(outer_);
    rightPanel_->setObjectName(QStringLiteral("pnRight"));
    auto* rightLayout = new QVBoxLayout(rightPanel_);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    inner_ = new QSplitter(Qt::Vertical, rightPanel_);
    inner_->setObjectName(QStringLiteral("spInner"));
    // The inner splitter holds investments above savings; arrangePanels sizes the two in that
    // order.
    inner_->addWidget(makeListPanel(
        K::Investments, tr("Investments:"),
        tr("Example: 401K, RRSP, etc. contributions that go directly into pension account. Stock price adjustments. "
           "Recognized income from a project which is not received yet. Any income that is not certain or not "
           "available at the moment")));
    inner_->addWidget(makeListPanel(
        K::Savings, tr("Savings:"),
        tr("Example: Mortgage principal; Transfers from checking to pension; Other savings accounts contributions. "
           "Like expense it reduces your available balance. But it is not an expense because you can reach into these "
           "funds later")));
    rightLayout->addWidget(inner_);
    outer_->addWidget(left);
    outer_->addWidget(rightPanel_);
    layout->addWidget(outer_, 1);
    // Moving either splitter shifts the grid columns, so the savings boxes are realigned.
    connect(outer_, &QSplitter::splitterMoved, this, &TBudgetTemplateFrame::alignTotals);
    connect(inner_, &QSplitter::splitterMoved, this, &TBudgetTemplateFrame::alignTotals);

    lSavings_ = new QLabel(tr("Monthly Savings:"), bottomStrip());
    lSavings_->setToolTip(tr(" = Income - Expense"));
    eSavings_ = new QLineEdit(bottomStrip());
    eSavings_->setObjectName(QStringLiteral("eMonthlySavings"));
    eSavings_->setReadOnly(true);
    eSavings_->setAlignment(Qt::AlignRight);
    eSavings_->setToolTip(tr("Income Budget minus Expense Budget"));
    lTotalSavings_ = new QLabel(tr("Monthly Total Savings:"), bottomStrip());
    lTotalSavings_->setToolTip(tr(" = Income - Expenses + Planned Savings"));
    eTotalSavings_ = new QLineEdit(bottomStrip());
    eTotalSavings_->setObjectName(QStringLiteral("eMonthlyTotalSavings"));
    eTotalSavings_->setReadOnly(true);
    eTotalSavings_->setAlignment(Qt::AlignRight);
    eTotalSavings_->setToolTip(tr("Income Budget minus Expense Budget plus Investments (Savings budget is not included "
                                  "in the formula)"));
    // Zero-width fixed spacers whose widths placeUnder adjusts to push each box under its grid's
    // goal column.
    savingsGap_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    totalSavingsGap_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    bottomLayout()->addItem(savingsGap_);
    bottomLayout()->addWidget(lSavings_);
    bottomLayout()->addWidget(eSavings_);
    bottomLayout()->addItem(totalSavingsGap_);
    bottomLayout()->addWidget(lTotalSavings_);
    bottomLayout()->addWidget(eTotalSavings_);
    bottomLayout()->addStretch(1);
    // Any change to the template's totals rewrites both boxes.
    connect(&budget_, &BudgetTemplate::totalsChanged, this, &TBudgetTemplateFrame::showTotals);
}

void TBudgetTemplateFrame::createActions()
{
    aNewBudget_ = MakeSectionCommand(this, QStringLiteral("aNewBudget"), tr("Add Budget Category"),
                                     QKeySequence(Qt::CTRL | Qt::Key_N), 0, QStyle::SP_FileDialogNewFolder);
    aEditBudget_ = MakeSectionCommand(this, QStringLiteral("aEditBudget"), tr("Edit Budget Category"), QKeySequence(),
                                      0, QStyle::SP_FileDialogDetailedView);
    aDeleteBudget_ = MakeSectionCommand(this, QStringLiteral("aDeleteBudget"), tr("Delete Budget Category"),
                                        QKeySequence(Qt::CTRL | Qt::Key_D), 0, QStyle::SP_TrashIcon);
    aMoveUp_ = MakeSectionCommand(this, QStringLiteral("aMoveUp"), tr("Move Line Up"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Up), 1, QStyle::SP_ArrowUp);
    aMoveDown_ = MakeSectionCommand(this, QStringLiteral("aMoveDown"), tr("Move Line Down"),
                                    QKeySequence(Qt::CTRL | Qt::Key_Down), 0, QStyle::SP_ArrowDown);
    connect(aNewBudget_, &QAction::triggered, this, [this] { addCategory(); });
    connect(aEditBudget_, &QAction::triggered, this, [this] { editCategory(); });
    connect(aDeleteBudget_, &QAction::triggered, this, [this] { deleteCategories(); });
    connect(aMoveUp_, &QAction::triggered, this, [this] { moveLine(true); });
    connect(aMoveDown_, &QAction::triggered, this, [this] { moveLine(false); });
}

QWidget* TBudgetTemplateFrame::makeListPanel(BudgetList::Kind kind, const QString& caption, const QString& hint)
{
    auto* panel = new QWidget(this);
    panel->setToolTip(hint);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(caption, panel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* grid = new TallicorGrid(panel);
    // The name suffix is chosen by the kind's enum value, so this list follows the enum order, not
    // the layout order.
    grid->setObjectName(QStringLiteral("gr%1").arg(QStringList{"Income", "Expense", "Savings", "FutureIncome"}[indexOf(kind)]));
    grid->setFooterVisible(true);
    grid->setSharedKeyHandling(true);
    grid->setShowsSelectionSum(true);
    grid->setDeleteCommand(aDeleteBudget_);
    // Both the grid and its viewport are filtered, because mouse presses arrive at the viewport
    // while focus and key events arrive at the grid; indexOfGrid accepts either.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    layout->addWidget(grid, 1);
    grids_[indexOf(kind)] = grid;
    panels_[indexOf(kind)] = panel;
    return panel;
}

// --- showing and leaving ----------------------------------------------------------------------

void TBudgetTemplateFrame::activate()
{
    // The menus are bound even when no database is open; in that case the template stays closed,
    // active_ stays false and every command returns at once.
    TChildFrame::activate();
    BindRecordListMenus({aNewBudget_, aEditBudget_, aDeleteBudget_, aMoveUp_, aMoveDown_, false});
    Tdm* module = dm();
    if (!module || !module->isOpen())
        return;
    // The template is opened before binding, because bindGrids empties the grid of any list that
    // is not open.
    TallicorGrid::runGuarded([&] { budget_.open(*module); });
    bindGrids();
    arrangePanels();
    active_ = true;
    // Income counts as last focused, so commands issued before any click act on it.
    lastFocused_ = indexOf(K::Income);
    grids_[indexOf(K::Income)]->setFocus();
    showTotals();
}

void TBudgetTemplateFrame::deactivate()
{
    // active_ is cleared first, so commands triggered during teardown do nothing.
    TChildFrame::deactivate();
    active_ = false;
    // an open cell editor hands its value over before the lists go
    setFocus();
    // Each grid's model is detached and deleted later, before the template leaves, so no grid
    // reads a list that is being closed.
    for (TallicorGrid* grid : grids_) {
        QAbstractItemModel* old = grid->model();
        grid->setModel(nullptr);
        if (old)
            old->deleteLater();
    }
    TallicorGrid::runGuarded([this] {
        WaitCursor hourglass;
        budget_.leave();
    });
}

void TBudgetTemplateFrame::bindGrids()
{
    const Settings& settings = Settings::instance();
    for (K kind : Kinds) {
        TallicorGrid* grid = grids_[indexOf(kind)];
        BudgetList& list = budget_.list(kind);
        // A list that did not open leaves its grid without a model, which also drops any model
        // left from an earlier activation.
        if (!list.isOpen()) {
            QAbstractItemModel* old = grid->model();
            grid->setModel(nullptr);
            if (old)
                old->deleteLater();
            continue;
        }
        // Each activation creates a new model, parented to the grid; the previous model is
        // detached first and deleted later, so queued events do not reach a freed object.
        auto* model = new BudgetListModel(list, grid);
        QAbstractItemModel* old = grid->model();
        grid->setModel(model);
        if (old)
            old->deleteLater();
        // The footer sums the goal column, using the amount format of the current rounding
        // setting.
        const int goal = model->columnOf(QStringLiteral("TIAA"));
        grid->setFooterSum(goal, NumberFormats::amountDisplay(settings.roundAmounts));
        grid->horizontalHeader()->setSectionResizeMode(model->columnOf(QStringLiteral("TIDSC30")), QHeaderView::Stretch);
        // UniqueConnection keeps repeated activations from stacking the same connection on the
        // header.
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, &TBudgetTemplateFrame::alignTotals,
                Qt::UniqueConnection);
    }
}

void TBudgetTemplateFrame::arrangePanels()
{
    // Which right-hand lists are shown is read again on each activation.
    const bool savings = BudgetTemplate::savingsInUse();
    const bool investments = BudgetTemplate::investmentsInUse();
    // The total box goes with the right-hand panel, whichever of its lists is in use.
    rightPanel_->setVisible(savings || investments);
    lTotalSavings_->setVisible(savings || investments);
    eTotalSavings_->setVisible(savings || investments);
    panels_[indexOf(K::Savings)]->setVisible(savings);
    panels_[indexOf(K::Investments)]->setVisible(investments);
    if (savings && investments) {
        // Investments, the inner splitter's first widget, takes the rest; savings gets about half
        // the income panel's height; each gets at least 100 pixels. For example, an income panel
        // of 300 and an inner splitter of 500 give sizes 350 and 150.
        const int half = std::max(100, panels_[indexOf(K::Income)]->height() / 2);
        inner_->setSizes({std::max(100, inner_->height() - half), half});
    }
    // Showing or hiding panels moves the columns, so the boxes are realigned.
    alignTotals();
}

void TBudgetTemplateFrame::showTotals()
{
    // Both figures come from the template, and the text uses the same rounding format as the grid
    // footers.
    const BudgetRules::TemplateSavings savings = budget_.savings();
    const QString format = NumberFormats::amountDisplay(Settings::instance().roundAmounts);
    eSavings_->setText(NumberFormats::format(savings.monthly, format));
    eTotalSavings_->setText(NumberFormats::format(savings.monthlyTotal, format));
}

void TBudgetTemplateFrame::alignTotals()
{
    // "Monthly Savings" stands under the income list's "Monthly Goal" column and "Monthly Total
    // Savings" under the right-hand list's, each as wide as its column.
    placeUnder(savingsGap_, eSavings_, grids_[indexOf(K::Income)]);
    // When the investments panel is hidden, the total box stands under the savings grid instead.
    TallicorGrid* right = panels_[indexOf(K::Investments)]->isVisible() ? grids_[indexOf(K::Investments)]
                                                                        : grids_[indexOf(K::Savings)];
    placeUnder(totalSavingsGap_, eTotalSavings_, right);
}

void TBudgetTemplateFrame::placeUnder(QSpacerItem* gap, QLineEdit* box, TallicorGrid* grid)
{
    // With no model, no goal column or a hidden box, the box stays where it is.
    const int column = grid->model() ? grid->columnOfField(QStringLiteral("TIAA")) : -1;
    if (column < 0 || !box->isVisible())
        return;
    // The box is as wide as the column but never narrower than 80 pixels.
    box->setFixedWidth(std::max(80, grid->columnWidth(column)));
    // The gap grows or shrinks by what separates the box from the column's left edge; the layout
    // is linear in the gap, so one correction lands it.
    bottomLayout()->activate();
    // The column's left edge is mapped from the viewport through global coordinates into the
    // bottom strip, which is the box's own coordinate space.
    const QPoint columnLeft =
        bottomStrip()->mapFromGlobal(grid->viewport()->mapToGlobal(QPoint(grid->columnViewportPosition(column), 0)));
    // For example, a column edge at 220 and a box at 180 give a shift of 40, so a gap of 10 grows
    // to 50; a negative shift shrinks the gap, never below 0.
    const int shift = columnLeft.x() - box->x();
    if (shift == 0)
        return;
    gap->changeSize(std::max(0, gap->sizeHint().width() + shift), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // Invalidating before activating makes the layout apply the new gap size at once.
    bottomLayout()->invalidate();
    bottomLayout()->activate();
}

void TBudgetTemplateFrame::resizeEvent(QResizeEvent* event)
{
    TChildFrame::resizeEvent(event);
    // after the layouts have placed the grids at the new size
    QTimer::singleShot(0, this, &TBudgetTemplateFrame::alignTotals);
}

// --- commands ---------------------------------------------------------------------------------

int TBudgetTemplateFrame::indexOfGrid(QObject* object) const
{
    // Returns -1 for any object that is neither a grid nor a grid's viewport; empty slots are
    // skipped.
    for (int i = 0; i < 4; ++i)
        if (grids_[i] && (object == grids_[i] || object == grids_[i]->viewport()))
            return i;
    return -1;
}

BudgetList* TBudgetTemplateFrame::focusedList() const
{
    // A grid that has focus now wins; otherwise the one that last had focus is used, provided its
    // list is open.
    for (int i = 0; i < 4; ++i)
        if (grids_[i]->hasFocus() && budget_.list(Kinds[i]).isOpen())
            return const_cast<BudgetList*>(&budget_.list(Kinds[i]));
    if (lastFocused_ >= 0 && budget_.list(Kinds[lastFocused_]).isOpen())
        return const_cast<BudgetList*>(&budget_.list(Kinds[lastFocused_]));
    return nullptr;
}

void TBudgetTemplateFrame::addCategory()
{
    BudgetList* list = focusedList();
    if (!active_ || !list)
        return;
    TallicorGrid::runGuarded([&] {
        // After the row is added, the grid gets focus with the dataset's current row in the name
        // column, so typing starts on the category name.
        list->addRow();
        TallicorGrid* grid = grids_[indexOf(list->kind())];
        grid->setFocus();
        const int name = grid->columnOfField(QStringLiteral("TIDSC30"));
        grid->setCurrentIndex(grid->model()->index(list->dataset()->currentRow(), name));
    });
}

void TBudgetTemplateFrame::editCategory()
{
    BudgetList* list = focusedList();
    // Editing is refused on an empty list.
    if (!active_ || !list || list->dataset()->isEmpty())
        return;
    TallicorGrid::runGuarded([&] { list->dataset()->edit(); });
}

void TBudgetTemplateFrame::deleteCategories()
{
    ProcessState& marks = ProcessState::instance();
    // If no grid has ever had focus, the income list is used, as in activate.
    if (lastFocused_ < 0)
        lastFocused_ = indexOf(K::Income);
    BudgetList* list = focusedList();
    if (!active_ || !list || list->dataset()->isEmpty()) {
        // The pending shift selection is reset on every path, so it never carries over to a later
        // delete.
        marks.ShiftSelectPending = false;
        return;
    }
    TallicorGrid* grid = grids_[indexOf(list->kind())];
    // Marks the rows to delete, starting from the current row and extended by any pending shift
    // selection.
    SelectRowsToDelete(grid, list->dataset()->currentRow(), marks.ShiftSelectPending);
    marks.ShiftSelectPending = false;
    // Declining leaves both the selection and the list unchanged.
    if (!ConfirmDeletion(QLatin1String(DeleteQuestions::SelectedRecords)))
        return;
    const QList<int> rows = grid->selectedRowNumbers();
    TallicorGrid::runGuarded([&] {
        WaitCursor hourglass;
        // With no rows selected, only the current row is deleted.
        list->deleteRows(rows.isEmpty() ? QList<int>{list->dataset()->currentRow()} : rows);
    });
    grid->clearGridSelection();
}

void TBudgetTemplateFrame::moveLine(bool up)
{
    BudgetList* list = focusedList();
    if (!active_ || !list)
        return;
    TallicorGrid::runGuarded([&] {
        WaitCursor hourglass;
        // The grid reselects only after an actual move, selecting the dataset's current row.
        if (list->move(up) == BudgetList::MoveResult::Moved) {
            TallicorGrid* grid = grids_[indexOf(list->kind())];
            grid->clearGridSelection();
            grid->selectRows({list->dataset()->currentRow()});
        }
    });
}

void TBudgetTemplateFrame::focusNextList()
{
    // Moves focus to the next visible, open list in index order, starting after the last-focused
    // list, or income if there is none. For example, from expense (1) it tries 2, 3, 0 and finally
    // 1 itself; if none qualifies, focus stays where it is.
    int i = lastFocused_ < 0 ? 0 : lastFocused_;
    for (int step = 0; step < 4; ++step) {
        i = (i + 1) % 4;
        if (panels_[i]->isVisible() && budget_.list(Kinds[i]).isOpen()) {
            grids_[i]->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool TBudgetTemplateFrame::eventFilter(QObject* watched, QEvent* event)
{
    const int index = indexOfGrid(watched);
    if (index >= 0) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Keeps track of the last focused list for focusedList and focusNextList.
            lastFocused_ = index;
            break;
        case QEvent::FocusOut: {
            // Leaving a grid posts its list.
            BudgetList& list = budget_.list(Kinds[index]);
            auto* focus = static_cast<QFocusEvent*>(event);
            // Losing focus to a popup, or while the grid's own cell editor is open, keeps the edit
            // open; any other focus loss finishes it.
            if (list.isOpen() && list.dataset()->isEditing() && focus->reason() != Qt::PopupFocusReason &&
                !grids_[index]->isEditingCell())
                TallicorGrid::runGuarded([&] { list.finishEditing(); });
            break;
        }
        case QEvent::MouseButtonPress:
            // A click in one list clears the row selection of the others.
            for (int i = 0; i < 4; ++i)
                if (i != index)
                    grids_[i]->clearGridSelection();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl+Tab and Ctrl+Delete are consumed here, so the grid never receives them.
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
                focusNextList();
                return true;
            }
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
                deleteCategories();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    // Every other event, including all events of other objects, goes on to the base class filter.
    return TChildFrame::eventFilter(watched, event);
}
