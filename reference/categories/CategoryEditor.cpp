/*
 * Edits the categories of one title type through qCat, a dataset made on first use. There is one
 * editor per data module, found as a named child of it. openType closes any open list, switches
 * the type parameter and reopens. bindRules hooks new-row numbering, dirty tracking, the
 * untouched-insert drop and the lookup re-read into the dataset's events. addCategoryFromGrid
 * appends and posts a row on the side, keeping the editing marks of the caller's row.
 */
#include "reference/categories/CategoryEditor.h"

#include "reference/categories/CategoryStatements.h"
#include "shell/ProcessState.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbError.h"
#include "transactions/PostingRules.h"

namespace {

const QString TIID = QStringLiteral("TIID");
const QString TITYPE = QStringLiteral("TITYPE");
const QString TICID = QStringLiteral("TICID");
const QString TIORDER = QStringLiteral("TIORDER");
const QString TIDSC30 = QStringLiteral("TIDSC30");
const QString TITRUNCATE = QStringLiteral("TITRUNCATE");
const QString PTYPE = QStringLiteral("PTYPE");

// Skips a lookup that is closed or being edited, so the refresh cannot drop a pending change.
void rereadIfOpen(Dataset* list)
{
    if (list && list->isActive() && !list->isEditing())
        list->refresh();
}

bool isCategoryType(const QString& type)
{
    return type == QLatin1String("C1") || type == QLatin1String("C2") || type == QLatin1String("C3");
}

// Keeps the process-wide editing marks of the row being typed into while a category row is
// stored on the side, and puts them back afterwards.
class EditingMarksKept
{
public:
    // RecordDirty is cleared so the side post starts clean. The destructor puts both flags back
    // even when the post throws, because the object lives on the caller's stack.
    EditingMarksKept()
        : dirty_(ProcessState::instance().RecordDirty), editing_(ProcessState::instance().EditInProgress)
    {
        ProcessState::instance().RecordDirty = false;
    }
    ~EditingMarksKept()
    {
        ProcessState::instance().RecordDirty = dirty_;
        ProcessState::instance().EditInProgress = editing_;
    }
    EditingMarksKept(const EditingMarksKept&) = delete;
    EditingMarksKept& operator=(const EditingMarksKept&) = delete;

private:
    bool dirty_;
    bool editing_;
};

} // namespace

const QString CategoryEditor::NameCutNotice =
    QStringLiteral("Names can be at most 30 characters long. \"%1\" was stored as \"%2\".");

CategoryEditor::CategoryEditor(Tdm& module) : QObject(&module), module_(module)
{
    setObjectName(QStringLiteral("CategoryEditor"));
}

CategoryEditor& CategoryEditor::of(Tdm& module)
{
    // The editor is looked up by object name among the module's direct children only. A new editor
    // is parented to the module, which owns it.
    if (auto* editor = module.findChild<CategoryEditor*>(QStringLiteral("CategoryEditor"), Qt::FindDirectChildrenOnly))
        return *editor;
    return *new CategoryEditor(module);
}

Dataset* CategoryEditor::qCat()
{
    // qCat_ is a QPointer, so it turns null when the dataset is destroyed, and the next call
    // builds a fresh one.
    if (qCat_)
        return qCat_;
    auto* records = new Dataset(module_.trRead(), module_.trWrite(), &module_);
    records->setObjectName(QStringLiteral("qCat"));
    records->setTag(Tag);
    records->setSelectSql(CategoryStatements::select());
    records->setInsertSql(CategoryStatements::insert());
    records->setUpdateSql(CategoryStatements::update());
    records->setDeleteSql(CategoryStatements::markDeleted());
    records->setRefreshSql(CategoryStatements::refresh());
    records->setKeyFields({TITYPE, TIID});
    // The current type is bound as PTYPE here; openType sets it again before each open.
    records->setParam(PTYPE, type_);
    bindRules(*records);
    qCat_ = records;
    return records;
}

