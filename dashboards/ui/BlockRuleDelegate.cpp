/*
 * Paints grid cells through the base grid delegate and then draws a one-pixel black line down the
 * left edge of each column listed in ruleColumns_. Edits use a frameless, right-aligned QLineEdit
 * that starts with the cell's amount as plain text and selected. The text goes back to the model
 * only when it differs from what the editor started with, and the model reads the amount from it.
 */
#include "dashboards/ui/BlockRuleDelegate.h"

#include <QLineEdit>
#include <QLocale>
#include <QPainter>

namespace {

// Returns an empty string for an invalid or null value. Otherwise it gives the system locale's
// form without group separators and with the fewest digits that still round-trip, so 1234.5 shows
// as "1234.5" where the decimal sign is a dot.
QString plainAmount(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
}

} // namespace

BlockRuleDelegate::BlockRuleDelegate(TallicorGrid* grid) : GridItemDelegate(grid) {}

void BlockRuleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base delegate paints first, so the rule is drawn on top of the cell's background and
    // text.
    GridItemDelegate::paint(painter, option, index);
    if (!ruleColumns_.contains(index.column()))
        return;
    // The painter's pen is saved and restored so the black pen does not carry over to later cells.
    painter->save();
    painter->setPen(QPen(Qt::black, 1));
    painter->drawLine(option.rect.topLeft(), option.rect.bottomLeft());
    painter->restore();
}

QWidget* BlockRuleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return editor;
}

void BlockRuleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    line->setText(plainAmount(index.data(Qt::EditRole)));
    line->selectAll();
}

void BlockRuleDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    // Both sides are built by plainAmount from the same edit value, so an untouched editor
    // compares equal.
    if (text == plainAmount(index.data(Qt::EditRole)))
        return; // nothing typed: no write, no rounding notice
    model->setData(index, text, Qt::EditRole);
}
