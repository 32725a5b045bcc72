/*
 * Three Qt table models show a StatementImport run in the frame's grids and send the user's edits
 * back through callbacks. The source model has one row per statement line: column 0 is the tick
 * and the other columns are the line's fields. The target model lists the run's recent stored
 * transactions first, read-only, then one row per proposal. The mapping model pairs each statement
 * column name with its role code. Each model keeps a plain pointer to the run. setImport resets
 * the view, and refresh repaints every cell after the run has changed underneath the model.
 */
#include "StatementModels.h"

#include "shell/ui/grid/TallicorGrid.h"
#include "transactions/import/ColumnRoles.h"
#include "shell/Settings.h"
#include "transactions/import/StatementImport.h"

#include <QColor>
#include <QLocale>
#include <iterator>

namespace {

const QColor FlaggedBackground(255, 228, 225);
const QColor HiddenForeground(128, 128, 128);

QString amountText(qint64 cents)
{
    // The sign is dropped because the Increase or Decrease column already tells the direction. For
    // example, -12345 cents gives "123.45" in a locale that uses a dot, by way of a double divided
    // by 100.
    return QLocale().toString(static_cast<double>(cents < 0 ? -cents : cents) / 100.0, 'f', 2);
}

} // namespace

// --- source ---------------------------------------------------------------------------------

StatementSourceModel::StatementSourceModel(QObject* parent) : QAbstractTableModel(parent) {}

void StatementSourceModel::setImport(StatementImport* run)
{
    // The reset is needed because a new run can have a different number of lines and columns. The
    // highlight goes back to 0 (none) because its old column may no longer exist.
    beginResetModel();
    run_ = run;
    highlighted_ = 0;
    endResetModel();
}

void StatementSourceModel::refresh()
{
    // The guard is needed because index(rowCount() - 1, …) would be invalid when there are no
    // lines.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int StatementSourceModel::rowCount(const QModelIndex& parent) const
{
    // data() reads proposals()[row] with the same row as lines[row], so the run is expected to
    // hold one proposal per line, in the same order.
    return parent.isValid() || !run_ ? 0 : static_cast<int>(run_->statement().lines.size());
}

int StatementSourceModel::columnCount(const QModelIndex& parent) const
{
    // The extra column is the leading tick column, so statement column n appears as model column
    // n.
    return parent.isValid() || !run_ ? 0 : run_->statement().columnCount() + 1;
}

QVariant StatementSourceModel::data(const QModelIndex& index, int role) const
{
    if (!run_ || !index.isValid())
        return {};
    const StatementLine& line = run_->statement().lines[index.row()];
    const ImportProposal& p = run_->proposals()[index.row()];
    if (index.column() == 0) {
        // The tick column carries only the check state and the reason tooltip; it has no text.
        if (role == Qt::CheckStateRole)
            return p.importable() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::ToolTipRole)
            return p.reasonText();
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return line.fields.value(index.column() - 1);
    // The mapped-column highlight is tested before the flagged colour, so it wins on flagged
    // lines.
    if (role == Qt::BackgroundRole && index.column() == highlighted_)
        return highlightColor();
    if (role == Qt::BackgroundRole && p.reason == ImportProposal::Reason::Flagged)
        return FlaggedBackground;
    if (role == Qt::ToolTipRole)
        return p.reasonText();
    return {};
}

QColor StatementSourceModel::highlightColor()
{
    return QColor(166, 202, 240); // sky blue
}

void StatementSourceModel::setHighlightedColumn(int statementColumn)
{
    // Anything outside 1..columnCount()-1, or a call with no run, becomes 0, meaning no highlight.
    // For example, a 5-column statement has columnCount() 6, so 6 clears the highlight.
    const int column = run_ && statementColumn > 0 && statementColumn < columnCount() ? statementColumn : 0;
    if (column == highlighted_)
        return;
    const int previous = highlighted_;
    highlighted_ = column;
    // Both the old and the new column are repainted so the old one loses its colour. Column 0 is
    // skipped because it is never painted.
    for (int changed : {previous, column})
        if (changed > 0 && rowCount() > 0)
            emit dataChanged(index(0, changed), index(rowCount() - 1, changed), {Qt::BackgroundRole});
}

QVariant StatementSourceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // the names the source grid's saved layout ("GridStatement_ACID_" + account) keys its
    // columns by: the statement's column numbers, which the layout is kept for
    if (orientation == Qt::Horizontal && role == TallicorGrid::FieldNameRole)
        return section == 0 ? QStringLiteral("TRST") : QStringLiteral("COLUMN_%1").arg(section);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !run_)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Statement column names are shifted by one to make room for the "Import" column.
    return section == 0 ? QStringLiteral("Import") : run_->statement().columnNames.value(section - 1);
}

