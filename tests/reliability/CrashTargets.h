#pragma once
#include "Expectation.h"
#include "ProgramPlace.h"

#include <QList>
#include <QString>
#include <QStringList>

// A crash point and the pass of it at which a run is killed.
struct CrashTarget
{
    QString name;
    int occurrence = 1;
    // "<name>" or "<name>:<k>", as TALLICOR_CRASH_AT takes it.
    QString text() const { return occurrence == 1 ? name : QStringLiteral("%1:%2").arg(name).arg(occurrence); }
};

// The steps a clean run passed, each name once in the order first met; a name passed many times
// (a chunk of an encryption, a file written by several saves) is tried at its first, middle and
// last pass.
QList<CrashTarget> CrashTargetsOf(const QStringList& points);

// Messages that must never come up at a start after a crash: a question (the user could pick the
// wrong answer) and any dialog (the shared folder's "pick a version" dialog, a password prompt in a
// run that gave one).
QStringList PromptsIn(const ProgramPlace::Run& run);
// Every box and dialog of a run, "<icon>: <text>".
QStringList TextsShown(const ProgramPlace::Run& run);

// Checks a start (unless it was killed before it looked): no prompt, and the data as the runs
// before it committed. What failed is added to found, and reported as a test failure.
void CheckStart(const ProgramPlace::Run& run, Expectation& expected, const QString& after, QStringList& found);
