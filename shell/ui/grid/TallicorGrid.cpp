/*
 * A table view over a record set or any item model that keeps its current row in step with the
 * record set both ways, using the syncing_ guard, and runs record-set calls through runGuarded so
 * failures become messages. It records how each selection was made (gesture_), so selectionKind
 * can tell rows, columns, all or a rectangle apart. It reads a record set's earlier rows when
 * scrolling or cursor moves reach the top. A footer sits below the viewport in a bottom margin
 * that updateGeometries reserves while it fits the scroll ranges, and a filter header sits above.
 * Column widths and positions are remembered by upper-cased field name and reapplied after model
 * resets.
 */
#include "shell/ui/grid/TallicorGrid.h"

#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/GridCellText.h"
#include "shell/ui/grid/GridCommands.h"
#include "shell/ui/grid/GridFilterHeader.h"
#include "shell/ui/grid/GridFooter.h"
#include "shell/ui/grid/GridItemDelegate.h"
#include "shell/ui/grid/PairTitleOverlay.h"
#include "store/dataset/DatasetModel.h"
#include "store/dataset/RecordSet.h"
#include "store/db/DbError.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <algorithm>
#include <map>

namespace {

// Keeps only the four modifier keys and drops bits such as the keypad flag. Comparisons with
// NoModifier or ShiftModifier then hold for keypad keys as well.
Qt::KeyboardModifiers plainModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

} // namespace

TallicorGrid::TallicorGrid(QWidget* parent) : QTableView(parent)
{
    // The filter header takes the place of the default horizontal header, and its filterChanged is
    // passed on as the grid's own signal.
    filterHeader_ = new GridFilterHeader(this);
    setHorizontalHeader(filterHeader_);
    filterHeader_->setSectionsMovable(true);
    connect(filterHeader_, &GridFilterHeader::filterChanged, this, &TallicorGrid::filterChanged);

    // The footer stays hidden until setFooterVisible shows it.
    footer_ = new GridFooter(this);
    footer_->hide();

    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new GridItemDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);

    // Scrolling to the top of a record set still reading its earlier rows brings them in.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        // actionTriggered comes from user actions on the bar, not from programmatic value changes;
        // rows are read only when the slider stands at its minimum.
        if (verticalScrollBar()->sliderPosition() <= verticalScrollBar()->minimum())
            readEarlierRows();
    });

    // Header presses select whole rows or columns; the gesture names the selection's kind.
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this] { gesture_ = Gesture::Rows; });
    // sectionEntered fires while a drag crosses further sections, so a drag over several headers
    // keeps its gesture.
    connect(verticalHeader(), &QHeaderView::sectionEntered, this, [this] { gesture_ = Gesture::Rows; });
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { gesture_ = Gesture::Columns; });
    connect(horizontalHeader(), &QHeaderView::sectionEntered, this, [this] { gesture_ = Gesture::Columns; });
    // Widths the user gives are kept, so that re-reading the rows does not undo them.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Resizes during a model reset come from the view rather than the user, and a size of zero
        // or less is no width to keep.
        if (modelResetting_ || size <= 0)
            return;
        const QString field = fieldName(logical);
        // The key is upper-cased so later lookups ignore case; the position stored is the visual
        // index, not the logical column.
        if (!field.isEmpty())
            remembered_[field.toUpper()] = ColumnLayout{field, horizontalHeader()->visualIndex(logical), size};
    });
    // The footer is repainted whenever columns are resized or moved.
    connect(horizontalHeader(), &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
}

TallicorGrid::~TallicorGrid() = default;

// --- data -------------------------------------------------------------------------------------

void TallicorGrid::setRecordSet(RecordSet* records, const QStringList& columns)
{
    // The previous own model is deleted only after the view has switched to the new one, so the
    // view never points at a deleted model. Models passed straight to setModel are not owned here
    // and are never deleted by this method.
    DatasetModel* old = ownModel_;
    auto* model = new DatasetModel(records, this);
    // An empty list leaves the model's own choice of columns.
    if (!columns.isEmpty())
        model->setColumns(columns);
    ownModel_ = model;
    setModel(model);
    delete old;
}

void TallicorGrid::setModel(QAbstractItemModel* model)
{
    // A section's own model over a record set shows its values as every grid does (display
    // formats, dates), unless it draws them itself.
    if (auto* own = qobject_cast<DatasetModel*>(model); own && !own->displayText) {
        // A formatter is filled in only when none is set; the lambda captures nothing, so it does
        // not depend on this grid living.
        own->displayText = [](const FieldDef& field, const QVariant& value) {
            return GridCellText::display(field, value);
        };
    }
    QTableView::setModel(model);
    dropUnusedSelectionModels();
    auto* datasets = qobject_cast<DatasetModel*>(model);
    // records_ is empty for models not over a record set, and every record-set path below checks
    // it first.
    records_ = datasets ? datasets->recordSet() : nullptr;
    connectModel();
    applyPreferredWidths();
    footer_->invalidate();
    // The current cell starts on the record set's current row.
    if (records_)
        followRecordSet(records_->currentRow());
}

