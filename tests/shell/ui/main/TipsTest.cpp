/*
 * Tests the tip-of-the-day dialog, the tip frames behind it, the splash screen and the About box
 * against the program's shared singletons. A fixture resets Settings before each dialog test and
 * writes the stored tip number and start-up flag before building the dialog, so each test can
 * check how the dialog reads and writes them. The dialog tests cover wrap-around at both ends of
 * the fifteen tips, how closing stores a number, and the empty case for an out-of-range number.
 * The modal tests use a zero-delay timer that runs inside exec() to sample ProcessState's dialog
 * flag while the dialog is up.
 */
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/about/AboutBox.h"
#include "shell/ui/about/SplashForm.h"
#include "shell/ui/about/TipFrames.h"
#include "shell/ui/about/TipOfTheDayForm.h"
#include "version.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TipOfTheDay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Assigning a default-constructed Settings to the singleton clears any tip number or flag
        // left by an earlier test in the same binary.
        Settings::instance() = Settings();
    }

    // The dialog as the command shows it, with the stored tip number.
    std::unique_ptr<TTipOfTheDayForm> open(int number, bool showAtStart = true)
    {
        // Both values are written before the dialog is constructed and shown, so the dialog finds
        // the test's values when it reads them.
        Settings::instance().tipOfTheDayScreenNumber = number;
        Settings::instance().showTipOfTheDay = showAtStart;
        auto dialog = std::make_unique<TTipOfTheDayForm>();
        dialog->show();
        return dialog;
    }

    static QString shownClass(const TTipOfTheDayForm& dialog)
    {
        // An empty string stands for no tip shown, which is what an out-of-range stored number
        // gives.
        return dialog.currentTip() ? dialog.currentTip()->objectName() : QString();
    }
};

} // namespace

TEST_F(TipOfTheDay, NextAfterTheLastShowsTheFirstAndClosingStoresTheFollowingNumber)
{
    // Tip 15 is the last one, so Next wraps to tip 1, and closing stores the number after the
    // shown tip, 1 + 1 = 2.
    auto dialog = open(15);
    EXPECT_EQ(shownClass(*dialog), QStringLiteral("TTip15CopyTransactionFrame"));
    dialog->nextButton()->click();
    EXPECT_TRUE(dialog->isVisible()) << "Next does not close";
    EXPECT_EQ(shownClass(*dialog), QStringLiteral("TTip01DemoFrame"));
    dialog->closeButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Settings::instance().tipOfTheDayScreenNumber, 2);
}

TEST_F(TipOfTheDay, PreviousBeforeTheFirstShowsTheLast)
{
    // Previous from 1 wraps to 15, and a second Previous gives 14, whose frame is
    // TTip09CreditCardFrame in the order the TipFrames test lists.
    auto dialog = open(1);
    dialog->previousButton()->click();
    EXPECT_EQ(shownClass(*dialog), QStringLiteral("TTip15CopyTransactionFrame"));
    EXPECT_EQ(dialog->number(), 15);
    dialog->previousButton()->click();
    EXPECT_EQ(shownClass(*dialog), QStringLiteral("TTip09CreditCardFrame"));
}

TEST_F(TipOfTheDay, OpeningAndClosingAdvancesByOneWhicheverWayItCloses)
{
    // The dialog opened at 7 stores 8 when closed by its button, and the one opened at 8 stores 9
    // when its window is closed.
    auto byButton = open(7);
    byButton->closeButton()->click();
    EXPECT_EQ(Settings::instance().tipOfTheDayScreenNumber, 8);

    auto byWindow = open(8);
    byWindow->close(); // the window's own close
    EXPECT_EQ(Settings::instance().tipOfTheDayScreenNumber, 9);
}

TEST_F(TipOfTheDay, UncheckingShowAtStartupIsStoredOnClose)
{
    auto dialog = open(3, true);
    EXPECT_TRUE(dialog->showAtStartBox()->isChecked());
    dialog->showAtStartBox()->setChecked(false);
    dialog->closeButton()->click();
    EXPECT_FALSE(Settings::instance().showTipOfTheDay);
}

TEST_F(TipOfTheDay, ANumberOutOfRangeShowsNoTipAndNextStartsAtTheFirst)
{
    // Number 0 is below the range, so no tip is current until Next moves to the first one;
    // previousNumber(40) shows that a number above the range maps to the last tip, 15.
    auto dialog = open(0);
    EXPECT_EQ(dialog->currentTip(), nullptr);
    dialog->nextButton()->click();
    EXPECT_EQ(shownClass(*dialog), QStringLiteral("TTip01DemoFrame"));
    EXPECT_EQ(TTipOfTheDayForm::previousNumber(40), 15);
}

