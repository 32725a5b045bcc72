// The budget dashboard's table without a window: calculated figures, footers, the fiscal
// calendar, budget edits and drill-downs, on the real database.
#include "DataModuleFixture.h"
#include "dashboards/BalanceSheet.h"
#include "dashboards/BalanceSheetCalc.h"
#include "dashboards/FiscalCalendar.h"
#include "shell/ParamList.h"
#include "shell/Settings.h"
#include "store/dataset/MemTable.h"
#include "transactions/register/RegisterRequest.h"

#include <QDate>

namespace {

using BalanceSheetCalc::Value;

// One row of the parameterised table: the inputs for BalanceSheetCalc::line, the ratio rounding
// code, and the five figures it must return, where an empty Value means the figure is left blank.
struct LineCase
{
    const char* what;
    // Going by the case comments, the first pair is the income budget and actual and the second
    // pair is the expense budget and actual.
    BalanceSheetCalc::LineInput in;
    int ratioCode;
    Value available, actualPercent, availablePercent, incomeVariance, incomeVariancePercent;
};

class BalanceSheetLines : public ::testing::TestWithParam<LineCase>
{
};

// Each case goes through a single call to BalanceSheetCalc::line, and all five figures are
// checked, so one wrong figure does not hide another.
TEST_P(BalanceSheetLines, Figures)
{
    const LineCase& c = GetParam();
    const BalanceSheetCalc::LineFigures f = BalanceSheetCalc::line(c.in, c.ratioCode);
    EXPECT_EQ(f.available, c.available);
    EXPECT_EQ(f.actualPercent, c.actualPercent);
    EXPECT_EQ(f.availablePercent, c.availablePercent);
    EXPECT_EQ(f.incomeVariance, c.incomeVariance);
    EXPECT_EQ(f.incomeVariancePercent, c.incomeVariancePercent);
}

// The lambda names each instance after its what field, so a failure reads as, for example,
// Cases/BalanceSheetLines.Figures/no_budget.
INSTANTIATE_TEST_SUITE_P(
    Cases, BalanceSheetLines,
    ::testing::Values(
        // budget 400, actual 100: 300 left, 25 % used, 75 % left
        LineCase{"expense_whole_numbers", {0, 0, 400, 100, 0, 0}, 0, 300.0, 25.0, 75.0, {}, {}},
        // to tens, half to even: 25 -> 20, 75 -> 80
        LineCase{"expense_tens", {0, 0, 400, 100, 0, 0}, 2, 300.0, 20.0, 80.0, {}, {}},
        LineCase{"expense_fives", {0, 0, 400, 100, 0, 0}, 1, 300.0, 25.0, 75.0, {}, {}},
        // no budget, 50 spent: 50 over, no percentages
        LineCase{"no_budget", {0, 0, 0, 50, 0, 0}, 0, -50.0, {}, {}, {}, {}},
        // income 1000 planned, 1100 received: 100 more, 10 % over
        LineCase{"income", {1000, 1100, 0, 0, 0, 0}, 0, {}, {}, {}, 100.0, 10.0},
        // a percentage that rounds to 2 stays empty
        LineCase{"small_share", {0, 0, 1000, 980, 0, 0}, 0, 20.0, 98.0, {}, {}, {}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.what); });

// The month's sums are set by hand, so each footer figure can be checked against arithmetic done
// on paper.
TEST(BalanceSheetFooter, SavingsAmountsAndRatesFromTheMonthsSums)
{
    BalanceSheetCalc::FooterInput in;
    in.budgetIncome = 2000;
    in.budgetExpense = 1600;
    in.actualIncome = 2100;
    in.actualExpense = 1500;
    in.savingsTransactions = 100;
    in.balance = 5000;
    in.reimbursements = 120;
    in.projects = 30;
    // Ratio code 0 keeps ratios to whole numbers, so 28.57 becomes 29 and 23.8 becomes 24.
    const BalanceSheetCalc::FooterFigures f = BalanceSheetCalc::footer(in, 0, 0);
    EXPECT_EQ(f.saveBudget, 400.0);
    EXPECT_EQ(f.saveBudgetPercent, Value(20.0));   // 400 / 2000
    EXPECT_EQ(f.saveActual, Value(600.0));
    EXPECT_EQ(f.saveActualPercent, Value(29.0));   // 600 / 2100 = 28.57
    EXPECT_EQ(f.saveAllInclusive, Value(500.0));   // less the savings transactions
    EXPECT_EQ(f.saveAllInclusivePercent, Value(24.0)); // 23.8
    EXPECT_EQ(f.actualPercent, Value(94.0));       // 1500 / 1600 = 93.75, a ratio of sums
    // The expected values equal 5000 + 120 + 30 and 5000 + 120, which are the balance with and
    // without the projects figure.
    EXPECT_EQ(f.projected, Value(5150.0));
    EXPECT_EQ(f.projectedReim, Value(5120.0));
    // With a third argument of 2, the same 28.57 is rounded to tens and gives 30, as in the
    // expense_tens line case.
    EXPECT_EQ(BalanceSheetCalc::footer(in, 0, 2).saveActualPercent, Value(30.0));

    // With every sum at zero, the percentages would divide by a zero income budget, so they must
    // come out empty rather than fail.
    in.actualIncome = in.actualExpense = 0;
    in.budgetIncome = in.budgetExpense = 0;
    const BalanceSheetCalc::FooterFigures empty = BalanceSheetCalc::footer(in, 0, 0);
    EXPECT_EQ(empty.saveActual, Value()) << "an actual saving of 0 is empty";
    EXPECT_EQ(empty.saveBudget, 0.0) << "the budget saving is shown as it is";
    EXPECT_EQ(empty.saveBudgetPercent, Value());
}

// A July start names the fiscal year after the calendar year in which it ends, so August 2024
// falls in fiscal 2025 and June 2024 in fiscal 2024.
TEST(FiscalCalendarTest, YearBeginningInJuly)
{
    const FiscalCalendar july(7);
    EXPECT_EQ(july.fiscalYearOf(QDate(2024, 8, 15)), 2025);
    EXPECT_EQ(july.fiscalYearOf(QDate(2024, 6, 30)), 2024);
    EXPECT_EQ(july.groupCaption(1), "July");
    EXPECT_EQ(july.groupCaption(7), "January");
    EXPECT_EQ(july.groupCaption(13), "Year Total");
    // Fiscal months 1 to 6 of fiscal 2025 are July to December 2024, and months 7 to 12 are
    // January to June 2025.
    EXPECT_EQ(july.calendarYearOf(2025, 1), 2024);
    EXPECT_EQ(july.calendarYearOf(2025, 7), 2025);
    // The argument here is a calendar month: January is fiscal month 7 when the year begins in
    // July.
    EXPECT_EQ(july.fiscalMonthOf(1), 7);

    const FiscalCalendar april(4);
    EXPECT_EQ(april.calendarMonthOf(1), 4);
    EXPECT_EQ(april.calendarYearOf(2025, 1), 2024) << "fiscal month 1 of fiscal 2025 is April 2024";
    // A January start makes fiscal and calendar years the same, so 31 December stays in 2024 and
    // group 12 is December.
    const FiscalCalendar january(1);
    EXPECT_EQ(january.fiscalYearOf(QDate(2024, 12, 31)), 2024);
    EXPECT_EQ(january.groupCaption(12), "December");
}

// Fiscal 2025 from April 2024 to March 2025.
class BalanceSheetTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // Ratios are set to whole numbers before the sheet is built, so the expected percentages
        // below, such as 94 and 29, use that rounding.
        Settings::instance().roundRatios = 0;
        // The new year start is written first and then read back. The procedure call that follows
        // comes after them, so the database works from April.
        module->writeParam("YearBegins", "4");
        module->readParams();
        exec("EXECUTE PROCEDURE UPDATE_FYSCAL_YEAR");
        food = addItem("C1", "Food", "2");
        salary = addItem("C1", "Salary", "1");
        // Both categories are given the same order value. The salary transaction is a type 1
        // (income) entry and the food one is type 2.
        exec("UPDATE TITLES SET TIORDER = 1 WHERE TITYPE = 'C1' AND TIID IN (:a, :b)", {{"a", food}, {"b", salary}});
        const int checking = addAccount("1", "Checking");
        Q_UNUSED(checking);
        addTransaction("1", QDate(2024, 4, 10), 1, {{"TRDACC01DEBAA", 2100.0}}, salary);
        addTransaction("1", QDate(2024, 4, 12), 2, {{"TRDACC01CREAA", 1500.0}}, food);
        // This 75 goes to category 951 in January 2025, the line that the expense-other tests
        // below look up as 950.
        addTransaction("1", QDate(2025, 1, 12), 2, {{"TRDACC01CREAA", 75.0}}, 951);
        // Budget rows carry a calendar year and month, so BSFY 2024 with BSPN 4 is April 2024,
        // fiscal month 1 of fiscal 2025.
        exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('I', 2024, 4, :c, 2000)", {{"c", salary}});
        exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', 2024, 4, :c, 1600)", {{"c", food}});
        // The rows are built once per test for fiscal 2025, and every test below reads this table.
        sheet.rebuild(*module, 2025, {});
    }
    // Returns the table row in the given fiscal month group whose expense category matches, or -1
    // when the group has no such line.
    int row(int fiscalMonth, int expenseCategory)
    {
        for (int r : sheet.rowsOfGroup(fiscalMonth))
            if (sheet.table()->valueAt(r, sheet.table()->fieldIndex("EXP_CAT1")).toInt() == expenseCategory)
                return r;
        return -1;
    }
    // Reads one field of a table row by its name, so the tests can refer to columns as in the
    // database.
    QVariant at(int r, const char* field) { return sheet.table()->valueAt(r, sheet.table()->fieldIndex(field)); }

    BalanceSheet sheet;
    int food = 0, salary = 0;
};

} // namespace

