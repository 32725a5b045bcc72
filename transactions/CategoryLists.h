#pragma once
#include <QString>

struct PostingContext;

// The category lists the transaction grids read: the budget-category drop-down and the three
// lookups, and the register's filter lists. New categories and changed references mark them;
// they are re-read after the next post or at the next section switch.
class CategoryLists
{
public:
    explicit CategoryLists(PostingContext& context) : context_(context) {}

    // The budget category of a class for types 5 and 6 (GETCAT1). When the database had to
    // create it, the budget-category lists are re-read and the filter list is marked.
    int categoryForClass(const QString& classCode);

    // A category reference of some row changed: the lists are refreshed at the next section
    // switch and the database's category clean-up runs at exit.
    void markCleanupPending();

    // After a post: each filter list marked stale is re-read (when open) and the mark cleared.
    void refreshStaleFilterLists();

    // The database's clean-up of category rows, then every category list and open filter list
    // re-read; clears CategoryCleanupPending.
    void refreshCategoryLists();
    // The same, only when a cleanup is pending (a section switch).
    void refreshCategoryListsIfPending();

private:
    PostingContext& context_;
};
