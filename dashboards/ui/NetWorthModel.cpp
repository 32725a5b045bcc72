/*
 * Turns the NetWorth sheet into rows for a table view, either grouped by side and kind or, in
 * compact mode, one row per net subtotal. The rows are rebuilt whenever the sheet emits rebuilt,
 * and the view reads from them through data, headerData and flags. An edit goes through setData
 * into the sheet. The year is then read anew on a zero-delay timer, and valueStored names the
 * edited line so the view can return to it.
 */
#include "dashboards/ui/NetWorthModel.h"

#include "shell/NumberFormats.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/dataset/MemTable.h"
#include "store/dataset/RecordSet.h"
#include "store/db/DbError.h"

#include <QColor>
#include <QFont>
#include <QTimer>

namespace {

// Indexed by side, so index 0 stays empty and sides 1 and 2 look up directly. The order of the
// codes sets the order of the kind blocks within a side.
const QStringList KindsOfSide[] = {{}, {"11", "13", "15", "17"}, {"22", "25", "27"}};

QColor fromBgr(int value)
{
    // The int holds red in its low byte, green in the next and blue in the third, so 0x0000FF
    // gives pure red.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

NetWorthModel::NetWorthModel(NetWorth& sheet, bool compact, QObject* parent)
    : QAbstractTableModel(parent), sheet_(sheet), compact_(compact)
{
    // Any rebuild of the sheet refreshes the rows. The reload below covers a sheet that is already
    // loaded before this model exists.
    connect(&sheet_, &NetWorth::rebuilt, this, &NetWorthModel::reload);
    reload();
}

void NetWorthModel::reload()
{
    // The row count can change completely, so the whole model is reset rather than patched.
    beginResetModel();
    rows_.clear();
    // A sheet that is not loaded, or that has an empty table, gives zero rows, not even the net
    // footer.
    if (sheet_.isLoaded() && sheet_.table()->rowCount() > 0) {
        if (compact_) {
            const auto nets = sheet_.netSubtotals();
            // Each net subtotal becomes one NetRow with side 0, and its index is kept in tableRow.
            for (size_t i = 0; i < nets.size(); ++i)
                rows_.append(DisplayRow{RowKind::NetRow, 0, nets[i].code, static_cast<int>(i), nets[i].balances,
                                        nets[i].name});
        } else {
            // Side 1 comes before side 2. Each kind scans every table row, and a kind without
            // lines adds nothing. For example, if side 1 has lines only of kind "13", the rows are
            // SideHeading, KindHeading, the lines, KindFooter, SideFooter.
            for (int side = 1; side <= 2; ++side) {
                QList<DisplayRow> block;
                for (const QString& kind : KindsOfSide[side]) {
                    QList<int> lines;
                    for (int r = 0; r < sheet_.table()->rowCount(); ++r)
                        if (sheet_.kindAt(r) == kind)
                            lines << r;
                    if (lines.isEmpty())
                        continue;
                    block.append(DisplayRow{RowKind::KindHeading, side, kind, -1, {}, NetWorth::groupHeading(kind)});
                    for (int r : lines)
                        block.append(DisplayRow{RowKind::Line, side, kind, r, sheet_.balancesAt(r), {}});
                    block.append(DisplayRow{RowKind::KindFooter, side, kind, -1, sheet_.kindTotal(kind),
                                            NetWorth::groupFooter(kind)});
                }
                // A side whose kinds have no lines gets no heading or total at all.
                if (block.isEmpty())
                    continue;
                rows_.append(DisplayRow{RowKind::SideHeading, side, {}, -1, {},
                                        side == 1 ? QStringLiteral("Assets") : QStringLiteral("Liabilities")});
                rows_.append(block);
                rows_.append(DisplayRow{RowKind::SideFooter, side, {}, -1, sheet_.sideTotal(side),
                                        side == 1 ? QStringLiteral("Total Assets") : QStringLiteral("Total Liabilities")});
            }
        }
        // Both modes end with the total of side 0; only the label differs.
        rows_.append(DisplayRow{RowKind::NetFooter, 0, {}, -1, sheet_.sideTotal(0),
                                compact_ ? QStringLiteral("Total") : QStringLiteral("Net Worth")});
    }
    endResetModel();
}

// A linear search. It gives -1 for a row that is not shown, and always in compact mode, which has
// no Line rows.
int NetWorthModel::displayRowOfTableRow(int tableRow) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].kind == RowKind::Line && rows_[i].tableRow == tableRow)
            return i;
    return -1;
}

int NetWorthModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int NetWorthModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NetWorthModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const DisplayRow& r = rows_[index.row()];
    const int c = index.column();
    const bool line = r.kind == RowKind::Line;
    const bool heading = r.kind == RowKind::SideHeading || r.kind == RowKind::KindHeading;
    switch (role) {
    case Qt::DisplayRole:
        // A line's name is read live from the table; other rows show their label. Column c shows
        // balances[c - 1], because column 1 is the first quarter.
        if (c == 0)
            return line ? sheet_.table()->valueAt(r.tableRow, NetWorth::ACNAME) : QVariant(r.label);
        if (heading)
            return {};
        return NumberFormats::format(r.balances[c - 1],
                                     NumberFormats::amountDisplay(Settings::instance().roundAmountsNet));
    case Qt::EditRole:
        if (!line)
            return {};
        // Only lines can be edited, and the editor gets the raw number, not the formatted text.
        return c == 0 ? sheet_.table()->valueAt(r.tableRow, NetWorth::ACNAME) : QVariant(r.balances[c - 1]);
    case Qt::TextAlignmentRole:
        return c == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        // Today's column wins over every other colour; the name column is never tinted.
        if (c != 0 && c == todayColumn_)
            return QColor(0x87, 0xCE, 0xEB); // sky blue: today's quarter
        const Settings& settings = Settings::instance();
        // Headings are checked first, then footers and net rows, which all take the totals colour,
        // then demo mode, and last the plain lines.
        if (heading)
            return fromBgr(Settings::savingsGroupColorOf(settings.savingsColor));
        if (!line)
            return fromBgr(settings.gridTotalsColor);
        if (ProcessState::instance().demoMode)
            return QColor(Qt::white);
        return fromBgr(compact_ ? settings.savingsColor : settings.backgroundColor);
    }
    case Qt::FontRole: {
        QFont font;
        // Headings and footers are bold, while lines and net rows stay plain.
        font.setBold(!line && r.kind != RowKind::NetRow);
        return font;
    }
    default:
        return {};
    }
}

QVariant NetWorthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        if (section == 0)
            return QStringLiteral("Name");
        // While the sheet has no year (0), the quarter titles are empty.
        return sheet_.year() ? NetWorth::columnTitle(sheet_.year(), section) : QString();
    }
    // This role gives the field names: ACNAME for column 0 and ACBAL1 upward for the quarters.
    if (role == Qt::UserRole + 100)
        return section == 0 ? QStringLiteral("ACNAME") : QStringLiteral("ACBAL%1").arg(section);
    return {};
}

Qt::ItemFlags NetWorthModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const DisplayRow& r = rows_[index.row()];
    // Only lines of a kind that NetWorth allows to be edited can be changed.
    if (r.kind == RowKind::Line && NetWorth::isEditableKind(r.lineKind))
        f |= Qt::ItemIsEditable;
    return f;
}

bool NetWorthModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Reusing flags means setData refuses exactly the cells the view would not open for editing.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The row is copied because the deferred reload replaces rows_.
    const DisplayRow r = rows_[index.row()];
    // The id is taken now, since row numbers can shift after the sheet is rebuilt.
    const int id = sheet_.idAt(r.tableRow);
    try {
        if (index.column() == 0) {
            const QString name = value.toString().trimmed();
            if (name.isEmpty()) {
                emit editFailed(QStringLiteral("A line needs a name."));
                return false;
            }
            // A rename only signals this cell as changed; it does not reload the year.
            sheet_.rename(r.tableRow, name);
            emit dataChanged(index, index);
            return true;
        }
        QVariant typed = value;
        // Text from the editor is parsed. Blank text becomes a null QVariant, so clearing a cell
        // stores no value rather than 0.
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            typed = QVariant();
            if (!text.isEmpty()) {
                const std::optional<double> amount = NumberFormats::parseAmount(text);
                if (!amount) {
                    emit editFailed(QStringLiteral("'%1' is not a valid amount.").arg(text));
                    return false;
                }
                typed = *amount;
            }
        }
        // When storeValue refuses, no message is emitted here.
        if (!sheet_.storeValue(r.tableRow, index.column(), typed))
            return false;
    } catch (const DbError& error) {
        emit editFailed(error.text());
        return false;
    } catch (const SilentAbort&) {
        return false;
    }
    // The year is read anew once the cell's editor has closed: replacing the rows under an open
    // editor would pull its index away while it hands its value over.
    const QString kind = r.lineKind;
    // The lambda captures the kind and id, not the row, so it still names the right line after the
    // rebuild.
    QTimer::singleShot(0, this, [this, kind, id] {
        try {
            // The reload makes the sheet emit rebuilt, which refreshes this model's rows.
            sheet_.reload();
        } catch (const DbError& error) {
            emit editFailed(error.text());
            return;
        } catch (const SilentAbort&) {
            return;
        }
        // Sent only after a successful reload, so the receiver can find the line by kind and id.
        emit valueStored(kind, id);
    });
    return true;
}
