// Copy, cut and paste through the clipboard, and the tab-separated text they use.
#include "../framework/UiTestSupport.h"
#include "GridTestSupport.h"
#include "shell/ui/framework/FrameworkHooks.h"
#include "shell/ui/grid/GridCommands.h"
#include "shell/ui/grid/TabularText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

std::vector<FieldDef> itemFields()
{
    // The third gridField argument marks TOTAL as a column that paste skips.
    return {gridField(QStringLiteral("NAME")), gridField(QStringLiteral("AMOUNT"), QMetaType::Double),
            gridField(QStringLiteral("TOTAL"), QMetaType::Double, true)};
}

std::vector<QVariantList> itemRows()
{
    return {{QStringLiteral("A"), 10.0, 1.0}, {QStringLiteral("B"), 20.0, 2.0}, {QStringLiteral("C"), 30.0, 3.0}};
}

class GridClipboardTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The hook and the BulkOperation flag are global, so they are cleared after each test even
        // when it fails.
        FrameworkHooks::refreshCategoryLists = nullptr;
        ProcessState::instance().BulkOperation = false;
    }
    // The helpers go through the system clipboard, which every test here shares.
    static void setClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }
};

TEST_F(GridClipboardTest, CopyPutsTheSelectionOrTheCurrentCellAsTabSeparatedRows)
{
    GridFixture f(itemFields(), itemRows());
    // The rectangle covers rows 1 and 2 of columns 0 and 1. Cells are joined by tabs, every row
    // ends with "\r\n", and 20.0 is written as "20".
    f.grid->selectRectangle({1, 0, 2, 1});
    CopyFromGrid(f.grid.get());
    EXPECT_EQ(clipboard(), QStringLiteral("B\t20\r\nC\t30\r\n"));

    f.grid->clearGridSelection();
    f.setCurrent(0, QStringLiteral("NAME"));
    // With no selection only the current cell is copied.
    CopyFromGrid(f.grid.get());
    EXPECT_EQ(clipboard(), QStringLiteral("A\r\n"));

    f.grid->selectRows({2});
    CopyFromGrid(f.grid.get());
    // A whole-row selection copies every column, TOTAL included.
    EXPECT_EQ(clipboard(), QStringLiteral("C\t30\t3\r\n"));
}

TEST_F(GridClipboardTest, CutCopiesThenClearsTheCells)
{
    GridFixture f(itemFields(), itemRows());
    // The rectangle covers rows 0 and 1 of AMOUNT only. Those two cells are copied and then
    // emptied, while row 2 keeps 30.
    f.grid->selectRectangle({0, 1, 1, 1});
    CutFromGrid(f.grid.get());
    EXPECT_EQ(clipboard(), QStringLiteral("10\r\n20\r\n"));
    EXPECT_EQ(f.column(QStringLiteral("AMOUNT")), (QStringList{"", "", "30"}));
}

