/*
 * Carries out the grid commands of the shell: the Enter, Delete, Ctrl+Delete, Escape, Down and
 * paste keys, clipboard cut, copy and paste, select-all, deletion, and the sum shown for a
 * selection or the whole grid. The forms without a grid argument act on the grid that holds the
 * focus or contains the focused widget. Paste and delete raise ProcessState's BulkOperation flag
 * while GridEditing works. Afterwards they may mark recalculations due by the record set's tag and
 * call the FrameworkHooks that are set for the follow-up processing.
 */
#include "shell/ui/grid/GridCommands.h"

#include "shell/NumberFormats.h"
#include "shell/FlagScope.h"
#include "shell/ProcessState.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/FrameworkHooks.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/WaitCursor.h"
#include "shell/ui/grid/GridEditing.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/FieldValue.h"
#include "store/dataset/RecordSet.h"
#include "store/db/DbError.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <cmath>

namespace {

// FinishGridBulkEdit runs post-processing only while the host's active frame has this id.
constexpr int TransactionsFrameId = 8;

Qt::KeyboardModifiers plain(Qt::KeyboardModifiers modifiers)
{
    // Keeps only Shift, Control, Alt and Meta and drops bits such as Qt::KeypadModifier, so a
    // check like modifiers == Qt::NoModifier also holds for the keypad's Delete or Down.
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// A new row counts as touched once the user typed into it: the posting rules' mark, or a value
// set on the row after its defaults (which covers grids without posting rules).
bool newRowTouched(const RecordSet& dataset)
{
    return ProcessState::instance().RecordDirty || dataset.modified();
}

QLineEdit* cellEditor(TallicorGrid& grid)
{
    if (!grid.isEditingCell())
        return nullptr;
    // The open editor is taken to be the first visible QLineEdit child of the viewport; the result
    // is null when none is found.
    for (QLineEdit* editor : grid.viewport()->findChildren<QLineEdit*>()) {
        if (!editor->isHidden())
            return editor;
    }
    return nullptr;
}

void markAfterDelete(int tag)
{
    ProcessState& state = ProcessState::instance();
    // Tags not listed here, such as 30 or 50, mark nothing.
    switch (tag) {
    case 10: // actual transactions
        state.ActualRecalcPending = true;
        state.markAllStale();
        break;
    case 20: // forecasts
        state.ForecastRecalcPending = true;
        state.NetWorthStale = true;
        break;
    case 120: // loan terms
        state.NetWorthStale = true;
        break;
    default:
        break;
    }
}

// -1 for a credit column, 1 for a debit column, 0 for any other: characters 9 to 11 of the
// account amount columns ("TRDACC07CREAA") or the statement rows' TRCREAA and TRDEBAA.
int columnSign(const QString& field)
{
    // The name is uppercased first, so case does not matter. Tracing "TRDACC07CREAA": mid(8, 3) is
    // "CRE", giving -1. A name shorter than nine characters has an empty middle and can only match
    // the two exact names.
    const QString name = field.toUpper();
    const QString middle = name.mid(8, 3);
    if (middle == QLatin1String("CRE") || name == QLatin1String("TRCREAA"))
        return -1;
    if (middle == QLatin1String("DEB") || name == QLatin1String("TRDEBAA"))
        return 1;
    return 0;
}

bool isNumericValue(const QVariant& value)
{
    return FieldValue::isNumeric(static_cast<QMetaType::Type>(value.metaType().id()));
}

// Whether a column holds numbers: by its field where the grid shows a record set, else by value.
bool numericColumn(const TallicorGrid& grid, int column, const QVariant& sample)
{
    if (RecordSet* records = grid.recordSet()) {
        const int field = records->fieldIndex(grid.fieldName(column));
        // A column whose field is not in the record set (index -1) falls back to the sample
        // value's type.
        if (field >= 0)
            return FieldValue::isNumeric(records->fields()[static_cast<size_t>(field)].type);
    }
    return isNumericValue(sample);
}

// Sums stop being "exactly 0" only by a difference that amounts can hold, not by the binary
// residue of adding decimal fractions (0.1 + 0.2 - 0.3).
constexpr double ZeroTolerance = 5e-10;

class RunningSum
{
public:
    void add(double value)
    {
        // marked_ latches once the total has gone beyond the tolerance. So 5 then -5 still shows
        // "Sum = 0", while a range that only ever added zeros shows nothing at all.
        total_ += value;
        if (std::fabs(total_) > ZeroTolerance)
            marked_ = true;
    }
    QString text(bool selection) const
    {
        if (!marked_)
            return QString();
        const QString prefix = selection ? QStringLiteral("Selection ") : QString();
        if (std::fabs(total_) <= ZeroTolerance)
            return prefix + QStringLiteral("Sum = 0");
        return prefix + QStringLiteral("Sum = ") + NumberFormats::formatAmount(total_);
    }

private:
    double total_ = 0;
    bool marked_ = false;
};

} // namespace

// Returns a reference, so callers set the flag in ProcessState directly, as the Down key handling
// does.
bool& AppendAtEnd()
{
    return ProcessState::instance().AppendAtEnd;
}

TallicorGrid* FocusedGrid()
{
    // Walks up from the focused widget, so a focused cell editor inside the viewport still leads
    // to its grid.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* grid = qobject_cast<TallicorGrid*>(widget))
            return grid;
    }
    return nullptr;
}

