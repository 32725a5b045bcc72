#include "dashboards/ui/BlockRuleDelegate.h"

#include <QPainter>

BlockRuleDelegate::BlockRuleDelegate(TallicorGrid* grid) : GridItemDelegate(grid) {}

void BlockRuleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    GridItemDelegate::paint(painter, option, index);
    if (!ruleColumns_.contains(index.column()))
        return;
    painter->save();
    painter->setPen(QPen(Qt::black, 1));
    painter->drawLine(option.rect.topLeft(), option.rect.bottomLeft());
    painter->restore();
}
