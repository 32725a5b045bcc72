#pragma once
#include <QList>
#include <QStyledItemDelegate>
#include <QVariant>
#include <functional>

class RecordSet;

// The drop-down editor of a lookup column: the user picks a name, the cell stores its key.
// The names come from a function, so that a list can depend on the row (the budget categories
// of the row's type). With a new-name handler the drop-down can be typed into, and a name that
// is not in the list is handed to it; it returns the key of the item it created, or an invalid
// value to refuse the name (the cell then keeps its value).
class LookupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Item
    {
        QVariant key;
        QString text;
    };
    using Items = std::function<QList<Item>(const QModelIndex& index)>;
    using NewName = std::function<QVariant(const QModelIndex& index, const QString& text)>;

    explicit LookupDelegate(Items items, QObject* parent = nullptr);

    // The items of a lookup list: key and text of every row that `offered` accepts (every row
    // without it), in the list's order; none while the list is missing or closed.
    static QList<Item> itemsOf(const RecordSet* list, const QString& keyField, const QString& textField,
                               const std::function<bool(int row)>& offered = {});

    void setNewNameHandler(NewName handler) { newName_ = std::move(handler); }
    void setVisibleRows(int rows) { visibleRows_ = rows; }
    void setPopupWidth(int pixels) { popupWidth_ = pixels; }

    // The key an editor's choice or typed text stands for (invalid: none).
    QVariant keyFor(const QModelIndex& index, const QString& text, int chosenRow) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Items items_;
    NewName newName_;
    int visibleRows_ = 10;
    int popupWidth_ = 0;
};
