/*
 * Turns a point in the folder tree's viewport into a VaultDrop. rowAt picks the row by height
 * alone. forFolder then compares the horizontal position with labelRight to tell a drop on the
 * label from one beside it, while forRecords accepts any point on the row. The folder number comes
 * from each row's VaultFolderRole data.
 */
#include "protection/ui/VaultTreeDrops.h"

#include <QFontMetrics>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The right edge of a row's icon and label: what lies beyond counts as beside the row.
int labelRight(const QTreeWidget& tree, QTreeWidgetItem* item)
{
    const QRect row = tree.visualItemRect(item);
    // Label width plus 8 pixels, plus the icon width plus 4 (or 20 when the tree has no icon
    // size): with the row's left edge at 30, a 60-pixel text and a 16-pixel icon, the edge is
    // 30+60+8+20=118.
    int right = row.left() + QFontMetrics(item->font(0)).horizontalAdvance(item->text(0)) + 8;
    if (!item->icon(0).isNull())
        right += tree.iconSize().width() > 0 ? tree.iconSize().width() + 4 : 20;
    return right;
}

} // namespace

QTreeWidgetItem* VaultTreeDrops::rowAt(const QTreeWidget& tree, QPoint viewportPos)
{
    if (!tree.viewport()->rect().contains(viewportPos))
        return nullptr;
    // Every item is visited; rows whose rectangle is invalid are skipped.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
        const QRect row = tree.visualItemRect(*it);
        if (row.isValid() && viewportPos.y() >= row.top() && viewportPos.y() <= row.bottom())
            return *it;
    }
    return nullptr;
}

VaultDrop VaultTreeDrops::forFolder(const QTreeWidget& tree, QPoint viewportPos)
{
    if (!tree.viewport()->rect().contains(viewportPos))
        return {};
    QTreeWidgetItem* row = rowAt(tree, viewportPos);
    // Inside the viewport but on no row, as below the last one.
    if (!row)
        return {VaultDrop::Kind::LastTopLevel, 0};
    const int folder = row->data(0, VaultFolderRole).toInt();
    const QRect rect = tree.visualItemRect(row);
    const bool onLabel = viewportPos.x() >= rect.left() && viewportPos.x() <= labelRight(tree, row);
    return {onLabel ? VaultDrop::Kind::Into : VaultDrop::Kind::Before, folder};
}

VaultDrop VaultTreeDrops::forRecords(const QTreeWidget& tree, QPoint viewportPos)
{
    QTreeWidgetItem* row = rowAt(tree, viewportPos);
    if (!row)
        return {};
    return {VaultDrop::Kind::Into, row->data(0, VaultFolderRole).toInt()};
}
