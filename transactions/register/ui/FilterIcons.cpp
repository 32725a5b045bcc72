/*
 * Builds the three filter command icons by painting vector shapes into pixmaps instead of loading
 * image files. Each public function hands a drawing lambda to drawn. drawn renders it on a 32-unit
 * canvas at 16, 24, 32 and 48 pixels and gathers the pixmaps into one QIcon. funnel draws the
 * shared outline that every icon reuses.
 */
#include "transactions/register/ui/FilterIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter&)>;

// Drawn on a 32 x 32 canvas, at each size a tool button or a menu asks for.
QIcon drawn(const Drawing& draw)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scaling the painter, not the coordinates, lets every drawing work in 32-unit
        // coordinates: at 16 pixels the factor is 0.5, so the point (4, 4) lands on pixel (2, 2).
        painter.scale(size / 32.0, size / 32.0);
        draw(painter);
        // QIcon chooses among the added pixmaps by requested size, so each size is painted at its
        // own resolution instead of being resampled from one.
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A funnel whose rim spans the given box's width.
void funnel(QPainter& painter, const QRectF& box)
{
    const qreal w = box.width();
    const qreal h = box.height();
    QPainterPath path;
    path.moveTo(box.left(), box.top());
    path.lineTo(box.right(), box.top());
    // The rim runs across the top, then the outline narrows to a spout between 40% and 60% of the
    // width from half height down; for the box (4, 4, 24, 24) the spout spans x 13.6 to 18.4 from
    // y 16, and its left side stops 12% short of the bottom, slanting the tip.
    path.lineTo(box.left() + w * 0.60, box.top() + h * 0.50);
    path.lineTo(box.left() + w * 0.60, box.bottom());
    path.lineTo(box.left() + w * 0.40, box.bottom() - h * 0.12);
    path.lineTo(box.left() + w * 0.40, box.top() + h * 0.50);
    path.closeSubpath();
    painter.setPen(QPen(QColor(30, 70, 130), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(90, 150, 220));
    painter.drawPath(path);
}

} // namespace

QIcon FilterIcons::toggleFilter()
{
    return drawn([](QPainter& p) { funnel(p, QRectF(4, 4, 24, 24)); });
}

QIcon FilterIcons::clearFilter()
{
    return drawn([](QPainter& p) {
        // The funnel is shrunk and moved toward the top left, leaving the lower right free for the
        // cross drawn from (19, 19) to (29, 29).
        funnel(p, QRectF(2, 3, 22, 22));
        p.setPen(QPen(QColor(200, 30, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(29, 29));
        p.drawLine(QPointF(29, 19), QPointF(19, 29));
    });
}

QIcon FilterIcons::filterByCellValue()
{
    return drawn([](QPainter& p) {
        // A small table with its middle cell picked.
        const QRectF table(2, 14, 28, 16);
        p.setPen(QPen(QColor(90, 90, 90), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(table);
        p.setBrush(QColor(255, 210, 80));
        // The picked cell is the middle of three equal columns in the top row: 28 / 3 ≈ 9.33 units
        // wide, starting at x = 2 + 9.33.
        p.drawRect(QRectF(table.left() + 28.0 / 3, table.top(), 28.0 / 3, 8));
        for (int i = 1; i < 3; ++i)
            p.drawLine(QPointF(table.left() + i * 28.0 / 3, table.top()), QPointF(table.left() + i * 28.0 / 3, table.bottom()));
        p.drawLine(QPointF(table.left(), table.top() + 8), QPointF(table.right(), table.top() + 8));
        // Painted last so the funnel sits over the table's top edge: the funnel's box reaches y 15
        // and the table starts at y 14.
        funnel(p, QRectF(8, 1, 16, 14));
    });
}
