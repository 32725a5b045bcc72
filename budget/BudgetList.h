#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "store/DataModule.h"
#include "store/dataset/Dataset.h"

// One of the four lists of the budget template: the live budget categories of one class with
// their monthly goals, and the rules of editing them (goal entry, blank new rows, moving and
// deleting lines). The dataset exists while the list is open; it reaches the database through
// the data module.
class BudgetList : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Income, Expense, Savings, Investments };
    BudgetList(Kind kind, QObject* parent = nullptr);
    ~BudgetList() override;

    Kind kind() const { return kind_; }
    QString classCode() const;         // '1', '2', '6', '5'
    QString name() const;              // qIncomeBudget, qExpenseBudget, qSavingsBudget, qFutureIncome
    int tag() const;                   // 80, 90, 91, 92
    bool hasWeeklySubtotals() const { return kind_ == Kind::Income || kind_ == Kind::Expense; }

    void open(Tdm& module); // no effect when already open
    void close();
    bool isOpen() const;
    Dataset* dataset() const { return dataset_.data(); }

    // The total of the list's goals, from its rows (the row in edit with its typed goal).
    double classTotal() const;
    // The "Percent" of a row: its goal's share of the class total, by the ratio rounding.
    std::optional<double> percentAt(int row) const;
    // The name of "Other" (order 950) cannot be edited; everything else can.
    bool editable(int row, const QString& field) const;

    // A new row: appended when the cursor is on the last row, else inserted before it.
    void addRow();
    enum class MoveResult { Nothing, Moved, NotMoved };
    MoveResult move(bool up);
    // Deletes the rows (model row numbers) in one database transaction: all or none. A refusal
    // of the database is shown as its message; the list keeps its rows then. Returns the
    // number deleted.
    int deleteRows(QList<int> rows);
    // Before leaving: a pending row with changes is posted, a blank new row is dropped.
    void finishEditing();

    // The messages of refused deletions.
    static const char* const OtherCannotBeDeleted;
    static const char* const CategoryInUse;
    static const char* const NameMissing;

signals:
    void totalsChanged();

private:
    void bindRules();
    void afterWrite();

    Kind kind_;
    QPointer<Tdm> module_;
    QPointer<Dataset> dataset_;
};

// Sets the marks that a change of the template leaves: the budget dashboard and both savings
// dashboards rebuild, and the dashboard comes back to the current month.
void MarkBudgetTemplateChanged();
