#pragma once
#include <QObject>
#include <QPointer>

class Dataset;
class RecordSet;
class Tdm;

// The rules of scheduled definitions (qRecurTransactions) that the shared posting rules leave to
// this section: a new definition starts today with the interval code "D" and marks the edit as in
// progress; after a post the definitions are re-read in their order, the edit marks are cleared
// and net worth is marked stale, and the register is told to rebuild its footers. Handlers the
// posting rules already bind are kept: a new row's defaults run after theirs, and an after-post
// handler is only put where there is none.
class ScheduledDefinitionRules : public QObject
{
    Q_OBJECT
public:
    static ScheduledDefinitionRules& instance();

    static constexpr char DefaultCode[] = "D";

    // Binds to the data module's definitions (again after the data module was replaced).
    void install(Tdm& module);

signals:
    // A definition was stored: the register rebuilds its footers at its next opening.
    void definitionsPosted();

private:
    void afterPost(RecordSet& records);

    QPointer<Dataset> bound_;
};
