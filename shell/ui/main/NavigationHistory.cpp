#include "shell/ui/main/NavigationHistory.h"

#include <algorithm>

void NavigationHistory::record(int frameId)
{
    const int currentIndex = Size - 1 + cursor_;
    // Keep the current entry and the older ones, then the new id as the newest: the kept
    // entries slide towards the newest end, the oldest drop off when there are too many.
    std::array<int, Size> next{};
    const int kept = currentIndex + 1; // entries 0..currentIndex
    const int keep = std::min(kept, Size - 1);
    for (int i = 0; i < keep; ++i)
        next[Size - 1 - keep + i] = entries_[kept - keep + i];
    next[Size - 1] = frameId;
    entries_ = next;
    cursor_ = 0;
}

bool NavigationHistory::canGoBack() const
{
    const int older = Size - 1 + cursor_ - 1;
    return older >= 0 && entries_[older] != 0;
}

bool NavigationHistory::canGoForward() const
{
    return cursor_ < 0 && entries_[Size - 1 + cursor_ + 1] != 0;
}

int NavigationHistory::goBack()
{
    if (!canGoBack())
        return 0;
    --cursor_;
    return current();
}

int NavigationHistory::goForward()
{
    if (!canGoForward())
        return 0;
    ++cursor_;
    return current();
}
