// The savings dashboards on the real database: category amounts per fiscal month and per
// year, averages, summary rows, the fiscal calendar, year to date and drill-downs, each worked
// out here from the transactions the test stores.
#include "DataModuleFixture.h"
#include "TestSql.h"
#include "dashboards/SavingsDashboard.h"
#include "shell/ParamList.h"
#include "store/dataset/MemTable.h"
#include "transactions/register/RegisterRequest.h"

#include <QDate>
#include <algorithm>
#include <initializer_list>
#include <random>

namespace {

using Cells = std::array<std::optional<double>, SavingsDashboard::Columns>;
using D = SavingsDashboard;

// The twelve cells of a row from the first few; the rest empty.
Cells cells(std::initializer_list<std::optional<double>> first)
{
    // Value-initialised, so every cell after the given values stays std::nullopt; the list may
    // hold at most Columns values, since std::copy writes them without a bound check.
    Cells out{};
    std::copy(first.begin(), first.end(), out.begin());
    return out;
}

// One call to SavingsDashboard::average: a row of twelve cells, the column it must leave out, the
// rounding code and the result it must give.
struct AverageCase
{
    const char* what;
    Cells cells;
    // Counted from 1, with 0 leaving no column out: with 50, 100 and 900 and 3 excluded, the 900
    // drops and the average is (50 + 100) / 2 = 75.
    int excluded;
    // 0 keeps the exact average; 1 gives whole units, so 37.5 becomes 38 and (1 + 2 + 2) / 3 =
    // 1.67 becomes 2.
    int code;
    // std::nullopt when no cell counts, as when every cell is empty, zero or in the excluded
    // column.
    std::optional<double> expected;
};

class SavingsAverage : public ::testing::TestWithParam<AverageCase>
{
};

// Checks the result against the expected value, including std::nullopt, because EXPECT_EQ compares
// the optionals as a whole.
TEST_P(SavingsAverage, LeavesOutEmptyZeroAndExcludedColumns)
{
    const AverageCase& c = GetParam();
    EXPECT_EQ(SavingsDashboard::average(c.cells, c.excluded, c.code), c.expected);
}

// The test names come from `what`. In the first case the empty cell and the 0 both drop, so 50 and
// 100 give 150 / 2 = 75.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavingsAverage,
    ::testing::Values(
        AverageCase{"empty_and_zero_months_left_out", cells({50.0, 100.0, {}, 0.0}), 0, 0, 75.0},
        AverageCase{"excluded_column_left_out", cells({50.0, 100.0, 900.0}), 3, 0, 75.0},
        AverageCase{"only_march_and_may", cells({{}, {}, 30.0, {}, 45.0}), 0, 0, 37.5},
        AverageCase{"rounded_half_to_even", cells({{}, {}, 30.0, {}, 45.0}), 0, 1, 38.0},
        AverageCase{"whole_units_down", cells({1.0, 2.0, 2.0, 0.0}), 0, 1, 2.0}, // 1.67
        AverageCase{"nothing_counts", cells({0.0, {}}), 0, 0, std::nullopt},
        AverageCase{"only_the_excluded_column", cells({{}, 10.0}), 2, 0, std::nullopt}),
    [](const ::testing::TestParamInfo<AverageCase>& info) { return std::string(info.param.what); });

// Stores four categories and two accounts for each test; the ids it keeps are the DMID values that
// identify the dashboard rows.
class SavingsTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // Removes the starter categories so the dashboards show rows only for the categories added
        // below.
        exec(TestSql::RemoveStarterCategories);
        // The third argument is the category's class; the savings test reads it back as DMCID ("6"
        // for Rainy Day), and classSums("2") adds up the Food class.
        salary = addItem("C1", "Salary", "1");
        food = addItem("C1", "Food", "2");
        dividends = addItem("C1", "Dividends", "5");
        rainyDay = addItem("C1", "Rainy Day", "6");
        addAccount("1", "Checking");
        // Transactions are posted to account "1"; the summary test names account "3" the broker's
        // account.
        addAccount("3", "Broker");
    }
    // Saves the first month of the fiscal year, reloads the parameters into the module, then has
    // the database recompute the fiscal years of the stored rows; the tests call it before the
    // dashboards are built.
    void yearBegins(int month)
    {
        module->writeParam("YearBegins", QString::number(month));
        module->readParams();
        exec("EXECUTE PROCEDURE UPDATE_FYSCAL_YEAR");
    }
    // Type 1 with the amount in the debit column; a category of 0 falls back to Salary, so 0
    // itself cannot be passed.
    void income(const QDate& d, double aa, int category = 0)
    {
        addTransaction("1", d, 1, {{"TRDACC01DEBAA", aa}}, category ? category : salary);
    }
    // Type 2 with the amount in the credit column, falling back to Food.
    void expense(const QDate& d, double aa, int category = 0)
    {
        addTransaction("1", d, 2, {{"TRDACC01CREAA", aa}}, category ? category : food);
    }
    // Looks up a row by its category id in DMID and returns -1 when the category has no row.
    int rowOf(const D& d, int category)
    {
        return d.table()->findRow({"DMID"}, {category});
    }
    // Reports a missing row as a test failure and returns a null QVariant, so valueAt is never
    // called with row -1.
    QVariant cell(const D& d, int category, int field)
    {
        const int row = rowOf(d, category);
        EXPECT_GE(row, 0) << category;
        return row < 0 ? QVariant() : d.table()->valueAt(row, field);
    }

    int salary = 0, food = 0, dividends = 0, rainyDay = 0;
};

} // namespace

