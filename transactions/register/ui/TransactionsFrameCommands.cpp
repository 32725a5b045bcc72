// The register's commands: adding, editing, deleting and moving rows, the filters, the highlight
// and the activation of forecast rows.
#include "transactions/register/ui/TransactionsFrame.h"

#include "shell/ProcessState.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/WaitCursor.h"
#include "shell/ui/grid/GridCommands.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "transactions/PostingRules.h"
#include "transactions/register/CellFilter.h"
#include "transactions/register/RegisterOperations.h"
#include "transactions/register/RegisterRequest.h"
#include "transactions/register/ShownRowsDeletion.h"

#include <QApplication>
#include <QSplitter>

namespace {

const QString TRTYPE = QStringLiteral("TRTYPE");

bool isSubtotalRow(const RecordSet& records, int row)
{
    const int type = records.fieldIndex(TRTYPE);
    return type >= 0 && row >= 0 && row < records.rowCount() && records.valueAt(row, type).toString() == QLatin1String("Z");
}

// Sets BulkOperation for a scope; cleared on every way out.
class Bulk
{
public:
    Bulk() { ProcessState::instance().BulkOperation = true; }
    ~Bulk() { ProcessState::instance().BulkOperation = false; }
    Bulk(const Bulk&) = delete;
    Bulk& operator=(const Bulk&) = delete;
};

} // namespace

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

