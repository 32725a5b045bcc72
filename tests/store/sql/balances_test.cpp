// Running balances: the full and the light recalculation against sums computed here from the
// amount columns, on random data and random edits.
#include "schema_fixture.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

namespace {

enum Balance { Deb, Cre, OnHand, Reim, Spec, Inv, BalanceCount };

struct StoredRow
{
    int id = 0;
    QString st;
    QDate date;
    int order = 0;
    QString letter;
    double debit = 0, credit = 0, invest = 0; // net amounts per kind, summed here
    std::array<QVariant, BalanceCount> stored;
    int marks = 0;
    qint64 version = 0;
};

class Balances : public SchemaFixture
{
protected:
    std::vector<StoredRow> load()
    {
        const QStringList amounts = allAmountColumns();
        const auto result = rows(QStringLiteral("SELECT TRID, TRST, TRDATE, TRORDER, TRTYPE, TRBALDEB, TRBALCRE, TRBALANCE, "
                                                "TRBALREIM, TRBALSPEC, TRBALINV, COALESCE(TRRECALC, 0) + "
                                                "COALESCE(TRRECALCSOFT, 0), RDB$RECORD_VERSION, %1 "
                                                "FROM TRANSACTIONS WHERE TRST IN ('0', '1')")
                                     .arg(amounts.join(QStringLiteral(", "))));
        std::vector<StoredRow> out;
        for (const QVariantList& r : result) {
            StoredRow row;
            row.id = r[0].toInt();
            row.st = r[1].toString();
            row.date = r[2].toDate();
            row.order = r[3].toInt();
            row.letter = r[4].toString();
            for (int b = 0; b < BalanceCount; ++b)
                row.stored[b] = r[5 + b];
            row.marks = r[11].toInt();
            row.version = r[12].toLongLong();
            for (int k = 0; k < 3; ++k) {
                double net = 0;
                for (int slot = 0; slot < 30; ++slot) {
                    const int column = 13 + k * 60 + slot * 2;
                    net += r[column].toDouble() - r[column + 1].toDouble(); // null reads as 0
                }
                (k == 0 ? row.debit : k == 1 ? row.credit : row.invest) = net;
            }
            out.push_back(row);
        }
        // the balance sequence: actual rows, then forecast rows, each by date, order and key
        std::sort(out.begin(), out.end(), [](const StoredRow& a, const StoredRow& b) {
            return std::make_tuple(a.st != "1", a.date, a.order, a.id) < std::make_tuple(b.st != "1", b.date, b.order, b.id);
        });
        return out;
    }

    static std::vector<std::array<double, BalanceCount>> expected(const std::vector<StoredRow>& sequence)
    {
        std::array<double, BalanceCount> running{};
        std::vector<std::array<double, BalanceCount>> out;
        for (const StoredRow& row : sequence) {
            running[Deb] += row.debit;
            running[Cre] += row.credit;
            running[Inv] += row.invest;
            if (row.letter == "R")
                running[Reim] -= row.debit + row.credit;
            if (row.letter == "S")
                running[Spec] -= row.debit + row.credit;
            running[OnHand] = running[Deb] + running[Cre];
            out.push_back(running);
        }
        return out;
    }

    void expectRunningSums(const std::string& when)
    {
        const auto sequence = load();
        const auto sums = expected(sequence);
        int wrong = 0;
        for (size_t i = 0; i < sequence.size(); ++i) {
            for (int b = 0; b < BalanceCount; ++b) {
                const QVariant& stored = sequence[i].stored[b];
                if (!stored.isValid() || std::abs(stored.toDouble() - sums[i][b]) > 1e-6) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << when << ": row " << sequence[i].id << " balance " << b << " is "
                                      << stored.toString().toStdString() << ", expected " << sums[i][b];
                }
            }
            EXPECT_EQ(sequence[i].marks, 0) << when << ": row " << sequence[i].id << " still marked";
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM RECALC_POINTS"), 0) << when;
    }

