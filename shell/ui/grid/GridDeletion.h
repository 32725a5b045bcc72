#pragma once

class RecordSet;
class TallicorGrid;

// The steps a section's delete command takes around DeleteGridSelection.

// Marks the rows the command deletes: the current row when nothing is selected; while a Shift
// selection is pending, the selection with the current row added to it.
void SelectRowsToDelete(TallicorGrid* grid, int currentRow, bool shiftSelectPending);

// Gives up the row in edit before the selected rows go. True when it was a new row: dropping it
// was the whole deletion.
bool DropRowInEdit(RecordSet& records);
