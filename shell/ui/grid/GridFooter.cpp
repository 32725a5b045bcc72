/*
 * Draws a footer row under a table view, placing each configured column's text beneath that column
 * as the horizontal header lays it out. A column holds either fixed text or a sum. Sums are read
 * from the model's edit-role values, formatted, and cached in sumTexts_ until invalidate() sets
 * dirty_ again. The first text() call after a change computes every sum at once, so painting the
 * cells one by one reuses a single pass over the rows.
 */
#include "shell/ui/grid/GridFooter.h"

#include "shell/NumberFormats.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

GridFooter::GridFooter(QTableView* grid) : QWidget(grid), grid_(grid)
{
    setObjectName(QStringLiteral("footer"));
}

int GridFooter::rowHeight() const
{
    // One font line plus 8 pixels of padding.
    return fontMetrics().height() + 8;
}

void GridFooter::setSum(int column, const QString& displayFormat)
{
    cells_[column] = Cell{true, displayFormat, QString()};
    invalidate();
}

void GridFooter::setText(int column, const QString& text)
{
    // Fixed text is not cached, so a repaint is enough and no sum needs recomputing.
    cells_[column] = Cell{false, QString(), text};
    update();
}

void GridFooter::clear(int column)
{
    cells_.remove(column);
    invalidate();
}

void GridFooter::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void GridFooter::invalidate()
{
    dirty_ = true;
    update();
}

QString GridFooter::text(int column) const
{
    const auto it = cells_.constFind(column);
    if (it == cells_.constEnd())
        return QString();
    if (!it->sum)
        return it->text;
    // Recomputes all sums only while dirty_ is set; later calls read the cache.
    computeSums();
    return sumTexts_.value(column);
}

double GridFooter::columnSum(int column) const
{
    const QAbstractItemModel* model = grid_->model();
    double total = 0;
    // A column past the model's width sums to zero.
    if (!model || column >= model->columnCount())
        return total;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QVariant value = model->index(row, column).data(Qt::EditRole);
        bool ok = false;
        // Null cells and values that do not convert to a number are skipped: cells of 10, "abc",
        // null and 2.5 sum to 12.5.
        const double number = value.isNull() ? 0 : value.toDouble(&ok);
        if (ok)
            total += number;
    }
    return total;
}

void GridFooter::computeSums() const
{
    if (!dirty_)
        return;
    sumTexts_.clear();
    for (auto it = cells_.constBegin(); it != cells_.constEnd(); ++it) {
        if (!it->sum)
            continue;
        const double total = columnSum(it.key());
        sumTexts_.insert(it.key(), it->format.isEmpty() ? NumberFormats::formatAmount(total)
                                                        : NumberFormats::format(total, it->format));
    }
    dirty_ = false;
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color_.isValid() ? color_ : palette().color(QPalette::AlternateBase));
    const QHeaderView* header = grid_->horizontalHeader();
    // The footer and the viewport are both placed in the grid, so this is the viewport's offset
    // within the footer; header positions are viewport-relative and must be shifted by it.
    const int left = grid_->viewport()->geometry().left() - geometry().left();
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    for (auto it = cells_.constBegin(); it != cells_.constEnd(); ++it) {
        const int column = it.key();
        if (column >= header->count() || header->isSectionHidden(column))
            continue;
        const QRect cell(left + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
        // Columns scrolled wholly out of view are not drawn.
        if (cell.right() < left || cell.left() > width())
            continue;
        painter.setPen(palette().color(QPalette::Text));
        const Qt::Alignment align = it->sum ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
        painter.save();
        // The clip keeps the text of a partly scrolled column out of the area left of the
        // viewport, such as a row header.
        painter.setClipRect(QRect(left, 0, width() - left, height()).intersected(cell));
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(cell.adjusted(4, 0, -4, 0), align, text(column));
        painter.restore();
    }
}
