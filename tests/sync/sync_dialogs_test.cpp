/*
 * Drives TSyncSignInForm with a SyncModule against the fixture's service. It checks the button
 * state, warnings and panels through a failed sign-in, a successful sign-in and an unreachable
 * service. It then checks the fixed texts signInMessage returns and how TDropBoxConflictsForm
 * turns a selected row into a choice.
 */
#include "SyncServiceFixture.h"
#include "shell/Settings.h"
#include "sync/DigestProtection.h"
#include "sync/SyncDigest.h"
#include "sync/SyncModule.h"
#include "sync/ui/DropBoxConflictsForm.h"
#include "sync/ui/SyncSignInForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

namespace {

class SyncSignInFormTest : public SyncServiceFixture
{
protected:
    // The host points at this fixture's port, and e-mail, password and last synchronisation are
    // cleared, so each form starts on the sign-in panel.
    void SetUp() override
    {
        SyncServiceFixture::SetUp();
        saved = Settings::instance();
        Settings& settings = Settings::instance();
        settings.syncHost = QStringLiteral("http://127.0.0.1:%1").arg(port);
        settings.syncEmail.clear();
        settings.syncPassword.clear();
        settings.lastSynchronization.clear();
    }
    void TearDown() override
    {
        Settings::instance() = saved;
        SyncServiceFixture::TearDown();
    }
    SyncModule::Options options() const { return {path, 90000, dir.file(QStringLiteral("keys"))}; }

