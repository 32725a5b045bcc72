// The demo household's register with account groups in use (the setting's default from the
// second start; the demo always offers the group selector): each named group shows its accounts.
#include "DataModuleFixture.h"
#include "RegisterFrameSupport.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/grid/PairTitleOverlay.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/db/DbTransaction.h"
#include "tests/shell/ui/framework/UiTestSupport.h"
#include "tools/mkdemo/DemoHousehold.h"
#include "transactions/register/DateWindow.h"
#include "transactions/register/ui/RegisterGridColumns.h"

#include <QComboBox>
#include <QSet>

namespace {

// Fills the fixture's database with the demo household and turns on every setting that adds
// account columns, so that switching the group selector can be checked against the visible column
// titles.
class DemoRegisterTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // The household is dated from today and committed before any test opens the frame.
        DemoHousehold(QDate::currentDate()).fill(module->trWrite());
        module->trWrite().commit();
        Settings& s = Settings::instance();
        // The widest date window, so no demo row is left out by date.
        s.transactionsFilterDateFrom = DateWindow::AllIndex;
        s.accountGroups = true;
        s.accountGroup = 0;
        s.showCreditCards = true;
        s.showInvestments = true;
        // Demo mode is turned back off in TearDown; the tests rely on it to show the group
        // selector.
        ProcessState::instance().demoMode = true;
        // Marks the register frame as the active frame on the recording host before the frame is
        // opened.
        host.activeFrame = TTransactionsFrame::FrameId;
    }

    // The frame is closed before the fixture's own teardown runs, and the settings the tests
    // switched on are switched back off.
    void TearDown() override
    {
        closeRegisterFrame(frame);
        ProcessState::instance().demoMode = false;
        Settings& s = Settings::instance();
        s.accountGroups = false;
        s.showInvestments = false;
        DataModuleFixture::TearDown();
    }

    // The account titles over the register's visible amount columns.
    QSet<QString> shownAccounts() const
    {
        // Gathers the titles whose left column is visible; a pair spanning two columns would
        // otherwise be counted once per column.
        QSet<QString> names;
        TallicorGrid* grid = frame->registerGrid();
        for (const PairTitleOverlay::Pair& pair : frame->registerColumns()->overlay()->pairs()) {
            // A negative left index means the pair has no column in the grid, so it is skipped.
            if (pair.left >= 0 && !grid->isColumnHidden(pair.left))
                names << pair.title;
        }
        return names;
    }

    RecordingShellHost host;
    std::unique_ptr<TTransactionsFrame> frame;
};

TEST_F(DemoRegisterTest, EachAccountGroupShowsItsAccounts)
{
    frame = openRegisterFrame();
    auto* groups = frame->findChild<QComboBox*>("cbAccountGroups");
    ASSERT_NE(groups, nullptr);
    // The selector must be visible before its index is changed; otherwise the loop would test a
    // control that users cannot see.
    ASSERT_TRUE(groups->isVisibleTo(frame.get()));

    const struct
    {
        int group;
        QString name;
        QSet<QString> accounts;
    } cases[] = {
        {0, "All Accounts", {"Checking", "Savings", "Cash", "Visa Card", "Brokerage"}},
        {1, "Everyday", {"Checking", "Cash", "Visa Card"}},
        {2, "Savings & Investing", {"Savings", "Brokerage"}},
        {0, "All Accounts", {"Checking", "Savings", "Cash", "Visa Card", "Brokerage"}},
    };
    // The last case returns to group 0, which checks that leaving a narrower group brings every
    // account back.
    for (const auto& c : cases) {
        groups->setCurrentIndex(c.group);
        // Pending events are processed so the grid reflects the newly selected group before its
        // columns are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(groups->currentText(), c.name);
        EXPECT_EQ(shownAccounts(), c.accounts) << c.name.toStdString();
    }
}

} // namespace
