// A record set opened on its last rows first: what is there at once, what waits for the rest, and
// how the rest takes its place.
#include "ItemsDatabase.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/DatasetModel.h"
#include "store/db/DbStatement.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int Rows = 1000;
constexpr int LastRows = 10; // the first read: ID 991 to 1000

class TailFirstTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base.execute(QStringLiteral("DELETE FROM ITEMS"));
        fill();
        items = base.makeItems();
        items->setTailFirst(ItemsDatabase::RewritableLine, [](Dataset& set) {
            set.setParam(QStringLiteral("FIRST_ID"), Rows - LastRows + 1);
            return QStringLiteral("  AND ID >= :FIRST_ID");
        });
        model = std::make_unique<DatasetModel>(items.get());
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Items 1 to Rows, put back as they were made.
    void fill()
    {
        DbTransaction tr(*base.db, DbTransaction::Mode::ReadWrite);
        DbStatement put(tr, QStringLiteral("UPDATE OR INSERT INTO ITEMS (ID, NAME, AMOUNT, DUE) "
                                           "VALUES (:ID, :NAME, :AMOUNT, :DUE) MATCHING (ID)"));
        for (int id = 1; id <= Rows; ++id) {
            put.bind(QStringLiteral("ID"), id);
            put.bind(QStringLiteral("NAME"), QStringLiteral("Item %1").arg(id));
            put.bind(QStringLiteral("AMOUNT"), double(id));
            put.bind(QStringLiteral("DUE"), QDate(2020, 1, 1).addDays(id));
            put.execute();
        }
        tr.commit();
    }

    int currentId() const { return items->value(QStringLiteral("ID")).toInt(); }
    int idAt(int row) const { return items->valueAt(row, items->fieldIndex(QStringLiteral("ID"))).toInt(); }
    bool waitForTheRest() const
    {
        QSignalSpy arrived(items.get(), &RecordSet::allRowsArrived);
        return items->allRowsFetched() || arrived.wait(10000);
    }

    ItemsDatabase base;
    std::unique_ptr<Dataset> items;
    std::unique_ptr<DatasetModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(TailFirstTest, TheLastRowsComeAtOnceAndTheRestArrivesBeforeThemOnTheSameRow)
{
    items->open();
    ASSERT_FALSE(items->allRowsFetched());
    ASSERT_EQ(items->rowCount(), LastRows);
    EXPECT_EQ(model->rowCount(), LastRows);
    EXPECT_EQ(idAt(0), Rows - LastRows + 1);
    items->last();
    items->prior();
    EXPECT_EQ(currentId(), Rows - 1); // moving among the rows present waits for nothing
    EXPECT_FALSE(items->allRowsFetched());

    QSignalSpy before(items.get(), &RecordSet::rowsAboutToBePrepended);
    QSignalSpy prepended(items.get(), &RecordSet::rowsPrepended);
    ASSERT_TRUE(waitForTheRest());
    ASSERT_EQ(prepended.size(), 1);
    EXPECT_EQ(prepended.first().first().toInt(), Rows - LastRows);
    EXPECT_EQ(before.size(), 1);
    EXPECT_EQ(items->rowCount(), Rows);
    EXPECT_EQ(model->rowCount(), Rows);
    for (int row = 0; row < Rows; ++row)
        ASSERT_EQ(idAt(row), row + 1);
    EXPECT_EQ(items->currentRow(), Rows - 2);
    EXPECT_EQ(currentId(), Rows - 1);
    // The text line of the first read is gone: a refresh reads everything through the original.
    EXPECT_EQ(items->lineText(ItemsDatabase::RewritableLine), QStringLiteral("-- REWRITABLE LINE"));
}

