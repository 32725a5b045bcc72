/*
 * Deletes a list of dataset rows as one write transaction, restoring the set and its cursor when
 * any delete fails.
 */
#include "store/RowDeletion.h"

#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbTransaction.h"

#include <algorithm>
#include <functional>

RowDeletion RowDeletion::run(Tdm& module, Dataset& set, QList<int> rows)
{
    // from the bottom up, so that the rows still to go keep their numbers
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // Sorting first makes repeats adjacent, so unique drops them: rows {2, 5, 2} become {5, 2}.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    RowDeletion out;
    out.rowBefore = set.currentRow();
    // With auto-commit off, every remove waits for the single commit below.
    set.setAutoCommit(false);
    try {
        for (int row : rows) {
            // Rows out of range are skipped and not counted.
            if (row < 0 || row >= set.rowCount())
                continue;
            set.moveTo(row);
            set.remove();
            ++out.deleted;
        }
        module.trWrite().commit();
        set.setAutoCommit(true);
    } catch (...) {
        set.setAutoCommit(true);
        module.trWrite().rollback();
        set.refresh();
        if (out.rowBefore >= 0 && out.rowBefore < set.rowCount())
            set.moveTo(out.rowBefore);
        throw;
    }
    return out;
}
