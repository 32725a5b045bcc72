/*
 * Saves and restores grid column layouts in an IniFile. table() maps each settings section to the
 * grids it restores into and the one it is saved from. collect() finds grids by object name, and
 * restoreAll and saveAll walk the table against that registry. Each column is one key, the grid
 * name and the field joined by a dot, holding "position,width". read() parses those keys back, and
 * the restore functions apply the widths or the positions from them.
 */
#include "shell/ui/grid/GridLayouts.h"

#include "shell/IniFile.h"
#include "shell/ui/grid/TallicorGrid.h"

const QList<GridLayouts::Entry>& GridLayouts::table()
{
    // Built once, on the first call. Two sections restore into two grids each but are saved only
    // from the first name.
    static const QList<Entry> entries = {
        {QStringLiteral("GridTransactions"), {QStringLiteral("grTrans")}, QStringLiteral("grTrans")},
        {QStringLiteral("GridRecurringTransactions"), {QStringLiteral("grRecurTrans")}, QStringLiteral("grRecurTrans")},
        {QStringLiteral("GridBalanceSheet"), {QStringLiteral("grBalanceSheet")}, QStringLiteral("grBalanceSheet")},
        {QStringLiteral("GridNotes"), {QStringLiteral("grNotes")}, QStringLiteral("grNotes")},
        {QStringLiteral("GridPasswords"), {QStringLiteral("grPasswords")}, QStringLiteral("grPasswords")},
        {QStringLiteral("GridMortgageTerms"), {QStringLiteral("grMortgageTerms")}, QStringLiteral("grMortgageTerms")},
        {QStringLiteral("GridMortgagePayments1"), {QStringLiteral("grMPayments1")}, QStringLiteral("grMPayments1")},
        {QStringLiteral("GridNetWorth"), {QStringLiteral("grNetWorth"), QStringLiteral("grNetWorth1")},
         QStringLiteral("grNetWorth")},
        {QStringLiteral("GridDashByMonth"), {QStringLiteral("grDashByMonth"), QStringLiteral("grDashByYear")},
         QStringLiteral("grDashByMonth")},
        {QStringLiteral("GridImportTrans"), {QStringLiteral("grImportTrans")}, QStringLiteral("grImportTrans")},
        {QStringLiteral("GridMapping"), {QStringLiteral("grMapping")}, QStringLiteral("grMapping")},
    };
    return entries;
}

GridLayouts::Registry GridLayouts::collect(const QObject* root)
{
    Registry grids;
    if (!root)
        return grids;
    // Searches all descendants. A grid without an object name cannot be looked up, and of two
    // grids with the same name the one found later replaces the earlier.
    for (TallicorGrid* grid : root->findChildren<TallicorGrid*>()) {
        if (!grid->objectName().isEmpty())
            grids.insert(grid->objectName(), grid);
    }
    return grids;
}

QList<GridLayouts::Stored> GridLayouts::read(const IniFile& ini, const QString& section, const QString& keyPrefix)
{
    QList<Stored> stored;
    const QString prefix = keyPrefix + QLatin1Char('.');
    for (const QString& key : ini.keys(section)) {
        // The prefix matches without regard to case; a key that is only the prefix has no field
        // and is skipped.
        if (!key.startsWith(prefix, Qt::CaseInsensitive) || key.size() == prefix.size())
            continue;
        // Comma parts past the second are ignored: grTrans.AMOUNT = 3,120 gives field AMOUNT,
        // position 3, width 120.
        const QStringList parts = ini.readString(section, key).split(QLatin1Char(','));
        if (parts.size() < 2)
            continue;
        bool positionOk = false;
        bool widthOk = false;
        const int position = parts[0].trimmed().toInt(&positionOk);
        const int width = parts[1].trimmed().toInt(&widthOk);
        if (!positionOk || !widthOk)
            continue;
        stored.append(Stored{key.mid(prefix.size()), position, width});
    }
    return stored;
}

void GridLayouts::save(const TallicorGrid& grid, const QString& keyPrefix, IniFile& ini, const QString& section)
{
    // Erasing first drops the keys of columns the grid no longer has.
    ini.removeSection(section);
    for (const TallicorGrid::ColumnLayout& column : grid.columnLayouts())
        ini.writeString(section, keyPrefix + QLatin1Char('.') + column.field,
                        QStringLiteral("%1,%2").arg(column.position).arg(column.width));
}

void GridLayouts::restoreWidths(TallicorGrid& grid, const QString& keyPrefix, const IniFile& ini, const QString& section)
{
    for (const Stored& column : read(ini, section, keyPrefix)) {
        // Widths of zero, below zero or above MaxWidth are ignored; the stored position is passed
        // along with a kept width.
        if (column.width > 0 && column.width <= MaxWidth)
            grid.setPreferredColumnWidth(column.field, column.width, column.position);
    }
}

void GridLayouts::restoreOrder(TallicorGrid& grid, const QString& keyPrefix, const IniFile& ini, const QString& section)
{
    QHash<QString, int> positions;
    for (const Stored& column : read(ini, section, keyPrefix)) {
        // Negative positions are left out of the order map.
        if (column.position >= 0)
            positions.insert(column.field, column.position);
    }
    grid.applyColumnOrder(positions);
}

void GridLayouts::restoreAll(const IniFile& ini, const Registry& grids)
{
    for (const Entry& entry : table()) {
        if (!ini.hasSection(entry.section))
            continue;
        // A grid missing from the registry is skipped.
        for (const QString& name : entry.restoreInto) {
            if (TallicorGrid* grid = grids.value(name))
                restoreWidths(*grid, entry.saveFrom, ini, entry.section);
        }
    }
}

void GridLayouts::saveAll(IniFile& ini, const Registry& grids)
{
    for (const Entry& entry : table()) {
        if (const TallicorGrid* grid = grids.value(entry.saveFrom))
            save(*grid, entry.saveFrom, ini, entry.section);
    }
}
