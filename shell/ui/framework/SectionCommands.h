#pragma once
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStyle>
#include <optional>

class QAction;
class QWidget;
class TallicorGrid;

// A command of a section: its tool button in the top strip and its Edit menu slot. The Edit menu
// slot copies the shortcut and is the one live command for the key: the command's own shortcut
// counts only on the widgets it is placed on, which are controls that never take the focus (the
// tool buttons) and menus built when they open. Never add it to a grid or a frame, or the key
// becomes ambiguous and does nothing. The tag is kept as the action's data (the move commands
// read it).
QAction* MakeSectionCommand(QWidget* owner, const QString& name, const QString& caption, const QKeySequence& keys,
                            int tag, QStyle::StandardPixmap icon);

// The commands of a section that edits a list of records, as the Edit menu shows them: add,
// edit and delete in slots 1 to 3, the moves in slots 11 and 12 (with or without their icons);
// every other slot is hidden.
struct RecordListCommands
{
    QAction* add = nullptr;
    QAction* edit = nullptr;
    QAction* remove = nullptr;
    QAction* moveUp = nullptr;
    QAction* moveDown = nullptr;
    bool moveIcons = true;
};

// Binds the Edit menu to the commands and shows it, with the given second View menu (none when
// empty). Does nothing without a main window.
void BindRecordListMenus(const RecordListCommands& commands, const QList<QAction*>& viewCommands = {});

// The rows a section's row command (delete, activate) acts on: the selected rows, the rows of a
// selected rectangle or of selected cells, every row when everything is selected, the current row
// when nothing is selected. Whole columns select those cells, never every row: no rows then, and
// the command refuses.
std::optional<QList<int>> RowsOfSelection(const TallicorGrid& grid, int currentRow);

namespace SectionCommandTexts {
// A delete command given a selection of whole columns.
inline constexpr char SelectRowsToDelete[] =
    "Selected columns are not deleted as rows.\r\nSelect the rows to delete (click the row numbers on the left) "
    "and try again.";
} // namespace SectionCommandTexts
