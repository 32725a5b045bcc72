#pragma once
#include <QObject>

class QHelpEvent;
class QKeyEvent;
class QModelIndex;
class TTransactionsFrame;
class TallicorGrid;

// The keyboard, mouse and header behaviour of the register and forecast grids: Insert, Shift+Tab,
// double-click highlighting, a click into an empty register, the account balance hint over amount
// cells, uniform widths from position 12 on, reordering accounts by dragging their columns,
// following horizontal scrolling, posting when the focus leaves a grid, and collapsing the
// forecast pane by double-clicking the splitter.
class RegisterGridEvents : public QObject
{
    Q_OBJECT
public:
    explicit RegisterGridEvents(TTransactionsFrame* frame);

    // The slot number a column was dropped on, as CHANGEGRIDORDER takes it: a drop beyond the
    // kind's block means its last shown slot, before it slot 1. 0 when the drop does not reorder.
    static int dropSlot(int draggedPosition, int droppedPosition, int lastShownSlot);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(TallicorGrid* grid, QKeyEvent* event);
    bool showBalanceHint(TallicorGrid* grid, QHelpEvent* event);
    void columnResized(int logical, int width);
    void columnMoved(int logical, int oldVisual, int newVisual);
    void focusChanged(QWidget* old, QWidget* now);
    void doubleClicked(TallicorGrid* grid, const QModelIndex& index);

    TTransactionsFrame* frame_;
    bool resizing_ = false;
    bool moving_ = false;
};
