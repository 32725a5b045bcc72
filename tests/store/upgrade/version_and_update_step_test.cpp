/*
 * Tests two parts of the start-up version handling. DatabaseVersion::check compares the database's
 * version text with the program's and counts starts in a row with a mismatch.
 * DatabaseUpdateStep::tick acts on a pending mismatch through hooks for messages, version
 * comparison, download, script application, installation, the timer and reopening transactions,
 * which the tests fill with recorders. The tick tests drive the process-wide ProcessState, so each
 * one sets the flags it needs and clears them again.
 */
#include "NamedCase.h"
#include "shell/ProcessState.h"
#include "store/upgrade/DatabaseUpdateStep.h"
#include "store/upgrade/DatabaseVersion.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Inputs and expected results for one call of check: countBefore goes in, and pending and
// countAfter come out.
struct VersionCase : NamedCase
{
    bool hasVersion;
    const char* databaseVersion;
    int countBefore;
    bool pending;
    int countAfter;
};

class VersionCheckTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionCheckTest, CountsStartsInARowWithAMismatch)
{
    const VersionCase& c = GetParam();
    int count = c.countBefore;
    EXPECT_EQ(DatabaseVersion::check(c.hasVersion, QString::fromUtf8(c.databaseVersion), QStringLiteral("2.1.0"), count),
              c.pending);
    EXPECT_EQ(count, c.countAfter);
}

// No version leaves the count alone, and an equal version resets it to 0. Any other text, even an
// empty one, is a mismatch and adds one: 0 becomes 1, and 1 becomes 2.
INSTANTIATE_TEST_SUITE_P(
    Databases, VersionCheckTest,
    ::testing::Values(VersionCase{{"NoDatabaseVersionNeverMismatches"}, false, "", 3, false, 3},
                      VersionCase{{"EqualResetsTheCount"}, true, "2.1.0", 4, false, 0},
                      VersionCase{{"OlderDatabaseFirstStart"}, true, "2.0.9", 0, true, 1},
                      VersionCase{{"NewerDatabaseSecondStart"}, true, "2.2.0", 1, true, 2},
                      // Compared as text: a build number makes another version.
                      VersionCase{{"BuildNumberDiffers"}, true, "2.1.0 (12)", 0, true, 1},
                      VersionCase{{"EmptyValueIsAMismatch"}, true, "", 0, true, 1}),
    CaseName());

TEST(ProgramVersionText, ShowsTheBuildOnlyWhenItIsNotZero)
{
    EXPECT_EQ(DatabaseVersion::programVersionText(QStringLiteral("1.2.3")), QStringLiteral("1.2.3"));
    // Without a build number the text is the version alone; with 45 it gains ' (45)'.
    EXPECT_EQ(DatabaseVersion::programVersionText(QStringLiteral("1.2.3"), 45), QStringLiteral("1.2.3 (45)"));
}

// What one tick did, as the hooks saw it.
struct Recorded
{
    QStringList informations;
    QStringList warnings;
    int applied = 0;
    int installed = 0;
    int timerStopped = 0;
    int transactionsOpened = 0;
    int downloads = 0;
};

// order is what compareVersions returns, whatever the two texts are. The cases use -1 for an older
// database, 1 for a newer one and 0 for no order.
struct StepCase : NamedCase
{
    int countBefore;
    int order; // of the database version against the program's
    bool downloadWorks;
    // expected
    bool pendingAfter;
    int countAfter;
    int applied;
    int installed;
    int transactionsOpened;
    int informations;
    int warnings;
};

class DatabaseUpdateStepTest : public ::testing::TestWithParam<StepCase>
{
protected:
    void SetUp() override
    {
        ProcessState& state = ProcessState::instance();
        state.databaseUpdatePending = true;
        state.EditInProgress = false;
        state.updateUnderWay = false;
    }
    void TearDown() override
    {
        ProcessState::instance().databaseUpdatePending = false;
        ProcessState::instance().updateUnderWay = false;
    }

    // Builds a step whose hooks count their calls into r. compareVersions ignores its arguments
    // and returns order, and downloadScript reports downloadWorks.
    DatabaseUpdateStep step(Recorded& r, int order, bool downloadWorks)
    {
        DatabaseUpdateStep::Hooks hooks;
        hooks.information = [&r](const QString& t) { r.informations << t; };
        hooks.warning = [&r](const QString& t) { r.warnings << t; };
        hooks.compareVersions = [order](const QString&, const QString&) { return order; };
        hooks.downloadScript = [&r, downloadWorks] {
            ++r.downloads;
            return downloadWorks;
        };
        hooks.applyUpdateScript = [&r] { ++r.applied; };
        hooks.install = [&r] { ++r.installed; };
        hooks.stopTimer = [&r] { ++r.timerStopped; };
        hooks.openTransactions = [&r] { ++r.transactionsOpened; };
        return DatabaseUpdateStep(hooks);
    }
};

