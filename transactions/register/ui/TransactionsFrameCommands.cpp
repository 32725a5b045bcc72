// The register's commands: adding, editing, deleting and moving rows, the filters, the highlight
// and the activation of forecast rows.
#include "transactions/register/ui/TransactionsFrame.h"

#include "shell/ProcessState.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/SectionCommands.h"
#include "shell/ui/framework/WaitCursor.h"
#include "shell/ui/grid/GridCommands.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "transactions/PostingRules.h"
#include "transactions/register/CellFilter.h"
#include "transactions/register/ForecastActivation.h"
#include "transactions/register/RegisterOperations.h"
#include "transactions/register/RegisterRequest.h"
#include "transactions/register/ShownRowsDeletion.h"

#include <QApplication>
#include <QCheckBox>
#include <QSplitter>

namespace {

const QString TRTYPE = QStringLiteral("TRTYPE");

// True only when the record set has a TRTYPE field, the row is within range and its type reads
// "Z"; a row of -1 (no cursor) or past the end gives false, so callers can pass currentRow()
// unchecked.
bool isSubtotalRow(const RecordSet& records, int row)
{
    const int type = records.fieldIndex(TRTYPE);
    return type >= 0 && row >= 0 && row < records.rowCount() && records.valueAt(row, type).toString() == QLatin1String("Z");
}

// Sets BulkOperation for a scope; cleared on every way out.
class Bulk
{
public:
    // The flag is raised on construction and lowered in the destructor, so an exception inside the
    // scope still clears it; copying is deleted so each scope lowers it exactly once.
    Bulk() { ProcessState::instance().BulkOperation = true; }
    ~Bulk() { ProcessState::instance().BulkOperation = false; }
    Bulk(const Bulk&) = delete;
    Bulk& operator=(const Bulk&) = delete;
};

} // namespace

// Null once the data module is gone (the QPointer is then empty); otherwise the forecast or the
// register, following forecastFocused_, the same switch focusedRegisterGrid uses so grid and
// dataset always match.
Dataset* TTransactionsFrame::focusedDataset() const
{
    if (!module_)
        return nullptr;
    return forecastFocused_ ? module_->qFutureTransactions() : module_->qTransactions();
}

TallicorGrid* TTransactionsFrame::focusedRegisterGrid() const
{
    return forecastFocused_ ? grFutureTrans_ : grTrans_;
}

// --- adding and editing -------------------------------------------------------------------------

bool TTransactionsFrame::prepareInsert()
{
    // With no usable register (inactive, already editing or empty) there is nothing to anchor to,
    // so the caller appends.
    Dataset* records = module_ ? module_->qTransactions() : nullptr;
    if (!records || !records->isActive() || records->isEditing() || records->isEmpty())
        return true;
    // The nearest transaction row at or above the cursor gives the new row its date and place.
    int row = records->currentRow();
    // Walks up past subtotal rows, stopping at row 0: with the cursor on row 5, a subtotal, and
    // row 4 a transaction, the anchor is row 4.
    while (row > 0 && isSubtotalRow(*records, row))
        --row;
    // Row 0 is a subtotal as well: no anchor is written and the caller inserts at the cursor.
    if (isSubtotalRow(*records, row))
        return false;
    PostingState& state = module_->postingRules().state();
    state.InsertAnchorDate = records->valueAt(row, records->fieldIndex(QStringLiteral("TRDATE"))).toDate();
    // The new row takes the anchor's date and the order just after it: an anchor with TRORDER 4
    // gives the new row order 5.
    state.InsertAnchorOrder = records->valueAt(row, records->fieldIndex(QStringLiteral("TRORDER"))).toInt() + 1;
    state.InsertAnchorKnown = true;
    // Typing or the edit key now opens a cell editor on the new row.
    grTrans_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The anchor is the last row, so the new row is appended after it and the cursor stays on the
    // anchor.
    if (row == records->rowCount() - 1) {
        if (records->currentRow() != row)
            records->moveTo(row);
        return true;
    }
    // Example: anchor on row 3 of 10 moves the cursor to row 4, and insert() places the new row
    // there, between rows 3 and 4.
    records->moveTo(row + 1); // the new row goes in before the row under it
    return false;
}

