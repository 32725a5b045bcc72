// The base of the modal dialogs: its buttons and the dialog-up flag while it runs.
#include "UiTestSupport.h"
#include "shell/ui/framework/DialogForm.h"

#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(DialogFormTest, RunningDialogRaisesTheFlagAndOkAccepts)
{
    TDialogForm dialog;
    // Both buttons have a fixed 75x25 size, OK is the default button, and the window colour is
    // fixed.
    EXPECT_EQ(dialog.okButton()->size(), QSize(75, 25));
    EXPECT_EQ(dialog.cancelButton()->size(), QSize(75, 25));
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(242, 239, 223));

    bool flagWhileShown = false;
    // A zero-delay timer fires only once exec has entered its event loop, so the flag is read
    // while the dialog is running.
    QTimer::singleShot(0, &dialog, [&] {
        flagWhileShown = ProcessState::instance().dialogUp();
        dialog.okButton()->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(flagWhileShown);
    // The flag is lowered again once exec returns.
    EXPECT_FALSE(ProcessState::instance().dialogUp());
}

TEST(DialogFormTest, CancelRejects)
{
    TDialogForm dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.cancelButton()->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // Cancel ends exec with Rejected and also lowers the flag.
    EXPECT_FALSE(ProcessState::instance().dialogUp());
}
