/*
 * Turns a loaded SavingsDashboard into a flat table model: reload builds a list of DisplayRow
 * entries, and data, headerData and isLink look each row up by its kind. Category lines read their
 * cells straight from the dashboard's table, footers from its class sums and summary rows from its
 * summary list, while Settings supplies the colours and number formats. The frame calls
 * setHighlightedColumn and reload after each rebuild.
 */
#include "dashboards/ui/SavingsModel.h"

#include "shell/NumberFormats.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/dataset/MemTable.h"

#include <QColor>
#include <QFont>

namespace {

// Settings colours hold red in the low byte and blue in the high one: 0x0000FF gives pure red,
// 0xFF0000 pure blue.
QColor fromBgr(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// An empty optional becomes an invalid QVariant, which data passes through as an empty cell.
QVariant opt(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// The table's field of a grid column: DMP01..DMP12, DMP14 the average, DMP13 the total.
int fieldOf(int column)
{
    // Example: grid column 1 maps to FirstValue and column 12 to FirstValue + 11.
    if (column == SavingsModel::ColAverage)
        return SavingsDashboard::Average;
    if (column == SavingsModel::ColTotal)
        return SavingsDashboard::Total;
    return SavingsDashboard::FirstValue + column - SavingsModel::ColFirstValue;
}

} // namespace

SavingsModel::SavingsModel(SavingsDashboard& dashboard, QObject* parent)
    : QAbstractTableModel(parent), dashboard_(dashboard)
{
    reload();
}

void SavingsModel::reload()
{
    // Classes follow the order of SavingsDashboard::classes(); one with no rows gets no heading or
    // footer. Summary rows come last, tagged with class code "9" and their position in
    // summaryRows. An unloaded dashboard yields no rows.
    beginResetModel();
    rows_.clear();
    if (dashboard_.isLoaded()) {
        for (const QString& code : SavingsDashboard::classes()) {
            const QList<int> lines = dashboard_.rowsOfClass(code);
            if (lines.isEmpty())
                continue;
            rows_.append(DisplayRow{RowKind::Heading, code, -1});
            for (int line : lines)
                rows_.append(DisplayRow{RowKind::Line, code, line});
            rows_.append(DisplayRow{RowKind::Footer, code, -1});
        }
        for (int i = 0; i < static_cast<int>(dashboard_.summaryRows().size()); ++i)
            rows_.append(DisplayRow{RowKind::Summary, QStringLiteral("9"), i});
    }
    endResetModel();
}

int SavingsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SavingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SavingsModel::value(const DisplayRow& r, int column) const
{
    switch (r.kind) {
    case RowKind::Heading:
        return column == ColName ? QVariant(SavingsDashboard::groupHeading(r.classCode)) : QVariant();
    // Line cells come from the table row held in index: DMDSC60 for the name, fieldOf's field for
    // the others.
    case RowKind::Line: {
        if (column == ColName)
            return dashboard_.table()->valueAt(r.index, SavingsDashboard::DMDSC60);
        return dashboard_.table()->valueAt(r.index, fieldOf(column));
    }
    case RowKind::Footer: {
        if (column == ColName)
            return SavingsDashboard::groupFooter(r.classCode);
        // The sums are indexed by the field's offset from FirstValue; a zero sum shows as an empty
        // cell rather than 0.
        const auto sums = dashboard_.classSums(r.classCode);
        const double sum = sums[fieldOf(column) - SavingsDashboard::FirstValue];
        return sum == 0 ? QVariant() : QVariant(sum);
    }
    case RowKind::Summary: {
        const SavingsDashboard::SummaryRow& s = dashboard_.summaryRows()[r.index];
        if (column == ColName)
            return s.label;
        if (column == ColAverage)
            return opt(s.average);
        if (column == ColTotal)
            return opt(s.total);
        // Columns 1..12 index values 0..11.
        return opt(s.values[column - ColFirstValue]);
    }
    }
    return {};
}

bool SavingsModel::isLink(const QModelIndex& index) const
{
    // Only columns 1..12 can link, never the name, Average or Total, and only on category lines
    // for which drillAt finds a drill.
    if (!index.isValid() || index.column() < ColFirstValue || index.column() >= ColAverage)
        return false;
    const DisplayRow& r = rows_[index.row()];
    return r.kind == RowKind::Line && dashboard_.drillAt(r.index, index.column()).has_value();
}

QVariant SavingsModel::background(const DisplayRow& r, int c) const
{
    const Settings& settings = Settings::instance();
    // The highlight wins over every other colour but applies only to the twelve value columns;
    // highlighted_ 0 matches none of them.
    if (c != ColName && c == highlighted_ && c >= ColFirstValue && c < ColAverage)
        return QColor(0x87, 0xCE, 0xEB); // sky blue: the month under way
    // Heading and footer colours follow the class: "1" takes the totals colour, "2" the expenses
    // colour, any other the savings colour.
    if (r.kind == RowKind::Heading || r.kind == RowKind::Footer) {
        if (r.classCode == QLatin1String("1"))
            return fromBgr(settings.gridTotalsColor);
        if (r.classCode == QLatin1String("2"))
            return fromBgr(settings.expensesColor);
        return fromBgr(settings.savingsColor);
    }
    if (r.kind == RowKind::Summary)
        return fromBgr(settings.gridTotalsColor);
    // Demo mode paints category lines white, their Average and Total included; otherwise those two
    // columns take the totals colour and the name column keeps the view's default.
    if (ProcessState::instance().demoMode)
        return QColor(Qt::white);
    if (c == ColAverage || c == ColTotal)
        return fromBgr(settings.gridTotalsColor);
    return c == ColName ? QVariant() : QVariant(fromBgr(settings.backgroundColor));
}

QVariant SavingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const DisplayRow& r = rows_[index.row()];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = value(r, c);
        // The name and empty cells pass through unformatted; the rest use the Savings group's
        // formats, the ratio format for ratio summary rows and the amount format for all others.
        // EditRole below gives the raw value.
        if (c == ColName || !v.isValid() || v.isNull())
            return v;
        const Settings& settings = Settings::instance();
        const bool ratio = r.kind == RowKind::Summary && dashboard_.summaryRows()[r.index].ratio;
        const NumberFormats::Set formats = NumberFormats::forGroup(NumberFormats::Group::Savings, settings);
        return NumberFormats::format(v.toDouble(), ratio ? formats.ratioDisplay : formats.amountDisplay);
    }
    case Qt::EditRole:
        return value(r, c);
    case Qt::TextAlignmentRole:
        return c == ColName ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return background(r, c);
    case Qt::ForegroundRole:
        // Links are drawn blue and underlined, and every row but a category line is bold.
        return isLink(index) ? QVariant(QColor(Qt::blue)) : QVariant();
    case Qt::FontRole: {
        QFont font;
        font.setBold(r.kind != RowKind::Line);
        font.setUnderline(isLink(index));
        return font;
    }
    // LinkRole exposes isLink to anything reading the model.
    case LinkRole:
        return isLink(index);
    default:
        return {};
    }
}

