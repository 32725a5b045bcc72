/*
 * Tests the rules the register applies while a row is edited. Typed amounts are stored as positive
 * values rounded by the roundAmounts setting, and the first rounding raises one notice. Choosing a
 * type sets or keeps the first budget category, and each kind of edit leaves its own recalculation
 * marks. FieldRulesTest stores one recalculated actual row and opens the register on it. Each test
 * then edits through the register or an import dataset, posts or cancels, and reads back the
 * stored columns, the Settings and ProcessState singletons, and the running balances.
 */
#include "NamedCase.h"
#include "tests/transactions/RegisterFixture.h"
#include "transactions/AmountEntry.h"

#include <functional>

namespace {

// The first account's TRDACC01CREAA column; every row these tests store puts its amount here, and
// the amount cases type into it.
const QString Cash = QStringLiteral("TRDACC01CREAA");

class FieldRulesTest : public RegisterFixture
{
protected:
    // One stored, recalculated row; the register open on it.
    void openOnOneRow(const QVariant& category1 = QVariant())
    {
        // Stores an actual row of type 2 dated 2024-03-05 with 5.0 in the column. Recalculating
        // before the register opens means each edit starts from a row with no marks left.
        rowId = addTransaction("1", QDate(2024, 3, 5), 2, {{Cash, 5.0}}, category1);
        recalculateAll();
        reg()->open();
        // An ASSERT inside a helper only leaves the helper; the calling test goes on running after
        // a failure here.
        ASSERT_EQ(reg()->rowCount(), 1);
    }

    QVariant stored(const QString& column)
    {
        // Reads the table, not the register, so it shows only what post actually wrote.
        return scalar(QStringLiteral("SELECT %1 FROM TRANSACTIONS WHERE TRID = :id").arg(column), {{"id", rowId}});
    }

    int rowId = 0;
};

// --- amounts ------------------------------------------------------------------------------------

struct AmountCase : NamedCase
{
    // The value given to Settings::roundAmounts. Going by the cases below, 0 keeps cents, 1 rounds
    // to whole units, 2 to steps of five and 3 to steps of ten.
    int roundAmounts;
    // A null QVariant stands for a cell the user cleared.
    QVariant typed;
    double stored;
};

class AmountRuleTest : public FieldRulesTest, public ::testing::WithParamInterface<AmountCase>
{
};

} // namespace

TEST_P(AmountRuleTest, TypedAmountIsStoredPositiveAndRounded)
{
    // Set before the row is opened and edited, so the rounding applies as the value is typed.
    Settings::instance().roundAmounts = GetParam().roundAmounts;
    openOnOneRow();
    reg()->edit();
    reg()->setValue(Cash, GetParam().typed);
    // The rounded, positive value must already be in the edit buffer before post, not only in the
    // table afterwards.
    EXPECT_EQ(reg()->value(Cash).toDouble(), GetParam().stored);
    reg()->post();
    const QVariant value = stored(Cash);
    // A cleared cell must be stored as 0, not NULL, because the balance check that follows sums
    // this column.
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(value.toDouble(), GetParam().stored);
    expectBalancesAreRunningSums();
}

// Rounding works on the absolute value, with halves going to even. -35 in tens is 3.5 tens, which
// becomes 4, so 40. 17.5 in fives is 3.5 fives, so 20, while 12.5 is 2.5 fives, so 10. The double
// nearest 2.675 lies just below it, so 2.67. 0.125 is exact, and half to even gives 0.12.
INSTANTIATE_TEST_SUITE_P(
    Cases, AmountRuleTest,
    ::testing::Values(AmountCase{"MinusTwentyFiveIsTwentyFive", 0, -25.0, 25.0},
                      AmountCase{"MinusTwentyFiveInFives", 2, -25.0, 25.0},
                      AmountCase{"ClearedCellIsZero", 2, QVariant(), 0.0},
                      AmountCase{"TwelveFiftyToFivesIsTen", 2, 12.5, 10.0},
                      AmountCase{"SeventeenFiftyToFivesIsTwenty", 2, 17.5, 20.0},
                      AmountCase{"CentsHalfToEvenOnTheStoredValue", 0, 2.675, 2.67},
                      AmountCase{"ExactHalfCentToEven", 0, 0.125, 0.12},
                      AmountCase{"WholeUnitsHalfToEvenDown", 1, 2.5, 2.0},
                      AmountCase{"WholeUnitsHalfToEvenUp", 1, 3.5, 4.0},
                      AmountCase{"TensHalfToEven", 3, 25.0, 20.0},
                      AmountCase{"NegativeTensHalfToEven", 3, -35.0, 40.0}),
    CaseName());

