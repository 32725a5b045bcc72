#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile;
class QObject;
class TallicorGrid;

// Column layouts of the grids in the settings file. A section holds one key per column,
// "<grid name>.<FIELD>" = "<position>,<width>"; saving erases the section first. Restoring
// applies the widths only: the sections build their column sets themselves.
class GridLayouts
{
public:
    // Which grids a settings-file section serves: restored into every grid of restoreInto when
    // the main window is first shown, saved from saveFrom when it closes (its name prefixes the
    // keys). "GridTransactionsDefaults" is only read, for the column order (restoreOrder).
    struct Entry
    {
        QString section;
        QStringList restoreInto;
        QString saveFrom;
    };
    static const QList<Entry>& table();
    static constexpr char TransactionsDefaultsSection[] = "GridTransactionsDefaults";

    // Grids by their names (grTrans, grNetWorth, ...).
    using Registry = QHash<QString, TallicorGrid*>;
    // Every grid below root that has a name.
    static Registry collect(const QObject* root);

    static void restoreAll(const IniFile& ini, const Registry& grids);
    // Sections whose saving grid is not in the registry are left as they are.
    static void saveAll(IniFile& ini, const Registry& grids);

    // One grid: keys of keyPrefix in section.
    static void save(const TallicorGrid& grid, const QString& keyPrefix, IniFile& ini, const QString& section);
    static void restoreWidths(TallicorGrid& grid, const QString& keyPrefix, const IniFile& ini, const QString& section);
    static void restoreOrder(TallicorGrid& grid, const QString& keyPrefix, const IniFile& ini, const QString& section);

    struct Stored
    {
        QString field;
        int position = -1;
        int width = -1;
    };
    // The layout keys of a grid in a section; values that are not integer lists are skipped.
    static QList<Stored> read(const IniFile& ini, const QString& section, const QString& keyPrefix);

    static constexpr int MaxWidth = 4000; // a width beyond this is not a layout the user made
};
