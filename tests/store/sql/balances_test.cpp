// Running balances: the full and the light recalculation against sums computed here from the
// amount columns, on random data and random edits.
#include "RunningBalances.h"
#include "schema_fixture.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

namespace {

using RunningBalances::BalanceCount;
using Stored = RunningBalances::Row;
// Short aliases for the RunningBalances balance indices; they index both the stored and the
// expected arrays of a Stored row.
enum Balance { Deb = RunningBalances::Debit, Cre = RunningBalances::Credit, OnHand = RunningBalances::OnHand,
               Reim = RunningBalances::Reimbursement, Spec = RunningBalances::Special, Inv = RunningBalances::Investment };

// Fills TRANSACTIONS with random rows, applies random edits, runs the database procedures and
// compares each stored balance with the sums RunningBalances computes from the amount columns.
// Random choices come from the fixed-seed rng, so a failing run can be replayed.
class Balances : public SchemaFixture
{
protected:
    // The balance sequence, each row with the balances of the one definition (RunningBalances).
    std::vector<Stored> load() { return RunningBalances::sequence(rows(RunningBalances::select())); }

    // A NULL balance counts as wrong, as does any balance off by more than 1e-9. Every row must
    // also have no marks left, and RECALC_POINTS must be empty after a run. The `when` label names
    // the step in every message.
    void expectRunningSums(const std::string& when)
    {
        const auto sequence = load();
        int wrong = 0;
        for (const Stored& row : sequence) {
            for (int b = 0; b < BalanceCount; ++b) {
                const QVariant& stored = row.stored[b];
                if (!stored.isValid() || std::abs(stored.toDouble() - row.expected[b]) > 1e-9) {
                    // Only the first five mismatches are reported, so one broken run does not
                    // flood the log. Reporting the first one is enough to fail the test.
                    if (++wrong <= 5)
                        ADD_FAILURE() << when << ": row " << row.id << " balance " << b << " is "
                                      << stored.toString().toStdString() << ", expected " << row.expected[b];
                }
            }
            // A mark left on any row means the run stopped before this row.
            EXPECT_EQ(row.marks, 0) << when << ": row " << row.id << " still marked";
        }
        // Pending recalculation points must all be consumed by the run.
        EXPECT_EQ(count("SELECT COUNT(*) FROM RECALC_POINTS"), 0) << when;
    }

    // Returns one to three amount columns with cent-rounded values. A repeated column name
    // overwrites the earlier entry in the map, so fewer columns than drawn can come back.
    QVariantMap randomAmounts()
    {
        // pick(3) yields 0..2, so only 'D', 'C' or 'I' is drawn, never the terminator.
        static const char* kinds = "DCI";
        QVariantMap amounts;
        const int n = 1 + pick(3);
        for (int i = 0; i < n; ++i) {
            const QString column = amountColumn(kinds[pick(3)], 1 + pick(30), pick(2) ? "DEB" : "CRE");
            // Rounds to cents: 1234.5678 becomes 123456.78, rounds to 123457 and gives 1234.57.
            amounts.insert(column, std::round(std::uniform_real_distribution<double>(0, 2000)(rng) * 100) / 100);
        }
        return amounts;
    }

    // Inclusive range 0..n-1. n must be at least 1, because uniform_int_distribution(0, -1) is
    // undefined.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // Offsets 0..days-1, so the result always lies in [from, from + days - 1].
    QDate randomDate(const QDate& from, int days) { return from.addDays(pick(days)); }

    // About one row in four gets an explicit order of 1..3. The rest leave TRORDER to the
    // database.
    int insertRandom(const QString& st, const QDate& from, int days)
    {
        const std::optional<int> order = pick(4) == 0 ? std::optional<int>(1 + pick(3)) : std::nullopt;
        return insertTransaction(st, 1 + pick(10), randomDate(from, days), order, randomAmounts());
    }

    // Actual rows fall on 2023-01-01 through 2024-12-30 (730 days). Forecast rows fall in the 40
    // days from 2025-01-01, so each forecast is dated after each actual row.
    void generate(int actual, int forecasts)
    {
        for (int i = 0; i < actual; ++i)
            insertRandom("1", QDate(2023, 1, 1), 730);
        for (int i = 0; i < forecasts; ++i)
            insertRandom("0", QDate(2025, 1, 1), 40);
    }

    int randomRow()
    {
        // Draws only actual ('1') and forecast ('0') rows, leaving other statuses such as 'P'
        // period rows aside.
        const auto ids = rows(QStringLiteral("SELECT TRID FROM TRANSACTIONS WHERE TRST IN ('0', '1')"));
        // Returns 0 when the table holds no such row.
        return ids.empty() ? 0 : ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))].value(0).toInt();
    }

    int lastActualRow()
    {
        // Uses the same order as the balance sequence (date, then order, then id), so the row
        // returned is the one the forecast continues from.
        return value("SELECT FIRST 1 TRID FROM TRANSACTIONS WHERE TRST = '1' "
                     "ORDER BY TRDATE DESC, TRORDER DESC, TRID DESC")
            .toInt();
    }

    // One edit of the kinds the program makes.
    std::string mutate()
    {
        const int id = randomRow();
        // Ten equally likely edits: cases 0 to 8 plus the default for 9. The returned label names
        // the edit in failure messages.
        switch (pick(10)) {
        case 0:
            // Writes pick(500) + 0.25 (for example 17.25) into a random D slot's CRE column, so
            // the amount always has a nonzero fraction.
            exec(QStringLiteral("UPDATE TRANSACTIONS SET %1 = :a WHERE TRID = :id").arg(amountColumn('D', 1 + pick(30), "CRE")),
                 {{"a", pick(500) + 0.25}, {"id", id}});
            return "amount";
        case 1:
            // Shifts the date by -60..+60 days and clears TRORDER, so the row moves to a new place
            // in the sequence.
            exec("UPDATE TRANSACTIONS SET TRDATE = DATEADD(:n DAY TO TRDATE), TRORDER = NULL WHERE TRID = :id",
                 {{"n", pick(121) - 60}, {"id", id}});
            return "date";
        case 2:
            // Order 1 can tie with other rows on the same date, which leaves TRID to break the
            // tie.
            exec("UPDATE TRANSACTIONS SET TRORDER = 1 WHERE TRID = :id", {{"id", id}});
            return "order";
        case 3:
            exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", {{"id", id}});
            return "delete";
        case 4:
            // A new actual row with order 2, anywhere in the two actual years.
            insertTransaction("1", 1 + pick(10), randomDate(QDate(2023, 1, 1), 730), 2, randomAmounts());
            return "insert";
        case 5:
            // Flips a row between actual and forecast, which moves it across the boundary where
            // the forecast continues.
            exec("UPDATE TRANSACTIONS SET TRST = IIF(TRST = '0', '1', '0') WHERE TRID = :id", {{"id", id}});
            return "kind";
        case 6:
            exec("UPDATE TRANSACTIONS SET TRTYPEID = :t WHERE TRID = :id", {{"t", 1 + pick(10)}, {"id", id}});
            return "type";
        case 7:
            // Deleting the last actual row makes the first forecast row continue from a different
            // row.
            exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", {{"id", lastActualRow()}});
            return "delete last";
        case 8:
            // Moves the last actual row 100 days earlier and clears its order, so a different row
            // becomes the last actual one.
            exec("UPDATE TRANSACTIONS SET TRDATE = DATEADD(-100 DAY TO TRDATE), TRORDER = NULL WHERE TRID = :id",
                 {{"id", lastActualRow()}});
            return "move last";
        default:
            // BETWEEN is inclusive, so up to seven consecutive days of actual rows go at once.
            exec("DELETE FROM TRANSACTIONS WHERE TRST = '1' AND TRDATE BETWEEN :a AND DATEADD(6 DAY TO :a)",
                 {{"a", randomDate(QDate(2023, 1, 1), 730)}});
            return "delete a week";
        }
    }

    // Fixed seed for the Balances tests. OneBalance reseeds from its parameter.
    std::mt19937 rng{20240501};
};

} // namespace

