// Kills the real program at every crash point of its start, its edits and its close, in turn on
// one data folder, and checks each following start: every committed edit is there, nothing asks
// the user to choose between copies, and no file is left to pile up from kill to kill.
#include "CrashTable.h"
#include "CrashTargets.h"
#include "Expectation.h"
#include "NamedCase.h"
#include "ProgramPlace.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Files a kill may leave beside those at rest: the marker, the lock, the plain database of a
// protected folder and, per file, the one temporary file its interrupted write had open. A second
// temporary file of the same target, or a copy set aside, is a pile that grows with every crash.
QStringList pilesIn(const QSet<QString>& extra)
{
    static const QRegularExpression partial(QStringLiteral("\\.(partial-[A-Za-z0-9]{6}|decrypted|copying)$"));
    QMap<QString, int> perTarget;
    QStringList piles;
    for (const QString& name : extra) {
        if (name.contains(QLatin1String("set aside")))
            piles << name;
        const QRegularExpressionMatch m = partial.match(name);
        if (m.hasMatch() && ++perTarget[name.left(m.capturedStart())] == 2)
            piles << name.left(m.capturedStart()) + QStringLiteral(" (two temporary files)");
    }
    return piles;
}

QString configName(const ProgramPlace::Config& config)
{
    return QStringLiteral("%1, %2").arg(config.protection ? QStringLiteral("protected") : QStringLiteral("plain"),
                                        config.sharedFolder ? QStringLiteral("shared folder") : QStringLiteral("no shared folder"));
}

struct ChainCase : NamedCase
{
    ProgramPlace::Config config;
};

class CrashPointChain : public ::testing::TestWithParam<ChainCase>
{
};

TEST_P(CrashPointChain, EveryCommittedEditSurvivesAKillAtEveryStep)
{
    const ProgramPlace::Config config = GetParam().config;
    ProgramPlace place(config);
    Expectation expected;
    const auto fileNames = [&place] {
        const QMap<QString, qint64> files = place.files();
        return QSet<QString>(files.keyBegin(), files.keyEnd());
    };

    // Two clean runs: the first makes the files at rest, the second walks the steps of a start
    // from them; both logs give the step list.
    const ProgramPlace::Run first = place.run();
    ASSERT_TRUE(first.started && !first.timedOut && first.exitCode == 0) << first.errorOutput.toStdString();
    expected.afterRun(first);
    const ProgramPlace::Run second = place.run();
    ASSERT_TRUE(second.started && !second.timedOut && second.exitCode == 0) << second.errorOutput.toStdString();
    QStringList cleanFaults;
    CheckStart(second, expected, QStringLiteral("a clean run"), cleanFaults);
    expected.afterRun(second);
    ASSERT_TRUE(second.passed("import.committed") && second.passed("notes.saved") && second.passed("vault.saved"))
        << "the session made no edits: " << second.points.join(' ').toStdString();
    ASSERT_TRUE(second.passed("close.done"));
    const QSet<QString> atRest = fileNames();

    QList<CrashTarget> targets = CrashTargetsOf(second.points);
    for (const CrashTarget& t : CrashTargetsOf(first.points))
        if (!second.points.contains(t.name) && t.occurrence == 1)
            targets.append(t);
    ASSERT_GT(targets.size(), 20) << "too few steps learnt: " << second.points.join(' ').toStdString();

    // The table's row of a kill is written once the start after it has been checked.
    struct Pending
    {
        QString point;
        bool killed = false;
        QSet<QString> left; // files the kill left beside those at rest
    };
    std::optional<Pending> pending;
    const auto record = [&](const ProgramPlace::Run& next, const QStringList& found) {
        if (!pending)
            return;
        QString summary = found.isEmpty() ? QStringLiteral("every committed edit (%1 imports, %2 vault records), no prompt")
                                                .arg(expected.committedImports())
                                                .arg(expected.vaultRecords())
                                          : QStringLiteral("FAULT: ") + found.join(QStringLiteral("; "));
        if (!pending->left.isEmpty()) {
            QStringList left = pending->left.values();
            left.sort();
            summary += QStringLiteral("; the kill left ") + left.join(QStringLiteral(", "));
        }
        const QStringList texts = TextsShown(next);
        if (!texts.isEmpty())
            summary += QStringLiteral("; shown: ") + CrashTable::brief(texts);
        CrashTable::add(configName(config), pending->point, pending->killed ? QStringLiteral("killed") : QStringLiteral("not reached"),
                        summary);
    };

    QString previous = QStringLiteral("a clean run");
    for (const CrashTarget& target : targets) {
        // A step that the run before moved out of reach (a start after a kill walks other steps
        // than one after a clean close) is tried again after the clean run that missed it.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const ProgramPlace::Run run = place.run(target.text());
            ASSERT_TRUE(run.started && !run.timedOut) << target.text().toStdString() << run.errorOutput.toStdString();
            QStringList found;
            CheckStart(run, expected, previous, found);
            record(run, found);
            pending.reset();
            const QSet<QString> extra = fileNames() - atRest;
            if (!run.killed) {
                // A run that was not killed did everything and closed; a start that ends by itself
                // (even with exit code 0) has lost the user's session.
                EXPECT_EQ(run.exitCode, 0) << target.text().toStdString() << run.errorOutput.toStdString();
                EXPECT_TRUE(run.state().has_value() && run.passed("close.done"))
                    << "a start after " << previous.toStdString() << " stopped: " << TextsShown(run).join("; ").toStdString()
                    << " " << run.errorOutput.toStdString();
            }
            if (run.killed) {
                EXPECT_EQ(run.points.count(target.name), target.occurrence) << "killed at another pass of " << target.text().toStdString();
            }
            expected.afterRun(run);
            const QStringList piles = pilesIn(extra);
            EXPECT_TRUE(piles.isEmpty()) << "after a kill at " << target.text().toStdString() << ": "
                                         << piles.join(", ").toStdString();
            previous = run.killed ? QStringLiteral("a kill at ") + target.text() : QStringLiteral("a clean run");
            if (run.killed || attempt == 2)
                pending = Pending{target.text(), run.killed, extra};
            if (run.killed)
                break;
        }
    }
    // A last clean start checks the last kill and brings the folders back to their files at rest.
    const ProgramPlace::Run last = place.run();
    QStringList found;
    CheckStart(last, expected, previous, found);
    const QSet<QString> end = fileNames();
    record(last, found);
    EXPECT_EQ(last.exitCode, 0) << last.errorOutput.toStdString();
    EXPECT_EQ(end, atRest) << "files left from the kills: " << QStringList((end - atRest).values()).join(", ").toStdString()
                           << "; missing: " << QStringList((atRest - end).values()).join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Configurations, CrashPointChain,
                         ::testing::Values(ChainCase{{"Plain"}, {.protection = false}}, ChainCase{{"Protected"}, {.protection = true}},
                                           ChainCase{{"PlainShared"}, {.protection = false, .sharedFolder = true}},
                                           ChainCase{{"ProtectedShared"}, {.protection = true, .sharedFolder = true}}),
                         CaseName());

} // namespace