Qt::ItemFlags StatementSourceModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Flagged lines get no checkbox at all, so they cannot be ticked for import.
    if (index.column() == 0 && run_ && run_->proposals()[index.row()].reason != ImportProposal::Reason::Flagged)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool StatementSourceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!run_ || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    const int lineId = run_->proposals()[index.row()].lineId;
    const bool ticked = value.toInt() == Qt::Checked;
    // The run can refuse the tick. In that case nothing is repainted and the caller is not told.
    if (!run_->setTicked(lineId, ticked))
        return false;
    // The whole row is repainted because the row's tooltips come from the proposal's reason text.
    emit dataChanged(index, index.siblingAtColumn(columnCount() - 1));
    if (onTick)
        onTick(lineId, ticked);
    return true;
}

// --- target ---------------------------------------------------------------------------------

namespace {

// Colours in the settings are Windows values: blue, green, red from the high byte down.
QColor settingsColor(int bgr)
{
    // For example, 0x00FF0000 gives QColor(0, 0, 255): blue in the high byte, red in the low one.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QString named(const QHash<int, QString>& names, int id, const QString& newName = {})
{
    // A proposed new category shows its typed name with " (new)". Id 0 shows empty, and an id
    // missing from the list shows as its number.
    if (!newName.isEmpty())
        return newName + QStringLiteral(" (new)");
    return id == 0 ? QString() : names.value(id, QString::number(id));
}

// A typed name's number in a list, ignoring case; 0 when the list has none.
int keyOfName(const QHash<int, QString>& names, const QString& name)
{
    // If two entries match, the one returned depends on QHash iteration order.
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it.value().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return 0;
}

} // namespace

StatementTargetModel::StatementTargetModel(QObject* parent) : QAbstractTableModel(parent) {}

void StatementTargetModel::setImport(StatementImport* run)
{
    beginResetModel();
    run_ = run;
    endResetModel();
}

void StatementTargetModel::setNames(QHash<int, QString> types, QHash<int, QString> budget, QHash<int, QString> places,
                                    QHash<int, QString> purposes)
{
    types_ = std::move(types);
    budget_ = std::move(budget);
    places_ = std::move(places);
    purposes_ = std::move(purposes);
}

const QHash<int, QString>& StatementTargetModel::names(Column column) const
{
    switch (column) {
    case Type: return types_;
    case Budget: return budget_;
    case Place: return places_;
    default: return purposes_;
    }
}

int StatementTargetModel::storedCount() const
{
    // Stored transactions come before the proposals, so every proposal row is offset by this
    // count.
    return run_ ? static_cast<int>(run_->recent().size()) : 0;
}

QString StatementTargetModel::dateEditFormat()
{
    // A two-digit year is widened so that edited dates keep the full year. For example, "dd/MM/yy"
    // becomes "dd/MM/yyyy". A format that already has "yyyy" is left alone.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

void StatementTargetModel::refresh()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int StatementTargetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !run_ ? 0 : storedCount() + static_cast<int>(run_->proposals().size());
}

int StatementTargetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StatementTargetModel::data(const QModelIndex& index, int role) const
{
    if (!run_ || !index.isValid())
        return {};
    if (index.row() < storedCount()) {
        const StoredTransaction& row = run_->recent()[index.row()];
        if (role == Qt::BackgroundRole) {
            const Settings& settings = Settings::instance();
            // A stored row marked as highlighted takes the settings' totals colour; the others
            // take the plain background.
            return settingsColor(row.highlighted ? settings.gridTotalsColor : settings.backgroundColor);
        }
        // The user-mapping cell on a stored row reports a state but, going by flags(), is never
        // checkable.
        if (role == Qt::CheckStateRole && index.column() == UserMapping)
            return Qt::Unchecked;
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        switch (index.column()) {
        case Date: return QLocale().toString(row.date, QLocale::ShortFormat);
        case Type: return named(types_, row.type);
        case Budget: return named(budget_, row.category1);
        case Place: return named(places_, row.category2);
        case Purpose: return named(purposes_, row.category3);
        case Comment: return row.comment;
        case Increase: return row.cents > 0 ? amountText(row.cents) : QString();
        case Decrease: return row.cents < 0 ? amountText(row.cents) : QString();
        case Note: return QStringLiteral("stored");
        default: return {};
        }
    }
    // For example, with 3 stored rows, row 5 is proposals()[2].
    const ImportProposal& p = run_->proposals()[index.row() - storedCount()];
    if (role == Qt::CheckStateRole && index.column() == UserMapping)
        return p.useSmart ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ForegroundRole && !p.importable())
        return HiddenForeground;
    // proposals stand out in white from the stored rows in the grids' background colour
    if (role == Qt::BackgroundRole)
        return p.reason == ImportProposal::Reason::Flagged ? FlaggedBackground : QColor(Qt::white);
    // Editors receive ids for the type and the categories, and the date in the four-digit-year
    // edit format rather than the display format.
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case Date: return p.date.isValid() ? QLocale().toString(p.date, dateEditFormat()) : QString();
        case Type: return p.type;
        case Budget: return p.category1;
        case Place: return p.category2;
        case Purpose: return p.category3;
        case Comment: return p.comment;
        default: break;
        }
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case Date: return p.date.isValid() ? QLocale().toString(p.date, QLocale::ShortFormat) : QString();
    // Unlike the categories, a type is never shown as new; an unknown type shows its number.
    case Type: return types_.value(p.type, QString::number(p.type));
    case Budget: return named(budget_, p.category1, p.newCategory1);
    case Place: return named(places_, p.category2, p.newCategory2);
    case Purpose: return named(purposes_, p.category3, p.newCategory3);
    case Comment: return p.comment;
    case Increase: return p.cents > 0 ? amountText(p.cents) : QString();
    // A zero amount falls under Decrease as "0.00". A flagged proposal shows no Decrease value,
    // but a positive flagged amount still shows under Increase.
    case Decrease: return p.cents <= 0 && p.reason != ImportProposal::Reason::Flagged ? amountText(p.cents) : QString();
    case Note: return p.reasonText();
    default: return {};
    }
}

