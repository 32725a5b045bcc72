/*
 * Controls how register and forecast cells look and how they are edited, working on the record set
 * the grid shows. initStyleOption colours cells from settings before the base class paints, and
 * paint then adds dividing lines on top. createEditor, setEditorData and setModelData replace the
 * lookup columns with drop-downs of names. commitName turns a chosen name back into a key through
 * RegisterLookups, creating categories where allowed, and writes the key only after putting the
 * record set on that row in edit mode. Without lookups, every column uses the base class editors.
 */
#include "transactions/register/ui/RegisterDelegate.h"

#include "reference/AccountKind.h"
#include "reference/categories/CategoryEditor.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/GridCellText.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/FieldValue.h"
#include "store/dataset/RecordSet.h"
#include "transactions/PostingRules.h"
#include "transactions/register/RegisterLookups.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPainter>
#include <cmath>

namespace {

const QString TRTYPE = QStringLiteral("TRTYPE");
const QString TRTYPEID = QStringLiteral("TRTYPEID");
const QString TRCAT1 = QStringLiteral("TRCAT1");
const QString TRCAT2 = QStringLiteral("TRCAT2");
const QString TRCAT3 = QStringLiteral("TRCAT3");
const QString TRDATE = QStringLiteral("TRDATE");

// Returns an empty QVariant instead of reading when the field is absent or the row is out of
// range, for example a new row not yet in the record set.
QVariant valueOf(const RecordSet& records, int row, const QString& field)
{
    const int column = records.fieldIndex(field);
    return column < 0 || row < 0 || row >= records.rowCount() ? QVariant() : records.valueAt(row, column);
}

bool isSubtotal(const RecordSet& records, int row)
{
    // A missing field or row yields an empty string, so such a row is never a subtotal.
    return valueOf(records, row, TRTYPE).toString() == QLatin1String("Z");
}

// Puts the record set on the row, in edit mode.
void editRow(RecordSet& records, int row)
{
    // The move must come first, because edit() and setValue act on the current row; skipping it
    // would change whichever row happened to be current.
    if (records.currentRow() != row)
        records.moveTo(row);
    if (!records.isEditing())
        records.edit();
}

} // namespace

RegisterDelegate::RegisterDelegate(TallicorGrid* grid, bool forecast)
    : GridItemDelegate(grid), grid_(grid), forecast_(forecast)
{
}

QColor RegisterDelegate::fromSettingsColor(int value)
{
    // The low byte is red, the next is green and the third is blue: 0x0000FF gives pure red and
    // 0xFF0000 gives pure blue. Bits above the 24th are ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QString RegisterDelegate::fieldAt(int column) const
{
    return grid_->fieldName(column);
}

RecordSet* RegisterDelegate::records() const
{
    return grid_->recordSet();
}

bool RegisterDelegate::cellEditable(const RecordSet& records, int row, const QString& field)
{
    // Rows at or past the end count as a row still being typed and are always editable.
    if (row < 0 || row >= records.rowCount())
        return true; // a new row being typed
    if (isSubtotal(records, row))
        return false;
    // These are the same cells that initStyleOption paints silver, so the colour and the lock stay
    // in step.
    if ((field == TRTYPEID || field == TRCAT1) && valueOf(records, row, TRTYPE).toString() == QLatin1String("A"))
        return false;
    return true;
}

void RegisterDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    GridItemDelegate::initStyleOption(option, index);
    const QString field = fieldAt(index.column());
    if (lookups_ && lookups_->isLookupField(field))
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter; // names, though numbers are stored
    RecordSet* rows = records();
    if (!rows || (option->state & QStyle::State_Selected))
        return; // the focused or selected cell keeps the grid's own colours
    const Settings& settings = Settings::instance();
    const int row = index.row();
    QColor background;
    QColor text;
    if (isSubtotal(*rows, row)) {
        background = fromSettingsColor(settings.gridTotalsColor);
    } else {
        if (valueOf(*rows, row, QStringLiteral("TRHIGHLIGHT")).toInt() == 1)
            background = fromSettingsColor(settings.savingsColor);
        const QVariant net = valueOf(*rows, row, QStringLiteral("TRACCAA"));
        // When the setting is on, a row whose TRCAT1 is 990 and whose TRACCAA is non-null and
        // differs from zero by more than 1e-7 gets its own colours; the tolerance keeps rounding
        // residue such as 1e-12 from marking a row.
        if (settings.highlightImbalancedTransfers && valueOf(*rows, row, TRCAT1).toInt() == 990 &&
            !FieldValue::isNull(net) && std::abs(net.toDouble()) > 0.0000001) {
            background = fromSettingsColor(13551615);
            text = fromSettingsColor(393372);
        }
        if ((field == TRTYPEID || field == TRCAT1) && valueOf(*rows, row, TRTYPE).toString() == QLatin1String("A"))
            background = QColor(Qt::lightGray); // silver: these cells cannot be changed
    }
    // Assignments above overwrite earlier ones, so silver beats the imbalance colour and both beat
    // the highlight; an invalid colour leaves the base class colour in place.
    if (background.isValid())
        option->backgroundBrush = background;
    if (text.isValid())
        option->palette.setColor(QPalette::Text, text);
}

void RegisterDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    GridItemDelegate::paint(painter, option, index);
    const QString field = fieldAt(index.column());
    // The line is drawn after the base paint so the cell background cannot cover it; it marks
    // every amount column ending in "CREAA" and the column set through setTextEdgeColumn.
    const bool accountEnd = AccountKinds::isAmountColumn(field) && field.endsWith(QLatin1String("CREAA"));
    if (accountEnd || index.column() == textEdge_) {
        painter->save();
        painter->setPen(lineColor());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
}

QWidget* RegisterDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    RecordSet* rows = records();
    const QString field = fieldAt(index.column());
    // Returning nullptr opens no editor at all, so subtotal rows and locked cells stay read-only
    // whatever the model allows.
    if (rows && !cellEditable(*rows, index.row(), field))
        return nullptr;
    if (!lookups_ || !lookups_->isLookupField(field))
        return GridItemDelegate::createEditor(parent, option, index);

    auto* box = new QComboBox(parent);
    box->setFrame(false);
    QStringList names;
    bool typed = true;
    if (field == TRTYPEID) {
        names = lookups_->offeredTypeNames();
        typed = false;
    } else if (field == TRCAT1) {
        // Without a record set the type is taken as 2, and type 0 is also treated as 2, so a
        // budget list is never offered for type 0.
        const int type = rows ? valueOf(*rows, index.row(), TRTYPEID).toInt() : 2;
        TallicorGrid::runGuarded([&] { lookups_->offerBudgetFor(type == 0 ? 2 : type); });
        names = lookups_->budgetOffered().names();
        // The budget box takes free text only while new budget categories are allowed; the type
        // box never does, so only offered type names can be picked.
        typed = Settings::instance().allowNewBudgetCategories;
    } else {
        CategoryLookup& list = field == TRCAT2 ? lookups_->places() : lookups_->purposes();
        TallicorGrid::runGuarded([&] { list.ensureOpen(); });
        names = list.names();
        names.prepend(QString()); // an empty choice clears the cell
    }
    box->setEditable(typed);
    box->addItems(names);
    if (typed) {
        // NoInsert keeps typed text out of the list; commitName alone decides whether that text
        // becomes a new category.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->completer()->setCompletionMode(QCompleter::InlineCompletion);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        box->setMaxVisibleItems(field == TRCAT2 ? 10 : 15);
    }
    // A choice from the list is taken at once.
    connect(box, &QComboBox::activated, this, [this, box] {
        // Runs only on the user's choice from the list, not when setEditorData sets the index, so
        // filling the editor never commits; the const_cast is needed because the signals are
        // emitted from a const method.
        emit const_cast<RegisterDelegate*>(this)->commitData(box);
        emit const_cast<RegisterDelegate*>(this)->closeEditor(box, QAbstractItemDelegate::SubmitModelCache);
    });
    return box;
}

void RegisterDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) {
        GridItemDelegate::setEditorData(editor, index);
        return;
    }
    // The stored key is turned into its display name and searched for in the list; a name that is
    // not listed is shown as edit text, and a non-editable box keeps its first item.
    const QString name = lookups_ ? lookups_->displayName(fieldAt(index.column()), index.data(Qt::EditRole)) : QString();
    const int item = box->findText(name);
    if (item >= 0)
        box->setCurrentIndex(item);
    else if (box->isEditable())
        box->setEditText(name);
    // With everything selected, typing replaces the current name instead of appending to it.
    if (box->isEditable() && box->lineEdit())
        box->lineEdit()->selectAll();
}

void RegisterDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString field = fieldAt(index.column());
    auto* box = qobject_cast<QComboBox*>(editor);
    RecordSet* rows = records();
    if (box && rows && lookups_) {
        // The trimmed text is compared with the current display name, and equal text writes
        // nothing, so merely opening and closing the box never puts the row in edit mode.
        const QString text = box->currentText().trimmed();
        const QString before = lookups_->displayName(field, index.data(Qt::EditRole));
        if (text == before)
            return; // nothing chosen: the row stays unchanged
        TallicorGrid::runGuarded([&] { commitName(*rows, index.row(), field, text); });
        return;
    }
    // Dates typed into a line edit are parsed here so that bad text is reported instead of being
    // handed on to the model.
    if (field == TRDATE) {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            commitDate(model, index, line->text());
            return;
        }
    }
    GridItemDelegate::setModelData(editor, model, index);
}

void RegisterDelegate::commitDate(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const
{
    RecordSet* rows = records();
    if (!rows)
        return;
    const int column = rows->fieldIndex(TRDATE);
    const FieldDef& def = rows->fields()[static_cast<size_t>(column)];
    // Text that matches the editor's starting text, formatted the same way, is an untouched cell
    // and writes nothing.
    if (text == editText(def, index.data(Qt::EditRole)))
        return;
    QVariant value;
    // Blank text is refused along with unparsable text, so a date cannot be cleared from the grid;
    // the message quotes the text exactly as typed.
    if (text.trimmed().isEmpty() || !GridCellText::fromText(def, text, &value, nullptr)) {
        ShowErrorMessage(QStringLiteral("%1 is not a valid date.").arg(text));
        return;
    }
    model->setData(index, value, Qt::EditRole);
}

void RegisterDelegate::commitName(RecordSet& records, int row, const QString& field, const QString& text) const
{
    Tdm& module = lookups_->module();
    PostingRules& rules = module.postingRules();
    if (field == TRTYPEID) {
        // A type name must both map to a key and be among the offered names, or nothing happens;
        // the choice is applied through the posting rules, not by setValue.
        const int type = lookups_->typeOf(text);
        if (type < 0 || !lookups_->offeredTypeNames().contains(text))
            return;
        editRow(records, row);
        rules.chooseType(records, type);
        return;
    }
    // Empty text, such as the blank first item of the place and purpose lists, stores a null
    // value.
    if (text.isEmpty()) {
        editRow(records, row);
        records.setValue(field, QVariant());
        return;
    }
    int key = -1;
    if (field == TRCAT1) {
        const int type = valueOf(records, row, TRTYPEID).toInt();
        // The list is offered again for the row's type, with 0 taken as 2, so the key comes from
        // the same list the drop-down showed.
        lookups_->offerBudgetFor(type == 0 ? 2 : type);
        key = lookups_->budgetOffered().keyOf(text, true); // exact, as offered
        if (key < 0) {
            if (!Settings::instance().allowNewBudgetCategories) {
                ShowWarningMessage(QStringLiteral("\"%1\" is not a budget category of this type. Choose one from the list.")
                                       .arg(text));
                return;
            }
            // The new category exists before the row takes it (creating it ends its own edit).
            key = CategoryEditor::of(module).addCategoryFromGrid(QStringLiteral("C1"), text, QString::number(type == 0 ? 2 : type));
            // After the category is added, the budget list is marked stale and offered again so
            // the new name resolves; the lookup dataset is refreshed only while it is open and not
            // being edited.
            rules.state().Cat1ListStale = true;
            lookups_->offerBudgetFor(type == 0 ? 2 : type);
            if (Dataset* lookup = module.qCat1Lookup(); lookup && lookup->isActive() && !lookup->isEditing())
                lookup->refresh();
        }
    } else {
        CategoryLookup& list = field == TRCAT2 ? lookups_->places() : lookups_->purposes();
        key = list.keyOf(text);
        if (key < 0) {
            const QString type = field == TRCAT2 ? QStringLiteral("C2") : QStringLiteral("C3");
            // Places and purposes are created without asking, whatever the budget setting, and the
            // matching stale flag is set.
            key = CategoryEditor::of(module).addCategoryFromGrid(type, text, QLatin1String(CategoryEditor::GridClass));
            (field == TRCAT2 ? rules.state().Cat2ListStale : rules.state().Cat3ListStale) = true;
        }
    }
    // The row enters edit mode only here, after any category creation has finished, and then takes
    // the key.
    editRow(records, row);
    records.setValue(field, key);
}
