/*
 * Presents a password vault as a folder tree beside a record grid, with a search field and a
 * record count in the status bar. activate takes the vault from the store into workspace_, builds
 * the tree and shows the first folder. Commands and drops edit workspace_ and then rebuild the
 * tree or refresh the grid through folderChanged, which sets the model's folder and reapplies the
 * search. deactivate writes the view settings back, saves workspace_ with the password from
 * password_ only when the store allowed it, and empties the tree, workspace and grid. Key presses
 * and drops on the tree reach the frame through eventFilter.
 */
#include "protection/ui/PasswordsFrame.h"

#include "protection/VaultStore.h"
#include "protection/ui/PasswordClipboard.h"
#include "protection/ui/PasswordForm.h"
#include "protection/ui/VaultRecordsModel.h"
#include "protection/ui/VaultTreeDrops.h"
#include "shell/Settings.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The item data role under which each tree item keeps its folder id.
constexpr int FolderRole = VaultFolderRole;

// Returns the name trimmed and cut to 30 characters, or an empty string when the dialog is
// cancelled; callers treat empty as "do nothing", so a name of only spaces is dropped as well. "
// Banking  " gives "Banking".
QString askFolderName(QWidget* parent, const QString& caption, const QString& current)
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(parent, caption, QStringLiteral("Folder Name:"), QLineEdit::Normal, current, &ok);
    return ok ? name.trimmed().left(30) : QString();
}

} // namespace

