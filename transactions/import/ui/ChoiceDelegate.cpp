/*
 * Gives grid cells a combo-box editor whose list is rebuilt from the choices callback each time an
 * editor opens, so the list can depend on the cell and on current data. The model stores the
 * chosen item's integer value; with typing on, a text that matches no item is stored as the text
 * itself.
 */
#include "ChoiceDelegate.h"

#include <QComboBox>

ChoiceDelegate::ChoiceDelegate(std::function<Choices(const QModelIndex&)> choices, QObject* parent, bool typing)
    : QStyledItemDelegate(parent), choices_(std::move(choices)), typing_(typing)
{
}

QWidget* ChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* box = new QComboBox(parent);
    box->setMaxVisibleItems(10);
    box->setEditable(typing_);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const auto& [value, text] : choices_(index))
        box->addItem(text, value);
    return box;
}

void ChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    // A value that is not in the list gives index -1, so the box opens with nothing selected.
    const int at = box->findData(index.data(Qt::EditRole).toInt());
    box->setCurrentIndex(at);
}

void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    if (typing_) {
        const QString text = box->currentText().trimmed();
        // MatchFixedString compares without case, so typing "food" stores the value of the "Food"
        // item.
        const int at = box->findText(text, Qt::MatchFixedString);
        model->setData(index, at >= 0 ? box->itemData(at) : QVariant(text), Qt::EditRole);
        return;
    }
    // Without typing, closing the editor with nothing selected leaves the model unchanged.
    if (box->currentIndex() >= 0)
        model->setData(index, box->currentData(), Qt::EditRole);
}
