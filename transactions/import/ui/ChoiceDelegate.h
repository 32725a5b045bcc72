#pragma once
#include <QStyledItemDelegate>
#include <functional>
#include <utility>
#include <vector>

// A cell editor that offers a list of (value, text) choices; the model takes the value. With
// typing allowed, a text that names no choice reaches the model as that text.
class ChoiceDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using Choices = std::vector<std::pair<int, QString>>;
    ChoiceDelegate(std::function<Choices(const QModelIndex&)> choices, QObject* parent = nullptr, bool typing = false);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    std::function<Choices(const QModelIndex&)> choices_;
    bool typing_ = false;
};