    QVariantMap randomAmounts()
    {
        static const char* kinds = "DCI";
        QVariantMap amounts;
        const int n = 1 + pick(3);
        for (int i = 0; i < n; ++i) {
            const QString column = amountColumn(kinds[pick(3)], 1 + pick(30), pick(2) ? "DEB" : "CRE");
            amounts.insert(column, std::round(std::uniform_real_distribution<double>(0, 2000)(rng) * 100) / 100);
        }
        return amounts;
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    QDate randomDate(const QDate& from, int days) { return from.addDays(pick(days)); }

    int insertRandom(const QString& st, const QDate& from, int days)
    {
        const std::optional<int> order = pick(4) == 0 ? std::optional<int>(1 + pick(3)) : std::nullopt;
        return insertTransaction(st, 1 + pick(10), randomDate(from, days), order, randomAmounts());
    }

    void generate(int actual, int forecasts)
    {
        for (int i = 0; i < actual; ++i)
            insertRandom("1", QDate(2023, 1, 1), 730);
        for (int i = 0; i < forecasts; ++i)
            insertRandom("0", QDate(2025, 1, 1), 40);
    }

    int randomRow()
    {
        const auto ids = rows(QStringLiteral("SELECT TRID FROM TRANSACTIONS WHERE TRST IN ('0', '1')"));
        return ids.empty() ? 0 : ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))].value(0).toInt();
    }

    int lastActualRow()
    {
        return value("SELECT FIRST 1 TRID FROM TRANSACTIONS WHERE TRST = '1' "
                     "ORDER BY TRDATE DESC, TRORDER DESC, TRID DESC")
            .toInt();
    }

    // One edit of the kinds the program makes.
    std::string mutate()
    {
        const int id = randomRow();
        switch (pick(10)) {
        case 0:
            exec(QStringLiteral("UPDATE TRANSACTIONS SET %1 = :a WHERE TRID = :id").arg(amountColumn('D', 1 + pick(30), "CRE")),
                 {{"a", pick(500) + 0.25}, {"id", id}});
            return "amount";
        case 1:
            exec("UPDATE TRANSACTIONS SET TRDATE = DATEADD(:n DAY TO TRDATE), TRORDER = NULL WHERE TRID = :id",
                 {{"n", pick(121) - 60}, {"id", id}});
            return "date";
        case 2:
            exec("UPDATE TRANSACTIONS SET TRORDER = 1 WHERE TRID = :id", {{"id", id}});
            return "order";
        case 3:
            exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", {{"id", id}});
            return "delete";
        case 4:
            insertTransaction("1", 1 + pick(10), randomDate(QDate(2023, 1, 1), 730), 2, randomAmounts());
            return "insert";
        case 5:
            exec("UPDATE TRANSACTIONS SET TRST = IIF(TRST = '0', '1', '0') WHERE TRID = :id", {{"id", id}});
            return "kind";
        case 6:
            exec("UPDATE TRANSACTIONS SET TRTYPEID = :t WHERE TRID = :id", {{"t", 1 + pick(10)}, {"id", id}});
            return "type";
        case 7:
            exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", {{"id", lastActualRow()}});
            return "delete last";
        case 8:
            exec("UPDATE TRANSACTIONS SET TRDATE = DATEADD(-100 DAY TO TRDATE), TRORDER = NULL WHERE TRID = :id",
                 {{"id", lastActualRow()}});
            return "move last";
        default:
            exec("DELETE FROM TRANSACTIONS WHERE TRST = '1' AND TRDATE BETWEEN :a AND DATEADD(6 DAY TO :a)",
                 {{"a", randomDate(QDate(2023, 1, 1), 730)}});
            return "delete a week";
        }
    }

    std::mt19937 rng{20240501};
};

} // namespace

TEST_F(Balances, FullRecalculationGivesTheRunningSumsOfActualThenForecastRows)
{
    generate(1200, 80);
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    expectRunningSums("full");
    // a second run finds nothing to write
    const auto before = load();
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    const auto after = load();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].version, after[i].version) << "row " << before[i].id << " rewritten";
}

TEST_F(Balances, LightRecalculationKeepsUpWithEveryKindOfEdit)
{
    generate(400, 40);
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    expectRunningSums("full");
    for (int round = 0; round < 40; ++round) {
        const std::string what = mutate();
        if (pick(3) == 0)
            exec("EXECUTE PROCEDURE TRANSACTIONS_RECALC_DELETE");
        exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
        expectRunningSums("light after " + what + " in round " + std::to_string(round));
        if (HasFailure())
            return;
    }
    for (int i = 0; i < 30; ++i)
        mutate();
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    expectRunningSums("full after many edits");
}

