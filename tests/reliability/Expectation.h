#pragma once
#include "ProgramPlace.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// What the data must hold after a run, learnt from the crash points each run passed: an edit whose
// commit point was passed must be there at the next start; an edit cut off before its commit must
// be absent (an import is all or nothing) or, for a file save killed between its rename and its
// commit point, may be either the old or the new content.
class Expectation
{
public:
    // Takes in what a run did (its points and its session's lines).
    void afterRun(const ProgramPlace::Run& run);
    // Compares what a start found with what must be there; the faults found, empty when none.
    // What it found becomes the known state (the choices left open are settled).
    QStringList check(const QJsonObject& state);
    int committedImports() const;
    int vaultRecords() const { return int(vaultRequired_.size()); }

private:
    QMap<QString, int> rows_;    // statement date -> rows that must be stored (3 or 0)
    QStringList notes_ = {QString()}; // the first cell's allowed texts
    QSet<QString> vaultRequired_;
    QSet<QString> vaultOptional_;
};
