/*
 * Edits record-set cells through a frameless line edit: setEditorData fills it with editText, and
 * setModelData parses the typed text back with GridCellText::fromText before writing it to the
 * model. fieldAt decides for each index whether a record-set field backs the cell. When none does,
 * or for boolean fields, Qt's default editor and data transfer are used.
 */
#include "shell/ui/grid/GridItemDelegate.h"

#include "shell/NumberFormats.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/GridCellText.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/FieldValue.h"
#include "store/dataset/RecordSet.h"

#include <QLineEdit>

GridItemDelegate::GridItemDelegate(TallicorGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

// Null when the grid has no record set or the index comes from a model other than the grid's;
// otherwise the pointer refers into the record set's field list.
const FieldDef* GridItemDelegate::fieldAt(const QModelIndex& index) const
{
    RecordSet* records = grid_->recordSet();
    if (!records || index.model() != grid_->model())
        return nullptr;
    const int field = records->fieldIndex(grid_->fieldName(index.column()));
    return field < 0 ? nullptr : &records->fields()[static_cast<size_t>(field)];
}

QString GridItemDelegate::editText(const FieldDef& field, const QVariant& value)
{
    // A null value is edited as empty text.
    if (FieldValue::isNull(value))
        return QString();
    if (FieldValue::isNumeric(field.type) && !field.editFormat.isEmpty())
        return NumberFormats::format(value.toDouble(), field.editFormat, QLocale::system());
    FieldDef plain = field;
    plain.displayFormat.clear(); // editing shows every digit, without group separators
    return GridCellText::display(plain, value);
}

QWidget* GridItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const FieldDef* field = fieldAt(index);
    if (!field || field->type == QMetaType::Bool)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (FieldValue::isText(field->type) && field->size > 0)
        editor->setMaxLength(field->size);
    if (FieldValue::isNumeric(field->type))
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return editor;
}

void GridItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    const FieldDef* field = fieldAt(index);
    if (!line || !field) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    line->setText(editText(*field, index.data(Qt::EditRole)));
    // Selecting all lets typing replace the value.
    line->selectAll();
}

void GridItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    const FieldDef* field = fieldAt(index);
    if (!line || !field) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QVariant before = index.data(Qt::EditRole);
    // Compared with the text the editor started with, so opening and closing an editor without
    // typing never writes to the row.
    if (line->text() == editText(*field, before))
        return; // nothing typed: the row stays unchanged
    FieldDef titled = *field; // the message names the column as the grid shows it ("Checking -")
    titled.displayLabel = grid_->columnTitle(index.column());
    QVariant value;
    QString error;
    if (!GridCellText::fromText(titled, line->text(), &value, &error)) {
        // Unreadable text only shows a warning; the model keeps its value.
        ShowWarningMessage(error);
        return;
    }
    model->setData(index, value, Qt::EditRole);
}
