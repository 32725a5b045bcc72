/*
 * Builds the main menu bar from the shared actions and runs the Edit menu's numbered slots. The
 * constructor lays out every menu; each Edit slot starts as a hidden placeholder that forwards its
 * trigger to whatever command is bound to that slot number. bindEditSlot attaches a command,
 * copyFromCommand mirrors the command's state onto the slot on every change, and updateSeparators
 * then decides which group separators show. Edit and both View menus start hidden until callers
 * show them.
 */
#include "shell/ui/main/MainMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// A menu item with its own caption that runs a command.
QAction* addProxy(QMenu* menu, const QString& caption, QAction* command, const char* name)
{
    // The caption is the item's own, but the hint is copied once here and does not follow later
    // changes of the command.
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setToolTip(command->toolTip());
    // With the command as context object, the forwarding connection goes away when the command is
    // destroyed.
    QObject::connect(item, &QAction::triggered, command, [command] { command->trigger(); });
    return item;
}

int groupOf(int slot)
{
    // Slot numbers map to four groups by tens, e.g. slot 12 gives group 1 and slot 31 gives group
    // 3.
    return slot < 10 ? 0 : slot < 20 ? 1 : slot < 30 ? 2 : 3;
}

} // namespace

const QList<int>& MainMenus::editSlotNumbers()
{
    static const QList<int> numbers = {1, 2, 3, 4, 11, 12, 21, 22, 23, 24, 31};
    return numbers;
}

MainMenus::MainMenus(QMenuBar* bar, const MainActions& actions)
    : QObject(bar)
{
    using A = MainAction;
    file_ = bar->addMenu(QStringLiteral("File"));
    file_->setObjectName(QStringLiteral("mFile"));
    file_->addAction(actions[A::Demo]);
    file_->addAction(actions[A::FOptions]);
    file_->addAction(actions[A::SyncAccount]);
    file_->addSeparator();
    themes_ = file_->addMenu(QStringLiteral("Themes"));
    themes_->setObjectName(QStringLiteral("mThemes"));
    file_->addSeparator();
    file_->addAction(actions[A::FExit]);

    edit_ = bar->addMenu(QStringLiteral("Edit"));
    edit_->setObjectName(QStringLiteral("mEdit"));
    // Starting at group 0 puts no separator before slot 1; the group changes at 11, 21 and 31 give
    // exactly three separators.
    int previousGroup = 0;
    for (int slot : editSlotNumbers()) {
        if (groupOf(slot) != previousGroup) {
            separators_.append(edit_->addSeparator());
            previousGroup = groupOf(slot);
        }
        QAction* item = edit_->addAction(QString());
        item->setObjectName(QStringLiteral("nEdit%1").arg(slot));
        // A slot stays hidden until bindEditSlot gives it a visible command.
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, slot] {
            // Looked up on each trigger, so rebinding the slot needs no new connection.
            if (QAction* command = bound_.value(slot).command)
                command->trigger();
        });
        slots_.insert(slot, item);
    }
    updateSeparators();

    view1_ = bar->addMenu(QStringLiteral("View"));
    view1_->setObjectName(QStringLiteral("mView"));
    view2_ = bar->addMenu(QStringLiteral("View"));
    view2_->setObjectName(QStringLiteral("mView2"));

    categories_ = bar->addMenu(QStringLiteral("Categories"));
    categories_->setObjectName(QStringLiteral("mCategories"));
    categories_->addAction(actions[A::Cat2]);
    categories_->addAction(actions[A::Cat3]);

    help_ = bar->addMenu(QStringLiteral("Help"));
    // A disabled command says why when pointed at.
    for (QMenu* menu : {file_, categories_, help_})
        menu->setToolTipsVisible(true);
    help_->setObjectName(QStringLiteral("mHelp"));
    addProxy(help_, QStringLiteral("Tallicor Help"), actions[A::Help], "nHelp");
    help_->addAction(actions[A::GettingStarted]);
    help_->addAction(actions[A::TipOfTheDay]);
    help_->addSeparator();
    help_->addAction(actions[A::UpdateApp]);
    help_->addSeparator();
    addProxy(help_, QStringLiteral("About"), actions[A::About], "nAbout");

    hideSectionMenus();
}

void MainMenus::bindEditSlot(int slot, QAction* command, bool withIcon)
{
    if (!slots_.contains(slot))
        return;
    Binding& binding = bound_[slot];
    // Drops the previous command's change connection so it can no longer overwrite this slot.
    disconnect(binding.changed);
    binding.command = command;
    binding.withIcon = withIcon;
    // A null command gets no connection; copyFromCommand then hides the slot.
    if (command)
        binding.changed = connect(command, &QAction::changed, this, [this, slot] { copyFromCommand(slot); });
    copyFromCommand(slot);
}

void MainMenus::copyFromCommand(int slot)
{
    QAction* item = slots_.value(slot);
    // The command is held by QPointer, so a destroyed command reads as null here and hides the
    // slot.
    const Binding binding = bound_.value(slot);
    QAction* command = binding.command;
    if (!command) {
        item->setVisible(false);
    } else {
        item->setText(command->text());
        item->setToolTip(command->toolTip());
        item->setStatusTip(command->statusTip());
        // Without an icon the menu shows only the caption, whatever icon the command has.
        item->setIcon(binding.withIcon ? command->icon() : QIcon());
        item->setIconVisibleInMenu(binding.withIcon);
        item->setShortcut(command->shortcut());
        item->setCheckable(command->isCheckable());
        item->setChecked(command->isChecked());
        item->setEnabled(command->isEnabled());
        item->setVisible(command->isVisible());
    }
    updateSeparators();
}

void MainMenus::updateSeparators()
{
    // The separator after a group shows when that group and a later one show a slot.
    bool groupShown[4] = {};
    // Example: only slots 1 and 31 visible gives groups shown {yes, no, no, yes}; the first
    // separator shows, the second and third stay hidden, leaving one line between them.
    for (auto it = slots_.cbegin(); it != slots_.cend(); ++it)
        groupShown[groupOf(it.key())] |= it.value()->isVisible();
    for (int i = 0; i < int(separators_.size()); ++i) {
        bool later = false;
        for (int g = i + 1; g < 4; ++g)
            later |= groupShown[g];
        // A separator needs its own group shown and at least one later group, so none ends the
        // menu or doubles up.
        separators_[i]->setVisible(groupShown[i] && later);
    }
}

void MainMenus::showEditMenu(bool visible)
{
    edit_->menuAction()->setVisible(visible);
}

void MainMenus::setSecondViewCommands(const QList<QAction*>& commands)
{
    view2_->clear();
    for (QAction* command : commands)
        view2_->addAction(command);
    // An empty list hides the second View menu instead of showing it empty.
    view2_->menuAction()->setVisible(!commands.isEmpty());
}

void MainMenus::hideSectionMenus()
{
    edit_->menuAction()->setVisible(false);
    view1_->menuAction()->setVisible(false);
    view2_->menuAction()->setVisible(false);
}

void MainMenus::setCategoriesMenuVisible(bool visible)
{
    categories_->menuAction()->setVisible(visible);
}

bool MainMenus::isMenuVisible(const QMenu* menu)
{
    return menu->menuAction()->isVisible();
}