// 50 in January, 100 in February, a refund that nets March to 0, nothing after: 75 a month.
TEST_F(SavingsTest, ByMonthAveragesTheMonthsWithAmounts)
{
    expense(QDate(2023, 1, 10), 50);
    expense(QDate(2023, 2, 10), 100);
    expense(QDate(2023, 3, 10), 30);
    // The same type and category with the amount in the debit column cancels the March expense,
    // leaving March at 0 rather than empty.
    addTransaction("1", QDate(2023, 3, 20), 2, {{"TRDACC01DEBAA", 30.0}}, food); // refunded
    D months(D::Span::Months);
    // Today, 15 June 2024, falls after fiscal 2023, so no column is left out; the last two
    // arguments are 0 in every call here.
    months.rebuild(*module, 2023, {}, QDate(2024, 6, 15), 0, 0);
    EXPECT_EQ(months.excludedColumn(), 0) << "a past year leaves no month out";
    EXPECT_EQ(cell(months, food, D::FirstValue + 0), QVariant(50.0));
    EXPECT_EQ(cell(months, food, D::FirstValue + 2), QVariant(0.0));
    // April has no rows at all, so its cell is null, which is not the same as the 0 of March.
    EXPECT_TRUE(cell(months, food, D::FirstValue + 3).isNull());
    EXPECT_EQ(cell(months, food, D::Average), QVariant(75.0));
    EXPECT_EQ(cell(months, food, D::Total), QVariant(150.0));
    EXPECT_EQ(months.columnTitle(1), "January");
    EXPECT_TRUE(cell(months, salary, D::Average).isNull()) << "no amount, no average";
    // Index 0 is January: the Food class holds only Food, so its January sum is 50.
    EXPECT_EQ(months.classSums("2")[0], 50.0);
    EXPECT_EQ(rowOf(months, 1000), -1) << "the income total is not a category row";
}

TEST_F(SavingsTest, ByMonthLeavesTodaysMonthOutOfTheAverages)
{
    expense(QDate(2024, 5, 10), 100);
    expense(QDate(2024, 6, 10), 900);
    D months(D::Span::Months);
    // Today falls in June 2024, column 6: June's 900 counts in the total (1000) but not in the
    // average, which is May's 100 alone.
    months.rebuild(*module, 2024, {}, QDate(2024, 6, 15), 0, 0);
    EXPECT_EQ(months.excludedColumn(), 6);
    EXPECT_EQ(cell(months, food, D::Average), QVariant(100.0));
    EXPECT_EQ(cell(months, food, D::Total), QVariant(1000.0));
}

