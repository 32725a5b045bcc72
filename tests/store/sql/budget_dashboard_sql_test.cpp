// The budget dashboard's rows and balance footers, on a fiscal year that begins in April.
#include "TestSql.h"
#include "schema_fixture.h"

#include <QDate>
#include <map>

namespace {

// Fiscal 2025 runs from April 2024 to March 2025.
class BudgetDashboardSql : public SchemaFixture
{
protected:
    // Seeds two fiscal years with YearBegins at 4. Fiscal 2024 (April 2023 to March 2024) has
    // salary 1900 and food 80 + 90 + 120 + 150 + 30. Fiscal 2025 has salary 2100 + 2000 and food
    // 100, plus the savings, investment and "Other" entries the tests single out.
    void SetUp() override
    {
        SchemaFixture::SetUp();
        exec(TestSql::RemoveStarterCategories);
        // With the year beginning in month 4, April 2024 becomes fiscal month 1 of 2025 and March
        // 2025 becomes fiscal month 12.
        exec("EXECUTE PROCEDURE SET_PARAM('YearBegins', '4', 0)");
        salary = category("1", 1, "Salary");
        food = category("2", 1, "Food");
        // Rent shares class 2 with Food at order 2, so the expense side gets a line at order 2
        // while the income side has no category there.
        rent = category("2", 2, "Rent");
        pension = category("5", 1, "Pension");
        fund = category("6", 1, "Holiday fund");

        income(QDate(2023, 4, 5), salary, 1900);
        income(QDate(2024, 4, 10), salary, 2100);
        income(QDate(2025, 3, 1), salary, 2000);
        expense(QDate(2023, 4, 9), food, 80);
        expense(QDate(2024, 1, 15), food, 90);
        expense(QDate(2024, 2, 15), food, 120);
        expense(QDate(2024, 3, 15), food, 150);
        expense(QDate(2024, 3, 20), food, 30);
        expense(QDate(2024, 4, 2), food, 100);
        expense(QDate(2025, 4, 1), food, 500); // fiscal 2026
        expense(QDate(2024, 5, 5), 951, 25);
        // The amount sits in the investment-account column (TRIACC01CREAA rather than
        // TRDACC01CREAA), so Food's April actual stays 100 unless lines is called with investIn 1,
        // which makes it 140.
        insertTransaction("1", 2, QDate(2024, 4, 3), std::nullopt, {{"TRIACC01CREAA", 40}, {"TRCAT1", food}});
        insertTransaction("1", 6, QDate(2024, 4, 20), std::nullopt, {{"TRDACC01CREAA", 300}, {"TRCAT1", fund}});

        exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('I', 2024, 4, :c, 2000)", {{"c", salary}});
        exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', 2024, 4, :c, 400)", {{"c", food}});
        // Rent has a budget but no transactions, so it shows only in EXP_BUDGET_TOTAL: 400 + 1000
        // = 1400.
        exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', 2024, 4, :c, 1000)", {{"c", rent}});
        exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('V', 2024, 4, :c, 250)", {{"c", fund}});
        exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', 2025, 2, 951, 60)");
    }

    // Inserts a C1 TITLES row and returns its generated TIID; the order decides which dashboard
    // line the category pairs on.
    int category(const QString& classCode, int order, const QString& name)
    {
        return insert("TITLES", {{"TITYPE", "C1"}, {"TICID", classCode}, {"TIORDER", order}, {"TIDSC30", name}}, "TIID")
            .toInt();
    }
    // Income is TRTYPEID 1, with the amount as a debit on account 01.
    void income(const QDate& date, int cat, double amount)
    {
        insertTransaction("1", 1, date, std::nullopt, {{"TRDACC01DEBAA", amount}, {"TRCAT1", cat}});
    }
    // Expenses are TRTYPEID 2, with the amount as a credit on account 01.
    void expense(const QDate& date, int cat, double amount)
    {
        insertTransaction("1", 2, date, std::nullopt, {{"TRDACC01CREAA", amount}, {"TRCAT1", cat}});
    }

