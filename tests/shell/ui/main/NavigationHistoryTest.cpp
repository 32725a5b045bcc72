/*
 * Checks a back and forward history of section ids that keeps at most ten entries, using record,
 * goBack, goForward, cursor and entries. The helpers build a history from ids recorded in order
 * and build the expected ten-slot array. The cursor is 0 at the newest entry and goes negative as
 * Back moves toward older ones. goBack and goForward return 0 when no move is possible. Recording
 * after Back drops every entry newer than the cursor.
 */
#include "shell/ui/main/NavigationHistory.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// Records each id in turn, as if the user opened those sections one after another.
NavigationHistory historyOf(std::initializer_list<int> ids)
{
    NavigationHistory history;
    for (int id : ids)
        history.record(id);
    return history;
}

std::array<int, 10> entries(std::initializer_list<int> ids)
{
    std::array<int, 10> result{};
    // Expected contents are right-aligned: for {13, 7, 2}, i starts at 7, so slots 7 to 9 hold 13,
    // 7 and 2 and slots 0 to 6 stay 0. More than ten ids would make i negative.
    int i = 10 - int(ids.size());
    for (int id : ids)
        result[i++] = id;
    return result;
}

} // namespace

TEST(NavigationHistory, StartsEmptyWithNoMovePossible)
{
    NavigationHistory history;
    EXPECT_FALSE(history.canGoBack());
    EXPECT_FALSE(history.canGoForward());
    // With nothing recorded, Back gives 0 rather than a section id.
    EXPECT_EQ(history.goBack(), 0);
    history.record(13);
    EXPECT_FALSE(history.canGoBack()) << "one entry has nothing older";
    EXPECT_EQ(history.current(), 13);
}

TEST(NavigationHistory, ElevenSectionsDropTheFirstAndBackStopsAtTheOldestKept)
{
    // Eleven records into a ten-entry history push out the oldest one, 2.
    NavigationHistory history = historyOf({2, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17});
    EXPECT_EQ(history.entries(), entries({7, 8, 9, 11, 12, 13, 14, 15, 16, 17}));

    QList<int> visited;
    // Ten tries, but only nine moves exist from the newest of ten entries. The last try returns 0
    // and the if skips it.
    for (int i = 0; i < 10; ++i) {
        if (const int id = history.goBack())
            visited << id;
    }
    EXPECT_EQ(visited, (QList<int>{16, 15, 14, 13, 12, 11, 9, 8, 7}));
    // -9 is nine steps back from the newest entry, which is the oldest slot still kept.
    EXPECT_EQ(history.cursor(), -9);
    EXPECT_EQ(history.current(), 7);
    EXPECT_FALSE(history.canGoBack());
}

TEST(NavigationHistory, BackAndForwardMoveTheCursorOverTheSameEntries)
{
    NavigationHistory history = historyOf({13, 7, 8});
    EXPECT_EQ(history.goBack(), 7);
    EXPECT_EQ(history.goBack(), 13);
    EXPECT_FALSE(history.canGoBack());
    // Forward walks the same entries again and leaves them unchanged.
    EXPECT_EQ(history.goForward(), 7);
    EXPECT_EQ(history.goForward(), 8);
    EXPECT_FALSE(history.canGoForward());
    // Past the newest entry Forward gives 0, and the cursor stays at 0.
    EXPECT_EQ(history.goForward(), 0);
    EXPECT_EQ(history.cursor(), 0);
}

TEST(NavigationHistory, ANewSectionAfterBackDropsTheForwardEntries)
{
    NavigationHistory history = historyOf({13, 7, 8, 9});
    history.goBack();
    history.goBack(); // at 7
    // At cursor -2, the newer entries 8 and 9 are dropped. 2 becomes the newest entry and the
    // cursor goes back to 0.
    history.record(2);

    EXPECT_EQ(history.entries(), entries({13, 7, 2}));
    EXPECT_EQ(history.cursor(), 0);
    EXPECT_FALSE(history.canGoForward());
    EXPECT_EQ(history.goBack(), 7) << "Back returns to the section shown before the new one";
    EXPECT_EQ(history.goBack(), 13);
}

TEST(NavigationHistory, ANewSectionAfterBackInAFullListKeepsAtMostTen)
{
    NavigationHistory history = historyOf({2, 7, 8, 9, 11, 12, 13, 14, 15, 16});
    history.goBack(); // at 15: one newer entry dropped, the new one takes its place
    // The list is full and the cursor is -1, so 16 is dropped and 17 takes its slot. The list
    // stays at ten entries and the oldest, 2, is still kept.
    history.record(17);
    EXPECT_EQ(history.entries(), entries({2, 7, 8, 9, 11, 12, 13, 14, 15, 17}));
    // Nine steps back from the newest of ten entries land on the oldest, which shows that nothing
    // shifted out.
    for (int i = 0; i < 9; ++i)
        history.goBack();
    EXPECT_EQ(history.current(), 2);
}
