#pragma once
#include <QPoint>
#include <Qt>

class QTreeWidget;
class QTreeWidgetItem;

// The folder number each row of the vault's folder tree carries.
inline constexpr int VaultFolderRole = Qt::UserRole + 1;

// Where something dragged onto the vault's folder tree lands, from the drop position alone.
struct VaultDrop
{
    enum class Kind { Ignore, Into, Before, LastTopLevel };
    Kind kind = Kind::Ignore;
    int folder = 0; // the folder of the row for Into and Before

    bool operator==(const VaultDrop&) const = default;
};

class VaultTreeDrops
{
public:
    // A folder: on a row's icon or label it goes into that folder; on the row's indent or to the
    // right of its label it goes before it; on empty space inside the tree it becomes the last
    // top-level folder; outside the tree's viewport nothing happens.
    static VaultDrop forFolder(const QTreeWidget& tree, QPoint viewportPos);
    // Records: anywhere on a folder's row (indent, icon, label or beside it) they go into that
    // folder; anywhere else nothing happens.
    static VaultDrop forRecords(const QTreeWidget& tree, QPoint viewportPos);

    // The row at a height of the viewport, whatever the horizontal position.
    static QTreeWidgetItem* rowAt(const QTreeWidget& tree, QPoint viewportPos);
};
