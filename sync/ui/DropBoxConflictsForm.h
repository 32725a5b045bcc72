#pragma once
#include "shell/ui/framework/DialogForm.h"
#include "sync/SharedFolder.h"

#include <functional>
#include <optional>

class QTreeWidget;

// "DropBox Conflict": lists the computers whose versions the shared folder kept, plus the
// current files, and lets the user pick the version to go on with.
class TDropBoxConflictsForm : public TDialogForm
{
    Q_OBJECT
public:
    TDropBoxConflictsForm(const std::vector<SharedFolder::Conflict>& conflicts, const QString& scanFolder,
                          const QDateTime& currentFilesDate, QWidget* parent = nullptr);

    // After exec(): the index of the chosen conflict, -1 for the current files; nothing when
    // the dialog was closed any other way than OK.
    std::optional<int> choice() const { return choice_; }

    QTreeWidget* list() const { return list_; }
    std::function<void(const QString&)> warn;

    // The chooser of the start-up step.
    static SharedFolder::Chooser chooser(const QString& settingsFile);

    void accept() override;

private:
    QTreeWidget* list_ = nullptr;
    int conflicts_ = 0;
    std::optional<int> choice_;
};
