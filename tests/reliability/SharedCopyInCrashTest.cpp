// Two computers share a folder: the second one's newer copy is taken in at the first one's start,
// and that start is killed at each step of the taking. The start after the kill ends up with the
// newer data, whole (database, vault and notes of the same computer), and asks nothing.
#include "CrashTable.h"
#include "CrashTargets.h"
#include "Expectation.h"
#include "NamedCase.h"
#include "ProgramPlace.h"

#include <gtest/gtest.h>

namespace {

struct CopyInCase : NamedCase
{
    bool protection;
};

class SharedFolderCopyIn : public ::testing::TestWithParam<CopyInCase>
{
};

TEST_P(SharedFolderCopyIn, AKillWhileTakingTheOtherComputersCopyLosesNothing)
{
    const bool protection = GetParam().protection;
    ProgramPlace here({.protection = protection, .sharedFolder = true});
    // The other computer: its own data folder, the same shared folder, edits of other days.
    ProgramPlace other({.protection = protection, .sharedFolder = true, .sharedWith = here.sharedFolder(), .firstRun = 1000});
    Expectation expected;
    const QString configuration =
        QStringLiteral("%1, the other computer's copy taken in").arg(protection ? QStringLiteral("protected") : QStringLiteral("plain"));

    const ProgramPlace::Run first = here.run();
    ASSERT_EQ(first.exitCode, 0) << first.errorOutput.toStdString();
    expected.afterRun(first);
    // The steps of the copy-in, learnt from a start that takes a newer copy in (the start's other
    // steps are tried by the crash-point chain).
    const ProgramPlace::Run away = other.run();
    QStringList found;
    CheckStart(away, expected, QStringLiteral("the first copy out"), found);
    expected.afterRun(away);
    const ProgramPlace::Run learn = here.run();
    CheckStart(learn, expected, QStringLiteral("the other computer's close"), found);
    expected.afterRun(learn);
    ASSERT_TRUE(found.isEmpty());
    const qsizetype marker = learn.points.indexOf("start.marker-written");
    ASSERT_GT(marker, 0) << learn.points.join(' ').toStdString();
    QList<CrashTarget> targets;
    for (const CrashTarget& target : CrashTargetsOf(learn.points.mid(0, marker)))
        if (target.name.startsWith(QLatin1String("shared.")))
            targets.append(target);
    ASSERT_TRUE(learn.points.mid(0, marker).contains("shared.copy.renamed")) << "nothing was taken in";

    for (const CrashTarget& target : targets) {
        SCOPED_TRACE(target.text().toStdString());
        const ProgramPlace::Run there = other.run();
        found.clear();
        CheckStart(there, expected, QStringLiteral("this computer's close"), found);
        expected.afterRun(there);
        const ProgramPlace::Run killed = here.run(target.text());
        ASSERT_TRUE(killed.started && !killed.timedOut);
        expected.afterRun(killed);
        const ProgramPlace::Run next = here.run();
        ASSERT_TRUE(next.started && !next.timedOut);
        EXPECT_EQ(next.exitCode, 0) << next.errorOutput.toStdString();
        EXPECT_TRUE(next.state().has_value()) << next.errorOutput.toStdString();
        CheckStart(next, expected, QStringLiteral("a kill at ") + target.text(), found);
        expected.afterRun(next);
        QString summary = found.isEmpty() ? QStringLiteral("the other computer's data with every committed edit, no prompt")
                                          : QStringLiteral("FAULT: ") + found.join(QStringLiteral("; "));
        const QStringList texts = TextsShown(next);
        if (!texts.isEmpty())
            summary += QStringLiteral("; shown: ") + CrashTable::brief(texts);
        CrashTable::add(configuration, target.text(), killed.killed ? QStringLiteral("killed") : QStringLiteral("not reached"),
                        summary);
    }
}

INSTANTIATE_TEST_SUITE_P(Configurations, SharedFolderCopyIn,
                         ::testing::Values(CopyInCase{{"Plain"}, false}, CopyInCase{{"Protected"}, true}), CaseName());

} // namespace