QVariant StatementTargetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // the names the grid's saved layout ("GridImportTrans") keys its columns by
    if (orientation == Qt::Horizontal && role == TallicorGrid::FieldNameRole) {
        // The order follows the column enum, from UserMapping to Note. A section outside the list
        // gets an empty name.
        static const char* const fields[] = {"SSUSERMAP", "TRDATE", "TRTYPE", "TRCAT1", "TRCAT2",
                                             "TRCAT3",    "TRRMK",  "TRDEBAA", "TRCREAA", "TRNOTE"};
        return section >= 0 && section < int(std::size(fields)) ? QString::fromLatin1(fields[section]) : QString();
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case UserMapping: return QStringLiteral("User Mapping");
    case Date: return QStringLiteral("Date");
    case Type: return QStringLiteral("Type");
    case Budget: return QStringLiteral("Budget");
    case Place: return QStringLiteral("Place");
    case Purpose: return QStringLiteral("Purpose");
    case Comment: return QStringLiteral("Comment");
    // The amount headers carry the account name once one is set.
    case Increase: return accountName_.isEmpty() ? QStringLiteral("+") : accountName_ + QStringLiteral(" +");
    case Decrease: return accountName_.isEmpty() ? QStringLiteral("-") : accountName_ + QStringLiteral(" -");
    case Note: return QStringLiteral("Note");
    default: return {};
    }
}

Qt::ItemFlags StatementTargetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // stored rows are the register's: never changed here
    if (!run_ || !index.isValid() || index.row() < storedCount())
        return f;
    // A proposal's user-mapping box can be ticked even when the line is flagged; only the edits
    // below are barred for flagged lines.
    if (index.column() == UserMapping)
        f |= Qt::ItemIsUserCheckable;
    if (run_->proposals()[index.row() - storedCount()].reason != ImportProposal::Reason::Flagged
        && (index.column() == Date || index.column() == Type || index.column() == Budget || index.column() == Place
            || index.column() == Purpose || index.column() == Comment))
        f |= Qt::ItemIsEditable;
    return f;
}