TEST_F(Balances, FullRecalculationGivesTheRunningSumsOfActualThenForecastRows)
{
    // 1200 actual and 80 forecast rows, recalculated from scratch.
    generate(1200, 80);
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    expectRunningSums("full");
    // a second run finds nothing to write
    const auto before = load();
    // Rows are matched by position, which holds only because the data did not change between the
    // two loads.
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    const auto after = load();
    // The size must match before the index loop, or before[i] and after[i] would refer to
    // different rows.
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].version, after[i].version) << "row " << before[i].id << " rewritten";
}

TEST_F(Balances, LightRecalculationKeepsUpWithEveryKindOfEdit)
{
    // After a full run the state is known good, so each later failure is due to the light run
    // after one edit.
    generate(400, 40);
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    expectRunningSums("full");
    for (int round = 0; round < 40; ++round) {
        const std::string what = mutate();
        // In one round in three, deletion marks are processed before the light run, so both paths
        // are exercised.
        if (pick(3) == 0)
            exec("EXECUTE PROCEDURE TRANSACTIONS_RECALC_DELETE");
        exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
        expectRunningSums("light after " + what + " in round " + std::to_string(round));
        // Stops at the first bad round, because later rounds would build on wrong balances and
        // only repeat the fault.
        if (HasFailure())
            return;
    }
    // Thirty edits with no light run in between. The full run must then reach the right sums on
    // its own.
    for (int i = 0; i < 30; ++i)
        mutate();
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    expectRunningSums("full after many edits");
}

TEST_F(Balances, LightRunStartsFromTheRowBeforeTheFirstMarkAndLeavesEarlierRowsAlone)
{
    generate(300, 20);
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    // Commits so the versions read next are those of stored rows and not of pending writes.
    commit();
    auto sequence = load();
    // Index in the sequence; the row before it is index 149.
    const size_t marked = 150;
    const int markedId = sequence[marked].id;
    const int beforeId = sequence[marked - 1].id;

    // a wrong balance on the row just before the mark (a balance write marks nothing)
    exec("UPDATE TRANSACTIONS SET TRBALDEB = TRBALDEB + 1000 WHERE TRID = :id", {{"id", beforeId}});
    // An amount edit, which marks the row. COALESCE keeps a NULL amount from turning the sum NULL.
    // The edit changes neither date nor order, so the row stays at index 150.
    exec("UPDATE TRANSACTIONS SET TRDACC01DEBAA = COALESCE(TRDACC01DEBAA, 0) + 5 WHERE TRID = :id", {{"id", markedId}});
    commit();
    sequence = load();
    // Versions before the light run show which rows it rewrote.
    std::map<int, qint64> versions;
    for (const Stored& row : sequence)
        versions[row.id] = row.version;

    exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
    commit();
    sequence = load();
    // Rows before index 150 must keep their version. From index 150 on, debit must be expected
    // plus the 1000 carried from the corrupted row before the mark, while credit is untouched by
    // that corruption.
    for (size_t i = 0; i < sequence.size(); ++i) {
        const Stored& row = sequence[i];
        if (i < marked) {
            EXPECT_EQ(row.version, versions[row.id]) << "row " << row.id << " before the mark was written";
        } else {
            // the run continued from the stored balances of the row before the mark
            EXPECT_NEAR(row.stored[Deb].toDouble(), row.expected[Deb] + 1000, 1e-6) << "row " << row.id;
            EXPECT_NEAR(row.stored[Cre].toDouble(), row.expected[Cre], 1e-6) << "row " << row.id;
            EXPECT_EQ(row.marks, 0);
        }
    }
    // The marked row itself must have been rewritten.
    EXPECT_NE(versions[markedId], sequence[marked].version);

    // The full run recomputes from the first row, so the planted 1000 is gone.
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    expectRunningSums("full repairs what the light run trusted");
}