// Fiscal year 2025 runs from July 2024 to June 2025.
TEST_F(SavingsTest, FiscalYearBeginningInJuly)
{
    yearBegins(7);
    expense(QDate(2024, 7, 5), 70);   // fiscal month 1
    expense(QDate(2025, 1, 5), 10);   // fiscal month 7
    expense(QDate(2024, 8, 20), 40);  // fiscal month 2: the current month in the test
    expense(QDate(2024, 6, 30), 999); // fiscal 2024
    D months(D::Span::Months);
    // Fiscal 2025 runs from July 2024, so today, 25 August 2024, is fiscal month 2; the 999 of 30
    // June 2024 belongs to fiscal 2024 and drops out.
    months.rebuild(*module, 2025, {}, QDate(2024, 8, 25), 0, 0);
    EXPECT_EQ(months.columnTitle(1), "July");
    EXPECT_EQ(months.columnTitle(6), "December");
    EXPECT_EQ(months.columnTitle(7), "January");
    EXPECT_EQ(months.columnTitle(12), "June");
    EXPECT_EQ(months.excludedColumn(), 2) << "August is the second fiscal month";
    EXPECT_EQ(cell(months, food, D::FirstValue + 0), QVariant(70.0));
    EXPECT_EQ(cell(months, food, D::FirstValue + 6), QVariant(10.0));
    EXPECT_EQ(cell(months, food, D::Average), QVariant(40.0)) << "(70 + 10) / 2, August left out";
    EXPECT_EQ(cell(months, food, D::Total), QVariant(120.0));

    struct Case { int column; PeriodRange expected; };
    // PeriodRange holds the year, first month and last month: column 1 is July of calendar 2024
    // and column 7 is January of 2025.
    for (const Case& c : {Case{1, {2024, 7, 7}}, Case{7, {2025, 1, 1}}}) {
        const auto drill = months.drillAt(rowOf(months, food), c.column);
        ASSERT_TRUE(drill.has_value()) << c.column;
        EXPECT_EQ(drill->typeLetter, "E");
        EXPECT_EQ(drill->category1, food);
        // For a single month both ranges start at that month; only the first range's last month is
        // checked.
        EXPECT_EQ((QList<int>{drill->first.year, drill->first.fromMonth, drill->first.toMonth}),
                  (QList<int>{c.expected.year, c.expected.fromMonth, c.expected.toMonth}));
        EXPECT_EQ((QList<int>{drill->second.year, drill->second.fromMonth}),
                  (QList<int>{c.expected.year, c.expected.fromMonth}));
    }
    EXPECT_FALSE(months.drillAt(rowOf(months, food), 3).has_value()) << "an empty cell is no link";

    // the years are fiscal years too: fiscal 2024 ends in June 2024
    D years(D::Span::Years);
    // With the year starting in July, the columns are fiscal 2024 and fiscal 2025, and today falls
    // in the second.
    years.rebuild(*module, 2024, {}, QDate(2024, 8, 25), 0, 0);
    EXPECT_EQ(cell(years, food, D::FirstValue + 0), QVariant(999.0));
    EXPECT_EQ(cell(years, food, D::FirstValue + 1), QVariant(120.0));
    EXPECT_EQ(years.excludedColumn(), 2);
    // Fiscal 2024 crosses the calendar year, so the drill-down splits into July to December 2023
    // and January to June 2024.
    const auto drill = years.drillAt(rowOf(years, food), 1);
    ASSERT_TRUE(drill.has_value());
    EXPECT_EQ((QList<int>{drill->first.year, drill->first.fromMonth, drill->first.toMonth}), (QList<int>{2023, 7, 12}));
    EXPECT_EQ((QList<int>{drill->second.year, drill->second.fromMonth, drill->second.toMonth}),
              (QList<int>{2024, 1, 6}));
}

// 2016 to 2023 hold 1000 each and the current year 200: the average leaves the current year out.
TEST_F(SavingsTest, ByYearAveragesThePastYears)
{
    for (int y = 2016; y <= 2023; ++y)
        income(QDate(y, 3, 1), 1000);
    income(QDate(2024, 2, 1), 200);
    D years(D::Span::Years);
    // Twelve year columns from 2016 to 2027; 2024 is column 9 and is left out, so the average is
    // 8000 / 8 = 1000 while the total is 8000 + 200 = 8200.
    years.rebuild(*module, 2016, {}, QDate(2024, 6, 15), 0, 0);
    EXPECT_EQ(years.columnTitle(1), "2016");
    EXPECT_EQ(years.columnTitle(12), "2027");
    EXPECT_EQ(years.excludedColumn(), 9);
    EXPECT_EQ(cell(years, salary, D::FirstValue + 8), QVariant(200.0));
    EXPECT_EQ(cell(years, salary, D::Average), QVariant(1000.0));
    EXPECT_EQ(cell(years, salary, D::Total), QVariant(8200.0));

    // The register request is shared by all tests, so it is cleared before the drill-down is sent
    // and again afterwards.
    RegisterRequest::instance().clear();
    // Column 3 is 2018, so the drill-down covers January to December of 2018.
    const auto drill = years.drillAt(rowOf(years, salary), 3);
    ASSERT_TRUE(drill.has_value());
    EXPECT_EQ(drill->typeLetter, "I");
    EXPECT_EQ((QList<int>{drill->first.year, drill->first.fromMonth, drill->first.toMonth}), (QList<int>{2018, 1, 12}));
    EXPECT_EQ(drill->dateThru, QDate(2074, 6, 15)) << "a full year shows every later row";
    EXPECT_FALSE(drill->keepDateThru);
    AskRegisterForSavingsDrill(*drill);
    EXPECT_TRUE(RegisterRequest::instance().pending);
    EXPECT_EQ(RegisterRequest::instance().drillDown.category1, salary);
    RegisterRequest::instance().clear();
}

