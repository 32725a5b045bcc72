/*
 * Presents a RecordSet as a flat Qt table model. Each model column maps through fieldIndexes_ to a
 * field of the record set: either the visible fields in order, or the names given to setColumns.
 * The model keeps its own rowCount_ and changes it only between the begin and end calls driven by
 * the record set's signals. Reads return the stored value for editing and formatted text for
 * display. setData moves the record set to the row, starts an edit and stores the converted value,
 * turning any failure into false.
 */
#include "store/dataset/DatasetModel.h"

#include "shell/DateEntry.h"
#include "store/dataset/FieldValue.h"

#include <QDateTime>
#include <QLocale>
#include <QtDebug>

// records may be null; the model then has no rows and no columns.
DatasetModel::DatasetModel(RecordSet* records, QObject* parent) : QAbstractTableModel(parent), records_(records)
{
    rebuildColumns();
    rowCount_ = records_ ? records_->rowCount() : 0;
    connectRecordSet();
}

void DatasetModel::connectRecordSet()
{
    if (!records_)
        return;
    RecordSet* records = records_.data();
    // Each record-set signal pair brackets one change: the about-to signal opens begin*, and the
    // done signal adjusts rowCount_ and closes end*.
    connect(records, &RecordSet::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(records, &RecordSet::rowInserted, this, [this](int) {
        ++rowCount_;
        endInsertRows();
    });
    connect(records, &RecordSet::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(records, &RecordSet::rowRemoved, this, [this](int) {
        --rowCount_;
        endRemoveRows();
    });
    connect(records, &RecordSet::rowsAboutToBePrepended, this,
            [this](int count) { beginInsertRows(QModelIndex(), 0, count - 1); });
    connect(records, &RecordSet::rowsPrepended, this, [this](int count) {
        rowCount_ += count;
        endInsertRows();
    });
    connect(records, &RecordSet::rowChanged, this, [this](int row) {
        // A row outside the model's count, or a model with no columns, emits nothing, since no
        // valid index exists for it.
        if (row >= 0 && row < rowCount_ && !fieldIndexes_.empty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // A reset, or the destruction of the record set, rebuilds the columns and rereads the row
    // count inside one model reset.
    connect(records, &RecordSet::reset, this, &DatasetModel::resetFromRecordSet);
    connect(records, &QObject::destroyed, this, &DatasetModel::resetFromRecordSet);
}

void DatasetModel::resetFromRecordSet()
{
    beginResetModel();
    rebuildColumns();
    rowCount_ = records_ ? records_->rowCount() : 0;
    endResetModel();
}

// --- columns ----------------------------------------------------------------------------------

void DatasetModel::setColumns(const QStringList& fields)
{
    beginResetModel();
    columns_ = fields;
    rebuildColumns();
    endResetModel();
}

void DatasetModel::rebuildColumns()
{
    fieldIndexes_.clear();
    if (!records_)
        return;
    const std::vector<FieldDef>& fields = records_->fields();
    // With no names given, every visible field is shown in field order. For example, fields A
    // (visible), B (hidden) and C (visible) give model columns 0 -> 0 and 1 -> 2.
    if (columns_.isEmpty()) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].visible)
                fieldIndexes_.push_back(static_cast<int>(i));
        }
        return;
    }
    // Given names keep their given order, so the model's column order can differ from the
    // select's.
    for (const QString& name : columns_) {
        const int i = records_->fieldIndex(name);
        if (i >= 0) // a column the select does not have (yet) is left out until it has
            fieldIndexes_.push_back(i);
    }
}

QStringList DatasetModel::columns() const
{
    // Only the columns actually shown are listed, which can be fewer than those given to
    // setColumns.
    QStringList names;
    for (int column = 0; column < columnCount(); ++column)
        names << fieldAt(column);
    return names;
}

QString DatasetModel::fieldAt(int column) const
{
    const FieldDef* def = fieldOf(column);
    return def ? def->name : QString();
}

int DatasetModel::columnOf(const QString& field) const
{
    if (!records_)
        return -1;
    // Returns -1 when the field is unknown or not among the shown columns.
    const int wanted = records_->fieldIndex(field);
    for (size_t c = 0; c < fieldIndexes_.size(); ++c) {
        if (wanted >= 0 && fieldIndexes_[c] == wanted)
            return static_cast<int>(c);
    }
    return -1;
}

const FieldDef* DatasetModel::fieldOf(int column) const
{
    if (!records_ || column < 0 || column >= static_cast<int>(fieldIndexes_.size()))
        return nullptr;
    const int index = fieldIndexes_[static_cast<size_t>(column)];
    const std::vector<FieldDef>& fields = records_->fields();
    // Also guards against an entry that points past a field list that has since shrunk.
    return index < static_cast<int>(fields.size()) ? &fields[static_cast<size_t>(index)] : nullptr;
}

// --- reading ----------------------------------------------------------------------------------

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : rowCount_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(fieldIndexes_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    // An invalid index is a normal question (the root); a foreign or stale one is a fault.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const FieldDef* def = fieldOf(index.column());
    // A row past the record set's own count gives nothing, since rowCount_ can briefly differ from
    // it during change signals.
    if (!def || index.row() >= records_->rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = records_->valueAt(index.row(), fieldIndexes_[static_cast<size_t>(index.column())]);
        // A displayText hook, when one is set, replaces plainText for every column.
        return displayText ? displayText(*def, value) : plainText(*def, value);
    }
    case Qt::EditRole:
        return records_->valueAt(index.row(), fieldIndexes_[static_cast<size_t>(index.column())]);
    case Qt::TextAlignmentRole:
        // Numeric fields are right-aligned; every other type is left to the view's default.
        if (FieldValue::isNumeric(def->type))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant();
    default:
        return QVariant();
    }
}

