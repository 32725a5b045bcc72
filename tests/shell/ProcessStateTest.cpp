#include "shell/ProcessState.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessState, DialogFlagStaysUpUntilTheOutermostDialogLeaves)
{
    ProcessState state;
    EXPECT_FALSE(state.dialogUp());
    state.enterDialog(); // a dialog
    state.enterDialog(); // a message box shown by it
    state.leaveDialog();
    EXPECT_TRUE(state.dialogUp());
    state.leaveDialog();
    EXPECT_FALSE(state.dialogUp());
    // An unbalanced leave must not make the next dialog invisible to the timers.
    state.leaveDialog();
    state.enterDialog();
    EXPECT_TRUE(state.dialogUp());
}

} // namespace
