// An update's program-folder swap killed at each of its steps: the program started afterwards
// from its folder finds the user's data with every edit, and a later update does not delete it.
#include "Expectation.h"
#include "ProgramPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList swap(const QString& program, const QString& incoming, const QString& crashAt, const QString& log)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALLICOR_CRASH_LOG"), log);
    if (!crashAt.isEmpty())
        env.insert(QStringLiteral("TALLICOR_CRASH_AT"), crashAt);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(RELIABILITY_SWAP_CHILD), {program, incoming});
    child.waitForFinished(60000);
    QFile file(log);
    QStringList points;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                points << QString::fromLatin1(line);
    return points;
}

TEST(UpdateSwapCrash, TheUserFolderIsFoundAgainAfterAKillAtEveryStepOfTheSwap)
{
    // The steps of a swap, learnt from one that runs to its end.
    QTemporaryDir scratch;
    for (const char* folder : {"p/user", "p.incoming"})
        QDir().mkpath(scratch.filePath(QString::fromLatin1(folder)));
    const QStringList steps = swap(scratch.filePath("p"), scratch.filePath("p.incoming"), {}, scratch.filePath("log"));
    ASSERT_TRUE(steps.contains("swap.carried") && steps.contains("swap.exchanged") && steps.contains("swap.done"))
        << steps.join(' ').toStdString();

    for (const QString& step : steps) {
        SCOPED_TRACE(step.toStdString());
        ProgramPlace place({.ownProgramFolder = true});
        Expectation expected;
        const ProgramPlace::Run before = place.run();
        ASSERT_EQ(before.exitCode, 0) << before.errorOutput.toStdString();
        expected.afterRun(before);
        const QMap<QString, qint64> atRestFiles = place.files();

        // The new release unpacked beside the program, then the swap, killed at the step.
        const QString incoming = place.programFolder() + QStringLiteral(".incoming");
        PlaceProgram(incoming);
        swap(place.programFolder(), incoming, step, place.root() + QStringLiteral("/swap.log"));

        const ProgramPlace::Run after = place.run();
        ASSERT_TRUE(after.started && !after.timedOut) << after.errorOutput.toStdString();
        EXPECT_EQ(after.exitCode, 0) << after.errorOutput.toStdString();
        const std::optional<QJsonObject> state = after.state();
        ASSERT_TRUE(state.has_value()) << "the program did not start: " << after.errorOutput.toStdString();
        const QStringList faults = expected.check(*state);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
        const QMap<QString, qint64> files = place.files();
        EXPECT_EQ(QSet<QString>(files.keyBegin(), files.keyEnd()), QSet<QString>(atRestFiles.keyBegin(), atRestFiles.keyEnd()));
        // The next update removes what is left of this one's unpacked folder: no user data there.
        EXPECT_FALSE(QFileInfo::exists(incoming + QStringLiteral("/user")));
    }
}

} // namespace
