/*
 * Adapts a budget list's dataset to a Qt item model. It replaces the placeholder PCNT_CALC column
 * with computed percents and shows TIDEP as a checkbox. Each totalsChanged from the list repaints
 * the whole percent column, since one goal changes every row's share. Editability comes from the
 * list's rules, and the goal's tooltip depends on the list's kind.
 */
#include "budget/ui/BudgetListModel.h"

#include "budget/BudgetList.h"
#include "shell/NumberFormats.h"
#include "shell/Settings.h"
#include "store/dataset/Dataset.h"

namespace {

const QString PCNT_CALC = QStringLiteral("PCNT_CALC");
const QString TIDEP = QStringLiteral("TIDEP");

} // namespace

// The model is built on whatever dataset the list holds at this moment, which is null while the
// list is closed.
BudgetListModel::BudgetListModel(BudgetList& list, QObject* parent) : DatasetModel(list.dataset(), parent), list_(list)
{
    connect(&list_, &BudgetList::totalsChanged, this, &BudgetListModel::percentsChanged);
}

void BudgetListModel::percentsChanged()
{
    const int column = columnOf(PCNT_CALC);
    // A negative column means the field is absent; an empty list has nothing to repaint.
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

QVariant BudgetListModel::data(const QModelIndex& index, int role) const
{
    const QString field = fieldAt(index.column());
    if (field == PCNT_CALC && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const std::optional<double> percent = list_.percentAt(index.row());
        // An empty percent shows as blank text for display and as an invalid variant for editing.
        if (!percent)
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        return role == Qt::DisplayRole
                   ? QVariant(NumberFormats::format(*percent, NumberFormats::ratioDisplay(Settings::instance().roundRatios)))
                   : QVariant(*percent);
    }
    if (field == PCNT_CALC && role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (field == TIDEP) {
        if (role == Qt::CheckStateRole)
            return DatasetModel::data(index, Qt::EditRole).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QVariant();
    }
    return DatasetModel::data(index, role);
}

Qt::ItemFlags BudgetListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = DatasetModel::flags(index);
    const QString field = fieldAt(index.column());
    // The percent is computed and never edited; editable locks the name of the "Other" row.
    if (field == PCNT_CALC || !list_.editable(index.row(), field))
        f &= ~Qt::ItemIsEditable;
    if (field == TIDEP)
        f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
    return f;
}

bool BudgetListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (fieldAt(index.column()) == TIDEP && role == Qt::CheckStateRole)
        return DatasetModel::setData(index, value.toInt() == Qt::Checked ? 1 : 0, Qt::EditRole);
    return DatasetModel::setData(index, value, role);
}

QVariant BudgetListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        const QString field = fieldAt(section);
        // Only the goal tooltip depends on the kind: income reads as estimated income, all other
        // kinds as expenses.
        const bool income = list_.kind() == BudgetList::Kind::Income;
        if (field == QLatin1String("TIDSC30"))
            return QStringLiteral("Budget Category Name");
        if (field == QLatin1String("TIAA"))
            return income ? QStringLiteral("Estimated Monthly Income") : QStringLiteral("Estimated Monthly Expenses");
        if (field == TIDEP)
            return QStringLiteral("Controls if subtotals for this category are displayed on Transactions screen");
    }
    return DatasetModel::headerData(section, orientation, role);
}
