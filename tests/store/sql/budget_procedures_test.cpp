// The budget template's procedures: class totals, period budgets, roll-out, moving and numbering lines.
#include "TestSql.h"
#include "schema_fixture.h"

#include <QDate>

namespace {

// Each test creates its own categories after the starter ones are removed, so orders and totals
// depend only on what the test adds; built-in rows such as 950 and 951 remain.
class BudgetProcedures : public SchemaFixture
{
protected:
    // Counts and orders below are of the categories each test adds.
    void SetUp() override
    {
        SchemaFixture::SetUp();
        exec(TestSql::RemoveStarterCategories);
    }

    // Adds a C1 category at a given order; goal becomes TIAA, which GETBUDGETTOTALS sums and
    // roll-out copies into future months, and it is an empty QVariant when none is given.
    int category(const QString& classCode, int order, const QString& name, QVariant goal = {})
    {
        return insert("TITLES",
                      {{"TITYPE", "C1"}, {"TICID", classCode}, {"TIORDER", order}, {"TIDSC30", name}, {"TIAA", goal}},
                      "TIID")
            .toInt();
    }
    // Reads one BUDGET cell; the tests take an invalid result to mean no row exists for that type,
    // calendar year, month and category.
    QVariant budget(const QString& type, int year, int month, int cat)
    {
        return value("SELECT BSAA FROM BUDGET WHERE BSTYPE = :t AND BSFY = :y AND BSPN = :m AND BSCAT1 = :c",
                     {{"t", type}, {"y", year}, {"m", month}, {"c", cat}});
    }
    // Writes a BUDGET row directly; edited 1 marks a period typed on the dashboard, which roll-out
    // keeps as it is.
    void setBudget(const QString& type, int year, int month, int cat, double amount, int edited = 0)
    {
        exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA, BSEDITED) VALUES (:t, :y, :m, :c, :a, :e)",
             {{"t", type}, {"y", year}, {"m", month}, {"c", cat}, {"a", amount}, {"e", edited}});
    }
    // Returns the live categories of one class as name/order pairs, sorted by order and then name,
    // so tied orders come out in a stable sequence.
    std::vector<QVariantList> orders(const QString& classCode)
    {
        return rows("SELECT TIDSC30, TIORDER FROM TITLES WHERE TITYPE = 'C1' AND TICID = :c AND TIDEL = 0 "
                    "ORDER BY TIORDER, TIDSC30",
                    {{"c", classCode}});
    }
};

} // namespace