void TTransactionsFrame::addTransaction()
{
    ShellHost* host = ShellHost::instance();
    // Adding only happens while this frame is the section on screen: module alive, frame active,
    // splitter visible and, when a shell host exists, its active frame id equal to FrameId.
    if (!module_ || !active_ || !splMain_->isVisible() || (host && host->activeFrameId() != FrameId))
        return;
    Dataset* records = focusedDataset();
    if (!records->isActive())
        return;
    finishEditing(records); // the row being typed is stored first (an untouched new row dropped)
    // On the last row the new row is added after it; elsewhere it goes in under the current row
    // of the register (before the current row of the forecast).
    const bool atEnd = forecastFocused_ ? records->isEmpty() || records->atEnd() : prepareInsert();
    // Published in the shared process state before append or insert, so it already holds the
    // choice when the row is created.
    ProcessState::instance().AppendAtEnd = atEnd;
    if (atEnd)
        records->append();
    else
        records->insert();
    TallicorGrid* grid = focusedRegisterGrid();
    grid->setFocus();
    // The cursor lands on the date cell of the new row, when the grid shows that field.
    const int date = grid->columnOfField(QStringLiteral("TRDATE"));
    if (date >= 0 && records->currentRow() >= 0)
        grid->setCurrentIndex(grid->model()->index(records->currentRow(), date));
}

void TTransactionsFrame::editTransaction()
{
    Dataset* records = focusedDataset();
    // Subtotal rows and empty or closed sets are never edited.
    if (!records || !records->isActive() || records->isEmpty() || isSubtotalRow(*records, records->currentRow()))
        return;
    // A row already in insert or edit keeps its state; only a browsed row is put into edit.
    if (!records->isEditing())
        records->edit();
    TallicorGrid* grid = focusedRegisterGrid();
    grid->setFocus();
    if (grid->currentIndex().isValid())
        grid->edit(grid->currentIndex());
}

// --- deleting -----------------------------------------------------------------------------------

void TTransactionsFrame::deleteTransaction()
{
    if (!module_ || !active_)
        return;
    // When focus is in neither grid nor in a child of one (such as a cell editor), the command
    // acts on the register and moves focus there.
    if (!grTrans_->hasFocus() && !grFutureTrans_->hasFocus() && !grTrans_->isAncestorOf(QApplication::focusWidget()) &&
        !grFutureTrans_->isAncestorOf(QApplication::focusWidget())) {
        forecastFocused_ = false;
        grTrans_->setFocus();
    }
    TallicorGrid* grid = focusedRegisterGrid();
    Dataset* records = focusedDataset();
    if (!records->isActive() || records->isEmpty())
        return;
    ProcessState& marks = ProcessState::instance();
    // With nothing selected, or a shift-selection still pending, the current row alone becomes the
    // selection and the pending mark is cleared.
    if (grid->selectionKind() == TallicorGrid::SelectionKind::None || marks.ShiftSelectPending) {
        marks.ShiftSelectPending = false;
        if (records->currentRow() >= 0)
            grid->selectRows({records->currentRow()});
    }
    const std::optional<QList<int>> rows = RowsOfSelection(*grid, records->currentRow());
    // When the selection yields no rows the user is warned and nothing changes.
    if (!rows) {
        ShowWarningMessage(QLatin1String(SectionCommandTexts::SelectRowsToDelete));
        return;
    }
    if (!ConfirmDeletion(QLatin1String(DeleteQuestions::SelectedRecords)))
        return;
    // A row still being inserted was never stored: cancelling it is the whole deletion.
    if (records->state() == RecordSet::State::Insert) {
        records->cancel();
        return;
    }
    // Unsaved changes of an edited row are dropped before it is deleted.
    if (records->isEditing())
        records->cancel();

    PostingRules& rules = module_->postingRules();
    try {
        // "Select all" in the register deletes every shown row in one pass driven by the filter
        // and the transaction row count; the forecast or a partial selection goes row by row
        // through the posting rules.
        if (!forecastFocused_ && grid->selectionKind() == TallicorGrid::SelectionKind::All) {
            WaitCursor hourglass;
            ShownRowsDeletion::Result result;
            {
                // The bulk flag covers only the deletion run; it is already lowered when the
                // refreshes below start.
                Bulk bulk;
                result = ShownRowsDeletion::run(*module_, filter_, transactionRowCount());
            }
            grid->clearGridSelection();
            // The run did not delete: the register is reread and the warning shows the expected
            // and selected counts.
            if (!result.deleted) {
                rules.refreshKeepingPosition(records, false);
                ShowWarningMessage(ShownRowsDeletion::ChangedMessage.arg(result.expected).arg(result.selected));
                return;
            }
            // After a bulk deletion the balances are recalculated by the stored procedure, the
            // category lists and all marks renewed, and the register reread on its position before
            // the after-delete step.
            rules.state().RowDeleteDone = result.selected > 0;
            module_->executeProcedure(QStringLiteral("TRANSACTIONS_RECALC_DELETE"));
            rules.refreshCategoryLists();
            marks.markAllStale();
            rules.refreshKeepingPosition(records, false);
            rules.finishDeletion(*records);
        } else {
            WaitCursor hourglass;
            grid->clearGridSelection();
            rules.deleteTransactionRows(*records, *rows);
        }
    } catch (...) {
        marks.BulkOperation = false;
        throw;
    }
    // Footers and status line change only when a deletion ran; the early returns skip them.
    updateFooters();
    updateRowCount();
}

