/*
 * Keeps the data module's category and filter lists in step with the database. GETCAT1 lookups and
 * changed references set stale and clean-up flags in PostingState, and the refresh methods re-read
 * the open lists and clear those flags.
 */
#include "transactions/CategoryLists.h"

#include "shell/ProcessState.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "transactions/PostingContext.h"

namespace {

// A list that is closed or in edit is not re-read; callers still clear its stale flag.
void rereadIfOpen(Dataset* list)
{
    if (list && list->isActive() && !list->isEditing())
        list->refresh();
}

} // namespace

int CategoryLists::categoryForClass(const QString& classCode)
{
    const QVariantMap out =
        context_.module.executeProcedure(QStringLiteral("GETCAT1"), {{QStringLiteral("CID"), classCode}});
    // REFRESH 1 means the database created the category: both budget-category lists are re-read
    // now, and the first filter list is marked so that refreshStaleFilterLists re-reads it after
    // the next post.
    if (out.value(QStringLiteral("REFRESH")).toInt() == 1) {
        rereadIfOpen(context_.module.qCat1Lookup());
        rereadIfOpen(context_.module.qCat1Dropdown());
        context_.state.Cat1ListStale = true;
    }
    // A missing ID gives 0 through toInt.
    return out.value(QStringLiteral("ID")).toInt();
}

void CategoryLists::markCleanupPending()
{
    context_.state.CategoryCleanupPending = true;
    ProcessState::instance().categoriesChanged = true; // the clean-up at exit
}

void CategoryLists::refreshStaleFilterLists()
{
    PostingState& state = context_.state;
    Tdm& module = context_.module;
    // Each flag is paired with its list so that one loop handles all four.
    const std::pair<bool*, Dataset*> lists[] = {{&state.Cat1ListStale, module.qCatFilter1()},
                                                {&state.Cat2ListStale, module.qCatFilter2()},
                                                {&state.Cat3ListStale, module.qCatFilter3()},
                                                {&state.RemarkListStale, module.qRMKFilter()}};
    for (const auto& [stale, list] : lists) {
        if (!*stale)
            continue;
        rereadIfOpen(list);
        *stale = false;
    }
}

void CategoryLists::refreshCategoryLists()
{
    Tdm& module = context_.module;
    // The clean-up runs first, so the lists re-read below show the cleaned rows.
    module.executeProcedure(QStringLiteral("TRUNCATECATEGORIES"));
    for (Dataset* list : {module.qCat1Dropdown(), module.qCat1Lookup(), module.qCat2Lookup(), module.qCat3Lookup(),
                          module.qCatFilter1(), module.qCatFilter2(), module.qCatFilter3(), module.qRMKFilter()})
        rereadIfOpen(list);
    PostingState& state = context_.state;
    // Every flag is cleared because every list was just re-read, or skipped as closed or in edit.
    state.Cat1ListStale = state.Cat2ListStale = state.Cat3ListStale = state.RemarkListStale = false;
    state.CategoryCleanupPending = false;
}

void CategoryLists::refreshCategoryListsIfPending()
{
    if (context_.state.CategoryCleanupPending)
        refreshCategoryLists();
}