// What needs the rows before the first one present reads the rest first, and lands on the row a
// whole read would give.
TEST_F(TailFirstTest, WhatNeedsTheEarlierRowsReadsTheRestFirst)
{
    struct Case
    {
        const char* what;
        std::function<void(Dataset&)> act;
        int expectedId;
    };
    const Case cases[] = {
        {"first", [](Dataset& d) { d.first(); }, 1},
        {"prior from the first row present", [](Dataset& d) {
             d.moveTo(0);
             d.prior();
         }, Rows - LastRows},
        {"locate an early row", [](Dataset& d) { EXPECT_TRUE(d.locate({QStringLiteral("ID")}, {5})); }, 5},
        {"edit", [](Dataset& d) {
             d.last();
             d.edit();
             d.setValue(QStringLiteral("NAME"), QStringLiteral("Changed"));
             d.post();
         }, Rows},
        {"delete", [](Dataset& d) {
             d.last();
             d.remove();
         }, Rows - 1},
        {"append", [](Dataset& d) {
             d.append();
             d.setValue(QStringLiteral("NAME"), QStringLiteral("New"));
             d.post();
         }, 2000}, // the generator's next key
        {"refresh", [](Dataset& d) {
             d.last();
             d.refresh();
         }, Rows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        items->close();
        base.execute(QStringLiteral("DELETE FROM ITEMS WHERE ID > %1 OR NAME <> 'Item ' || ID").arg(Rows));
        fill();
        base.execute(QStringLiteral("ALTER SEQUENCE GEN_ITEMS RESTART WITH 1999"));
        items->open();
        ASSERT_FALSE(items->allRowsFetched());
        c.act(*items);
        EXPECT_TRUE(items->allRowsFetched());
        EXPECT_EQ(currentId(), c.expectedId);
        // The row numbers are the whole set's: the current row is where a whole read puts it.
        EXPECT_EQ(idAt(items->currentRow()), c.expectedId);
        EXPECT_GE(items->rowCount(), Rows - 1);
    }
}

// Closing while the rest is on its way drops it with the engine's handles; nothing arrives later.
TEST_F(TailFirstTest, ClosingDropsTheRestAndItsStatement)
{
    const qint64 statements = DbStatement::liveCount();
    items->open();
    EXPECT_GT(DbStatement::liveCount(), statements);
    items->close();
    EXPECT_EQ(DbStatement::liveCount(), statements);
    QSignalSpy arrived(items.get(), &RecordSet::allRowsArrived);
    EXPECT_FALSE(arrived.wait(300));
    EXPECT_EQ(items->rowCount(), 0);

    items->open(); // and a new open starts over
    ASSERT_TRUE(waitForTheRest());
    EXPECT_EQ(items->rowCount(), Rows);
    EXPECT_EQ(DbStatement::liveCount(), statements);
}

// Another part of the program changed the rows between the first read and the rest: the rest is
// then not the rows present plus earlier ones, and it replaces them, still on the same row.
TEST_F(TailFirstTest, RowsChangedMeanwhileReplaceTheFirstReadOnTheSameRow)
{
    items->open();
    items->last();
    base.execute(QStringLiteral("DELETE FROM ITEMS WHERE ID = %1").arg(Rows - 3));
    QSignalSpy reset(items.get(), &RecordSet::reset);
    ASSERT_TRUE(waitForTheRest());
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(items->rowCount(), Rows - 1);
    EXPECT_EQ(currentId(), Rows);
    EXPECT_EQ(items->currentRow(), Rows - 2);
}

// A grid on the last rows: when the rest arrives the rows on screen stay where they are, and the
// grid's current row is still the record set's.
TEST_F(TailFirstTest, TheRowsOnScreenStayWhenTheRestArrives)
{
    TallicorGrid grid;
    grid.resize(400, 200);
    grid.setRecordSet(items.get(), {QStringLiteral("ID"), QStringLiteral("NAME")});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    items->open();
    items->last();
    grid.scrollTo(grid.currentIndex());
    const int idColumn = grid.columnOfField(QStringLiteral("ID"));
    const auto topId = [&] { return grid.model()->index(grid.rowAt(0), idColumn).data().toInt(); };
    const int before = topId();
    ASSERT_GT(before, Rows - LastRows);
    ASSERT_TRUE(waitForTheRest());
    QCoreApplication::processEvents();
    EXPECT_EQ(topId(), before);
    EXPECT_EQ(grid.currentIndex().row(), items->currentRow());
    EXPECT_EQ(grid.model()->index(grid.currentIndex().row(), idColumn).data().toInt(), Rows);
}

// Keys and the scroll bar that go above the rows present bring the rest in and go on among all
// rows: Ctrl+Home reaches the very first row, up from the top row the row before it, and the
// scroll bar at its top the rows before the first screen.
TEST_F(TailFirstTest, KeysAndTheScrollBarReachTheRowsNotYetRead)
{
    struct Case
    {
        const char* what;
        std::function<void(TallicorGrid&)> act;
        int expectedId; // the current row's afterwards; 0: not moved by the case
    };
    const Case cases[] = {
        {"Ctrl+Home", [](TallicorGrid& g) { QTest::keyClick(&g, Qt::Key_Home, Qt::ControlModifier); }, 1},
        {"up from the top row", [](TallicorGrid& g) {
             g.setCurrentIndex(g.model()->index(0, 0));
             QTest::keyClick(&g, Qt::Key_Up);
         }, Rows - LastRows},
        {"the scroll bar to its top", [](TallicorGrid& g) {
             g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TallicorGrid grid;
        grid.resize(400, 200);
        grid.setRecordSet(items.get(), {QStringLiteral("ID"), QStringLiteral("NAME")});
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        items->close();
        items->open();
        items->last();
        grid.setFocus();
        ASSERT_FALSE(items->allRowsFetched());
        c.act(grid);
        EXPECT_TRUE(items->allRowsFetched());
        EXPECT_EQ(items->rowCount(), Rows);
        if (c.expectedId != 0) {
            EXPECT_EQ(currentId(), c.expectedId);
            EXPECT_EQ(grid.currentIndex().row(), items->currentRow());
        }
    }
}

// Without a text the whole set is read at once, as before.
TEST_F(TailFirstTest, NoConditionReadsEverythingAtOnce)
{
    items->setTailFirst(ItemsDatabase::RewritableLine, [](Dataset&) { return QString(); });
    items->open();
    EXPECT_TRUE(items->allRowsFetched());
    EXPECT_EQ(items->rowCount(), Rows);
}

} // namespace
