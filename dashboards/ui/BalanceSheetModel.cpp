/*
 * Presents a BalanceSheet as a flat Qt table. For each fiscal month from 1 to 13 that has lines,
 * it shows a group caption row, the month's lines and a footer row of totals, each described by a
 * DisplayRow in rows_. Line cells read the sheet's MemTable by their column's field name in
 * Fields. Footer cells come from the GroupFooter sums and figures cached in footers_. The sheet's
 * rebuilt signal resets the model, while rowsUpdated only refetches footers and repaints. Edits
 * pass through setData to the sheet's editBudget, and parse or database failures are reported with
 * editFailed.
 */
#include "dashboards/ui/BalanceSheetModel.h"

#include "shell/NumberFormats.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/dataset/MemTable.h"
#include "store/db/DbError.h"

#include <QFont>

namespace {

// Indexed by column. The column enum and the Fields, Captions and Hints arrays must share one
// order, each with ColumnCount entries.
const char* const Fields[] = {
    "FY", "PN", "FIFY", "FIPN", "INC_CAT1", "INC_TIDSC30", "INC_PY_AA", "INC_BUDGET_AA", "INC_ACTUAL_AA",
    "INC_VARIANCE_CALC", "INC_VARIANCE_PCNT_CALC", "EXP_CAT1", "EXP_TIDSC30", "EXP_PY_AA", "EXP_PP_AA", "EXP_PQ_AA",
    "EXP_BUDGET_AA", "EXP_BUDGET_TO_INC_PCNT", "EXP_BUDGET_TO_EXP_PCNT", "EXP_ACTUAL_AA", "EXP_ACTUAL_PCNT_CALC",
    "EXP_VARIANCE_CALC", "EXP_VARIANCE_PCNT_CALC", "TrReimbursements", "TrSpecial", "TrSavings", "SaveBudget",
    "SaveBudget_PCNT", "SaveActual", "SaveActual_PCNT", "SaveAllInclusive", "SaveAllInclusive_PCNT", "SaveBalance",
    "Reimbursements", "Projects", "ProjectedBalanceReim", "ProjectedBalanceSpec", "ProjectedBalance"};

// headerData turns each "- " into a line break, so "Reim- burse- ment Trans-s" shows on three
// lines.
const char* const Captions[] = {
    "Year", "Month", "", "", "Budget CatCode", "Income Category", "Last Year Same Period", "Budget Income",
    "Actual Income", "Variance $", "Variance %", "Budget CatCode", "Expense Category", "Last Year Same Period",
    "Last Month", " Avg Last    3 Months", "Budget Expenses", "Budget to Total Income", "Budget to Total Expenses",
    "Actual Expenses", "% of Budget", "Available $", "Available %", "Reim- burse- ment Trans-s", "Special Trans-s",
    "Savings Trans-s", "Budget Savings", "Budget Savings to Income", "Actual Savings", "Actual Savings to Income",
    "Cash Savings", "Cash Savings to Income", "Account Balance", "Reim- burse- ments", "Special", "Projected Balance",
    "Projected Balance", "Projected Balance"};

// An empty hint gives the column no tooltip.
const char* const Hints[] = {
    "", "", "", "", "", "", "Actual Income transactions for the same month of last year",
    "Enter estimated Income by month by budget category", "Actual Income transactions by month by budget category",
    " = 'Actual Income' - 'Budget Income'", " = 'Actual Income' / 'Budget Income' %", "", "",
    "Actual Expense transactions for the same month of last year", "Actual Expense transactions from last month",
    "Average Expenses from previous three months", "Enter estimated Expenses by month by budget category",
    "Percent of Total Income = 'Budget Expenses' / 'Total Budget Income' %",
    "Percent of Total Expenses = 'Budget Expenses' / 'Total Budget Expenses' %",
    "Actual Expense transactions by month by budget category",
    "Percent of Used Budget = 'Actual Expenses' / 'Budget Expenses' %",
    "Unused Budget Amount = 'Budget Expenses' - 'Actual Expenses'",
    "Unused Budget Percent = 100% -  'Actual Expenses' / 'Budget Expenses' %", "", "", "",
    " = 'Budget Income' - 'Budget Expenses'",
    "Percent of Income that goes into Savings based on Budget Amounts = ('Budget Income' - 'Budget Expenses') / "
    "'Budget Income' %",
    " = 'Actual Income' - 'Actual Expenses'",
    "Percent of Income that goes into Savings based on Actual Amounts = ('Actual Income' - 'Actual Expenses') / "
    "'Actual Income' %",
    "This column counts Savings Transactions as Expenses = 'Actual Income' - 'Actual Expenses' - 'Savings "
    "Transactions'",
    "Percent of Income that goes into Savings counting Savings Transactions as Expenses = ('Actual Income' - 'Actual "
    "Expenses' - 'Savings Transactions') / 'Actual Income' %",
    "Actual Balance at the end of the month", "Reimbursements Balance at the end of the month",
    "Special Balance at the end of the month",
    "Projected Balance at the end of the month = 'Actual Balance' + 'Reimbursement Balance'",
    "Projected Balance at the end of the month = 'Actual Balance' + 'Special Balance'",
    "Projected Balance at the end of the month = 'Actual Balance' + 'Reimbursement Balance' + 'Special Balance'"};

using M = BalanceSheetModel;

// In lines, these percentage columns use the "#%" format, and the savings percentages use "#.00%".
bool isLinePercent(int c)
{
    return c == M::ColIncVariancePct || c == M::ColBudgetToInc || c == M::ColBudgetToExp || c == M::ColActualPct ||
           c == M::ColAvailablePct;
}

bool isSavingsPercent(int c)
{
    return c == M::ColSaveBudgetPct || c == M::ColSaveActualPct || c == M::ColSaveAllPct;
}

// Windows colour values are blue-green-red.
QColor fromBgr(int value)
{
    // For example, 0x0000FF gives red 255 with green and blue 0.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QVariant opt(const std::optional<double>& v)
{
    // A missing figure becomes a null QVariant, which text() shows as empty.
    return v ? QVariant(*v) : QVariant();
}

} // namespace

BalanceSheetModel::BalanceSheetModel(BalanceSheet& sheet, QObject* parent) : QAbstractTableModel(parent), sheet_(sheet)
{
    connect(&sheet_, &BalanceSheet::rebuilt, this, &BalanceSheetModel::reload);
    connect(&sheet_, &BalanceSheet::rowsUpdated, this, &BalanceSheetModel::refreshFigures);
    // Loads once here, so a sheet that is already loaded shows at once.
    reload();
}

QString BalanceSheetModel::fieldOf(int column)
{
    // An out-of-range column gives an empty field name.
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(Fields[column]) : QString();
}

// Returns -1 for an unknown field name.
int BalanceSheetModel::columnOfField(const QString& field)
{
    for (int c = 0; c < ColumnCount; ++c)
        if (field == QLatin1String(Fields[c]))
            return c;
    return -1;
}

void BalanceSheetModel::reload()
{
    beginResetModel();
    rows_.clear();
    footers_.clear();
    if (sheet_.isLoaded()) {
        // Months with no lines get no group or footer row. For example, 12 months of 10 lines each
        // give 12 × 12 = 144 rows.
        for (int month = 1; month <= 13; ++month) {
            const QList<int> lines = sheet_.rowsOfGroup(month);
            if (lines.isEmpty())
                continue;
            rows_.append(DisplayRow{RowKind::Group, month, -1});
            for (int line : lines)
                rows_.append(DisplayRow{RowKind::Line, month, line});
            rows_.append(DisplayRow{RowKind::Footer, month, -1});
            // Footers are cached per month, and only refreshFigures or the next reload replaces
            // them.
            footers_[month] = sheet_.footer(month);
        }
    }
    endResetModel();
}

void BalanceSheetModel::refreshFigures()
{
    // Rows are kept unchanged, so this path assumes the sheet's set of lines has not changed;
    // every cell is then reported as changed.
    for (auto& [month, footer] : footers_)
        footer = sheet_.footer(month);
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int BalanceSheetModel::displayRowOfTableRow(int tableRow) const
{
    // A linear search that returns -1 when the table row is not shown as a line.
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].kind == RowKind::Line && rows_[i].tableRow == tableRow)
            return i;
    return -1;
}

int BalanceSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BalanceSheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BalanceSheetModel::lineValue(const DisplayRow& r, int column) const
{
    // Columns from ColTrReim on have values only in footers, so line cells there are empty.
    if (column >= ColTrReim)
        return {};
    MemTable* table = sheet_.table();
    return table->valueAt(r.tableRow, table->fieldIndex(fieldOf(column)));
}

QVariant BalanceSheetModel::footerValue(const DisplayRow& r, int column) const
{
    const auto found = footers_.find(r.fiscalMonth);
    if (found == footers_.end())
        return {};
    const BalanceSheet::GroupFooter& f = found->second;
    // The name columns of a footer show "Total".
    if (column == ColIncName || column == ColExpName)
        return QStringLiteral("Total");
    const QString field = fieldOf(column);
    const auto sum = f.sums.find(field);
    // A summed field that comes to zero shows as empty. Columns with no sum fall through to the
    // calculated figures.
    if (sum != f.sums.end())
        return sum->second == 0 ? QVariant() : QVariant(sum->second);
    const BalanceSheetCalc::FooterFigures& g = f.figures;
    switch (column) {
    case ColIncVariancePct: return opt(g.incomeVariancePercent);
    case ColActualPct: return opt(g.actualPercent);
    case ColAvailablePct: return opt(g.availablePercent);
    case ColTrReim: return opt(g.trReimbursements);
    case ColTrSpecial: return opt(g.trSpecial);
    case ColTrSavings: return opt(g.trSavings);
    case ColSaveBudget: return g.saveBudget;
    case ColSaveBudgetPct: return opt(g.saveBudgetPercent);
    case ColSaveActual: return opt(g.saveActual);
    case ColSaveActualPct: return opt(g.saveActualPercent);
    case ColSaveAll: return opt(g.saveAllInclusive);
    case ColSaveAllPct: return opt(g.saveAllInclusivePercent);
    case ColBalance: return opt(g.saveBalance);
    case ColReimBalance: return opt(g.reimbursementsBalance);
    case ColProjects: return opt(g.projectsBalance);
    case ColProjectedReim: return opt(g.projectedReim);
    case ColProjectedSpec: return opt(g.projectedSpec);
    case ColProjected: return opt(g.projected);
    default: return {};
    }
}