TEST_F(Balances, LightRunStartsFromTheRowBeforeTheFirstMarkAndLeavesEarlierRowsAlone)
{
    generate(300, 20);
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    commit();
    auto sequence = load();
    const size_t marked = 150;
    const int markedId = sequence[marked].id;
    const int beforeId = sequence[marked - 1].id;

    // a wrong balance on the row just before the mark (a balance write marks nothing)
    exec("UPDATE TRANSACTIONS SET TRBALDEB = TRBALDEB + 1000 WHERE TRID = :id", {{"id", beforeId}});
    exec("UPDATE TRANSACTIONS SET TRDACC01DEBAA = COALESCE(TRDACC01DEBAA, 0) + 5 WHERE TRID = :id", {{"id", markedId}});
    commit();
    sequence = load();
    std::map<int, qint64> versions;
    for (const StoredRow& row : sequence)
        versions[row.id] = row.version;

    exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
    commit();
    sequence = load();
    const auto sums = expected(sequence);
    for (size_t i = 0; i < sequence.size(); ++i) {
        const StoredRow& row = sequence[i];
        if (i < marked) {
            EXPECT_EQ(row.version, versions[row.id]) << "row " << row.id << " before the mark was written";
        } else {
            // the run continued from the stored balances of the row before the mark
            EXPECT_NEAR(row.stored[Deb].toDouble(), sums[i][Deb] + 1000, 1e-6) << "row " << row.id;
            EXPECT_NEAR(row.stored[Cre].toDouble(), sums[i][Cre], 1e-6) << "row " << row.id;
            EXPECT_EQ(row.marks, 0);
        }
    }
    EXPECT_NE(versions[markedId], sequence[marked].version);

    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    expectRunningSums("full repairs what the light run trusted");
}

