/*
 * Two table models over a loan schedule. The payments model shows the schedule's payments dataset
 * and paints the row of the current year and month in a highlight colour. The summary model keeps
 * its own copy of the summary lines, built from one schedule and, when one is given, a second
 * schedule to compare with. It shows them as a label column and a value column, and shows new
 * figures only after reload().
 */
#include "loans/ui/LoanScheduleModel.h"

#include "loans/LoanSchedule.h"
#include "shell/Settings.h"
#include "store/dataset/Dataset.h"

LoanScheduleModel::LoanScheduleModel(LoanSchedule& schedule, QObject* parent)
    : DatasetModel(schedule.payments(), parent)
{
}

QVariant LoanScheduleModel::data(const QModelIndex& index, int role) const
{
    // Nothing is painted until setHighlight gives a valid colour. today_ stays the date of
    // construction unless setToday changes it.
    if (role == Qt::BackgroundRole && highlight_.isValid() && index.isValid() && recordSet()) {
        const RecordSet& rows = *recordSet();
        // The row matches when its MPFY equals today's year and its MPYPN equals today's month
        // number. Both field positions are looked up again on each call.
        if (rows.valueAt(index.row(), rows.fieldIndex(QStringLiteral("MPFY"))).toInt() == today_.year() &&
            rows.valueAt(index.row(), rows.fieldIndex(QStringLiteral("MPYPN"))).toInt() == today_.month())
            return highlight_;
    }
    return DatasetModel::data(index, role);
}

LoanSummaryModel::LoanSummaryModel(LoanSchedule& schedule, LoanSchedule* compareWith, QObject* parent)
    : QAbstractTableModel(parent), schedule_(schedule), compareWith_(compareWith)
{
    reload();
}

void LoanSummaryModel::reload()
{
    beginResetModel();
    // Rebuilding between beginResetModel and endResetModel makes attached views drop their old
    // rows before the list is replaced.
    lines_ = LoanSummaryLines(schedule_, compareWith_);
    endResetModel();
}

int LoanSummaryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lines_.size());
}

int LoanSummaryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant LoanSummaryModel::data(const QModelIndex& index, int role) const
{
    // The row check guards against a view asking for a row after the list shrank.
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    const LoanSummaryLine& line = lines_[index.row()];
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? line.label : line.value;
    if (role == Qt::ToolTipRole)
        return line.hint;
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant LoanSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the first column has a horizontal title; the value column's header stays blank.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? tr("Summary") : QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}