QString BalanceSheetModel::text(int column, const QVariant& value, bool footer) const
{
    // Null and invalid values show as empty text.
    if (!value.isValid() || value.isNull())
        return {};
    // Strings such as the "Total" caption pass through unformatted.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // Year, month, the two hidden key columns and category codes show as plain numbers, without
    // amount formatting.
    if (column <= ColFIPN || column == ColIncCat || column == ColExpCat)
        return value.toString();
    const Settings& settings = Settings::instance();
    QString format;
    // Footers format percentages by the roundRatios setting. Lines use "#.00%" for savings
    // percentages and "#%" for the others. All remaining columns use the amount format chosen by
    // roundAmounts.
    if (isLinePercent(column) || isSavingsPercent(column))
        format = footer ? NumberFormats::ratioDisplay(settings.roundRatios)
                        : (isSavingsPercent(column) ? QStringLiteral("#.00%") : QStringLiteral("#%"));
    else
        format = NumberFormats::amountDisplay(settings.roundAmounts);
    return NumberFormats::format(value.toDouble(), format);
}

bool BalanceSheetModel::isLink(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    const DisplayRow& r = rows_[index.row()];
    // A line cell is a link when its field is a link field and its value is not zero.
    if (r.kind == RowKind::Line)
        return BalanceSheet::isLinkField(fieldOf(index.column())) && lineValue(r, index.column()).toDouble() != 0;
    // In footers, only the three transaction columns can be links, and only when non-zero.
    if (r.kind == RowKind::Footer && (index.column() == ColTrReim || index.column() == ColTrSpecial ||
                                      index.column() == ColTrSavings))
        return footerValue(r, index.column()).toDouble() != 0;
    return false;
}