TEST_P(DatabaseUpdateStepTest, OneTick)
{
    const StepCase& c = GetParam();
    Recorded r;
    int count = c.countBefore;
    ProcessState& state = ProcessState::instance();
    step(r, c.order, c.downloadWorks)
        .tick(state, count, QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), QStringLiteral("https://site/download"));

    // Every tick that is not held back marks the update as under way.
    EXPECT_TRUE(state.updateUnderWay);
    EXPECT_EQ(state.databaseUpdatePending, c.pendingAfter);
    EXPECT_EQ(count, c.countAfter);
    EXPECT_EQ(r.applied, c.applied);
    EXPECT_EQ(r.installed, c.installed);
    EXPECT_EQ(r.transactionsOpened, c.transactionsOpened);
    ASSERT_EQ(r.informations.size(), c.informations);
    ASSERT_EQ(r.warnings.size(), c.warnings);
    // The timer stops exactly when the pending update is settled.
    EXPECT_EQ(r.timerStopped, c.pendingAfter ? 0 : 1);
    // On the first start in a row, the first message is the mismatch text.
    if (c.countBefore == 1) {
        EXPECT_EQ(r.informations.front(), DatabaseUpdateStep::mismatchText());
    }
    if (c.applied) {
        EXPECT_EQ(r.informations.back(), QStringLiteral("Update complete!"));
    }
    if (c.warnings) {
        EXPECT_EQ(r.warnings.front(), DatabaseUpdateStep::notFinishedText(QStringLiteral("https://site/download")));
    }
}

// Read along the column header. On a first start with an older database, the script is downloaded
// and applied, the count resets, transactions are opened, and 'Update complete!' is shown. A
// failed download keeps the update pending at count 1, and a newer database is installed instead.
// With order 0 nothing happens beyond the mismatch text. On the second start there is one warning
// pointing to the download page, the count goes to 3, and transactions are opened.
INSTANTIATE_TEST_SUITE_P(
    Starts, DatabaseUpdateStepTest,
    ::testing::Values(
        //                                           count order dl   pending after apply inst trans info warn
        StepCase{{"FirstStartOlderDatabaseUpdated"}, 1, -1, true, false, 0, 1, 0, 1, 2, 0},
        StepCase{{"FirstStartDownloadFailedTriesAgain"}, 1, -1, false, true, 1, 0, 0, 0, 1, 0},
        StepCase{{"FirstStartNewerDatabaseInstalls"}, 1, 1, true, false, 1, 0, 1, 0, 1, 0},
        StepCase{{"FirstStartNoOrderWaits"}, 1, 0, true, true, 1, 0, 0, 0, 1, 0},
        StepCase{{"SecondStartSendsToTheDownloadPage"}, 2, -1, true, false, 3, 0, 0, 1, 0, 1}),
    CaseName());

TEST(DatabaseUpdateStepHeldBack, NothingHappensWhileADialogIsUpOrARecordIsEdited)
{
    // Without a fixture, this test sets and clears the process flags itself.
    ProcessState& state = ProcessState::instance();
    int shown = 0;
    DatabaseUpdateStep::Hooks hooks;
    hooks.information = [&shown](const QString&) { ++shown; };
    hooks.warning = [&shown](const QString&) { ++shown; };
    DatabaseUpdateStep step(hooks);
    state.databaseUpdatePending = true;
    int count = 2;
    state.enterDialog();
    // While a dialog is up, and then while a record is being edited, a tick shows nothing and
    // leaves both the count and the pending flag as they were.
    step.tick(state, count, {}, {}, {});
    state.leaveDialog();
    state.EditInProgress = true;
    step.tick(state, count, {}, {}, {});
    state.EditInProgress = false;
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(state.databaseUpdatePending);
    // Once both are clear, the next tick acts and shows exactly one message.
    step.tick(state, count, {}, {}, {});
    EXPECT_EQ(shown, 1);
    state.databaseUpdatePending = false;
    state.updateUnderWay = false;
}

} // namespace
