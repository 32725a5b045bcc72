/*
 * Owns the four budget lists, stored by their Kind's enum value, and forwards each list's
 * totalsChanged as its own. open opens the lists whose parameters are on and closes the others.
 * leave finishes editing in every list before closing any, then runs ROLLOUT_BUDGETS.
 */
#include "budget/BudgetTemplate.h"

#include "shell/ParamList.h"
#include "store/DataModule.h"

BudgetTemplate::BudgetTemplate(QObject* parent) : QObject(parent)
{
    using K = BudgetList::Kind;
    for (K kind : {K::Income, K::Expense, K::Savings, K::Investments}) {
        auto* list = new BudgetList(kind, this);
        // The Kind values 0 to 3 index the array slots directly.
        lists_[static_cast<int>(kind)] = list;
        connect(list, &BudgetList::totalsChanged, this, &BudgetTemplate::totalsChanged);
    }
}

bool BudgetTemplate::savingsInUse()
{
    return ParamList::instance().flag(QLatin1String(ParamList::EnablePlannedSavings));
}

bool BudgetTemplate::investmentsInUse()
{
    return ParamList::instance().flag(QLatin1String(ParamList::EnableFutureIncome));
}

void BudgetTemplate::open(Tdm& module)
{
    module_ = &module;
    list(BudgetList::Kind::Income).open(module);
    list(BudgetList::Kind::Expense).open(module);
    if (savingsInUse())
        list(BudgetList::Kind::Savings).open(module);
    else
        list(BudgetList::Kind::Savings).close();
    if (investmentsInUse())
        list(BudgetList::Kind::Investments).open(module);
    else
        list(BudgetList::Kind::Investments).close();
    emit totalsChanged();
}

bool BudgetTemplate::isOpen() const
{
    // Open state is read from the income list, lists_[0], which open always opens.
    return lists_[0]->isOpen();
}

void BudgetTemplate::leave()
{
    if (!isOpen())
        return;
    // All lists finish editing before any list closes.
    for (BudgetList* list : lists_)
        list->finishEditing();
    for (BudgetList* list : lists_)
        list->close();
    // The rollout runs only while the module is still open.
    if (module_ && module_->isOpen())
        module_->executeProcedure(QStringLiteral("ROLLOUT_BUDGETS"));
}

double BudgetTemplate::total(BudgetList::Kind kind) const
{
    return list(kind).classTotal();
}

BudgetRules::TemplateSavings BudgetTemplate::savings() const
{
    using K = BudgetList::Kind;
    // Savings goals never enter; investments count only while their parameter is on.
    return BudgetRules::templateSavings(total(K::Income), total(K::Expense),
                                        investmentsInUse() ? total(K::Investments) : 0.0);
}