TEST_F(FieldRulesTest, TheFirstRoundingIsAnnouncedOnceAndOnlyWhenAmountsAreRounded)
{
    Settings& settings = Settings::instance();
    // True means no rounding notice has been shown yet; the test expects it to switch to false
    // once a notice goes out.
    settings.firstRounding = true;
    settings.roundAmounts = 0; // cents: no rounding notice
    openOnOneRow();
    reg()->edit();
    reg()->setValue(Cash, 3.0);
    // informations collects the notices raised during the test. With cents nothing is rounded, so
    // nothing is announced and the flag stays set.
    EXPECT_TRUE(informations.isEmpty());
    EXPECT_TRUE(settings.firstRounding);

    settings.roundAmounts = 2;
    // In steps of five, 7 is 1.4 fives, so it becomes 5 and the notice appears. The second rounded
    // value, in another column, must not add a second notice.
    reg()->setValue(Cash, 7.0);
    reg()->setValue("TRDACC02DEBAA", 7.0);
    EXPECT_EQ(informations, QStringList{AmountEntry::RoundingNotice});
    EXPECT_FALSE(settings.firstRounding);
    // Cancelling leaves the stored row untouched for the next test.
    reg()->cancel();
}

// --- budget categories by type ---------------------------------------------------------------------

namespace {

// Category placeholders resolved per test: -1 an income category, -2 an expense one.
constexpr int Salary = -1;
// Negative placeholders cannot clash with the fixed category numbers, such as 950 or 990, that the
// cases use.
constexpr int Groceries = -2;

struct CategoryCase : NamedCase
{
    // The TRTYPEID to choose; the cases use the values 1 to 9.
    int type;
    QVariant startCategory;
    // The expected TRCAT1. Like startCategory, it may be a placeholder that resolve turns into a
    // key.
    int expected;
};

class CategoryByTypeTest : public FieldRulesTest, public ::testing::WithParamInterface<CategoryCase>
{
protected:
    QVariant resolve(const QVariant& category) const
    {
        if (category.isNull())
            return category;
        // A null passes through, so a case can start with no category. Any number other than the
        // two placeholders is used as the category key itself.
        return category.toInt() == Salary ? salary : category.toInt() == Groceries ? groceries : category.toInt();
    }
};

class CategoryBeforePostTest : public CategoryByTypeTest
{
};

} // namespace

// The type cell: the default category of the chosen type.
TEST_P(CategoryByTypeTest, ChoosingATypeGivesItsCategory)
{
    // The row starts in the case's category, so the type's rule decides whether that category is
    // kept or replaced.
    openOnOneRow(resolve(GetParam().startCategory));
    reg()->edit();
    // chooseType is the path the type cell takes. Compare IncomeReplacesTransfer with
    // IncomeIsNotTouched below: type 1 turns 990 into 950 here, but 990 stays when only post
    // applies the rules.
    rules().chooseType(*reg(), GetParam().type);
    // The category is already set in the edit buffer before post, and post then stores it
    // unchanged.
    EXPECT_EQ(reg()->value("TRCAT1"), resolve(GetParam().expected));
    reg()->post();
    EXPECT_EQ(stored("TRCAT1"), resolve(GetParam().expected));
    // The chosen type itself must be stored, not only its category.
    EXPECT_EQ(stored("TRTYPEID").toInt(), GetParam().type);
}

