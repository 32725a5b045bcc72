/*
 * Keeps in-memory maps from key to name and from name to key for a category list. The maps are
 * rebuilt whenever the list resets or a row changes, is inserted or is removed, and each rebuild
 * is announced with changed.
 */
#include "reference/categories/CategoryLookup.h"

#include "store/dataset/Dataset.h"
#include "store/dataset/FieldValue.h"

CategoryLookup::CategoryLookup(Dataset* list, QString keyField, QString nameField, QObject* parent)
    : QObject(parent), list_(list), keyField_(std::move(keyField)), nameField_(std::move(nameField))
{
    if (list_) {
        connect(list_, &RecordSet::reset, this, &CategoryLookup::rebuild);
        connect(list_, &RecordSet::rowChanged, this, &CategoryLookup::rebuild);
        connect(list_, &RecordSet::rowRemoved, this, &CategoryLookup::rebuild);
        connect(list_, &RecordSet::rowInserted, this, &CategoryLookup::rebuild);
    }
    // Built once at construction, so the maps match a list that is already open.
    rebuild();
}

void CategoryLookup::ensureOpen()
{
    if (list_ && !list_->isActive())
        list_->open();
}

void CategoryLookup::rebuild()
{
    nameByKey_.clear();
    keyByName_.clear();
    keyByFoldedName_.clear();
    names_.clear();
    if (list_ && list_->isActive()) {
        const int key = list_->fieldIndex(keyField_);
        const int name = list_->fieldIndex(nameField_);
        // When either field is missing, the maps stay empty but changed is still sent.
        if (key >= 0 && name >= 0) {
            for (int row = 0; row < list_->rowCount(); ++row) {
                const QVariant id = list_->valueAt(row, key);
                // Rows without a key are left out of every map and of the name list.
                if (FieldValue::isNull(id))
                    continue;
                const QString text = list_->valueAt(row, name).toString();
                nameByKey_.insert(id.toInt(), text);
                keyByName_.insert(text, id.toInt());
                keyByFoldedName_.insert(text.toCaseFolded(), id.toInt());
                names_ << text;
            }
        }
    }
    emit changed();
}

QString CategoryLookup::nameOf(const QVariant& key) const
{
    if (FieldValue::isNull(key))
        return QString();
    return nameByKey_.value(key.toInt());
}

int CategoryLookup::keyOf(const QString& name, bool caseSensitive) const
{
    // An exact match wins. Otherwise, when case does not matter, the case-folded name is tried, so
    // 'food' finds 'Food'. The result is -1 when neither matches.
    if (const auto it = keyByName_.constFind(name); it != keyByName_.constEnd())
        return *it;
    if (!caseSensitive) {
        if (const auto it = keyByFoldedName_.constFind(name.toCaseFolded()); it != keyByFoldedName_.constEnd())
            return *it;
    }
    return -1;
}
