/*
 * Wraps a record set for the section grids and layers per-column presentation over the plain
 * values: titles, hints, check boxes, lookup names, backgrounds and rule-based setters, each kept
 * in a hash keyed by the upper-cased field name. The overridden data, headerData, flags and
 * setData consult these hashes first and fall back to DatasetModel for everything else. A lookup
 * column caches its list's key-to-name pairs, and signals from the watched list mark that cache
 * stale so it is rebuilt on the next display request. showIn replaces the model a grid shows: it
 * builds the new model, runs the caller's setup, hands the model to the grid and only then deletes
 * the old one.
 */
#include "reference/sections/ui/SectionGridModel.h"

#include "shell/ui/grid/GridCellText.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/FieldValue.h"
#include "store/dataset/RecordSet.h"

SectionGridModel::SectionGridModel(RecordSet* records, QObject* parent) : DatasetModel(records, parent)
{
    // Plain cells get their display text from GridCellText, which formats the value according to
    // the field's definition.
    displayText = [](const FieldDef& field, const QVariant& value) { return GridCellText::display(field, value); };
}

void SectionGridModel::showIn(TallicorGrid* grid, SectionGridModel*& model, RecordSet* records,
                              const QStringList& columns, QObject* parent, const std::function<void()>& configure)
{
    // The old model is deleted only after the grid has the new one, so the grid never points at a
    // deleted model; configure runs while the caller's reference already points to the new model,
    // so it can set it up through that reference.
    SectionGridModel* old = model;
    model = new SectionGridModel(records, parent);
    model->setColumns(columns);
    configure();
    grid->setModel(model);
    delete old;
}

void SectionGridModel::setTitle(const QString& field, const QString& title)
{
    // Upper-casing lets callers name a field in any case; the header repaints only when the field
    // is one of the shown columns.
    titles_.insert(field.toUpper(), title);
    const int column = columnOf(field);
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

QString SectionGridModel::title(const QString& field) const
{
    return titles_.value(field.toUpper());
}

void SectionGridModel::setHint(const QString& field, const QString& hint)
{
    hints_.insert(field.toUpper(), hint);
}

void SectionGridModel::setCheckColumn(const QString& field)
{
    checks_.insert(field.toUpper(), true);
}

bool SectionGridModel::isCheckColumn(const QString& field) const
{
    return checks_.contains(field.toUpper());
}

void SectionGridModel::setLookup(const QString& field, RecordSet* list, const QString& keyField,
                                 const QString& textField)
{
    Lookup lookup;
    lookup.list = list;
    lookup.keyField = keyField;
    lookup.textField = textField;
    lookups_.insert(field.toUpper(), lookup);
    watch(list);
}

void SectionGridModel::watch(RecordSet* list)
{
    // Each list is connected once, however many lookup columns use it; a null list is ignored.
    if (!list || watched_.contains(list))
        return;
    watched_.insert(list);
    // Any change to the list marks every lookup on it stale and repaints the display text of all
    // cells, and the names are rebuilt lazily in lookupText; the size check avoids building
    // invalid indexes on an empty model.
    const auto invalidate = [this, list] {
        for (Lookup& lookup : lookups_) {
            if (lookup.list == list)
                lookup.stale = true;
        }
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
    };
    connect(list, &RecordSet::reset, this, invalidate);
    connect(list, &RecordSet::rowChanged, this, invalidate);
    connect(list, &RecordSet::rowInserted, this, invalidate);
    connect(list, &RecordSet::rowRemoved, this, invalidate);
}

QString SectionGridModel::keyText(const QVariant& key)
{
    // Normalises keys so the cell's value and the list's key compare as text: a double 3.0 becomes
    // "3", 2.5 becomes "2.5" through toString, and a null key becomes empty.
    if (FieldValue::isNull(key))
        return QString();
    if (key.metaType().id() == QMetaType::Double) {
        const double number = key.toDouble();
        if (number == static_cast<double>(static_cast<qlonglong>(number)))
            return QString::number(static_cast<qlonglong>(number));
    }
    return key.toString().trimmed();
}

QString SectionGridModel::lookupText(const QString& field, const QVariant& key) const
{
    const auto it = lookups_.constFind(field.toUpper());
    // No name for a field without a lookup, or when the list object has been destroyed and the
    // QPointer has gone null.
    if (it == lookups_.constEnd() || !it->list)
        return QString();
    const Lookup& lookup = *it;
    // names and stale are mutable so this const method can refill the cache; with duplicate keys
    // the later row wins, and when either field is missing the cache stays empty.
    if (lookup.stale) {
        lookup.names.clear();
        RecordSet* list = lookup.list.data();
        const int keyColumn = list->fieldIndex(lookup.keyField);
        const int textColumn = list->fieldIndex(lookup.textField);
        if (list->isActive() && keyColumn >= 0 && textColumn >= 0) {
            for (int row = 0; row < list->rowCount(); ++row)
                lookup.names.insert(keyText(list->valueAt(row, keyColumn)), list->valueAt(row, textColumn).toString());
        }
        // While the list is closed the lookup stays stale, so the next call tries again once the
        // list opens.
        lookup.stale = !list->isActive();
    }
    return lookup.names.value(keyText(key));
}

void SectionGridModel::setBackground(const QString& field, const QColor& color)
{
    backgrounds_.insert(field.toUpper(), color);
}

void SectionGridModel::setSetter(const QString& field, Setter setter)
{
    setters_.insert(field.toUpper(), std::move(setter));
}

QString SectionGridModel::drawnTitle(const QString& title)
{
    // "Amount|planned" becomes "Amount" over "planned" on two lines.
    QString drawn = title;
    return drawn.replace(QLatin1Char('|'), QLatin1Char('\n'));
}

QVariant SectionGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QString field = fieldAt(index.column());
    if (isCheckColumn(field)) {
        // A check column stores 1 for checked; its display text is emptied so only the box shows,
        // while other roles fall through.
        if (role == Qt::CheckStateRole)
            return DatasetModel::data(index, Qt::EditRole).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return QString();
    }
    if (lookups_.contains(field)) {
        if (role == Qt::DisplayRole)
            return lookupText(field, DatasetModel::data(index, Qt::EditRole));
        if (role == Qt::TextAlignmentRole) // a name, even where the key is a number
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // Row colours win over the column background; an invalid row colour falls through, and the
        // foreground comes only from the row colours.
        if (rowColors_) {
            const RowColors colors = rowColors_(index.row());
            const QColor& color = role == Qt::BackgroundRole ? colors.background : colors.text;
            if (color.isValid())
                return color;
        }
        const auto it = backgrounds_.constFind(field);
        if (role == Qt::BackgroundRole && it != backgrounds_.constEnd())
            return *it;
    }
    return DatasetModel::data(index, role);
}