TEST_F(Balances, WorkedExampleOfEveryBalance)
{
    // type 1 income, 2 expense, 8 reimbursable (R), 7 special project (S)
    insertTransaction("1", 1, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01DEBAA", 1000.0}});
    insertTransaction("1", 2, QDate(2024, 1, 2), std::nullopt, {{"TRCACC01CREAA", 200.0}});
    insertTransaction("1", 8, QDate(2024, 1, 3), std::nullopt, {{"TRDACC01CREAA", 50.0}});
    insertTransaction("1", 7, QDate(2024, 1, 3), std::nullopt, {{"TRCACC02CREAA", 30.0}, {"TRIACC01DEBAA", 400.0}});
    insertTransaction("1", 4, QDate(2024, 1, 4), std::nullopt, {{"TRDACC01CREAA", 100.0}, {"TRCACC01DEBAA", 100.0}});
    insertTransaction("0", 2, QDate(2024, 1, 2), std::nullopt, {{"TRDACC02CREAA", 10.0}});
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");

    const auto result = rows("SELECT TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALSPEC, TRBALINV FROM TRANSACTIONS "
                             "ORDER BY TRST DESC, TRDATE, TRORDER, TRID");
    const std::vector<std::array<double, 6>> want = {
        {1000, 0, 1000, 0, 0, 0},      {1000, -200, 800, 0, 0, 0},  {950, -200, 750, 50, 0, 0},
        {950, -230, 720, 50, 30, 400}, {850, -130, 720, 50, 30, 400},
        {840, -130, 710, 50, 30, 400}, // the forecast continues from the last actual row
    };
    ASSERT_EQ(result.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        for (int b = 0; b < 6; ++b)
            EXPECT_DOUBLE_EQ(result[i][b].toDouble(), want[i][b]) << "row " << i << " balance " << b;
}

TEST_F(Balances, RemovingTheLastActualRowReachesTheForecast)
{
    insertTransaction("1", 1, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01DEBAA", 100.0}});
    const int last = insertTransaction("1", 1, QDate(2024, 1, 2), std::nullopt, {{"TRDACC01DEBAA", 20.0}});
    const int forecast = insertTransaction("0", 2, QDate(2024, 2, 1), std::nullopt, {{"TRDACC01CREAA", 5.0}});
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    EXPECT_DOUBLE_EQ(value("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRID = :id", {{"id", forecast}}).toDouble(), 115.0);

    exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", {{"id", last}});
    exec("EXECUTE PROCEDURE TRANSACTIONS_RECALC_DELETE");
    EXPECT_EQ(value("SELECT TRRECALC FROM TRANSACTIONS WHERE TRID = :id", {{"id", forecast}}).toInt(), 1)
        << "the mark shows on the forecast row that follows";
    EXPECT_EQ(count("SELECT COUNT(*) FROM RECALC_POINTS"), 0);
    exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
    EXPECT_DOUBLE_EQ(value("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRID = :id", {{"id", forecast}}).toDouble(), 95.0);
}

TEST_F(Balances, RecalcDeleteMarksTheRowAfterTheDeletedOne)
{
    const int a = insertTransaction("1", 1, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01DEBAA", 1.0}});
    const int b = insertTransaction("1", 1, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01DEBAA", 2.0}});
    const int c = insertTransaction("1", 1, QDate(2024, 1, 3), std::nullopt, {{"TRDACC01DEBAA", 4.0}});
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", {{"id", b}});
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRECALC <> 0"), 0);
    exec("EXECUTE PROCEDURE TRANSACTIONS_RECALC_DELETE");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRECALC <> 0 AND TRRECALCSOFT <> 0 AND TRID = :id", {{"id", c}}), 1);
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
    auto isLong = [this](int soft) {
        return exec("EXECUTE PROCEDURE LONG_RECALCULATION(:s)", {{"s", soft}}).value(0).toInt();
    };
    EXPECT_EQ(isLong(0), 1);
    EXPECT_EQ(isLong(1), 1);
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    EXPECT_EQ(isLong(0), 0);
    EXPECT_EQ(isLong(1), 0);

    exec("UPDATE TRANSACTIONS SET TRDACC01DEBAA = 2 WHERE TRDATE = '2020-01-01'");
    EXPECT_EQ(isLong(1), 1);
    exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
    exec("UPDATE TRANSACTIONS SET TRDACC01DEBAA = 2 WHERE TRDATE = (SELECT MAX(TRDATE) FROM TRANSACTIONS)");
    EXPECT_EQ(isLong(1), 0) << "a change near the end is quick";
    exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
    exec("DELETE FROM TRANSACTIONS WHERE TRDATE = '2020-01-02'");
    EXPECT_EQ(isLong(1), 1) << "a deletion early on is long";
}

TEST_F(Balances, PeriodBalancesHoldTheMonthEndsAndCarryOverEmptyMonths)
{
    insertTransaction("1", 1, QDate(2020, 1, 10), std::nullopt, {{"TRDACC01DEBAA", 500.0}});
    insertTransaction("1", 8, QDate(2020, 1, 20), std::nullopt, {{"TRCACC01CREAA", 40.0}});
    insertTransaction("1", 2, QDate(2020, 3, 5), std::nullopt, {{"TRDACC01CREAA", 100.0}, {"TRIACC01DEBAA", 7.0}});
    insertTransaction("0", 2, QDate(2020, 3, 6), std::nullopt, {{"TRDACC01CREAA", 999.0}});
    exec("EXECUTE PROCEDURE TR_BALANCES_BY_PN");
    exec("EXECUTE PROCEDURE TR_BALANCES_BY_PN"); // runs again without doubling

    const auto periods = rows("SELECT TRDATE, TRTYPEID, TRTYPE, TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALINV "
                              "FROM TRANSACTIONS WHERE TRST = 'P' ORDER BY TRDATE");
    ASSERT_GE(periods.size(), 3u);
    EXPECT_EQ(periods[0].value(0).toDate(), QDate(2020, 1, 31));
    EXPECT_EQ(periods[0].value(1).toInt(), 10);
    EXPECT_EQ(periods[0].value(2).toString(), "A");
    EXPECT_DOUBLE_EQ(periods[0].value(5).toDouble(), 460.0);
    EXPECT_DOUBLE_EQ(periods[0].value(6).toDouble(), 40.0);
    EXPECT_EQ(periods[1].value(0).toDate(), QDate(2020, 2, 29));
    EXPECT_DOUBLE_EQ(periods[1].value(5).toDouble(), 460.0);
    EXPECT_EQ(periods[2].value(0).toDate(), QDate(2020, 3, 31));
    EXPECT_DOUBLE_EQ(periods[2].value(3).toDouble(), 400.0);
    EXPECT_DOUBLE_EQ(periods[2].value(4).toDouble(), -40.0);
    EXPECT_DOUBLE_EQ(periods[2].value(7).toDouble(), 7.0);
    // every month up to the current one
    const QDate today = QDate::currentDate();
    EXPECT_EQ(periods.back().value(0).toDate(), QDate(today.year(), today.month(), today.daysInMonth()));
    EXPECT_EQ(periods.size(), static_cast<size_t>((today.year() - 2020) * 12 + today.month()));

    // period rows stay out of the running balances
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    expectRunningSums("with period rows present");
}