TEST_F(BalanceSheetTest, MonthGroupsAndTheirFooter)
{
    ASSERT_TRUE(sheet.isLoaded());
    EXPECT_EQ(sheet.calendar().groupCaption(1), "April");
    const int april = row(1, food);
    ASSERT_GE(april, 0);
    // Each row keeps its calendar year and month, so fiscal month 1 reads as 2024 and 4.
    EXPECT_EQ(at(april, "FY").toInt(), 2024);
    EXPECT_EQ(at(april, "PN").toInt(), 4);
    // 1600 budgeted less 1500 spent leaves 100; 1500 / 1600 = 93.75 rounds to 94; income (2100 -
    // 2000) / 2000 gives 5 %.
    EXPECT_EQ(at(april, "EXP_VARIANCE_CALC"), QVariant(100.0));
    EXPECT_EQ(at(april, "EXP_ACTUAL_PCNT_CALC"), QVariant(94.0));
    EXPECT_EQ(at(april, "INC_VARIANCE_PCNT_CALC"), QVariant(5.0));
    EXPECT_EQ(at(april, "EXP_BUDGET_TO_INC_PCNT"), QVariant(80.0)); // 1600 of the income budget 2000

    // The footer's figures come from the month's sums: 2000 - 1600 = 400 planned saving and 2100 -
    // 1500 = 600 actual saving.
    const BalanceSheet::GroupFooter f = sheet.footer(1);
    EXPECT_EQ((QVariantList{f.year, f.month}), (QVariantList{2024, 4}));
    EXPECT_DOUBLE_EQ(f.sums.at("INC_BUDGET_AA"), 2000);
    EXPECT_DOUBLE_EQ(f.sums.at("EXP_ACTUAL_AA"), 1500);
    EXPECT_EQ(f.figures.saveBudget, 400.0);
    EXPECT_EQ(f.figures.saveActual, Value(600.0));
    EXPECT_EQ(f.figures.saveActualPercent, Value(29.0));

    // the year total adds up the fiscal year's months
    const BalanceSheet::GroupFooter year = sheet.footer(13);
    // Group 13 adds April's 1500 and January's 75, and its footer reports fiscal year 2025 with
    // month 13.
    EXPECT_DOUBLE_EQ(year.sums.at("EXP_ACTUAL_AA"), 1500 + 75);
    EXPECT_EQ((QVariantList{year.year, year.month}), (QVariantList{2025, 13}));
}

