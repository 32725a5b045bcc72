/*
 * Carries out the grid's delete, clear, copy and paste, either on the grid's RecordSet when it has
 * one or else directly on its item model. deleteSelection picks, by selection kind, between
 * deleteRows and clearSelectedCells, asking first where the kind or the grid requires it.
 * selectionText and paste convert between cells and tab-separated text through TabularText, with
 * GridBlock giving the selected rows and columns. Record-set writes go row by row: editRow puts
 * the record set on the row, the values are set, then the row is posted before the next one is
 * touched.
 */
#include "shell/ui/grid/GridEditing.h"

#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/GridBlock.h"
#include "shell/ui/grid/GridCellText.h"
#include "shell/ui/grid/TabularText.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/RecordSet.h"
#include "store/db/DbError.h"

#include <algorithm>

namespace GridEditing {

namespace {

// The field behind a grid column, or nullptr when the column has none or cannot be written.
const FieldDef* writableField(const TallicorGrid& grid, int column)
{
    RecordSet* records = grid.recordSet();
    if (!records)
        return nullptr;
    // A column whose field name the record set does not know gives a negative index and so no
    // field.
    const int index = records->fieldIndex(grid.fieldName(column));
    if (index < 0)
        return nullptr;
    const FieldDef& field = records->fields()[static_cast<size_t>(index)];
    return field.readOnly ? nullptr : &field;
}

// Puts the record set on a row in edit mode, leaving an edit or insert of that row as it is.
void editRow(RecordSet& records, int row)
{
    // Moving only when the row differs keeps a pending edit or insert of this very row, so
    // isEditing below sees it and no second edit() starts.
    if (records.currentRow() != row)
        records.moveTo(row);
    if (!records.isEditing())
        records.edit();
}

} // namespace

void deleteRows(TallicorGrid& grid, QList<int> rows)
{
    // Deleting from the highest row down keeps the lower row numbers still to go pointing at the
    // same rows; sorted, duplicates sit together for unique. E.g. {2, 5, 2} becomes {5, 2}: row 5
    // goes first, and row 2 is still row 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    RecordSet* records = grid.recordSet();
    for (int row : rows) {
        if (records) {
            // Rows at or past the current row count are skipped rather than removed.
            if (row >= records->rowCount())
                continue;
            // A pending edit of another row is posted by the move; one of this row is dropped.
            if (records->currentRow() != row)
                records->moveTo(row);
            records->remove();
        } else if (grid.model() && row < grid.model()->rowCount()) {
            grid.model()->removeRows(row, 1);
        }
    }
    // The selection named rows that are gone now.
    grid.clearGridSelection();
}

void clearSelectedCells(TallicorGrid& grid)
{
    // block.rows and block.columns span the selection; block.includes tells which cells in that
    // span are really selected, so scattered cells clear only themselves.
    const GridBlock block = GridBlock::selection(grid);
    RecordSet* records = grid.recordSet();
    for (int row : block.rows) {
        if (records) {
            // Fields are gathered per row because includes depends on the row; a row with no
            // writable selected field is neither edited nor posted.
            QList<const FieldDef*> fields;
            for (int column : block.columns) {
                const FieldDef* field = writableField(grid, column);
                if (field && block.includes(row, column))
                    fields << field;
            }
            if (fields.isEmpty() || row >= records->rowCount())
                continue;
            editRow(*records, row);
            for (const FieldDef* field : fields)
                records->setValue(field->name, QVariant());
            // One post per row, each before the next row is put in edit.
            records->post();
        } else if (QAbstractItemModel* model = grid.model()) {
            for (int column : block.columns) {
                const QModelIndex index = model->index(row, column);
                // Cells the model does not let edit are skipped.
                if (block.includes(row, column) && (model->flags(index) & Qt::ItemIsEditable))
                    model->setData(index, QVariant(), Qt::EditRole);
            }
        }
    }
}

QString protectedColumnMessage(const QString& title)
{
    return QStringLiteral("The column \"%1\" cannot be cleared in every row.\nSelect the cells to clear, or the rows "
                          "to delete.")
        .arg(title);
}

void deleteSelection(TallicorGrid& grid)
{
    switch (grid.selectionKind()) {
    case TallicorGrid::SelectionKind::Columns: {
        // A whole column of names, dates or types emptied in every row is never what was meant.
        for (int column : grid.selectedColumnNumbers()) {
            if (grid.isProtectedColumn(column)) {
                ShowWarningMessage(protectedColumnMessage(grid.columnTitle(column)));
                return;
            }
        }
        // Clearing whole columns always asks, while row deletion asks only when the grid's
        // confirmDelete is set.
        if (!ConfirmDeletion(QLatin1String(ClearColumnsQuestion)))
            return;
        clearSelectedCells(grid);
        return;
    }
    case TallicorGrid::SelectionKind::Rows:
    case TallicorGrid::SelectionKind::All: {
        // With All selected GridBlock gives every row, so the whole grid is deleted.
        const QList<int> rows = GridBlock::selection(grid).rows;
        if (rows.isEmpty())
            return;
        if (grid.confirmDelete() && !AskConfirmation(QLatin1String(DeleteRowsQuestion)))
            return;
        deleteRows(grid, rows);
        return;
    }
    // No selection, a rectangle or scattered cells: cleared without a question.
    default:
        clearSelectedCells(grid);
        return;
    }
}

QString selectionText(const TallicorGrid& grid)
{
    const GridBlock block = GridBlock::selection(grid);
    const QAbstractItemModel* model = grid.model();
    // No model or an empty block gives empty text.
    if (!model || block.isEmpty())
        return QString();
    QList<QStringList> rows;
    rows.reserve(block.rows.size());
    for (int row : block.rows) {
        QStringList cells;
        for (int column : block.columns)
            cells << (block.includes(row, column) ? model->index(row, column).data(Qt::DisplayRole).toString()
                                                  : QString());
        rows << cells;
    }
    // Lines are joined with CR LF.
    return TabularText::encode(rows, QStringLiteral("\r\n"));
}

void paste(TallicorGrid& grid, const QString& text, PasteProgress* progress)
{
    const QList<QStringList> rows = TabularText::decode(text);
    QAbstractItemModel* model = grid.model();
    PasteProgress ignored;
    PasteProgress& done = progress ? *progress : ignored;
    // Progress is reset first, rows set to the line count, so a caller that catches an error reads
    // how many rows were posted before it.
    done = PasteProgress{static_cast<int>(rows.size()), 0};
    if (rows.isEmpty() || !model)
        return;
    if (RecordSet* records = grid.recordSet())
        records->fetchAllRows(); // row numbers read below stay right while the rows are written

    // startColumn indexes this list, so consecutive text cells go to consecutive entries of it.
    const QList<int> columns = grid.visibleColumns();
    int startRow = 0;
    int startColumn = 0; // index into columns
    const TallicorGrid::CellRange range = grid.selectionRange();
    if (grid.selectionKind() != TallicorGrid::SelectionKind::None && range.isValid()) {
        startRow = range.top;
        // The first listed column whose visual position is at or right of the selection's left
        // edge starts the paste; e.g. with range.left 2 and listed visual positions 0, 1, 3, the
        // paste starts at the third entry. If none qualifies startColumn stays 0.
        for (int i = 0; i < columns.size(); ++i) {
            if (grid.horizontalHeader()->visualIndex(columns[i]) >= range.left) {
                startColumn = i;
                break;
            }
        }
    } else if (grid.currentIndex().isValid()) {
        startRow = grid.currentIndex().row();
        // indexOf gives -1 when the current column is not listed; max turns that into the first
        // listed column.
        startColumn = std::max(0, static_cast<int>(columns.indexOf(grid.currentIndex().column())));
    }

    RecordSet* records = grid.recordSet();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int row = startRow + static_cast<int>(i);
        const QStringList& cells = rows[i];
        if (records) {
            // Rows past the end are appended, so a paste can grow the grid.
            if (row < records->rowCount())
                editRow(*records, row);
            else
                records->append();
            // Text cells beyond the last listed column are dropped.
            for (qsizetype j = 0; j < cells.size() && startColumn + j < columns.size(); ++j) {
                const int column = columns[startColumn + static_cast<int>(j)];
                const FieldDef* field = writableField(grid, column);
                // A read-only or unknown field skips its text cell; the cells after it still go to
                // their own columns.
                if (!field)
                    continue;
                FieldDef titled = *field; // the message names the column as the grid shows it
                titled.displayLabel = grid.columnTitle(column);
                QVariant value;
                QString error;
                // A conversion failure throws DbError with GridCellText's message; the current row
                // is not yet posted, and done.posted counts the rows that were.
                if (!GridCellText::fromText(titled, cells[j], &value, &error))
                    throw DbError(error);
                records->setValue(field->name, value);
            }
            records->post();
            ++done.posted;
        } else {
            // An append the model refuses ends the paste quietly, posted counting the rows written
            // so far.
            if (row >= model->rowCount() && !model->insertRows(model->rowCount(), 1))
                return;
            for (qsizetype j = 0; j < cells.size() && startColumn + j < columns.size(); ++j) {
                const QModelIndex index = model->index(row, columns[startColumn + static_cast<int>(j)]);
                // Plain models get the raw text; no conversion by field happens here.
                if (model->flags(index) & Qt::ItemIsEditable)
                    model->setData(index, cells[j], Qt::EditRole);
            }
            ++done.posted;
        }
    }
}

} // namespace GridEditing
