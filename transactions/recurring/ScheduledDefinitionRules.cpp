#include "transactions/recurring/ScheduledDefinitionRules.h"

#include "shell/ProcessState.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"

#include <QDate>

ScheduledDefinitionRules& ScheduledDefinitionRules::instance()
{
    static ScheduledDefinitionRules rules;
    return rules;
}

void ScheduledDefinitionRules::install(Tdm& module)
{
    Dataset* definitions = module.qRecurTransactions();
    if (!definitions || definitions == bound_)
        return;
    bound_ = definitions;

    // Starting values: they never make the row dirty, so an untouched definition is not stored.
    RecordSet::Handler defaults = definitions->onNewRecord;
    definitions->onNewRecord = [defaults](RecordSet& records) {
        if (defaults)
            defaults(records);
        records.setValue(QStringLiteral("TRDATE"), QDate::currentDate());
        records.setValue(QStringLiteral("TRST"), QLatin1String(DefaultCode));
        ProcessState::instance().EditInProgress = true;
    };
    if (!definitions->afterPost)
        definitions->afterPost = [this](RecordSet& records) { afterPost(records); };
}

void ScheduledDefinitionRules::afterPost(RecordSet& records)
{
    ProcessState& marks = ProcessState::instance();
    // The definitions are listed by interval and start date: the stored row may have moved.
    records.refresh();
    marks.RecordDirty = false;
    marks.EditInProgress = false;
    marks.NetWorthStale = true;
    emit definitionsPosted();
}
