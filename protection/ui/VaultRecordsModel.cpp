/*
 * Shows the vault records of one folder from a shared VaultWorkspace as a read-only table.
 * showFolder fills rows_ with workspace indices sorted by title, and every other method maps a row
 * to its record through rows_ rather than keeping copies of the records. reload rebuilds the same
 * folder after the workspace changes, and setCustomNames renames the last two column headings.
 */
#include "protection/ui/VaultRecordsModel.h"

#include "protection/VaultWorkspace.h"

#include <algorithm>

VaultRecordsModel::VaultRecordsModel(VaultWorkspace& workspace, QObject* parent)
    : QAbstractTableModel(parent)
    , workspace_(workspace)
{
}

void VaultRecordsModel::showFolder(int folder)
{
    // The reset brackets the rebuild of rows_, so attached views drop their old rows and selection
    // instead of keeping indices into the previous list.
    beginResetModel();
    folder_ = folder;
    rows_ = workspace_.recordsOf(folder);
    const auto& entries = workspace_.entries();
    // The stable sort ignores case and keeps the order recordsOf gave for equal titles: "bank" and
    // "Bank" stay as they came.
    std::stable_sort(rows_.begin(), rows_.end(), [&entries](int a, int b) {
        return entries[std::size_t(a)].record.title.compare(entries[std::size_t(b)].record.title, Qt::CaseInsensitive) < 0;
    });
    endResetModel();
}

int VaultRecordsModel::entryAt(int row) const
{
    // Any row outside rows_, including -1 from an invalid index, gives -1, so callers test for a
    // negative value rather than checking the range themselves.
    return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)] : -1;
}

int VaultRecordsModel::rowOfEntry(int entry) const
{
    const auto at = std::find(rows_.begin(), rows_.end(), entry);
    return at == rows_.end() ? -1 : int(at - rows_.begin());
}

void VaultRecordsModel::setCustomNames(const QString& first, const QString& second)
{
    custom1_ = first;
    custom2_ = second;
    emit headerDataChanged(Qt::Horizontal, Custom1, Custom2);
}

Qt::ItemFlags VaultRecordsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

int VaultRecordsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int VaultRecordsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VaultRecordsModel::data(const QModelIndex& index, int role) const
{
    // Only display and tooltip texts are given, so other roles get an empty value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const int entry = entryAt(index.row());
    if (entry < 0)
        return {};
    const VaultRecord& r = workspace_.entries()[std::size_t(entry)].record;
    switch (index.column()) {
    case Title: return r.title;
    case Login: return r.login;
    case Password: return r.password;
    // The display text joins a remark's lines with spaces so it fits one row ("a\r\nb" shows as "a
    // b"), while the tooltip keeps the line breaks.
    case Remark: return role == Qt::DisplayRole ? QString(r.remark).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) : r.remark;
    case Custom1: return r.custom1;
    case Custom2: return r.custom2;
    default: return {};
    }
}

QVariant VaultRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Title: return QStringLiteral("Title");
    case Login: return QStringLiteral("Login");
    case Password: return QStringLiteral("Password");
    case Remark: return QStringLiteral("Remark");
    case Custom1: return custom1_;
    case Custom2: return custom2_;
    default: return {};
    }
}