TPasswordsFrame::TPasswordsFrame(VaultStore& store, std::function<const SecretBytes&()> password,
                                 std::function<bool()> ensureOpen, QWidget* parent)
    : TChildFrame(FrameId, parent)
    , store_(store)
    , password_(std::move(password))
    , ensureOpen_(std::move(ensureOpen))
{
    // There are two Add Folder actions: this one adds under the selected folder and sits in the
    // tree's pop-up menu and the Edit menu, while aTopFolder adds at the top level and becomes a
    // command button. Neither gets a slot from makeAction; both are connected here.
    QAction* aAddFolder = makeAction(QStringLiteral("Add Folder"), {}, nullptr);
    connect(aAddFolder, &QAction::triggered, this, [this] { addFolder(false); });
    QAction* aRename = makeAction(QStringLiteral("Rename Folder"), QKeySequence(Qt::Key_F2), &TPasswordsFrame::renameFolder);
    QAction* aCopyFolder = makeAction(QStringLiteral("Copy Folder"), {}, &TPasswordsFrame::copyFolder);
    QAction* aDeleteFolder = makeAction(QStringLiteral("Delete Folder"), {}, &TPasswordsFrame::deleteFolder);
    QAction* aUp = makeAction(QStringLiteral("Move Folder Up"), QKeySequence(Qt::CTRL | Qt::Key_Up), &TPasswordsFrame::moveFolderUp);
    QAction* aDown = makeAction(QStringLiteral("Move Folder Down"), QKeySequence(Qt::CTRL | Qt::Key_Down), &TPasswordsFrame::moveFolderDown);
    QAction* aAdd = makeAction(QStringLiteral("Add Password"), QKeySequence(Qt::CTRL | Qt::Key_N), &TPasswordsFrame::addPassword);
    QAction* aEdit = makeAction(QStringLiteral("Edit Password"), {}, &TPasswordsFrame::editPassword);
    QAction* aCopy = makeAction(QStringLiteral("Copy Password"), {}, &TPasswordsFrame::copyPassword);
    QAction* aDelete = makeAction(QStringLiteral("Delete Password"), QKeySequence(Qt::CTRL | Qt::Key_D), &TPasswordsFrame::deletePassword);
    QAction* aMove = makeAction(QStringLiteral("Move Password to Folder"), {}, &TPasswordsFrame::movePasswordToFolder);
    QAction* aClipboard = makeAction(QStringLiteral("Password to Clipboard"), {}, &TPasswordsFrame::passwordToClipboard);
    QAction* aTopFolder = makeAction(QStringLiteral("Add Folder"), {}, nullptr);
    connect(aTopFolder, &QAction::triggered, this, [this] { addFolder(true); });
    // Command buttons: top-level folder, add, edit, delete and password to clipboard.
    for (QAction* action : {aTopFolder, aAdd, aEdit, aDelete, aClipboard})
        addCommandButton(action);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(4, 4, 4, 4);
    splitter_ = new QSplitter(Qt::Horizontal, body());
    auto* left = new QWidget(splitter_);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    tvGroups_ = new QTreeWidget(left);
    tvGroups_->setObjectName(QStringLiteral("tvGroups"));
    tvGroups_->setHeaderHidden(true);
    // activate binds these lists to Edit menu slots by position, and the tree's pop-up menu takes
    // the first four folder commands.
    folderCommands_ = {aAddFolder, aRename, aCopyFolder, aDeleteFolder, aUp, aDown};
    recordCommands_ = {aAdd, aEdit, aCopy, aDelete, aMove};
    tvGroups_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvGroups_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addActions(folderCommands_.mid(0, 4));
        menu.exec(tvGroups_->viewport()->mapToGlobal(at));
    });
    chAll_ = new QCheckBox(QStringLiteral("All Passwords"), left);
    chAll_->setObjectName(QStringLiteral("chAll"));
    leftLayout->addWidget(tvGroups_, 1);
    leftLayout->addWidget(chAll_);
    grPasswords_ = new QTableView(splitter_);
    grPasswords_->setObjectName(QStringLiteral("grPasswords"));
    // The model reads from workspace_, so it shows whatever the workspace holds after each load or
    // edit.
    model_ = new VaultRecordsModel(workspace_, this);
    grPasswords_->setModel(model_);
    grPasswords_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Records are never edited in the grid; changes go through TPasswordForm.
    grPasswords_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grPasswords_->horizontalHeader()->setStretchLastSection(true);
    grPasswords_->verticalHeader()->hide();
    grPasswords_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grPasswords_, &QWidget::customContextMenuRequested, this, [this, aClipboard, aMove](const QPoint& at) {
        QMenu menu;
        menu.addAction(aClipboard);
        menu.addAction(aMove);
        menu.exec(grPasswords_->viewport()->mapToGlobal(at));
    });
    grPasswords_->setStyleSheet(QStringLiteral("QTableView { selection-background-color: #87CEEB; selection-color: black; }"));
    // Folders are dragged inside the tree and records from the grid onto a folder; the frame
    // decides where each lands (the tree's own item moves are never used).
    tvGroups_->setDragEnabled(true);
    tvGroups_->setAcceptDrops(true);
    tvGroups_->setDragDropMode(QAbstractItemView::DragDrop);
    tvGroups_->setDefaultDropAction(Qt::MoveAction);
    // The filter on the viewport receives drag and drop events; the filters on the tree and the
    // grid receive their key presses.
    tvGroups_->viewport()->installEventFilter(this);
    tvGroups_->installEventFilter(this);
    grPasswords_->setDragEnabled(true);
    grPasswords_->setDragDropMode(QAbstractItemView::DragOnly);
    grPasswords_->installEventFilter(this);
    splitter_->addWidget(left);
    splitter_->addWidget(grPasswords_);
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);

    chHidePassword_ = new QCheckBox(QStringLiteral("Hide Password column"), bottomStrip());
    eSearch_ = new QLineEdit(bottomStrip());
    eSearch_->setObjectName(QStringLiteral("eSearch"));
    eSearch_->setPlaceholderText(QStringLiteral("Search"));
    eSearch_->setClearButtonEnabled(true);
    bottomLayout()->addWidget(chHidePassword_);
    bottomLayout()->addStretch(1);
    bottomLayout()->addWidget(new QLabel(QStringLiteral("Search:"), bottomStrip()));
    bottomLayout()->addWidget(eSearch_);

    connect(tvGroups_, &QTreeWidget::currentItemChanged, this, &TPasswordsFrame::folderChanged);
    connect(chAll_, &QCheckBox::toggled, this, &TPasswordsFrame::folderChanged);
    // Hiding the Password column takes effect at once; deactivate keeps the box's state in the
    // settings.
    connect(chHidePassword_, &QCheckBox::toggled, this,
            [this](bool hide) { grPasswords_->setColumnHidden(VaultRecordsModel::Password, hide); });
    connect(eSearch_, &QLineEdit::textChanged, this, &TPasswordsFrame::applySearch);
    // A double-click on a record edits it; one on empty grid space gives an invalid index and adds
    // a new record.
    connect(grPasswords_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            editPassword();
        else
            addPassword();
    });
}

