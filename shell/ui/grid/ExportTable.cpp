/*
 * Turns a grid into an ExportTable. GridBlock picks the rows and the visible columns, for the
 * whole grid or only the selection. The header supplies the titles and the grid the pixel widths.
 * Each cell takes its display text and, for numbers and dates, also its edit-role value.
 */
#include "shell/ui/grid/ExportTable.h"

#include "shell/ui/grid/GridBlock.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/FieldValue.h"

#include <QDate>
#include <QDateTime>

bool ExportCell::isNumber() const
{
    return FieldValue::isNumeric(static_cast<QMetaType::Type>(value.metaType().id()));
}

bool ExportCell::isDate() const
{
    const int type = value.metaType().id();
    return type == QMetaType::QDate || type == QMetaType::QDateTime;
}

ExportTable ExportTable::fromGrid(const TallicorGrid& grid, bool selectionOnly)
{
    ExportTable table;
    const QAbstractItemModel* model = grid.model();
    // A grid without a model yields a table with no titles, widths or rows.
    if (!model)
        return table;
    const GridBlock block = selectionOnly ? GridBlock::selection(grid) : GridBlock::wholeGrid(grid);
    for (int column : block.columns) {
        table.titles << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        table.widths << grid.columnWidth(column);
    }
    table.rows.reserve(block.rows.size());
    for (int row : block.rows) {
        QList<ExportCell> cells;
        cells.reserve(block.columns.size());
        for (int column : block.columns) {
            ExportCell cell;
            // In a scattered selection, cells outside the marked set stay empty (no text, invalid
            // value) but keep their place, so every row has one cell per column.
            if (block.includes(row, column)) {
                const QModelIndex index = model->index(row, column);
                cell.text = index.data(Qt::DisplayRole).toString();
                const QVariant value = index.data(Qt::EditRole);
                if (!value.isNull()) {
                    cell.value = value;
                    // Only numeric and date values are kept; any other value is dropped, and the
                    // cell keeps just its display text.
                    if (!cell.isNumber() && !cell.isDate())
                        cell.value = QVariant();
                }
            }
            cells << cell;
        }
        table.rows << cells;
    }
    return table;
}
