// Keys in a grid and the shared deletion: new rows, cells, rows, marks and the sections' commands.
#include "../framework/UiTestSupport.h"
#include "GridTestSupport.h"
#include "shell/Settings.h"
#include "shell/ui/framework/FrameworkHooks.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/GridCommands.h"

#include <QAction>
#include <QDate>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::vector<FieldDef> itemFields()
{
    return {gridField(QStringLiteral("NAME")), gridField(QStringLiteral("AMOUNT"), QMetaType::Double)};
}

std::vector<QVariantList> itemRows()
{
    return {{QStringLiteral("A"), 10.0}, {QStringLiteral("B"), 20.0}, {QStringLiteral("C"), 30.0}};
}

// ProcessState and AppendAtEnd are process-wide. Every flag is cleared before and after each test,
// so one test's marks cannot leak into the next.
class GridKeysTest : public ::testing::Test
{
protected:
    void SetUp() override { resetMarks(); }
    void TearDown() override
    {
        resetMarks();
        // Hooks set by a test capture its locals by reference. Clearing the hook keeps a later
        // post from calling into a finished test.
        FrameworkHooks::afterPostProcessing = nullptr;
    }
    static void resetMarks()
    {
        ProcessState& s = ProcessState::instance();
        s.BulkOperation = s.RecordDirty = s.ActualRecalcPending = s.ForecastRecalcPending = false;
        s.BalanceSheetStale = s.NetWorthStale = s.DashByMonthStale = s.DashByYearStale = s.StatementStale = false;
        s.RecalcCleanupRequested = s.ShiftSelectPending = false;
        // AppendAtEnd() returns an assignable reference to the shared flag.
        AppendAtEnd() = false;
    }
    // Calls the handler directly and returns its answer: true when it consumed the key, false when
    // the key goes on to the grid's own handling.
    static bool key(GridFixture& f, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return HandleGridKeyDown(key, modifiers, f.table.get(), f.grid.get());
    }
};

TEST_F(GridKeysTest, DeleteOnAnUntouchedNewRowCancelsIt)
{
    GridFixture f(itemFields(), itemRows());
    // append() leaves an untouched row in Insert state at the end, as row 3.
    f.table->append();
    ASSERT_EQ(f.grid->currentIndex().row(), 3); // the grid follows the new row
    // With nothing typed, Delete cancels the insert instead of clearing a cell, so the row
    // vanishes and the table is back in Browse.
    EXPECT_TRUE(key(f, Qt::Key_Delete));
    EXPECT_EQ(f.table->rowCount(), 3);
    EXPECT_EQ(f.table->state(), RecordSet::State::Browse);
    EXPECT_EQ(f.posts, 0) << "the dropped row must not be stored on the way out";
}

TEST_F(GridKeysTest, DeleteOnANewRowWithDataStoresItThenClearsTheCurrentCell)
{
    GridFixture f(itemFields(), itemRows());
    f.table->append();
    f.table->setValue(QStringLiteral("NAME"), QStringLiteral("D"));
    f.table->setValue(QStringLiteral("AMOUNT"), 5.0);
    f.grid->setCurrentIndex(f.index(3, QStringLiteral("AMOUNT")));
    // Order matters here. The typed row is posted first, giving four rows, and only then is the
    // current AMOUNT cell cleared, so D survives with an empty amount.
    EXPECT_TRUE(key(f, Qt::Key_Delete));
    EXPECT_EQ(f.table->rowCount(), 4);
    EXPECT_EQ(f.value(3, QStringLiteral("NAME")).toString(), QStringLiteral("D"));
    EXPECT_TRUE(f.value(3, QStringLiteral("AMOUNT")).isNull());
    EXPECT_EQ(f.table->state(), RecordSet::State::Browse);
}

