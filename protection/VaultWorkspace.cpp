#include "protection/VaultWorkspace.h"

#include <algorithm>

namespace {

// Numbers start at 1 so that none equals TopLevel (0). The static counter is never reset, so
// neither clear nor load reuses a number within the run.
int nextFolderNumber()
{
    static int counter = 0;
    return ++counter;
}

} // namespace

void VaultWorkspace::clear()
{
    folders_.clear();
    children_.clear();
    entries_.clear();
}

void VaultWorkspace::load(const VaultFolder& vault)
{
    clear();
    loadFolder(vault, TopLevel);
}

void VaultWorkspace::loadFolder(const VaultFolder& folder, int id)
{
    // A folder's records are added before its subfolders, depth first, so entries_ lists records
    // in document order.
    for (const VaultRecord& record : folder.records)
        entries_.push_back({id, record});
    for (const VaultFolder& child : folder.folders)
        loadFolder(child, addFolder(id, child.name));
}

VaultFolder VaultWorkspace::toDocument() const
{
    VaultFolder vault;
    saveFolder(vault, TopLevel);
    return vault;
}

void VaultWorkspace::saveFolder(VaultFolder& into, int id) const
{
    // A folder's records are found by scanning every entry, in entries_ order; its subfolders
    // follow in children_ order.
    for (const Entry& entry : entries_)
        if (entry.folder == id)
            into.records.push_back(entry.record);
    for (int child : children(id)) {
        VaultFolder sub;
        sub.name = folders_.at(child).name;
        saveFolder(sub, child);
        into.folders.push_back(std::move(sub));
    }
}

const VaultWorkspace::Folder* VaultWorkspace::folder(int id) const
{
    const auto found = folders_.find(id);
    return found == folders_.end() ? nullptr : &found->second;
}

const std::vector<int>& VaultWorkspace::children(int parent) const
{
    // An unknown parent gets a shared empty list instead of a new entry in children_, which keeps
    // this method const.
    static const std::vector<int> none;
    const auto found = children_.find(parent);
    return found == children_.end() ? none : found->second;
}

int VaultWorkspace::firstFolder() const
{
    const std::vector<int>& top = children(TopLevel);
    return top.empty() ? TopLevel : top.front();
}

int VaultWorkspace::recordCount(int id) const
{
    return int(std::count_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.folder == id; }));
}

int VaultWorkspace::addFolder(int parent, const QString& name)
{
    // An unknown parent falls back to the top level, so every folder stays reachable from
    // TopLevel; the new folder goes last among its siblings.
    if (parent != TopLevel && !folder(parent))
        parent = TopLevel;
    const int id = nextFolderNumber();
    folders_[id] = {id, name, parent};
    children_[parent].push_back(id);
    return id;
}

void VaultWorkspace::renameFolder(int id, const QString& name)
{
    if (auto found = folders_.find(id); found != folders_.end())
        found->second.name = name;
}

int VaultWorkspace::copyFolder(int id)
{
    const Folder* original = folder(id);
    // The copy is added last at the original's level with only its name. An unknown id returns
    // TopLevel and adds nothing.
    return original ? addFolder(original->parent, original->name) : TopLevel;
}

void VaultWorkspace::detach(int id)
{
    // Removes id from its parent's list but leaves folders_ unchanged, so callers set the new
    // parent. folders_.at throws for an unknown id, and every caller checks the id first.
    std::vector<int>& siblings = children_[folders_.at(id).parent];
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
}

bool VaultWorkspace::deleteFolder(int id)
{
    // A folder with subfolders is refused, so no folder is ever left with a missing parent.
    if (!folder(id) || hasSubfolders(id))
        return false;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.folder == id; }),
                   entries_.end());
    detach(id);
    folders_.erase(id);
    // This drops the folder's own list, which can exist empty after its last child moved away.
    children_.erase(id);
    return true;
}

