// The demo household's budget: plans for every month of its history and the months ahead.
#include "DataModuleFixture.h"
#include "tools/mkdemo/DemoBudget.h"
#include "tools/mkdemo/DemoHousehold.h"
#include "store/db/DbTransaction.h"

#include <QDate>

namespace {

using DemoBudgetTest = DataModuleFixture;

} // namespace

TEST_F(DemoBudgetTest, EveryMonthOfTheHistoryHasAPlanForEveryGoal)
{
    const QDate today(2024, 8, 15);
    DemoHousehold(today).fill(module->trWrite());
    const int written = FillDemoBudget(module->trWrite(), today);
    module->trWrite().commit();

    const int goals = scalar("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TIDEL = 0 AND TICID IN ('1', '2', '5', '6') "
                             "AND COALESCE(TIAA, 0) <> 0").toInt();
    ASSERT_GT(goals, 5);
    const QDate first = scalar("SELECT MIN(TRDATE) FROM TRANSACTIONS WHERE TRST = '1'").toDate();
    const int pastMonths = (today.year() - first.year()) * 12 + today.month() - first.month();
    EXPECT_EQ(written, goals * pastMonths);
    // each past month and each month to the end of the next year holds one plan per goal
    for (QDate month(first.year(), first.month(), 1); month <= QDate(2025, 12, 1); month = month.addMonths(1))
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM BUDGET WHERE BSFY = :y AND BSPN = :m",
                         {{"y", month.year()}, {"m", month.month()}}).toInt(), goals)
            << qPrintable(month.toString(Qt::ISODate));
    // spending plans move with the seasons; a year's total row adds its months up
    const int expenseGoals = scalar("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TIDEL = 0 AND TICID = '2' "
                                    "AND COALESCE(TIAA, 0) <> 0").toInt();
    EXPECT_GT(scalar("SELECT COUNT(DISTINCT BSCAT1 || '/' || BSAA) FROM BUDGET WHERE BSTYPE = 'E' AND BSPN < 13").toInt(),
              expenseGoals * 2);
    EXPECT_EQ(scalar("SELECT SUM(BSAA) FROM BUDGET WHERE BSFY = 2024 AND BSPN = 13"),
              scalar("SELECT SUM(BSAA) FROM BUDGET WHERE BSFY = 2024 AND BSPN < 13"));
}
