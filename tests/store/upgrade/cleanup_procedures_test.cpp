/*
 * Tests of the two clean-up procedures, run straight on the database: TRUNCATETRANSACTIONS carries
 * an older household forward to today, and TRUNCATEDATABASE empties the data in one of two modes.
 * A small fixture adds transaction rows and reads single columns back by TRID. Each test seeds
 * rows, executes the procedure once and then checks every table it should have touched. A row that
 * no longer exists reads back as an invalid QVariant, and that is how removal is checked.
 */
#include "DatabaseFixture.h"
#include "NamedCase.h"

#include <QDate>
#include <map>

namespace {

class CleanupProcedures : public DatabaseFixture
{
protected:
    // Adds a transaction of kind st with type 2, puts the amount in TRDACC01DEBAA, and returns the
    // TRID that the insert hands back.
    int addRow(const QString& st, const QDate& date, double amount)
    {
        return insert(QStringLiteral("TRANSACTIONS"),
                      {{QStringLiteral("TRST"), st},
                       {QStringLiteral("TRTYPEID"), 2},
                       {QStringLiteral("TRDATE"), date},
                       {QStringLiteral("TRDACC01DEBAA"), amount}},
                      QStringLiteral("TRID"))
            .toInt();
    }
    // Reads one column of the row with this TRID. The column name is spliced into the SQL and only
    // the id is bound. The tests take an invalid result to mean the row is gone.
    QVariant column(int id, const char* name)
    {
        return value(QStringLiteral("SELECT %1 FROM TRANSACTIONS WHERE TRID = :id").arg(QLatin1String(name)),
                     {{QStringLiteral("id"), id}});
    }
    int count(const QString& sql) { return value(sql).toInt(); }
};

// The household was made in an earlier year: everything dated moves forward by the same whole
// number of years, rows that would then lie after today go, forecasts go, balances follow.
TEST_F(CleanupProcedures, TruncateTransactionsBringsAnOldHouseholdUpToToday)
{
    const QDate today = QDate::currentDate();
    const QDate made = today.addYears(-2);
    // The dates ascend around the day the household was made, so the last entry that is kept is
    // also the newest one, and its running balance is the one checked.
    const std::vector<std::pair<QDate, double>> actuals = {
        {made.addDays(-400), 10.0}, {made.addDays(-40), 20.0}, {made.addDays(-1), 40.0}, {made.addDays(5), 80.0}};
    std::vector<int> ids;
    for (const auto& [date, amount] : actuals)
        ids.push_back(addRow(QStringLiteral("1"), date, amount));
    // TRST '0' is a forecast and 'A' is a recurring definition. The forecast must disappear, and
    // the definition must move like the actual rows.
    const int forecast = addRow(QStringLiteral("0"), made.addDays(30), 1.0);
    const int definition = addRow(QStringLiteral("A"), made.addDays(-100), 5.0);
    exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', :y, 1, 5, 100)", {{"y", made.year() - 1}});
    exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', :y, 1, 5, 200)", {{"y", made.year()}});
    exec("INSERT INTO NETWORTH_VALUES (NVTYPE, NVID, NVFY, NVPN, NVAA) VALUES ('27', 1, :y, 3, 5000)",
         {{"y", made.year()}});
    exec("UPDATE STATEMENT_IMPORT SET SILASTDATE = :d", {{"d", made}});

    // The shift is the number of whole years from the newest actual's year to today's year. If
    // made falls mid-year, made+5 days keeps made's year and the shift is 2: made-1 day moves to
    // yesterday and stays, while made+5 days moves to five days after today and is removed. If
    // made lies in the last days of December, made+5 days falls in the next year, the shift is 1,
    // and every row stays.
    int newestYear = 0;
    for (const auto& a : actuals)
        newestYear = std::max(newestYear, a.first.year());
    const int shift = today.year() - newestYear;
    ASSERT_GT(shift, 0);

    exec("EXECUTE PROCEDURE TRUNCATETRANSACTIONS");

    // Sums the debit amounts of the surviving rows in date order. TRBALDEB of the last survivor
    // must equal that sum, for example 10+20+40 = 70 when the +5-day row is dropped.
    double runningDebit = 0;
    int lastKept = 0;
    for (size_t i = 0; i < actuals.size(); ++i) {
        const QDate moved = actuals[i].first.addYears(shift);
        const QVariant date = column(ids[i], "TRDATE");
        if (moved > today) {
            EXPECT_FALSE(date.isValid()) << "a row after today is removed: " << moved.toString(Qt::ISODate).toStdString();
            continue;
        }
        ASSERT_TRUE(date.isValid());
        EXPECT_EQ(date.toDate(), moved);
        // Fiscal year and period follow the moved date: TRFY is its year and TRPN is its month.
        EXPECT_EQ(column(ids[i], "TRFY").toInt(), moved.year());
        EXPECT_EQ(column(ids[i], "TRPN").toInt(), moved.month());
        runningDebit += actuals[i].second;
        lastKept = ids[i];
    }
    ASSERT_NE(lastKept, 0);
    EXPECT_DOUBLE_EQ(column(lastKept, "TRBALDEB").toDouble(), runningDebit);
    EXPECT_FALSE(column(forecast, "TRID").isValid());
    EXPECT_EQ(column(definition, "TRDATE").toDate(), made.addDays(-100).addYears(shift));
    // The weekly schedule makes its forecast again, from tomorrow on only.
    EXPECT_GT(value("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '0' AND TRRECURID = :d", {{"d", definition}}).toInt(), 0);
    // No forecast may remain that belongs to anything other than the definition, or that is dated
    // today or earlier.
    EXPECT_EQ(value("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '0' AND (TRRECURID IS DISTINCT FROM :d "
                    "OR TRDATE <= CURRENT_DATE)",
                    {{"d", definition}})
                  .toInt(),
              0);
    // Budget and net worth fiscal years move by the same shift, and the amounts are unchanged.
    EXPECT_EQ(rows("SELECT BSFY, BSAA FROM BUDGET ORDER BY BSFY"),
              (std::vector<QVariantList>{{made.year() - 1 + shift, 100.0}, {made.year() + shift, 200.0}}));
    EXPECT_EQ(value("SELECT NVFY FROM NETWORTH_VALUES").toInt(), made.year() + shift);
    // The procedure leaves no recalculation markers behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RECALC_POINTS"), 0);
}

// Here the newest row is in the current year, so there is no shift. The past row and today's row
// keep their dates, while the row three days ahead and the forecast are removed.
TEST_F(CleanupProcedures, TruncateTransactionsKeepsACurrentHouseholdInPlace)
{
    const QDate today = QDate::currentDate();
    const int past = addRow(QStringLiteral("1"), today.addDays(-10), 10.0);
    const int todays = addRow(QStringLiteral("1"), today, 20.0);
    const int future = addRow(QStringLiteral("1"), today.addDays(3), 40.0);
    const int forecast = addRow(QStringLiteral("0"), today.addDays(20), 1.0);

    exec("EXECUTE PROCEDURE TRUNCATETRANSACTIONS");

    EXPECT_EQ(column(past, "TRDATE").toDate(), today.addDays(-10));
    EXPECT_EQ(column(todays, "TRDATE").toDate(), today);
    EXPECT_FALSE(column(future, "TRID").isValid());
    EXPECT_FALSE(column(forecast, "TRID").isValid());
    // Today's running debit balance is the 10 from ten days ago plus its own 20.
    EXPECT_DOUBLE_EQ(column(todays, "TRBALDEB").toDouble(), 30.0);
}

// One TRUNCATEDATABASE mode. delAll is the argument passed to the procedure, and accountsStay is
// what the test then expects of the account.
struct TruncateCase : NamedCase
{
    int delAll;
    bool accountsStay;
};

class TruncateDatabaseTest : public CleanupProcedures, public ::testing::WithParamInterface<TruncateCase>
{
};

TEST_P(TruncateDatabaseTest, EmptiesTheDataAndKeepsThePermanentItems)
{
    const QDate today = QDate::currentDate();
    insert(QStringLiteral("ACCOUNTS"), {{"ACNAME", "Checking"}, {"ACTYPE", "1"}, {"ACBALANCE", 500.0}},
           QStringLiteral("ACID"));
    addRow(QStringLiteral("1"), today, 10.0);
    addRow(QStringLiteral("A"), today, 10.0);
    exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', 2024, 1, 5, 100)");
    // An ordinary user item is removed, while the same kind of item with TITRUNCATE = 1 survives.
    const int mine = insert(QStringLiteral("TITLES"), {{"TITYPE", "C1"}, {"TICID", "2"}, {"TIDSC30", "Hobby"}},
                            QStringLiteral("TIID"))
                         .toInt();
    const int kept = insert(QStringLiteral("TITLES"),
                            {{"TITYPE", "C1"}, {"TICID", "2"}, {"TIDSC30", "Keep me"}, {"TITRUNCATE", 1}},
                            QStringLiteral("TIID"))
                         .toInt();
    // TR rows and C1 rows with TISYS = 1 are counted beforehand because they must come through
    // unchanged. The ASSERT makes sure there is something to compare.
    const int typesBefore = count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'TR'");
    const int ownBefore = count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TISYS = 1");
    ASSERT_GT(ownBefore, 0);

    exec("EXECUTE PROCEDURE TRUNCATEDATABASE(:d)", {{"d", GetParam().delAll}});

    EXPECT_EQ(count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BUDGET"), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TIID = %1").arg(mine)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TIID = %1").arg(kept)), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1' AND TISYS = 1"), ownBefore)
        << "the program's own items stay";
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE IN ('C2', 'C3')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'TR'"), typesBefore);
    // Exactly one account row is expected when accounts stay, and any other count when everything
    // is deleted. A kept account must have its balance reset to zero.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ACCOUNTS") == 1, GetParam().accountsStay);
    if (GetParam().accountsStay) {
        EXPECT_DOUBLE_EQ(value("SELECT ACBALANCE FROM ACCOUNTS").toDouble(), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TruncateDatabaseTest,
                         ::testing::Values(TruncateCase{{"KeepAccounts"}, 0, true},
                                           TruncateCase{{"DeleteAll"}, 1, false}),
                         CaseName());

} // namespace