QVariant BalanceSheetModel::background(const DisplayRow& r, int c) const
{
    const Settings& settings = Settings::instance();
    // The checks run in order: group rows first, then footers, then month-13 totals, then fixed
    // budget cells, then rows with a TIORDER of 1000 or more. The first match decides the colour.
    if (r.kind == RowKind::Group)
        return fromBgr(0xCCFFFF);
    if (r.kind == RowKind::Footer) {
        if ((c >= ColIncCat && c <= ColIncVariancePct) || c >= ColTrReim)
            return fromBgr(0xCCFFCC);
        return {};
    }
    MemTable* table = sheet_.table();
    const int month = table->valueAt(r.tableRow, table->fieldIndex(QStringLiteral("PN"))).toInt();
    if (month == 13) {
        if (c >= ColIncName && c <= ColIncVariancePct)
            return fromBgr(settings.gridTotalsColor);
        if (c >= ColExpName && c <= ColAvailablePct)
            return fromBgr(settings.expensesColor);
    }
    // In demo mode, budget cells that cannot be edited keep their normal look.
    if ((c == ColIncBudget || c == ColExpBudget) && !sheet_.isEditable(r.tableRow, fieldOf(c)) &&
        !ProcessState::instance().demoMode)
        return fromBgr(settings.backgroundColor);
    const int order = table->valueAt(r.tableRow, table->fieldIndex(QStringLiteral("TIORDER"))).toInt();
    if (order >= 1000 && c != ColIncBudget && c != ColExpBudget)
        return fromBgr(settings.savingsColor);
    return {};
}

QVariant BalanceSheetModel::data(const QModelIndex& index, int role) const
{
    // The row guard lets a view ask for an index from before a reset without reading past rows_.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const DisplayRow& r = rows_[index.row()];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (r.kind == RowKind::Group)
            return c == ColIncName ? sheet_.calendar().groupCaption(r.fiscalMonth) : QVariant();
        return text(c, r.kind == RowKind::Line ? lineValue(r, c) : footerValue(r, c), r.kind == RowKind::Footer);
    case Qt::EditRole:
        // EditRole gives the raw table value of lines, and null for group and footer rows.
        return r.kind == RowKind::Line ? lineValue(r, c) : QVariant();
    case Qt::TextAlignmentRole:
        return c == ColIncName || c == ColExpName ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                  : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return background(r, c);
    case Qt::ForegroundRole:
        return isLink(index) ? QVariant(QColor(Qt::blue)) : QVariant();
    case Qt::FontRole: {
        QFont font;
        // Group rows and the footer's actual and cash savings columns are bold; links are also
        // underlined.
        if (r.kind == RowKind::Group || (r.kind == RowKind::Footer && c >= ColSaveActual && c <= ColSaveAllPct))
            font.setBold(true);
        if (isLink(index))
            font.setUnderline(true);
        return font;
    }
    case LinkRole:
        return isLink(index);
    case Qt::ToolTipRole:
        return isLink(index) ? QStringLiteral("Click to see the transactions") : QVariant();
    default:
        return {};
    }
}

QVariant BalanceSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections get the base class's default.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(Captions[section]).replace(QLatin1String("- "), QLatin1String("-\n"));
    // Only a hint with text becomes a tooltip.
    if (role == Qt::ToolTipRole && *Hints[section])
        return QString::fromLatin1(Hints[section]);
    if (role == Qt::UserRole + 100) // the field name, for the grid's layouts and exports
        return fieldOf(section);
    return {};
}

Qt::ItemFlags BalanceSheetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const DisplayRow& r = rows_[index.row()];
    // Whether a line cell can be edited is decided by the sheet for each row and field.
    if (r.kind == RowKind::Line && sheet_.isEditable(r.tableRow, fieldOf(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool BalanceSheetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Editability is checked again, because pasting can call setData on any cell.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const DisplayRow& r = rows_[index.row()];
    QVariant typed = value;
    // Text is trimmed and parsed as an amount. Empty text becomes a null value that clears the
    // budget. Text that cannot be parsed is reported through editFailed, and the edit is refused.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (!text.isEmpty()) {
            const std::optional<double> amount = NumberFormats::parseAmount(text);
            if (!amount) {
                emit editFailed(QStringLiteral("'%1' is not a valid amount.").arg(text));
                return false;
            }
            typed = *amount;
        } else {
            typed = QVariant();
        }
    }
    try {
        // The sheet writes the budget. A database error becomes an editFailed message, and the
        // cell keeps its old value.
        sheet_.editBudget(r.tableRow, fieldOf(index.column()), typed);
    } catch (const DbError& error) {
        emit editFailed(error.text());
        return false;
    } catch (const SilentAbort&) {
        return false; // the central handler has shown its message
    }
    return true;
}