// Every setModel leaves the view's old selection model, and the ones its headers made for the new
// model before taking the view's, as children that nothing uses: a section that swaps its model on
// every show would otherwise grow for as long as the program runs.
void TallicorGrid::dropUnusedSelectionModels()
{
    const QSet<QItemSelectionModel*> used{selectionModel(), horizontalHeader()->selectionModel(),
                                          verticalHeader()->selectionModel()};
    for (QObject* owner : {static_cast<QObject*>(this), static_cast<QObject*>(horizontalHeader()),
                           static_cast<QObject*>(verticalHeader())}) {
        for (QItemSelectionModel* selection :
             owner->findChildren<QItemSelectionModel*>(Qt::FindDirectChildrenOnly)) {
            // Deletion is deferred to the event loop, so no selection model is destroyed while the
            // view is still handling the switch.
            if (!used.contains(selection))
                selection->deleteLater();
        }
    }
}

void TallicorGrid::connectModel()
{
    // Connections to the previous model are dropped first, so two models never drive the footer or
    // the current row at once.
    for (const QMetaObject::Connection& connection : modelConnections_)
        disconnect(connection);
    modelConnections_.clear();
    QAbstractItemModel* m = model();
    if (!m)
        return;
    const auto rowsChanged = [this] { footer_->invalidate(); };
    modelConnections_ << connect(m, &QAbstractItemModel::dataChanged, this, rowsChanged)
                      << connect(m, &QAbstractItemModel::rowsInserted, this, rowsChanged)
                      << connect(m, &QAbstractItemModel::rowsRemoved, this,
                                 [this] {
                                     // Closes the window opened in rowsAboutToBeRemoved, during
                                     // which currentChanged leaves the record set alone.
                                     removingRows_ = false;
                                     footer_->invalidate();
                                 })
                      << connect(m, &QAbstractItemModel::layoutChanged, this, rowsChanged)
                      << connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] { modelResetting_ = true; })
                      << connect(m, &QAbstractItemModel::modelReset, this,
                                 [this] {
                                     // modelResetting_ spans the reset so that width changes it
                                     // causes are not remembered. The remembered widths are then
                                     // reapplied to the new columns.
                                     modelResetting_ = false;
                                     removingRows_ = false;
                                     applyPreferredWidths();
                                     footer_->invalidate();
                                 })
                      << connect(m, &QAbstractItemModel::columnsInserted, this, [this] { applyPreferredWidths(); });
    // Only a grid over a record set follows its current row and keeps its place when rows are
    // prepended.
    if (records_)
        modelConnections_ << connect(records_.data(), &RecordSet::currentRowChanged, this,
                                     &TallicorGrid::followRecordSet)
                          << connect(records_.data(), &RecordSet::rowsAboutToBePrepended, this,
                                     [this] { topRowBeforePrepend_ = rowAt(0); })
                          << connect(records_.data(), &RecordSet::rowsPrepended, this, [this](int count) {
                                 // topRowBeforePrepend_ is the row at the viewport's top before
                                 // the prepend, or -1 when none was shown. For example, with top
                                 // row 10 and 50 rows prepended, the same record is now row 60 and
                                 // is scrolled back to the top, so the view does not jump.
                                 if (topRowBeforePrepend_ >= 0) {
                                     updateGeometries(); // the scroll range takes the new rows in now
                                     const QList<int> columns = visibleColumns();
                                     scrollTo(model()->index(topRowBeforePrepend_ + count,
                                                             columns.isEmpty() ? 0 : columns.first()),
                                              QAbstractItemView::PositionAtTop);
                                 }
                                 // Reset so a later prepend without its about-to signal scrolls
                                 // nothing.
                                 topRowBeforePrepend_ = -1;
                             });
}

DatasetModel* TallicorGrid::datasetModel() const
{
    return qobject_cast<DatasetModel*>(model());
}

RecordSet* TallicorGrid::recordSet() const
{
    return records_.data();
}

QString TallicorGrid::fieldName(int column) const
{
    // A dataset model answers directly. Other models are range-checked, then give the field
    // through FieldNameRole header data.
    if (DatasetModel* datasets = datasetModel())
        return datasets->fieldAt(column);
    if (!model() || column < 0 || column >= model()->columnCount())
        return QString();
    return model()->headerData(column, Qt::Horizontal, FieldNameRole).toString();
}