// Today is 29 February 2024: every year counts up to its 28 or 29 February.
TEST_F(SavingsTest, YearToDateAcrossTheTwentyNinthOfFebruary)
{
    income(QDate(2020, 2, 29), 1);
    income(QDate(2020, 3, 1), 1000);
    income(QDate(2021, 2, 28), 2);
    income(QDate(2021, 3, 1), 1000);
    income(QDate(2023, 2, 28), 3);
    income(QDate(2023, 3, 1), 1000);
    income(QDate(2024, 2, 29), 4);
    income(QDate(2024, 3, 1), 1000);
    D years(D::Span::Years);
    const QDate leapDay(2024, 2, 29);
    // The option pair is read as {investments, to date}: with the second set, each year counts
    // only up to the same day as today.
    years.rebuild(*module, 2020, {true, true}, leapDay, 0, 0);
    EXPECT_EQ(cell(years, salary, D::FirstValue + 0), QVariant(1.0));
    EXPECT_EQ(cell(years, salary, D::FirstValue + 1), QVariant(2.0));
    // 2022 has no rows at all, so the cell is null.
    EXPECT_TRUE(cell(years, salary, D::FirstValue + 2).isNull());
    EXPECT_EQ(cell(years, salary, D::FirstValue + 3), QVariant(3.0));
    EXPECT_EQ(cell(years, salary, D::FirstValue + 4), QVariant(4.0));
    // Column 4 is 2023, whose year to date stops at 28 February, and the drill-down keeps that end
    // date.
    const auto drill = years.drillAt(rowOf(years, salary), 4);
    ASSERT_TRUE(drill.has_value());
    EXPECT_EQ(drill->dateThru, QDate(2023, 2, 28));
    EXPECT_TRUE(drill->keepDateThru);

    years.rebuild(*module, 2020, {true, false}, leapDay, 0, 0);
    // Without "to date", 2023 counts its March row too: 3 + 1000 = 1003.
    EXPECT_EQ(cell(years, salary, D::FirstValue + 3), QVariant(1003.0)) << "full years";

    // the procedure the program calls takes today's date and runs on a plain day too
    exec("EXECUTE PROCEDURE POPULATE_DASHBYYEAR(2020, 0, 0, 1, 14)");
    EXPECT_GE(scalar("SELECT COUNT(*) FROM DASHBYMONTH WHERE DMID = :id", {{"id", salary}}).toInt(), 1);
    // 2021 has no 29 February, so the same day falls back to the 28th.
    EXPECT_EQ(FiscalSameDay(FiscalCalendar(1), 2021, leapDay), QDate(2021, 2, 28));
    // With the year beginning in July, fiscal 2024 runs from July 2023, so 31 August falls in
    // 2023.
    EXPECT_EQ(FiscalSameDay(FiscalCalendar(7), 2024, QDate(2024, 8, 31)), QDate(2023, 8, 31));
}

