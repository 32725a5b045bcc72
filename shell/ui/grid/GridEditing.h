#pragma once
#include <QString>

class TallicorGrid;

// The grid's own editing commands, without the program's marks around them (GridCommands
// adds those). Errors of the record set (a refused post, a value that does not fit) are raised.
namespace GridEditing {

// Selected rows, or every row when all is selected, are deleted (after the grid's question
// when it asks); a rectangle, selected columns, scattered cells or, with nothing selected,
// the current cell are cleared.
void deleteSelection(TallicorGrid& grid);
// Deletes these rows (model rows), last first.
void deleteRows(TallicorGrid& grid, QList<int> rows);
// Sets the cells of the selection (or the current cell) empty, row by row, posting each row.
void clearSelectedCells(TallicorGrid& grid);

// The selection (or the current cell) as tab-separated text, as the grid shows it.
QString selectionText(const TallicorGrid& grid);

// Puts tab-separated text into the grid from the selection's top left cell (or the current
// cell) on, one row per line, appending rows past the end; each changed row is posted.
void paste(TallicorGrid& grid, const QString& text);

inline constexpr char DeleteRowsQuestion[] = "Delete the selected rows?";

} // namespace GridEditing
