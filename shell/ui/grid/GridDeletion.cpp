/*
 * Prepares a section's row deletion: SelectRowsToDelete makes the grid's selection hold the rows
 * to delete, and DropRowInEdit cancels a pending edit or insert first.
 */
#include "shell/ui/grid/GridDeletion.h"

#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/RecordSet.h"

void SelectRowsToDelete(TallicorGrid* grid, int currentRow, bool shiftSelectPending)
{
    if (grid->selectionKind() == TallicorGrid::SelectionKind::None) {
        grid->selectRows({currentRow});
    } else if (shiftSelectPending) {
        QList<int> rows = grid->selectedRowNumbers();
        if (!rows.contains(currentRow))
            rows.append(currentRow);
        grid->selectRows(rows);
    }
}

bool DropRowInEdit(RecordSet& records)
{
    if (records.state() == RecordSet::State::Insert) {
        records.cancel();
        return true;
    }
    // An edit of an existing row is discarded, not posted, and false lets the caller go on to
    // delete the selected rows.
    if (records.state() == RecordSet::State::Edit)
        records.cancel();
    return false;
}