bool CtrlDeleteRoutedForTag(int tag)
{
    // Ctrl+Delete triggers the grid's delete command only for record sets with these tags; for any
    // other tag the key does nothing.
    switch (tag) {
    case 10:  // "Delete Transaction"
    case 20:
    case 30:  // "Delete Scheduled Transaction"
    case 40:  // "Delete Manual Entry" (the net-worth grid is the only one given a command)
    case 50:  // "Delete Account"
    case 60:
    case 80:  // "Delete Budget Category"
    case 90:
    case 91:
    case 92:
    case 120: // "Delete Loan Term/Extra Payment"
        return true;
    default:
        return false;
    }
}

void HandleGridEnter(TallicorGrid* grid)
{
    if (!grid)
        return;
    RecordSet* dataset = grid->recordSet();
    const ProcessState& state = ProcessState::instance();
    const bool inserting = dataset && dataset->state() == RecordSet::State::Insert;
    const QString name = grid->objectName();
    // Enter first moves to the next row. It stays in place during recalculation cleanup, while a
    // new row is being inserted, and in the grNetWorth and grMortgageTerms grids. Without a record
    // set the current index moves down one row and stays put on the last row.
    if (!state.RecalcCleanupRequested && !inserting && name != QLatin1String("grNetWorth") &&
        name != QLatin1String("grMortgageTerms")) {
        if (dataset) {
            if (dataset->isActive() && !dataset->isEmpty())
                dataset->next();
        } else if (grid->model()) {
            const QModelIndex current = grid->currentIndex();
            if (current.isValid() && current.row() + 1 < grid->model()->rowCount())
                grid->setCurrentIndex(grid->model()->index(current.row() + 1, current.column()));
        }
    }
    // The post comes after the move: a record still editing and modified at this point is posted.
    if (dataset && dataset->isEditing() && dataset->modified())
        dataset->post();

    const QModelIndex current = grid->currentIndex();
    // The cell editor opens only on a valid, editable cell of a grid that has edit triggers. Its
    // text is then all selected, so typing replaces it.
    if (!current.isValid() || !(grid->model()->flags(current) & Qt::ItemIsEditable) ||
        grid->editTriggers() == QAbstractItemView::NoEditTriggers)
        return;
    grid->edit(current);
    if (QLineEdit* editor = cellEditor(*grid))
        editor->selectAll();
}

bool HandleGridKeyDown(int key, Qt::KeyboardModifiers shift, RecordSet* dataset, TallicorGrid* grid)
{
    ProcessState& state = ProcessState::instance();
    const Qt::KeyboardModifiers modifiers = plain(shift);
    const bool editorShowing = grid && grid->isEditingCell();

    // Plain Delete with no cell editor open: an ordinary row goes through DeleteFromGrid; a new
    // row the user has typed into is posted first and then deleted; an untouched new row is only
    // cancelled. The key is consumed in all three cases.
    if (key == Qt::Key_Delete && modifiers == Qt::NoModifier && !editorShowing) {
        if (!dataset || dataset->state() != RecordSet::State::Insert) {
            DeleteFromGrid(grid);
        } else if (newRowTouched(*dataset)) {
            dataset->post();
            DeleteFromGrid(grid);
        } else {
            dataset->cancel();
        }
        return true;
    }
    if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        // The grid's own Ctrl+Delete (delete the current row) never runs.
        QAction* command = grid ? grid->deleteCommand() : nullptr;
        // Ctrl+Delete is always consumed, even when there is no command or the tag is not routed.
        if (command && dataset && CtrlDeleteRoutedForTag(dataset->tag()))
            command->trigger();
        return true;
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        // Escape is consumed only when it cancels an edit; otherwise returning false leaves the
        // key to the grid.
        if (dataset && dataset->isEditing()) {
            dataset->cancel();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Down && modifiers == Qt::NoModifier) {
        int row = -1;
        int rows = 0;
        if (dataset) {
            row = dataset->currentRow();
            rows = dataset->rowCount();
        } else if (grid && grid->model()) {
            row = grid->currentIndex().row();
            rows = grid->model()->rowCount();
        }
        // With 5 rows and the current row at 4, Down sets AppendAtEnd, and on an untouched new row
        // the key is swallowed. On any other row the flag is cleared, and the key still goes on to
        // the grid.
        if (rows > 0 && row == rows - 1) {
            AppendAtEnd() = true;
            // No second new row below an untouched new row.
            if (dataset && dataset->state() == RecordSet::State::Insert && !newRowTouched(*dataset))
                return true;
        } else {
            AppendAtEnd() = false;
        }
        return false;
    }
    // Ctrl+V and Shift+Insert are consumed even when PasteIntoGrid refuses the grid.
    if ((key == Qt::Key_V && modifiers == Qt::ControlModifier) ||
        (key == Qt::Key_Insert && modifiers == Qt::ShiftModifier)) {
        PasteIntoGrid(grid);
        return true;
    }
    // Shift+Up or Shift+Down while editing only raises ShiftSelectPending, and the grid still
    // handles the key.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers == Qt::ShiftModifier && dataset &&
        dataset->isEditing())
        state.ShiftSelectPending = true;
    return false;
}