bool StatementTargetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!run_ || !index.isValid() || index.row() < storedCount())
        return false;
    ImportProposal& p = run_->proposals()[index.row() - storedCount()];
    if (index.column() == UserMapping && role == Qt::CheckStateRole) {
        // The flag is set directly on the proposal without going through the run, and only this
        // cell is repainted.
        p.useSmart = value.toInt() == Qt::Checked;
        emit dataChanged(index, index);
        return true;
    }
    if (role != Qt::EditRole || p.reason == ImportProposal::Reason::Flagged)
        return false;
    if (index.column() == Date) {
        const QString text = value.toString().trimmed();
        // A QDate value is used as it is. Text is parsed first with the edit format and then as
        // ISO. If both fail, or the run rejects the date, onRefused gets a message and the edit is
        // dropped.
        QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : QLocale().toDate(text, dateEditFormat());
        if (!date.isValid())
            date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid() || !run_->setDate(p.lineId, date)) {
            if (onRefused)
                onRefused(text + QStringLiteral(" is not a valid date."));
            return false;
        }
        // The whole row is repainted after a date change.
        emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
        return true;
    }
    // The edit does not change the proposal here. The current values are copied, one of them is
    // replaced, and the full set goes to onCorrect.
    int type = p.type, c1 = p.category1, c2 = p.category2, c3 = p.category3;
    QString comment = p.comment;
    // A place or purpose arrives as its number from the list, or as the text the user typed;
    // -1 when a typed name could not be created.
    auto category = [&](const QString& titleType, const QHash<int, QString>& names) -> int {
        // A non-string value is taken as an id already chosen from the list.
        if (value.typeId() != QMetaType::QString)
            return value.toInt();
        const QString name = value.toString().trimmed();
        if (name.isEmpty())
            return 0;
        if (const int known = keyOfName(names, name))
            return known;
        // A name that is not in the list is created through onNewName. When onNewName is unset or
        // returns 0 or less, the result is -1 and the edit is refused.
        const int created = onNewName ? onNewName(titleType, name) : 0;
        return created > 0 ? created : -1;
    };
    switch (index.column()) {
    case Type: type = value.toInt(); break;
    case Budget: c1 = value.toInt(); break;
    case Place:
        // "C2" and "C3" are the title types passed to onNewName for places and purposes.
        if ((c2 = category(QStringLiteral("C2"), places_)) < 0)
            return false;
        break;
    case Purpose:
        if ((c3 = category(QStringLiteral("C3"), purposes_)) < 0)
            return false;
        break;
    case Comment: comment = value.toString(); break;
    default: return false;
    }
    // With no onCorrect set, the edit is accepted but nothing changes.
    if (onCorrect)
        onCorrect(p.lineId, type, c1, c2, c3, comment);
    // Every row is repainted rather than the edited cell alone.
    refresh();
    return true;
}

// --- mapping --------------------------------------------------------------------------------

StatementMappingModel::StatementMappingModel(QObject* parent) : QAbstractTableModel(parent) {}

void StatementMappingModel::setRows(const QStringList& sourceNames, const std::vector<int>& codes)
{
    beginResetModel();
    names_ = sourceNames;
    codes_ = codes;
    // The codes list is padded with DontImport, or cut, so that it matches the number of names and
    // data() can index it by row.
    codes_.resize(names_.size(), ColumnRoles::DontImport);
    endResetModel();
}

int StatementMappingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

int StatementMappingModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant StatementMappingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The source-name column is display-only.
    if (index.column() == 0)
        return role == Qt::DisplayRole ? QVariant(names_.value(index.row())) : QVariant();
    // The editor gets the role code; the grid shows its caption.
    if (role == Qt::EditRole)
        return codes_[index.row()];
    if (role == Qt::DisplayRole)
        return ColumnRoles::caption(codes_[index.row()]);
    return {};
}

QVariant StatementMappingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == TallicorGrid::FieldNameRole)
        return section == 0 ? QStringLiteral("CMCOLUMN") : QStringLiteral("CMMAPPING");
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? QStringLiteral("Source Column") : QStringLiteral("Target Column");
}

Qt::ItemFlags StatementMappingModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 1)
        f |= Qt::ItemIsEditable;
    return f;
}

bool StatementMappingModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 1 || role != Qt::EditRole)
        return false;
    const int code = value.toInt();
    // An unchanged code returns false so that onChange is not called for a no-op.
    if (codes_[index.row()] == code)
        return false;
    codes_[index.row()] = code;
    emit dataChanged(index, index);
    if (onChange)
        onChange(index.row() + 1, code);
    return true;
}