// Income 1000, expenses 400, dividends 100 and 200 put aside in March 2023.
TEST_F(SavingsTest, SummaryRowsAndClasses)
{
    income(QDate(2023, 3, 1), 1000);
    expense(QDate(2023, 3, 2), 400);
    // Type 5 is the Dividends class and type 6 below is the Rainy Day class; their amounts go in
    // the debit and credit columns.
    addTransaction("1", QDate(2023, 3, 3), 5, {{"TRDACC01DEBAA", 100.0}}, dividends);
    addTransaction("1", QDate(2023, 3, 4), 6, {{"TRDACC01CREAA", 200.0}}, rainyDay);
    addTransaction("1", QDate(2023, 4, 4), 5, {{"TRIACC01DEBAA", 50.0}}, dividends); // in the broker's account
    D months(D::Span::Months);
    months.rebuild(*module, 2023, {}, QDate(2024, 1, 1), 0, 0);
    const auto& s = months.summaryRows();
    // The six summary rows in March: 10 is 1000 - 400 = 600, 20 is 600 / 1000 = 60 %, 30 adds the
    // dividends (700, 70 %), and 50 takes off the 200 put aside (500, 50 %).
    ASSERT_EQ(s.size(), 6u);
    struct Expect { int id; std::optional<double> march; bool ratio; };
    const Expect expected[] = {{10, 600.0, false}, {20, 60.0, true},  {30, 700.0, false},
                               {40, 70.0, true},   {50, 500.0, false}, {70, 50.0, true}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(s[i].id, expected[i].id);
        EXPECT_EQ(s[i].values[2], expected[i].march) << s[i].label.toStdString();
        EXPECT_EQ(s[i].ratio, expected[i].ratio);
    }
    // Index 3 is April, which holds only the broker's 50 in dividends.
    EXPECT_EQ(s[2].values[3], 50.0) << "the broker's dividends in April";
    EXPECT_FALSE(s[1].values[3].has_value()) << "no income in April: the ratio stays empty";
    // 700 in March and 50 in April.
    EXPECT_EQ(s[2].total, 750.0);
    EXPECT_EQ(s[3].total, 75.0) << "the total's ratio is a ratio of the totals";
    EXPECT_EQ(cell(months, rainyDay, D::FirstValue + 2), QVariant(200.0));
    EXPECT_EQ(cell(months, rainyDay, D::DMCID).toString(), "6");

    const auto drill = months.drillAt(rowOf(months, rainyDay), 3);
    ASSERT_TRUE(drill.has_value());
    EXPECT_EQ(drill->typeLetter, "E") << "savings transactions carry the expense letter";
    // The Dividends row's drill-down carries "F", while the savings row's carries "E".
    EXPECT_EQ(months.drillAt(rowOf(months, dividends), 3)->typeLetter, "F");

    // without the investment accounts the broker's dividends drop out
    months.rebuild(*module, 2023, {false, false}, QDate(2024, 1, 1), 0, 0);
    EXPECT_FALSE(months.summaryRows()[2].values[3].has_value());
}

// Each dashboard keeps what it read: filling the work table for the other leaves it alone.
TEST_F(SavingsTest, TheTwoDashboardsDoNotShareRows)
{
    expense(QDate(2023, 1, 10), 50);
    expense(QDate(2019, 1, 10), 7);
    D months(D::Span::Months);
    D years(D::Span::Years);
    months.rebuild(*module, 2023, {}, QDate(2024, 1, 1), 0, 0);
    // Both dashboards fill the same work table, yet the month dashboard still shows what it read
    // before the year dashboard rebuilt.
    years.rebuild(*module, 2019, {}, QDate(2024, 1, 1), 0, 0);
    EXPECT_EQ(cell(months, food, D::FirstValue + 0), QVariant(50.0));
    EXPECT_EQ(cell(years, food, D::FirstValue + 0), QVariant(7.0));
    EXPECT_EQ(months.columnTitle(1), "January");
    EXPECT_EQ(years.columnTitle(1), "2019");
}