TEST_F(BalanceSheetTest, EditingTheExpenseOtherLineWritesCategory951)
{
    const int january = row(10, 950); // fiscal month 10 is January 2025
    ASSERT_GE(january, 0);
    // This line and the next expect false, so both tests would pass if the row was not found.
    EXPECT_FALSE(sheet.isEditable(row(13, 950), "EXP_BUDGET_AA")) << "the year total is not edited";
    // The check fails only when the food row's income cell is editable and also carries income
    // category 940.
    EXPECT_FALSE(sheet.isEditable(row(10, food), "INC_BUDGET_AA") && at(row(10, food), "INC_CAT1").toInt() == 940);
    ASSERT_TRUE(sheet.isEditable(january, "EXP_BUDGET_AA"));

    // The edit is written to the database and the table refigures the row and the year total, as
    // checked below.
    sheet.editBudget(january, "EXP_BUDGET_AA", 60);
    EXPECT_EQ(scalar("SELECT BSAA FROM BUDGET WHERE BSTYPE = 'E' AND BSFY = 2025 AND BSPN = 1 AND BSCAT1 = 951"),
              QVariant(60.0));
    // The budget is stored under 951 and never under the shown 950.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BUDGET WHERE BSTYPE = 'E' AND BSCAT1 = 950").toInt(), 0);
    EXPECT_EQ(at(january, "EXP_BUDGET_AA"), QVariant(60.0));
    // The new budget of 60 less the 75 spent in January gives -15.
    EXPECT_EQ(at(january, "EXP_VARIANCE_CALC"), QVariant(-15.0));
    EXPECT_EQ(at(january, "EXP_BUDGET_TOTAL"), QVariant(60.0));
    EXPECT_EQ(at(row(13, 950), "EXP_BUDGET_AA"), QVariant(60.0)) << "the year total follows";
    // The year total's expense budget adds the 1600 for food and the new 60 for January, giving
    // 1660.
    EXPECT_EQ(at(row(13, food), "EXP_BUDGET_TOTAL"), QVariant(1660.0));

    sheet.editBudget(january, "EXP_BUDGET_AA", -50); // negative budgets are kept here
    EXPECT_EQ(scalar("SELECT BSAA FROM BUDGET WHERE BSTYPE = 'E' AND BSFY = 2025 AND BSPN = 1 AND BSCAT1 = 951"),
              QVariant(-50.0));
    EXPECT_EQ(at(row(13, 950), "EXP_BUDGET_AA"), QVariant(-50.0));
}

