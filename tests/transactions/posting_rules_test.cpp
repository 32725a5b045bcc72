/*
 * Exercises the posting rules of the transaction register through the fixture's register dataset,
 * the rules object and direct SQL on TRANSACTIONS. It covers when a new row is kept or dropped,
 * where it is placed by date and order, how deletions are grouped, and how stored balances and the
 * deferred recalculation timer behave. Most tests write rows with addRow and recalculateAll, open
 * the register, drive it with insert, edit, setValue and post, then compare placesOf, scalar
 * queries and expectBalancesAreRunningSums with the expected state. The ProcessState singleton
 * carries the edit, dirty, recalc and bulk flags that several tests set by hand and check
 * afterwards. The last tests cover re-reading with a kept position, scheduled definitions and the
 * in-memory copy of the register.
 */
#include "NamedCase.h"
#include "tests/transactions/RegisterFixture.h"

#include "store/dataset/MemTable.h"

#include <QTimer>

namespace {

// Amount columns shared by the tests below; setting one on a new row is enough to make that row a
// change that post stores.
const QString Cash = QStringLiteral("TRDACC01CREAA");
const QString BankIn = QStringLiteral("TRDACC02DEBAA");

// Adds two helpers to the register fixture; the tests reach the register through reg() and the
// posting rules through rules().
class PostingRulesTest : public RegisterFixture
{
protected:
    // Three rows: 10 January #1 and #2, 12 January #1.
    void openOnThreeRows()
    {
        // Two rows share 10 January so orders #1 and #2 exist on one date, which the placement
        // tests rely on; 11 January stays free for a row moved there.
        addRow(QDate(2024, 1, 10), "a");
        addRow(QDate(2024, 1, 10), "b");
        addRow(QDate(2024, 1, 12), "c");
        // Recalculation runs before opening, so the register reads rows whose balances are already
        // computed.
        recalculateAll();
        reg()->open();
        ASSERT_EQ(reg()->rowCount(), 3);
    }

    // A new row before the cursor's row, given a comment, posted.
    void insertWithComment(const QString& comment)
    {
        // Setting TRRMK is what makes the new row a change: a new row posted untouched is dropped,
        // as the first test shows.
        reg()->insert();
        reg()->setValue("TRRMK", comment);
        reg()->post();
    }
};

} // namespace

TEST_F(PostingRulesTest, AnUntouchedNewRowIsNeverStoredAndLeavesTheMarksAsTheyWere)
{
    openOnThreeRows();
    reg()->last();
    reg()->insert();
    EXPECT_TRUE(ProcessState::instance().EditInProgress);
    // Posting a new row nothing was typed into leaves insert mode without a write: the state
    // returns to Browse and the count stays at 3.
    reg()->post();
    EXPECT_EQ(reg()->state(), RecordSet::State::Browse);
    EXPECT_EQ(reg()->rowCount(), 3);

    // Moving away from a new row drops it as well.
    reg()->first();
    reg()->insert();
    // next() from an untouched new row discards it the same way post does, instead of storing an
    // empty row.
    reg()->next();
    EXPECT_EQ(reg()->rowCount(), 3);

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 3);
    const ProcessState& marks = ProcessState::instance();
    // Dropping the row also clears the edit marks that insert raised, and no recalculation is
    // asked for, since nothing was stored.
    EXPECT_FALSE(marks.EditInProgress || marks.RecordDirty);
    EXPECT_FALSE(marks.ActualRecalcPending || marks.FullRecalcRequested || marks.RecalcCleanupRequested);
    // The drop is silent: neither an information nor a database handler message is produced.
    EXPECT_TRUE(informations.isEmpty());
    EXPECT_TRUE(handlerMessages.isEmpty());
}

TEST_F(PostingRulesTest, ANewRowWhoseDateWasTypedIsKept)
{
    openOnThreeRows();
    reg()->last();
    reg()->insert();
    reg()->setValue("TRDATE", QDate(2024, 1, 13)); // typed by the user, after the row's defaults
    // The typed date counts as a change even though the defaults had already filled a date, so the
    // row is stored as the fourth.
    reg()->post();
    EXPECT_EQ(reg()->rowCount(), 4);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRDATE = DATE '2024-01-13'").toInt(), 1);
}