void CutFromGrid()
{
    CutFromGrid(FocusedGrid());
}

void CutFromGrid(TallicorGrid* grid)
{
    // Cut needs an editable grid. The clipboard is filled inside the hourglass scope, then the
    // selection is deleted just as the Delete key deletes it.
    if (!grid || !grid->isEditable())
        return;
    {
        WaitCursor hourglass;
        QApplication::clipboard()->setText(GridEditing::selectionText(*grid));
    }
    DeleteFromGrid(grid);
}

void CopyFromGrid()
{
    CopyFromGrid(FocusedGrid());
}

void CopyFromGrid(TallicorGrid* grid)
{
    // Copy needs only a model, so it also works on grids that cannot be edited.
    if (!grid || !grid->model())
        return;
    WaitCursor hourglass;
    QApplication::clipboard()->setText(GridEditing::selectionText(*grid));
}

void PasteIntoGrid()
{
    PasteIntoGrid(FocusedGrid());
}

void PasteIntoGrid(TallicorGrid* grid)
{
    if (!grid || !grid->pasteAllowed() || !grid->isEditable())
        return;
    // With the cell editor open the clipboard goes into the cell, replacing the selected text.
    if (QLineEdit* editor = cellEditor(*grid)) {
        if (editor->hasSelectedText())
            editor->del();
        editor->paste();
        return;
    }
    ProcessState& state = ProcessState::instance();
    RecordSet* dataset = grid->recordSet();
    WaitCursor hourglass;
    GridEditing::PasteProgress progress;
    QString failure;
    bool failed = false;
    // Errors derived from std::exception are caught below, so the flag is lowered before any
    // message box opens.
    state.BulkOperation = true;
    try {
        GridEditing::paste(*grid, QApplication::clipboard()->text(), &progress);
    } catch (const SilentAbort&) {
        failed = true; // whoever abandoned it has said why
    } catch (const DbError& error) {
        failed = true;
        failure = error.text();
    } catch (const std::exception& error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    }
    state.BulkOperation = false;
    // A record left editing by the failure is cancelled.
    if (failed && dataset && dataset->isEditing())
        dataset->cancel();
    // The rows that went in before a failure need their balances and lists as much as a
    // complete paste does.
    if (!failed || progress.posted > 0)
        FinishGridBulkEdit();
    if (!failed)
        return;
    // An error with text shows its text in an error box, with the pasted count after a blank line.
    // A silent abort shows the count only if some rows went in, for example "3 of 10 rows were
    // pasted before this; the rest were not."
    const QString pasted = PastedRowsText(progress.posted, progress.rows);
    if (!failure.isEmpty())
        ShowErrorMessage(failure + QStringLiteral("\n\n") + pasted);
    else if (progress.posted > 0)
        ShowInformationMessage(pasted);
}

QString PastedRowsText(int posted, int rows)
{
    if (posted == 0)
        return QStringLiteral("No row was pasted.");
    return QStringLiteral("%1 of %2 rows were pasted before this; the rest were not.").arg(posted).arg(rows);
}

void FinishGridBulkEdit()
{
    // Each hook runs only if it is set. Post-processing additionally needs the transactions frame
    // to be active and AutoRecalc to be on.
    if (FrameworkHooks::refreshCategoryLists)
        FrameworkHooks::refreshCategoryLists();
    ShellHost* host = ShellHost::instance();
    if (host && host->activeFrameId() == TransactionsFrameId && ProcessState::instance().AutoRecalc &&
        FrameworkHooks::afterPostProcessing)
        FrameworkHooks::afterPostProcessing();
}

