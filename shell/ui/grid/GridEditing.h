#pragma once
#include <QString>

class TallicorGrid;

// The grid's own editing commands, without the program's marks around them (GridCommands
// adds those). Errors of the record set (a refused post, a value that does not fit) are raised.
namespace GridEditing {

// Selected rows, or every row when all is selected, are deleted (after the grid's question
// when it asks); a rectangle, selected columns, scattered cells or, with nothing selected,
// the current cell are cleared. Whole columns are cleared only after the delete question, and
// never a protected column (TallicorGrid::isProtectedColumn): that is refused with a message.
void deleteSelection(TallicorGrid& grid);
// Deletes these rows (model rows), last first.
void deleteRows(TallicorGrid& grid, QList<int> rows);
// Sets the cells of the selection (or the current cell) empty, row by row, posting each row.
void clearSelectedCells(TallicorGrid& grid);

// The selection (or the current cell) as tab-separated text, as the grid shows it.
QString selectionText(const TallicorGrid& grid);

// How far a paste got: the rows of the text, and those stored. Kept up to date as the paste
// goes, so that a paste that fails part way can still tell what went in.
struct PasteProgress
{
    int rows = 0;
    int posted = 0;
};

// Puts tab-separated text into the grid from the selection's top left cell (or the current
// cell) on, one row per line, appending rows past the end; each changed row is posted.
void paste(TallicorGrid& grid, const QString& text, PasteProgress* progress = nullptr);

inline constexpr char DeleteRowsQuestion[] = "Delete the selected rows?";
inline constexpr char ClearColumnsQuestion[] = "Clear the selected column(s) in every row?";
// "The column "<title>" cannot be cleared in every row. ..."
QString protectedColumnMessage(const QString& title);

} // namespace GridEditing