TEST_F(PostingRulesTest, AnEmptyDateIsRefusedWithItsMessageAndTheRowStaysInEdit)
{
    openOnThreeRows();
    reg()->first();
    reg()->edit();
    reg()->setValue("TRDATE", QVariant());
    // A blank date makes post throw SilentAbort after the handler shows BlankDate; nothing is
    // written and the record set stays in Edit so the user can correct it.
    EXPECT_THROW(reg()->post(), SilentAbort);
    EXPECT_EQ(handlerMessages, QStringList{DatabaseErrorPolicy::BlankDate});
    EXPECT_EQ(reg()->state(), RecordSet::State::Edit);
    reg()->setValue("TRDATE", QDate(2024, 1, 11));
    // With a date typed the same edit posts; "a" moves to 11 January as #1 while "b" keeps #2 on
    // 10 January, so orders left behind are not closed up by this post.
    reg()->post();
    EXPECT_EQ(placesOf(), (QStringList{"01-10#2 b", "01-11#1 a", "01-12#1 c"}));

    // A new row as well.
    reg()->insert();
    // The amount makes this new row a change, so the refusal below comes from the blank date and
    // not from the untouched-row drop.
    reg()->setValue(Cash, 3.0);
    reg()->setValue("TRDATE", QVariant());
    EXPECT_THROW(reg()->post(), SilentAbort);
    EXPECT_EQ(reg()->state(), RecordSet::State::Insert);
    // The refused insert writes nothing: the table still holds the three original rows.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 3);
}

// --- where a new row goes ---------------------------------------------------------------------------

TEST_F(PostingRulesTest, ANewRowTakesTheDateOfTheRowAboveAndTheOrderAfterIt)
{
    openOnThreeRows();
    reg()->last(); // 12 January: the row above is 10 January #2
    insertWithComment("new");
    // Traced: the cursor is on 01-12#1, the row above is 01-10#2, so the new row gets 10 January
    // and order 2 + 1 = 3, and "c" keeps its place.
    EXPECT_EQ(reg()->value("TRDATE").toDate(), QDate(2024, 1, 10));
    EXPECT_EQ(placesOf(), (QStringList{"01-10#1 a", "01-10#2 b", "01-10#3 new", "01-12#1 c"}));

    ASSERT_TRUE(reg()->locate({"TRRMK"}, {"b"})); // the row above is #1: the new row makes room at #2
    // The new row takes #2 and every later row of 10 January moves down one: "b" from #2 to #3 and
    // "new" from #3 to #4.
    insertWithComment("between");
    EXPECT_EQ(placesOf(), (QStringList{"01-10#1 a", "01-10#2 between", "01-10#3 b", "01-10#4 new", "01-12#1 c"}));

    reg()->first(); // nothing above the first row: the new row takes its place
    // So "first" becomes 01-10#1 and "a" moves down to #2, as the first two places show.
    insertWithComment("first");
    EXPECT_EQ(placesOf().mid(0, 2), (QStringList{"01-10#1 first", "01-10#2 a"}));

    rules().state().AppendAtEnd = true; // Down on the last row
    reg()->last();
    reg()->append();
    reg()->setValue("TRRMK", "appended");
    reg()->post();
    // With AppendAtEnd set the row follows the last row instead of the cursor rule: 12 January #1
    // is last, so the new row becomes 12 January #2; the post then clears the flag.
    EXPECT_EQ(placesOf().last(), "01-12#2 appended");
    EXPECT_FALSE(rules().state().AppendAtEnd);
    // After all these shifts of order the stored balances must still be sums over the rows taken
    // in date and order.
    expectBalancesAreRunningSums();
}

