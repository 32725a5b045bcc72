/*
 * Shows the shared-folder start-up conflicts as a list: one row per conflicting computer's
 * version, then one last row for the current files, dated by the settings file's modification
 * time. The user picks a row and confirms with OK or a double-click. accept() turns the row into a
 * conflict index, or -1 for the last row, and stores it for choice(). Closing the dialog any other
 * way leaves choice() empty. chooser() wraps the dialog as a SharedFolder::Chooser that runs it
 * modally and returns that choice.
 */
#include "sync/ui/DropBoxConflictsForm.h"

#include "shell/ui/framework/Messages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

TDropBoxConflictsForm::TDropBoxConflictsForm(const std::vector<SharedFolder::Conflict>& conflicts,
                                             const QString& scanFolder, const QDateTime& currentFilesDate,
                                             QWidget* parent)
    : TDialogForm(parent)
    , conflicts_(int(conflicts.size()))
{
    setWindowTitle(QStringLiteral("DropBox Conflict"));
    // Public std::function defaulting to a warning box, so it can be replaced from outside.
    warn = [](const QString& text) { ShowWarningMessage(text); };
    for (const char* line : {"Dropbox conflict is discovered.", "Versions from all computers have been saved to your DropBox.",
                             "Please select the most up-to-date version and click OK."})
        contentLayout()->addWidget(new QLabel(QString::fromLatin1(line), this));

    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Computer Name"), QStringLiteral("Last Access Date")});
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    const QLocale locale = QLocale::system();
    for (const SharedFolder::Conflict& conflict : conflicts)
        new QTreeWidgetItem(list_, {conflict.computer, locale.toString(conflict.modified, QLocale::ShortFormat)});
    // Added after every conflict row, so its index always equals conflicts_: with two conflicts,
    // rows 0 and 1 are conflicts and row 2 is the current files.
    new QTreeWidgetItem(list_, {QStringLiteral("Unknown Computer"), locale.toString(currentFilesDate.date(), QLocale::ShortFormat)});
    contentLayout()->addWidget(list_);
    // A double-click goes through accept(), so it gets the same selection check and row mapping as
    // OK.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });

    cancelButton()->setText(QStringLiteral("Exit Program"));
    auto* bView = new QPushButton(QStringLiteral("View Folder"), this);
    contentLayout()->addWidget(bView, 0, Qt::AlignLeft);
    connect(bView, &QPushButton::clicked, this,
            [scanFolder] { QDesktopServices::openUrl(QUrl::fromLocalFile(scanFolder)); });
    setMinimumSize(480, 320);
}

void TDropBoxConflictsForm::accept()
{
    QTreeWidgetItem* current = list_->currentItem();
    // A current item can exist without being selected; both are required before a choice is
    // stored.
    if (!current || !current->isSelected()) {
        warn(QStringLiteral("Please select the most up-to-date version and click OK."));
        return;
    }
    const int row = list_->indexOfTopLevelItem(current);
    // Rows below conflicts_ map to themselves, and the last row maps to -1: with three conflicts,
    // row 1 gives 1 and row 3 gives -1.
    choice_ = row < conflicts_ ? row : -1;
    TDialogForm::accept();
}

SharedFolder::Chooser TDropBoxConflictsForm::chooser(const QString& settingsFile)
{
    return [settingsFile](const std::vector<SharedFolder::Conflict>& conflicts, const QString& scanFolder) {
        // The settings file's modification time dates the current-files row; exec() blocks until
        // the dialog closes.
        TDropBoxConflictsForm form(conflicts, scanFolder, QFileInfo(settingsFile).lastModified());
        form.exec();
        return form.choice();
    };
}
