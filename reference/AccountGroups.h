#pragma once
#include <QObject>
#include <QStringList>

class Dataset;
class RecordSet;
struct ModuleHooks;

// The five account groups (TITLES rows of type "AG", qAccountGroups): only their names are edited.
// Editing a name marks that an edit is in progress; a post marks the group column titles of the
// accounts grids stale, so that the main window re-titles them on the next display. A name longer
// than its 30 characters is cut with a notice.
class AccountGroups : public QObject
{
    Q_OBJECT
public:
    AccountGroups(Dataset* groups, const ModuleHooks& hooks);
    ~AccountGroups() override;

    bool titlesStale() const { return titlesStale_; }
    void clearTitlesStale() { titlesStale_ = false; }
    // "Account Groups|" followed by each group's name, in TIORDER order (the list is read when
    // it is not open).
    QStringList columnTitles();

    static constexpr int NameLength = 30;

private:
    Dataset* groups_;
    bool titlesStale_ = false;
};
