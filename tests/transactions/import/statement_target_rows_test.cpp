// The target's side of a statement: the stored rows shown beside the proposals, a proposal
// moved to another date, and whether the source grid's saved layout fits the file.
#include "ImportDatabaseFixture.h"

namespace {

class StatementTargetRowsTest : public ImportDatabaseFixture
{
protected:
    StatementImport::Options options()
    {
        StatementImport::Options o;
        o.today = QDate(2024, 6, 1);
        return o;
    }
    std::vector<int> recentIds(const StatementImport& run)
    {
        std::vector<int> ids;
        for (const StoredTransaction& row : run.recent())
            ids.push_back(row.id);
        return ids;
    }
};

// The stored rows come from a week before the statement's earliest date (not its first line:
// this statement is newest first), only of this account, in register order.
TEST_F(StatementTargetRowsTest, StoredRowsStartAWeekBeforeTheEarliestLine)
{
    addRow(QDate(2024, 2, 25), -1.00);               // eight days before: not shown
    const int edge = addRow(QDate(2024, 2, 26), -2.00); // seven days before
    const int later = addRow(QDate(2024, 3, 20), 50.00);
    const int sameDay = addRow(QDate(2024, 3, 4), -3.00);
    exec("UPDATE TRANSACTIONS SET TRHIGHLIGHT = 1, TRRMK = 'checked' WHERE TRID = :ID", {{"ID", later}});
    const int other = insert("ACCOUNTS", {{"ACTYPE", "1"}, {"ACNAME", "Savings"}}, "ACID").toInt();
    Q_UNUSED(other);
    insert("TRANSACTIONS", {{"TRST", "1"}, {"TRDATE", QDate(2024, 3, 5)}, {"TRTYPEID", 2}, {"TRDACC02CREAA", 9.0}}, "TRID");
    commit();

    const QString path = writeStatement("s.csv", "Date,Amount,Merchant\n03/06/2024,-10.00,CAFE\n03/04/2024,-12.00,SHOP\n");
    StatementImport run(*store, account);
    ASSERT_TRUE(run.load(path, headersOn(), options()));
    EXPECT_EQ(recentIds(run), (std::vector<int>{edge, sameDay, later}));
    const StoredTransaction& shown = run.recent().back();
    EXPECT_EQ(shown.date, QDate(2024, 3, 20));
    EXPECT_EQ(shown.cents, 5000);
    EXPECT_TRUE(shown.highlighted);
    EXPECT_EQ(shown.comment, "checked");
    EXPECT_EQ(run.recent().front().cents, -200);
    EXPECT_FALSE(run.recent().front().highlighted);
}

TEST_F(StatementTargetRowsTest, WithoutADateColumnTheStoredRowsOfTheLastSixtyDaysAreShown)
{
    addRow(QDate(2024, 4, 1), -1.00); // 61 days before "today"
    const int shown = addRow(QDate(2024, 4, 2), -2.00);
    const QString path = writeStatement("s.csv", "Amount,Merchant\n-10.00,CAFE\n");
    StatementImport run(*store, account);
    ASSERT_TRUE(run.load(path, headersOn(), options()));
    EXPECT_EQ(recentIds(run), (std::vector<int>{shown}));
}

// A proposal given another date is imported after the rows stored on that date and after the
// statement's own line of that date, never into the place its old date's order names.
TEST_F(StatementTargetRowsTest, AProposalMovedToAnotherDateGoesAfterTheRowsOfThatDate)
{
    addRow(QDate(2024, 3, 10), -1.00, 1);
    addRow(QDate(2024, 3, 10), -2.00, 2);
    const QString path = writeStatement("s.csv", "Date,Amount,Merchant\n03/10/2024,-5.00,A\n03/04/2024,-7.00,B\n");
    StatementImport run(*store, account);
    ASSERT_TRUE(run.load(path, headersOn(), options()));
    ASSERT_EQ(run.proposals().size(), 2u);
    const int moved = run.proposals()[1].lineId;
    EXPECT_FALSE(run.setDate(moved, QDate()));
    ASSERT_TRUE(run.setDate(moved, QDate(2024, 3, 10)));
    EXPECT_EQ(run.import(true, false).imported, 2);

    const auto stored = accountRows();
    ASSERT_EQ(stored.size(), 4u);
    std::vector<std::pair<int, double>> orderAndAmount;
    for (const QVariantList& row : stored) {
        EXPECT_EQ(row[0].toDate(), QDate(2024, 3, 10));
        orderAndAmount.emplace_back(row[1].toInt(), row[5].toDouble());
    }
    EXPECT_EQ(orderAndAmount, (std::vector<std::pair<int, double>>{{1, 1.0}, {2, 2.0}, {3, 5.0}, {4, 7.0}}));
}

TEST_F(StatementTargetRowsTest, AFlaggedLineTakesNoDate)
{
    const QString path = writeStatement("s.csv", "Date,Amount,Merchant\n03/10/2024,lots,A\n");
    StatementImport run(*store, account);
    ASSERT_TRUE(run.load(path, headersOn(), options()));
    ASSERT_EQ(run.proposals()[0].reason, ImportProposal::Reason::Flagged);
    EXPECT_FALSE(run.setDate(run.proposals()[0].lineId, QDate(2024, 3, 11)));
    EXPECT_EQ(run.proposals()[0].date, QDate(2024, 3, 10));
}

// The saved layout of the source grid fits a file with as many columns as the one loaded for
// the account before it; the account remembers the latest file's count at each load.
TEST_F(StatementTargetRowsTest, TheSavedLayoutFitsOnlyAStatementOfTheLastShape)
{
    const QString three = writeStatement("three.csv", "Date,Amount,Merchant\n03/10/2024,-5.00,A\n");
    const QString four = writeStatement("four.csv", "Date,Amount,Merchant,Ref\n03/10/2024,-5.00,A,1\n");
    struct Step
    {
        const char* what;
        QString path;
        bool fits;
    };
    const Step steps[] = {{"the account's first statement", three, false},
                          {"the same shape again", three, true},
                          {"one column more", four, false},
                          {"that shape again", four, true}};
    ImportAccount current = account;
    for (const Step& step : steps) {
        StatementImport run(*store, current);
        ASSERT_TRUE(run.load(step.path, headersOn(), options())) << step.what;
        EXPECT_EQ(run.sameShapeAsLast(), step.fits) << step.what;
        current = run.account();
    }
    // what the account keeps is what the next reading of it gives
    EXPECT_EQ(store->accountById(accountId)->statementCount.toInt(), 4);
    EXPECT_EQ(store->accountById(accountId)->statementPath, four);
}

} // namespace
