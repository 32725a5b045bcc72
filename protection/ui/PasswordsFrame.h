#pragma once
#include "protection/VaultWorkspace.h"
#include "shell/ui/framework/ChildFrame.h"

#include <QDate>
#include <QList>
#include <functional>

class QAction;
class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QSplitter;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class SecretBytes;
class VaultRecordsModel;
class VaultStore;
struct VaultDrop;

// The password vault section: folders on the left, the selected folder's records on the right.
// Shown, it takes the vault out of the store's buffer; left, it writes the vault back and saves
// it encrypted. A vault that could not be read and could not be kept aside is never saved over.
class TPasswordsFrame : public TChildFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 12;

    // password: the access password in force when the section is left; ensureOpen: asks for it
    // when the section is reached without the vault command (Back, Forward, the start section).
    TPasswordsFrame(VaultStore& store, std::function<const SecretBytes&()> password,
                    std::function<bool()> ensureOpen = {}, QWidget* parent = nullptr);

    void activate() override;
    void deactivate() override;

    VaultWorkspace& workspace() { return workspace_; }
    QTreeWidget* tree() const { return tvGroups_; }
    QTableView* grid() const { return grPasswords_; }
    VaultRecordsModel* records() const { return model_; }
    QCheckBox* allPasswords() const { return chAll_; }

    // Commands (also reachable from the buttons and menus).
    void addFolder(bool topLevel);
    void renameFolder();
    void copyFolder();
    void deleteFolder();
    void moveFolderUp();
    void moveFolderDown();
    void addPassword();
    void editPassword();
    void copyPassword();
    void deletePassword();
    void movePasswordToFolder();
    void passwordToClipboard();
    int selectedFolder() const;
    void selectFolder(int id);
    // What a drop onto the folder tree does: the tree's current folder, or the grid's selected
    // records, move there.
    void dropFolder(const VaultDrop& drop);
    void dropRecords(const VaultDrop& drop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Insert, Delete and q in the tree; Insert, Delete and Enter in the grid.
    bool handleKey(QObject* watched, QKeyEvent* key);
    void fillTree();
    void addTreeItems(QTreeWidgetItem* parent, int folder);
    void folderChanged();
    void applySearch();
    int currentEntry() const;
    void selectEntry(int entry);
    void updateCount();
    QAction* makeAction(const QString& text, const QKeySequence& shortcut, void (TPasswordsFrame::*slot)());

    VaultStore& store_;
    std::function<const SecretBytes&()> password_;
    std::function<bool()> ensureOpen_;
    VaultWorkspace workspace_;
    bool saveAllowed_ = false;
    QSplitter* splitter_ = nullptr;
    QTreeWidget* tvGroups_ = nullptr;
    QTableView* grPasswords_ = nullptr;
    VaultRecordsModel* model_ = nullptr;
    QCheckBox* chAll_ = nullptr;
    QCheckBox* chHidePassword_ = nullptr;
    QLineEdit* eSearch_ = nullptr;
    QList<QAction*> folderCommands_;
    QList<QAction*> recordCommands_;
};