// With a null slot the action is only created and given its shortcut; the caller connects it.
QAction* TPasswordsFrame::makeAction(const QString& text, const QKeySequence& shortcut, void (TPasswordsFrame::*slot)())
{
    auto* action = new QAction(text, this);
    action->setShortcut(shortcut);
    // The Edit menu slot the action is bound to carries its key; pop-up menus show it only.
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    return action;
}

void TPasswordsFrame::activate()
{
    TChildFrame::activate();
    if (ShellHost* host = ShellHost::instance()) {
        // Edit menu: the folder commands, their moves, the record commands, the move to a folder.
        const int folderSlots[] = {1, 2, 3, 4, 11, 12};
        for (int i = 0; i < 6; ++i)
            host->bindEditSlot(folderSlots[i], folderCommands_[i], false);
        const int recordSlots[] = {21, 22, 23, 24, 31};
        for (int i = 0; i < 5; ++i)
            host->bindEditSlot(recordSlots[i], recordCommands_[i], false);
        host->showEditMenu(true);
        host->setViewMenuCommands({});
    }
    const Settings& settings = Settings::instance();
    // ensureOpen_ gets a chance to open the store; take is called whether or not it succeeded.
    if (!store_.isOpen() && ensureOpen_)
        ensureOpen_();
    // A vault that was not opened shows empty and is never saved over its file.
    VaultStore::Loaded loaded = store_.take(QDate::currentDate());
    // Kept for deactivate, which saves only when this is true.
    saveAllowed_ = loaded.saveAllowed;
    workspace_.load(loaded.vault);
    if (!loaded.notices.isEmpty())
        ShowWarningMessage(loaded.notices.join(QStringLiteral("\r\n")));
    model_->setCustomNames(settings.vaultCustomName1, settings.vaultCustomName2);
    grPasswords_->setColumnHidden(VaultRecordsModel::Custom1, !settings.vaultUseCustom1);
    grPasswords_->setColumnHidden(VaultRecordsModel::Custom2, !settings.vaultUseCustom2);
    chAll_->setChecked(settings.vaultShowAll);
    chHidePassword_->setChecked(settings.hidePasswordColumn);
    grPasswords_->setColumnHidden(VaultRecordsModel::Password, settings.hidePasswordColumn);
    // The left pane gets the stored width and the right one the rest, but at least 100: at width
    // 800 with 250 stored that is 250 and 550; at width 300 it is 250 and 100.
    splitter_->setSizes({settings.vaultSplitter, qMax(100, width() - settings.vaultSplitter)});
    fillTree();
    selectFolder(workspace_.firstFolder());
    // Called directly as well, so the grid is filled and counted even when there is no folder to
    // select and no change signal fires.
    folderChanged();
}

void TPasswordsFrame::deactivate()
{
    TChildFrame::deactivate();
    Settings& settings = Settings::instance();
    // value falls back to the stored width when the splitter reports no sizes.
    settings.vaultSplitter = splitter_->sizes().value(0, settings.vaultSplitter);
    settings.vaultShowAll = chAll_->isChecked();
    settings.hidePasswordColumn = chHidePassword_->isChecked();
    if (saveAllowed_) {
        const CryptoResult saved = store_.save(workspace_.toDocument(), password_());
        if (!saved.ok())
            ShowErrorMessage(QStringLiteral("The password vault could not be saved; the file keeps its earlier "
                                            "content.\r\n%1")
                                 .arg(saved.message));
    }
    // Emptied after saving, so the next activate starts from what the store gives.
    workspace_.clear();
    tvGroups_->clear();
    model_->showFolder(-1);
}

void TPasswordsFrame::fillTree()
{
    // Signals are blocked while items are torn down and rebuilt, so folderChanged does not run on
    // a half-built tree; callers select a folder afterwards.
    const QSignalBlocker quiet(tvGroups_);
    tvGroups_->clear();
    addTreeItems(nullptr, VaultWorkspace::TopLevel);
    tvGroups_->expandAll();
}

void TPasswordsFrame::addTreeItems(QTreeWidgetItem* parent, int folder)
{
    // Depth first: each folder's item is followed by its subfolders before the next sibling, in
    // the order children returns them.
    for (int id : workspace_.children(folder)) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvGroups_);
        item->setText(0, workspace_.folder(id)->name);
        item->setData(0, FolderRole, id);
        addTreeItems(item, id);
    }
}

