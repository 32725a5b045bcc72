// The budget template's lists without a window: goals, percentages, totals, new rows, moving and
// deleting lines, and leaving the section.
#include "TestSql.h"
#include "DataModuleFixture.h"
#include "budget/BudgetRules.h"
#include "budget/BudgetTemplate.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/dataset/Dataset.h"

#include <QDate>

namespace {

using K = BudgetList::Kind;

// Each test starts without starter categories, with ratio rounding code 0 and with both savings
// and investments enabled, so all four lists are available.
class BudgetTemplateTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        exec(TestSql::RemoveStarterCategories);
        Settings::instance().roundRatios = 0;
        module->writeParam("EnablePlannedSavings", "True");
        module->writeParam("EnableFutureIncome", "True");
        module->readParams();
    }
    int category(const QString& cls, int order, const QString& name, double goal)
    {
        return insert("TITLES", {{"TITYPE", "C1"}, {"TICID", cls}, {"TIORDER", order}, {"TIDSC30", name}, {"TIAA", goal}},
                      "TIID")
            .toInt();
    }
    // Opens the template on first use only, then returns the dataset behind the requested list.
    // Later calls reuse the open template.
    Dataset& open(K kind)
    {
        if (!budget.isOpen())
            budget.open(*module);
        return *budget.list(kind).dataset();
    }
    // Collects the TIDSC30 names in row order, including the Other row at the end.
    QStringList names(K kind)
    {
        QStringList out;
        Dataset& set = *budget.list(kind).dataset();
        for (int row = 0; row < set.rowCount(); ++row)
            out << set.valueAt(row, set.fieldIndex("TIDSC30")).toString();
        return out;
    }
    // Runs one row through the dataset's edit and post cycle, so any rule the template applies
    // when a row is posted takes effect.
    void typeGoal(Dataset& set, int row, const QVariant& goal)
    {
        set.moveTo(row);
        set.edit();
        set.setValue("TIAA", goal);
        set.post();
    }

    BudgetTemplate budget;
};

} // namespace

TEST_F(BudgetTemplateTest, TheTwoSavingsTotalsLeaveTheSavingsGoalsOut)
{
    category("1", 1, "Salary", 3000);
    category("2", 1, "Rent", 2000);
    category("2", 2, "Food", 500);
    category("5", 1, "Pension plan", 200);
    const int fund = category("6", 1, "Holiday fund", 300);
    // Opening computes the savings figures from the goals already stored.
    budget.open(*module);

    // monthly is income less expenses: 3000 less Rent 2000 and Food 500 is 500. monthlyTotal adds
    // the 200 pension plan, giving 700.
    EXPECT_DOUBLE_EQ(budget.savings().monthly, 3000 - 2500);
    EXPECT_DOUBLE_EQ(budget.savings().monthlyTotal, 3000 - 2500 + 200);

    Dataset& savings = *budget.list(K::Savings).dataset();
    // Finds the holiday fund by its id, since its row position in the savings list is not
    // asserted.
    ASSERT_TRUE(savings.locate({"TIID"}, {fund}));
    typeGoal(savings, savings.currentRow(), 900);
    EXPECT_DOUBLE_EQ(budget.savings().monthlyTotal, 700) << "a savings goal changes neither total";
    Dataset& investments = *budget.list(K::Investments).dataset();
    // Row 0 of investments is the pension plan. Raising it from 200 to 250 lifts monthlyTotal to
    // 750, while monthly stays at 500.
    typeGoal(investments, 0, 250);
    EXPECT_DOUBLE_EQ(budget.savings().monthlyTotal, 750);
    EXPECT_DOUBLE_EQ(budget.savings().monthly, 500);
    // the lists' totals are those of the database's procedure
    for (K kind : {K::Income, K::Expense, K::Savings, K::Investments})
        EXPECT_DOUBLE_EQ(budget.total(kind),
                         module->executeProcedure("GETBUDGETTOTALS", {{"PFY", {}}, {"PPN", {}},
                                                                      {"PCID", budget.list(kind).classCode()}},
                                                  {"PFY", "PPN", "PCID"}).value("IBT").toDouble());
}