TEST_F(GridClipboardTest, PasteFillsFromTheCurrentCellPostsEachRowAndAppendsPastTheEnd)
{
    GridFixture f(itemFields(), itemRows());
    int refreshes = 0;
    FrameworkHooks::refreshCategoryLists = [&] { ++refreshes; };
    bool bulkWhilePosting = false;
    f.table->beforePost = [&](RecordSet&) { bulkWhilePosting = ProcessState::instance().BulkOperation; };
    f.setCurrent(1, QStringLiteral("NAME"));
    // Rows end with a bare "\n" here. Pasting from row 1, X and Y overwrite B and C, Z becomes a
    // new row 3, and the 99 meant for TOTAL is dropped.
    setClipboard(QStringLiteral("X\t15\t99\nY\t25\nZ\t35\n"));

    PasteIntoGrid(f.grid.get());

    EXPECT_EQ(f.column(QStringLiteral("NAME")), (QStringList{"A", "X", "Y", "Z"}));
    EXPECT_EQ(f.column(QStringLiteral("AMOUNT")), (QStringList{"10", "15", "25", "35"}));
    EXPECT_EQ(f.value(1, QStringLiteral("TOTAL")).toDouble(), 2.0) << "read-only columns are skipped";
    // Each pasted row is posted on its own, three posts in all. BulkOperation is raised during the
    // posts and lowered after. The refresh hook runs once for the whole paste.
    EXPECT_EQ(f.posts, 3);
    EXPECT_EQ(f.table->state(), RecordSet::State::Browse);
    EXPECT_TRUE(bulkWhilePosting);
    EXPECT_FALSE(ProcessState::instance().BulkOperation);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(GridClipboardTest, PasteOfTextThatIsNoNumberChangesNothingAndSaysWhy)
{
    GridFixture f(itemFields(), itemRows());
    f.setCurrent(0, QStringLiteral("NAME"));
    // "abc" cannot go into the numeric AMOUNT column, so the row's NAME is not kept either. The
    // table returns to browse state, and the message names the column.
    setClipboard(QStringLiteral("X\tabc\n"));
    MessageBoxAnswerer answerer;

    PasteIntoGrid(f.grid.get());

    EXPECT_EQ(f.column(QStringLiteral("NAME")), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(f.table->state(), RecordSet::State::Browse);
    EXPECT_FALSE(ProcessState::instance().BulkOperation);
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_TRUE(answerer.seen[0].text.contains(QStringLiteral("AMOUNT"))) << answerer.seen[0].text.toStdString();
}

TEST_F(GridClipboardTest, APasteThatFailsPartWayFinishesTheRowsThatWentInAndSaysHowMany)
{
    GridFixture f(itemFields(), itemRows());
    int refreshes = 0;
    FrameworkHooks::refreshCategoryLists = [&] { ++refreshes; };
    f.setCurrent(0, QStringLiteral("NAME"));
    // The second row fails. X stays posted in row 0, while Y and Z never reach rows 1 and 2.
    setClipboard(QStringLiteral("X\t15\nY\tabc\nZ\t35\n"));
    MessageBoxAnswerer answerer;

    PasteIntoGrid(f.grid.get());

    EXPECT_EQ(f.column(QStringLiteral("NAME")), (QStringList{"X", "B", "C"}));
    EXPECT_EQ(f.posts, 1);
    EXPECT_EQ(f.table->state(), RecordSet::State::Browse);
    EXPECT_FALSE(ProcessState::instance().BulkOperation);
    EXPECT_EQ(refreshes, 1) << "the row that went in is finished like any pasted row";
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_TRUE(answerer.seen[0].text.contains(QStringLiteral("1 of 3 rows were pasted")))
        << answerer.seen[0].text.toStdString();

    // Failing on the first row: nothing to finish, and the message says so.
    refreshes = 0;
    f.setCurrent(0, QStringLiteral("NAME"));
    // The same answerer keeps recording, so this second message is found at index 1.
    setClipboard(QStringLiteral("Q\tabc\n"));
    PasteIntoGrid(f.grid.get());
    EXPECT_EQ(refreshes, 0);
    ASSERT_EQ(answerer.seen.size(), 2);
    EXPECT_TRUE(answerer.seen[1].text.contains(QStringLiteral("No row was pasted"))) << answerer.seen[1].text.toStdString();
}

TEST_F(GridClipboardTest, PasteOnlyWhereTheGridAllowsIt)
{
    GridFixture f(itemFields(), itemRows());
    f.setCurrent(0, QStringLiteral("NAME"));
    setClipboard(QStringLiteral("X\n"));
    // Paste is refused both when the grid forbids it and when editing is switched off. After both
    // calls row 0 still reads "A".
    f.grid->setPasteAllowed(false);
    PasteIntoGrid(f.grid.get());
    f.grid->setPasteAllowed(true);
    f.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PasteIntoGrid(f.grid.get());
    EXPECT_EQ(f.value(0, QStringLiteral("NAME")).toString(), QStringLiteral("A"));
}

TEST(TabularText, CellsWithTabsLineBreaksAndQuotesReadBackUnchanged)
{
    const QList<QStringList> rows = {
        {QStringLiteral("plain"), QStringLiteral("with\ttab"), QStringLiteral("two\nlines")},
        {QStringLiteral("\"quoted\""), QStringLiteral("say \"hi\""), QString()},
        {QStringLiteral("Café €"), QStringLiteral("\r\n"), QStringLiteral("end")},
    };
    // Encoding and then decoding gives back cells holding tabs, line breaks, quotes, empty text
    // and non-ASCII text unchanged. The second call passes "\r\n" as encode's extra argument.
    EXPECT_EQ(TabularText::decode(TabularText::encode(rows)), rows);
    EXPECT_EQ(TabularText::decode(TabularText::encode(rows, QStringLiteral("\r\n"))), rows);
    // Plain unquoted text with "\r\n" row ends also decodes into rows and cells.
    EXPECT_EQ(TabularText::decode(QStringLiteral("a\tb\r\nc\td")),
              (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}}));
}

} // namespace
