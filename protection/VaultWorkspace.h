#pragma once
#include "protection/VaultDocument.h"

#include <QString>
#include <map>
#include <vector>

// The vault while its section is shown: folders by number in their tree order, and the records
// each with the number of its folder (0: outside every folder). Folder numbers are given afresh
// at every load from a counter that only grows during the run; they are never stored.
class VaultWorkspace
{
public:
    static constexpr int TopLevel = 0;

    struct Folder
    {
        int id = 0;
        QString name;
        int parent = TopLevel;
    };
    struct Entry
    {
        int folder = TopLevel;
        VaultRecord record;
    };

    void load(const VaultFolder& vault);
    VaultFolder toDocument() const;
    void clear();

    // ---- folders
    const Folder* folder(int id) const;
    const std::vector<int>& children(int parent) const;
    int firstFolder() const; // the first top-level folder, or TopLevel when there is none
    bool hasSubfolders(int id) const { return !children(id).empty(); }
    int recordCount(int id) const;

    int addFolder(int parent, const QString& name);
    void renameFolder(int id, const QString& name);
    // An empty folder with the same name as the last of its level (records are not copied).
    int copyFolder(int id);
    // Removes a folder without subfolders and every record in it; false for one with subfolders.
    bool deleteFolder(int id);
    // Before the previous sibling; the first of a level becomes the first top-level folder.
    void moveFolderUp(int id);
    // After the next sibling; nothing for the last.
    void moveFolderDown(int id);
    // Dragging: into another folder as its first child (before = -1 and into = true), or before a
    // folder at that folder's level, or last at the top level (target TopLevel). A folder never
    // moves into itself or below itself; false then.
    bool moveFolder(int id, int target, bool into);

    // ---- records
    const std::vector<Entry>& entries() const { return entries_; }
    // Indexes of the records of a folder, or of every record when folder is negative.
    std::vector<int> recordsOf(int folder) const;
    int addRecord(int folder, const VaultRecord& record);
    void updateRecord(int index, const VaultRecord& record);
    void removeRecord(int index);
    void moveRecord(int index, int folder);
    // Records whose title, login, remark or custom fields hold text, ignoring case.
    std::vector<int> search(const QString& text) const;

private:
    void loadFolder(const VaultFolder& folder, int id);
    void saveFolder(VaultFolder& into, int id) const;
    void detach(int id);
    bool isInside(int id, int ancestor) const;

    std::map<int, Folder> folders_;
    std::map<int, std::vector<int>> children_;
    std::vector<Entry> entries_;
};
