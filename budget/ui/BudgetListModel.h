#pragma once
#include "store/dataset/DatasetModel.h"

class BudgetList;

// A budget list in its grid: the "Percent" column from the list's class total, "Weekly
// Subtotal" as a check box, and the name of "Other" read-only.
class BudgetListModel : public DatasetModel
{
    Q_OBJECT
public:
    BudgetListModel(BudgetList& list, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Every row's percent changes when one goal changes.
    void percentsChanged();

private:
    BudgetList& list_;
};