void TTransactionsFrame::prepareInsert()
{
    Dataset* records = module_ ? module_->qTransactions() : nullptr;
    if (!records || !records->isActive() || records->isEditing() || records->isEmpty())
        return;
    // The nearest transaction row at or above the cursor gives the new row its date and place.
    int row = records->currentRow();
    while (row > 0 && isSubtotalRow(*records, row))
        --row;
    if (isSubtotalRow(*records, row))
        return;
    PostingState& state = module_->postingRules().state();
    state.InsertAnchorDate = records->valueAt(row, records->fieldIndex(QStringLiteral("TRDATE"))).toDate();
    state.InsertAnchorOrder = records->valueAt(row, records->fieldIndex(QStringLiteral("TRORDER"))).toInt() + 1;
    state.InsertAnchorKnown = true;
    if (records->currentRow() != row)
        records->moveTo(row);
    if (!records->atEnd())
        records->next();
    grTrans_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void TTransactionsFrame::addTransaction()
{
    ShellHost* host = ShellHost::instance();
    if (!module_ || !active_ || !splMain_->isVisible() || (host && host->activeFrameId() != FrameId))
        return;
    Dataset* records = focusedDataset();
    if (!records->isActive())
        return;
    if (!forecastFocused_)
        prepareInsert();
    if (records->isEmpty() || records->atEnd())
        records->append();
    else
        records->insert();
    TallicorGrid* grid = focusedRegisterGrid();
    grid->setFocus();
    const int date = grid->columnOfField(QStringLiteral("TRDATE"));
    if (date >= 0 && records->currentRow() >= 0)
        grid->setCurrentIndex(grid->model()->index(records->currentRow(), date));
}

void TTransactionsFrame::editTransaction()
{
    Dataset* records = focusedDataset();
    if (!records || !records->isActive() || records->isEmpty() || isSubtotalRow(*records, records->currentRow()))
        return;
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
    if (grid->selectionKind() == TallicorGrid::SelectionKind::None || marks.ShiftSelectPending) {
        marks.ShiftSelectPending = false;
        if (records->currentRow() >= 0)
            grid->selectRows({records->currentRow()});
    }
    if (!ConfirmDeletion(QLatin1String(DeleteQuestions::SelectedRecords)))
        return;
    if (records->state() == RecordSet::State::Insert) {
        records->cancel();
        return;
    }
    if (records->isEditing())
        records->cancel();

    PostingRules& rules = module_->postingRules();
    try {
        if (!forecastFocused_ && grid->selectionKind() == TallicorGrid::SelectionKind::All) {
            WaitCursor hourglass;
            ShownRowsDeletion::Result result;
            {
                Bulk bulk;
                result = ShownRowsDeletion::run(*module_, filter_, transactionRowCount());
            }
            grid->clearGridSelection();
            if (!result.deleted) {
                rules.refreshKeepingPosition(records, false);
                ShowWarningMessage(ShownRowsDeletion::ChangedMessage.arg(result.expected).arg(result.selected));
                return;
            }
            rules.state().RowDeleteDone = result.selected > 0;
            module_->executeProcedure(QStringLiteral("TRANSACTIONS_RECALC_DELETE"));
            rules.refreshCategoryLists();
            marks.markAllStale();
            rules.refreshKeepingPosition(records, false);
            rules.finishDeletion(*records);
        } else {
            WaitCursor hourglass;
            const QList<int> rows = grid->selectedRowNumbers();
            grid->clearGridSelection();
            rules.deleteTransactionRows(*records, rows);
        }
    } catch (...) {
        marks.BulkOperation = false;
        throw;
    }
    updateFooters();
    updateRowCount();
}

// --- moving -------------------------------------------------------------------------------------

void TTransactionsFrame::moveTransaction(bool up)
{
    Dataset* records = focusedDataset();
    if (!records || !records->isActive() || records->isEmpty())
        return;
    if (!RegisterOperations::moveCurrentRow(*module_, *records, up)) {
        ShowInformationMessage(RegisterOperations::SortedByDateMessage);
        return;
    }
    focusedRegisterGrid()->setFocus();
}

// --- filters ------------------------------------------------------------------------------------

void TTransactionsFrame::toggleFilter()
{
    filter_.filterActive = !filter_.filterActive;
    finishEditing(module_->qTransactions());
    buildRegisterQuery();
}

void TTransactionsFrame::clearFilter()
{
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
    if (rows.isEmpty())
        rows << records->currentRow();
    const int current = records->currentRow();
    RegisterOperations::toggleHighlight(*module_, *records, rows);
    if (current >= 0 && current < records->rowCount())
        records->moveTo(current);
}

void TTransactionsFrame::activateSelectedForecasts()
{
    Dataset* forecast = module_ ? module_->qFutureTransactions() : nullptr;
    if (!forecast || !forecast->isActive() || forecast->isEmpty())
        return;
    finishEditing(forecast);
    QList<int> rows = grFutureTrans_->selectedRowNumbers();
    if (rows.isEmpty())
        rows << forecast->currentRow();
    QList<int> ids;
    const int key = forecast->fieldIndex(QStringLiteral("TRID"));
    for (int row : rows) {
        if (row >= 0 && row < forecast->rowCount())
            ids << forecast->valueAt(row, key).toInt();
    }
    if (forecastActivation()) {
        forecastActivation()(ids);
    } else {
        WaitCursor hourglass;
        for (int id : ids)
            module_->executeProcedure(QStringLiteral("ACTIVATEFUTURETRANSACTIONS"), {{QStringLiteral("PID"), id}});
        ProcessState& marks = ProcessState::instance();
        marks.ActualRecalcPending = marks.ForecastRecalcPending = true;
        marks.markAllStale();
        PostingRules& rules = module_->postingRules();
        if (!(marks.AutoRecalc && rules.recalculateBalancesNow())) {
            rules.refreshKeepingPosition(module_->qTransactions(), false);
            rules.refreshKeepingPosition(forecast, true);
        }
    }
    grFutureTrans_->clearGridSelection();
    updateFooters();
}

void TTransactionsFrame::toggleForecastPane()
{
    const QList<int> sizes = splMain_->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    if (sizes[1] > CollapsedForecastHeight + 2) {
        forecastHeight_ = sizes[1];
        splMain_->setSizes({total - CollapsedForecastHeight, CollapsedForecastHeight});
    } else {
        splMain_->setSizes({total - forecastHeight_, forecastHeight_});
    }
}