TEST_F(GridKeysTest, DeleteOnAStoredRowClearsOnlyTheCurrentCell)
{
    GridFixture f(itemFields(), itemRows());
    f.setCurrent(1, QStringLiteral("AMOUNT"));
    // On a stored row, Delete only nulls the current cell: row 1's AMOUNT goes blank and nothing
    // is removed.
    EXPECT_TRUE(key(f, Qt::Key_Delete));
    EXPECT_EQ(f.column(QStringLiteral("NAME")), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(f.column(QStringLiteral("AMOUNT")), (QStringList{"10", "", "30"}));
    EXPECT_EQ(f.table->rowCount(), 3);
}

TEST_F(GridKeysTest, DeleteRemovesSelectedRowsAndClearsRectangles)
{
    GridFixture rows(itemFields(), itemRows());
    rows.grid->selectRows({0, 2});
    EXPECT_TRUE(key(rows, Qt::Key_Delete));
    EXPECT_EQ(rows.column(QStringLiteral("NAME")), QStringList{"B"});

    GridFixture all(itemFields(), itemRows());
    all.grid->selectAll();
    EXPECT_TRUE(key(all, Qt::Key_Delete));
    EXPECT_EQ(all.table->rowCount(), 0);

    GridFixture cells(itemFields(), itemRows());
    // A rectangle covering AMOUNT in the first two rows clears just those two cells. NAME is
    // untouched and no row is removed.
    cells.grid->selectRectangle({0, 1, 1, 1});
    EXPECT_TRUE(key(cells, Qt::Key_Delete));
    EXPECT_EQ(cells.column(QStringLiteral("AMOUNT")), (QStringList{"", "", "30"}));
    EXPECT_EQ(cells.column(QStringLiteral("NAME")), (QStringList{"A", "B", "C"}));

    GridFixture columns(itemFields(), itemRows());
    columns.grid->selectColumns({0});
    MessageBoxAnswerer yes(QMessageBox::Yes); // a whole column is cleared only after asking
    EXPECT_TRUE(key(columns, Qt::Key_Delete));
    EXPECT_EQ(columns.column(QStringLiteral("NAME")), (QStringList{"", "", ""}));
    EXPECT_EQ(columns.column(QStringLiteral("AMOUNT")), (QStringList{"10", "20", "30"}));
}

// Each case deletes row 1 under a dataset tag and checks which recalculation and stale marks the
// deletion sets. otherStale stands for the balance sheet, statement and both dashboard marks
// together.
TEST_F(GridKeysTest, DeletionSetsTheMarksOfItsDatasetUnderBulkOperation)
{
    const struct
    {
        int tag;
        bool actual, forecast, netWorth, otherStale;
    } cases[] = {
        {10, true, false, true, true},
        {20, false, true, true, false},
        {120, false, false, true, false},
        {50, false, false, false, false},
    };
    for (const auto& c : cases) {
        resetMarks();
        int afterPostRuns = 0;
        // Post-processing must see BulkOperation already off, so the deletion has to clear it
        // before this hook runs.
        FrameworkHooks::afterPostProcessing = [&] {
            EXPECT_FALSE(ProcessState::instance().BulkOperation);
            ++afterPostRuns;
        };
        GridFixture f(itemFields(), itemRows(), c.tag);
        bool bulkWhileDeleting = false;
        // Records the flag while the row is being deleted, which shows the deletion itself ran
        // with BulkOperation on.
        f.table->afterDelete = [&](RecordSet&) { bulkWhileDeleting = ProcessState::instance().BulkOperation; };
        f.grid->selectRows({1});
        DeleteGridSelection(f.grid.get());

        const ProcessState& s = ProcessState::instance();
        EXPECT_TRUE(bulkWhileDeleting) << c.tag;
        EXPECT_FALSE(s.BulkOperation) << c.tag;
        EXPECT_EQ(s.ActualRecalcPending, c.actual) << c.tag;
        EXPECT_EQ(s.ForecastRecalcPending, c.forecast) << c.tag;
        EXPECT_EQ(s.NetWorthStale, c.netWorth) << c.tag;
        EXPECT_EQ(s.BalanceSheetStale && s.StatementStale && s.DashByMonthStale && s.DashByYearStale, c.otherStale)
            << c.tag;
        // The hook runs once only when some recalculation is pending. Tag 10 sets the actual one
        // and gives one run; tag 120 sets neither and gives none.
        EXPECT_EQ(afterPostRuns, (c.actual || c.forecast) ? 1 : 0) << c.tag;
    }
}

TEST_F(GridKeysTest, BulkOperationIsClearedWhenTheDeletionFails)
{
    GridFixture f(itemFields(), itemRows(), 10);
    // The refusal escapes DeleteGridSelection to the caller. BulkOperation must still be cleared,
    // and all three rows remain.
    f.table->beforeDelete = [](RecordSet&) { throw std::runtime_error("refused"); };
    f.grid->selectRows({0});
    EXPECT_THROW(DeleteGridSelection(f.grid.get()), std::runtime_error);
    EXPECT_FALSE(ProcessState::instance().BulkOperation);
    EXPECT_EQ(f.table->rowCount(), 3);
}

TEST_F(GridKeysTest, StatementImportGridDeletesOnlyWithoutASelection)
{
    // Under tag 70, a row selection makes the deletion do nothing. With no selection it acts, and
    // it clears the current cell (row 0's NAME) instead of removing a row.
    GridFixture f(itemFields(), itemRows(), 70);
    f.setCurrent(0, QStringLiteral("NAME"));
    f.grid->selectRows({1});
    DeleteGridSelection(f.grid.get());
    EXPECT_EQ(f.table->rowCount(), 3);
    f.grid->clearGridSelection();
    DeleteGridSelection(f.grid.get());
    EXPECT_EQ(f.column(QStringLiteral("NAME")), (QStringList{"", "B", "C"}));
}

TEST_F(GridKeysTest, CtrlDeleteRunsTheSectionsCommandOnceAndNeverTheGridsOwn)
{
    const struct
    {
        int tag;
        bool withCommand;
        int expectedRuns;
    } cases[] = {
        {10, true, 1},   // transactions: "Delete Transaction"
        {120, true, 1},  // loan terms
        {40, false, 0},  // budget dashboard: no command
        {110, true, 0},  // categories dialog: not routed
    };
    for (const auto& c : cases) {
        GridFixture f(itemFields(), itemRows(), c.tag);
        // The key is sent as a real event with shared key handling on, unlike the key() helper,
        // which calls HandleGridKeyDown directly.
        f.grid->setSharedKeyHandling(true);
        QAction deleteCommand(QStringLiteral("Delete"));
        int runs = 0;
        // Counts triggers, so a command run twice by one key press shows up as 2.
        QObject::connect(&deleteCommand, &QAction::triggered, [&] { ++runs; });
        if (c.withCommand)
            f.grid->setDeleteCommand(&deleteCommand);
        f.setCurrent(1, QStringLiteral("NAME"));
        QTest::keyClick(f.grid.get(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(runs, c.expectedRuns) << c.tag;
        // In every case the grid's own deletion must not run: all three rows and all names stay.
        EXPECT_EQ(f.table->rowCount(), 3) << c.tag;
        EXPECT_EQ(f.column(QStringLiteral("NAME")), (QStringList{"A", "B", "C"})) << c.tag;
    }
}

// A section's delete command as the sections build theirs: it asks its own question and then
// lets the grid delete the selected rows.
struct SectionDeleteCommand
{
    // The lambda captures this, so the object must stay where it was built. QAction is a QObject
    // and cannot be copied or moved, which keeps it in place.
    explicit SectionDeleteCommand(TallicorGrid* grid) : action(QStringLiteral("Delete Item"))
    {
        QObject::connect(&action, &QAction::triggered, [this, grid] {
            // Counted before the question is asked, so a run answered No still counts.
            ++runs;
            // The rows go only when the confirmation returns true; the tests answer it through
            // MessageBoxAnswerer.
            if (AskConfirmation(QStringLiteral("Delete these items and everything that belongs to them?")))
                DeleteGridSelection(grid);
        });
    }
    QAction action;
    int runs = 0;
};

// Both Delete and the Cut shortcut must reach the command exactly once and show its question
// exactly once. Rows go only on Yes: row 1 with Yes leaves A and C, and everything with Yes leaves
// nothing.
TEST_F(GridKeysTest, EveryDeletionOfRowsGoesThroughTheSectionsCommandAndItsQuestion)
{
    enum class Gesture { DeleteKey, Cut };
    const struct
    {
        Gesture gesture;
        bool everything;
        QMessageBox::StandardButton answer;
        QStringList namesLeft;
    } cases[] = {
        {Gesture::DeleteKey, true, QMessageBox::No, {"A", "B", "C"}},
        {Gesture::DeleteKey, true, QMessageBox::Yes, {}},
        {Gesture::DeleteKey, false, QMessageBox::No, {"A", "B", "C"}},
        {Gesture::DeleteKey, false, QMessageBox::Yes, {"A", "C"}},
        {Gesture::Cut, true, QMessageBox::No, {"A", "B", "C"}},
        {Gesture::Cut, false, QMessageBox::Yes, {"A", "C"}},
    };
    for (const auto& c : cases) {
        // A label naming the failing case, such as "cut row yes".
        const std::string what = std::string(c.gesture == Gesture::Cut ? "cut " : "delete ") +
                                 (c.everything ? "all" : "row") + (c.answer == QMessageBox::Yes ? " yes" : " no");
        GridFixture f(itemFields(), itemRows(), 50);
        f.grid->setSharedKeyHandling(true);
        SectionDeleteCommand command(f.grid.get());
        f.grid->setDeleteCommand(&command.action);
        if (c.everything)
            f.grid->selectAll();
        else
            f.grid->selectRows({1});
        MessageBoxAnswerer answerer(c.answer);
        if (c.gesture == Gesture::Cut)
            QTest::keySequence(f.grid.get(), QKeySequence::Cut);
        else
            QTest::keyClick(f.grid.get(), Qt::Key_Delete);
        EXPECT_EQ(command.runs, 1) << what;
        // Exactly one box is expected, so the grid must not add a question of its own to the
        // command's.
        ASSERT_EQ(answerer.seen.size(), 1) << what;
        EXPECT_TRUE(answerer.seen[0].text.startsWith(QStringLiteral("Delete these items"))) << what;
        EXPECT_EQ(f.column(QStringLiteral("NAME")), c.namesLeft) << what;
    }

    // A disabled command deletes nothing, and the grid does not delete in its place.
    GridFixture f(itemFields(), itemRows(), 50);
    SectionDeleteCommand command(f.grid.get());
    command.action.setEnabled(false);
    f.grid->setDeleteCommand(&command.action);
    f.grid->selectAll();
    // The key still counts as handled, yet the disabled command removes nothing.
    EXPECT_TRUE(key(f, Qt::Key_Delete));
    EXPECT_EQ(f.table->rowCount(), 3);
}

// With no command and confirmation on, one question is asked. No keeps all three rows; Yes removes
// rows 0 and 1 and leaves one.
TEST_F(GridKeysTest, WithoutACommandTheGridAsksWhenSetToAsk)
{
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        GridFixture f(itemFields(), itemRows());
        f.grid->setConfirmDelete(true);
        f.grid->selectRows({0, 1});
        MessageBoxAnswerer answerer(answer);
        EXPECT_TRUE(key(f, Qt::Key_Delete));
        EXPECT_EQ(answerer.seen.size(), 1);
        EXPECT_EQ(f.table->rowCount(), answer == QMessageBox::Yes ? 1 : 3);
    }
}

// Three columns refuse a whole-column clear with a warning instead of a question: a protected
// field, a date field and a required field. Any other column is cleared only after a question
// answered Yes.
TEST_F(GridKeysTest, AWholeKeyColumnIsNeverClearedAndOtherColumnsOnlyAfterAsking)
{
    std::vector<FieldDef> fields = itemFields();
    fields.push_back(gridField(QStringLiteral("DUE"), QMetaType::QDate));
    fields.push_back(gridField(QStringLiteral("CODE")));
    // Making CODE required is what makes its column refuse below.
    fields.back().required = true;
    const std::vector<QVariantList> rows = {{QStringLiteral("A"), 10.0, QDate(2026, 1, 1), QStringLiteral("x")},
                                            {QStringLiteral("B"), 20.0, QDate(2026, 1, 2), QStringLiteral("y")}};
    const struct
    {
        const char* field;
        QMessageBox::StandardButton answer;
        bool cleared;
        bool refused;
    } cases[] = {
        {"NAME", QMessageBox::Yes, false, true}, // declared by the section
        {"DUE", QMessageBox::Yes, false, true},  // dates
        {"CODE", QMessageBox::Yes, false, true}, // required
        {"AMOUNT", QMessageBox::No, false, false},
        {"AMOUNT", QMessageBox::Yes, true, false},
    };
    for (const auto& c : cases) {
        GridFixture f(fields, rows);
        // Given in lower case, yet it still protects NAME, so the list is matched without regard
        // to case.
        f.grid->setProtectedFields({QStringLiteral("name")});
        const QString field = QLatin1String(c.field);
        const QStringList before = f.column(field);
        f.grid->selectColumns({f.grid->columnOfField(field)});
        MessageBoxAnswerer answerer(c.answer);
        // Both gestures are tried on a refused column, so Delete and Cut must each refuse. The
        // loop stops after Delete once a column has been cleared. Only the first box is checked.
        for (const auto& gesture : {0, 1}) {
            if (gesture == 0)
                EXPECT_TRUE(key(f, Qt::Key_Delete));
            else
                CutFromGrid(f.grid.get());
            if (c.cleared)
                break;
        }
        // A cleared column reads as two empty strings, one per row.
        const QStringList expected = c.cleared ? QStringList{QString(), QString()} : before;
        EXPECT_EQ(f.column(field), expected) << c.field;
        ASSERT_FALSE(answerer.seen.isEmpty()) << c.field;
        EXPECT_EQ(answerer.seen[0].icon, c.refused ? QMessageBox::Warning : QMessageBox::Question) << c.field;
        if (c.refused) {
            EXPECT_TRUE(answerer.seen[0].text.contains(QStringLiteral("cannot be cleared"))) << c.field;
        }
    }
}

TEST_F(GridKeysTest, EscapeCancelsThePendingEdit)
{
    GridFixture f(itemFields(), itemRows());
    f.table->moveTo(1);
    f.table->edit();
    f.table->setValue(QStringLiteral("NAME"), QStringLiteral("changed"));
    // Escape drops the pending change, so row 1's NAME reads B again.
    EXPECT_TRUE(key(f, Qt::Key_Escape));
    EXPECT_EQ(f.value(1, QStringLiteral("NAME")).toString(), QStringLiteral("B"));
    EXPECT_FALSE(key(f, Qt::Key_Escape)); // nothing to cancel: the key goes on
}

TEST_F(GridKeysTest, DownOnTheLastRowMarksAppendAtEndAndNeverStacksNewRows)
{
    GridFixture f(itemFields(), itemRows());
    f.table->moveTo(1);
    // Down on a row other than the last goes on and sets no mark.
    EXPECT_FALSE(key(f, Qt::Key_Down));
    EXPECT_FALSE(AppendAtEnd());

    f.table->moveTo(2);
    // On the last row, row 2, Down still goes on but now marks AppendAtEnd.
    EXPECT_FALSE(key(f, Qt::Key_Down));
    EXPECT_TRUE(AppendAtEnd());

    f.table->append(); // untouched new row at the end
    // Down on an untouched new row is swallowed, so no second new row is stacked below it. Once
    // the row holds data, Down goes on again.
    EXPECT_TRUE(key(f, Qt::Key_Down));
    f.table->setValue(QStringLiteral("NAME"), QStringLiteral("D"));
    EXPECT_FALSE(key(f, Qt::Key_Down));
}

TEST_F(GridKeysTest, DownOnTheLastRowAppendsWhereTheGridAllowsIt)
{
    GridFixture f(itemFields(), itemRows());
    f.grid->setSharedKeyHandling(true);
    f.grid->setAppendAllowed(true);
    f.setCurrent(2, QStringLiteral("NAME"));
    // Down from the last row appends a fourth row in Insert state and moves the current row onto
    // it.
    QTest::keyClick(f.grid.get(), Qt::Key_Down);
    EXPECT_EQ(f.table->rowCount(), 4);
    EXPECT_EQ(f.table->state(), RecordSet::State::Insert);
    EXPECT_EQ(f.grid->currentIndex().row(), 3);
    QTest::keyClick(f.grid.get(), Qt::Key_Down); // no second row below an untouched one
    EXPECT_EQ(f.table->rowCount(), 4);
}

TEST_F(GridKeysTest, ShiftArrowWhileEditingMarksShiftSelectPending)
{
    GridFixture f(itemFields(), itemRows());
    // Without an edit in progress, Shift+Down is neither handled nor marks anything.
    EXPECT_FALSE(key(f, Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_FALSE(ProcessState::instance().ShiftSelectPending);
    f.table->edit();
    // Only the mark is checked here, not whether the key was consumed.
    key(f, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(ProcessState::instance().ShiftSelectPending);
}

// Four cases. Enter normally posts and moves down. The grNetWorth grid under tag 40 posts but
// stays. An untouched new row stays in Insert with nothing to post. A pending recalculation
// cleanup keeps the current row.
TEST_F(GridKeysTest, EnterMovesOnAndPostsExceptWhereItMustStay)
{
    GridFixture moves(itemFields(), itemRows());
    moves.setCurrent(0, QStringLiteral("NAME"));
    moves.table->edit();
    moves.table->setValue(QStringLiteral("NAME"), QStringLiteral("A2"));
    HandleGridEnter(moves.grid.get());
    EXPECT_EQ(moves.table->currentRow(), 1);
    EXPECT_EQ(moves.value(0, QStringLiteral("NAME")).toString(), QStringLiteral("A2"));
    EXPECT_EQ(moves.posts, 1);

    GridFixture netWorth(itemFields(), itemRows(), 40, QStringLiteral("grNetWorth"));
    netWorth.setCurrent(0, QStringLiteral("NAME"));
    netWorth.table->edit();
    netWorth.table->setValue(QStringLiteral("NAME"), QStringLiteral("A2"));
    HandleGridEnter(netWorth.grid.get());
    EXPECT_EQ(netWorth.table->currentRow(), 0);
    EXPECT_EQ(netWorth.posts, 1); // posted in place

    GridFixture inserting(itemFields(), itemRows());
    inserting.table->append();
    HandleGridEnter(inserting.grid.get());
    EXPECT_EQ(inserting.table->currentRow(), 3);
    EXPECT_EQ(inserting.table->state(), RecordSet::State::Insert); // untouched: nothing to post

    GridFixture pendingDate(itemFields(), itemRows());
    pendingDate.setCurrent(0, QStringLiteral("NAME"));
    // Set without any edit, this flag alone keeps Enter on row 0.
    ProcessState::instance().RecalcCleanupRequested = true;
    HandleGridEnter(pendingDate.grid.get());
    EXPECT_EQ(pendingDate.table->currentRow(), 0);
}

} // namespace
