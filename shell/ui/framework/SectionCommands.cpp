/*
 * Builds the tool-button commands of a section, binds a record-list section's commands into the
 * host's Edit and View menus, and turns a grid's selection into the rows a row command acts on.
 * The actions made by MakeSectionCommand are the ones BindRecordListMenus hands to the Edit slots.
 */
#include "shell/ui/framework/SectionCommands.h"

#include "shell/ui/ShellHost.h"
#include "shell/ui/grid/TallicorGrid.h"

#include <QAction>
#include <QWidget>

QAction* MakeSectionCommand(QWidget* owner, const QString& name, const QString& caption, const QKeySequence& keys,
                            int tag, QStyle::StandardPixmap icon)
{
    auto* action = new QAction(owner->style()->standardIcon(icon), caption, owner);
    action->setObjectName(name);
    action->setToolTip(caption);
    action->setShortcut(keys);
    // Qt::WidgetShortcut limits the key to the widgets the action itself is added to, so it does
    // not compete with the Edit menu slot that copies it.
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setData(tag);
    return action;
}

void BindRecordListMenus(const RecordListCommands& commands, const QList<QAction*>& viewCommands)
{
    ShellHost* host = ShellHost::instance();
    if (!host)
        return;
    host->showEditMenu(true);
    host->bindEditSlot(1, commands.add);
    host->bindEditSlot(2, commands.edit);
    host->bindEditSlot(3, commands.remove);
    // Slot 4, and slots 21 to 24 and 31 below, are given no action.
    host->bindEditSlot(4, nullptr);
    host->bindEditSlot(11, commands.moveUp, commands.moveIcons);
    host->bindEditSlot(12, commands.moveDown, commands.moveIcons);
    for (int slot : {21, 22, 23, 24, 31})
        host->bindEditSlot(slot, nullptr);
    host->setViewMenuCommands(viewCommands);
}

std::optional<QList<int>> RowsOfSelection(const TallicorGrid& grid, int currentRow)
{
    switch (grid.selectionKind()) {
    case TallicorGrid::SelectionKind::Columns:
        return std::nullopt;
    case TallicorGrid::SelectionKind::None:
        // No selection and no current row (currentRow -1) gives an empty list, not nullopt. Only a
        // column selection returns nullopt, so a caller can tell "nothing to act on" apart from
        // "refuse".
        return currentRow >= 0 ? QList<int>{currentRow} : QList<int>{};
    default:
        return grid.selectedRowNumbers();
    }
}

