/*
 * Saves and restores the statement source grid's column order and widths in the settings file, one
 * section per account. save rewrites the account's section from scratch with one key per shown
 * column that has a field name, holding its visual position and width. restore hands an existing
 * section to the shared grid-layout helpers, widths first and then order.
 */
#include "StatementSourceLayout.h"

#include "shell/IniFile.h"
#include "shell/ui/grid/GridLayouts.h"
#include "shell/ui/grid/TallicorGrid.h"

#include <QHeaderView>

namespace StatementSourceLayout {

namespace {

const QString KeyPrefix = QStringLiteral("grStatement");

} // namespace

QString section(int accountId)
{
    return QStringLiteral("GridStatement_ACID_%1").arg(accountId);
}

bool save(const TallicorGrid& grid, int accountId, const QString& settingsFile, QString* error)
{
    IniFile ini;
    if (!ini.load(settingsFile, error))
        return false;
    const QString name = section(accountId);
    // Dropping the whole section first means columns no longer shown leave no stale keys behind.
    ini.removeSection(name);
    const QAbstractItemModel* model = grid.model();
    const QHeaderView* header = grid.horizontalHeader();
    // Only the columns of this statement: the grid also remembers widths of columns that an
    // earlier statement (of another account) had.
    for (int column = 0; model && column < model->columnCount(); ++column) {
        const QString field = model->headerData(column, Qt::Horizontal, TallicorGrid::FieldNameRole).toString();
        // A column with no field name has no key to be stored under.
        if (field.isEmpty() || header->isSectionHidden(column))
            continue;
        // The value is the 0-based visual position, then the width; for example, a column shown
        // third and 120 pixels wide is stored as "2,120".
        ini.writeString(name, KeyPrefix + QLatin1Char('.') + field,
                        QStringLiteral("%1,%2").arg(header->visualIndex(column)).arg(grid.columnWidth(column)));
    }
    return ini.save(settingsFile, error);
}

bool restore(TallicorGrid& grid, int accountId, const QString& settingsFile, QString* error)
{
    IniFile ini;
    if (!ini.load(settingsFile, error))
        return false;
    const QString name = section(accountId);
    // A missing section is not an error: the grid keeps its current layout and true is returned.
    if (!ini.hasSection(name))
        return true;
    GridLayouts::restoreWidths(grid, KeyPrefix, ini, name);
    GridLayouts::restoreOrder(grid, KeyPrefix, ini, name);
    return true;
}

} // namespace StatementSourceLayout
