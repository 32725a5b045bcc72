// The manual check in the window program's own message boxes and wait window: the boxes the user
// sees, in order, with the dialog-up flag raised while they are shown.
#include "UpdateSiteFixture.h"

#include "shell/ProcessState.h"
#include "update/ui/UpdateFlow.h"
#include "update/ui/UpdateTexts.h"
#include "tests/shell/ui/framework/UiTestSupport.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class UpdateMessagesTest : public UpdateSiteFixture
{
protected:
    // Captures the fixture's config by value at this moment; the lambda hands that same copy back
    // on each call, so later changes to the fixture's config do not reach this flow.
    UpdateFlow programFlow()
    {
        const UpdateConfig c = config();
        return UpdateFlow([c] { return c; }, UpdateFlow::Prompts::programDefaults());
    }
};

TEST_F(UpdateMessagesTest, UpToDateIsAnInformationBox)
{
    site.put(QStringLiteral("/update/update.ini"), "[Update]\r\nVersion=1.0.0\r\n");
    // Each box the flow shows is answered with Ok and recorded in answers.seen, in order, together
    // with its text, its icon and whether the dialog-up flag was raised while it was shown.
    MessageBoxAnswerer answers(QMessageBox::Ok);
    UpdateFlow flow = programFlow();
    flow.manualCheck();
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen[0].text.toStdString(), UpdateTexts::UpToDate);
    EXPECT_EQ(answers.seen[0].icon, QMessageBox::Information);
    EXPECT_TRUE(answers.seen[0].dialogUp);
    // Checked after manualCheck returns: the flag must be lowered again once every box is closed.
    EXPECT_FALSE(ProcessState::instance().dialogUp()) << "the wait window and the box are gone";
}

TEST_F(UpdateMessagesTest, NoToTheNewVersionQuestionLeavesTheProgram)
{
    publishRelease();
    // The release is published, so the only box expected is the question, and No ends the flow
    // there.
    MessageBoxAnswerer answers(QMessageBox::No);
    UpdateFlow flow = programFlow();
    flow.manualCheck();
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen[0].text.toStdString(), UpdateTexts::NewVersion);
    EXPECT_EQ(answers.seen[0].icon, QMessageBox::Question);
    // Declining installs nothing, so the copied program still reports the version it had before.
    EXPECT_EQ(runProgram(), "Tallicor 1.0.0");
    EXPECT_FALSE(ProcessState::instance().dialogUp());
}

} // namespace
