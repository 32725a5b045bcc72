/*
 * Resolves which cells a grid command works on. Before naming rows, both builders make the grid's
 * record set read all its rows. wholeGrid takes every row by the visible columns. selection
 * switches on the grid's selection kind to fill rows and columns and, for scattered cells, the
 * marked keys.
 */
#include "shell/ui/grid/GridBlock.h"

#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/RecordSet.h"

namespace {

// A block names rows by number: a record set still reading its first rows is read to the end
// first, so that the numbers stay right while the block is used.
void readEveryRow(const TallicorGrid& grid)
{
    if (RecordSet* records = grid.recordSet())
        records->fetchAllRows();
}

QList<int> allRows(const TallicorGrid& grid)
{
    readEveryRow(grid);
    QList<int> rows;
    // Without a model the row list is empty, so the block is empty.
    const int count = grid.model() ? grid.model()->rowCount() : 0;
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows << row;
    return rows;
}

} // namespace

GridBlock GridBlock::wholeGrid(const TallicorGrid& grid)
{
    return GridBlock{allRows(grid), grid.visibleColumns(), {}};
}

GridBlock GridBlock::selection(const TallicorGrid& grid)
{
    readEveryRow(grid);
    GridBlock block;
    switch (grid.selectionKind()) {
    case TallicorGrid::SelectionKind::None: {
        const QModelIndex current = grid.currentIndex();
        // With nothing selected the block is the current cell alone. It is empty when there is no
        // current cell or its column is hidden.
        if (current.isValid() && !grid.isColumnHidden(current.column()))
            block = GridBlock{{current.row()}, {current.column()}, {}};
        break;
    }
    case TallicorGrid::SelectionKind::All:
        block = wholeGrid(grid);
        break;
    case TallicorGrid::SelectionKind::Rows:
        block = GridBlock{grid.selectedRowNumbers(), grid.visibleColumns(), {}};
        break;
    case TallicorGrid::SelectionKind::Columns:
        // A whole-column selection spans every row; allRows reads the record set to the end first.
        block = GridBlock{allRows(grid), grid.selectedColumnNumbers(), {}};
        break;
    case TallicorGrid::SelectionKind::Rectangle: {
        const TallicorGrid::CellRange range = grid.selectionRange();
        // A rectangle's rows run from its top to its bottom. Its columns are visual positions
        // mapped to logical columns, skipping positions with no column and hidden columns. For
        // example, positions 2 to 4 with the column at position 3 hidden give two columns.
        for (int row = range.top; row <= range.bottom; ++row)
            block.rows << row;
        for (int position = range.left; position <= range.right; ++position) {
            const int logical = grid.columnAtPosition(position);
            if (logical >= 0 && !grid.isColumnHidden(logical))
                block.columns << logical;
        }
        break;
    }
    case TallicorGrid::SelectionKind::Cells: {
        block.rows = grid.selectedRowNumbers();
        block.columns = grid.selectedColumnNumbers();
        // Rows and columns are the unions of the selected ones, and marked restricts the block to
        // the exact cells. For example, cells (1,2) and (3,5) give rows 1 and 3 and columns 2 and
        // 5, but only two of those four cells are included.
        for (const auto& [row, column] : grid.selectedCells())
            block.marked.insert(key(row, column));
        break;
    }
    }
    return block;
}