    using Row = std::map<QString, QVariant>;
    // Rows by (fiscal month, line order).
    std::map<std::pair<int, int>, Row> lines(int investIn = 0, int invest = 1, int savings = 1)
    {
        // Column i of each result is stored under names[i], so this list and the SELECT built from
        // it must stay in the same order.
        const QStringList names = {"FY", "PN", "FIFY", "FIPN", "TIORDER", "INC_CAT1", "INC_TIDSC30", "INC_PY_AA",
                                   "INC_BUDGET_AA", "INC_BUDGET_TOTAL", "INC_ACTUAL_AA", "EXP_CAT1", "EXP_TIDSC30",
                                   "EXP_PY_AA", "EXP_PP_AA", "EXP_PQ_AA", "EXP_BUDGET_AA", "EXP_BUDGET_TOTAL",
                                   "EXP_ACTUAL_AA"};
        std::map<std::pair<int, int>, Row> out;
        // The procedure takes invest, savings and investIn in that order, which is not the order
        // of this method's parameters.
        for (const QVariantList& r : rows("SELECT " + names.join(", ") +
                                              " FROM BALANCE_SHEET_LINES(2025, :inv, :sav, :invest_in)",
                                          {{"inv", invest}, {"sav", savings}, {"invest_in", investIn}})) {
            Row row;
            for (int i = 0; i < names.size(); ++i)
                row[names[i]] = r[i];
            // Rows are keyed by fiscal month (1 to 12, 13 for the year) and line order; a second
            // row with the same key would replace the first, and the size checks would then come
            // up short.
            out[{row["FIPN"].toInt(), row["TIORDER"].toInt()}] = row;
        }
        return out;
    }

