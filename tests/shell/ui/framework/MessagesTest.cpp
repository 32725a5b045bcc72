// The shared message boxes: texts, answers, the dialog-up flag and the fatal exit.
#include "UiTestSupport.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

class MessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The exit function is replaced by one that only records the code, so a fatal message does
        // not end the test run. TearDown passes an empty function instead.
        SetProcessExitFunction([this](int code) { exitCode = code; });
    }
    void TearDown() override { SetProcessExitFunction({}); }

    // Stays empty when no exit was requested.
    std::optional<int> exitCode;
};

TEST_F(MessagesTest, FatalErrorShowsTheTextAndExitNoticeThenEndsWithCodeZero)
{
    MessageBoxAnswerer answerer;
    ShowErrorMessage(QStringLiteral("Database problem!"), true);

    ASSERT_EQ(answerer.seen.size(), 1);
    // A fatal error appends "\nThe program will exit." to its text and uses the critical icon. The
    // flag is raised only while the box is up.
    EXPECT_EQ(answerer.seen[0].text, QStringLiteral("Database problem!\nThe program will exit."));
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(answerer.seen[0].dialogUp);
    EXPECT_FALSE(ProcessState::instance().dialogUp());
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0);
}

TEST_F(MessagesTest, FatalErrorWithoutTextEndsWithoutABox)
{
    MessageBoxAnswerer answerer;
    // Empty text with the fatal flag shows no box but still exits with code 0.
    ShowErrorMessage(QString(), true);
    EXPECT_TRUE(answerer.seen.isEmpty());
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0);
}

TEST_F(MessagesTest, PlainBoxesShowTheirIconAndNeverEndTheProcess)
{
    MessageBoxAnswerer answerer;
    ShowErrorMessage(QStringLiteral("Error"));
    ShowWarningMessage(QStringLiteral("Warning"));
    ShowInformationMessage(QStringLiteral("Info"));
    // An empty text shows no box, so four calls give three boxes.
    ShowWarningMessage(QString()); // nothing

    // Each kind of message has its own icon, and none of them requests an exit.
    ASSERT_EQ(answerer.seen.size(), 3);
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(answerer.seen[1].icon, QMessageBox::Warning);
    EXPECT_EQ(answerer.seen[2].icon, QMessageBox::Information);
    for (const auto& box : answerer.seen)
        EXPECT_TRUE(box.dialogUp);
    EXPECT_FALSE(exitCode.has_value());
}

TEST_F(MessagesTest, ConfirmationIsTrueOnlyOnYes)
{
    {
        // Only a Yes answer confirms. A question box is used, and No gives false.
        MessageBoxAnswerer yes(QMessageBox::Yes);
        EXPECT_TRUE(AskConfirmation(QStringLiteral("Are you sure you want to delete selected record(s)?")));
        ASSERT_EQ(yes.seen.size(), 1);
        EXPECT_EQ(yes.seen[0].icon, QMessageBox::Question);
    }
    {
        MessageBoxAnswerer no(QMessageBox::No);
        EXPECT_FALSE(AskConfirmation(QStringLiteral("Delete?")));
    }
    MessageBoxAnswerer none(QMessageBox::Yes);
    // An empty question returns false without showing a box, even though the answerer would press
    // Yes.
    EXPECT_FALSE(AskConfirmation(QString()));
    EXPECT_TRUE(none.seen.isEmpty());
}

TEST_F(MessagesTest, ABoxInsideADialogLeavesTheDialogsFlagRaised)
{
    ProcessState& state = ProcessState::instance();
    // The box's own raise and lower of the flag must not lower the flag that an enclosing dialog
    // raised.
    state.enterDialog();
    {
        MessageBoxAnswerer answerer;
        ShowInformationMessage(QStringLiteral("inside"));
    }
    EXPECT_TRUE(state.dialogUp());
    state.leaveDialog();
    EXPECT_FALSE(state.dialogUp());
}

TEST_F(MessagesTest, DeletionsAskOnlyWhileDeleteConfirmationsAreOn)
{
    Settings& settings = Settings::instance();
    const bool saved = settings.confirmDelete;
    {
        // With confirmations off, ConfirmDeletion returns true without asking, even though the
        // answerer would press No.
        settings.confirmDelete = false;
        MessageBoxAnswerer answerer(QMessageBox::No);
        EXPECT_TRUE(ConfirmDeletion(QLatin1String(DeleteQuestions::SelectedRecords)));
        EXPECT_TRUE(answerer.seen.isEmpty());
    }
    {
        settings.confirmDelete = true;
        MessageBoxAnswerer answerer(QMessageBox::No);
        // DeleteQuestions::folder puts the folder name in double quotes inside the question.
        EXPECT_FALSE(ConfirmDeletion(DeleteQuestions::folder(QStringLiteral("Banks"))));
        ASSERT_EQ(answerer.seen.size(), 1);
        EXPECT_EQ(answerer.seen[0].text, QStringLiteral("Are you sure you want to delete folder \"Banks\"?"));
    }
    // The setting is restored by hand because this fixture does not save Settings.
    settings.confirmDelete = saved;
}

TEST(MessageText, StoredLineBreaksAreDrawnAsOneLineFeed)
{
    const struct
    {
        QString stored;
        QString drawn;
    } cases[] = {
        {QStringLiteral("a\n\rb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("File is saved.\rDo you want to open file \"x\" ?"),
         QStringLiteral("File is saved.\nDo you want to open file \"x\" ?")},
        {QStringLiteral("a\n\n\rb"), QStringLiteral("a\n\nb")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextForDrawing(c.stored), c.drawn) << c.stored.toStdString();
}

} // namespace
