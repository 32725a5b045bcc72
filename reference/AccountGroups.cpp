/*
 * Ties the account-groups dataset's edit cycle to the process-wide EditInProgress flag and to a
 * titlesStale_ mark that its owner reads and clears. An edit sets the flag, and a post or cancel
 * clears it. A post also marks the titles stale, after beforePost has cut the name to NameLength.
 * columnTitles builds one grid heading per current row.
 */
#include "reference/AccountGroups.h"

#include "reference/NameCut.h"
#include "shell/ProcessState.h"
#include "store/dataset/Dataset.h"

AccountGroups::AccountGroups(Dataset* groups, const ModuleHooks& hooks) : groups_(groups)
{
    groups_->afterEdit = [](RecordSet&) { ProcessState::instance().EditInProgress = true; };
    // hooks is captured by reference, so it must outlive this object.
    groups_->beforePost = [&hooks](RecordSet& records) {
        NameCut::apply(records, QStringLiteral("TIDSC30"), NameLength, hooks);
    };
    groups_->afterPost = [this](RecordSet&) {
        ProcessState::instance().EditInProgress = false;
        titlesStale_ = true;
    };
    groups_->afterCancel = [](RecordSet&) { ProcessState::instance().EditInProgress = false; };
}

AccountGroups::~AccountGroups()
{
    // The handlers capture this, so they are cleared before the object goes away.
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