int TPasswordsFrame::selectedFolder() const
{
    const QTreeWidgetItem* item = tvGroups_->currentItem();
    // With no current item the top level is returned, which folderChanged treats as showing all
    // records.
    return item ? item->data(0, FolderRole).toInt() : VaultWorkspace::TopLevel;
}

void TPasswordsFrame::selectFolder(int id)
{
    // Linear search over all items; an id not in the tree leaves the current item unchanged.
    for (QTreeWidgetItemIterator it(tvGroups_); *it; ++it)
        if ((*it)->data(0, FolderRole).toInt() == id) {
            tvGroups_->setCurrentItem(*it);
            return;
        }
}

void TPasswordsFrame::folderChanged()
{
    const int folder = selectedFolder();
    // All records show when folders are turned off in the settings, when no folder is selected, or
    // when All Passwords is checked; the model gets -1 in that case.
    const bool all = !Settings::instance().vaultUseGroups || folder == VaultWorkspace::TopLevel || chAll_->isChecked();
    model_->showFolder(all ? -1 : folder);
    grPasswords_->clearSelection();
    applySearch();
}

void TPasswordsFrame::applySearch()
{
    const QString text = eSearch_->text();
    // With search text, a row stays visible only if its entry is among the ids workspace_.search
    // returns; with no text every row is shown. The count is then taken from the rows left
    // visible.
    const std::vector<int> found = text.isEmpty() ? std::vector<int>{} : workspace_.search(text);
    for (int row = 0; row < model_->rowCount(); ++row) {
        const bool shown = text.isEmpty() || std::find(found.begin(), found.end(), model_->entryAt(row)) != found.end();
        grPasswords_->setRowHidden(row, !shown);
    }
    updateCount();
}

void TPasswordsFrame::updateCount()
{
    int visible = 0;
    // Counts only rows not hidden by the search, each visible row adding one.
    for (int row = 0; row < model_->rowCount(); ++row)
        visible += !grPasswords_->isRowHidden(row);
    if (ShellHost* host = ShellHost::instance())
        host->setStatusText(2, QStringLiteral("Record Count: %1").arg(visible));
}

int TPasswordsFrame::currentEntry() const
{
    // Callers check for a negative entry before using it, which is how "no current record" is
    // handled.
    return model_->entryAt(grPasswords_->currentIndex().row());
}

void TPasswordsFrame::selectEntry(int entry)
{
    // The grid is refreshed first so a new or changed record is in the model; when the record is
    // not among the shown rows, nothing is selected.
    folderChanged();
    const int row = model_->rowOfEntry(entry);
    if (row >= 0)
        grPasswords_->selectRow(row);
}

// ---- keys and drops

bool TPasswordsFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Every key press on a watched object goes to handleKey; keys it does not take return false
    // and reach the widget as usual.
    if (event->type() == QEvent::KeyPress)
        return handleKey(watched, static_cast<QKeyEvent*>(event));
    if (watched != tvGroups_->viewport())
        return TChildFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Only drags started from the tree or the grid are accepted, and always as moves; any
        // other drag is refused.
        const bool known = drag->source() == tvGroups_ || drag->source() == grPasswords_;
        if (known) {
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The drop point in viewport coordinates, which VaultTreeDrops turns into a target for a
        // folder or for records.
        const QPoint at = drop->position().toPoint();
        if (drop->source() == tvGroups_)
            dropFolder(VaultTreeDrops::forFolder(*tvGroups_, at));
        else if (drop->source() == grPasswords_)
            dropRecords(VaultTreeDrops::forRecords(*tvGroups_, at));
        // Reported as a copy so that the dragging view removes nothing of its own afterwards.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return TChildFrame::eventFilter(watched, event);
    }
}