TEST_F(BudgetTemplateTest, PercentOfTheClassTotalByRatioRounding)
{
    // Each case gives a goal, a class total and a ratio rounding code, with the percent expected
    // or nullopt when nothing is shown.
    struct Case { double goal; double total; int code; std::optional<double> shown; };
    const Case cases[] = {
        {2, 100, 0, std::nullopt}, // 2 % is below 2.5
        {3, 100, 0, 3.0},
        {24, 100, 2, 20.0},        // multiples of 10
        {4, 100, 2, std::nullopt}, // 4 % rounds to 0
        {25, 100, 1, 25.0},
        {12.5, 100, 0, 12.0},      // half to even
        {50, 0, 0, std::nullopt},  // a class total of 0 shows nothing
    };
    // The streamed values name the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(BudgetRules::shareOfClass(c.goal, c.total, c.code), c.shown) << c.goal << "/" << c.total << " code " << c.code;

    // Rent 97 and Coffee 3 make a class total of 100, so their percents are 97 and 3. The 3 stays
    // above the 2.5 cut-off seen in the cases.
    category("2", 1, "Rent", 97);
    category("2", 2, "Coffee", 3);
    open(K::Expense);
    const BudgetList& expense = budget.list(K::Expense);
    EXPECT_EQ(expense.percentAt(0), std::optional<double>(97.0));
    EXPECT_EQ(expense.percentAt(1), std::optional<double>(3.0));
    EXPECT_EQ(expense.percentAt(2), std::nullopt) << "Other has no goal";
}

TEST_F(BudgetTemplateTest, GoalEntryTurnsNegativeGoalsPositiveAndEmptyOnesToZero)
{
    // A goal of 10 is stored first so the later writes can be seen changing it.
    const int rent = category("2", 1, "Rent", 10);
    Dataset& list = open(K::Expense);
    ASSERT_TRUE(list.locate({"TIID"}, {rent}));
    // A goal of -250 is saved as 250. The edit also marks the balance sheet and both dashboards
    // stale and moves the balance sheet position to the current month.
    typeGoal(list, list.currentRow(), -250);
    EXPECT_EQ(scalar("SELECT TIAA FROM TITLES WHERE TITYPE = 'C1' AND TIID = :id", {{"id", rent}}), QVariant(250.0));
    EXPECT_TRUE(ProcessState::instance().BalanceSheetStale);
    EXPECT_TRUE(ProcessState::instance().DashByMonthStale);
    EXPECT_TRUE(ProcessState::instance().DashByYearStale);
    EXPECT_EQ(Settings::instance().balanceSheetPositionPN, QDate::currentDate().month());

    // An empty goal is stored as 0, not NULL.
    typeGoal(list, list.currentRow(), QVariant());
    EXPECT_EQ(scalar("SELECT TIAA FROM TITLES WHERE TITYPE = 'C1' AND TIID = :id", {{"id", rent}}), QVariant(0.0));

    Settings::instance().roundAmounts = 2; // multiples of 5
    // With amounts rounded to multiples of 5, 112.5 lies halfway between 110 and 115 and is stored
    // as 110.
    typeGoal(list, list.currentRow(), 112.5);
    EXPECT_EQ(scalar("SELECT TIAA FROM TITLES WHERE TITYPE = 'C1' AND TIID = :id", {{"id", rent}}), QVariant(110.0));
}

TEST_F(BudgetTemplateTest, NewRowsGoWhereTheCursorIsAndBlankOnesLeaveNothing)
{
    category("2", 1, "Rent", 1000);
    category("2", 2, "Food", 400);
    Dataset& list = open(K::Expense);
    BudgetList& expense = budget.list(K::Expense);
    // Counts the stored categories first, so that only rows reaching the database are measured.
    const int before = scalar("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1'").toInt();

    list.moveTo(1); // Food
    // addRow inserts at the cursor, so Fuel lands at index 1, before Food.
    expense.addRow();
    list.setValue("TIDSC30", "Fuel");
    list.setValue("TIAA", 150);
    list.post();
    EXPECT_EQ(names(K::Expense), (QStringList{"Rent", "Fuel", "Food", "Other"}));

    expense.addRow(); // blank: dropped when posted and when the section is left
    // Posting a row with nothing typed throws SilentAbort and stores nothing.
    EXPECT_THROW(list.post(), SilentAbort);
    // A second blank row is still pending when the section is left. Only Fuel was added, hence
    // before + 1.
    expense.addRow();
    budget.leave();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1'").toInt(), before + 1);

    // deleting while a new row is being inserted only drops that row
    open(K::Expense);
    budget.list(K::Expense).addRow();
    budget.list(K::Expense).dataset()->setValue("TIDSC30", "Half typed");
    // Deleting row 0 while an insert is pending reports 0 deleted rows and only drops the
    // half-typed row. The stored rows are unchanged.
    EXPECT_EQ(budget.list(K::Expense).deleteRows({0}), 0);
    EXPECT_EQ(names(K::Expense), (QStringList{"Rent", "Fuel", "Food", "Other"}));
}