TEST_F(PostingRulesTest, AnEditOfARowTheDatabaseMovedKeepsItsNewPlace)
{
    openOnThreeRows();
    ProcessState::instance().AutoRecalc = false; // no re-read after the posts
    ASSERT_TRUE(reg()->locate({"TRRMK"}, {"b"}));
    insertWithComment("between"); // takes #2; the database moves "b" to #3
    ASSERT_TRUE(reg()->locate({"TRRMK"}, {"b"}));
    EXPECT_EQ(reg()->value("TRORDER").toInt(), 2); // what the register still holds
    reg()->edit();
    reg()->setValue(Cash, 2.0);
    // Posting the stale order 2 must not write it back: "b" stays at #3 where the database put it,
    // and "between" keeps #2.
    reg()->post();
    EXPECT_EQ(placesOf(), (QStringList{"01-10#1 a", "01-10#2 between", "01-10#3 b", "01-12#1 c"}));
    // With AutoRecalc off the posts left a recalculation pending, so this explicit run returns
    // true and brings the balances up to date.
    EXPECT_TRUE(rules().recalculateBalancesNow());
    expectBalancesAreRunningSums();
}

TEST_F(PostingRulesTest, ANewRowInAnEmptyRegisterTakesTodaysDate)
{
    reg()->open();
    reg()->insert();
    // With no row above to copy from, the date falls back to the current day and the type id to 2.
    EXPECT_EQ(reg()->value("TRDATE").toDate(), QDate::currentDate());
    EXPECT_EQ(reg()->value("TRTYPEID").toInt(), 2);
    EXPECT_FALSE(ProcessState::instance().RecordDirty); // starting values are no change
    // Typing an amount is what makes the row a change, so post stores it.
    reg()->setValue(Cash, 4.0);
    reg()->post();
    EXPECT_EQ(scalar("SELECT TRDATE FROM TRANSACTIONS").toDate(), QDate::currentDate());
    // The row is stored with TRTYPE "E" for the default type id 2 set at insert.
    EXPECT_EQ(scalar("SELECT TRTYPE FROM TRANSACTIONS").toString(), "E");
}

TEST_F(PostingRulesTest, ANewRowBelowASubtotalRowStartsItsWeek)
{
    addRow(QDate(2024, 1, 10), "week 2");
    addRow(QDate(2024, 1, 16), "week 3 first");
    addRow(QDate(2024, 1, 16), "week 3 second");
    // The subtotal row dated 14 January sorts between the 10 January row and the 16 January rows,
    // so it becomes the row above "week 3 first".
    addSubtotalRowDated(QDate(2024, 1, 14));
    reg()->open();
    ASSERT_EQ(reg()->rowCount(), 4);
    ASSERT_TRUE(reg()->locate({"TRRMK"}, {"week 3 first"}));
    // Guards the premise: the row directly above the cursor is the subtotal row, with TRTYPE "Z".
    ASSERT_EQ(reg()->valueAt(reg()->currentRow() - 1, reg()->fieldIndex("TRTYPE")).toString(), "Z");

    insertWithComment("new");
    // The new row does not copy the subtotal's 14 January; it takes 16 January #1, the date of the
    // row it was inserted before, and the two week 3 rows move to #2 and #3.
    EXPECT_EQ(placesOf(), (QStringList{"01-10#1 week 2", "01-16#1 new", "01-16#2 week 3 first", "01-16#3 week 3 second"}));
}

