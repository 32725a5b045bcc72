#pragma once
#include <QStyledItemDelegate>

class TallicorGrid;
struct FieldDef;

// The cell editor of record-set columns: a line edit showing the value in the field's edit form
// (numbers in the edit format, dates in the short date format) and reading it back through the
// same rules as a paste; text that cannot be read is refused with a message and changes nothing.
// Columns of other models keep Qt's editors.
class GridItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridItemDelegate(TallicorGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The text a record-set cell is edited as.
    static QString editText(const FieldDef& field, const QVariant& value);

private:
    const FieldDef* fieldAt(const QModelIndex& index) const;

    TallicorGrid* grid_;
};