TEST_F(Balances, WorkedExampleOfEveryBalance)
{
    // type 1 income, 2 expense, 8 reimbursable (R), 7 special project (S)
    insertTransaction("1", 1, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01DEBAA", 1000.0}});
    // The card (C) credit of 200 lowers the credit balance to -200 and the total balance to 800.
    insertTransaction("1", 2, QDate(2024, 1, 2), std::nullopt, {{"TRCACC01CREAA", 200.0}});
    // Reimbursable type 8: debit 1000 - 50 = 950, total 750, reimbursement 50.
    insertTransaction("1", 8, QDate(2024, 1, 3), std::nullopt, {{"TRDACC01CREAA", 50.0}});
    insertTransaction("1", 7, QDate(2024, 1, 3), std::nullopt, {{"TRCACC02CREAA", 30.0}, {"TRIACC01DEBAA", 400.0}});
    // Moves 100 from debit to the card: debit 850, credit -130, total unchanged at 720.
    insertTransaction("1", 4, QDate(2024, 1, 4), std::nullopt, {{"TRDACC01CREAA", 100.0}, {"TRCACC01DEBAA", 100.0}});
    // Dated 2 January but sorted after every actual row, because the sort puts status '1' first.
    // It takes 850 - 10 = 840, total 710.
    insertTransaction("0", 2, QDate(2024, 1, 2), std::nullopt, {{"TRDACC02CREAA", 10.0}});
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");

    // TRST DESC puts actual rows before forecast rows, matching the sequence the balances run
    // along.
    const auto result = rows("SELECT TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALSPEC, TRBALINV FROM TRANSACTIONS "
                             "ORDER BY TRST DESC, TRDATE, TRORDER, TRID");
    const std::vector<std::array<double, 6>> want = {
        {1000, 0, 1000, 0, 0, 0},      {1000, -200, 800, 0, 0, 0},  {950, -200, 750, 50, 0, 0},
        {950, -230, 720, 50, 30, 400}, {850, -130, 720, 50, 30, 400},
        {840, -130, 710, 50, 30, 400}, // the forecast continues from the last actual row
    };
    // All six rows must be present, in this order, before values are compared by index.
    ASSERT_EQ(result.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        for (int b = 0; b < 6; ++b)
            EXPECT_DOUBLE_EQ(result[i][b].toDouble(), want[i][b]) << "row " << i << " balance " << b;
}

TEST_F(Balances, RemovingTheLastActualRowReachesTheForecast)
{
    // Balances: 100, then 120 on the last actual row, then 120 - 5 = 115 on the forecast.
    insertTransaction("1", 1, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01DEBAA", 100.0}});
    const int last = insertTransaction("1", 1, QDate(2024, 1, 2), std::nullopt, {{"TRDACC01DEBAA", 20.0}});
    const int forecast = insertTransaction("0", 2, QDate(2024, 2, 1), std::nullopt, {{"TRDACC01CREAA", 5.0}});
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    EXPECT_DOUBLE_EQ(value("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRID = :id", {{"id", forecast}}).toDouble(), 115.0);

    // With the 20 row gone, the forecast should read 100 - 5 = 95.
    exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", {{"id", last}});
    exec("EXECUTE PROCEDURE TRANSACTIONS_RECALC_DELETE");
    // The deleted row's successor is the forecast row, so the mark crosses from actual to
    // forecast.
    EXPECT_EQ(value("SELECT TRRECALC FROM TRANSACTIONS WHERE TRID = :id", {{"id", forecast}}).toInt(), 1)
        << "the mark shows on the forecast row that follows";
    // Processing the deletion consumes its recalculation point.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RECALC_POINTS"), 0);
    exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
    EXPECT_DOUBLE_EQ(value("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRID = :id", {{"id", forecast}}).toDouble(), 95.0);
}

TEST_F(Balances, RecalcDeleteMarksTheRowAfterTheDeletedOne)
{
    // a and b share a date. c is later, so c is the row after b.
    const int a = insertTransaction("1", 1, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01DEBAA", 1.0}});
    const int b = insertTransaction("1", 1, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01DEBAA", 2.0}});
    const int c = insertTransaction("1", 1, QDate(2024, 1, 3), std::nullopt, {{"TRDACC01DEBAA", 4.0}});
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", {{"id", b}});
    // The DELETE alone marks no row; marking waits for TRANSACTIONS_RECALC_DELETE.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRECALC <> 0"), 0);
    exec("EXECUTE PROCEDURE TRANSACTIONS_RECALC_DELETE");
    // c carries both the full and the soft mark.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRECALC <> 0 AND TRRECALCSOFT <> 0 AND TRID = :id", {{"id", c}}), 1);
    // The row before the deleted one needs no recomputation and stays unmarked.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRECALC <> 0 AND TRID = :id", {{"id", a}}), 0);
}

TEST_F(Balances, LongRecalculationMeansMoreThanFiveThousandRowsToRecompute)
{
    // 5200 rows, ten a day
    exec("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRDACC01DEBAA) "
         "WITH D AS (SELECT 0 AS V FROM RDB$DATABASE UNION ALL SELECT 1 FROM RDB$DATABASE UNION ALL "
         "SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE UNION ALL SELECT 4 FROM RDB$DATABASE "
         "UNION ALL SELECT 5 FROM RDB$DATABASE UNION ALL SELECT 6 FROM RDB$DATABASE UNION ALL "
         "SELECT 7 FROM RDB$DATABASE UNION ALL SELECT 8 FROM RDB$DATABASE UNION ALL SELECT 9 FROM RDB$DATABASE), "
         "N AS (SELECT A.V * 1000 + B.V * 100 + C.V * 10 + E.V AS V FROM D A, D B, D C, D E) "
         "SELECT '1', 1, DATEADD(V / 10 DAY TO DATE '2020-01-01'), 1 FROM N WHERE V < 5200");
    // Returns the first column of the procedure's result: 1 when the recomputation is long, 0
    // otherwise. The argument selects the soft (1) or full (0) case.
    auto isLong = [this](int soft) {
        return exec("EXECUTE PROCEDURE LONG_RECALCULATION(:s)", {{"s", soft}}).value(0).toInt();
    };
    // Nothing has been computed yet, so all 5200 rows are pending for both kinds.
    EXPECT_EQ(isLong(0), 1);
    EXPECT_EQ(isLong(1), 1);
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    // After a full run nothing is pending.
    EXPECT_EQ(isLong(0), 0);
    EXPECT_EQ(isLong(1), 0);

    // Editing the ten rows of the first day puts all 5200 rows from there on back into the light
    // run.
    exec("UPDATE TRANSACTIONS SET TRDACC01DEBAA = 2 WHERE TRDATE = '2020-01-01'");
    EXPECT_EQ(isLong(1), 1);
    exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
    // Only the last day's ten rows follow the edit.
    exec("UPDATE TRANSACTIONS SET TRDACC01DEBAA = 2 WHERE TRDATE = (SELECT MAX(TRDATE) FROM TRANSACTIONS)");
    EXPECT_EQ(isLong(1), 0) << "a change near the end is quick";
    exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
    // After deleting day two's ten rows, 5180 rows remain from the 20th onward, which is still
    // above 5000.
    exec("DELETE FROM TRANSACTIONS WHERE TRDATE = '2020-01-02'");
    EXPECT_EQ(isLong(1), 1) << "a deletion early on is long";
}

TEST_F(Balances, PeriodBalancesHoldTheMonthEndsAndCarryOverEmptyMonths)
{
    // January: debit 500 and card charge 40 give total 460. Type 8 makes the 40 a reimbursement.
    insertTransaction("1", 1, QDate(2020, 1, 10), std::nullopt, {{"TRDACC01DEBAA", 500.0}});
    insertTransaction("1", 8, QDate(2020, 1, 20), std::nullopt, {{"TRCACC01CREAA", 40.0}});
    insertTransaction("1", 2, QDate(2020, 3, 5), std::nullopt, {{"TRDACC01CREAA", 100.0}, {"TRIACC01DEBAA", 7.0}});
    // Forecast rows are not part of the period balances, so this 999 must not show up.
    insertTransaction("0", 2, QDate(2020, 3, 6), std::nullopt, {{"TRDACC01CREAA", 999.0}});
    exec("EXECUTE PROCEDURE TR_BALANCES_BY_PN");
    // Running twice must not add a second set of period rows, which the row count below checks.
    exec("EXECUTE PROCEDURE TR_BALANCES_BY_PN"); // runs again without doubling

    const auto periods = rows("SELECT TRDATE, TRTYPEID, TRTYPE, TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALINV "
                              "FROM TRANSACTIONS WHERE TRST = 'P' ORDER BY TRDATE");
    // At least January to March 2020 must exist before indexes 0 to 2 are read.
    ASSERT_GE(periods.size(), 3u);
    EXPECT_EQ(periods[0].value(0).toDate(), QDate(2020, 1, 31));
    // Period rows carry type 10 and TRTYPE "A".
    EXPECT_EQ(periods[0].value(1).toInt(), 10);
    EXPECT_EQ(periods[0].value(2).toString(), "A");
    EXPECT_DOUBLE_EQ(periods[0].value(5).toDouble(), 460.0);
    // Column 6 is TRBALREIM, holding the 40 of the type 8 charge.
    EXPECT_DOUBLE_EQ(periods[0].value(6).toDouble(), 40.0);
    EXPECT_EQ(periods[1].value(0).toDate(), QDate(2020, 2, 29));
    // February has no rows and carries January's 460.
    EXPECT_DOUBLE_EQ(periods[1].value(5).toDouble(), 460.0);
    EXPECT_EQ(periods[2].value(0).toDate(), QDate(2020, 3, 31));
    // March: debit 500 - 100 = 400, credit -40 carried, investment 7.
    EXPECT_DOUBLE_EQ(periods[2].value(3).toDouble(), 400.0);
    EXPECT_DOUBLE_EQ(periods[2].value(4).toDouble(), -40.0);
    EXPECT_DOUBLE_EQ(periods[2].value(7).toDouble(), 7.0);
    // every month up to the current one
    const QDate today = QDate::currentDate();
    // The last period ends on the last day of the current month.
    EXPECT_EQ(periods.back().value(0).toDate(), QDate(today.year(), today.month(), today.daysInMonth()));
    // One row per month from January 2020: in March 2025 that is 5 * 12 + 3 = 63.
    EXPECT_EQ(periods.size(), static_cast<size_t>((today.year() - 2020) * 12 + today.month()));

    // period rows stay out of the running balances
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    // The running sums must still hold while TRST 'P' rows sit in the same table.
    expectRunningSums("with period rows present");
}

// --- one balance everywhere: opening balances, the accounts section, cents ------------------------

namespace {

// Accounts with opening balances and transactions on their slots only, so that the accounts
// section's balances and the register's running balances speak of the same money.
class OneBalance : public Balances, public ::testing::WithParamInterface<unsigned>
{
protected:
    // One inserted ACCOUNTS row: its ACID and the kind letter used to build amount column names.
    struct Account
    {
        int id;
        char kind; // 'D', 'C', 'I'
    };

    // Any kind other than 'D' or 'C' maps to "3".
    static QString kindCode(char kind) { return kind == 'D' ? "1" : kind == 'C' ? "2" : "3"; }
    // The account's ACORDERINGRID serves as the slot number in its amount column names.
    int slotOf(int acid) { return value("SELECT ACORDERINGRID FROM ACCOUNTS WHERE ACID = :id", {{"id", acid}}).toInt(); }

    // Symmetric range, rounded to cents, so opening balances can be negative.
    double randomCents(double range) { return std::round(std::uniform_real_distribution<double>(-range, range)(rng) * 100) / 100; }

    // Opening dates lie before the anchor row that ends the actual rows (31 December 2024).
    QVariant randomOpeningDate() { return pick(5) == 0 ? QVariant() : QVariant(randomDate(QDate(2023, 1, 1), 700)); }

    // One account in five opens at exactly 0. The name only needs to differ, so the current count
    // is used.
    void addAccount(char kind)
    {
        const QVariant balance = pick(5) == 0 ? QVariant(0.0) : QVariant(randomCents(3000));
        const int id = exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE, ACBALANCEDATE) VALUES (:k, :n, :b, :d) "
                            "RETURNING ACID",
                            {{"k", kindCode(kind)}, {"n", QStringLiteral("Account %1").arg(accounts.size())},
                             {"b", balance}, {"d", randomOpeningDate()}})
                           .value(0)
                           .toInt();
        // Kept so amounts and checks use only accounts that exist.
        accounts.push_back({id, kind});
    }

    // One or two amounts, each on the slot of an existing account. accounts must not be empty,
    // since pick(0) is undefined.
    QVariantMap accountAmounts()
    {
        QVariantMap amounts;
        const int n = 1 + pick(2);
        for (int i = 0; i < n; ++i) {
            const Account& a = accounts[static_cast<size_t>(pick(static_cast<int>(accounts.size())))];
            amounts.insert(amountColumn(a.kind, slotOf(a.id), pick(2) ? "DEB" : "CRE"),
                           std::round(std::uniform_real_distribution<double>(0, 900)(rng) * 100) / 100);
        }
        return amounts;
    }

    int otherRow()
    {
        // Leaves the anchor out so random edits never move or delete it.
        const auto ids = rows("SELECT TRID FROM TRANSACTIONS WHERE TRST IN ('0', '1') AND TRID <> :a", {{"a", anchor}});
        return ids.empty() ? 0 : ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))].value(0).toInt();
    }

    std::string change()
    {
        const Account& account = accounts[static_cast<size_t>(pick(static_cast<int>(accounts.size())))];
        // Eleven edits, covering transactions as well as account opening balances and dates.
        switch (pick(11)) {
        case 0:
            insertTransaction("1", 1 + pick(10), randomDate(QDate(2023, 1, 1), 720), std::nullopt, accountAmounts());
            return "insert";
        case 1:
            insertTransaction("0", 2, randomDate(QDate(2025, 1, 1), 40), std::nullopt, accountAmounts());
            return "insert forecast";
        case 2:
            exec("UPDATE TRANSACTIONS SET TRDATE = DATEADD(:n DAY TO TRDATE), TRORDER = NULL WHERE TRID = :id",
                 {{"n", pick(121) - 60}, {"id", otherRow()}});
            return "date";
        case 3:
            exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", {{"id", otherRow()}});
            return "delete";
        case 4: {
            const QVariantMap amounts = accountAmounts();
            // Only the first generated column is used. QVariantMap orders its keys, so this is the
            // alphabetically smallest one.
            exec(QStringLiteral("UPDATE TRANSACTIONS SET %1 = :a WHERE TRID = :id").arg(amounts.firstKey()),
                 {{"a", amounts.first()}, {"id", otherRow()}});
            return "amount";
        }
        case 5:
            // A new opening balance for an existing account, in the range -5000..5000.
            exec("UPDATE ACCOUNTS SET ACBALANCE = :b WHERE ACID = :id", {{"b", randomCents(5000)}, {"id", account.id}});
            return "opening balance";
        case 6:
            exec("UPDATE ACCOUNTS SET ACBALANCEDATE = :d WHERE ACID = :id", {{"d", randomOpeningDate()}, {"id", account.id}});
            return "opening date";
        case 7:
            exec("UPDATE ACCOUNTS SET ACBALANCE = :b, ACBALANCEDATE = :d WHERE ACID = :id",
                 {{"b", randomCents(5000)}, {"d", randomOpeningDate()}, {"id", account.id}});
            return "opening balance and date";
        case 8:
            // a row appended after the last one, as the register does at its end
            exec("UPDATE TRANSACTIONS SET TRDATE = '2024-12-30' WHERE TRID = :a", {{"a", anchor}});
            anchor = insertTransaction("1", 2, QDate(2024, 12, 31), std::nullopt, accountAmounts());
            return "append";
        case 9:
            // New accounts stop at twelve.
            if (accounts.size() < 12)
                addAccount("DCI"[pick(3)]);
            return "new account";
        default:
            // Besides the flip, the order is cleared, as in a date edit.
            exec("UPDATE TRANSACTIONS SET TRST = IIF(TRST = '0', '1', '0'), TRORDER = NULL WHERE TRID = :id",
                 {{"id", otherRow()}});
            return "kind";
        }
    }

    // First column of the first result row, as a double.
    double total(const char* sql) { return value(sql).toDouble(); }

    // The last actual row holds what the accounts section shows: each kind's total of the
    // current balances (a card's is owed) and "Total Balance:" (debit total less card total).
    void expectAccountsSectionAgrees(const std::string& when)
    {
        // The last actual row in sequence order.
        const auto last = rows("SELECT FIRST 1 TRBALDEB, TRBALCRE, TRBALANCE, TRBALINV, TRDATE, TRORDER FROM TRANSACTIONS "
                               "WHERE TRST = '1' ORDER BY TRDATE DESC, TRORDER DESC, TRID DESC");
        ASSERT_EQ(last.size(), 1u);
        // The kind codes match kindCode: '1' debit and '2' card. Investment accounts come from a
        // separate view.
        const double debit = total("SELECT COALESCE(SUM(TRBAL), 0) FROM V_BALANCE_BY_ACCOUNT WHERE ACTYPE1 = '1'");
        const double owed = total("SELECT COALESCE(SUM(TRBAL), 0) FROM V_BALANCE_BY_ACCOUNT WHERE ACTYPE1 = '2'");
        const double invested = total("SELECT COALESCE(SUM(TRBAL), 0) FROM V_BALANCE_BY_ACCOUNT_INV");
        EXPECT_NEAR(last[0][0].toDouble(), debit, 1e-6) << when;
        // The register keeps card debt as a negative credit balance, while the view shows it as a
        // positive amount owed.
        EXPECT_NEAR(last[0][1].toDouble(), -owed, 1e-6) << when;
        EXPECT_NEAR(last[0][2].toDouble(), debit - owed, 1e-6) << when << ": \"Total Balance:\"";
        EXPECT_NEAR(last[0][3].toDouble(), invested, 1e-6) << when;
        // every account: the view, the procedure and the register's hint after the last row agree
        for (const Account& a : accounts) {
            const int slot = slotOf(a.id);
            const QString code = kindCode(a.kind);
            const double shown = value(a.kind == 'I' ? "SELECT TRBAL FROM V_BALANCE_BY_ACCOUNT_INV WHERE ACID = :id"
                                                     : "SELECT TRBAL FROM V_BALANCE_BY_ACCOUNT WHERE ACID = :id",
                                       {{"id", a.id}})
                                     .toDouble();
            // The procedure, given the kind code and slot, must agree with the view for the same
            // account.
            EXPECT_NEAR(value("SELECT TRBAL FROM SP_BALANCE_BY_ACCOUNT(:k, :s)", {{"k", code}, {"s", slot}}).toDouble(),
                        shown, 1e-6)
                << when << ", account " << a.id;
            // Maps kind and slot to the ordinal GETBALANCEBYDOCBYACCOUNT takes: card slot 1 gives
            // 31, investment slot 1 gives 65.
            const int ordinal = a.kind == 'D' ? slot : a.kind == 'C' ? 30 + slot : 64 + slot;
            // Asks for the balance at the last actual row's date and order with status '1'. It
            // must equal the view.
            EXPECT_NEAR(value("SELECT BALANCE FROM GETBALANCEBYDOCBYACCOUNT(:d, :o, '1', :n)",
                              {{"d", last[0][4]}, {"o", last[0][5]}, {"n", ordinal}})
                            .toDouble(),
                        shown, 1e-6)
                << when << ", hint of account " << a.id;
        }
    }

    // Each month-end period row: the opening balances dated up to the month's end and the actual
    // transactions up to it.
    void expectPeriodBalances()
    {
        // Regenerates the period rows from the current data before they are read.
        exec("EXECUTE PROCEDURE TR_BALANCES_BY_PN");
        const auto periods = rows("SELECT TRDATE, TRBALDEB, TRBALCRE, TRBALANCE, TRBALINV FROM TRANSACTIONS WHERE TRST = 'P' "
                                  "ORDER BY TRDATE");
        ASSERT_FALSE(periods.empty());
        // Summed amount columns per kind, from actual rows only; NULL counts as 0.
        const auto moves = rows("SELECT TRDATE, COALESCE(TRDACCAA, 0), COALESCE(TRCACCAA, 0), COALESCE(TRIACCAA, 0) "
                                "FROM TRANSACTIONS WHERE TRST = '1'");
        const auto openings = rows("SELECT ACBALANCEDATE, ACTYPE, ACBALANCE FROM ACCOUNTS");
        for (const QVariantList& p : periods) {
            const QDate end = p[0].toDate();
            // Accumulated in long double so hundreds of cent amounts add with less rounding drift.
            long double sums[3] = {0, 0, 0};
            for (const QVariantList& m : moves)
                if (m[0].toDate() <= end)
                    for (int k = 0; k < 3; ++k)
                        sums[k] += m[1 + k].toDouble();
            for (const QVariantList& o : openings)
                if (!o[0].toDate().isValid() || o[0].toDate() <= end) {
                    // ACTYPE 1..3 becomes index 0..2: debit, card, investment.
                    const int k = o[1].toInt() - 1;
                    // Card openings are owed: an opening of 300 lowers the credit sum by 300.
                    sums[k] += k == 1 ? -o[2].toDouble() : o[2].toDouble();
                }
            // Total is debit plus credit, with credit already negative.
            const double want[] = {static_cast<double>(sums[0]), static_cast<double>(sums[1]),
                                   static_cast<double>(sums[0] + sums[1]), static_cast<double>(sums[2])};
            for (int b = 0; b < 4; ++b)
                EXPECT_NEAR(p[1 + b].toDouble(), want[b], 1e-6) << "period " << end.toString(Qt::ISODate).toStdString();
        }
    }

    // Accounts inserted by addAccount, in insertion order.
    std::vector<Account> accounts;
    // TRID of the row dated 2024-12-31 that case 8 replaces.
    int anchor = 0;
};

} // namespace