    Settings saved;
};

TEST_F(SyncSignInFormTest, SigningInRunsACycleAndShowsTheSignedInPanel)
{
    const int bank = addAccount(QStringLiteral("1"), QStringLiteral("Checking"));
    commit();
    service->queueTransaction(Email.toStdString(), SyncService::json{{"TRTYPE", "INCOME"}, {"TRDATE", "2026-03-01T00:00:00"},
                                                                     {"TRAA", 20}, {"TRACID", std::to_string(bank)}});
    SyncModule module(options());
    TSyncSignInForm form(module);
    QStringList warnings;
    // Warnings and errors go into one list, so the test sees them in the order they were shown.
    form.warn = [&warnings](const QString& text) { warnings << text; };
    form.error = [&warnings](const QString& text) { warnings << text; };
    form.show();
    EXPECT_FALSE(form.showsSignedIn());
    EXPECT_TRUE(form.problemLabel()->isHidden());

    form.signInButton()->click();
    EXPECT_EQ(warnings, QStringList{QStringLiteral("E-mail cannot be blank.")});

    QSignalSpy signedIn(&module, &SyncModule::signInFinished);
    QSignalSpy finished(&module, &SyncModule::cycleFinished);
    form.emailEdit()->setText(Email);
    form.passwordEdit()->setText(QStringLiteral("guess"));
    form.signInButton()->click();
    // While the request runs, the button reads Connecting and is disabled; it is enabled again
    // once signInFinished arrives with the wrong-password warning.
    EXPECT_EQ(form.signInButton()->text(), QStringLiteral("Connecting"));
    EXPECT_FALSE(form.signInButton()->isEnabled());
    // Each wait allows up to twenty seconds because sign-in and cycle finish after click returns.
    ASSERT_TRUE(signedIn.wait(20000));
    EXPECT_EQ(warnings.last(), QStringLiteral("Password Incorrect."));
    EXPECT_TRUE(form.signInButton()->isEnabled());
    EXPECT_FALSE(form.showsSignedIn());

    form.passwordEdit()->setText(Password);
    form.signInButton()->click();
    ASSERT_TRUE(signedIn.wait(20000));
    // After a correct password the signed-in panel shows Online and the password field is emptied.
    // The last synchronisation reads In Progress until cycleFinished, when it shows the time saved
    // in Settings.
    EXPECT_TRUE(form.showsSignedIn());
    EXPECT_EQ(form.statusLabel()->text(), QStringLiteral("Online"));
    EXPECT_TRUE(form.passwordEdit()->text().isEmpty());
    EXPECT_EQ(form.lastSyncLabel()->text(), QStringLiteral("In Progress"));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(form.lastSyncLabel()->text(), Settings::instance().lastSynchronization);
    EXPECT_FALSE(form.lastSyncLabel()->text().isEmpty());
    // The income of 20 queued on the service arrives as one transaction row with that amount in
    // the debit column.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRDACC01DEBAA = 20")).toInt(), 1);

    // The picture of the dialog after a successful run, when asked for.
    const QByteArray shot = qgetenv("TALLICOR_SYNC_DIALOG_PNG");
    // The screenshot is saved only when the environment variable names a file.
    if (!shot.isEmpty()) {
        EXPECT_TRUE(form.grab().save(QString::fromLocal8Bit(shot)));
    }
}

TEST_F(SyncSignInFormTest, AnUnreachableServiceIsSaidInTheDialog)
{
    // Credentials are stored sealed, as a signed-in user would have them, and the service is
    // stopped before the module starts its cycle.
    Settings::instance().syncEmail = Email;
    Settings::instance().syncPassword = DigestProtection(dir.file(QStringLiteral("keys"))).seal(*SyncDigest::of(Password));
    service->stop();
    SyncModule module(options());
    TSyncSignInForm form(module);
    form.show();
    QSignalSpy finished(&module, &SyncModule::cycleFinished);
    ASSERT_TRUE(module.startCycle());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(form.showsSignedIn()); // offline: the sign-in panel, e-mail kept
    EXPECT_EQ(form.emailEdit()->text(), Email);
    EXPECT_FALSE(form.problemLabel()->isHidden());
    EXPECT_FALSE(form.problemLabel()->text().isEmpty());
}

TEST(SyncSignInMessages, QuoteTheServiceOutcomes)
{
    // The texts use carriage-return line-feed breaks and insert the given e-mail; AccountOk has no
    // text.
    EXPECT_EQ(TSyncSignInForm::signInMessage(SyncClient::AccountUnknown, QStringLiteral("a@b.c")),
              QStringLiteral("E-mail address a@b.c is not registered with Tallicor.\r\n"
                             "Use 'Create New Account' button to register. Or enter correct e-mail address."));
    EXPECT_TRUE(TSyncSignInForm::signInMessage(SyncClient::AccountPending, QStringLiteral("a@b.c"))
                    .startsWith(QStringLiteral("E-mail address a@b.c is Inactive.\r\nActivation Link was sent")));
    EXPECT_EQ(TSyncSignInForm::signInMessage(SyncClient::AccountConnectionError, {}),
              QStringLiteral("Connection error occured.\r\nCheck your connection/proxy server settings and try again."));
    EXPECT_TRUE(TSyncSignInForm::signInMessage(SyncClient::AccountOk, {}).isEmpty());
}

TEST(DropBoxConflictsForm, OkNeedsARowAndTheLastRowKeepsTheCurrentFiles)
{
    const std::vector<SharedFolder::Conflict> conflicts = {
        {QStringLiteral("Tallicor (Laptop's conflicted copy).ini"), QStringLiteral("Laptop"), QDateTime(QDate(2026, 1, 2), QTime(3, 4))},
        {QStringLiteral("Tallicor (Office's conflicted copy).ini"), QStringLiteral("Office"), QDateTime(QDate(2026, 1, 3), QTime(3, 4))},
    };
    // Each pass selects one row: row 1 gives choice 1, the second conflict, and row 2, the extra
    // last row, gives -1, the current files.
    for (const auto& [row, expected] : std::vector<std::pair<int, int>>{{1, 1}, {2, -1}}) {
        TDropBoxConflictsForm form(conflicts, QStringLiteral("/tmp"), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        QStringList warnings;
        form.warn = [&warnings](const QString& text) { warnings << text; };
        // Two conflicts make three rows, and the last is labelled Unknown Computer for the current
        // files.
        ASSERT_EQ(form.list()->topLevelItemCount(), 3);
        EXPECT_EQ(form.list()->topLevelItem(2)->text(0), QStringLiteral("Unknown Computer"));
        // Accepting with no row selected warns and leaves no choice; the later accept records the
        // row and sets the result to Accepted.
        form.accept();
        EXPECT_EQ(warnings, QStringList{QStringLiteral("Please select the most up-to-date version and click OK.")});
        EXPECT_FALSE(form.choice().has_value());
        form.list()->setCurrentItem(form.list()->topLevelItem(row));
        form.accept();
        EXPECT_EQ(form.choice(), std::optional<int>(expected));
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    TDropBoxConflictsForm closed(conflicts, QStringLiteral("/tmp"), QDateTime::currentDateTime());
    // A dialog closed by reject gives the empty choice that resolveConflicts turns into Exit.
    closed.reject();
    EXPECT_FALSE(closed.choice().has_value());
}

} // namespace