int TallicorGrid::columnOfField(const QString& field) const
{
    // For other models the match ignores case and the first matching column wins; -1 when there is
    // none or no model.
    if (DatasetModel* datasets = datasetModel())
        return datasets->columnOf(field);
    if (!model())
        return -1;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (fieldName(column).compare(field, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

QString TallicorGrid::columnTitle(int column) const
{
    if (!model() || column < 0 || column >= model()->columnCount())
        return QString();
    const QString title = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const auto* upper =
        horizontalHeader()->viewport()->findChild<PairTitleOverlay*>(QString(), Qt::FindDirectChildrenOnly);
    const QString group = upper ? upper->titleOver(column) : QString();
    return group.isEmpty() ? title : group + QLatin1Char(' ') + title;
}

bool TallicorGrid::isProtectedColumn(int column) const
{
    const QString field = fieldName(column);
    if (field.isEmpty())
        return false;
    // Listed protected fields count as protected, and so do required, date and date-time fields of
    // the record set. Fields the record set does not know are not protected unless listed.
    if (protectedFields_.contains(field, Qt::CaseInsensitive))
        return true;
    if (RecordSet* records = recordSet()) {
        const int index = records->fieldIndex(field);
        if (index >= 0) {
            const FieldDef& def = records->fields()[static_cast<size_t>(index)];
            return def.required || def.type == QMetaType::QDate || def.type == QMetaType::QDateTime;
        }
    }
    return false;
}

QList<int> TallicorGrid::visibleColumns() const
{
    QList<int> columns;
    const QHeaderView* header = horizontalHeader();
    // Walks visual positions, so the logical columns come out in screen order with hidden ones
    // left out.
    for (int position = 0; position < header->count(); ++position) {
        const int logical = header->logicalIndex(position);
        if (logical >= 0 && !header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

bool TallicorGrid::hasRows() const
{
    // An inactive record set counts as having no rows, whatever the model reports.
    if (records_)
        return records_->isActive() && !records_->isEmpty();
    return model() && model()->rowCount() > 0;
}

bool TallicorGrid::isEditable() const
{
    // A grid with no edit triggers is read-only, and so is one over an inactive record set.
    if (!model() || editTriggers() == QAbstractItemView::NoEditTriggers)
        return false;
    return !records_ || records_->isActive();
}

void TallicorGrid::followRecordSet(int row)
{
    // syncing_ keeps the setCurrentIndex below from reaching currentChanged and moving the record
    // set back. Rows outside the model are ignored.
    if (syncing_ || !model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    // The column is kept across rows; with no current cell the first visible column is used.
    int column = current.isValid() ? current.column() : -1;
    if (column < 0) {
        const QList<int> columns = visibleColumns();
        column = columns.isEmpty() ? 0 : columns.first();
    }
    syncing_ = true;
    // NoUpdate moves only the current cell and leaves any selection as it was.
    selectionModel()->setCurrentIndex(model()->index(row, column), QItemSelectionModel::NoUpdate);
    syncing_ = false;
}

void TallicorGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Nothing is done while the grid follows the record set or rows are being removed. The same
    // holds when the row is already current in the record set or lies beyond its rows.
    if (syncing_ || removingRows_ || !records_ || !records_->isActive() || !current.isValid() ||
        current.row() == records_->currentRow() || current.row() >= records_->rowCount())
        return;
    // Moving to another row posts the pending edit, which the rules may refuse: the grid then
    // stays on the row being edited.
    syncing_ = true;
    bool moved = false;
    // moved stays false when moveTo throws. runGuarded has already shown the message, and the grid
    // goes back to the record set's current row.
    runGuarded([&] {
        records_->moveTo(current.row());
        moved = true;
    });
    syncing_ = false;
    if (!moved)
        followRecordSet(records_->currentRow());
}

void TallicorGrid::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // The view and its selection model move the current cell off the rows going away; the record
    // set is in the middle of removing them and must not be moved (that would post the row being
    // dropped). It names its new current row when it is done.
    removingRows_ = true;
    // The flag is set before the base class moves the current cell, so that move reaches
    // currentChanged already marked.
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

// An action that throws SilentAbort, a DbError or any standard exception ends here instead of
// leaving the event handler. DbError and standard exceptions are shown as a message; other
// exception types pass through.
void TallicorGrid::runGuarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const SilentAbort&) {
        // abandoned on purpose; whoever abandoned it has told the user
    } catch (const DbError& error) {
        ShowErrorMessage(error.text());
    } catch (const std::exception& error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
    }
}

// --- selection --------------------------------------------------------------------------------

QItemSelectionModel::SelectionFlags TallicorGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Along with the base flags, each mouse or key gesture marks the selection as Cells, and
    // selectionKind then works out its shape.
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    if (!event)
        return flags; // a header selects rows or columns; its signal names the gesture
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool leftPress = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        modifiers = mouse->modifiers();
        leftPress = mouse->button() == Qt::LeftButton;
        break;
    }
    case QEvent::KeyPress:
        modifiers = static_cast<const QKeyEvent*>(event)->modifiers();
        break;
    // Other events, such as mouse moves while dragging, keep the base flags.
    default:
        gesture_ = Gesture::Cells;
        return flags;
    }
    gesture_ = Gesture::Cells;
    // For example, Ctrl+click or Shift+arrow keeps the base flags and extends the selection. A
    // plain arrow or a plain left click clears it, while a right click keeps the base flags.
    const bool extending = plainModifiers(modifiers) & (Qt::ShiftModifier | Qt::ControlModifier);
    // Moving the current cell by a plain click or key selects nothing and drops the selection.
    if (!extending && (leftPress || event->type() == QEvent::KeyPress))
        return QItemSelectionModel::Clear;
    return flags;
}

void TallicorGrid::selectAll()
{
    QTableView::selectAll();
    // All makes selectionKind report the whole table and makes selectedRowNumbers list every model
    // row.
    gesture_ = Gesture::All;
}

void TallicorGrid::clearGridSelection()
{
    if (selectionModel())
        selectionModel()->clearSelection();
    gesture_ = Gesture::Cells;
}

void TallicorGrid::selectRows(const QList<int>& rows)
{
    if (!model() || !selectionModel())
        return;
    QItemSelection selection;
    // Each row spans from the first to the last logical column, and rows out of range are skipped.
    // With no columns, nothing is selected, though the old selection is still cleared.
    const int last = model()->columnCount() - 1;
    for (int row : rows) {
        if (row >= 0 && row < model()->rowCount() && last >= 0)
            selection.select(model()->index(row, 0), model()->index(row, last));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    gesture_ = Gesture::Rows;
}

void TallicorGrid::selectColumns(const QList<int>& columns)
{
    if (!model() || !selectionModel())
        return;
    QItemSelection selection;
    const int last = model()->rowCount() - 1;
    for (int column : columns) {
        if (column >= 0 && column < model()->columnCount() && last >= 0)
            selection.select(model()->index(0, column), model()->index(last, column));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    gesture_ = Gesture::Columns;
}

void TallicorGrid::selectRectangle(const CellRange& range)
{
    if (!model() || !selectionModel() || !range.isValid())
        return;
    QItemSelection selection;
    // range holds visual positions for columns and model rows for rows. The bottom is clamped to
    // the rows present, and each position is turned into the column that is selected.
    const int bottom = std::min(range.bottom, model()->rowCount() - 1);
    for (int position = range.left; position <= range.right; ++position) {
        const int logical = columnAtPosition(position);
        if (logical >= 0 && bottom >= range.top)
            selection.select(model()->index(range.top, logical), model()->index(bottom, logical));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    gesture_ = Gesture::Cells;
}

TallicorGrid::CellRange TallicorGrid::selectionRange() const
{
    // Gives the bounding box of every selected part, with columns as visual positions (hidden ones
    // skipped) and rows as model rows. For example, parts over logical columns 2 and 3 shown at
    // positions 5 and 1 give left 1 and right 5.
    CellRange range;
    if (!selectionModel())
        return range;
    const QHeaderView* header = horizontalHeader();
    for (const QItemSelectionRange& part : selectionModel()->selection()) {
        for (int logical = part.left(); logical <= part.right(); ++logical) {
            if (header->isSectionHidden(logical))
                continue;
            const int position = header->visualIndex(logical);
            range.left = range.left < 0 ? position : std::min(range.left, position);
            range.right = std::max(range.right, position);
        }
        range.top = range.top < 0 ? part.top() : std::min(range.top, part.top());
        range.bottom = std::max(range.bottom, part.bottom());
    }
    // No visible column selected means no range.
    if (range.left < 0)
        return CellRange();
    return range;
}

TallicorGrid::SelectionKind TallicorGrid::selectionKind() const
{
    if (!model() || !selectionModel() || !selectionModel()->hasSelection())
        return SelectionKind::None;
    switch (gesture_) {
    case Gesture::All:
        return SelectionKind::All;
    case Gesture::Rows:
        return SelectionKind::Rows;
    case Gesture::Columns:
        return SelectionKind::Columns;
    case Gesture::Cells:
        break;
    }
    const CellRange range = selectionRange();
    if (!range.isValid())
        return SelectionKind::None;
    const QItemSelection selection = selectionModel()->selection();
    // A single part is one rectangle only while the columns are in model order. Once sections are
    // moved, its logical span may lie scattered across positions.
    if (selection.size() == 1 && !horizontalHeader()->sectionsMoved())
        return SelectionKind::Rectangle;
    // Several parts: one rectangle when they fill the block they span.
    qint64 columns = 0;
    // Counts the visible columns inside the block's positions.
    for (int position = range.left; position <= range.right; ++position)
        columns += horizontalHeader()->isSectionHidden(columnAtPosition(position)) ? 0 : 1;
    const qint64 area = columns * (range.bottom - range.top + 1);
    // Beyond four million cells the exact check is skipped and the selection counts as loose
    // cells, so selectedCells never builds a list that large.
    if (area > 4'000'000)
        return SelectionKind::Cells;
    // The selection is one rectangle exactly when its distinct cells in visible columns match the
    // block's area. For example, positions 1 to 3 over rows 0 and 1 give an area of 6, and all six
    // selected, in any pieces, count as a Rectangle.
    return static_cast<qint64>(selectedCells().size()) == area ? SelectionKind::Rectangle : SelectionKind::Cells;
}

void TallicorGrid::readEarlierRows()
{
    // Reads every remaining row; runGuarded turns a failed read into a message.
    if (records_ && records_->isActive() && !records_->allRowsFetched())
        runGuarded([&] { records_->fetchAllRows(); });
}

// Ctrl+Home, and up or a page up from the first screen, may go past the rows present: the rest comes in
// first (before them, the current cell staying on its row) and the move is made among all rows.
QModelIndex TallicorGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (records_ && !records_->allRowsFetched()) {
        // The rows on one screen, plus one.
        const int rowsPerPage = viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) + 1;
        const int row = currentIndex().row();
        const bool toFirstRow = action == MoveHome && (modifiers & Qt::ControlModifier);
        // For example, with 21 rows per page and the current row 5, Up or Page Up reads the
        // earlier rows first, and the base class then moves among all rows.
        if (toFirstRow || ((action == MoveUp || action == MovePageUp) && row < rowsPerPage))
            readEarlierRows();
    }
    return QTableView::moveCursor(action, modifiers);
}

QList<int> TallicorGrid::selectedRowNumbers() const
{
    if (records_)
        records_->fetchAllRows(); // the numbers stay right while the caller works through them
    QList<int> rows;
    if (!selectionModel() || !model())
        return rows;
    // With the All gesture every model row is listed, including rows not covered by the selection
    // model's ranges.
    if (gesture_ == Gesture::All && selectionModel()->hasSelection()) {
        for (int row = 0; row < model()->rowCount(); ++row)
            rows << row;
        return rows;
    }
    QSet<int> seen;
    for (const QItemSelectionRange& part : selectionModel()->selection()) {
        for (int row = part.top(); row <= part.bottom(); ++row)
            seen.insert(row);
    }
    // A set, then a sort: overlapping parts give each row once, in ascending order.
    rows = QList<int>(seen.begin(), seen.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> TallicorGrid::selectedColumnNumbers() const
{
    // Only columns of visible sections are listed, in screen order.
    QSet<int> seen;
    if (selectionModel()) {
        for (const QItemSelectionRange& part : selectionModel()->selection()) {
            for (int column = part.left(); column <= part.right(); ++column)
                seen.insert(column);
        }
    }
    QList<int> columns;
    for (int logical : visibleColumns()) {
        if (seen.contains(logical))
            columns << logical;
    }
    return columns;
}

QList<QPair<int, int>> TallicorGrid::selectedCells() const
{
    QList<QPair<int, int>> cells;
    if (!selectionModel())
        return cells;
    // std::map keeps rows ascending, and within a row cells follow visibleColumns. The list reads
    // like the screen, row by row and left to right, with hidden columns left out and each cell
    // listed once.
    std::map<int, QSet<int>> byRow;
    for (const QItemSelectionRange& part : selectionModel()->selection()) {
        for (int row = part.top(); row <= part.bottom(); ++row) {
            QSet<int>& columns = byRow[row];
            for (int column = part.left(); column <= part.right(); ++column)
                columns.insert(column);
        }
    }
    const QList<int> order = visibleColumns();
    for (const auto& [row, columns] : byRow) {
        for (int logical : order) {
            if (columns.contains(logical))
                cells.append({row, logical});
        }
    }
    return cells;
}

// --- footer and filters -----------------------------------------------------------------------

void TallicorGrid::setFooterVisible(bool visible)
{
    // This flag, not the widget's visibility, decides whether updateGeometries reserves the
    // footer's margin.
    footerVisible_ = visible;
    footer_->setVisible(visible);
    updateGeometries();
}

bool TallicorGrid::footerVisible() const
{
    return footerVisible_;
}

void TallicorGrid::setFooterSum(int column, const QString& displayFormat)
{
    footer_->setSum(column, displayFormat);
}

void TallicorGrid::setFooterText(int column, const QString& text)
{
    footer_->setText(column, text);
}

void TallicorGrid::clearFooter(int column)
{
    footer_->clear(column);
}

QString TallicorGrid::footerText(int column) const
{
    return footer_->text(column);
}

void TallicorGrid::setFooterColor(const QColor& color)
{
    footer_->setColor(color);
}

void TallicorGrid::setFilterRowVisible(bool visible)
{
    filterHeader_->setFiltersVisible(visible);
    // The header's height changes with the filter row, so the layout is redone.
    updateGeometries();
}

bool TallicorGrid::filterRowVisible() const
{
    return filterHeader_->filtersVisible();
}

QString TallicorGrid::filterText(int column) const
{
    return filterHeader_->filterText(column);
}

void TallicorGrid::setFilterText(int column, const QString& text)
{
    filterHeader_->setFilterText(column, text);
}

void TallicorGrid::clearFilters()
{
    filterHeader_->clearFilters();
}

void TallicorGrid::setFilterCompletions(int column, const QStringList& names)
{
    filterHeader_->setFilterCompletions(column, names);
}

void TallicorGrid::updateGeometries()
{
    // inGeometry_ stops a nested call, made while this one still runs, from laying out again.
    if (inGeometry_)
        return;
    inGeometry_ = true;
    // Compared at the end to see whether scroll bars coming or going moved the viewport.
    const QRect before = viewport()->geometry();
    QTableView::updateGeometries();
    if (footerVisible_) {
        // The table has just laid itself out without the footer. The scroll ranges are set for
        // the area left with the footer before the footer takes its place, from sizes alone and
        // never from the scroll bars shown at the moment: a range that depends on the bars it
        // shows or hides flips them for ever (the window stops answering).
        fitScrollRanges(footer_->rowHeight());
        QMargins margins = viewportMargins();
        margins.setBottom(footer_->rowHeight());
        setViewportMargins(margins);
    }
    placeFooter();
    filterHeader_->layoutEditors();
    inGeometry_ = false;
    // Scroll bars that appeared or went while the footer took its place change the viewport
    // once more: lay out again then, a few times at most until the viewport stays put.
    if (viewport()->geometry() == before) {
        relayouts_ = 0;
    } else if (relayouts_ < 3) {
        ++relayouts_;
        QMetaObject::invokeMethod(this, "updateGeometries", Qt::QueuedConnection);
    }
}

void TallicorGrid::fitScrollRanges(int footerHeight)
{
    QHeaderView* columns = horizontalHeader();
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    // The area without the scroll bars that only come when needed, less the footer.
    QSize area = maximumViewportSize();
    // The bottom margin already taken off is added back, then the footer's height is taken off.
    // For example, a maximum of 420 with no margin yet and a 20-pixel footer leaves 400 for rows.
    area.setHeight(area.height() - footerHeight + viewportMargins().bottom());
    const int rowsLength = verticalHeader()->length();
    const int columnsLength = columns->length();
    // Bar sizes count only for bars that come and go. A bar that is always on is already outside
    // maximumViewportSize, and one that is off takes no room.
    const int barWidth = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded ? vertical->sizeHint().width() : 0;
    const int barHeight = horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded ? horizontal->sizeHint().height() : 0;
    const bool verticalOff = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    const bool horizontalOff = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    // For example, rows 390 high in 400 need no vertical bar. If the columns overflow, a 16-pixel
    // horizontal bar leaves 384, and the check below brings the vertical bar too.
    bool needVertical = !verticalOff && rowsLength > area.height();
    const bool needHorizontal = !horizontalOff && columnsLength > area.width() - (needVertical ? barWidth : 0);
    if (needHorizontal && !needVertical)
        needVertical = !verticalOff && rowsLength > area.height() - barHeight;
    const int width = std::max(0, area.width() - (needVertical ? barWidth : 0));
    const int height = std::max(0, area.height() - (needHorizontal ? barHeight : 0));

    // Only per-pixel scrolling gets its range here; per-item vertical scrolling keeps the range
    // the base class set.
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        vertical->setPageStep(height);
        vertical->setRange(0, std::max(0, rowsLength - height));
    }
    if (horizontalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        horizontal->setPageStep(width);
        horizontal->setRange(0, std::max(0, columnsLength - width));
        return;
    }
    // Whole columns: as many of the last columns as fit make the last page.
    const int count = columns->count();
    int fitting = 0;
    // Counts backwards from the last position how many visible columns fit the width, at least
    // one. For example, 10 shown columns of 100 pixels in 350 pixels gives 3 fitting, a page step
    // of 3 and a range of 0 to 7.
    for (int used = 0, position = count - 1; position >= 0; --position) {
        const int logical = columns->logicalIndex(position);
        if (columns->isSectionHidden(logical))
            continue;
        used += columns->sectionSize(logical);
        if (used > width)
            break;
        ++fitting;
    }
    fitting = std::max(fitting, 1);
    const int shown = count - columns->hiddenSectionCount();
    horizontal->setPageStep(fitting);
    horizontal->setRange(0, std::max(0, shown - fitting));
}

void TallicorGrid::placeFooter()
{
    if (!footerVisible_)
        return;
    const QRect area = viewport()->geometry();
    const int left = frameWidth();
    // Spans from the frame's left edge to the viewport's right edge, just below the viewport in
    // the bottom margin.
    footer_->setGeometry(left, area.bottom() + 1, area.right() + 1 - left, footer_->rowHeight());
    footer_->raise();
    footer_->update();
}

void TallicorGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Horizontal scrolling shifts the columns, so the filter editors are laid out again and the
    // footer is repainted; vertical scrolling changes neither.
    if (dx != 0) {
        filterHeader_->layoutEditors();
        footer_->update();
    }
}

void TallicorGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The current cell keeps a clear frame whether or not the grid has the focus: the style's
    // faint focus mark goes with the focus, to the first message box.
    const QModelIndex current = currentIndex();
    // Nothing is drawn for a hidden column or for a cell outside the area being repainted.
    if (!current.isValid() || isColumnHidden(current.column()))
        return;
    const QRect cell = visualRect(current);
    if (cell.isEmpty() || !event->rect().intersects(cell))
        return;
    QPainter painter(viewport());
    // The Active group's highlight keeps the frame's colour when the window is inactive.
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by a pixel so the two-pixel pen stays within the cell.
    painter.drawRect(cell.adjusted(1, 1, -1, -1));
}

// --- keys and mouse ---------------------------------------------------------------------------

void TallicorGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = plainModifiers(event->modifiers());
    const bool editing = state() == QAbstractItemView::EditingState;

    // With sharedKeys_, Enter outside an editor goes to HandleGridEnter. Other keys stop here only
    // when HandleGridKeyDown reports them handled.
    if (sharedKeys_) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier && !editing) {
            runGuarded([this] { HandleGridEnter(this); });
            event->accept();
            return;
        }
        bool handled = false;
        runGuarded([&] { handled = HandleGridKeyDown(key, event->modifiers(), records_.data(), this); });
        if (handled) {
            event->accept();
            return;
        }
    }
    // Copy, cut and paste are taken before the base class, which has its own copy handling.
    if (event == QKeySequence::Copy) {
        runGuarded([this] { CopyFromGrid(this); });
        event->accept();
        return;
    }
    if (event == QKeySequence::Cut) {
        runGuarded([this] { CutFromGrid(this); });
        event->accept();
        return;
    }
    if (event == QKeySequence::Paste) {
        PasteIntoGrid(this);
        event->accept();
        return;
    }
    // Down on the last row, outside an editor and with appending allowed, adds a row instead of
    // staying put.
    if (key == Qt::Key_Down && modifiers == Qt::NoModifier && !editing && appendAllowed_ && model() &&
        currentIndex().isValid() && currentIndex().row() == model()->rowCount() - 1) {
        runGuarded([this] { appendRowAtEnd(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TallicorGrid::appendRowAtEnd()
{
    // The column is used only for models without a record set.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (records_) {
        records_->append(); // the grid follows the record set to the new row
        return;
    }
    const int row = model()->rowCount();
    // insertRows may refuse, and the current cell then stays where it was.
    if (model()->insertRows(row, 1))
        setCurrentIndex(model()->index(row, column));
}

void TallicorGrid::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    // keyReleased goes out for every key, before the selection-sum checks.
    emit keyReleased(event->key(), event->modifiers());
    if (!showsSelectionSum_ || !isArrowKey(event->key()) || state() == QAbstractItemView::EditingState)
        return;
    // Shift with an arrow has just grown the selection, so its sum is shown; other arrow moves
    // clear that status text.
    if (plainModifiers(event->modifiers()) == Qt::ShiftModifier)
        showSelectionSum();
    else if (ShellHost* host = ShellHost::instance())
        host->setStatusText(2, QString());
}

// --- drop-down lists of cell editors ------------------------------------------------------------

bool TallicorGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The editor exists only once the base class has opened it, so its lists are watched
    // afterwards.
    const bool editing = QTableView::edit(index, trigger, event);
    if (editing)
        watchEditorLists(indexWidget(index));
    return editing;
}

void TallicorGrid::watchEditorLists(QWidget* editor)
{
    if (!editor)
        return;
    // The editor may itself be a combo box or hold some, and each one's popup window is watched.
    QList<QComboBox*> boxes = editor->findChildren<QComboBox*>();
    if (auto* box = qobject_cast<QComboBox*>(editor))
        boxes.prepend(box);
    for (QComboBox* box : boxes) {
        QWidget* list = box->view() ? box->view()->window() : nullptr;
        if (list && list != window()) {
            // Removing the filter first keeps it installed once when the same list is watched
            // again. The grid's own window is never filtered.
            list->removeEventFilter(this);
            list->installEventFilter(this);
        }
    }
}

bool TallicorGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A top-level list that hides records where it lay and starts the timer that
    // meantForClosedList reads.
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto* list = static_cast<QWidget*>(watched);
        if (list->isWindow()) {
            closedListArea_ = list->frameGeometry();
            closedListTimer_.start();
        }
    }
    return QTableView::eventFilter(watched, event);
}

