#pragma once
#include <functional>

class RecordSet;

// Steps of the shared framework that belong to other parts of the program (the posting rules,
// the update check). Those parts fill the slots when they start; an empty slot is skipped.
struct FrameworkHooks
{
    // First steps of every section activation: runs RefreshCategoryLists when the posting rules
    // have marked the category lists for cleanup.
    static inline std::function<void()> refreshCategoryListsIfPending;
    // RefreshCategoryLists itself, run after every paste into a grid.
    static inline std::function<void()> refreshCategoryLists;
    // The transactions' after-post processing (recalculates when automatic recalculation is on),
    // run after grid deletions and pastes that left a recalculation pending.
    static inline std::function<void()> afterPostProcessing;
    // Posts a grid's pending edit or insert as the posting rules do (an untouched new row is
    // dropped instead). A refusal throws, having told the user why, and leaves the row as it is.
    // Empty: the row is posted as it is.
    static inline std::function<void(RecordSet& records)> postPendingRow;
    // Starts the automatic update check in the background.
    static inline std::function<void()> startAutomaticUpdateCheck;
    // Set once an update check was started in this run; the update check sets it for a manual
    // check as well, so that the automatic one does not follow it.
    static inline bool updateCheckStarted = false;
};