QVariant SectionGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const QString field = fieldAt(section);
        if (role == Qt::DisplayRole && titles_.contains(field))
            return drawnTitle(titles_.value(field));
        // The tooltip is the hint, or else the title on one line: "Amount|planned" gives "Amount
        // planned".
        if (role == Qt::ToolTipRole) {
            if (hints_.contains(field))
                return hints_.value(field);
            if (titles_.contains(field))
                return drawnTitle(titles_.value(field)).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
    }
    return DatasetModel::headerData(section, orientation, role);
}

Qt::ItemFlags SectionGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = DatasetModel::flags(index);
    // A read-only check column ends up neither editable nor checkable.
    if (index.isValid() && isCheckColumn(fieldAt(index.column()))) {
        // A check box is toggled, never typed into.
        const bool writable = result.testFlag(Qt::ItemIsEditable);
        result &= ~Qt::ItemIsEditable;
        if (writable)
            result |= Qt::ItemIsUserCheckable;
    }
    return result;
}

bool SectionGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const QString field = fieldAt(index.column());
    if (role == Qt::CheckStateRole && isCheckColumn(field)) {
        // The check box is stored as 1 or 0 through the edit role, so it follows the same path as
        // a typed value.
        const bool checked = value.toInt() == Qt::Checked;
        return DatasetModel::setData(index, checked ? 1 : 0, Qt::EditRole);
    }
    if (role == Qt::EditRole) {
        const auto it = setters_.constFind(field);
        // A setter registered as an empty function leaves the field to a plain assignment.
        if (it != setters_.constEnd() && *it)
            return setThroughRule(index, *it, value);
    }
    return DatasetModel::setData(index, value, role);
}

bool SectionGridModel::setThroughRule(const QModelIndex& index, const Setter& setter, const QVariant& value)
{
    RecordSet* records = recordSet();
    // Rows beyond the record set and cells that flags reports as not editable are refused before
    // any move or edit.
    if (!records || index.row() >= records->rowCount() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        // The rule works on the record set's current row, so the edited row must become current;
        // the second check returns false when the move did not take.
        if (records->currentRow() != index.row())
            records->moveTo(index.row());
        if (records->currentRow() != index.row())
            return false;
        // Returning true leaves the row in edit; the rule's changes are not posted here.
        if (!records->isEditing())
            records->edit();
        setter(*records, value);
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (...) {
        if (errorHandler)
            errorHandler(std::current_exception());
        return false;
    }
}