QVariant SavingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections get the base class's answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const bool months = dashboard_.span() == SavingsDashboard::Span::Months;
    if (role == Qt::DisplayRole) {
        if (section == ColName)
            return QStringLiteral("Budget Category");
        if (section == ColAverage)
            return QStringLiteral("Average");
        if (section == ColTotal)
            return QStringLiteral("Total");
        // Value column titles come from the dashboard and stay empty until it is loaded.
        return dashboard_.isLoaded() ? dashboard_.columnTitle(section) : QString();
    }
    if (role == Qt::ToolTipRole) {
        if (section == ColName)
            return QStringLiteral("Budget Category");
        if (section == ColAverage)
            return months ? QStringLiteral("Current Month is excluded from calculation")
                          : QStringLiteral("Current Year is excluded from calculation");
    }
    // Example: section 1 gives "DMP01" and section 12 "DMP12"; Average and Total map to DMP14 and
    // DMP13, as in fieldOf.
    if (role == Qt::UserRole + 100) { // the field name, for the grid's layouts and exports
        if (section == ColName)
            return QStringLiteral("DMDSC60");
        if (section == ColAverage)
            return QStringLiteral("DMP14");
        if (section == ColTotal)
            return QStringLiteral("DMP13");
        return QStringLiteral("DMP%1").arg(section, 2, 10, QLatin1Char('0'));
    }
    return {};
}

Qt::ItemFlags SavingsModel::flags(const QModelIndex& index) const
{
    // Cells can be selected but carry no editable flag.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
