// What a new database holds.
#include "schema_fixture.h"


using InitialContent = SchemaFixture;

// Reads the transaction-type items ordered by TIORDER and compares them with a list ordered by
// TIID, so this passes only while TIORDER and TIID run in the same order and each TIID carries the
// listed TICID letter.
TEST_F(InitialContent, TransactionTypesCarryTheirClassLetters)
{
    const auto types = rows("SELECT TIID, TICID FROM TITLES WHERE TITYPE = 'TR' ORDER BY TIORDER");
    const std::vector<QVariantList> want = {{1, "I"}, {2, "E"}, {3, "E"}, {4, "E"}, {5, "F"},
                                            {6, "E"}, {7, "S"}, {8, "R"}, {9, "I"}, {10, "A"}};
    EXPECT_EQ(types, want);
    // Counts type items whose TIDSC30 is null or empty; zero means every type item has a
    // description.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'TR' AND (TIDSC30 IS NULL OR TIDSC30 = '')"), 0);
}

TEST_F(InitialContent, CodeListsAreComplete)
{
    // The 'RE' list must hold exactly the letters A to H in TIORDER order; a missing, extra or
    // reordered code fails the vector comparison.
    EXPECT_EQ(rows("SELECT TICID FROM TITLES WHERE TITYPE = 'RE' ORDER BY TIORDER"),
              (std::vector<QVariantList>{{"A"}, {"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"G"}, {"H"}}));
    EXPECT_EQ(value("SELECT TIDSC30 FROM TITLES WHERE TITYPE = 'RE' AND TICID = 'D'").toString(), "Monthly");
    // These counts are limited to a fixed id or order range, so they check that those items exist
    // without forbidding more items of the same type.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'AT' AND TIID IN (1, 2, 3)"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'AG' AND TIORDER BETWEEN 1 AND 5"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'DF' AND TIDEL = 0 AND TIID BETWEEN 1 AND 11"), 11);
    EXPECT_EQ(value("SELECT TIDSC30 FROM TITLES WHERE TITYPE = 'DF' AND TIID = 1").toString(), "MM/DD/YYYY");
    // The 'MS' items must use exactly the ids -1, -2 and -3; descending order lists them from -1
    // down.
    EXPECT_EQ(rows("SELECT TIID FROM TITLES WHERE TITYPE = 'MS' ORDER BY TIID DESC"),
              (std::vector<QVariantList>{{-1}, {-2}, {-3}}));
    // the year of the build has its thirteen periods, its fiscal year and its cross references
    const int years = count("SELECT COUNT(DISTINCT TIORDER) FROM TITLES WHERE TITYPE = 'FY'");
    // years is the number of distinct TIORDER values among 'FY' rows, so the checks below scale
    // with the years seeded; with one year, 13 'FY' rows, 13 PERIODS_XREF rows and one 'FZ' row
    // are expected.
    EXPECT_GE(years, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'FY'"), 13 * years);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PERIODS_XREF"), 13 * years);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'FZ'"), years);
}

TEST_F(InitialContent, BuiltInBudgetCategoriesHaveTheirClasses)
{
    // Only built-in 'C1' rows (TISYS = 1) are compared, by TIID; the list is exact, so adding a
    // built-in category means adding it to want.
    const auto categories = rows("SELECT TIID, TICID, TISYS FROM TITLES WHERE TITYPE = 'C1' AND TISYS = 1 ORDER BY TIID");
    const std::vector<QVariantList> want = {{950, "1", 1}, {951, "2", 1}, {980, "7", 1}, {981, "7", 1}, {982, "7", 1},
                                            {990, "4", 1}, {995, "8", 1}, {996, "8", 1}, {997, "8", 1}, {1001, "9", 1},
                                            {1005, "5", 1}, {1006, "6", 1}};
    EXPECT_EQ(categories, want);
    // Both 950 and 951 must carry TIORDER 950.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TIID IN (950, 951) AND TIORDER = 950"), 2);
}

// The loop needs at least five active user categories in each of classes 1 and 2 and at least one
// in 5 and 6, chosen by comparing the class's first character with '2'.
TEST_F(InitialContent, AHouseholdStartsWithItsOwnBudgetCategoriesPlacesAndPurposes)
{
    // budget categories for income, expenses, savings and investments, besides "Other"
    for (const char* cls : {"1", "2", "5", "6"})
        EXPECT_GE(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TICID = :c AND TISYS = 0 AND TIDEL = 0",
                        {{"c", QString::fromLatin1(cls)}}),
                  cls[0] <= '2' ? 5 : 1)
            << "class " << cls;
    // Exactly one 'Groceries' row may exist in class 2, built in or not.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TICID = '2' AND TIDSC30 = 'Groceries'"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C2' AND TIDEL = 0"), 5);
    EXPECT_GE(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C3' AND TIDEL = 0"), 5);
    // the user's own: not built in, budget categories permanent like every new one, places and
    // purposes like those typed into a grid; names unique within a type and class
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE IN ('C1', 'C2', 'C3') AND TISYS = 0 "
                    "AND (TIDEL <> 0 OR TITRUNCATE <> IIF(TITYPE = 'C1', 1, 0) OR TIORDER = 950 OR TIDSC30 IS NULL)"),
              0);
    // GROUP BY 1, 2, 3 groups by the selected columns by position and takes built-in rows too; the
    // outer count is of duplicate groups, so zero means none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT TITYPE, TICID, TIDSC30 FROM TITLES WHERE TITYPE IN ('C1', 'C2', 'C3') "
                    "GROUP BY 1, 2, 3 HAVING COUNT(*) > 1)"),
              0);
    // No user 'C1' row may carry a class other than the four checked above.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TISYS = 0 AND TICID NOT IN ('1', '2', '5', '6')"), 0);

    // they behave as the user's: deletable, merged by nothing, and the next number follows them
    exec("UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C1' AND TIDSC30 = 'Pets'");
    exec("EXECUTE PROCEDURE DEDUPCATEGORIES");
    exec("EXECUTE PROCEDURE TRUNCATECATEGORIES");
    // The deletion mark is followed by both procedures in this order; the test checks only their
    // combined effect, that 'Pets' is gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TIDSC30 = 'Pets'"), 0);
    for (const char* type : {"C1", "C2", "C3"}) {
        // highest is MAX(TIID) over the type's user rows, read through count, which converts the
        // single value with toInt.
        const int highest = count("SELECT MAX(TIID) FROM TITLES WHERE TITYPE = :t AND TISYS = 0", {{"t", QString::fromLatin1(type)}});
        const int next = exec("INSERT INTO TITLES (TITYPE, TICID, TIDSC30) VALUES (:t, 'X', 'Mine') RETURNING TIID",
                              {{"t", QString::fromLatin1(type)}})
                             .value(0)
                             .toInt();
        EXPECT_GT(next, highest) << type;
        // A new row's generated id must exceed every user id of its type yet stay below 950, where
        // the built-in ids checked earlier begin.
        EXPECT_LT(next, 950) << type << ": clear of the built-in numbers";
    }
    // savings and investment transactions book to the household's own categories
    const QVariantList savings = exec("EXECUTE PROCEDURE GETCAT1('6')");
    // GETCAT1 returns a row whose first column is a category id and whose second column is 0 when
    // no category has to be created.
    EXPECT_EQ(savings.value(1).toInt(), 0) << "nothing to create";
    // The returned id is passed straight into the bound parameter to look up its description.
    EXPECT_EQ(value("SELECT TIDSC30 FROM TITLES WHERE TITYPE = 'C1' AND TIID = :id", {{"id", savings.value(0)}}).toString(),
              "Savings");
}