bool TPasswordsFrame::handleKey(QObject* watched, QKeyEvent* key)
{
    // The keypad flag is masked out so Enter and Delete from the numeric keypad count as plain
    // keys; Shift+Delete or Ctrl+Insert fall through unhandled.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain)
        return false;
    if (watched == tvGroups_) {
        switch (key->key()) {
        case Qt::Key_Insert: addFolder(false); return true;
        case Qt::Key_Delete: deleteFolder(); return true;
        // Q renames as well as the F2 shortcut of the action.
        case Qt::Key_Q: renameFolder(); return true;
        default: return false;
        }
    }
    if (watched == grPasswords_) {
        switch (key->key()) {
        case Qt::Key_Insert: addPassword(); return true;
        case Qt::Key_Delete: deletePassword(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: editPassword(); return true;
        default: return false;
        }
    }
    return false;
}

void TPasswordsFrame::dropFolder(const VaultDrop& drop)
{
    const int id = selectedFolder();
    // The dragged folder is the tree's current item; a drop with no folder selected or on an
    // ignored spot does nothing.
    if (drop.kind == VaultDrop::Kind::Ignore || !workspace_.folder(id))
        return;
    // LastTopLevel moves the folder to the top level; otherwise a drop onto the folder itself is
    // refused and the last argument of moveFolder is true only for an Into drop. The tree is
    // rebuilt only when moveFolder reports a change.
    const bool moved = drop.kind == VaultDrop::Kind::LastTopLevel
                           ? workspace_.moveFolder(id, VaultWorkspace::TopLevel, false)
                           : drop.folder != id && workspace_.moveFolder(id, drop.folder, drop.kind == VaultDrop::Kind::Into);
    if (!moved)
        return;
    fillTree();
    selectFolder(id);
}

void TPasswordsFrame::dropRecords(const VaultDrop& drop)
{
    // Records move only when the current one has a login, as they always have.
    const int current = currentEntry();
    if (drop.kind != VaultDrop::Kind::Into || current < 0
        || workspace_.entries()[std::size_t(current)].record.login.isEmpty())
        return;
    // All selected rows move; with no selection the current record moves alone.
    std::vector<int> moving;
    for (const QModelIndex& row : grPasswords_->selectionModel()->selectedRows())
        moving.push_back(model_->entryAt(row.row()));
    if (moving.empty())
        moving.push_back(current);
    for (int entry : moving)
        workspace_.moveRecord(entry, drop.folder);
    // folderChanged refreshes the grid, so records moved elsewhere leave the shown folder.
    folderChanged();
}

// ---- folder commands

void TPasswordsFrame::addFolder(bool topLevel)
{
    // Folder commands do nothing while All Passwords is checked.
    if (chAll_->isChecked())
        return;
    const QString name = askFolderName(this, QStringLiteral("New Folder"), {});
    if (name.isEmpty())
        return;
    // A new folder goes under the selected one, or at the top level when none is selected or the
    // top-level action was used.
    const int parent = topLevel ? VaultWorkspace::TopLevel : selectedFolder();
    const int id = workspace_.addFolder(parent, name);
    fillTree();
    selectFolder(id);
}

void TPasswordsFrame::renameFolder()
{
    const int id = selectedFolder();
    if (chAll_->isChecked() || !workspace_.folder(id))
        return;
    const QString name = askFolderName(this, QStringLiteral("Rename Folder"), workspace_.folder(id)->name);
    if (name.isEmpty())
        return;
    workspace_.renameFolder(id, name);
    // Only the item's text changes, so the tree keeps its expansion and selection without a
    // rebuild.
    tvGroups_->currentItem()->setText(0, name);
}

void TPasswordsFrame::copyFolder()
{
    const int id = selectedFolder();
    if (chAll_->isChecked() || !workspace_.folder(id))
        return;
    // copyFolder returns the copy's id, which is selected after the rebuild.
    const int copy = workspace_.copyFolder(id);
    fillTree();
    selectFolder(copy);
}

void TPasswordsFrame::deleteFolder()
{
    const int id = selectedFolder();
    const VaultWorkspace::Folder* folder = workspace_.folder(id);
    if (chAll_->isChecked() || !folder)
        return;
    // Subfolders block deletion; a folder with records always asks first, an empty one asks only
    // when confirmDelete is set.
    if (workspace_.hasSubfolders(id)) {
        ShowInformationMessage(
            QStringLiteral("You cannot delete a folder that contains subfolders.\r\nDelete all the subfolders first."));
        return;
    }
    if (workspace_.recordCount(id) > 0) {
        if (!AskConfirmation(QStringLiteral("The folder contains passwords. Are you sure you want to delete the folder "
                                            "\"%1\" and all the passwords it contains?")
                                 .arg(folder->name)))
            return;
    } else if (Settings::instance().confirmDelete
               && !AskConfirmation(QStringLiteral("Are you sure you want to delete folder \"%1\"?").arg(folder->name))) {
        return;
    }
    // The item above is found before the tree is rebuilt so the selection can move to it; an id of
    // zero falls back to the first folder.
    QTreeWidgetItem* previous = tvGroups_->itemAbove(tvGroups_->currentItem());
    const int previousId = previous ? previous->data(0, FolderRole).toInt() : VaultWorkspace::TopLevel;
    workspace_.deleteFolder(id);
    fillTree();
    selectFolder(previousId ? previousId : workspace_.firstFolder());
    folderChanged();
}

void TPasswordsFrame::moveFolderUp()
{
    const int id = selectedFolder();
    if (!workspace_.folder(id))
        return;
    workspace_.moveFolderUp(id);
    fillTree();
    selectFolder(id);
}

void TPasswordsFrame::moveFolderDown()
{
    const int id = selectedFolder();
    if (!workspace_.folder(id))
        return;
    workspace_.moveFolderDown(id);
    fillTree();
    selectFolder(id);
}

// ---- record commands

void TPasswordsFrame::addPassword()
{
    // The form starts empty; accept already requires a title, and a record with an empty title is
    // dropped here as well.
    TPasswordForm dialog(VaultRecord{}, this);
    if (dialog.exec() != QDialog::Accepted || dialog.record().title.isEmpty())
        return;
    // The record goes into the selected folder, or the top level when none is selected.
    selectEntry(workspace_.addRecord(selectedFolder(), dialog.record()));
}

void TPasswordsFrame::editPassword()
{
    const int entry = currentEntry();
    if (entry < 0)
        return;
    TPasswordForm dialog(workspace_.entries()[std::size_t(entry)].record, this);
    if (dialog.exec() != QDialog::Accepted || dialog.record().title.isEmpty())
        return;
    workspace_.updateRecord(entry, dialog.record());
    selectEntry(entry);
}

void TPasswordsFrame::copyPassword()
{
    const int entry = currentEntry();
    if (entry < 0)
        return;
    // The form starts from the current record, but the result is added as a new record in the
    // selected folder; the original is left as it is.
    TPasswordForm dialog(workspace_.entries()[std::size_t(entry)].record, this);
    if (dialog.exec() != QDialog::Accepted || dialog.record().title.isEmpty())
        return;
    selectEntry(workspace_.addRecord(selectedFolder(), dialog.record()));
}

void TPasswordsFrame::deletePassword()
{
    const int entry = currentEntry();
    if (entry < 0)
        return;
    // Asks only when confirmDelete is set.
    if (Settings::instance().confirmDelete
        && !AskConfirmation(QStringLiteral("Are you sure you want to delete the password record?")))
        return;
    workspace_.removeRecord(entry);
    folderChanged();
}

void TPasswordsFrame::movePasswordToFolder()
{
    const int entry = currentEntry();
    if (entry < 0)
        return;
    QStringList names;
    std::vector<int> ids;
    // Folder names and ids are listed in tree order; the record's folder is preselected, or the
    // first one when that folder is not in the tree.
    for (QTreeWidgetItemIterator it(tvGroups_); *it; ++it) {
        names << (*it)->text(0);
        ids.push_back((*it)->data(0, FolderRole).toInt());
    }
    if (names.isEmpty())
        return;
    const int current = workspace_.entries()[std::size_t(entry)].folder;
    const auto at = std::find(ids.begin(), ids.end(), current);
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, QStringLiteral("Move to Folder"), QStringLiteral("Folder:"), names,
                                                 at == ids.end() ? 0 : int(at - ids.begin()), false, &ok);
    // The chosen name is mapped back to an id by its first position in the list; a cancel, or
    // choosing the folder the record is already in, does nothing.
    const qsizetype index = names.indexOf(chosen);
    if (!ok || index < 0 || ids[std::size_t(index)] == current)
        return;
    workspace_.moveRecord(entry, ids[std::size_t(index)]);
    folderChanged();
}

void TPasswordsFrame::passwordToClipboard()
{
    const int entry = currentEntry();
    // Goes through PasswordClipboard, so the clipboard is cleared again later unless it changed
    // meanwhile.
    if (entry >= 0)
        PasswordClipboard::instance().copy(workspace_.entries()[std::size_t(entry)].record.password);
}