// Income and expense keep a category from their own side and otherwise take 950 or 951. Types 4,
// 5, 6, 8 and 9 take fixed categories. Type 7 takes 980 but keeps 981 and 990.
INSTANTIATE_TEST_SUITE_P(
    Types, CategoryByTypeTest,
    ::testing::Values(CategoryCase{"IncomeReplacesTransfer", 1, 990, 950},
                      CategoryCase{"IncomeReplacesOtherExpenses", 1, 951, 950},
                      CategoryCase{"IncomeKeepsAnIncomeCategory", 1, Salary, Salary},
                      CategoryCase{"ExpenseReplacesOtherIncome", 2, 950, 951},
                      CategoryCase{"ExpenseReplacesReimbursement", 2, 996, 951},
                      CategoryCase{"ExpenseKeepsAnExpenseCategory", 2, Groceries, Groceries},
                      CategoryCase{"IncomeReplacesAnExpenseCategory", 1, Groceries, 950},
                      CategoryCase{"ExpenseReplacesAnIncomeCategory", 2, Salary, 951},
                      CategoryCase{"TransferAlwaysTransfer", 4, Groceries, 990},
                      CategoryCase{"InvestmentTakesItsClassCategory", 5, Groceries, 1005},
                      CategoryCase{"SavingsTakesItsClassCategory", 6, QVariant(), 1006},
                      CategoryCase{"SpecialReplacesOthers", 7, Groceries, 980},
                      CategoryCase{"SpecialKeepsProjectIncome", 7, 981, 981},
                      CategoryCase{"SpecialKeepsTransfer", 7, 990, 990},
                      CategoryCase{"ReimbursableStartsNew", 8, 996, 995},
                      CategoryCase{"InitialBalanceFixed", 9, Groceries, 1001}),
    CaseName());

// Before post: the categories some types require, whatever the grid did.
TEST_P(CategoryBeforePostTest, PostingFixesTheCategoryATypeRequires)
{
    openOnOneRow();
    reg()->edit();
    reg()->setValue("TRTYPEID", GetParam().type);
    // The category is set after the type, so the row is posted with the case's own category,
    // whatever setting the type did to it.
    reg()->setValue("TRCAT1", resolve(GetParam().startCategory));
    reg()->post();
    EXPECT_EQ(stored("TRCAT1"), resolve(GetParam().expected));
}

// Post changes the category only for types 4, 7, 8 and 9. Income and expense rows are stored with
// the category as given.
INSTANTIATE_TEST_SUITE_P(
    Types, CategoryBeforePostTest,
    ::testing::Values(CategoryCase{"ReimbursableKeepsSubmitted", 8, 996, 996},
                      CategoryCase{"ReimbursableOtherBecomesNew", 8, Groceries, 995},
                      CategoryCase{"TransferBecomesTransfer", 4, Groceries, 990},
                      CategoryCase{"SpecialKeepsProjectExpenses", 7, 982, 982},
                      CategoryCase{"SpecialOtherBecomesProject", 7, Salary, 980},
                      CategoryCase{"InitialBalanceWithoutCategory", 9, QVariant(), 1001},
                      CategoryCase{"IncomeIsNotTouched", 1, 990, 990},
                      CategoryCase{"ExpenseIsNotTouched", 2, Salary, Salary}),
    CaseName());

TEST_F(FieldRulesTest, TheImportGridReplacesProjectIncomeForSpecialProjects)
{
    // A stored row in category 981. The import dataset reads it through its own select, with the
    // first account's columns renamed TRDEBAA and TRCREAA.
    rowId = addTransaction("1", QDate(2024, 3, 5), 2, {{Cash, 5.0}}, 981);
    Dataset* target = module->qImportTransactions();
    target->setSelectSql("SELECT T.TRID, T.TRTYPEID, T.TRDATE, T.TRORDER, T.TRCAT1, T.TRST, T.TRDACC01DEBAA AS TRDEBAA, "
                         "T.TRDACC01CREAA AS TRCREAA, T.TRRMK FROM TRANSACTIONS T WHERE T.TRST = '1'");
    target->open();
    target->edit();
    // In this dataset chooseType with type 7 replaces 981 with 980, whereas the register keeps 981
    // for type 7 (SpecialKeepsProjectIncome).
    rules().chooseType(*target, 7);
    EXPECT_EQ(target->value("TRCAT1").toInt(), 980);
    target->setValue("TRCAT1", 990);
    // Applying the type's default again keeps 990, a category that type 7 keeps.
    rules().applyTypeDefaultCategory(*target, 7);
    EXPECT_EQ(target->value("TRCAT1").toInt(), 990);
    target->cancel();
}

