#pragma once
#include "shell/ui/main/MainActions.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;

// The main menu: File (with Themes), Edit with the slots sections fill, two View menus (the
// first never shown), Categories and Help.
class MainMenus : public QObject
{
    Q_OBJECT
public:
    // Edit menu slots in order; separators stand between the groups 1-4, 11-12, 21-24 and 31.
    static const QList<int>& editSlotNumbers();

    MainMenus(QMenuBar* bar, const MainActions& actions);

    QMenu* fileMenu() const { return file_; }
    QMenu* themesMenu() const { return themes_; }
    QMenu* editMenu() const { return edit_; }
    QMenu* viewMenu() const { return view1_; }
    QMenu* secondViewMenu() const { return view2_; }
    QMenu* categoriesMenu() const { return categories_; }
    QMenu* helpMenu() const { return help_; }

    // A slot takes the command's caption, hint, icon (unless withIcon is false), enabled,
    // checked and visible state, and follows its changes; nullptr hides the slot.
    void bindEditSlot(int slot, QAction* command, bool withIcon = true);
    QAction* editSlot(int slot) const { return slots_.value(slot); }
    QAction* boundCommand(int slot) const { return bound_.value(slot).command; }
    void showEditMenu(bool visible);
    void setSecondViewCommands(const QList<QAction*>& commands);
    void hideSectionMenus();
    void setCategoriesMenuVisible(bool visible);

    static bool isMenuVisible(const QMenu* menu);

private:
    struct Binding
    {
        QPointer<QAction> command;
        QMetaObject::Connection changed;
        bool withIcon = true;
    };
    void copyFromCommand(int slot);
    void updateSeparators();

    QMenu* file_ = nullptr;
    QMenu* themes_ = nullptr;
    QMenu* edit_ = nullptr;
    QMenu* view1_ = nullptr;
    QMenu* view2_ = nullptr;
    QMenu* categories_ = nullptr;
    QMenu* help_ = nullptr;
    QMap<int, QAction*> slots_;
    QMap<int, Binding> bound_;
    QList<QAction*> separators_; // after 1-4, after 11-12, after 21-24
};