TEST_F(BudgetTemplateTest, OtherKeepsItsNameAndRefusedDeletionsChangeNothing)
{
    const int rent = category("2", 1, "Rent", 1000);
    category("2", 2, "Food", 400);
    // A transaction against Rent puts that category in use, which later blocks its deletion.
    addTransaction("1", QDate(2024, 5, 1), 2, {{"TRDACC01CREAA", 12.0}}, rent);
    Dataset& list = open(K::Expense);
    BudgetList& expense = budget.list(K::Expense);
    // The Other row at index 2 cannot be renamed but its goal can be edited. Ordinary rows can be
    // renamed.
    EXPECT_FALSE(expense.editable(2, "TIDSC30"));
    EXPECT_TRUE(expense.editable(2, "TIAA"));
    EXPECT_TRUE(expense.editable(0, "TIDSC30"));

    EXPECT_EQ(expense.deleteRows({0, 1}), 0) << "Food goes first, then Rent is refused: all or nothing";
    // The refusal is reported through the fixture's errors list, with CategoryInUse as the first
    // entry.
    EXPECT_EQ(errors.value(0), BudgetList::CategoryInUse);
    EXPECT_EQ(names(K::Expense), (QStringList{"Rent", "Food", "Other"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TICID = '2' AND TIDEL = 1").toInt(), 0);

    // Other is refused with its own error, the second entry in the list.
    EXPECT_EQ(expense.deleteRows({2}), 0);
    EXPECT_EQ(errors.value(1), BudgetList::OtherCannotBeDeleted);

    // Food has no transactions, so it alone is deleted. The count of 1 is returned and the balance
    // sheet is marked stale.
    EXPECT_EQ(expense.deleteRows({1}), 1);
    EXPECT_EQ(names(K::Expense), (QStringList{"Rent", "Other"}));
    EXPECT_TRUE(ProcessState::instance().BalanceSheetStale);
    EXPECT_EQ(list.rowCount(), 2);
}

TEST_F(BudgetTemplateTest, MovingALineFollowsItWithTheCursor)
{
    category("1", 1, "Salary", 0);
    category("1", 2, "Bonus", 0);
    Dataset& list = open(K::Income);
    BudgetList& income = budget.list(K::Income);
    list.moveTo(1);
    // Moving Bonus up swaps it with Salary, and the cursor stays on Bonus.
    EXPECT_EQ(income.move(true), BudgetList::MoveResult::Moved);
    EXPECT_EQ(names(K::Income), (QStringList{"Bonus", "Salary", "Other"}));
    EXPECT_EQ(list.value("TIDSC30").toString(), "Bonus");
    EXPECT_EQ(income.move(true), BudgetList::MoveResult::NotMoved) << "already first";
    EXPECT_EQ(list.value("TIDSC30").toString(), "Bonus");
}

TEST_F(BudgetTemplateTest, LeavingRollsTheTemplateOutIntoThisMonth)
{
    // Rent's 1000 goal should reappear as this month's expense budget for that category.
    const int rent = category("2", 1, "Rent", 1000);
    open(K::Expense);
    // leave() closes the template and writes its goals into BUDGET.
    budget.leave();
    EXPECT_FALSE(budget.isOpen());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(scalar("SELECT BSAA FROM BUDGET WHERE BSTYPE = 'E' AND BSFY = :y AND BSPN = :m AND BSCAT1 = :c",
                     {{"y", today.year()}, {"m", today.month()}, {"c", rent}}),
              QVariant(1000.0));
}
