#pragma once
#include "budget/BudgetList.h"
#include "budget/BudgetRules.h"

#include <QObject>
#include <array>

class Tdm;

// The budget template of the Monthly Budget section: the income, expense, savings and
// investments lists, which of them are in use, and the totals shown under them. The totals
// are summed from the lists' rows, never read back from a footer's text.
class BudgetTemplate : public QObject
{
    Q_OBJECT
public:
    explicit BudgetTemplate(QObject* parent = nullptr);

    BudgetList& list(BudgetList::Kind kind) { return *lists_[static_cast<int>(kind)]; }
    const BudgetList& list(BudgetList::Kind kind) const { return *lists_[static_cast<int>(kind)]; }

    // The parameters EnablePlannedSavings and EnableFutureIncome.
    static bool savingsInUse();
    static bool investmentsInUse();

    // Opens the income and expense lists, and the savings and investments lists in use.
    void open(Tdm& module);
    // Leaving the section: pending rows posted (blank new ones dropped), the lists closed and the
    // template rolled out into the period budgets.
    void leave();
    bool isOpen() const;

    double total(BudgetList::Kind kind) const;
    BudgetRules::TemplateSavings savings() const;

signals:
    void totalsChanged();

private:
    std::array<BudgetList*, 4> lists_{};
    Tdm* module_ = nullptr;
};
