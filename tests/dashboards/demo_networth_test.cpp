// The demo household's longer past and hand-entered lines, as the net worth and the savings by
// year show them: figures that follow from what the demo writes.
#include "DataModuleFixture.h"
#include "dashboards/NetWorth.h"
#include "dashboards/SavingsDashboard.h"
#include "store/dataset/MemTable.h"
#include "store/db/DbTransaction.h"
#include "tools/mkdemo/DemoHousehold.h"
#include "tools/mkdemo/DemoNetWorth.h"

#include <cmath>

namespace {

class DemoNetWorthTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        today = QDate(2026, 6, 15);
        DemoHousehold(today).fill(module->trWrite());
        written = FillDemoNetWorth(module->trWrite(), today);
        module->trWrite().commit();
    }
    QDate today;
    int written = 0;
};

} // namespace

TEST_F(DemoNetWorthTest, ThreeYearsOfHistoryAndTheHandEnteredLines)
{
    // the everyday months (two years) begin in June 2024: 36 months of 8 rows before them
    EXPECT_EQ(written, 36 * 8);
    EXPECT_EQ(scalar("SELECT MIN(TRDATE) FROM TRANSACTIONS WHERE TRST = '1'").toDate(), QDate(2021, 6, 1));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '1' AND TRDATE BETWEEN '2024-05-01' AND "
                     "'2024-05-30'")
                  .toInt(),
              8)
        << "the last month of the longer past, before the household's opening balances on the 31st";

    NetWorth sheet;
    NetWorth::Options o;
    o.zeroLines = true;
    sheet.rebuild(*module, 2025, o, 0);
    const int home = sheet.rowOf("17", scalar("SELECT TIID FROM TITLES WHERE TITYPE = '17' AND TIDSC60 = 'Family Home'").toInt());
    const int loan = sheet.rowOf("27", scalar("SELECT TIID FROM TITLES WHERE TITYPE = '27'").toInt());
    ASSERT_GE(home, 0);
    ASSERT_GE(loan, 0);
    // valued every half year from June 2021 (step 0) at 1.5 % a step: December 2024 is step 7
    EXPECT_EQ(sheet.balancesAt(home)[3], std::round(285000.0 * std::pow(1.015, 7) / 100.0) * 100.0);
    EXPECT_EQ(sheet.balancesAt(home)[0], std::round(285000.0 * std::pow(1.015, 5) / 100.0) * 100.0)
        << "March 2024 keeps the value of December 2023";
    // 12,000 owed from June 2021, 1,500 less each following June: 7,500 from June 2024
    EXPECT_EQ(sheet.balancesAt(loan)[0], -9000.0);
    EXPECT_EQ(sheet.balancesAt(loan)[4], -7500.0);
    EXPECT_LT(sheet.sideTotal(0)[4], sheet.sideTotal(1)[4]);

    SavingsDashboard years(SavingsDashboard::Span::Years);
    years.rebuild(*module, 2022, {}, today, 1, 0);
    const auto& net = years.summaryRows().front();
    EXPECT_EQ(net.id, 10);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(net.values[c].has_value()) << "a year of savings in column " << c + 1;
}
