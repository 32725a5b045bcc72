/*
 * Gives the frame's register and forecast grids their shared behaviour: keys, balance tooltips,
 * double-clicks, column drags and resizes, and posting on focus loss. The constructor filters
 * events on both grids, their viewports and the splitter handle. It also links the forecast to the
 * register's scrolling, column order and widths. The moving_ and resizing_ flags keep the handlers
 * from reacting to the moves and resizes they make themselves. Work that touches records runs
 * inside TallicorGrid::runGuarded.
 */
#include "transactions/register/ui/RegisterGridEvents.h"

#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "reference/AccountRecords.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/FieldValue.h"
#include "transactions/PostingRules.h"
#include "transactions/register/AccountColumns.h"
#include "transactions/register/RegisterColumns.h"
#include "transactions/register/RegisterOperations.h"
#include "transactions/register/ui/RegisterGridColumns.h"
#include "transactions/register/ui/TransactionsFrame.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QToolTip>

namespace {

QVariant valueOf(const RecordSet& records, int row, const char* field)
{
    const int column = records.fieldIndex(QLatin1String(field));
    // Only a missing field gives an empty value here; the row is not range-checked and comes from
    // a valid index.
    return column < 0 ? QVariant() : records.valueAt(row, column);
}

} // namespace

RegisterGridEvents::RegisterGridEvents(TTransactionsFrame* frame) : QObject(frame), frame_(frame)
{
    TallicorGrid* reg = frame_->registerGrid();
    TallicorGrid* forecast = frame_->forecastGrid();
    for (TallicorGrid* grid : {reg, forecast}) {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        connect(grid, &QAbstractItemView::doubleClicked, this,
                [this, grid](const QModelIndex& index) { doubleClicked(grid, index); });
        connect(grid->horizontalHeader(), &QHeaderView::sectionMoved, this,
                [this, grid](int logical, int from, int to) {
                    // Only register moves are handled. A drag in the forecast is reversed at once,
                    // with moving_ set so the reversal's own sectionMoved signal is ignored.
                    if (grid == frame_->registerGrid())
                        columnMoved(logical, from, to);
                    else if (!moving_) { // the forecast follows the register's order
                        moving_ = true;
                        grid->horizontalHeader()->moveSection(to, from);
                        moving_ = false;
                    }
                });
    }
    // Only resizes in the register are handled; columnResized copies them to the forecast.
    connect(reg->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int width) { columnResized(logical, width); });
    // Scrolling is linked one way: the register drives the forecast's horizontal position.
    connect(reg->horizontalScrollBar(), &QScrollBar::valueChanged, forecast->horizontalScrollBar(), &QScrollBar::setValue);
    connect(reg->selectionModel(), &QItemSelectionModel::currentChanged, frame_, [this] { frame_->updateEditability(); });
    connect(qApp, &QApplication::focusChanged, this, &RegisterGridEvents::focusChanged);
    // handle(1) sits between the splitter's first two panes, and a double-click on it toggles the
    // forecast pane.
    if (QSplitterHandle* handle = frame_->splitter()->handle(1))
        handle->installEventFilter(this);
}