void TTransactionsFrame::cutSelection()
{
    TallicorGrid* grid = FocusedGrid();
    // Grids other than the two register grids use the plain cut.
    if (grid != grTrans_ && grid != grFutureTrans_) {
        CutFromGrid(grid);
        return;
    }
    // The focus flag follows the grid being cut, so the delete command that follows acts on that
    // grid's dataset.
    forecastFocused_ = grid == grFutureTrans_;
    CopyFromGrid(grid);
    // Rows go through "Delete Transaction" (the grids' delete command); cells are cleared, marked
    // and recalculated.
    DeleteFromGrid(grid);
    updateFooters();
}

// --- moving -------------------------------------------------------------------------------------

void TTransactionsFrame::moveTransaction(bool up)
{
    Dataset* records = focusedDataset();
    if (!records || !records->isActive() || records->isEmpty())
        return;
    // A false result means the row cannot be moved; the user is told and focus stays where it is.
    if (!RegisterOperations::moveCurrentRow(*module_, *records, up)) {
        ShowInformationMessage(RegisterOperations::SortedByDateMessage);
        return;
    }
    focusedRegisterGrid()->setFocus();
}

// --- filters ------------------------------------------------------------------------------------

void TTransactionsFrame::toggleFilter()
{
    // The flag flips first; the row being typed is stored before the query is rebuilt with or
    // without the filters.
    filter_.filterActive = !filter_.filterActive;
    finishEditing(module_->qTransactions());
    buildRegisterQuery();
}

void TTransactionsFrame::clearFilter()
{
    // Filters are reset only when one is set, the pending request of another section included; the
    // query is rebuilt and focus returned to the register in every case.
    if (filter_.drillDown.active || filter_.nonZeroFilter() || filter_.columnFilterSet() || accountDrillDown_) {
        filter_.clearFilters();
        accountDrillDown_ = keepDateThru_ = false;
        RegisterRequest::instance().clear();
        grTrans_->clearFilters();
    }
    finishEditing(module_->qTransactions());
    buildRegisterQuery();
    grTrans_->setFocus();
}

void TTransactionsFrame::filterByCellValue()
{
    if (forecastFocused_) {
        ShowInformationMessage(CellFilterDecision::OnlyMainGridMessage);
        return;
    }
    Dataset* records = module_->qTransactions();
    finishEditing(records);
    const QModelIndex cell = grTrans_->currentIndex();
    if (!cell.isValid())
        return;
    const QString field = grTrans_->fieldName(cell.column());
    // The current type filter is passed in, so the decision can take it into account for the
    // clicked cell.
    const int typeColumn = grTrans_->columnOfField(QStringLiteral("TRTYPEID"));
    const CellFilterDecision decision = CellFilterDecision::forCell(
        field, cell.data(Qt::DisplayRole).toString(), typeColumn >= 0 ? grTrans_->filterText(typeColumn) : QString());
    switch (decision.kind) {
    case CellFilterDecision::Kind::Unsupported:
        ShowInformationMessage(CellFilterDecision::UnsupportedMessage);
        return;
    case CellFilterDecision::Kind::Nothing:
        return;
    case CellFilterDecision::Kind::NonZero:
        // NonZero keeps only the rows with an amount under the decided account prefix;
        // ColumnFilter writes the cell text both into the grid's filter row and into the filter
        // used for the query.
        filter_.nonZeroPrefix = decision.accountPrefix;
        break;
    case CellFilterDecision::Kind::ColumnFilter: {
        grTrans_->setFilterText(cell.column(), decision.filterText);
        static const QHash<QString, FilterColumn> columns{
            {QStringLiteral("TRTYPEID"), FilterColumn::Type},  {QStringLiteral("TRDATE"), FilterColumn::Date},
            {QStringLiteral("TRCAT1"), FilterColumn::Budget},  {QStringLiteral("TRCAT2"), FilterColumn::Place},
            {QStringLiteral("TRCAT3"), FilterColumn::Purpose}, {QStringLiteral("TRRMK"), FilterColumn::Comment}};
        filter_.columnFilters[columns.value(field)] = decision.filterText;
        break;
    }
    }
    // Either kind switches the filter on before the query is rebuilt.
    filter_.filterActive = true;
    buildRegisterQuery();
}

