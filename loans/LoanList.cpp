/*
 * Keeps one Dataset over the TITLES rows of type '15', ordered by TIID; open creates it and close
 * deletes it. Reads go through isOpen and give empty values on a closed list. Changes go through
 * requireOpen, which throws DbError when the list is closed, then locate their row and post or
 * remove it through the Tdm module that open was given. The dataset's current row is shared state:
 * locate, insertLoan and deleteLoan move it, and current reads it.
 */
#include "loans/LoanList.h"

#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbError.h"

#include <algorithm>

namespace {

const QString TIID = QStringLiteral("TIID");
const QString TIDSC60 = QStringLiteral("TIDSC60");
const QString TIORDER = QStringLiteral("TIORDER");

} // namespace

LoanList::LoanList(QObject* parent) : QObject(parent) {}

LoanList::~LoanList()
{
    close();
}

void LoanList::open(Tdm& module)
{
    // Reopening on the same module only refreshes, so the dataset object that callers took from
    // dataset() stays valid.
    if (isOpen() && module_ == &module) {
        dataset_->refresh();
        return;
    }
    // With another module the old dataset goes first, so there is never more than one.
    close();
    module_ = &module;
    auto* set = new Dataset(module.trRead(), module.trWrite(), &module);
    set->setObjectName(QStringLiteral("qMortgages"));
    set->setSelectSql(QStringLiteral("SELECT TIID, TIDSC60, TIORDER FROM TITLES WHERE TITYPE = '15'\nORDER BY TIID"));
    set->setRefreshSql(QStringLiteral("SELECT TIID, TIDSC60, TIORDER FROM TITLES WHERE TITYPE = '15' AND TIID = :TIID"));
    set->setUpdateSql(QStringLiteral(
        "UPDATE TITLES SET TIDSC60 = :TIDSC60, TIORDER = :TIORDER "
        "WHERE TITYPE = '15' AND TIID = :OLD_TIID"));
    set->setDeleteSql(QStringLiteral("DELETE FROM TITLES WHERE TITYPE = '15' AND TIID = :OLD_TIID"));
    // TIID is the key that refresh, locate and the :OLD_TIID parameters of update and delete go
    // by.
    set->setKeyFields({TIID});
    dataset_ = set;
    set->open();
}

void LoanList::close()
{
    if (dataset_) {
        dataset_->close();
        // Deleted here although the module is its parent, so a closed list holds no dataset; the
        // QPointer clears itself if the module deletes it first.
        delete dataset_.data();
    }
    dataset_.clear();
}

bool LoanList::isOpen() const
{
    return dataset_ && dataset_->isActive();
}

Dataset* LoanList::requireOpen() const
{
    if (!isOpen())
        throw DbError(QStringLiteral("The loan list is not open."));
    return dataset_.data();
}

QList<LoanList::Item> LoanList::items() const
{
    QList<Item> out;
    if (!isOpen())
        return out;
    // Field indexes are looked up once per call; the type is clamped to 1..4, so a stored 0 reads
    // as 1 and a 9 as 4.
    const int id = dataset_->fieldIndex(TIID), name = dataset_->fieldIndex(TIDSC60), type = dataset_->fieldIndex(TIORDER);
    for (int row = 0; row < dataset_->rowCount(); ++row)
        out.append({dataset_->valueAt(row, id).toInt(), dataset_->valueAt(row, name).toString(),
                    std::clamp(dataset_->valueAt(row, type).toInt(), 1, 4)});
    return out;
}

int LoanList::count() const
{
    return isOpen() ? dataset_->rowCount() : 0;
}

bool LoanList::locate(int loanId)
{
    return isOpen() && dataset_->locate({TIID}, {loanId});
}

LoanList::Item LoanList::current() const
{
    if (!isOpen() || dataset_->isEmpty() || dataset_->currentRow() < 0)
        return {};
    return {dataset_->value(TIID).toInt(), dataset_->value(TIDSC60).toString(),
            std::clamp(dataset_->value(TIORDER).toInt(), 1, 4)};
}

// Rows are ordered by TIID, so the last item has the highest number.
int LoanList::lastId() const
{
    const QList<Item> all = items();
    return all.isEmpty() ? 0 : all.last().id;
}

int LoanList::insertLoan()
{
    Dataset* set = requireOpen();
    // The procedure's PTIID output is the new number; the refresh brings the new row in before
    // locate can find it.
    const int id = module_->executeProcedure(QStringLiteral("INSERT_MORTGAGE")).value(QStringLiteral("PTIID")).toInt();
    set->refresh();
    set->locate({TIID}, {id});
    return id;
}

void LoanList::rename(int loanId, const QString& name)
{
    Dataset* set = requireOpen();
    if (!set->locate({TIID}, {loanId}))
        return;
    // Example: "  Home  " becomes "Home", a 70-character name keeps its first 60, and a name of
    // spaces only becomes "New".
    QString text = name.trimmed().left(NameLength);
    if (text.isEmpty())
        text = QStringLiteral("New");
    // An unchanged name posts nothing.
    if (set->value(TIDSC60).toString() == text)
        return;
    set->edit();
    set->setValue(TIDSC60, text);
    module_->post(*set);
}

void LoanList::setType(int loanId, int type)
{
    Dataset* set = requireOpen();
    // The comparison uses the type as given; only the stored value is clamped to 1..4.
    if (!set->locate({TIID}, {loanId}) || set->value(TIORDER).toInt() == type)
        return;
    set->edit();
    set->setValue(TIORDER, std::clamp(type, 1, 4));
    module_->post(*set);
}

int LoanList::deleteLoan(int loanId)
{
    Dataset* set = requireOpen();
    // A number not in the list deletes nothing and returns the loan currently shown.
    if (!set->locate({TIID}, {loanId}))
        return current().id;
    const int row = set->currentRow();
    module_->remove(*set);
    if (set->isEmpty())
        return 0;
    // Rows count from 0. Deleting row 2 of 5 shows the new row 2, the loan after it; deleting row
    // 4 of 5 gives min(4, 3) = 3, the loan before it.
    set->moveTo(std::min(row, set->rowCount() - 1));
    return current().id;
}