TEST_F(FieldRulesTest, TheImportTargetKeepsItsRunningBalance)
{
    rowId = addTransaction("1", QDate(2024, 3, 5), 2, {{Cash, 5.0}});
    Dataset* target = module->qImportTransactions();
    target->setSelectSql("SELECT T.TRID, T.TRTYPEID, T.TRDATE, T.TRORDER, T.TRCAT1, T.TRST, T.TRDACC01DEBAA AS TRDEBAA, "
                         "T.TRDACC01CREAA AS TRCREAA, T.TRRMK FROM TRANSACTIONS T WHERE T.TRST = '1'");
    target->open();
    QList<double> footers;
    // The hook gets the balance after each amount change, so collecting the values checks every
    // footer along the way and not just the last.
    rules().registerHooks().importBalanceChanged = [&](double balance) { footers << balance; };
    rules().state().ImportBalance = -5.0; // the account's balance
    target->edit();
    target->setValue("TRCREAA", 8.0);   // 5 -> 8 on the decrease side
    target->setValue("TRCREAA", -10.0); // 8 -> 10
    target->setValue("TRDEBAA", 4.0);   // 0 -> 4 on the increase side
    // Trace: -5, then 3 less as the decrease goes from 5 to 8, gives -8. The typed -10 counts as
    // 10, so 2 less gives -10. Then 4 on the increase side gives -6.
    EXPECT_EQ(rules().state().ImportBalance, -5.0 - 3.0 - 2.0 + 4.0);
    EXPECT_EQ(footers, (QList<double>{-8.0, -10.0, -6.0}));
    target->cancel();
}

// --- what an edit asks of the recalculation ---------------------------------------------------------

namespace {

struct MarkCase : NamedCase
{
    // Applied to the register between edit and post.
    std::function<void(Dataset*)> change;
    bool pending;          // ActualRecalcPending after the post
    QStringList procedures; // what the run would execute
    bool rowMarked;        // the stored row waits for the recalculation
};

class EditMarksTest : public FieldRulesTest, public ::testing::WithParamInterface<MarkCase>
{
};

} // namespace

TEST_P(EditMarksTest, AnEditAsksForTheRecalculationItNeeds)
{
    openOnOneRow(groceries);
    ProcessState::instance().AutoRecalc = false; // keep the marks for inspection
    reg()->edit();
    GetParam().change(reg());
    reg()->post();

    const ProcessState& marks = ProcessState::instance();
    EXPECT_EQ(marks.ActualRecalcPending, GetParam().pending);
    // Whatever the change, post must leave no edit state behind.
    EXPECT_FALSE(marks.RecordDirty);
    EXPECT_FALSE(marks.EditInProgress);
    if (GetParam().pending) {
        // The planned procedures are compared only when a run is pending; when nothing is pending
        // the list is not checked.
        EXPECT_EQ(rules().recalculation().plannedProcedures(), GetParam().procedures);
    }
    EXPECT_EQ(stored("TRRECALC").toInt() != 0, GetParam().rowMarked);

    // The run the marks ask for gives the right balances and clears every mark.
    EXPECT_EQ(rules().recalculateBalancesNow(), GetParam().pending);
    // The balances are compared with sums over the amount columns, so a skipped or partial run
    // shows up as a wrong balance.
    expectBalancesAreRunningSums();
    // The run must clear all three flags, not only the pending one.
    EXPECT_FALSE(marks.ActualRecalcPending || marks.FullRecalcRequested || marks.RecalcCleanupRequested);
}

