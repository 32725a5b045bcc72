#pragma once
#include "shell/ui/grid/GridItemDelegate.h"

#include <QSet>

// The grid's cells with a thin black line at the left edge of the columns that open a block of
// columns (the dashboard's expense, transactions, savings and balances blocks). A budget cell is
// edited as text like any grid cell (the figure without group separators, right-aligned); the
// model reads the amount from the text.
class BlockRuleDelegate : public GridItemDelegate
{
    Q_OBJECT
public:
    explicit BlockRuleDelegate(TallicorGrid* grid);

    void setRuleColumns(const QSet<int>& columns) { ruleColumns_ = columns; }
    const QSet<int>& ruleColumns() const { return ruleColumns_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QSet<int> ruleColumns_;
};