TEST_P(OneBalance, EveryRowAndTheAccountsSectionAgreeAfterAnySequenceOfEdits)
{
    // Each parameter gives the random data and edit sequence its own seed.
    rng.seed(GetParam());
    // Three debit accounts, two cards and one investment account to start.
    for (char kind : {'D', 'D', 'D', 'C', 'C', 'I'})
        addAccount(kind);
    for (int i = 0; i < 150; ++i)
        insertTransaction("1", 1 + pick(10), randomDate(QDate(2023, 1, 1), 720), std::nullopt, accountAmounts());
    for (int i = 0; i < 25; ++i)
        insertTransaction("0", 2, randomDate(QDate(2025, 1, 1), 40), std::nullopt, accountAmounts());
    // The anchor row is dated after every actual row inserted above.
    anchor = insertTransaction("1", 1, QDate(2024, 12, 31), std::nullopt, accountAmounts());
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    expectRunningSums("full");
    expectAccountsSectionAgrees("full");

    for (int round = 0; round < 40; ++round) {
        std::string what = change();
        // Half the rounds make two edits before the next recalculation.
        if (pick(2) == 0)
            what += ", " + change();
        if (pick(3) == 0)
            exec("EXECUTE PROCEDURE TRANSACTIONS_RECALC_DELETE");
        // One run in four is full. Its result must satisfy the same checks as the light run's.
        const bool full = pick(4) == 0;
        exec(full ? "EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES" : "EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
        const std::string when = std::string(full ? "full" : "light") + " run after " + what + " in round " +
                                 std::to_string(round);
        expectRunningSums(when);
        expectAccountsSectionAgrees(when);
        // Later rounds would only build on a broken state, so the first failure ends the run.
        if (HasFailure())
            return;
    }
    // Period balances are checked once, on the data left by the last round.
    expectPeriodBalances();
}

// Each seed runs the whole scenario once.
INSTANTIATE_TEST_SUITE_P(Seeds, OneBalance, ::testing::Values(1u, 20240501u, 777u, 31337u));

TEST_F(Balances, OpeningBalancesCountOnTheirDateBeforeThatDaysRows)
{
    // Checking opens at 1,000 on 2 January, the card owes 400 from the start, the fund 50 on 5 January.
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE, ACBALANCEDATE) VALUES ('1', 'Checking', 1000, '2024-01-02')");
    // A NULL date puts the 400 owed into effect before the first row.
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE, ACBALANCEDATE) VALUES ('2', 'Card', 400, NULL)");
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE, ACBALANCEDATE) VALUES ('3', 'Fund', 50, '2024-01-05')");
    // Debit 100, with the card's 400 already owed: total -300.
    insertTransaction("1", 1, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01DEBAA", 100.0}});  // before the opening
    // Checking's 1000 counts before this day's rows, giving debit 1100. The 50 charge raises the
    // owed amount to 450, so total is 650.
    insertTransaction("1", 2, QDate(2024, 1, 2), std::nullopt, {{"TRCACC01CREAA", 50.0}});   // on its day
    insertTransaction("1", 2, QDate(2024, 1, 3), std::nullopt, {{"TRDACC01CREAA", 30.0}});
    // Debit 1070 - 10 = 1060. The fund opens only on 5 January, so investment is still 0.
    insertTransaction("0", 2, QDate(2024, 1, 4), std::nullopt, {{"TRDACC01CREAA", 10.0}});   // forecast before the fund
    // The fund's 50 plus this 5 gives 55.
    insertTransaction("0", 2, QDate(2024, 1, 6), std::nullopt, {{"TRIACC01DEBAA", 5.0}});
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");

    const auto result = rows("SELECT TRBALDEB, TRBALCRE, TRBALANCE, TRBALINV FROM TRANSACTIONS "
                             "ORDER BY TRST DESC, TRDATE, TRORDER, TRID");
    // Rows in the query's order, with the columns debit, credit, total, investment.
    const std::vector<std::array<double, 4>> want = {
        {100, -400, -300, 0},  {1100, -450, 650, 0}, {1070, -450, 620, 0},
        {1060, -450, 610, 0},  {1060, -450, 610, 55},
    };
    // All five rows must come back before values are compared by index.
    ASSERT_EQ(result.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        for (int b = 0; b < 4; ++b)
            EXPECT_DOUBLE_EQ(result[i][b].toDouble(), want[i][b]) << "row " << i << " balance " << b;
    // "Total Balance:" of the accounts section: 1,070 less the 450 owed
    EXPECT_DOUBLE_EQ(value("SELECT SUM(IIF(ACTYPE1 = '1', TRBAL, -TRBAL)) FROM V_BALANCE_BY_ACCOUNT").toDouble(), 620.0);
    // the hint on the card's charge and on the forecast row of the fund
    EXPECT_DOUBLE_EQ(value("SELECT BALANCE FROM GETBALANCEBYDOCBYACCOUNT('2024-01-01', 1, '1', 1)").toDouble(), 100.0);
    // Checking on 2 January already includes its 1000 opening.
    EXPECT_DOUBLE_EQ(value("SELECT BALANCE FROM GETBALANCEBYDOCBYACCOUNT('2024-01-02', 1, '1', 1)").toDouble(), 1100.0);
    // Ordinal 31 is card slot 1. It shows 450 owed as a positive amount.
    EXPECT_DOUBLE_EQ(value("SELECT BALANCE FROM GETBALANCEBYDOCBYACCOUNT('2024-01-02', 1, '1', 31)").toDouble(), 450.0);
    // Ordinal 65 is investment slot 1, read with status '0' as forecast rows: 0 before the fund
    // opens, 55 after.
    EXPECT_DOUBLE_EQ(value("SELECT BALANCE FROM GETBALANCEBYDOCBYACCOUNT('2024-01-04', 1, '0', 65)").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(value("SELECT BALANCE FROM GETBALANCEBYDOCBYACCOUNT('2024-01-06', 1, '0', 65)").toDouble(), 55.0);
    expectRunningSums("worked example");
}

TEST_F(Balances, AnOpeningBalanceEditMarksTheRowsFromItsDateForTheLightRun)
{
    // The opening date lies inside the range of the rows inserted next.
    const int checking = exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE, ACBALANCEDATE) "
                              "VALUES ('1', 'Checking', 0, '2024-03-01') RETURNING ACID")
                             .value(0)
                             .toInt();
    // 28 rows every second day, from 3 February to 28 March 2024.
    for (int day = 1; day <= 28; ++day)
        insertTransaction("1", 1, QDate(2024, 2, 1).addDays(2 * day), std::nullopt, {{"TRDACC01DEBAA", 1.0}});
    // A forecast row after every actual row and after each opening date used below.
    insertTransaction("0", 2, QDate(2024, 6, 1), std::nullopt, {{"TRDACC01CREAA", 5.0}});
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    commit();

    const std::vector<std::pair<const char*, QVariantMap>> edits = {
        {"UPDATE ACCOUNTS SET ACBALANCE = -250 WHERE ACID = :id", {{"id", checking}}},            // overdrawn
        {"UPDATE ACCOUNTS SET ACBALANCEDATE = '2024-02-10' WHERE ACID = :id", {{"id", checking}}}, // earlier
        {"UPDATE ACCOUNTS SET ACBALANCEDATE = '2024-05-01' WHERE ACID = :id", {{"id", checking}}}, // after the last row
        {"UPDATE ACCOUNTS SET ACBALANCEDATE = NULL WHERE ACID = :id", {{"id", checking}}},          // from the start
        {"INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE, ACBALANCEDATE) VALUES ('2', 'Card', 75, '2024-03-10')", {}},
        {"DELETE FROM ACCOUNTS WHERE ACTYPE = '2'", {}},
    };
    // Each edit must mark at least one row for the soft run, and that run alone must restore the
    // sums.
    for (const auto& [sql, params] : edits) {
        exec(sql, params);
        EXPECT_GT(count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRECALCSOFT > 0"), 0) << sql;
        exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
        expectRunningSums(sql);
    }
}

TEST_F(Balances, TheLightRunReanchorsTheForecastOnANewLastRow)
{
    // +100 actual, -10 forecast: 90; a new last row of -100 leaves the forecast at -10
    insertTransaction("1", 1, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01DEBAA", 100.0}});
    const int forecast = insertTransaction("0", 2, QDate(2024, 2, 1), std::nullopt, {{"TRDACC01CREAA", 10.0}});
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    // Setup check: 100 - 10 = 90 on the forecast.
    ASSERT_DOUBLE_EQ(value("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRID = :id", {{"id", forecast}}).toDouble(), 90.0);

    // The new last actual row brings the debit balance to 0, so the forecast must show 0 - 10 =
    // -10.
    insertTransaction("1", 2, QDate(2024, 1, 15), std::nullopt, {{"TRDACC01CREAA", 100.0}});
    exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
    EXPECT_DOUBLE_EQ(value("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRID = :id", {{"id", forecast}}).toDouble(), -10.0);
    expectRunningSums("after the new last row");

    // an edit of the last row that brings the final balance back where it was
    exec("UPDATE TRANSACTIONS SET TRDACC01CREAA = 0 WHERE TRDATE = '2024-01-15'");
    exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
    EXPECT_DOUBLE_EQ(value("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRID = :id", {{"id", forecast}}).toDouble(), 90.0);

    // the full run (as the register runs when it opens) is right whatever the marks say
    exec("UPDATE TRANSACTIONS SET TRRECALC = 0, TRRECALCSOFT = 0");
    // Writes wrong balances and a NULL total inside a block that first sets the shown
    // USER_TRANSACTION context variable.
    exec("EXECUTE BLOCK AS BEGIN RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', '1'); "
         "UPDATE TRANSACTIONS SET TRBALDEB = 12345, TRBALANCE = NULL; END");
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    expectRunningSums("full run over wrong balances without marks");
}

TEST_F(Balances, MoneyIsKeptToCentsSoZeroIsZero)
{
    // Checking opens at 0 and the fund at 0.7, so all debit and investment amounts below cancel to
    // zero.
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE) VALUES ('1', 'Checking', 0)");
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE) VALUES ('3', 'Fund', 0.7)");
    // Debit 0.1 and fund -0.1: 0.6 left in the fund.
    insertTransaction("1", 1, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01DEBAA", 0.1}, {"TRIACC01CREAA", 0.1}});
    insertTransaction("1", 1, QDate(2024, 1, 2), std::nullopt, {{"TRDACC01DEBAA", 0.2}, {"TRIACC01CREAA", 0.2}});
    // Debit 0.1 + 0.2 - 0.3 and fund 0.7 - 0.1 - 0.2 - 0.4 both reach zero here.
    insertTransaction("1", 2, QDate(2024, 1, 3), std::nullopt, {{"TRDACC01CREAA", 0.3}, {"TRIACC01CREAA", 0.4}});
    // +0.1 and -0.1 on the same row keep the forecast at zero.
    insertTransaction("0", 2, QDate(2024, 2, 1), std::nullopt, {{"TRDACC01DEBAA", 0.1}, {"TRDACC01CREAA", 0.1}});
    // In doubles this sum is not 0, so a balance kept as a plain double sum would fail below.
    ASSERT_NE(0.1 + 0.2 - 0.3, 0.0) << "the sum this test is about";

    for (const char* run : {"EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES", "EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT"}) {
        // Marks every row so the soft run recomputes as much as the full one.
        exec("UPDATE TRANSACTIONS SET TRRECALC = 1");
        exec(run);
        const auto sequence = load();
        ASSERT_EQ(sequence.size(), 4u);
        // Indexes 2 and 3 are the third actual row and the forecast, where the sums reach zero.
        for (size_t i = 2; i < 4; ++i) {
            EXPECT_EQ(sequence[i].stored[Deb].toDouble(), 0.0) << run << ", row " << i; // exactly
            EXPECT_EQ(sequence[i].stored[OnHand].toDouble(), 0.0) << run << ", row " << i;
            EXPECT_EQ(sequence[i].stored[Inv].toDouble(), 0.0) << run << ", row " << i;
            // A stored -0.0 equals 0.0 under ==, so the sign bit is checked separately.
            EXPECT_FALSE(std::signbit(sequence[i].stored[Deb].toDouble())) << "no -0: " << run;
        }
    }
    // what the accounts section reads (its "balance is zero" flags and totals)
    for (const char* sql : {"SELECT TRBAL FROM V_BALANCE_BY_ACCOUNT WHERE ACTYPE1 = '1'",
                            "SELECT TRBAL FROM V_BALANCE_BY_ACCOUNT_INV", "SELECT TRBAL FROM SP_BALANCE_BY_ACCOUNT('1', 1)",
                            "SELECT TRBAL FROM SP_BALANCE_BY_ACCOUNT('3', 1)",
                            "SELECT BALANCE FROM GETBALANCEBYDOCBYACCOUNT('2024-01-03', 1, '1', 1)"}) {
        EXPECT_EQ(value(sql).toDouble(), 0.0) << sql;
        // Wraps the query as derived table s(x) and counts nonzero rows, so every row returned
        // must be zero, not only the first.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (%1) s(x) WHERE x <> 0").arg(QLatin1String(sql))), 0) << sql;
    }
    exec("EXECUTE PROCEDURE TR_BALANCES_BY_PN");
    // The January period row sums the same three actual rows and must also be exactly zero.
    EXPECT_EQ(value("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRST = 'P' AND TRDATE = '2024-01-31'").toDouble(), 0.0);
    EXPECT_EQ(value("SELECT TRBALINV FROM TRANSACTIONS WHERE TRST = 'P' AND TRDATE = '2024-01-31'").toDouble(), 0.0);
}

TEST_F(Balances, PeriodBalancesStartFromTheOpeningBalancesOfTheirMonth)
{
    // Checking opens mid-February, so it first counts in February's period.
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE, ACBALANCEDATE) VALUES ('1', 'Checking', 1000, '2020-02-15')");
    // The card's opening in November 2019 makes the period rows start from that month.
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE, ACBALANCEDATE) VALUES ('2', 'Card', 300, '2019-11-20')");
    // January's 25.5 charge is counted before Checking's opening: debit -25.5, total -325.5.
    insertTransaction("1", 2, QDate(2020, 1, 10), std::nullopt, {{"TRDACC01CREAA", 25.5}});
    exec("EXECUTE PROCEDURE TR_BALANCES_BY_PN");
    const auto periods = rows("SELECT TRDATE, TRBALDEB, TRBALCRE, TRBALANCE FROM TRANSACTIONS WHERE TRST = 'P' "
                              "AND TRDATE <= '2020-03-31' ORDER BY TRDATE");
    // from the card's opening month on
    const std::vector<QVariantList> want = {{QDate(2019, 11, 30), 0.0, -300.0, -300.0},
                                            {QDate(2019, 12, 31), 0.0, -300.0, -300.0},
                                            {QDate(2020, 1, 31), -25.5, -300.0, -325.5},
                                            {QDate(2020, 2, 29), 974.5, -300.0, 674.5},
                                            {QDate(2020, 3, 31), 974.5, -300.0, 674.5}};
    // Compares date and balances row by row. February shows -25.5 + 1000 = 974.5 and total 674.5,
    // and March carries them unchanged.
    EXPECT_EQ(periods, want);
}