void CategoryEditor::bindRules(Dataset& records)
{
    records.onNewRecord = [this](RecordSet& r) {
        r.setValue(TITYPE, type_);
        r.setValue(TITRUNCATE, 1); // the insert statement stores 0
        // Each new row asks getCatID for the next number of the current type as soon as the row is
        // created.
        r.setValue(TIID, module_.getCatID(type_));
        ProcessState::instance().EditInProgress = true;
    };
    records.onFieldChange = [](RecordSet& r, const QString& field) {
        // Only a name change on a row already stored counts. Typing into a new row leaves
        // RecordDirty as it was.
        if (field.compare(TIDSC30, Qt::CaseInsensitive) == 0 && !r.inNewRecord())
            ProcessState::instance().RecordDirty = true;
    };
    // A new row nothing was typed into is dropped here, before it reaches the database.
    records.beforePost = [this](RecordSet& r) { module_.postingRules().discardUntouchedInsert(r, true); };
    const auto finished = [this](RecordSet&) {
        ProcessState::instance().RecordDirty = false;
        ProcessState::instance().EditInProgress = false;
        rereadLookups();
    };
    records.afterPost = finished;
    records.afterDelete = finished;
    records.afterCancel = [](RecordSet&) {
        ProcessState::instance().RecordDirty = false;
        ProcessState::instance().EditInProgress = false;
    };
}

void CategoryEditor::rereadLookups()
{
    for (Dataset* lookup : {module_.qCat1Lookup(), module_.qCat2Lookup(), module_.qCat3Lookup()})
        rereadIfOpen(lookup);
}

void CategoryEditor::openType(const QString& titleType)
{
    if (!isCategoryType(titleType))
        throw DbError(QStringLiteral("\"%1\" is not a category type.").arg(titleType));
    close();
    type_ = titleType;
    Dataset* records = qCat();
    records->setParam(PTYPE, type_);
    records->open();
}

void CategoryEditor::close()
{
    if (!qCat_ || !qCat_->isActive())
        return;
    // An untouched insert is dropped first, so the following check posts only rows that hold typed
    // content.
    if (qCat_->state() == RecordSet::State::Insert)
        module_.postingRules().discardUntouchedInsert(*qCat_, false);
    if (qCat_->isEditing())
        module_.post(*qCat_);
    qCat_->close();
}

QString CategoryEditor::storableName(const QString& text)
{
    if (text.size() <= NameLength)
        return text;
    const QString cut = text.left(NameLength);
    module_.hooks().information(NameCutNotice.arg(text, cut));
    return cut;
}

int CategoryEditor::addCategoryFromGrid(const QString& titleType, const QString& text, const QString& classCode)
{
    if (!isCategoryType(titleType))
        throw DbError(QStringLiteral("\"%1\" is not a category type.").arg(titleType));
    const QString name = storableName(text);
    // Checked after the cut, so a name made only of spaces is refused before any row is appended.
    if (name.trimmed().isEmpty())
        throw DbError(QStringLiteral("A category needs a name."));
    EditingMarksKept marks;
    Dataset* records = qCat();
    if (!records->isActive() || type_ != titleType)
        openType(titleType);
    records->append();
    try {
        // Only places and purposes get TIORDER 1; budget rows leave it unset.
        if (titleType != QLatin1String("C1"))
            records->setValue(TIORDER, 1);
        records->setValue(TIDSC30, name);
        records->setValue(TICID, classCode);
        module_.post(*records);
    } catch (...) {
        if (records->isEditing())
            records->cancel();
        throw;
    }
    // The new row's number is read before the refresh.
    const int id = records->value(TIID).toInt();
    records->refresh();
    return id;
}

bool CategoryEditor::deleteCurrent()
{
    Dataset* records = qCat();
    if (!records->isActive() || records->isEmpty())
        return false;
    // A row not yet stored is only cancelled. A stored row goes through the module's remove, which
    // the markDeleted statement turns into a deletion mark.
    if (records->state() == RecordSet::State::Insert) {
        records->cancel();
        return true;
    }
    module_.remove(*records);
    return true;
}
