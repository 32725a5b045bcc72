// The wait window: when it shows, what it says, the status text and the dialog-up flag.
#include "TempDir.h"
#include "TestDatabase.h"
#include "UiTestSupport.h"
#include "shell/ui/framework/MessageForm.h"
#include "shell/ui/framework/Messages.h"
#include "store/DataModule.h"

#include <gtest/gtest.h>

namespace {

class WaitMessageTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // startingUp is global, so it is reset here. The check on the flag catches a test that
        // left a Show unclosed, which would raise the flag for later tests.
        ProcessState::instance().startingUp = false;
        EXPECT_FALSE(ProcessState::instance().dialogUp()) << "every Show is closed by the test";
    }
    RecordingShellHost host;
};

TEST_F(WaitMessageTest, TextKindShowsTheWindowUntilClosed)
{
    // Kind 3 opens a 360x50 window with the given text and raises the flag.
    ShowWaitMessage(3, QStringLiteral("Loading..."));
    TMessageForm* form = TMessageForm::current();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->text(), QStringLiteral("Loading..."));
    EXPECT_EQ(form->size(), QSize(360, 50));
    EXPECT_TRUE(ProcessState::instance().dialogUp());

    host.status[2] = QStringLiteral("something");
    // Closing removes the current window, empties status panel 2 and lowers the flag.
    CloseWaitMessage();
    EXPECT_EQ(TMessageForm::current(), nullptr);
    EXPECT_TRUE(host.status[2].isEmpty());
    EXPECT_FALSE(ProcessState::instance().dialogUp());
}

TEST_F(WaitMessageTest, StatusKindWritesPanelTwoOnly)
{
    // Kind 4 opens no window. It writes the text to panel 2 and still raises the flag.
    ShowWaitMessage(4, QStringLiteral("Importing..."));
    EXPECT_EQ(TMessageForm::current(), nullptr);
    EXPECT_EQ(host.status[2], QStringLiteral("Importing..."));
    EXPECT_TRUE(ProcessState::instance().dialogUp());
    CloseWaitMessage();
    EXPECT_TRUE(host.status[2].isEmpty());
}

TEST_F(WaitMessageTest, NothingShowsWhileStartingUpButTheFlagIsRaised)
{
    ProcessState::instance().startingUp = true;
    // While starting up no window appears, but the flag is raised, so the close below is still
    // needed to lower it.
    ShowWaitMessage(3, QStringLiteral("Loading..."));
    EXPECT_EQ(TMessageForm::current(), nullptr);
    EXPECT_TRUE(ProcessState::instance().dialogUp());
    CloseWaitMessage();
}

TEST_F(WaitMessageTest, AStrayCloseDoesNotLowerADialogsFlag)
{
    ProcessState& state = ProcessState::instance();
    state.enterDialog();
    // A close with no matching Show must leave a flag raised by enterDialog as it is.
    CloseWaitMessage();
    EXPECT_TRUE(state.dialogUp());
    state.leaveDialog();
}

TEST_F(WaitMessageTest, RecalculationKindsWithoutADatabaseShowNothing)
{
    // Kinds 1 and 2 look at the database first. With no database open, kind 1 shows nothing.
    ASSERT_EQ(dm(), nullptr);
    ShowWaitMessage(1);
    EXPECT_EQ(TMessageForm::current(), nullptr);
    CloseWaitMessage();
}

// Kinds 1 and 2 ask the database; the window appears only for a long recalculation.
class RecalculationWaitTest : public WaitMessageTest
{
protected:
    // Each test gets its own fresh copy of the test database inside the temp directory.
    void SetUp() override { module.open(TestDatabase::freshCopy(dir.path())); }

    // New rows are marked for recalculation; more than 5000 of them make it a long one.
    void addTransactions(int count)
    {
        // The cross join of a system table with itself supplies the source rows that FIRST cuts
        // down to count. ROW_NUMBER gives each row a different date, one day apart.
        module.executeWrite(QStringLiteral("INSERT INTO TRANSACTIONS (TRDATE, TRORDER, TRDACC01DEBAA) "
                                           "SELECT FIRST %1 DATEADD(ROW_NUMBER() OVER () DAY TO DATE '2000-01-01'), 1, 10 "
                                           "FROM RDB$TYPES A CROSS JOIN RDB$TYPES B")
                                .arg(count));
    }

    // dir is declared before module, so the directory outlives the database opened inside it.
    TempDir dir;
    Tdm module;
};

TEST_F(RecalculationWaitTest, ShortRecalculationShowsNoWindow)
{
    addTransactions(3);
    // Three new rows are far below the limit, so neither kind shows a window or status text.
    for (int kind : {1, 2}) {
        ShowWaitMessage(kind);
        EXPECT_EQ(TMessageForm::current(), nullptr) << kind;
        EXPECT_TRUE(host.status[2].isEmpty()) << kind;
        CloseWaitMessage();
    }
}

TEST_F(RecalculationWaitTest, LongRecalculationShowsTheRecalculationTexts)
{
    // 5001 rows pass the limit of 5000 by one.
    addTransactions(5001);
    for (int kind : {1, 2}) {
        // For these kinds the passed text is ignored. The window and panel 2 show fixed
        // recalculation texts.
        ShowWaitMessage(kind, QStringLiteral("ignored"));
        ASSERT_NE(TMessageForm::current(), nullptr) << kind;
        EXPECT_EQ(TMessageForm::current()->text(), QStringLiteral("Recalculating Formulas... This may take a few minutes"));
        EXPECT_EQ(host.status[2], QStringLiteral("Recalculating Formulas..."));
        CloseWaitMessage();
        EXPECT_EQ(TMessageForm::current(), nullptr);
    }
}

} // namespace
