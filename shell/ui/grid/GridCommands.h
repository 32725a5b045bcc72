#pragma once
#include <QString>
#include <Qt>

class RecordSet;
class TallicorGrid;

// The commands every editable grid shares. The forms without a grid argument act on the grid
// that has the keyboard focus (the Edit menu's commands) and do nothing when the focus is not
// in a grid or the grid does not permit the operation.

// The grid that has the focus (the focus may be in its cell editor), or nullptr.
TallicorGrid* FocusedGrid();

// Enter in a grid: to the next row (not while a changed date awaits its recalculation, not on a
// new row, not in the net-worth and loan-terms grids), post a changed row, edit the cell.
void HandleGridEnter(TallicorGrid* grid);

// Every key pressed in a grid. True when the key was handled here and must not reach the grid:
// Delete (the selection, or an untouched new row cancelled), Ctrl+Delete (the section's delete
// command for the datasets that have one; the grid's own row deletion never runs), Down on the
// last row after an untouched new row, Ctrl+V and Shift+Insert (PasteIntoGrid). Escape cancels
// the pending edit; Down marks AppendAtEnd; Shift+Up/Down while editing marks
// ShiftSelectPending.
bool HandleGridKeyDown(int key, Qt::KeyboardModifiers shift, RecordSet* dataset, TallicorGrid* grid);

// Whether Ctrl+Delete runs a section's delete command in grids of datasets with this tag.
bool CtrlDeleteRoutedForTag(int tag);

// The mark that Down on the last row sets: the posting rules put the next new row at the end.
// Process-wide, next to the other editing marks.
bool& AppendAtEnd();

// Copy, then the deletion of the selection as DeleteFromGrid does it.
void CutFromGrid();
void CutFromGrid(TallicorGrid* grid);
void CopyFromGrid();
void CopyFromGrid(TallicorGrid* grid);
void PasteIntoGrid();
void PasteIntoGrid(TallicorGrid* grid);
void SelectAllInGrid();
void SelectAllInGrid(TallicorGrid* grid);

// After rows were pasted or imported (also after a paste that failed part way, for the rows that
// went in): RefreshCategoryLists and, in the transactions section with automatic recalculation
// on, the transactions' after-post processing.
void FinishGridBulkEdit();

// Deletes the selected rows, or clears the selected cells (the current cell when nothing is
// selected), under BulkOperation; then sets the recalculation and stale marks of the dataset's
// kind and runs the after-post processing when a recalculation is pending. This is the grid's
// part of a section's delete command, run after the section has asked.
void DeleteGridSelection(TallicorGrid* grid);

// A deletion the user asks for in the grid (the Delete key, Cut): selected rows, or everything
// selected, go through the section's delete command (TallicorGrid::deleteCommand) so that its
// question and warnings apply; without a command, and for cells, DeleteGridSelection.
void DeleteFromGrid(TallicorGrid* grid);

// What a paste that failed part way tells besides the error: how many of the rows went in.
QString PastedRowsText(int posted, int rows);

// "Selection Sum = ..." of a rectangular selection (wholeGrid false), or "Sum = ..." of every
// row (wholeGrid true): credit columns (characters 9-11 of the field name "CRE", or TRCREAA)
// subtract, debit columns ("DEB", TRDEBAA) add. Empty when no cell made the total other than 0.
QString GridSumText(TallicorGrid* grid, bool wholeGrid);