// The dashboards read whole months from the monthly sums and the days of a month cut short from
// the rows; while any month is noted as changed, everything comes from the rows. Random rows of
// the four classes over seven years: both ways fill the work table alike, by month and by year,
// full and to date (29 February among the days), with either first month of the year, when
// first read and again after rows changed.
TEST_F(SavingsTest, MonthlySumsAndRowsFillTheSameDashboards)
{
    addAccount("2", "Card");
    // The fixed seed posts the same rows on every run, so a failure can be repeated.
    std::mt19937 random(20200229);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const QDate first(2019, 1, 1);
    auto post = [&](const QDate& day) {
        // Amounts are whole cents from 0.01 to 900.00.
        const double amount = pick(1, 90000) / 100.0;
        // Five choices are spread over the four classes: income, expense, Food in another amount
        // column, dividends in either of two accounts, and savings.
        switch (pick(0, 4)) {
        case 0: income(day, amount); break;
        case 1: expense(day, amount); break;
        case 2: addTransaction("1", day, 2, {{"TRCACC01CREAA", amount}}, food); break;
        case 3: addTransaction("1", day, 5, {{pick(0, 1) ? "TRIACC01DEBAA" : "TRDACC01DEBAA", amount}}, dividends); break;
        default: addTransaction("1", day, 6, {{"TRDACC01CREAA", amount}}, rainyDay);
        }
    };
    // Days drawn from 1 January 2019 to 31 December 2025, both included.
    for (int n = 0; n < 300; ++n)
        post(first.addDays(pick(0, static_cast<int>(first.daysTo(QDate(2025, 12, 31))))));
    // Two 29 Februarys, a 28 February, month ends and the days around 15 August 2024, which is the
    // "today" of the last case.
    for (const QDate& day : {QDate(2020, 2, 29), QDate(2024, 2, 29), QDate(2024, 3, 1), QDate(2023, 2, 28),
                             QDate(2024, 8, 15), QDate(2024, 8, 16), QDate(2024, 7, 31)})
        post(day);

    struct Case
    {
        const char* what;
        int yearBegins;
        int pn; // 0 by month, 13 full years, 14 years to date
        int fy;
        QDate today;
    };
    const Case cases[] = {{"by_month", 1, 0, 2024, {}},
                          {"by_month_from_july", 7, 0, 2025, {}},
                          {"full_years", 1, 13, 2019, QDate(2024, 6, 15)},
                          {"years_to_the_twenty_ninth_of_february", 1, 14, 2019, QDate(2024, 2, 29)},
                          {"years_from_july_to_date", 7, 14, 2019, QDate(2024, 8, 15)}};
    // By month the procedure takes no date; by year it also takes the kind of period and today.
    // Rows come back sorted by class and id, so the two fills can be compared as lists.
    auto fill = [&](const Case& c, int invest) {
        if (c.pn == 0)
            exec("EXECUTE PROCEDURE POPULATE_DASHBYMONTH(:fy, 0, 0, :inv)", {{"fy", c.fy}, {"inv", invest}});
        else
            exec("EXECUTE PROCEDURE POPULATE_DASHBYYEAR_ON(:fy, 0, 0, :inv, :pn, :today)",
                 {{"fy", c.fy}, {"inv", invest}, {"pn", c.pn}, {"today", c.today}});
        return rows("SELECT DMID, DMCID, DMP01, DMP02, DMP03, DMP04, DMP05, DMP06, DMP07, DMP08, DMP09, DMP10, DMP11, "
                    "DMP12, DMP13 FROM DASHBYMONTH ORDER BY DMCID, DMID");
    };
    auto agree = [&](const char* when) {
        for (const Case& c : cases) {
            yearBegins(c.yearBegins);
            for (const int invest : {0, 1}) {
                // A month noted as changed makes the next fill read the rows; the refresh below
                // then rebuilds the monthly sums and empties the table, so the second fill reads
                // the sums.
                exec("INSERT INTO MONTH_SUMS_STALE (MSYM) VALUES (2021 * 12 + 5)"); // June 2021
                const auto fromRows = fill(c, invest);
                exec("EXECUTE PROCEDURE MONTH_SUMS_REFRESH");
                ASSERT_EQ(scalar("SELECT COUNT(*) FROM MONTH_SUMS_STALE").toInt(), 0);
                const auto fromSums = fill(c, invest);
                // More than 8 rows makes sure the comparison is not between two near-empty tables.
                EXPECT_GT(fromRows.size(), 8u) << c.what;
                EXPECT_EQ(fromSums, fromRows) << when << ": " << c.what << (invest ? " with investments" : "");
            }
        }
    };
    agree("as generated");

    std::vector<int> ids;
    // Ids in order, so the choice of every fifth row is the same on every run.
    for (const QVariantList& r : rows("SELECT TRID FROM TRANSACTIONS WHERE TRST = '1' ORDER BY TRID"))
        ids.push_back(r[0].toInt());
    for (size_t i = 0; i < ids.size(); i += 5) {
        const QVariantMap id = {{"id", ids[i]}};
        // Every fifth row gets one of four changes in turn: its date moved 45 days back, its
        // category changed to Food, 3.21 added to its amount, or removal.
        switch (i / 5 % 4) {
        case 0: exec("UPDATE TRANSACTIONS SET TRDATE = DATEADD(-45 DAY TO TRDATE) WHERE TRID = :id", id); break;
        case 1: exec("UPDATE TRANSACTIONS SET TRCAT1 = :cat WHERE TRID = :id", {{"id", ids[i]}, {"cat", food}}); break;
        // COALESCE gives a row with no amount in this column 3.21; otherwise NULL + 3.21 would
        // stay NULL.
        case 2: exec("UPDATE TRANSACTIONS SET TRDACC01CREAA = COALESCE(TRDACC01CREAA, 0) + 3.21 WHERE TRID = :id", id); break;
        default: exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", id);
        }
    }
    // The same comparisons after the changes show that the monthly sums follow changed, moved and
    // removed rows.
    agree("after changes");
}