// A remark asks for nothing. An amount or a type change marks the row and asks only for the soft
// run. A category change asks for the full run and leaves the row unmarked. An earlier date marks
// the row and asks for the delete step before the full run.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditMarksTest,
    ::testing::Values(
        MarkCase{"CommentOnly", [](Dataset* d) { d->setValue("TRRMK", "lunch"); }, false, {}, false},
        MarkCase{"AmountOnly", [](Dataset* d) { d->setValue(Cash, 12.0); }, true, {"RECALCULATE_TR_BALANCES_SOFT"}, true},
        MarkCase{"TypeOnly", [](Dataset* d) { d->setValue("TRTYPEID", 3); }, true, {"RECALCULATE_TR_BALANCES_SOFT"}, true},
        MarkCase{"BudgetCategory", [](Dataset* d) { d->setValue("TRCAT1", 951); }, true,
                 {"RECALCULATERANSACTIONBALANCES"}, false},
        MarkCase{"DateEarlier", [](Dataset* d) { d->setValue("TRDATE", QDate(2023, 12, 31)); }, true,
                 {"TRANSACTIONS_RECALC_DELETE", "RECALCULATERANSACTIONBALANCES"}, true}),
    CaseName());

TEST_F(FieldRulesTest, ADateChangeGivesTheRowANewPlaceOnItsDate)
{
    openOnOneRow();
    // These two rows on 2024-04-01 are the ones the moved row must be placed after.
    addTransaction("1", QDate(2024, 4, 1), 2, {{Cash, 1.0}});
    addTransaction("1", QDate(2024, 4, 1), 2, {{Cash, 2.0}});
    // Refreshing brings the two new rows into the register, and locating by TRID puts the cursor
    // back on the row under test.
    reg()->refresh();
    ASSERT_TRUE(reg()->locate({"TRID"}, {rowId}));
    reg()->edit();
    reg()->setValue("TRDATE", QDate(2024, 4, 1));
    // Changing the date clears the row's order, so post assigns a new one on the new date.
    EXPECT_TRUE(reg()->isNull("TRORDER"));
    reg()->post();
    EXPECT_EQ(stored("TRORDER").toInt(), 3); // after the two rows already on that date
}

TEST_F(FieldRulesTest, ACategoryChangeMarksTheCategoryListsForCleanup)
{
    openOnOneRow(groceries);
    reg()->edit();
    reg()->setValue("TRCAT2", QVariant()); // a cleared place is no change by the user
    EXPECT_FALSE(ProcessState::instance().RecordDirty);
    reg()->setValue("TRCAT1", salary);
    EXPECT_TRUE(ProcessState::instance().RecordDirty);
    EXPECT_TRUE(rules().state().CategoryCleanupPending);
    EXPECT_TRUE(ProcessState::instance().categoriesChanged); // the clean-up at exit
    reg()->post();

    module->qCat1Lookup()->open();
    // Once the refresh has run, the pending flag must be cleared.
    rules().refreshCategoryListsIfPending();
    EXPECT_FALSE(rules().state().CategoryCleanupPending);
}

TEST_F(FieldRulesTest, AForecastTypeChangeCountsAsADateChange)
{
    // A forecast row ('0'); the type change is made in the forecast dataset, not the register.
    rowId = addTransaction("0", QDate(2024, 6, 1), 2, {{Cash, 5.0}});
    recalculateAll();
    ProcessState::instance().AutoRecalc = false;
    forecast()->open();
    forecast()->edit();
    // There is no post: the marks are checked while the edit is still open.
    forecast()->setValue("TRTYPEID", 1);
    const ProcessState& marks = ProcessState::instance();
    EXPECT_TRUE(marks.ForecastRecalcPending);
    EXPECT_TRUE(marks.FullRecalcRequested);
    EXPECT_TRUE(marks.RecalcCleanupRequested);
    // Only forecast marks are raised, and the actual rows are not flagged.
    EXPECT_FALSE(marks.ActualRecalcPending);
    forecast()->cancel();
    // Nothing was stored: the cancelled edit takes its marks back.
    EXPECT_FALSE(marks.ForecastRecalcPending || marks.FullRecalcRequested || marks.RecalcCleanupRequested);
}
