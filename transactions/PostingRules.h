#pragma once
#include "transactions/BalanceRecalculation.h"
#include "transactions/CategoryLists.h"
#include "transactions/FieldChangeRules.h"
#include "transactions/InsertAnchor.h"
#include "transactions/PostingContext.h"
#include "transactions/RegisterPosition.h"

#include <QList>
#include <QObject>
#include <map>

class Dataset;
class QTimer;
class RecordSet;
class Tdm;

// Every rule applied when a transaction row is inserted, edited, posted, cancelled or deleted,
// written once and bound to the transaction datasets of the data module:
//
//   handler               qTransactions  qFutureTransactions  qRecurTransactions  qImportTransactions  mtTransactions
//   before insert               x                 x                    x                                     x
//   new row (anchor)            x                 x              (defaults only)                             x
//   after edit                  x                 x                    x (*)                                 x
//   before post                 x                 x                    x                    x                x
//   after post                  x                 x                                                          x
//   after cancel                x                 x                    x                                     x
//   before / after delete       x                                                                            x
//   after scroll                x                 x                    x
//   field changes               x                 x                    x                    x                x (**)
//
//   (*)  marks the edit in progress and resets a definition's TRFLAG 1 to 0.
//   (**) no amount rule: the in-memory copy only mirrors the register.
//
// The dataset tags tell the branches apart: 10 actual, 20 forecast, 30 scheduled, 70 import.
class PostingRules : public QObject
{
    Q_OBJECT
public:
    explicit PostingRules(Tdm& module);
    ~PostingRules() override;

    static const QString SubtotalDeleteMessage;

    PostingState& state() { return context_.state; }
    RegisterHooks& registerHooks() { return context_.registerHooks; }
    FieldChangeRules& fieldRules() { return fields_; }
    BalanceRecalculation& recalculation() { return recalculation_; }
    CategoryLists& categoryLists() { return categories_; }

    // --- operations offered to the sections ---

    // Re-reads qTransactions or qFutureTransactions and puts the cursor back on the same row.
    void refreshKeepingPosition(Dataset* dataset, bool rebuildColumns);
    // The recalculation run; the handler of tiRecalcBalances. True when it ran.
    bool recalculateBalancesNow();
    QTimer* tiRecalcBalances() const { return recalculation_.tiRecalcBalances(); }
    // The check box "Auto-Recalculate Formulas".
    void setAutoRecalc(bool on) { recalculation_.setAutoRecalc(on); }
    // The budget category that goes with a type chosen in a grid.
    void applyTypeDefaultCategory(RecordSet& records, int newType);
    // A type cell: sets TRTYPEID, then its default category.
    void chooseType(RecordSet& records, int newType);
    // A new row nothing was typed into is cancelled (true when one was); with abandon the current
    // operation then ends silently (SilentAbort).
    bool discardUntouchedInsert(RecordSet& records, bool abandon);
    void refreshCategoryLists() { categories_.refreshCategoryLists(); }
    void refreshCategoryListsIfPending() { categories_.refreshCategoryListsIfPending(); }
    // The register's date window (:DateFrom, :DateThru of the register and its filter lists).
    void setRegisterDateWindow(const QDate& from, const QDate& thru);

    // The after-post step: recalculates with automatic recalculation on, re-reads the marked
    // filter lists, ends the edit and runs the scroll handling. The end of every deletion and
    // paste as well.
    void afterPostStep(RecordSet& records);
    // Deletes rows of a transaction dataset (0-based row numbers) as one bulk operation in one
    // database transaction (all of them or none: after a failure the list is read again), then
    // prepares the recalculation, refreshes the category lists, marks the dashboards and ends with
    // the after-delete step. A pending insert is only cancelled; a pending edit is cancelled first.
    void deleteTransactionRows(RecordSet& records, QList<int> rows);
    // The after-delete step of the delete commands: the subtotal message when only subtotal rows
    // were hit, one row back, the pending mark of the dataset's kind, the after-post step.
    void finishDeletion(RecordSet& records);

private:
    struct RecalcMarks
    {
        bool actual = false, forecast = false, full = false, cleanup = false;
        static RecalcMarks capture();
        void restore() const;
    };

    void bindAll();
    void bindRegisterLike(RecordSet* records, bool deletions);
    void bindScheduled(Dataset* records);
    void bindImport(Dataset* records);
    void unbind(RecordSet* records);

    void beforeInsert(RecordSet& records);
    void afterInsert(RecordSet& records);
    void afterEdit(RecordSet& records);
    void beforePost(RecordSet& records);
    void afterPost(RecordSet& records);
    void afterCancel(RecordSet& records);
    void beforeDelete(RecordSet& records);
    void afterDelete(RecordSet& records);
    void afterScroll(RecordSet& records);
    void markPendingOfKind(const RecordSet& records);

    PostingContext context_;
    CategoryLists categories_;
    FieldChangeRules fields_;
    InsertAnchor anchor_;
    RegisterPosition position_;
    BalanceRecalculation recalculation_;
    // The recalculation marks as they were when an edit or insert began: a cancelled row changed
    // nothing, so they are put back.
    std::map<const RecordSet*, RecalcMarks> marksAtEditStart_;
    QList<RecordSet*> bound_;
};