TEST_F(InitialContent, ParametersAndCurrencies)
{
    const std::vector<std::pair<QString, QString>> want = {
        {"EnableReimbursements", "False"}, {"EnableSpecialProjects", "False"}, {"ShowSpecialProjectsSubtotals", "False"},
        {"EnablePlannedSavings", "True"},  {"EnableFutureIncome", "False"},    {"RecurringHorizonDays", "31"},
        {"YearBegins", "1"},               {"DefaultCurrency", "USD"},         {"MultiCurrency", "0"},
        {"DatabaseVersion", "1.0.0"},      {"CurrentUser", "anonymous"},       {"TRCustomName1", ""},
        {"TRCustomName2", ""},             {"TRCustomName3", ""},
    };
    for (const auto& [name, data] : want) {
        const auto r = rows("SELECT PADATA FROM PARAMS WHERE PANAME = :n", {{"n", name}});
        // Each name must appear exactly once; ASSERT_EQ ends the test before r[0] could index an
        // empty result.
        ASSERT_EQ(r.size(), 1u) << name.toStdString();
        EXPECT_EQ(r[0].value(0).toString(), data) << name.toStdString();
    }
    EXPECT_EQ(value("SELECT CUDSC30 FROM CURRENCIES WHERE CUCODE = 'USD'").toString(), "US Dollar");
    EXPECT_GE(count("SELECT COUNT(*) FROM CURRENCIES"), 20);
    // A new database holds reference data but no transactions and no accounts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ACCOUNTS"), 0);
}
