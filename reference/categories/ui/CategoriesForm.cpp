/*
 * Builds the categories dialog on the data module's shared CategoryEditor. The tab bar picks the
 * category type, and the grid and the New, Edit and Del buttons act on the editor's qCat for that
 * type. Each tab switch reopens qCat through openType, and every step that can fail runs inside
 * TallicorGrid::runGuarded. Closing goes through done, which commits a name still in the cell
 * editor, then posts or cancels the pending row and closes the editor before the dialog may close.
 * The destructor closes the editor again and ignores a failure.
 */
#include "reference/categories/ui/CategoriesForm.h"

#include "reference/categories/CategoryCaptions.h"
#include "reference/categories/CategoryEditor.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/DatasetModel.h"
#include "store/db/DbError.h"
#include "transactions/PostingRules.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const QString NameField = QStringLiteral("TIDSC30");

} // namespace

TCategoriesForm::TCategoriesForm(Tdm& module, int tab, QWidget* parent)
    : TDialogForm(parent), module_(module), editor_(CategoryEditor::of(module))
{
    setObjectName(QStringLiteral("CategoriesForm"));
    setWindowTitle(QStringLiteral("Types"));

    // The lists are cleaned up and re-read before they are edited.
    module_.postingRules().refreshCategoryLists();

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->addTab(CategoryCaptions::places());
    tabs_->addTab(CategoryCaptions::purposes());
    tabs_->setExpanding(false);

    grMain_ = new TallicorGrid(this);
    grMain_->setObjectName(QStringLiteral("grMain"));
    grMain_->setSharedKeyHandling(true);
    grMain_->setAppendAllowed(true);
    // The grid is bound to qCat with the name field as its only column; showNameColumnOnly sets
    // that again after each tab switch.
    grMain_->setRecordSet(editor_.qCat(), {NameField});
    grMain_->verticalHeader()->setDefaultSectionSize(grMain_->fontMetrics().height() + 6);
    grMain_->horizontalHeader()->setStretchLastSection(true);

    bNew_ = new QPushButton(QStringLiteral("New"), this);
    bNew_->setObjectName(QStringLiteral("bNew"));
    bEdit_ = new QPushButton(QStringLiteral("Edit"), this);
    bEdit_->setObjectName(QStringLiteral("bEdit"));
    bDel_ = new QPushButton(QStringLiteral("Del"), this);
    bDel_->setObjectName(QStringLiteral("bDel"));
    for (QPushButton* button : {bNew_, bEdit_, bDel_}) {
        button->setAutoDefault(false);
        button->setFixedSize(ButtonWidth, ButtonHeight);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bNew_);
    buttons->addWidget(bEdit_);
    buttons->addWidget(bDel_);
    buttons->addStretch(1);
    contentLayout()->addWidget(tabs_);
    contentLayout()->addWidget(grMain_, 1);
    contentLayout()->addLayout(buttons);
    resize(360, 420);

    okButton()->setProperty("tag", 1);
    connect(bNew_, &QPushButton::clicked, this, &TCategoriesForm::onNew);
    connect(bEdit_, &QPushButton::clicked, this, &TCategoriesForm::onEdit);
    connect(bDel_, &QPushButton::clicked, this, &TCategoriesForm::onDelete);

    // Any tab other than PurposesTab, such as 5 or -1, falls back to the places tab.
    tabs_->setCurrentIndex(tab == PurposesTab ? PurposesTab : PlacesTab);
    // This call is needed because the bar is already at index 0 after addTab, so selecting
    // PlacesTab emits no currentChanged. The signal is connected only afterwards, so a start on
    // the purposes tab does not open its type twice.
    changeTab(tabs_->currentIndex());
    connect(tabs_, &QTabBar::currentChanged, this, &TCategoriesForm::changeTab);
}

TCategoriesForm::~TCategoriesForm()
{
    try {
        // The editor belongs to the module and outlives the form, so its list is closed here even
        // when the dialog ended without done.
        editor_.close();
    } catch (const std::exception&) {
        // the dialog is gone; a failed close leaves the row as the database has it
    }
}

bool TCategoriesForm::run(int tab, QWidget* parent)
{
    // Without an open data module no dialog is shown and false is returned. The form lives on the
    // stack for the modal exec.
    Tdm* module = dm();
    if (!module)
        return false;
    TCategoriesForm form(*module, tab, parent);
    return form.exec() == QDialog::Accepted;
}

QString TCategoriesForm::typeOfTab(int tab)
{
    // Any tab except PurposesTab gives C2, so the places tab and an unknown index both map to
    // places.
    return tab == PurposesTab ? QStringLiteral("C3") : QStringLiteral("C2");
}

void TCategoriesForm::changeTab(int tab)
{
    TallicorGrid::runGuarded([&] {
        // openType runs first so that the label and the column set apply to the list that is now
        // open.
        editor_.openType(typeOfTab(tab));
        showNameColumnOnly();
    });
}

void TCategoriesForm::showNameColumnOnly()
{
    Dataset* records = editor_.qCat();
    // The label is set only when the opened list has the field; otherwise the grid is still
    // limited to that column.
    if (records->hasField(NameField))
        records->field(NameField).displayLabel = QStringLiteral("Name");
    grMain_->datasetModel()->setColumns({NameField});
    // Column 0 is the name, because the column set holds only NameField.
    grMain_->setColumnWidth(0, NameColumnWidth);
}

void TCategoriesForm::onNew()
{
    TallicorGrid::runGuarded([&] { editor_.qCat()->append(); });
    // Focus goes back to the grid so that the name can be typed into the new row at once.
    grMain_->setFocus();
}

void TCategoriesForm::onEdit()
{
    TallicorGrid::runGuarded([&] {
        Dataset* records = editor_.qCat();
        // Edit on a closed list or on a row already in edit does nothing.
        if (records->isActive() && !records->isEditing())
            records->edit();
    });
    grMain_->setFocus();
}

void TCategoriesForm::onDelete()
{
    Dataset* records = editor_.qCat();
    // A closed or empty list returns before the user is asked anything.
    if (!records->isActive() || records->isEmpty())
        return;
    if (!ConfirmDeletion(QLatin1String(DeleteQuestions::RemoveSelectedRecords)))
        return;
    TallicorGrid::runGuarded([&] { editor_.deleteCurrent(); });
}

void TCategoriesForm::finishPendingChange(bool keep)
{
    Dataset* records = editor_.qCat();
    // Only a row in insert or edit has something to finish. keep=false drops it. Any error from
    // post other than SilentAbort reaches the caller's runGuarded.
    if (!records->isActive() || !records->isEditing())
        return;
    if (!keep) {
        records->cancel();
        return;
    }
    try {
        module_.post(*records);
    } catch (const SilentAbort&) {
        // an untouched new row was dropped, or the handler told the user already
    }
}

void TCategoriesForm::done(int result)
{
    // A name still in the cell editor goes into the row first (leaving the editor commits it).
    if (QWidget* focused = QApplication::focusWidget(); focused && grMain_->isEditingCell() &&
                                                        grMain_->isAncestorOf(focused))
        focused->clearFocus();
    // closed is cleared before the guarded steps and set again only after the editor has closed.
    // If a post or close does not finish, the dialog stays open with the row as it was.
    bool closed = true;
    TallicorGrid::runGuarded([&] {
        closed = false;
        finishPendingChange(result == QDialog::Accepted);
        editor_.close();
        closed = true;
    });
    if (closed)
        TDialogForm::done(result);
}
