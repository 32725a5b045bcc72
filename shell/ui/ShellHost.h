#pragma once
#include <QList>
#include <QString>

class QAction;
class QWidget;

// What sections and shared routines ask of the main window, without knowing its class: status-bar
// panels, the caption, the Edit and View menu slots, and the focused grid. The main window
// registers itself at creation; tests may register a small host of their own.
class ShellHost
{
public:
    virtual ~ShellHost() = default;

    static ShellHost* instance();
    static void setInstance(ShellHost* host);

    // Status bar panels 0, 1 and 2.
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual QString statusText(int panel) const = 0;
    // The window caption for a frame id (with " - Demo Data" while the demo database is open).
    virtual void setCaptionForFrame(int frameId) = 0;
    // Edit menu: slots 1-4, 11, 12, 21-24 and 31. Binding takes the command's caption, hint, icon,
    // enabled and visible state; nullptr hides the slot. Separators follow what is shown.
    virtual void bindEditSlot(int slot, QAction* command, bool withIcon = true) = 0;
    virtual void showEditMenu(bool visible) = 0;
    // The second View menu with the given commands (empty hides it); the first is never shown.
    virtual void setViewMenuCommands(const QList<QAction*>& commands) = 0;
    // Hides the Edit and both View menus.
    virtual void hideSectionMenus() = 0;
    // The id of the active section (99 when none).
    virtual int activeFrameId() const = 0;
    // Shows a section as the section bar would (its group opened, its button pressed); 0 shows the
    // empty page, on which the section shown before has stored its work.
    virtual void showSectionById(int /*frameId*/) {}
    // Closes the main window through the normal shutdown (no exit question).
    virtual void closeWithoutQuestion() {}
    virtual QWidget* window() = 0;
};