// A row added at the end (Down on the last row, Ctrl+N or Insert there) follows the last row,
// wherever the cursor stands and whatever the post of the row typed before it did.
TEST_F(PostingRulesTest, ARowAddedAtTheEndFollowsTheLastRow)
{
    addRow(QDate(2024, 1, 10), "only");
    recalculateAll();
    reg()->open();
    const auto appendWith = [&](const QString& comment, double amount) {
        // The flag is set before every append because each post clears it, as checked at the end.
        rules().state().AppendAtEnd = true;
        reg()->append(); // posts the row typed before, then starts the new one
        // Every appended row takes the date of the last row, 10 January, whatever row the cursor
        // was on.
        EXPECT_EQ(reg()->value("TRDATE").toDate(), QDate(2024, 1, 10)) << comment.toStdString();
        reg()->setValue("TRRMK", comment);
        reg()->setValue(Cash, amount);
    };
    appendWith("second", 2); // a one-row register
    appendWith("third", 3);  // Down after typing "second"
    // Only "third" is still being typed here; "second" was posted by the append that started
    // "third".
    reg()->post();
    // The orders count on from the last row: #2 then #3 after "only" at #1.
    EXPECT_EQ(placesOf(), (QStringList{"01-10#1 only", "01-10#2 second", "01-10#3 third"}));

    reg()->first(); // the cursor elsewhere
    // Though the cursor is on the first row, "fourth" still goes after the last row, as #4.
    appendWith("fourth", 4);
    reg()->post();
    EXPECT_EQ(placesOf().last(), "01-10#4 fourth");
    EXPECT_FALSE(rules().state().AppendAtEnd);
    expectBalancesAreRunningSums();
}

// --- deletion --------------------------------------------------------------------------------------

// The rows of one deletion go in one database transaction: when the database refuses one, none is
// deleted and the list shows them all again.
TEST_F(PostingRulesTest, ADeletionOfSeveralRowsIsAllOrNothing)
{
    openOnThreeRows();
    exec("CREATE EXCEPTION E_TEST_KEPT 'This row is kept.'");
    exec("CREATE TRIGGER T_TEST_KEEP FOR TRANSACTIONS BEFORE DELETE AS BEGIN "
         "IF (OLD.TRRMK = 'a') THEN EXCEPTION E_TEST_KEPT; END");
    const QStringList before = placesOf();
    // The trigger refuses only "a", so "b" and "c" are already gone inside the same transaction
    // when the refusal comes; an unchanged placesOf shows they were rolled back.
    EXPECT_ANY_THROW(rules().deleteTransactionRows(*reg(), {0, 1, 2})); // "a" goes last
    EXPECT_EQ(placesOf(), before);
    EXPECT_EQ(reg()->rowCount(), 3);
    // The bulk flag is cleared even when the deletion throws, so later balance runs are not
    // blocked by it.
    EXPECT_FALSE(ProcessState::instance().BulkOperation);

    exec("DROP TRIGGER T_TEST_KEEP");
    // With the trigger dropped the same kind of call works; deleting rows 1 and 2 leaves only "a",
    // still #1.
    rules().deleteTransactionRows(*reg(), {1, 2});
    EXPECT_EQ(placesOf(), QStringList{"01-10#1 a"});
    EXPECT_EQ(reg()->rowCount(), 1);
    expectBalancesAreRunningSums();
}

// --- balances --------------------------------------------------------------------------------------

