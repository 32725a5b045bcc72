#pragma once
#include <QList>
#include <QSet>

class TallicorGrid;

// The cells a command works on: rows (model rows, ascending) by columns (logical, in display
// order, visible only). For a selection of scattered cells, only the marked cells count.
struct GridBlock
{
    QList<int> rows;
    QList<int> columns;
    QSet<quint64> marked; // (row << 32 | column) when only some cells of the block count

    bool includes(int row, int column) const
    {
        return marked.isEmpty() || marked.contains(key(row, column));
    }
    bool isEmpty() const { return rows.isEmpty() || columns.isEmpty(); }
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    // Every row and visible column.
    static GridBlock wholeGrid(const TallicorGrid& grid);
    // The selection by its kind: rows (all visible columns), columns (all rows), everything,
    // a rectangle, scattered cells; the current cell when nothing is selected.
    static GridBlock selection(const TallicorGrid& grid);
};