// A drop-down list of a cell editor may lie over other rows. The click that picks from it, the
// second click of a double click on it, or the press that closes it from outside (which the
// window system hands on to what lies beneath) must not reach the row under the list: that
// would leave the row being typed.
bool TallicorGrid::meantForClosedList(const QMouseEvent& event) const
{
    // For example, a press within the double-click interval after the list closed, at a point it
    // covered, is swallowed. Later presses, or presses elsewhere, go through.
    return closedListTimer_.isValid() && closedListTimer_.elapsed() <= QApplication::doubleClickInterval() &&
           closedListArea_.contains(event.globalPosition().toPoint());
}

void TallicorGrid::mousePressEvent(QMouseEvent* event)
{
    if (meantForClosedList(*event)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TallicorGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (meantForClosedList(*event)) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TallicorGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    // Emitted after the base handler, so listeners see the selection the release made.
    emit mouseReleased();
    if (showsSelectionSum_)
        showSelectionSum();
}

void TallicorGrid::showSelectionSum()
{
    if (ShellHost* host = ShellHost::instance())
        host->setStatusText(2, GridSumText(this, false));
}

void TallicorGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The base class closes the editor first, and the Enter handling is queued so it runs after
    // the current event is done.
    QTableView::closeEditor(editor, hint);
    // Enter in the cell editor goes on as Enter in the grid: next row, editing the same column.
    if (sharedKeys_ && hint == QAbstractItemDelegate::SubmitModelCache)
        QMetaObject::invokeMethod(
            this, [this] { runGuarded([this] { HandleGridEnter(this); }); }, Qt::QueuedConnection);
}

