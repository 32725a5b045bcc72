/*
 * Derives kill targets from the steps a clean run logged and checks each start: CrashTargetsOf
 * picks the passes to kill at, PromptsIn and TextsShown read the boxes and dialogs a run showed,
 * and CheckStart adds prompts and Expectation faults to found.
 */
#include "CrashTargets.h"

#include <QMap>

#include <gtest/gtest.h>

QList<CrashTarget> CrashTargetsOf(const QStringList& points)
{
    // order keeps names as first met, since a QMap would sort them; counts tallies each name's
    // passes.
    QStringList order;
    QMap<QString, int> counts;
    for (const QString& point : points) {
        if (!counts.contains(point))
            order << point;
        ++counts[point];
    }
    QList<CrashTarget> targets;
    for (const QString& name : order) {
        const int count = counts.value(name);
        // A step passed 5 times gets passes 1, 3 and 5; 4 times gets 1, 2 and 4; twice gets 1 and
        // 2.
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

QStringList PromptsIn(const ProgramPlace::Run& run)
{
    QStringList prompts;
    for (const QJsonObject& shown : run.shown()) {
        // Any dialog counts, whatever its icon; other boxes count only with the question icon.
        if (shown.value("kind").toString() == QLatin1String("dialog"))
            prompts << QStringLiteral("dialog %1 \"%2\"").arg(shown.value("class").toString(), shown.value("title").toString());
        else if (shown.value("icon").toString() == QLatin1String("question"))
            prompts << QStringLiteral("question \"%1\"").arg(shown.value("text").toString());
    }
    return prompts;
}

QStringList TextsShown(const ProgramPlace::Run& run)
{
    QStringList texts;
    for (const QJsonObject& shown : run.shown())
        texts << shown.value("icon").toString(shown.value("kind").toString()) + QStringLiteral(": ")
                     + shown.value("text").toString(shown.value("title").toString());
    return texts;
}

void CheckStart(const ProgramPlace::Run& run, Expectation& expected, const QString& after, QStringList& found)
{
    const QStringList prompts = PromptsIn(run);
    EXPECT_TRUE(prompts.isEmpty()) << "after " << after.toStdString() << ": " << prompts.join("; ").toStdString();
    // Prompts go into found even when the state check below is skipped.
    found << prompts;
    const std::optional<QJsonObject> state = run.state();
    if (!state)
        return; // killed before it looked; the next start checks everything
    const QStringList faults = expected.check(*state);
    EXPECT_TRUE(faults.isEmpty()) << "after " << after.toStdString() << ": " << faults.join("; ").toStdString();
    found << faults;
}