void SelectAllInGrid()
{
    SelectAllInGrid(FocusedGrid());
}

void SelectAllInGrid(TallicorGrid* grid)
{
    if (grid)
        grid->selectAll();
}

void DeleteGridSelection(TallicorGrid* grid)
{
    if (!grid || !grid->model())
        return;
    RecordSet* dataset = grid->recordSet();
    // A grid without a record set counts as tag 0, which markAfterDelete ignores.
    const int tag = dataset ? dataset->tag() : 0;
    // The statement import deletes its selected rows through its own command.
    if (tag == 70 && grid->selectionKind() != TallicorGrid::SelectionKind::None)
        return;
    {
        WaitCursor hourglass;
        FlagScope bulk(ProcessState::instance().BulkOperation);
        try {
            GridEditing::deleteSelection(*grid);
        } catch (...) {
            markAfterDelete(tag); // rows deleted before the failure still need their recalculation
            throw;
        }
    }
    markAfterDelete(tag);
    const ProcessState& state = ProcessState::instance();
    // Post-processing runs once after the deletion, under its own hourglass, whenever a
    // recalculation is pending. Deleting under tag 10 or 20 sets one, and a flag already pending
    // from earlier also counts.
    if ((state.ActualRecalcPending || state.ForecastRecalcPending) && FrameworkHooks::afterPostProcessing) {
        WaitCursor hourglass;
        FrameworkHooks::afterPostProcessing();
    }
}

void DeleteFromGrid(TallicorGrid* grid)
{
    if (!grid || !grid->model())
        return;
    const TallicorGrid::SelectionKind kind = grid->selectionKind();
    QAction* command = grid->deleteCommand();
    // Whole-row and select-all selections go through the section's own delete command. Any other
    // selection, or a grid without a command, is deleted through DeleteGridSelection.
    if (command && (kind == TallicorGrid::SelectionKind::Rows || kind == TallicorGrid::SelectionKind::All)) {
        command->trigger(); // a disabled command deletes nothing
        return;
    }
    DeleteGridSelection(grid);
}

QString GridSumText(TallicorGrid* grid, bool wholeGrid)
{
    if (!grid || !grid->model())
        return QString();
    const QAbstractItemModel* model = grid->model();
    RunningSum sum;
    if (!wholeGrid) {
        // A selection sum exists only for a rectangle; any other selection kind gives empty text.
        if (grid->selectionKind() != TallicorGrid::SelectionKind::Rectangle)
            return QString();
        const TallicorGrid::CellRange range = grid->selectionRange();
        for (int row = range.top; row <= range.bottom; ++row) {
            for (int position = range.left; position <= range.right; ++position) {
                const int column = grid->columnAtPosition(position);
                if (column < 0 || grid->isColumnHidden(column))
                    continue;
                const QModelIndex index = model->index(row, column);
                const QVariant value = index.data(Qt::EditRole);
                // Numeric cells add their value, negated in credit columns. Other cells add what
                // their shown text parses to as an amount, or 0. For example, a debit of 100 and a
                // credit of 40 in one rectangle sum to 60.
                if (numericColumn(*grid, column, value)) {
                    const double number = value.isNull() ? 0.0 : value.toDouble();
                    sum.add(columnSign(grid->fieldName(column)) < 0 ? -number : number);
                } else {
                    sum.add(NumberFormats::parseAmount(index.data(Qt::DisplayRole).toString()).value_or(0.0));
                }
            }
        }
        return sum.text(true);
    }

    // The whole-grid sum covers only the signed columns: debits add, credits subtract, and every
    // other column is left out.
    QList<QPair<int, int>> signedColumns; // column, sign
    for (int column : grid->visibleColumns()) {
        const int sign = columnSign(grid->fieldName(column));
        if (sign != 0)
            signedColumns.append({column, sign});
    }
    // Subtotal rows of the register are not transactions.
    int typeField = -1;
    RecordSet* records = grid->recordSet();
    if (grid->objectName() == QLatin1String("grTrans") && records)
        typeField = records->fieldIndex(QStringLiteral("TRTYPE"));
    for (int row = 0; row < model->rowCount(); ++row) {
        // typeField stays -1 in any grid but grTrans, so every row counts there.
        if (typeField >= 0 && records->valueAt(row, typeField).toString() == QLatin1String("Z"))
            continue;
        for (const auto& [column, sign] : signedColumns) {
            const QVariant value = model->index(row, column).data(Qt::EditRole);
            sum.add(value.isNull() ? 0.0 : sign * value.toDouble());
        }
    }
    return sum.text(false);
}