QString DatasetModel::plainText(const FieldDef&, const QVariant& value)
{
    if (FieldValue::isNull(value))
        return QString();
    QLocale locale;
    // Group separators are left out, so 12345 shows as 12345. Doubles use the shortest form with
    // the locale's decimal point, so 2.50 shows as 2.5.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        // Dates and times are shown in ISO form whatever the locale.
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(Qt::ISODate);
    case QMetaType::Double:
    case QMetaType::Float:
        return locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::LongLong:
        return locale.toString(value.toLongLong());
    default:
        return value.toString();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section < rowCount_ ? QVariant(section + 1) : QVariant();
    const FieldDef* def = fieldOf(section);
    if (!def)
        return QVariant();
    // The field's name is shown when it has no display label.
    return def->displayLabel.isEmpty() ? def->name : def->displayLabel;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const FieldDef* def = fieldOf(index.column());
    // A cell is editable only for a writable field of an active record set.
    if (def && !def->readOnly && records_->isActive())
        result |= Qt::ItemIsEditable;
    return result;
}

// --- editing ----------------------------------------------------------------------------------

QVariant DatasetModel::fromEditor(const FieldDef& field, const QVariant& value)
{
    // Non-text values from editors (numbers, dates) pass unchanged; only text is parsed, by field
    // type, in the current locale.
    if (value.metaType().id() != QMetaType::QString)
        return value;
    const QString text = value.toString().trimmed();
    const QLocale locale;
    bool ok = false;
    switch (field.type) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qlonglong number = locale.toLongLong(text, &ok);
        return ok ? QVariant(number) : value; // else read in the C locale, or refused clearly
    }
    case QMetaType::Double: {
        // For example, in a locale with a decimal comma, "1,5" becomes 1.5.
        const double number = locale.toDouble(text, &ok);
        return ok ? QVariant(number) : value;
    }
    case QMetaType::QDate: {
        const std::optional<QDate> date = DateEntry::parse(text, locale);
        return date ? QVariant(*date) : value;
    }
    default:
        return value;
    }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !records_ || !index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const FieldDef* def = fieldOf(index.column());
    if (!def || def->readOnly || index.row() >= records_->rowCount())
        return false;
    const FieldDef field = *def; // moving may re-read the field list
    try {
        // Leaving another row posts it, as the grids the program's users know do.
        if (records_->currentRow() != index.row())
            records_->moveTo(index.row());
        if (records_->currentRow() != index.row())
            return false;
        // edit() is called only when no edit is running, so several cells of one row share one
        // edit.
        if (!records_->isEditing())
            records_->edit();
        records_->setValue(field.name, fromEditor(field, value));
        return true;
    } catch (const SilentAbort&) {
        return false; // abandoned on purpose; whoever abandoned it has told the user
    } catch (...) {
        // An installed errorHandler receives the exception itself; without one, the message is
        // only logged. Either way false tells the view that the value was not stored.
        if (errorHandler) {
            errorHandler(std::current_exception());
        } else {
            try {
                throw;
            } catch (const std::exception& e) {
                qWarning("%s: %s", qPrintable(records_->objectName()), e.what());
            } catch (...) {
                qWarning("%s: the edit failed", qPrintable(records_->objectName()));
            }
        }
        return false;
    }
}
