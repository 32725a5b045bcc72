// Kills the real program at every crash point of its start, its edits and its close, in turn on
// one data folder, and checks each following start: every committed edit is there, nothing asks
// the user to choose between copies, and no file is left to pile up from kill to kill.
#include "CrashTable.h"
#include "Expectation.h"
#include "NamedCase.h"
#include "ProgramPlace.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

struct Target
{
    QString name;
    int occurrence = 1;
    QString text() const { return occurrence == 1 ? name : QStringLiteral("%1:%2").arg(name).arg(occurrence); }
};

// The steps a clean run passed, each name once in the order first met; a name passed many times
// (a chunk of an encryption, a file written by several saves) is tried at its first, middle and
// last pass.
QList<Target> targetsOf(const QStringList& points)
{
    QStringList order;
    QMap<QString, int> counts;
    for (const QString& point : points) {
        if (!counts.contains(point))
            order << point;
        ++counts[point];
    }
    QList<Target> targets;
    for (const QString& name : order) {
        const int count = counts.value(name);
        QList<int> passes{1};
        if (count >= 3)
            passes << (count + 1) / 2;
        if (count >= 2)
            passes << count;
        for (int k : passes)
            targets.append({name, k});
    }
    return targets;
}

// Messages that must never come up at a start after a crash: a question (the user could pick the
// wrong answer) and any dialog (the shared folder's "pick a version" dialog, a password prompt in a
// run that gave one).
QStringList promptsIn(const ProgramPlace::Run& run)
{
    QStringList prompts;
    for (const QJsonObject& shown : run.shown()) {
        if (shown.value("kind").toString() == QLatin1String("dialog"))
            prompts << QStringLiteral("dialog %1 \"%2\"").arg(shown.value("class").toString(), shown.value("title").toString());
        else if (shown.value("icon").toString() == QLatin1String("question"))
            prompts << QStringLiteral("question \"%1\"").arg(shown.value("text").toString());
    }
    return prompts;
}

QStringList textsShown(const ProgramPlace::Run& run)
{
    QStringList texts;
    for (const QJsonObject& shown : run.shown())
        texts << shown.value("icon").toString(shown.value("kind").toString()) + QStringLiteral(": ")
                     + shown.value("text").toString(shown.value("title").toString());
    return texts;
}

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

// Each start's report is checked against what the runs before it committed.
void checkStart(const ProgramPlace::Run& run, Expectation& expected, const QString& after, QStringList& found)
{
    const QStringList prompts = promptsIn(run);
    EXPECT_TRUE(prompts.isEmpty()) << "after " << after.toStdString() << ": " << prompts.join("; ").toStdString();
    found << prompts;
    const std::optional<QJsonObject> state = run.state();
    if (!state)
        return; // killed before it looked; the next start checks everything
    const QStringList faults = expected.check(*state);
    EXPECT_TRUE(faults.isEmpty()) << "after " << after.toStdString() << ": " << faults.join("; ").toStdString();
    found << faults;
}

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
    checkStart(second, expected, QStringLiteral("a clean run"), cleanFaults);
    expected.afterRun(second);
    ASSERT_TRUE(second.passed("import.committed") && second.passed("notes.saved") && second.passed("vault.saved"))
        << "the session made no edits: " << second.points.join(' ').toStdString();
    ASSERT_TRUE(second.passed("close.done"));
    const QSet<QString> atRest = fileNames();

    QList<Target> targets = targetsOf(second.points);
    for (const Target& t : targetsOf(first.points))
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
        const QStringList texts = textsShown(next);
        if (!texts.isEmpty())
            summary += QStringLiteral("; shown: ") + CrashTable::brief(texts);
        CrashTable::add(configName(config), pending->point, pending->killed ? QStringLiteral("killed") : QStringLiteral("not reached"),
                        summary);
    };

    QString previous = QStringLiteral("a clean run");
    for (const Target& target : targets) {
        // A step that the run before moved out of reach (a start after a kill walks other steps
        // than one after a clean close) is tried again after the clean run that missed it.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const ProgramPlace::Run run = place.run(target.text());
            ASSERT_TRUE(run.started && !run.timedOut) << target.text().toStdString() << run.errorOutput.toStdString();
            QStringList found;
            checkStart(run, expected, previous, found);
            record(run, found);
            pending.reset();
            const QSet<QString> extra = fileNames() - atRest;
            if (!run.killed) {
                // A run that was not killed did everything and closed; a start that ends by itself
                // (even with exit code 0) has lost the user's session.
                EXPECT_EQ(run.exitCode, 0) << target.text().toStdString() << run.errorOutput.toStdString();
                EXPECT_TRUE(run.state().has_value() && run.passed("close.done"))
                    << "a start after " << previous.toStdString() << " stopped: " << textsShown(run).join("; ").toStdString()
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
    checkStart(last, expected, previous, found);
    const QSet<QString> end = fileNames();
    record(last, found);
    EXPECT_EQ(last.exitCode, 0) << last.errorOutput.toStdString();
    EXPECT_EQ(end, atRest) << "files left from the kills: " << QStringList((end - atRest).values()).join(", ").toStdString()
                           << "; missing: " << QStringList((atRest - end).values()).join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Configurations, CrashPointChain,
                         ::testing::Values(ChainCase{{"Plain"}, {false, false}}, ChainCase{{"Protected"}, {true, false}},
                                           ChainCase{{"PlainShared"}, {false, true}},
                                           ChainCase{{"ProtectedShared"}, {true, true}}),
                         CaseName());

} // namespace