// --- highlight and forecasts --------------------------------------------------------------------

void TTransactionsFrame::highlightSelection()
{
    Dataset* records = focusedDataset();
    if (!records || !records->isActive() || records->isEmpty())
        return;
    TallicorGrid* grid = focusedRegisterGrid();
    QList<int> rows = grid->selectedRowNumbers();
    // Without a row selection the current row alone is toggled.
    if (rows.isEmpty())
        rows << records->currentRow();
    // The cursor row is remembered and restored after the toggle when that row number still
    // exists.
    const int current = records->currentRow();
    RegisterOperations::toggleHighlight(*module_, *records, rows);
    if (current >= 0 && current < records->rowCount())
        records->moveTo(current);
}

void TTransactionsFrame::activateSelectedForecasts()
{
    Dataset* forecast = module_ ? module_->qFutureTransactions() : nullptr;
    if (!forecast || !forecast->isActive())
        return;
    // Activation recalculates at once: automatic recalculation is switched on (which runs what
    // is pending).
    chRecalcBalances_->setChecked(true);
    // Rows typed in either grid are stored before the forecast is checked and read.
    finishEditing(module_->qTransactions());
    finishEditing(forecast);
    if (forecast->isEmpty()) {
        ShowWarningMessage(QLatin1String(ForecastActivation::EmptyForecastWarning));
        return;
    }
    // With nothing selected, the current forecast row is taken as the selection.
    if (grFutureTrans_->selectionKind() == TallicorGrid::SelectionKind::None && forecast->currentRow() >= 0)
        grFutureTrans_->selectRows({forecast->currentRow()});
    const std::optional<QList<int>> rows = RowsOfSelection(*grFutureTrans_, forecast->currentRow());
    if (!rows || rows->isEmpty()) {
        ShowWarningMessage(QLatin1String(ForecastActivation::ColumnsSelectedWarning));
        return;
    }
    WaitCursor hourglass;
    QList<int> ids;
    const int key = forecast->fieldIndex(QStringLiteral("TRID"));
    // Selected rows become TRID keys, rows out of range skipped, because the forecast changes
    // under activation.
    for (int row : *rows) {
        if (row >= 0 && row < forecast->rowCount())
            ids << forecast->valueAt(row, key).toInt();
    }
    // The register goes to the last activated row, the forecast to the row after it.
    const int lastRow = rows->last();
    const int activatedId = ids.isEmpty() ? 0 : ids.last();
    // The keys for repositioning are read before activation: selecting rows 2 and 5 puts the
    // register on the key of row 5 and the forecast on the key of row 6, or on its last row when
    // row 5 was the last.
    const int nextId = lastRow + 1 < forecast->rowCount() ? forecast->valueAt(lastRow + 1, key).toInt() : 0;

    ForecastActivation::activate(*module_, ids);

    ProcessState& marks = ProcessState::instance();
    // Both recalculation marks are set and every list marked stale, so the after-post step runs a
    // full recalculation of the actual balances.
    marks.ActualRecalcPending = true;
    marks.FullRecalcRequested = true;
    marks.markAllStale();
    PostingRules& rules = module_->postingRules();
    Dataset* records = module_->qTransactions();
    rules.afterPostStep(*records);
    if (marks.ActualRecalcPending) { // the run could not start: the lists are read anyway
        rules.refreshKeepingPosition(records, false);
        rules.refreshKeepingPosition(forecast, true);
    }
    if (activatedId != 0)
        records->locate({QStringLiteral("TRID")}, {activatedId});
    if (nextId != 0)
        forecast->locate({QStringLiteral("TRID")}, {nextId});
    else if (!forecast->isEmpty())
        forecast->last();
    // The forecast selection is dropped and focus handed to the register, where the activated rows
    // now are.
    grFutureTrans_->clearGridSelection();
    updateFooters();
    forecastFocused_ = false;
    grTrans_->setFocus();
}

void TTransactionsFrame::toggleForecastPane()
{
    const QList<int> sizes = splMain_->sizes();
    // Only a two-pane splitter is toggled.
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    // Example: sizes 600 and 150 give 150 > 32, so 150 is remembered and the panes become 720 and
    // 30; the next call sees 30, not above 32, and restores 600 and 150.
    if (sizes[1] > CollapsedForecastHeight + 2) {
        forecastHeight_ = sizes[1];
        splMain_->setSizes({total - CollapsedForecastHeight, CollapsedForecastHeight});
    } else {
        splMain_->setSizes({total - forecastHeight_, forecastHeight_});
    }
}
