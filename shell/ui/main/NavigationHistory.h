#pragma once
#include <array>

// The last ten sections shown, oldest first, 0 marking an empty place, with a cursor:
// 0 is the newest entry, -k is k entries back. The entry under the cursor sits at 9 + cursor.
class NavigationHistory
{
public:
    static constexpr int Size = 10;

    // A section shown other than by Back or Forward. At the newest entry the list shifts
    // towards the oldest; k entries back, the k newer entries are dropped first. The cursor
    // returns to the newest entry.
    void record(int frameId);

    bool canGoBack() const;
    bool canGoForward() const;
    // Move the cursor and return the id under it; 0 when the move is not possible.
    int goBack();
    int goForward();

    int current() const { return entries_[Size - 1 + cursor_]; }
    int cursor() const { return cursor_; }
    const std::array<int, Size>& entries() const { return entries_; }

private:
    std::array<int, Size> entries_{};
    int cursor_ = 0;
};
