// Column layouts in the settings file: what is saved, what is restored, and into which grids.
#include "GridTestSupport.h"
#include "TempDir.h"
#include "shell/IniFile.h"
#include "shell/ui/grid/GridLayouts.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

// Three fields whose names form the settings keys below, as grid name, a dot, then field name.
std::vector<FieldDef> registerFields()
{
    return {gridField(QStringLiteral("TRDATE"), QMetaType::QDate), gridField(QStringLiteral("TRDESC")),
            gridField(QStringLiteral("TRAMOUNT"), QMetaType::Double)};
}

// Settings written to a real file and read back, as the next run reads them.
IniFile reloaded(const IniFile& ini, const TempDir& dir)
{
    // Saving to a file and loading it back means the checks see only what survives the file.
    // EXPECT is used here because gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    const QString path = dir.file(QStringLiteral("Tallicor.ini"));
    QString error;
    EXPECT_TRUE(ini.save(path, &error)) << error.toStdString();
    IniFile next;
    EXPECT_TRUE(next.load(path, &error)) << error.toStdString();
    return next;
}

// Each field is saved as visual position and width. With TRAMOUNT moved first this gives 0,63,
// 1,81 and 2,152, but the restore applies only the widths.
TEST(GridLayouts, SavedLayoutRestoresWidthsOnlyInTheNextRun)
{
    TempDir dir;
    GridFixture saved(registerFields(), {}, 10, QStringLiteral("grTrans"));
    saved.grid->setColumnWidth(0, 81);
    saved.grid->setColumnWidth(1, 152);
    saved.grid->setColumnWidth(2, 63);
    // Logical column 2 goes to visual position 0, which pushes TRDATE and TRDESC to positions 1
    // and 2.
    saved.grid->horizontalHeader()->moveSection(2, 0); // TRAMOUNT shown first

    IniFile ini;
    // A key for a field the grid lacks, which must not survive the save.
    ini.writeString(QStringLiteral("GridTransactions"), QStringLiteral("grTrans.OLDFIELD"), QStringLiteral("0,40"));
    // Another section, which saving the layouts must leave as it is.
    ini.writeString(QStringLiteral("General"), QStringLiteral("Init Frame"), QStringLiteral("8"));
    GridLayouts::saveAll(ini, {{QStringLiteral("grTrans"), saved.grid.get()}});

    const IniFile next = reloaded(ini, dir);
    EXPECT_EQ(next.keys(QStringLiteral("GridTransactions")).size(), 3) << "the section is written afresh";
    EXPECT_EQ(next.readString(QStringLiteral("GridTransactions"), QStringLiteral("grTrans.TRAMOUNT")), QStringLiteral("0,63"));
    EXPECT_EQ(next.readString(QStringLiteral("GridTransactions"), QStringLiteral("grTrans.TRDATE")), QStringLiteral("1,81"));
    EXPECT_EQ(next.readString(QStringLiteral("GridTransactions"), QStringLiteral("grTrans.TRDESC")), QStringLiteral("2,152"));
    EXPECT_EQ(next.readString(QStringLiteral("General"), QStringLiteral("Init Frame")), QStringLiteral("8"));

    GridFixture restored(registerFields(), {}, 10, QStringLiteral("grTrans"));
    GridLayouts::restoreAll(next, {{QStringLiteral("grTrans"), restored.grid.get()}});
    EXPECT_EQ(restored.grid->columnWidth(0), 81);
    EXPECT_EQ(restored.grid->columnWidth(1), 152);
    EXPECT_EQ(restored.grid->columnWidth(2), 63);
    // Column 2 is still shown third, so the saved position was not applied.
    EXPECT_EQ(restored.grid->horizontalHeader()->visualIndex(2), 2) << "the saved order has no effect";
}

// Both grids read the one GridNetWorth section keyed by grNetWorth. Saving writes the first grid's
// width, 90 rather than 300, and never adds keys for the second grid.
TEST(GridLayouts, SharedSectionsRestoreIntoBothGridsAndSaveFromTheFirst)
{
    IniFile ini;
    ini.writeString(QStringLiteral("GridNetWorth"), QStringLiteral("grNetWorth.TRDESC"), QStringLiteral("1,177"));
    GridFixture netWorth(registerFields(), {}, 40, QStringLiteral("grNetWorth"));
    GridFixture netWorth1(registerFields(), {}, 40, QStringLiteral("grNetWorth1"));
    const GridLayouts::Registry grids{{QStringLiteral("grNetWorth"), netWorth.grid.get()},
                                      {QStringLiteral("grNetWorth1"), netWorth1.grid.get()}};
    GridLayouts::restoreAll(ini, grids);
    EXPECT_EQ(netWorth.grid->columnWidth(1), 177);
    EXPECT_EQ(netWorth1.grid->columnWidth(1), 177);

    netWorth.grid->setColumnWidth(1, 90);
    netWorth1.grid->setColumnWidth(1, 300);
    GridLayouts::saveAll(ini, grids);
    EXPECT_EQ(ini.readString(QStringLiteral("GridNetWorth"), QStringLiteral("grNetWorth.TRDESC")), QStringLiteral("1,90"));
    for (const QString& key : ini.keys(QStringLiteral("GridNetWorth")))
        EXPECT_TRUE(key.startsWith(QStringLiteral("grNetWorth."))) << key.toStdString();
}