TEST_F(PostingRulesTest, BalancesEqualTheRunningSumsAfterEveryKindOfEdit)
{
    addTransaction("1", QDate(2024, 1, 1), 9, {{"TRDACC01DEBAA", 1000.0}, {"TRIACC01DEBAA", 500.0}}, 1001);
    // A row with TRST "0" is stored before the register opens; it is one of the two counted at the
    // end.
    addTransaction("0", QDate(2024, 3, 1), 2, {{Cash, 60.0}});
    recalculateAll();
    reg()->open();
    forecast()->open();
    // Each step is checked the same way: sums over all rows, no pending recalculation after the
    // post, and the current row's TRBALANCE in the register equal to the stored one rather than a
    // stale value.
    const auto check = [&](const char* step) {
        // SCOPED_TRACE names the step in any failure raised by the checks below.
        SCOPED_TRACE(step);
        expectBalancesAreRunningSums();
        EXPECT_FALSE(ProcessState::instance().ActualRecalcPending);
        // The register shows what the database stored.
        if (reg()->currentRow() >= 0 && !reg()->isNull("TRID")) {
            EXPECT_EQ(reg()->value("TRBALANCE"),
                      scalar("SELECT TRBALANCE FROM TRANSACTIONS WHERE TRID = :id", {{"id", reg()->value("TRID")}}));
        }
    };

    reg()->last();
    reg()->append();
    reg()->setValue("TRDATE", QDate(2024, 1, 5));
    reg()->setValue(Cash, 45.5);
    reg()->post();
    check("insert an expense");

    reg()->append();
    rules().chooseType(*reg(), 4);
    reg()->setValue("TRDATE", QDate(2024, 1, 3));
    reg()->setValue(Cash, 200.0);
    reg()->setValue(BankIn, 200.0);
    reg()->setValue("TRCACC01CREAA", 12.0);
    reg()->post();
    check("insert a transfer before it");

    // The 5 January row is found again by date because the cursor is on the transfer just posted.
    ASSERT_TRUE(reg()->locate({"TRDATE"}, {QDate(2024, 1, 5)}));
    reg()->edit();
    reg()->setValue(Cash, 55.0);
    reg()->post();
    check("change an amount");

    // The next edits act on the row just posted: the cursor stays on it after each post, so no
    // locate is needed.
    reg()->edit();
    // 30 December 2023 is earlier than every other row, so the balance of every row after it
    // changes.
    reg()->setValue("TRDATE", QDate(2023, 12, 30));
    reg()->post();
    check("move a row before all others");

    reg()->edit();
    reg()->setValue("TRDATE", QDate(2024, 2, 1));
    reg()->post();
    check("move it after all others");

    reg()->edit();
    rules().chooseType(*reg(), 8);
    reg()->post();
    check("make it reimbursable");

    reg()->append();
    rules().chooseType(*reg(), 7);
    reg()->setValue("TRIACC01CREAA", 20.0);
    reg()->setValue("TRDACC02DEBAA", 20.0);
    reg()->post();
    check("a special project row");

    ASSERT_TRUE(reg()->locate({"TRDATE"}, {QDate(2024, 1, 3)}));
    // Deleting the transfer removes amounts that were counted in the sums of every later row.
    rules().deleteTransactionRows(*reg(), {reg()->currentRow()});
    check("delete the transfer");

    forecast()->last();
    // Rows posted through the forecast dataset land in TRANSACTIONS too and must keep the sums
    // right.
    forecast()->append();
    forecast()->setValue("TRDATE", QDate(2024, 2, 15));
    forecast()->setValue(BankIn, 300.0);
    forecast()->post();
    check("insert a forecast");

    forecast()->first();
    forecast()->edit();
    forecast()->setValue(Cash, 61.0);
    forecast()->post();
    check("change a forecast");
    // Two rows with TRST "0": the one stored before the register opened and the forecast inserted
    // above.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '0'").toInt(), 2);
}

TEST_F(PostingRulesTest, WithoutAutomaticRecalculationTheTimerDefersTheRunOnce)
{
    openOnThreeRows();
    QTimer* timer = rules().tiRecalcBalances();
    // Turning automatic recalculation off starts the timer at its normal interval instead of
    // running after each post.
    rules().setAutoRecalc(false);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), BalanceRecalculation::NormalInterval);

    reg()->first();
    reg()->edit();
    reg()->setValue(Cash, 70.0);
    reg()->post();
    const ProcessState& marks = ProcessState::instance();
    EXPECT_TRUE(marks.ActualRecalcPending); // no run after the post
    // The post marks only the edited row with a nonzero TRRECALC for the later run.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRECALC <> 0").toInt(), 1);

    EXPECT_FALSE(rules().recalculateBalancesNow()); // the first tick defers
    // The deferral lengthens the timer's interval and leaves the marks and the pending flag for
    // the next tick.
    EXPECT_EQ(timer->interval(), BalanceRecalculation::DeferredInterval);
    EXPECT_TRUE(marks.ActualRecalcPending);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRECALC <> 0").toInt(), 1);

    EXPECT_TRUE(rules().recalculateBalancesNow()); // the deferred tick runs
    // After a run the interval returns to normal, so the next change is again deferred once before
    // it runs.
    EXPECT_EQ(timer->interval(), BalanceRecalculation::NormalInterval);
    EXPECT_FALSE(marks.ActualRecalcPending);
    expectBalancesAreRunningSums();

    // Switching automatic recalculation on runs at once.
    reg()->edit();
    reg()->setValue(Cash, 71.0);
    reg()->post();
    // Switching it on stops the timer and runs the pending recalculation, so nothing is left
    // marked.
    rules().setAutoRecalc(true);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(marks.ActualRecalcPending);
    expectBalancesAreRunningSums();
}

