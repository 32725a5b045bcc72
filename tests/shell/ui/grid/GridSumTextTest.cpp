// Sums of a grid for the status bar: signs by column name, the selection and whole-grid variants.
#include "GridTestSupport.h"
#include "shell/Settings.h"
#include "shell/ui/grid/GridCommands.h"

#include <gtest/gtest.h>

namespace {

// Columns by position: 0 TRDESC, 1 TRDACC01DEBAA, 2 TRDACC01CREAA, 3 TRCREAA, 4 TRDEBAA, 5 TRTYPE, 6 TRNOTE.
std::vector<FieldDef> registerFields()
{
    // Text fields take the helper's default string type and the four amounts are doubles, so the
    // rows below can mix numbers, text and empty cells in one table.
    return {gridField(QStringLiteral("TRDESC")),
            gridField(QStringLiteral("TRDACC01DEBAA"), QMetaType::Double),
            gridField(QStringLiteral("TRDACC01CREAA"), QMetaType::Double),
            gridField(QStringLiteral("TRCREAA"), QMetaType::Double),
            gridField(QStringLiteral("TRDEBAA"), QMetaType::Double),
            gridField(QStringLiteral("TRTYPE")),
            gridField(QStringLiteral("TRNOTE"))};
}

// Row 2 is the one whose type is "Z". The note column holds "25" on row 0 and "abc" on row 1,
// which the selection cases read as numbers.
std::vector<QVariantList> registerRows()
{
    // A default-constructed QVariant is null; it marks each empty cell in the rows.
    const QVariant none;
    return {
        {QStringLiteral("Salary"), 100.0, none, none, none, QStringLiteral("I"), QStringLiteral("25")},
        {QStringLiteral("Rent"), none, 30.0, none, none, QStringLiteral("E"), QStringLiteral("abc")},
        {QStringLiteral("Week"), 5.0, none, none, none, QStringLiteral("Z"), none}, // a subtotal row
        {QStringLiteral("Shop"), 40.0, 40.0, 7.0, 2.0, QStringLiteral("E"), none},
        {none, none, none, none, none, QStringLiteral("E"), none},
    };
}

class GridSumTextTest : public ::testing::Test
{
protected:
    // Settings is a process-wide singleton, so the rounding is saved here and put back in
    // TearDown; otherwise the format set for these tests would carry into later ones.
    void SetUp() override
    {
        savedRounding = Settings::instance().roundAmounts;
        Settings::instance().roundAmounts = 1; // "#,###;-#,###"
    }
    void TearDown() override { Settings::instance().roundAmounts = savedRounding; }
    int savedRounding = 0;
};

TEST_F(GridSumTextTest, RectangularSelections)
{
    // CellRange is filled as top, left, bottom, right, as the first case shows: rows 0 to 1 of
    // columns 1 and 2 give 100 - 30 = 70. Likewise row 3 gives 40 - 40 = 0, row 3 of columns 3 and
    // 4 gives -7 + 2 = -5, and with column 2 hidden rows 0 to 3 give 100 + 5 + 40 = 145, the "Z"
    // row included.
    const struct
    {
        const char* what;
        TallicorGrid::CellRange range;
        int hiddenColumn;
        const char* expected;
    } cases[] = {
        {"debit minus credit", {0, 1, 1, 2}, -1, "Selection Sum = 70"},
        {"back to zero after a non-zero cell", {3, 1, 3, 2}, -1, "Selection Sum = 0"},
        {"empty cells", {4, 1, 4, 4}, -1, ""},
        {"text read as numbers, 0 when not one", {0, 6, 1, 6}, -1, "Selection Sum = 25"},
        {"statement amount columns", {3, 3, 3, 4}, -1, "Selection Sum = -5"},
        {"text that is no number counts 0", {1, 0, 1, 2}, -1, "Selection Sum = -30"},
        {"hidden columns do not count", {0, 1, 3, 2}, 2, "Selection Sum = 145"},
        {"a type column counts as text", {0, 5, 0, 5}, -1, ""},
    };
    // Each case builds a fresh fixture, so a column hidden or a selection made by one case never
    // reaches the next.
    for (const auto& c : cases) {
        GridFixture f(registerFields(), registerRows());
        if (c.hiddenColumn >= 0)
            f.grid->setColumnHidden(c.hiddenColumn, true);
        f.grid->selectRectangle(c.range);
        // ASSERT stops the whole test when the grid did not take the range as a rectangle, since
        // the text check would then say nothing.
        ASSERT_EQ(f.grid->selectionKind(), TallicorGrid::SelectionKind::Rectangle) << c.what;
        EXPECT_EQ(GridSumText(f.grid.get(), false), QString::fromUtf8(c.expected)) << c.what;
    }
}

// Without the whole-grid flag, only rectangles get a sum: no selection, whole rows, whole columns
// and select-all each give an empty string.
TEST_F(GridSumTextTest, OtherSelectionsGiveNoText)
{
    GridFixture f(registerFields(), registerRows());
    EXPECT_EQ(GridSumText(f.grid.get(), false), QString()); // nothing selected
    f.grid->selectRows({0, 1});
    EXPECT_EQ(GridSumText(f.grid.get(), false), QString());
    f.grid->selectColumns({1});
    EXPECT_EQ(GridSumText(f.grid.get(), false), QString());
    f.grid->selectAll();
    EXPECT_EQ(GridSumText(f.grid.get(), false), QString());
}

// Unlike the selection cases, the whole-grid sums leave out the note column's "25". The grid's
// name decides whether the "Z" row counts.
TEST_F(GridSumTextTest, WholeGridSkipsSubtotalRowsOfTheRegisterOnly)
{
    const struct
    {
        const char* gridName;
        int hiddenColumn;
        const char* expected;
    } cases[] = {
        {"grTrans", -1, "Sum = 65"},    // 100 + 40 - 30 - 40 - 7 + 2
        {"grForecast", -1, "Sum = 70"}, // the "Z" row counts outside the register
        {"grTrans", 2, "Sum = 135"},    // hidden credit column left out
    };
    for (const auto& c : cases) {
        GridFixture f(registerFields(), registerRows(), 10, QString::fromUtf8(c.gridName));
        if (c.hiddenColumn >= 0)
            f.grid->setColumnHidden(c.hiddenColumn, true);
        EXPECT_EQ(GridSumText(f.grid.get(), true), QString::fromUtf8(c.expected)) << c.gridName;
    }
}

// An empty result means no amount was found, not a zero total: 12 - 12 shows "Sum = 0", while a
// row with no amounts gives an empty string.
TEST_F(GridSumTextTest, WholeGridOfBalancedOrEmptyAmounts)
{
    const QVariant none;
    GridFixture balanced(registerFields(), {{QStringLiteral("a"), 12.0, 12.0, none, none, QStringLiteral("E"), none}});
    EXPECT_EQ(GridSumText(balanced.grid.get(), true), QStringLiteral("Sum = 0"));
    GridFixture empty(registerFields(), {{QStringLiteral("a"), none, none, none, none, QStringLiteral("E"), none}});
    EXPECT_EQ(GridSumText(empty.grid.get(), true), QString());
}

// In doubles 0.1 + 0.2 - 0.3 leaves about 5.55e-17, not 0; with roundAmounts set to 0 the sum must
// still print as 0.
TEST_F(GridSumTextTest, DecimalFractionsThatCancelGiveZero)
{
    Settings::instance().roundAmounts = 0;
    const QVariant none;
    GridFixture f(registerFields(), {{QStringLiteral("a"), 0.1, none, none, none, QStringLiteral("E"), none},
                                     {QStringLiteral("b"), 0.2, 0.3, none, none, QStringLiteral("E"), none}});
    f.grid->selectRectangle({0, 1, 1, 2});
    EXPECT_EQ(GridSumText(f.grid.get(), false), QStringLiteral("Selection Sum = 0"));
}

} // namespace