bool RegisterGridEvents::eventFilter(QObject* watched, QEvent* event)
{
    TallicorGrid* reg = frame_->registerGrid();
    TallicorGrid* forecast = frame_->forecastGrid();
    // Key presses arrive on the grids themselves, while tooltips and mouse clicks arrive on their
    // viewports, so each check watches the matching object.
    if (event->type() == QEvent::KeyPress && (watched == reg || watched == forecast))
        return keyPressed(static_cast<TallicorGrid*>(watched), static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::ToolTip) {
        if (watched == reg->viewport())
            return showBalanceHint(reg, static_cast<QHelpEvent*>(event));
        if (watched == forecast->viewport())
            return showBalanceHint(forecast, static_cast<QHelpEvent*>(event));
    }
    if (event->type() == QEvent::MouseButtonPress && watched == reg->viewport()) {
        // A click into an empty register starts its first row.
        RecordSet* records = reg->recordSet();
        // The click is consumed only when the register is open, empty and not editing; any other
        // click reaches the grid as usual.
        if (records && records->isActive() && records->isEmpty() && !records->isEditing()) {
            frame_->setForecastFocused(false);
            TallicorGrid::runGuarded([&] { frame_->addTransaction(); });
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == frame_->splitter()->handle(1)) {
        frame_->toggleForecastPane();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool RegisterGridEvents::keyPressed(TallicorGrid* grid, QKeyEvent* event)
{
    // Only Shift, Ctrl, Alt and Meta are kept, so other flags such as the keypad one cannot stop a
    // plain Insert from matching.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Insert adds a row only while no cell editor is open.
    if (event->key() == Qt::Key_Insert && modifiers == Qt::NoModifier && !grid->isEditingCell()) {
        frame_->setForecastFocused(grid == frame_->forecastGrid());
        TallicorGrid::runGuarded([&] { frame_->addTransaction(); });
        return true;
    }
    // Shift+Tab is always consumed, and focus moves only when the other grid is visible, so
    // Shift+Tab never leaves the grids for other controls.
    if (event->key() == Qt::Key_Backtab) {
        TallicorGrid* other = grid == frame_->registerGrid() ? frame_->forecastGrid() : frame_->registerGrid();
        if (other->isVisible())
            other->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void RegisterGridEvents::doubleClicked(TallicorGrid* grid, const QModelIndex& index)
{
    RecordSet* records = grid->recordSet();
    if (!records || !index.isValid())
        return;
    // A double-click in the forecast is ignored while its record set is editing; the register
    // toggles regardless.
    if (grid == frame_->forecastGrid() && records->isEditing())
        return;
    frame_->setForecastFocused(grid == frame_->forecastGrid());
    TallicorGrid::runGuarded([&] {
        // The record set is moved onto the clicked row before the toggle, so the current row and
        // the toggled row are the same.
        if (records->currentRow() != index.row())
            records->moveTo(index.row());
        RegisterOperations::toggleHighlight(*frame_->module(), *records, {index.row()});
    });
}

bool RegisterGridEvents::showBalanceHint(TallicorGrid* grid, QHelpEvent* event)
{
    const QModelIndex index = grid->indexAt(event->pos());
    RecordSet* records = grid->recordSet();
    AccountKind kind;
    int slot = 0;
    if (!index.isValid() || !records || !frame_->module() ||
        !AccountColumns::pairOf(grid->fieldName(index.column()), &kind, &slot)) {
        // Returning true with the tooltip hidden keeps the grid's own tooltip away from every cell
        // that is not an account amount.
        QToolTip::hideText();
        return true;
    }
    const int row = index.row();
    const QVariant amount = index.data(Qt::EditRole);
    // No hint is shown for empty or zero amounts, or on subtotal rows.
    if (FieldValue::isNull(amount) || amount.toDouble() == 0 ||
        valueOf(*records, row, "TRTYPE").toString() == QLatin1String("Z")) {
        QToolTip::hideText();
        return true;
    }
    const bool forecast = grid == frame_->forecastGrid();
    TallicorGrid::runGuarded([&] {
        // The balance of the pair's account after this row, which is placed by date, TRORDER and
        // TRST.
        const double balance = RegisterOperations::balanceAfter(
            *frame_->module(), valueOf(*records, row, "TRDATE").toDate(), valueOf(*records, row, "TRORDER").toInt(),
            valueOf(*records, row, "TRST").toString(), AccountColumns::ordinal(kind, slot));
        // Passing the cell's rectangle makes the tooltip close once the mouse leaves that cell.
        QToolTip::showText(event->globalPos(),
                           RegisterOperations::balanceHint(balance, forecast, Settings::instance().roundAmounts),
                           grid->viewport(), grid->visualRect(index));
    });
    return true;
}

void RegisterGridEvents::columnResized(int logical, int width)
{
    // resizing_ breaks the loop that starts when setAccountWidth resizes register columns and so
    // raises sectionResized again.
    if (resizing_ || width <= 0)
        return;
    TallicorGrid* reg = frame_->registerGrid();
    TallicorGrid* forecast = frame_->forecastGrid();
    const QString field = reg->fieldName(logical);
    const int position = RegisterColumns::positionOf(field);
    if (position < 0 || reg->isColumnHidden(logical))
        return;
    resizing_ = true;
    // Resizing any account column sets every account column in both grids and saves the width to
    // settings; a text column's width goes only to the same field in the forecast.
    if (position >= RegisterColumns::FirstAccount) {
        frame_->registerColumns()->setAccountWidth(width);
        frame_->forecastColumns()->setAccountWidth(width);
        Settings::instance().transactionsGridColumnWidth = width;
    } else {
        forecast->setPreferredColumnWidth(field, width);
    }
    resizing_ = false;
}

int RegisterGridEvents::dropSlot(int draggedPosition, int droppedPosition, int lastShownSlot)
{
    using Block = RegisterColumns::Block;
    // Only the debit and credit blocks map to slots; 0 means the drag moves nothing.
    const Block block = RegisterColumns::blockOf(draggedPosition);
    if (block != Block::Debit && block != Block::Credit)
        return 0;
    const int first = block == Block::Debit ? RegisterColumns::FirstAccount : RegisterColumns::FirstCredit;
    // Each block holds 30 pairs of two columns; a drop at first + 5 gives 5 / 2 + 1 = slot 3, a
    // drop before the block gives slot 1, and a drop after it gives the last shown slot.
    const int last = first + 2 * 30 - 1;
    if (droppedPosition < first)
        return 1;
    if (droppedPosition > last)
        return lastShownSlot;
    return (droppedPosition - first) / 2 + 1;
}

void RegisterGridEvents::columnMoved(int logical, int oldVisual, int newVisual)
{
    if (moving_)
        return;
    moving_ = true;
    TallicorGrid* reg = frame_->registerGrid();
    // The layout stays the fixed one: every drag is undone first.
    reg->horizontalHeader()->moveSection(newVisual, oldVisual);
    const int dragged = RegisterColumns::positionOf(reg->fieldName(logical));
    // The column now under the drop point is the one that was there before (fixed order).
    const int dropped = RegisterColumns::positionOf(reg->fieldName(reg->horizontalHeader()->logicalIndex(newVisual)));
    AccountKind kind;
    int from = 0;
    // Investment pairs cannot be reordered by dragging.
    if (dragged >= 0 && dropped >= 0 && AccountColumns::pairOf(reg->fieldName(logical), &kind, &from) &&
        kind != AccountKind::Investment) {
        const int to = dropSlot(dragged, dropped, frame_->registerColumns()->lastShownSlot(kind));
        // A row in edit would write its amounts back over the moved columns: it is stored first,
        // and a row that cannot be stored keeps the accounts where they are.
        if (to > 0 && to != from && frame_->module() && frame_->settleBothGrids()) {
            TallicorGrid::runGuarded([&] {
                // Through the account records: the other sections hear of the move.
                frame_->module()->accounts().changeGridOrder(kind, from, to);
                // After the new order is stored, the data is read again, the account columns are
                // rebuilt and the footers are recomputed, in that order.
                frame_->refreshData();
                frame_->rebuildAccountColumns();
                frame_->updateFooters();
            });
        }
    }
    // moving_ stays set until here, so the undo and any moves made while rebuilding are ignored.
    moving_ = false;
}

void RegisterGridEvents::focusChanged(QWidget* old, QWidget* now)
{
    TallicorGrid* reg = frame_->registerGrid();
    TallicorGrid* forecast = frame_->forecastGrid();
    for (TallicorGrid* grid : {reg, forecast}) {
        // isAncestorOf also counts a cell editor inside the grid as being in it.
        const bool wasIn = old && (old == grid || grid->isAncestorOf(old));
        const bool isIn = now && (now == grid || grid->isAncestorOf(now));
        if (isIn)
            frame_->setForecastFocused(grid == forecast);
        // Leaving a grid for another control of the window posts its pending row; message
        // boxes and drop-down lists are windows of their own and leave it alone.
        if (wasIn && !isIn && now && now->window() == grid->window()) {
            RecordSet* records = grid->recordSet();
            if (records && records->isEditing() && frame_->module())
                TallicorGrid::runGuarded([&] {
                    // An insert row that discardUntouchedInsert reports as handled is not posted;
                    // any other pending edit is posted.
                    if (records->state() == RecordSet::State::Insert &&
                        frame_->module()->postingRules().discardUntouchedInsert(*records, false))
                        return;
                    frame_->module()->post(*records);
                });
        }
    }
}