TEST(GridLayouts, AGridOpenedLaterGetsItsWidthsAndAGridNeverOpenedKeepsThem)
{
    IniFile ini;
    ini.writeString(QStringLiteral("GridNotes"), QStringLiteral("grNotes.TRDESC"), QStringLiteral("1,211"));
    // Values no run of the program writes are passed over.
    ini.writeString(QStringLiteral("GridNotes"), QStringLiteral("grNotes.TRDATE"), QStringLiteral("x,y"));
    // Neither this value nor x,y is applied: both columns keep the default width, while TRDESC
    // still gets its 211.
    ini.writeString(QStringLiteral("GridNotes"), QStringLiteral("grNotes.TRAMOUNT"), QStringLiteral("2,999999"));

    MemTable table; // not opened yet: the grid has no columns
    table.setFields(registerFields());
    TallicorGrid grid;
    grid.setObjectName(QStringLiteral("grNotes"));
    grid.setRecordSet(&table);
    ASSERT_EQ(grid.model()->columnCount(), 0);
    // Read before restoring, so the skipped columns can be compared against it.
    const int defaultWidth = grid.horizontalHeader()->defaultSectionSize();

    GridLayouts::restoreAll(ini, {{QStringLiteral("grNotes"), &grid}});
    IniFile saved;
    // Saved before the table opens, the section still holds the remembered 1,211, so a grid with
    // no columns does not lose its layout.
    GridLayouts::saveAll(saved, {{QStringLiteral("grNotes"), &grid}});
    EXPECT_EQ(saved.readString(QStringLiteral("GridNotes"), QStringLiteral("grNotes.TRDESC")), QStringLiteral("1,211"));

    // Opening the table creates the columns, and only then does the remembered width reach TRDESC.
    table.open();
    ASSERT_EQ(grid.model()->columnCount(), 3);
    EXPECT_EQ(grid.columnWidth(grid.columnOfField(QStringLiteral("TRDESC"))), 211);
    EXPECT_EQ(grid.columnWidth(grid.columnOfField(QStringLiteral("TRDATE"))), defaultWidth);
    EXPECT_EQ(grid.columnWidth(grid.columnOfField(QStringLiteral("TRAMOUNT"))), defaultWidth);
}

TEST(GridLayouts, ASectionWhoseGridIsMissingIsLeftAlone)
{
    IniFile ini;
    ini.writeString(QStringLiteral("GridPasswords"), QStringLiteral("grPasswords.NAME"), QStringLiteral("0,120"));
    // With no grid registered for this section, saving leaves its values in place.
    GridLayouts::saveAll(ini, {});
    EXPECT_EQ(ini.readString(QStringLiteral("GridPasswords"), QStringLiteral("grPasswords.NAME")), QStringLiteral("0,120"));
}

TEST(GridLayouts, TheDefaultsSectionGivesTheRegisterItsColumnOrder)
{
    IniFile ini;
    ini.writeString(QStringLiteral("GridTransactionsDefaults"), QStringLiteral("grTrans.TRAMOUNT"), QStringLiteral("0,60"));
    ini.writeString(QStringLiteral("GridTransactionsDefaults"), QStringLiteral("grTrans.TRDATE"), QStringLiteral("1,80"));
    ini.writeString(QStringLiteral("GridTransactionsDefaults"), QStringLiteral("grTrans.TRDESC"), QStringLiteral("2,150"));
    GridFixture f(registerFields(), {}, 10, QStringLiteral("grTrans"));
    // The position before each comma sets the visual order: TRAMOUNT goes to 0, TRDATE to 1 and
    // TRDESC to 2.
    GridLayouts::restoreOrder(*f.grid, QStringLiteral("grTrans"), ini, QLatin1String(GridLayouts::TransactionsDefaultsSection));
    const QHeaderView* header = f.grid->horizontalHeader();
    // logicalIndex(0) is 2 because TRAMOUNT, logical column 2, is now shown first.
    EXPECT_EQ(header->logicalIndex(0), 2);
    EXPECT_EQ(header->logicalIndex(1), 0);
    EXPECT_EQ(header->logicalIndex(2), 1);
}

} // namespace