    // Holds the generated TIIDs filled in by SetUp.
    int salary = 0, food = 0, rent = 0, pension = 0, fund = 0;
};

double num(const QVariant& v)
{
    // A NULL figure reads as 0; where NULL and 0 must be told apart, the tests call isNull
    // directly.
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

TEST_F(BudgetDashboardSql, LinesPairIncomeAndExpenseCategoriesByOrder)
{
    auto all = lines();
    // Five line orders (1, 2, 950, 1001, 1950) in each of 13 periods.
    EXPECT_EQ(all.size(), 5u * 13);
    const auto& april = all;
    struct Expect { int order; int inc; const char* incName; int exp; const char* expName; };
    // Names come indented by four spaces; 940 with an empty name fills the income side where no
    // income category has order 2.
    const Expect expected[] = {
        {1, salary, "    Salary", food, "    Food"},
        {2, 940, "", rent, "    Rent"},
        {950, 950, "    Other", 950, "    Other"}, // the expense Other (951) is shown as 950
        {1001, pension, "    Pension", fund, "    Holiday fund"},
        // the built-in rows that catch uncategorised investments and savings, as "Other" does
        {1950, 1005, "    Investments", 1006, "    Savings"},
    };
    for (const Expect& e : expected) {
        const Row& r = april.at({1, e.order});
        EXPECT_EQ(r.at("INC_CAT1").toInt(), e.inc) << e.order;
        EXPECT_EQ(r.at("INC_TIDSC30").toString(), e.incName) << e.order;
        EXPECT_EQ(r.at("EXP_CAT1").toInt(), e.exp) << e.order;
        EXPECT_EQ(r.at("EXP_TIDSC30").toString(), e.expName) << e.order;
    }
    // fiscal month 1 is April 2024, 12 is March 2025, 13 the fiscal year
    EXPECT_EQ((QVariantList{all.at({1, 1}).at("FY"), all.at({1, 1}).at("PN")}), (QVariantList{2024, 4}));
    EXPECT_EQ((QVariantList{all.at({12, 1}).at("FY"), all.at({12, 1}).at("PN")}), (QVariantList{2025, 3}));
    EXPECT_EQ((QVariantList{all.at({13, 1}).at("FY"), all.at({13, 1}).at("PN")}), (QVariantList{2025, 13}));

    EXPECT_EQ(lines(0, 0, 0).size(), 3u * 13) << "without investments and savings their lines go";
}

TEST_F(BudgetDashboardSql, MonthFiguresComparisonsAndTheFiscalYearTotal)
{
    auto all = lines();
    const Row& april = all.at({1, 1});
    // Only the April 2024 salary falls in fiscal month 1; April 2023's 1900 becomes the
    // previous-year figure.
    EXPECT_DOUBLE_EQ(num(april.at("INC_ACTUAL_AA")), 2100);
    EXPECT_DOUBLE_EQ(num(april.at("INC_PY_AA")), 1900);
    EXPECT_DOUBLE_EQ(num(april.at("INC_BUDGET_AA")), 2000);
    EXPECT_DOUBLE_EQ(num(april.at("INC_BUDGET_TOTAL")), 2000);
    EXPECT_DOUBLE_EQ(num(april.at("EXP_ACTUAL_AA")), 100) << "the investment account's 40 is left out";
    EXPECT_DOUBLE_EQ(num(april.at("EXP_PY_AA")), 80);
    EXPECT_DOUBLE_EQ(num(april.at("EXP_PP_AA")), 180) << "March 150 + 30";
    EXPECT_DOUBLE_EQ(num(april.at("EXP_PQ_AA")), (90 + 120 + 180) / 3.0) << "January to March, unrounded";
    EXPECT_DOUBLE_EQ(num(april.at("EXP_BUDGET_AA")), 400);
    EXPECT_DOUBLE_EQ(num(april.at("EXP_BUDGET_TOTAL")), 1400) << "Food 400 + Rent 1000; savings are not expenses";
    EXPECT_DOUBLE_EQ(num(all.at({1, 1001}).at("EXP_ACTUAL_AA")), 300) << "savings transactions of the savings category";
    EXPECT_DOUBLE_EQ(num(all.at({1, 1001}).at("EXP_BUDGET_AA")), 250);
    EXPECT_DOUBLE_EQ(num(all.at({2, 950}).at("EXP_ACTUAL_AA")), 25);
    EXPECT_DOUBLE_EQ(num(all.at({11, 950}).at("EXP_BUDGET_AA")), 60) << "February 2025 is fiscal month 11";

    const Row& year = all.at({13, 1});
    EXPECT_DOUBLE_EQ(num(year.at("INC_ACTUAL_AA")), 2100 + 2000);
    EXPECT_DOUBLE_EQ(num(year.at("INC_PY_AA")), 1900) << "fiscal 2024: April 2023 to March 2024";
    EXPECT_DOUBLE_EQ(num(year.at("EXP_ACTUAL_AA")), 100) << "April 2025 belongs to fiscal 2026";
    // Fiscal 2024 expenses are April 2023's 80 plus January to March 2024's 90, 120 and 150 + 30,
    // which totals 470.
    EXPECT_DOUBLE_EQ(num(year.at("EXP_PY_AA")), 80 + 90 + 120 + 180);
    // The year row has no previous-period or previous-quarter comparison, so these are NULL rather
    // than 0.
    EXPECT_TRUE(year.at("EXP_PP_AA").isNull());
    EXPECT_TRUE(year.at("EXP_PQ_AA").isNull());
    // The 1400 from April plus the 60 "Other" budget of February 2025.
    EXPECT_DOUBLE_EQ(num(year.at("EXP_BUDGET_TOTAL")), 1400 + 60);

    EXPECT_DOUBLE_EQ(num(lines(1).at({1, 1}).at("EXP_ACTUAL_AA")), 140) << "with the investment accounts";
}

TEST_F(BudgetDashboardSql, EveryActualAgreesWithTheCategoryProcedure)
{
    // Each line's actual is checked against the procedure, both without and with investment
    // accounts.
    for (int investIn : {0, 1}) {
        for (const auto& [key, row] : lines(investIn)) {
            // Month rows carry the calendar year and month (fiscal month 12 gives 2025/3); the
            // year row is queried as fiscal 2025, period 13.
            const int fy = key.first == 13 ? 2025 : row.at("FY").toInt();
            const int pn = row.at("PN").toInt();
            // The expense side's sign is -1: the dashboard shows expenses as positive, while the
            // procedure's TRAA is expected to be their negation.
            for (const auto& [side, catField, field, sign] :
                 {std::tuple{"I", "INC_CAT1", "INC_ACTUAL_AA", 1.0}, std::tuple{"E", "EXP_CAT1", "EXP_ACTUAL_AA", -1.0}}) {
                int cat = row.at(catField).toInt();
                // 940 is only the empty filler line and has no category to check.
                if (cat == 940)
                    continue;
                // The expense "Other" is displayed as 950 but booked on 951, so the procedure is
                // asked for 951.
                if (QString(side) == "E" && cat == 950)
                    cat = 951;
                const double procedure =
                    value("SELECT TRAA FROM SP_TRANSACTIONS_BY_FY_PN_CAT1(:t, :y, :m, :c, :i)",
                          {{"t", side}, {"y", fy}, {"m", pn}, {"c", cat}, {"i", investIn}})
                        .toDouble();
                EXPECT_DOUBLE_EQ(num(row.at(field)), sign * procedure) << side << " " << fy << "/" << pn << " cat " << cat;
            }
        }
    }
}

TEST_F(BudgetDashboardSql, BalanceFootersOfAMonthAndOfTheFiscalYear)
{
    // TR_BALANCES_BY_PN runs first, so BALANCE_SHEET_PERIODS and GETBALANCE below are both read
    // after the same step.
    exec("EXECUTE PROCEDURE TR_BALANCES_BY_PN");
    std::map<int, QVariantList> periods;
    // Rows are keyed by FIPN; the columns are FIPN, FY, PN, BALAA, TRSAVEAA and BSAA.
    for (const QVariantList& r : rows("SELECT FIPN, FY, PN, BALAA, TRSAVEAA, BSAA FROM BALANCE_SHEET_PERIODS(2025)"))
        periods[r[0].toInt()] = r;
    ASSERT_EQ(periods.size(), 13u);
    // end of April 2024: 1900 - 80 - 90 - 120 - 150 - 30 + 2100 - 100 - 300 (the investment account apart)
    EXPECT_EQ(periods[1].mid(1), (QVariantList{2024, 4, 3130.0, 300.0, 250.0}));
    // the fiscal year's last month: March 2025, after May's 25 and March's 2000
    EXPECT_EQ(periods[13].mid(1, 4), (QVariantList{2025, 13, 3130.0 - 25 + 2000, 300.0}));
    // Column 4 is TRSAVEAA; a month without savings yields NULL, not 0.
    EXPECT_TRUE(periods[2].at(4).isNull()) << "no savings transactions in May";

    // the same footers, period by period, as GETBALANCE gives them one at a time
    for (const QVariantList& p : rows("SELECT FY, PN, BALAA, REMAA, PRJAA, TRSAVEAA, TRREIMAA, TRSPECAA, BSAA "
                                      "FROM BALANCE_SHEET_PERIODS(2025)"))
        EXPECT_EQ(p.mid(2), rows("SELECT BALAA, REMAA, PRJAA, TRSAVEAA, TRREIMAA, TRSPECAA, BSAA FROM GETBALANCE(:y, :m)",
                                 {{"y", p[0]}, {"m", p[1]}}).front())
            << p[0].toInt() << "/" << p[1].toInt();
}