TEST_F(PostingRulesTest, ARunDoesNothingWhileARowIsEditedOrABulkOperationRuns)
{
    openOnThreeRows();
    ProcessState& marks = ProcessState::instance();
    marks.AutoRecalc = false;
    reg()->first();
    reg()->edit();
    reg()->setValue(Cash, 9.0);
    // While the row is in Edit the run returns false and recalculates nothing.
    EXPECT_FALSE(rules().recalculateBalancesNow());
    reg()->post();
    marks.BulkOperation = true;
    // The same holds while a bulk operation is flagged.
    EXPECT_FALSE(rules().recalculateBalancesNow());
    marks.BulkOperation = false;
    // The refused runs left the pending flag set, so the next free run still happens.
    EXPECT_TRUE(marks.ActualRecalcPending);
    EXPECT_TRUE(rules().recalculateBalancesNow());
    expectBalancesAreRunningSums();
}

TEST_F(PostingRulesTest, ALongRunShowsTheWaitWindowExceptDuringStartUp)
{
    // 5100 rows to recompute: more than the 5000 the database calls long.
    exec("INSERT INTO TRANSACTIONS (TRST, TRDATE, TRTYPEID, TRDACC01CREAA) "
         "SELECT '1', DATEADD(ROW_NUMBER() OVER () DAY TO DATE '2010-01-01'), 2, 1 "
         "FROM (SELECT 1 AS X FROM RDB$TYPES ROWS 100) a CROSS JOIN (SELECT 1 AS X FROM RDB$TYPES ROWS 51) b");
    // The cross join of 100 and 51 rows gives 100 × 51 = 5100 rows, each dated one day after the
    // one before.
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 5100);
    ProcessState& marks = ProcessState::instance();
    // During start-up the long run must not open the wait window, so no wait text is recorded.
    marks.startingUp = true;
    marks.ActualRecalcPending = true;
    EXPECT_TRUE(rules().recalculateBalancesNow());
    EXPECT_TRUE(waitTexts.isEmpty());

    // Marking every row for recalculation makes the second run as long as the first.
    exec("UPDATE TRANSACTIONS SET TRRECALC = 1");
    marks.startingUp = false;
    marks.ActualRecalcPending = true;
    std::vector<QString> statusDuringRun;
    // Panel 2 of the status bar is captured to check what the run writes there.
    module->hooks().setStatusText = [&](int panel, const QString& text) {
        if (panel == 2)
            statusDuringRun.push_back(text);
    };
    EXPECT_TRUE(rules().recalculateBalancesNow());
    EXPECT_EQ(waitTexts, QStringList{BalanceRecalculation::WaitText});
    EXPECT_EQ(waitClosed, 1);
    // The status text is set when the run starts and cleared with an empty string when it ends;
    // the wait window opens and closes once.
    EXPECT_EQ(statusDuringRun, (std::vector<QString>{BalanceRecalculation::StatusText, QString()}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRECALC <> 0").toInt(), 0);
}

// --- deletion --------------------------------------------------------------------------------------

TEST_F(PostingRulesTest, DeletingOnlySubtotalRowsShowsTheSubtotalMessageAndChangesNothing)
{
    addRow(QDate(2024, 1, 10), "a", {{Cash, 5.0}});
    addRow(QDate(2024, 1, 16), "b", {{Cash, 7.0}});
    recalculateAll();
    addSubtotalRowDated(QDate(2024, 1, 14));
    reg()->open();
    // A snapshot of ids, amounts and balances, compared after the refused deletion to show nothing
    // changed.
    const auto stored = rows("SELECT TRID, TRDACC01CREAA, TRBALANCE FROM TRANSACTIONS ORDER BY TRID");
    const int subtotalRow = reg()->findRow({"TRTYPE"}, {"Z"});
    // The subtotal dated 14 January sorts between "a" and "b", at row 1.
    ASSERT_EQ(subtotalRow, 1);

    // A selection of subtotal rows only deletes nothing and shows SubtotalDeleteMessage.
    rules().deleteTransactionRows(*reg(), {subtotalRow});

    EXPECT_EQ(informations, QStringList{PostingRules::SubtotalDeleteMessage});
    EXPECT_EQ(rows("SELECT TRID, TRDACC01CREAA, TRBALANCE FROM TRANSACTIONS ORDER BY TRID"), stored);
    EXPECT_EQ(reg()->rowCount(), 3); // read again: the subtotal row is back
    // The flag behind the message is reset, so a later deletion starts without it.
    EXPECT_FALSE(rules().state().SubtotalDeleteHit);

    // With a transaction row in the selection the rows are deleted and nothing is said.
    informations.clear();
    // The selection mixes "a" and the subtotal row; with a transaction row present the deletion
    // goes ahead without a message and only "b" is left.
    rules().deleteTransactionRows(*reg(), {reg()->findRow({"TRRMK"}, {"a"}), reg()->findRow({"TRTYPE"}, {"Z"})});
    EXPECT_TRUE(informations.isEmpty());
    EXPECT_EQ(placesOf(), QStringList{"01-16#1 b"});
    expectBalancesAreRunningSums();
}

// --- position --------------------------------------------------------------------------------------

namespace {

// One re-read case; the name it inherits from NamedCase labels the instance through CaseName().
struct PositionCase : NamedCase
{
    QStringList removed; // comments of the rows deleted behind the register's back
    QString expected;    // comment of the row the cursor returns to
};

class RefreshPositionTest : public PostingRulesTest, public ::testing::WithParamInterface<PositionCase>
{
};

} // namespace

TEST_P(RefreshPositionTest, AReReadReturnsToTheRowOrTheNearestByCoarserKeys)
{
    // The rows are dated so each coarser key has one candidate once the finer ones are removed:
    // same date, then same week, month and year as 10 January 2024, then a row in the next year.
    addRow(QDate(2024, 1, 10), "a");
    addRow(QDate(2024, 1, 10), "b");
    addRow(QDate(2024, 1, 11), "same week");
    addRow(QDate(2024, 1, 20), "same month");
    addRow(QDate(2024, 2, 5), "same year");
    addRow(QDate(2025, 3, 1), "next year");
    reg()->open();
    ASSERT_TRUE(reg()->locate({"TRRMK"}, {"b"}));
    // Locating a row records its TRID as the grid position the re-read looks for.
    EXPECT_EQ(Settings::instance().gridPositionTRID, reg()->value("TRID").toInt());
    // The rows are deleted straight in the database, so the register still shows them until it is
    // re-read.
    for (const QString& comment : GetParam().removed)
        exec("DELETE FROM TRANSACTIONS WHERE TRRMK = :c", {{"c", comment}});

    // The re-read looks for the recorded row and, when it is gone, the nearest row by the next
    // coarser key: with "b" deleted, "a" on the same date is chosen.
    rules().refreshKeepingPosition(reg(), false);
    EXPECT_EQ(reg()->value("TRRMK").toString(), GetParam().expected);
}

// Each case removes one more row, so the match falls one key coarser each time, ending with the
// only row left.
INSTANTIATE_TEST_SUITE_P(
    Keys, RefreshPositionTest,
    ::testing::Values(PositionCase{"SameRow", {}, "b"},
                      PositionCase{"SameDateAndOrder", {"b"}, "a"},
                      PositionCase{"SameWeek", {"a", "b"}, "same week"},
                      PositionCase{"SameMonth", {"a", "b", "same week"}, "same month"},
                      PositionCase{"SameYear", {"a", "b", "same week", "same month"}, "same year"},
                      PositionCase{"LastRow", {"a", "b", "same week", "same month", "same year"}, "next year"}),
    CaseName());

// --- scheduled definitions ----------------------------------------------------------------------------

TEST_F(PostingRulesTest, ANewScheduledDefinitionIsStoredMonthlyAndADateChangeFlagsIt)
{
    // The scheduled definitions dataset writes into TRANSACTIONS like the register does.
    Dataset* scheduled = module->qRecurTransactions();
    scheduled->open();
    scheduled->append();
    // Before anything is typed the new definition holds TRST "1"; the post stores it as "D".
    EXPECT_EQ(scheduled->value("TRST").toString(), "1");
    scheduled->setValue("TRDATE", QDate(2024, 7, 1));
    scheduled->setValue(Cash, -30.0);
    scheduled->post();
    // Stored: TRST "D", TRFLAG 2, the typed -30.0 kept as 30.0 in the amount column, and TRRECALC
    // 0.
    EXPECT_EQ(rows("SELECT TRST, TRFLAG, TRDACC01CREAA, TRRECALC FROM TRANSACTIONS"),
              (std::vector<QVariantList>{{"D", 2, 30.0, 0}}));

    // Setting the flag to 1 behind the dataset and refreshing lets the test see the edit reset it.
    exec("UPDATE TRANSACTIONS SET TRFLAG = 1");
    scheduled->refresh();
    scheduled->edit();
    EXPECT_EQ(scheduled->value("TRFLAG").toInt(), 0); // an edit resets the generation flag
    scheduled->setValue("TRDATE", QDate(2024, 7, 15));
    // Changing the date sets the flag to 2 again, and the post stores that value.
    EXPECT_EQ(scheduled->value("TRFLAG").toInt(), 2);
    scheduled->post();
    EXPECT_EQ(scalar("SELECT TRFLAG FROM TRANSACTIONS").toInt(), 2);
}

// --- the register's in-memory copy ----------------------------------------------------------------

TEST_F(PostingRulesTest, TheInMemoryCopyFollowsTheRowRulesWithoutTouchingTheDatabase)
{
    openOnThreeRows();
    std::vector<QVariantList> copy;
    // Copies every value of every row, in field order, so the in-memory table starts as the
    // register does.
    for (int row = 0; row < reg()->rowCount(); ++row) {
        QVariantList values;
        for (int column = 0; column < static_cast<int>(reg()->fields().size()); ++column)
            values << reg()->valueAt(row, column);
        copy.push_back(values);
    }
    MemTable* memory = module->mtTransactions();
    memory->setRows(copy);
    memory->open();
    memory->last();
    memory->insert(); // the anchor: the date of the row above, the order after it
    EXPECT_EQ(memory->value("TRDATE").toDate(), QDate(2024, 1, 10));
    // The row above the end is 10 January #2, so order 3 follows it, as in the register.
    EXPECT_EQ(memory->value("TRORDER").toInt(), 3);
    memory->setValue("TRTYPEID", 8);
    memory->setValue("TRCAT1", groceries);
    memory->post();
    // For type id 8 the post replaces the category set to groceries with 995.
    EXPECT_EQ(memory->value("TRCAT1").toInt(), 995);
    EXPECT_EQ(memory->rowCount(), 4);
    // Nothing reached the database: TRANSACTIONS still has three rows while the copy has four.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 3);

    // An untouched new row asked to be dropped ends the caller's operation when told to.
    memory->insert();
    // With true the drop throws SilentAbort after cancelling the new row, leaving the table in
    // Browse with four rows.
    EXPECT_THROW(rules().discardUntouchedInsert(*memory, true), SilentAbort);
    EXPECT_EQ(memory->state(), RecordSet::State::Browse);
    EXPECT_EQ(memory->rowCount(), 4);
}