// GETBUDGETTOTALS with a NULL year and month returns, in its first column, the template total of
// the given class: the goals of its undeleted listed rows.
TEST_F(BudgetProcedures, TemplateTotalsAreTheGoalsOfTheListedRowsOfAClass)
{
    category("1", 1, "Salary", 3000);
    category("2", 1, "Rent", 2000);
    category("2", 2, "Food", 500);
    // 951 belongs to class 2, so class 2 totals Rent 2000 + Food 500 + Other 25 = 2525.
    exec("UPDATE TITLES SET TIAA = 25 WHERE TITYPE = 'C1' AND TIID = 951"); // "Other" counts in its list
    category("5", 1, "Pension plan", 200);
    category("6", 1, "Holiday fund", 300);
    // The deleted fund's 1000 is left out, leaving class 6 at 300.
    const int gone = category("6", 2, "Old fund", 1000);
    exec("UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C1' AND TIID = :id", {{"id", gone}});
    // the built-in savings row is not in the savings list, so not in its total
    exec("UPDATE TITLES SET TIAA = 40 WHERE TITYPE = 'C1' AND TIID = 1006 AND TISYS = 1");

    // Class 3 has no rows with goals, so its total is 0.
    const struct { const char* cls; double total; } cases[] = {{"1", 3000}, {"2", 2525}, {"5", 200}, {"6", 300}, {"3", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(exec("EXECUTE PROCEDURE GETBUDGETTOTALS(NULL, NULL, :c)", {{"c", c.cls}}).value(0).toDouble(), c.total)
            << c.cls;
}

// Budget months are stored as calendar year and month; the procedure returns the income and
// expense totals of one month, or of a fiscal year when the month is 13.
TEST_F(BudgetProcedures, PeriodTotalsAndTheFiscalYearTotal)
{
    exec("EXECUTE PROCEDURE SET_PARAM('YearBegins', '4', 0)");
    const int salary = category("1", 1, "Salary");
    const int rent = category("2", 1, "Rent");
    setBudget("I", 2024, 4, salary, 2000);
    setBudget("I", 2025, 3, salary, 2100);
    setBudget("I", 2025, 4, salary, 9999); // fiscal 2026
    setBudget("I", 2024, 3, salary, 8888); // fiscal 2024
    setBudget("E", 2024, 4, rent, 1600);
    setBudget("V", 2024, 4, rent, 77); // savings budgets are in neither total

    // April 2024 alone gives salary 2000 and rent 1600; the 'V' 77 counts in neither total.
    EXPECT_EQ(exec("EXECUTE PROCEDURE GETBUDGETTOTALS(2024, 4, NULL)"), (QVariantList{2000.0, 1600.0}));
    // fiscal 2025 runs from April 2024 to March 2025
    EXPECT_EQ(exec("EXECUTE PROCEDURE GETBUDGETTOTALS(2025, 13, NULL)"), (QVariantList{4100.0, 1600.0}));
    // With no budgets in the period, both totals come back as 0.0, not NULL.
    EXPECT_EQ(exec("EXECUTE PROCEDURE GETBUDGETTOTALS(2023, 7, NULL)"), (QVariantList{0.0, 0.0}));
}

TEST_F(BudgetProcedures, UpdateBudgetWritesTheExpenseOtherAsCategory951AndKeepsTheYearTotal)
{
    // Given 950 on the expense side, the value is stored under 951; September's 120 and October's
    // 30 make the 2024 year row 13 hold 150.
    exec("EXECUTE PROCEDURE UPDATE_BUDGET('E', 2024, 9, 950, 120)");
    exec("EXECUTE PROCEDURE UPDATE_BUDGET('E', 2024, 10, 950, 30)");
    EXPECT_EQ(budget("E", 2024, 9, 951), QVariant(120.0));
    EXPECT_FALSE(budget("E", 2024, 9, 950).isValid()) << "950 is the income Other";
    EXPECT_EQ(count("SELECT BSEDITED FROM BUDGET WHERE BSTYPE = 'E' AND BSFY = 2024 AND BSPN = 9"), 1);
    EXPECT_EQ(budget("E", 2024, 13, 951), QVariant(150.0));

    // The year row follows the change: 30 + (-50) = -20.
    exec("EXECUTE PROCEDURE UPDATE_BUDGET('E', 2024, 9, 950, -50)"); // negative budgets are kept
    EXPECT_EQ(budget("E", 2024, 9, 951), QVariant(-50.0));
    EXPECT_EQ(budget("E", 2024, 13, 951), QVariant(-20.0));
    // On the income side, 950 is kept as it is.
    exec("EXECUTE PROCEDURE UPDATE_BUDGET('I', 2024, 9, 950, 10)");
    EXPECT_EQ(budget("I", 2024, 9, 950), QVariant(10.0));

    // These are refused in turn: writing the year row 13 directly, category 940, and an unknown
    // type 'X'.
    for (const char* refused : {"EXECUTE PROCEDURE UPDATE_BUDGET('E', 2024, 13, 951, 1)",
                                "EXECUTE PROCEDURE UPDATE_BUDGET('E', 2024, 9, 940, 1)",
                                "EXECUTE PROCEDURE UPDATE_BUDGET('X', 2024, 9, 951, 1)"})
        EXPECT_FALSE(errorOf(refused).text().isEmpty()) << refused;
}

// Roll-out copies each category's goal into coming months by type, keeps months before the start
// and rows marked edited, and recomputes the year row 13 from the months.
TEST_F(BudgetProcedures, RolloutKeepsEditedAndPastPeriodsAndFollowsTheTemplateElsewhere)
{
    const int food = category("2", 1, "Food", 400);
    const int salary = category("1", 1, "Salary", 3000);
    const int fund = category("6", 1, "Holiday fund", 300);
    const int dropped = category("2", 2, "Gym", 50);
    setBudget("E", 2024, 7, food, 350);      // past: July before the August roll-out
    setBudget("E", 2024, 10, food, 275, 1);  // typed on the dashboard
    setBudget("E", 2024, 11, food, 999);     // an old roll-out: follows the template
    setBudget("E", 2024, 7, dropped, 50);    // past budget of a category that loses its goal
    setBudget("E", 2024, 9, dropped, 50);

    // Gym's goal drops to 0 before roll-out, so its future September budget goes, while July,
    // before the start month, stays.
    exec("UPDATE TITLES SET TIAA = 0 WHERE TITYPE = 'C1' AND TIID = :id", {{"id", dropped}});
    // The start date's month, August 2024, is planned too; with no YearBegins set here, planning
    // stops after December 2025.
    exec("EXECUTE PROCEDURE ROLLOUT_BUDGETS_FROM('2024-08-15')");

    EXPECT_EQ(budget("E", 2024, 7, food), QVariant(350.0));
    EXPECT_EQ(budget("E", 2024, 10, food), QVariant(275.0));
    // November held 999 from an earlier roll-out without the edited mark, so it is overwritten
    // with the goal of 400.
    EXPECT_EQ(budget("E", 2024, 11, food), QVariant(400.0));
    EXPECT_EQ(budget("E", 2024, 8, food), QVariant(400.0)) << "the current month is planned too";
    EXPECT_EQ(budget("E", 2025, 12, food), QVariant(400.0)) << "to the end of the next fiscal year";
    EXPECT_FALSE(budget("E", 2026, 1, food).isValid());
    // Income and savings categories are rolled out into 'I' and 'V' rows in the same way.
    EXPECT_EQ(budget("I", 2025, 6, salary), QVariant(3000.0));
    EXPECT_EQ(budget("V", 2025, 6, fund), QVariant(300.0));
    EXPECT_EQ(budget("E", 2024, 7, dropped), QVariant(50.0));
    EXPECT_FALSE(budget("E", 2024, 9, dropped).isValid());
    // the year total of 2024: July 350 + August, September 400 + October 275 + November, December 400
    EXPECT_EQ(budget("E", 2024, 13, food), QVariant(350.0 + 400 * 2 + 275 + 400 * 2 + 0));

    // a second run changes nothing; a goal change reaches only unedited future periods
    exec("UPDATE TITLES SET TIAA = 420 WHERE TITYPE = 'C1' AND TIID = :id", {{"id", food}});
    // This is the second run, with Food's goal raised to 420.
    exec("EXECUTE PROCEDURE ROLLOUT_BUDGETS_FROM('2024-08-15')");
    // The edited October keeps 275, the unedited November takes the new 420, and the past July
    // stays at 350.
    EXPECT_EQ(budget("E", 2024, 10, food), QVariant(275.0));
    EXPECT_EQ(budget("E", 2024, 11, food), QVariant(420.0));
    EXPECT_EQ(budget("E", 2024, 7, food), QVariant(350.0));
}

// Without a date, the roll-out starts in the current month, so last month's 10 survives while this
// month gets the goal.
TEST_F(BudgetProcedures, RolloutWithoutArgumentsStartsInTheCurrentMonth)
{
    const int food = category("2", 1, "Food", 400);
    const QDate today = QDate::currentDate();
    // addMonths(-1) also steps back the year when the test runs in January.
    const QDate lastMonth = today.addMonths(-1);
    setBudget("E", lastMonth.year(), lastMonth.month(), food, 10);
    exec("EXECUTE PROCEDURE ROLLOUT_BUDGETS");
    EXPECT_EQ(budget("E", lastMonth.year(), lastMonth.month(), food), QVariant(10.0));
    EXPECT_EQ(budget("E", today.year(), today.month(), food), QVariant(400.0));
}

// UPDOWN_TITLE takes a line's order within class '2' of type C1 (not its TIID). It moves the line
// up when up is 1 and down when up is 0, and returns the new order, or 0 when the line cannot
// move.
TEST_F(BudgetProcedures, MovingALineSwapsItWithItsNeighbourAndStopsAtTheEnds)
{
    category("2", 1, "Rent");
    category("2", 2, "Food");
    category("2", 2, "Fuel"); // a tie is made dense before the move
    category("2", 5, "Gym");

    struct Case { int order; int up; int newOrder; const char* moved; };
    // Starting from Rent 1, Food 2, Fuel 2 and Gym 5, ties are broken by name before the first
    // move, giving Rent 1, Food 2, Fuel 3 and Gym 4.
    const Case cases[] = {
        {5, 1, 3, "Gym"},  // Gym 5 -> 4 once made dense (Food 2, Fuel 3), then up to 3
        {1, 1, 0, ""},     // the first cannot go up
        {4, 0, 0, ""},     // the last (Fuel, now 4) cannot go down
        {950, 1, 0, ""},   // "Other" stays at its place
        {1, 0, 2, "Rent"}, // Rent 1 -> 2
    };
    for (const Case& c : cases) {
        // The cases run in sequence on the same rows, each relying on the orders left by the case
        // before.
        const QVariantList out = exec("EXECUTE PROCEDURE UPDOWN_TITLE(:id, :up, 'C1', '2')", {{"id", c.order}, {"up", c.up}});
        // ASSERT stops at the first wrong order, since every later case depends on it.
        ASSERT_EQ(out.value(0).toInt(), c.newOrder) << c.order << " up=" << c.up;
        // A refused move returns 0 and leaves no row to check.
        if (c.newOrder) {
            EXPECT_EQ(value("SELECT TIDSC30 FROM TITLES WHERE TITYPE = 'C1' AND TICID = '2' AND TIORDER = :o",
                            {{"o", c.newOrder}}).toString(), c.moved);
        }
    }
    // Rent's move down swapped it with Food; Other stays at 950 throughout.
    EXPECT_EQ(orders("2"), (std::vector<QVariantList>{{"Food", 1}, {"Rent", 2}, {"Gym", 3}, {"Fuel", 4}, {"Other", 950}}));
}

TEST_F(BudgetProcedures, ReorderAfterDeletionAndInsertingAtAPosition)
{
    category("1", 1, "Salary");
    const int bonus = category("1", 2, "Bonus");
    category("1", 3, "Interest");
    exec("UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C1' AND TIID = :id", {{"id", bonus}});
    // With Bonus deleted, Z_REORDER_TITLES closes the gap among the live rows and leaves Other at
    // 950.
    exec("EXECUTE PROCEDURE Z_REORDER_TITLES");
    EXPECT_EQ(orders("1"), (std::vector<QVariantList>{{"Salary", 1}, {"Interest", 2}, {"Other", 950}}));

    // INSERT_BUDGET_CATEGORY returns the new TIID and its order. Inserting at 2 pushes Interest to
    // 3, and the last three arguments land in TIDEP, TITRUNCATE and TIAA, as read back below.
    const QVariantList before = exec("EXECUTE PROCEDURE INSERT_BUDGET_CATEGORY('1', 2, 'Rental income', 1, 1, 800)");
    // A NULL position appends after the highest ordinary order, 3, giving 4; Other at 950 is not
    // counted.
    const QVariantList appended = exec("EXECUTE PROCEDURE INSERT_BUDGET_CATEGORY('1', NULL, 'Gifts', 0, 1, NULL)");
    EXPECT_EQ(before.value(1).toInt(), 2);
    EXPECT_EQ(appended.value(1).toInt(), 4);
    EXPECT_EQ(orders("1"),
              (std::vector<QVariantList>{{"Salary", 1}, {"Rental income", 2}, {"Interest", 3}, {"Gifts", 4}, {"Other", 950}}));
    // numbered from the high-water mark, never reusing the deleted row's number
    EXPECT_GT(before.value(0).toInt(), bonus);
    EXPECT_EQ(rows("SELECT TIDEP, TITRUNCATE, TIAA FROM TITLES WHERE TITYPE = 'C1' AND TIID = :id", {{"id", before.value(0)}}),
              (std::vector<QVariantList>{{1, 1, 800.0}}));
}