// --- column layout ----------------------------------------------------------------------------

void TallicorGrid::setPreferredColumnWidth(const QString& field, int width, int savedPosition)
{
    // An empty field or a width of zero or less is ignored.
    if (field.isEmpty() || width <= 0)
        return;
    // Stored even for fields not shown now, so a later model with that field gets the width.
    ColumnLayout& layout = remembered_[field.toUpper()];
    layout.field = field;
    layout.width = width;
    if (savedPosition >= 0)
        layout.position = savedPosition;
    // A saved position counts only while the field has no column; once shown, the header's visual
    // index replaces it.
    const int column = columnOfField(field);
    if (column >= 0) {
        layout.position = horizontalHeader()->visualIndex(column);
        setColumnWidth(column, width);
    }
}

void TallicorGrid::applyPreferredWidths()
{
    if (!model())
        return;
    for (int column = 0; column < model()->columnCount(); ++column) {
        // Columns are looked up by upper-cased field name, and columns without a remembered width
        // keep their own.
        const auto it = remembered_.constFind(fieldName(column).toUpper());
        if (it != remembered_.constEnd() && it->width > 0)
            setColumnWidth(column, it->width);
    }
}

QList<TallicorGrid::ColumnLayout> TallicorGrid::columnLayouts() const
{
    QList<ColumnLayout> layouts;
    QSet<QString> shown;
    const QHeaderView* header = horizontalHeader();
    const int count = model() ? model()->columnCount() : 0;
    for (int column = 0; column < count; ++column) {
        const QString field = fieldName(column);
        if (field.isEmpty())
            continue;
        const QString key = field.toUpper();
        // A hidden column reports the width remembered for it rather than the header's. Columns
        // left without a width are not listed.
        const int width = header->isSectionHidden(column) ? remembered_.value(key).width : columnWidth(column);
        shown.insert(key);
        if (width > 0)
            layouts.append(ColumnLayout{field, header->visualIndex(column), width});
    }
    // Remembered fields the model does not show are added too, so their layout survives a model
    // without them.
    for (auto it = remembered_.constBegin(); it != remembered_.constEnd(); ++it) {
        if (!shown.contains(it.key()) && it->width > 0)
            layouts.append(*it);
    }
    return layouts;
}

void TallicorGrid::applyColumnOrder(const QHash<QString, int>& positions)
{
    QList<QPair<int, int>> order; // position, logical column
    for (auto it = positions.constBegin(); it != positions.constEnd(); ++it) {
        const int column = columnOfField(it.key());
        if (column >= 0 && it.value() >= 0)
            order.append({it.value(), column});
    }
    // Sorted by target position, so columns are placed lowest position first.
    std::sort(order.begin(), order.end());
    QHeaderView* header = horizontalHeader();
    // Positions past the last section are clamped to it; unknown fields and negative positions
    // were dropped above.
    for (const auto& [position, column] : order)
        header->moveSection(header->visualIndex(column), std::min(position, header->count() - 1));
}