TEST_F(BalanceSheetTest, DrillDownFollowsTheFiscalCalendar)
{
    // first and second are two period ranges, each a year with a start and end month, so a span
    // crossing a calendar year splits in two.
    struct Case { int fiscalMonth; int category; const char* field; PeriodRange first, second; const char* letter; };
    const Case cases[] = {
        {1, food, "EXP_ACTUAL_AA", {2024, 4, 4}, {2024, 4, 4}, "E"},       // fiscal month 1 of 2025 is April 2024
        {1, food, "EXP_PY_AA", {2023, 4, 4}, {2023, 4, 4}, "E"},
        {10, 950, "EXP_PP_AA", {2024, 12, 12}, {2024, 12, 12}, "E"},      // January 2025: last month is December 2024
        {11, 950, "EXP_PQ_AA", {2024, 11, 12}, {2025, 1, 1}, "E"},        // February 2025: Nov, Dec 2024 and Jan 2025
        {13, food, "EXP_ACTUAL_AA", {2024, 4, 12}, {2025, 1, 3}, "E"},    // the fiscal year's twelve months
        {13, food, "EXP_PY_AA", {2023, 4, 12}, {2024, 1, 3}, "E"},
        {1, food, "INC_ACTUAL_AA", {2024, 4, 4}, {2024, 4, 4}, "I"},
    };
    // figures only link when they are not empty: give the linked cells a value
    for (const Case& c : cases) {
        const int r = row(c.fiscalMonth, c.category);
        ASSERT_GE(r, 0);
        sheet.table()->moveTo(r);
        sheet.table()->edit();
        sheet.table()->setValue(c.field, 1.0);
        sheet.table()->post();
        const auto drill = sheet.drillAt(r, c.field);
        ASSERT_TRUE(drill.has_value()) << c.field;
        // Income fields drill to the row's income category, here salary, and the 950 line drills
        // to 951.
        const int expectedCat = QString(c.field).startsWith("INC") ? salary : (c.category == 950 ? 951 : c.category);
        EXPECT_EQ(drill->category1, expectedCat) << c.field;
        EXPECT_EQ(drill->typeLetter, c.letter);
        EXPECT_EQ((QList<int>{drill->first.year, drill->first.fromMonth, drill->first.toMonth}),
                  (QList<int>{c.first.year, c.first.fromMonth, c.first.toMonth})) << c.fiscalMonth << " " << c.field;
        EXPECT_EQ((QList<int>{drill->second.year, drill->second.fromMonth, drill->second.toMonth}),
                  (QList<int>{c.second.year, c.second.fromMonth, c.second.toMonth})) << c.fiscalMonth << " " << c.field;
    }
    // Fiscal month 2, May 2024, has no food spending, so that cell has no value and no link.
    EXPECT_FALSE(sheet.drillAt(row(2, food), "EXP_ACTUAL_AA").has_value()) << "an empty figure is no link";

    // The request goes to the process-wide RegisterRequest, which is cleared at the end so later
    // tests start with none pending.
    AskRegisterForDrill(*sheet.drillAt(row(1, food), "EXP_ACTUAL_AA"));
    const RegisterRequest& asked = RegisterRequest::instance();
    EXPECT_TRUE(asked.pending);
    EXPECT_TRUE(asked.drillDown.active);
    EXPECT_EQ(asked.drillDown.category1, food);
    EXPECT_EQ(asked.drillDown.first.year, 2024);
    RegisterRequest::instance().clear();
}

TEST_F(BalanceSheetTest, PositionReturnsToTheRememberedLine)
{
    const int january = row(10, 950);
    // An exact match of year, month and category returns that line.
    EXPECT_EQ(sheet.positionRow(2025, 1, 950, QDate(2030, 6, 1)), january);
    // An unknown category still lands in the remembered period, here fiscal month 1.
    EXPECT_EQ(at(sheet.positionRow(2025, 1, 12345, QDate(2030, 6, 1)), "PN").toInt(), 1);
    // A remembered year of 1999 and a today of 2030 both lie outside fiscal 2025, yet the line
    // with category 950 is still found.
    EXPECT_EQ(at(sheet.positionRow(1999, 1, 950, QDate(2030, 6, 1)), "EXP_CAT1").toInt(), 950);
    // With an impossible month 14 and a today of June 2024, the row falls back to June's group, PN
    // 6.
    EXPECT_EQ(at(sheet.positionRow(1999, 14, 0, QDate(2024, 6, 1)), "PN").toInt(), 6);
    EXPECT_EQ(at(sheet.positionRow(1, 1, 1, QDate(2024, 6, 1)), "PN").toInt(), 6) << "nothing remembered yet";
}