TEST_F(TipOfTheDay, ModalRunKeepsTheDialogFlagUp)
{
    Settings::instance().tipOfTheDayScreenNumber = 2;
    TTipOfTheDayForm dialog;
    bool upWhileShown = false;
    // A zero-delay shot runs only once exec() has started its event loop, so the flag is read
    // while the dialog is modal, and reject() then ends exec().
    QTimer::singleShot(0, &dialog, [&] {
        upWhileShown = ProcessState::instance().dialogUp();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(upWhileShown);
    EXPECT_FALSE(ProcessState::instance().dialogUp());
}

TEST(TipFrames, FifteenTipsInTheirOrderWithTheirOpeningWords)
{
    // Row n - 1 holds tip number n: the numbers in the frame names do not follow the display
    // order, so number 2 is TTip07TransactionTypesFrame.
    const struct
    {
        const char* className;
        const char* opening;
    } tips[] = {
        {"TTip01DemoFrame", "At any time you can switch to Demo database."},
        {"TTip07TransactionTypesFrame", "Tallicor supports 3 main transaction types:"},
        {"TTip08TransactionSidesFrame", "Each account has two amount columns."},
        {"TTip05RecurringFrame", "Transactions that occur regularly: every month or every week like bills, "},
        {"TTip02ImportFrame", "Bank Statements can be imported."},
        {"TTip11ImportPasteFrame", "To import existing spreadsheet into Tallicor follow these steps:"},
        {"TTip13StatementMappingFrame", "When importing bank statements..."},
        {"TTip14StatementSmartFrame", "Multi-column mapping allows mapping bank statement value "},
        {"TTip06ReimbursementsFrame1", "Reimbursable expenses can be tracked separately from your regular expenses. "},
        {"TTip10SavingsFrame", "Savings transaction type is used for things like mortgage payments,"},
        {"TTip12SpecialProjectsFrame", "'Special' transactions act just like reimbursement type."},
        {"TTip03ExportFrame", "You can export transactions to Excel."},
        {"TTip04EncryptionFrame", "You can protect your Tallicor database with a password:"},
        {"TTip09CreditCardFrame", "Credit card transactions are recorded as of the actual purchase date, "},
        {"TTip15CopyTransactionFrame", "Copying transactions:"},
    };
    // Each frame is created with owner as its parent, so owner deletes all of them when the test
    // ends.
    QWidget owner;
    for (int number = 1; number <= TTipTemplateFrame::TipCount; ++number) {
        TTipTemplateFrame* tip = createTipFrame(number, &owner);
        ASSERT_NE(tip, nullptr) << number;
        EXPECT_EQ(tip->objectName(), QString::fromLatin1(tips[number - 1].className)) << number;
        EXPECT_TRUE(tip->text().startsWith(QString::fromLatin1(tips[number - 1].opening))) << number;
        EXPECT_EQ(tip->size(), QSize(420, 250));
    }
    // Numbers outside 1 to TipCount, here 0 and 16, give no frame.
    EXPECT_EQ(createTipFrame(16, &owner), nullptr);
    EXPECT_EQ(createTipFrame(0, &owner), nullptr);
}

TEST(SplashAndAbout, ShowTheVersionWithItsPrefix)
{
    TSplashForm splash;
    splash.show();
    // The prefix is joined to TALLICOR_VERSION at compile time as adjacent string literals.
    EXPECT_EQ(splash.versionText(), QStringLiteral("Version " TALLICOR_VERSION));
    EXPECT_EQ(splash.size(), QSize(495, 330));
    // current() returns the splash that was built and shown here, so the splash is reachable
    // without being passed around.
    EXPECT_EQ(TSplashForm::current(), &splash);
    splash.setStatus(QStringLiteral("Updating database..."));
    EXPECT_EQ(splash.status(), QStringLiteral("Updating database..."));

    TAboutBox about;
    bool upWhileShown = false;
    // As in the modal tip test, the shot samples the dialog flag from inside exec() and accept()
    // ends the About box.
    QTimer::singleShot(0, &about, [&] {
        upWhileShown = ProcessState::instance().dialogUp();
        about.accept();
    });
    about.exec();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.versionText(), QStringLiteral("Version " TALLICOR_VERSION));
    EXPECT_EQ(about.size(), QSize(400, 361));
    EXPECT_TRUE(upWhileShown);
    EXPECT_FALSE(ProcessState::instance().dialogUp());
}