void VaultWorkspace::moveFolderUp(int id)
{
    const Folder* moving = folder(id);
    if (!moving)
        return;
    std::vector<int>& siblings = children_[moving->parent];
    // at is never the end, because a known folder is always in its parent's list.
    const auto at = std::find(siblings.begin(), siblings.end(), id);
    if (at != siblings.begin()) {
        std::iter_swap(at, at - 1);
        return;
    }
    if (moving->parent == TopLevel)
        return;
    // The first of its level leaves its folder for the top of the top level.
    detach(id);
    folders_[id].parent = TopLevel;
    std::vector<int>& top = children_[TopLevel];
    top.insert(top.begin(), id);
}

void VaultWorkspace::moveFolderDown(int id)
{
    const Folder* moving = folder(id);
    if (!moving)
        return;
    std::vector<int>& siblings = children_[moving->parent];
    const auto at = std::find(siblings.begin(), siblings.end(), id);
    // For the last sibling, at + 1 is the end, so nothing moves.
    if (at + 1 < siblings.end())
        std::iter_swap(at, at + 1);
}

bool VaultWorkspace::isInside(int id, int ancestor) const
{
    // Walks parent links upwards from id. id counts as inside itself, which is what stops a folder
    // from being dropped onto itself.
    for (int current = id; current != TopLevel;) {
        if (current == ancestor)
            return true;
        const Folder* f = folder(current);
        if (!f)
            return false;
        current = f->parent;
    }
    return false;
}

bool VaultWorkspace::moveFolder(int id, int target, bool into)
{
    // A target equal to or inside id would form a cycle cut off from the top level. It is refused
    // before detach changes anything.
    if (!folder(id) || (target != TopLevel && !folder(target)) || (target != TopLevel && isInside(target, id)))
        return false;
    detach(id);
    if (target == TopLevel) {
        folders_[id].parent = TopLevel;
        children_[TopLevel].push_back(id);
    } else if (into) {
        folders_[id].parent = target;
        std::vector<int>& list = children_[target];
        list.insert(list.begin(), id);
    } else {
        const int parent = folders_.at(target).parent;
        folders_[id].parent = parent;
        std::vector<int>& list = children_[parent];
        // The position is found after detach, so it is correct even when id and target share a
        // parent.
        list.insert(std::find(list.begin(), list.end(), target), id);
    }
    return true;
}

std::vector<int> VaultWorkspace::recordsOf(int folder) const
{
    // removeRecord shifts every later position down by one, so indexes kept by a caller go stale
    // after a removal.
    std::vector<int> indexes;
    for (int i = 0; i < int(entries_.size()); ++i)
        if (folder < 0 || entries_[std::size_t(i)].folder == folder)
            indexes.push_back(i);
    return indexes;
}

int VaultWorkspace::addRecord(int folder, const VaultRecord& record)
{
    // folder() never finds TopLevel, so both TopLevel and any unknown number store the record at
    // the top level.
    entries_.push_back({this->folder(folder) ? folder : TopLevel, record});
    return int(entries_.size()) - 1;
}

void VaultWorkspace::updateRecord(int index, const VaultRecord& record)
{
    if (index >= 0 && index < int(entries_.size()))
        entries_[std::size_t(index)].record = record;
}

void VaultWorkspace::removeRecord(int index)
{
    if (index >= 0 && index < int(entries_.size()))
        entries_.erase(entries_.begin() + index);
}

void VaultWorkspace::moveRecord(int index, int folder)
{
    if (index >= 0 && index < int(entries_.size()))
        entries_[std::size_t(index)].folder = this->folder(folder) ? folder : TopLevel;
}

std::vector<int> VaultWorkspace::search(const QString& text) const
{
    std::vector<int> found;
    for (int i = 0; i < int(entries_.size()); ++i) {
        const VaultRecord& r = entries_[std::size_t(i)].record;
        // The password field is not searched, and the break adds each index at most once. An empty
        // text matches every record, because every string contains the empty string.
        for (const QString* field : {&r.title, &r.login, &r.remark, &r.custom1, &r.custom2})
            if (field->contains(text, Qt::CaseInsensitive)) {
                found.push_back(i);
                break;
            }
    }
    return found;
}
