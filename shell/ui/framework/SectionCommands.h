#pragma once
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStyle>

class QAction;
class QWidget;

// A command of a section: its tool button in the top strip and its Edit menu slot. The Edit menu
// slot holds the shortcut; the tool buttons never take it, so that it is not ambiguous. The tag
// is kept as the action's data (the move commands read it).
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
