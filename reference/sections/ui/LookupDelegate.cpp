/*
 * Edits a cell through a combo box filled with key and text pairs that the items function supplies
 * for each cell. setEditorData selects the item whose key matches the cell's stored value;
 * setModelData turns the chosen or typed text into a key with keyFor and writes it only when it
 * differs from the stored one. A typed name that matches no item becomes a key through the
 * new-name callback, which also makes the combo box editable.
 */
#include "reference/sections/ui/LookupDelegate.h"

#include "store/dataset/RecordSet.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

LookupDelegate::LookupDelegate(Items items, QObject* parent) : QStyledItemDelegate(parent), items_(std::move(items)) {}

QList<LookupDelegate::Item> LookupDelegate::itemsOf(const RecordSet* list, const QString& keyField,
                                                    const QString& textField,
                                                    const std::function<bool(int row)>& offered)
{
    QList<Item> items;
    // Empty on a null or inactive list, or when either field is missing; without a filter every
    // row is offered.
    if (!list || !list->isActive())
        return items;
    const int key = list->fieldIndex(keyField);
    const int text = list->fieldIndex(textField);
    for (int row = 0; row < list->rowCount() && key >= 0 && text >= 0; ++row) {
        if (!offered || offered(row))
            items.append({list->valueAt(row, key), list->valueAt(row, text).toString()});
    }
    return items;
}

QWidget* LookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* combo = new QComboBox(parent);
    // The box is editable only when a new-name callback exists; NoInsert keeps typed text out of
    // the item list.
    combo->setEditable(static_cast<bool>(newName_));
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(visibleRows_);
    for (const Item& item : items_(index))
        combo->addItem(item.text, item.key);
    if (popupWidth_ > 0)
        combo->view()->setMinimumWidth(popupWidth_);
    return combo;
}

void LookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    const QVariant current = index.data(Qt::EditRole);
    int found = -1;
    // Keys are compared as trimmed strings; a null or invalid cell value selects no item.
    for (int row = 0; row < combo->count() && current.isValid() && !current.isNull(); ++row) {
        if (combo->itemData(row).toString().trimmed() == current.toString().trimmed()) {
            found = row;
            break;
        }
    }
    combo->setCurrentIndex(found);
    // An unmatched value stays visible as the cell's display text.
    if (found < 0 && combo->isEditable())
        combo->setEditText(index.data(Qt::DisplayRole).toString());
}

QVariant LookupDelegate::keyFor(const QModelIndex& index, const QString& text, int chosenRow) const
{
    // The items are fetched again for the cell at commit time.
    const QList<Item> items = items_(index);
    // A typed name counts as the item of that exact name; otherwise the chosen row.
    for (const Item& item : items) {
        if (item.text == text)
            return item.key;
    }
    // Unmatched typed text goes to the new-name callback before the chosen row is considered, so
    // typing a new name wins over the highlighted item.
    if (!text.trimmed().isEmpty() && newName_)
        return newName_(index, text.trimmed());
    if (chosenRow >= 0 && chosenRow < items.size())
        return items[chosenRow].key;
    return QVariant();
}

void LookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    // An editable box reports its typed text, a fixed one the text of its selected item.
    const QString text = combo->isEditable() ? combo->currentText() : combo->itemText(combo->currentIndex());
    const QVariant current = index.data(Qt::EditRole);
    const bool hasCurrent = current.isValid() && !current.isNull();
    // The name the cell shows already: nothing was chosen, the row stays untouched.
    if (hasCurrent && text == index.data(Qt::DisplayRole).toString())
        return;
    const QVariant key = keyFor(index, text, combo->currentIndex());
    // A missing key writes nothing, so the old value stays.
    if (!key.isValid() || key.isNull())
        return;
    // Writing the same key again would change nothing, so the model is not touched.
    if (hasCurrent && key.toString().trimmed() == current.toString().trimmed())
        return;
    model->setData(index, key, Qt::EditRole);
}
