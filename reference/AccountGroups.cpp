#include "reference/AccountGroups.h"

#include "shell/ProcessState.h"
#include "store/dataset/Dataset.h"

AccountGroups::AccountGroups(Dataset* groups) : groups_(groups)
{
    groups_->afterEdit = [](RecordSet&) { ProcessState::instance().EditInProgress = true; };
    groups_->beforePost = [](RecordSet& records) {
        // The column holds 30 characters: a longer name is cut rather than refused by the engine.
        const QString name = records.value(QStringLiteral("TIDSC30")).toString();
        if (name.size() > NameLength)
            records.setValue(QStringLiteral("TIDSC30"), name.left(NameLength));
    };
    groups_->afterPost = [this](RecordSet&) {
        ProcessState::instance().EditInProgress = false;
        titlesStale_ = true;
    };
    groups_->afterCancel = [](RecordSet&) { ProcessState::instance().EditInProgress = false; };
}

AccountGroups::~AccountGroups()
{
    if (groups_)
        groups_->afterEdit = groups_->beforePost = groups_->afterPost = groups_->afterCancel = nullptr;
}

QStringList AccountGroups::columnTitles()
{
    if (!groups_->isActive())
        groups_->open();
    QStringList titles;
    for (int row = 0; row < groups_->rowCount(); ++row)
        titles << QStringLiteral("Account Groups|") +
                      groups_->valueAt(row, groups_->fieldIndex(QStringLiteral("TIDSC30"))).toString();
    return titles;
}
