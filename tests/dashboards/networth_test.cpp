// The net-worth table on the real database: quarter-end balances of every kind of account,
// hand-entered lines, loans and currencies, each worked out here from the rows the test stores.
#include "DataModuleFixture.h"
#include "RunningBalances.h"
#include "TestSql.h"
#include "dashboards/NetWorth.h"
#include "store/dataset/MemTable.h"

#include <QDate>
#include <random>

namespace {

using Balances = NetWorth::Balances;

class NetWorthTest : public DataModuleFixture
{
protected:
    NetWorth::Options all() const
    {
        NetWorth::Options o;
        o.loans = o.manual = o.accounts = o.investments = true;
        return o;
    }
    Balances line(const QString& kind, int id)
    {
        const int row = sheet.rowOf(kind, id);
        EXPECT_GE(row, 0) << kind.toStdString() << " " << id;
        return row < 0 ? Balances{} : sheet.balancesAt(row);
    }
    double procedure(const QString& kind, int id, const QDate& end, int scheduled = 0)
    {
        const char* name = kind == "3" ? "SP_NETWORTH_BY_FY_PN_INVEST" : "SP_NETWORTH_BY_FY_PN";
        return scalar(QStringLiteral("SELECT ACBAL FROM %1(:T, :ID, :FY, :PN, :S, 0)").arg(QLatin1String(name)),
                      {{"T", kind}, {"ID", id}, {"FY", end.year()}, {"PN", end.month()}, {"S", scheduled}})
            .toDouble();
    }

    NetWorth sheet;
};

} // namespace

TEST(NetWorthColumns, TitlesQuarterEndsAndToday)
{
    EXPECT_EQ(NetWorth::columnTitle(2024, 1), "2023 Q1");
    EXPECT_EQ(NetWorth::columnTitle(2024, 7), "2024 Q3");
    EXPECT_EQ(NetWorth::columnTitle(2024, 12), "2025 Q4");
    EXPECT_EQ(NetWorth::quarterEnd(2024, 1), QDate(2023, 3, 31));
    EXPECT_EQ(NetWorth::quarterEnd(2024, 6), QDate(2024, 6, 30));
    EXPECT_EQ(NetWorth::quarterEnd(2024, 12), QDate(2025, 12, 31));
    EXPECT_EQ(NetWorth::currentColumn(2024, QDate(2024, 8, 15)), 7);
    EXPECT_EQ(NetWorth::currentColumn(2024, QDate(2023, 1, 1)), 1);
    EXPECT_EQ(NetWorth::currentColumn(2024, QDate(2025, 12, 31)), 12);
    EXPECT_EQ(NetWorth::currentColumn(2024, QDate(2026, 1, 1)), 0);
    EXPECT_EQ(NetWorth::currentColumn(2024, QDate(2022, 12, 31)), 0);
}

// A debit account, a card and an investment account across the turn of 2023 to 2024.
TEST_F(NetWorthTest, QuarterEndBalancesOfEveryAccountKind)
{
    const int checking = addAccount("1", "Checking", 1000);
    const int card = addAccount("2", "Card", 300);
    exec("UPDATE ACCOUNTS SET ACBALANCEDATE = '2023-06-15' WHERE ACID = :id", {{"id", card}});
    const int broker = addAccount("3", "Broker");
    addTransaction("1", QDate(2023, 12, 31), 1, {{"TRDACC01DEBAA", 500.0}});
    addTransaction("1", QDate(2024, 1, 1), 2, {{"TRDACC01CREAA", 200.0}});
    addTransaction("1", QDate(2024, 3, 31), 1, {{"TRDACC01DEBAA", 50.0}});
    addTransaction("1", QDate(2024, 4, 1), 1, {{"TRDACC01DEBAA", 7.0}});
    addTransaction("1", QDate(2023, 11, 30), 2, {{"TRCACC01CREAA", 100.0}});       // a charge
    addTransaction("1", QDate(2024, 1, 10), 4, {{"TRCACC01DEBAA", 250.0}, {"TRDACC01CREAA", 250.0}}); // paid off
    addTransaction("1", QDate(2022, 5, 5), 5, {{"TRIACC01DEBAA", 1000.0}});      // before the three years
    addTransaction("1", QDate(2025, 12, 31), 5, {{"TRIACC01DEBAA", 200.0}});
    addTransaction("1", QDate(2026, 1, 1), 5, {{"TRIACC01DEBAA", 9999.0}});      // after them
    addTransaction("0", QDate(2024, 5, 1), 1, {{"TRDACC01DEBAA", 100.0}});        // a forecast

    sheet.rebuild(*module, 2024, all(), 0);
    // checking: 1000 from the start, +500 at the end of 2023, -200 +50 in 2024 Q1, +7 in Q2,
    // -250 for the card in January 2024
    EXPECT_EQ(line("11", checking),
              (Balances{1000, 1000, 1000, 1500, 1100, 1107, 1107, 1107, 1107, 1107, 1107, 1107}));
    // the card owes 300 from 15 June 2023 (nothing before), 100 more in November, 250 paid
    EXPECT_EQ(line("22", card), (Balances{0, -300, -300, -400, -150, -150, -150, -150, -150, -150, -150, -150}));
    EXPECT_EQ(line("13", broker),
              (Balances{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1200}));
    EXPECT_EQ(sheet.sideTotal(0)[4], 1100 - 150 + 1000);
    EXPECT_EQ(sheet.sideTotal(2)[4], -150);

    // the procedure that answers for one line and month agrees with the grouped pass
    const std::pair<QString, int> lines[] = {{"1", 1}, {"2", 1}, {"3", 1}};
    const QString kinds[] = {"11", "22", "13"};
    const int ids[] = {checking, card, broker};
    for (int i = 0; i < 3; ++i)
        for (int q = 1; q <= NetWorth::Quarters; ++q)
            EXPECT_EQ(procedure(lines[i].first, lines[i].second, NetWorth::quarterEnd(2024, q)),
                      line(kinds[i], ids[i])[q - 1])
                << kinds[i].toStdString() << " column " << q;

    // forecasts count only when asked for
    NetWorth::Options withForecast = all();
    withForecast.scheduled = true;
    sheet.rebuild(*module, 2024, withForecast, 0);
    EXPECT_EQ(line("11", checking)[5], 1207);
    EXPECT_EQ(line("11", checking)[4], 1100);
    EXPECT_EQ(procedure("1", 1, QDate(2024, 6, 30), 1), 1207);
}

TEST_F(NetWorthTest, BlocksAndZeroLines)
{
    addAccount("1", "Empty");
    const int used = addAccount("1", "Used", 10);
    NetWorth::Options o = all();
    sheet.rebuild(*module, 2024, o, 0);
    EXPECT_EQ(sheet.table()->rowCount(), 1) << "the empty account is left out";
    EXPECT_EQ(sheet.idAt(0), used);
    o.zeroLines = true;
    sheet.rebuild(*module, 2024, o, 0);
    EXPECT_EQ(sheet.table()->rowCount(), 2);
    o.accounts = o.investments = o.loans = o.manual = false;
    sheet.rebuild(*module, 2024, o, 0);
    EXPECT_EQ(sheet.table()->rowCount(), 0) << "no block, no lines";
}

// A manual asset is added, given values, deleted; a new one starts with zeros.
TEST_F(NetWorthTest, ManualLinesKeepTheirValuesUntilDeleted)
{
    NetWorth::Options o = all();
    o.zeroLines = true;
    sheet.rebuild(*module, 2024, o, 0);
    const int house = sheet.addManualEntry(true);
    ASSERT_GT(house, 0);
    sheet.rebuild(*module, 2024, o, 0);
    int row = sheet.rowOf("17", house);
    ASSERT_GE(row, 0);
    EXPECT_EQ(sheet.table()->valueAt(row, NetWorth::ACNAME).toString(), "New Line");
    EXPECT_EQ(sheet.balancesAt(row), Balances{});

    // 2024 Q2 stores the end of June 2024; the value holds until the line is valued anew
    ASSERT_TRUE(sheet.setValue(row, 6, 250000));
    EXPECT_EQ(scalar("SELECT NVAA FROM NETWORTH_VALUES WHERE NVTYPE = '17' AND NVID = :id AND NVFY = 2024 AND NVPN = 6",
                     {{"id", house}})
                  .toDouble(),
              250000);
    ASSERT_TRUE(sheet.setValue(sheet.rowOf("17", house), 8, 260000));
    EXPECT_EQ(line("17", house), (Balances{0, 0, 0, 0, 0, 250000, 250000, 260000, 260000, 260000, 260000, 260000}));
    // an emptied cell takes the value before it again
    ASSERT_TRUE(sheet.setValue(sheet.rowOf("17", house), 8, QVariant()));
    EXPECT_EQ(line("17", house)[7], 250000);
    ASSERT_TRUE(sheet.rename(sheet.rowOf("17", house), "House"));
    EXPECT_EQ(scalar("SELECT TIDSC60 FROM TITLES WHERE TITYPE = '17' AND TIID = :id", {{"id", house}}).toString(),
              "House");

    // a liability is owed whatever sign is typed
    const int privateLoan = sheet.addManualEntry(false);
    sheet.rebuild(*module, 2024, o, 0);
    ASSERT_TRUE(sheet.setValue(sheet.rowOf("27", privateLoan), 1, 5000));
    EXPECT_EQ(line("27", privateLoan)[0], -5000);
    EXPECT_EQ(sheet.sideTotal(0)[5], 250000 - 5000);

    ASSERT_TRUE(sheet.deleteManualEntry(sheet.rowOf("17", house)));
    EXPECT_EQ(sheet.rowOf("17", house), -1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM NETWORTH_VALUES WHERE NVTYPE = '17' AND NVID = :id", {{"id", house}}).toInt(),
              0);
    // even a value left under the next number by older data is not inherited
    const int next = scalar("SELECT TNLASTID FROM TITLE_NUMBERS WHERE TNTYPE = '17'").toInt() + 1;
    exec("INSERT INTO NETWORTH_VALUES (NVTYPE, NVID, NVFY, NVPN, NVAA) VALUES ('17', :id, 2024, 3, 77)",
         {{"id", next}});
    const int car = sheet.addManualEntry(true);
    EXPECT_EQ(car, next);
    sheet.rebuild(*module, 2024, o, 0);
    EXPECT_EQ(line("17", car), Balances{});
}

TEST_F(NetWorthTest, ComputedLinesAreNeitherEditedNorDeleted)
{
    const int checking = addAccount("1", "Checking", 10);
    sheet.rebuild(*module, 2024, all(), 0);
    const int row = sheet.rowOf("11", checking);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(sheet.setValue(row, 1, 5));
    EXPECT_FALSE(sheet.rename(row, "x"));
    EXPECT_FALSE(sheet.deleteManualEntry(row));
    EXPECT_EQ(scalar("SELECT ACNAME FROM ACCOUNTS WHERE ACID = :id", {{"id", checking}}).toString(), "Checking");
    EXPECT_ANY_THROW(exec("EXECUTE PROCEDURE UPDATE_NETWORTH(:id, '11', NULL, 2024, 3, 5)", {{"id", checking}}));
}

// The loan side reads the main schedule of MORTGAGE_PAYMENTS (MPID, MPSC = 1, MPPN > 0, MPDATE,
// MPBALANCE) and, before the first payment, the first active term of MORTGAGE_TERMS (MTID,
// MTLNTYPE = 1, MTACTIVE, MTDATE, MTBALANCE).
TEST_F(NetWorthTest, LoanLinesFollowTheMainSchedule)
{
    const int house = addItem("15", "House");
    const int car = addItem("15", "Car");
    auto term = [this](int loan, const QDate& start, double balance) {
        exec("INSERT INTO MORTGAGE_TERMS (MTID, MTLNID, MTLNTYPE, MTDATE, MTBALANCE, MTACTIVE) "
             "VALUES (:id, 1, 1, :d, :b, 1)",
             {{"id", loan}, {"d", start}, {"b", balance}});
    };
    auto payment = [this](int loan, int scenario, int number, const QDate& date, double balance) {
        exec("INSERT INTO MORTGAGE_PAYMENTS (MPID, MPSC, MPPN, MPFY, MPDATE, MPBALANCE) VALUES (:id, :sc, :n, :y, :d, :b)",
             {{"id", loan}, {"sc", scenario}, {"n", number}, {"y", date.year()}, {"d", date}, {"b", balance}});
    };
    term(house, QDate(2023, 5, 1), 200000);
    payment(house, 1, 1, QDate(2023, 6, 1), 199000);
    payment(house, 1, 2, QDate(2023, 9, 30), 190000);
    payment(house, 1, 3, QDate(2024, 12, 15), 150000);
    payment(house, 1, 4, QDate(2025, 6, 1), 0);
    payment(house, 2, 1, QDate(2023, 6, 1), 1);     // the compared scenario is not the loan
    payment(house, 1, -1, QDate(2023, 6, 1), 12345); // a summary row is no payment
    term(car, QDate(2024, 2, 1), 5000);              // started, nothing paid yet

    NetWorth::Options o = all();
    o.zeroLines = true;
    sheet.rebuild(*module, 2024, o, 0);
    EXPECT_EQ(line("25", house),
              (Balances{0, -199000, -190000, -190000, -190000, -190000, -190000, -150000, -150000, 0, 0, 0}));
    EXPECT_EQ(line("25", car), (Balances{0, 0, 0, 0, -5000, -5000, -5000, -5000, -5000, -5000, -5000, -5000}));

    // the asset side is valued by hand; the loan side is computed
    ASSERT_TRUE(sheet.setValue(sheet.rowOf("15", house), 1, 320000));
    EXPECT_EQ(line("15", house)[11], 320000);
    EXPECT_FALSE(sheet.setValue(sheet.rowOf("25", house), 1, 1));
    EXPECT_FALSE(sheet.deleteManualEntry(sheet.rowOf("15", house)));
    const auto compact = sheet.netSubtotals();
    const auto loans = std::find_if(compact.begin(), compact.end(), [](const auto& r) { return r.code == "LO"; });
    ASSERT_NE(loans, compact.end());
    EXPECT_EQ(loans->balances[0], 320000);
    EXPECT_EQ(loans->balances[4], 320000 - 190000 - 5000);
}

TEST_F(NetWorthTest, OtherCurrenciesAreConvertedOrRefused)
{
    const QString home = scalar("SELECT TRIM(PADATA) FROM PARAMS WHERE PANAME = 'DefaultCurrency'").toString();
    ASSERT_FALSE(home.isEmpty());
    const int foreign = addAccount("1", "Abroad", 100);
    exec("UPDATE ACCOUNTS SET ACCURR = 'XTS' WHERE ACID = :id", {{"id", foreign}});
    exec("UPDATE OR INSERT INTO RATES_DISPLAY (RDFROM, RDTO, RDRATE) VALUES ('XTS', :home, 1.5) MATCHING (RDFROM, RDTO)",
         {{"home", home}});
    addTransaction("1", QDate(2024, 2, 1), 1, {{"TRDACC01DEBAA", 10.0}});
    sheet.rebuild(*module, 2024, all(), 0);
    EXPECT_EQ(line("11", foreign)[4], 165.0); // 110 units at 1.5
    EXPECT_EQ(procedure("1", 1, QDate(2024, 3, 31)), 165.0);

    // the rate the other way round serves too
    exec("DELETE FROM RATES_DISPLAY WHERE RDFROM = 'XTS'");
    exec("UPDATE OR INSERT INTO RATES_DISPLAY (RDFROM, RDTO, RDRATE) VALUES (:home, 'XTS', 4) MATCHING (RDFROM, RDTO)",
         {{"home", home}});
    sheet.rebuild(*module, 2024, all(), 0);
    EXPECT_EQ(line("11", foreign)[4], 27.5);

    // without any rate the account is never added in as it is
    exec("DELETE FROM RATES_DISPLAY WHERE RDTO = 'XTS' OR RDFROM = 'XTS'");
    EXPECT_ANY_THROW(sheet.rebuild(*module, 2024, all(), 0));
}

TEST_F(NetWorthTest, BalancesAreRoundedByTheNetWorthRounding)
{
    const int checking = addAccount("1", "Checking", 12.5);
    addTransaction("1", QDate(2024, 7, 1), 1, {{"TRDACC01DEBAA", 10.0}});
    sheet.rebuild(*module, 2024, all(), 1); // whole units, half to even
    EXPECT_EQ(line("11", checking)[0], 12);
    EXPECT_EQ(line("11", checking)[6], 22); // 22.5
    EXPECT_EQ(scalar("SELECT ACBAL FROM SP_NETWORTH_BY_FY_PN('1', 1, 2024, 9, 0, 1)").toDouble(), 22);
    sheet.rebuild(*module, 2024, all(), 3); // tens
    EXPECT_EQ(line("11", checking)[0], 10);
    EXPECT_EQ(line("11", checking)[6], 20);
}

// Random rows of every account kind over four years, with opening balances dated inside them and
// forecasts after the last actual day: every account's line at every quarter end equals its
// balance by the one running-balance definition, with and without the forecasts, when first
// read and again after rows changed. Each account is worked out alone by keeping only its own
// amount columns and opening balance.
TEST_F(NetWorthTest, QuarterEndsAgreeWithTheRunningBalancesOnGeneratedRows)
{
    struct Account
    {
        QString kind; // '1', '2', '3'
        int slot = 0;
        int id = 0;
    };
    std::vector<Account> accounts;
    const struct
    {
        const char* kind;
        double opening;
        QDate since;
    } made[] = {{"1", 1000, {}},           {"1", 250.5, {2023, 2, 10}}, {"1", 0, {}},
                {"2", 300, {2022, 11, 15}}, {"2", 0, {}},               {"3", 5000, {2024, 5, 20}},
                {"3", 0, {}}};
    std::map<QString, int> lastSlot;
    for (const auto& m : made) {
        const int id = addAccount(m.kind, QStringLiteral("Account %1").arg(accounts.size() + 1), m.opening);
        if (m.since.isValid())
            exec("UPDATE ACCOUNTS SET ACBALANCEDATE = :d WHERE ACID = :id", {{"d", m.since}, {"id", id}});
        accounts.push_back({m.kind, ++lastSlot[m.kind], id});
    }
    const char letters[] = {'D', 'C', 'I'};
    auto columnOf = [&](const Account& a, bool increase) {
        return amountColumn(letters[a.kind.toInt() - 1], a.slot, increase ? "DEB" : "CRE");
    };

    std::mt19937 random(20240331);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto money = [&] { return pick(1, 400000) / 100.0; };
    const QDate first(2022, 10, 1);
    const QDate lastActual(2025, 3, 15);
    const QDate lastForecast(2026, 2, 15);
    auto post = [&](const QString& st, const QDate& day) {
        const Account& from = accounts[pick(0, static_cast<int>(accounts.size()) - 1)];
        const Account& to = accounts[pick(0, static_cast<int>(accounts.size()) - 1)];
        const double amount = money();
        switch (pick(0, 2)) {
        case 0: // spent
            addTransaction(st, day, 2, {{columnOf(from, false), amount}});
            break;
        case 1: // earned
            addTransaction(st, day, 1, {{columnOf(to, true), amount}});
            break;
        default: // moved between two accounts (one and the same leaves it unchanged)
            if (from.id == to.id)
                addTransaction(st, day, 4, {{columnOf(from, true), amount}});
            else
                addTransaction(st, day, 4, {{columnOf(from, false), amount}, {columnOf(to, true), amount}});
        }
    };
    for (int n = 0; n < 240; ++n)
        post("1", first.addDays(pick(0, static_cast<int>(first.daysTo(lastActual)))));
    for (int n = 0; n < 60; ++n)
        post("0", lastActual.addDays(pick(1, static_cast<int>(lastActual.daysTo(lastForecast)))));
    // a row on every quarter end, so that the definition has a balance on that very day
    for (QDate end(2022, 12, 31); end <= QDate(2025, 12, 31); end = end.addDays(1).addMonths(3).addDays(-1))
        post(end <= lastActual ? "1" : "0", end);
    post("1", lastActual);

    const RunningBalances::Balance balanceOf[] = {RunningBalances::Debit, RunningBalances::Credit,
                                                  RunningBalances::Investment};
    const QString kindOf[] = {"11", "22", "13"};
    auto agree = [&](const char* when) {
        const std::vector<QVariantList> stored = rows(RunningBalances::select());
        const int firstAmount = static_cast<int>(stored.front().size()) - static_cast<int>(allAmountColumns().size());
        for (const bool scheduled : {false, true}) {
            NetWorth::Options o = all();
            o.zeroLines = true;
            o.scheduled = scheduled;
            sheet.rebuild(*module, 2024, o, 0);
            for (const Account& a : accounts) {
                // the rows as if this account were the only one of its kind
                const int pair = firstAmount + allAmountColumns().indexOf(columnOf(a, true));
                std::vector<QVariantList> alone;
                for (QVariantList r : stored) {
                    if (r[0].toString() == "O") {
                        if (r[1].toString() == a.kind && r[3].toInt() == a.slot)
                            alone.push_back(r);
                        continue;
                    }
                    for (int c = firstAmount; c < r.size(); ++c)
                        if (c != pair && c != pair + 1)
                            r[c] = QVariant();
                    alone.push_back(r);
                }
                const std::vector<RunningBalances::Row> sequence = RunningBalances::sequence(alone);
                const Balances shown = line(kindOf[a.kind.toInt() - 1], a.id);
                for (int q = 1; q <= NetWorth::Quarters; ++q) {
                    const QDate end = NetWorth::quarterEnd(2024, q);
                    const RunningBalances::Row* reached = nullptr;
                    for (const RunningBalances::Row& row : sequence)
                        if (row.date <= end && (scheduled || row.st == "1"))
                            reached = &row;
                    ASSERT_NE(reached, nullptr);
                    EXPECT_NEAR(shown[q - 1], reached->expected[balanceOf[a.kind.toInt() - 1]], 1e-9)
                        << when << ": account " << a.kind.toStdString() << "/" << a.slot << " at "
                        << end.toString(Qt::ISODate).toStdString() << (scheduled ? " with forecasts" : "");
                }
            }
        }
    };
    agree("as generated");

    // Rows changed after the figures were read: amounts, dates into other months and years,
    // forecasts come true, rows deleted. The next reading follows every change.
    std::vector<int> ids;
    for (const QVariantList& r : rows("SELECT TRID FROM TRANSACTIONS WHERE TRST IN ('0', '1') ORDER BY TRID"))
        ids.push_back(r[0].toInt());
    for (size_t i = 0; i < ids.size(); i += 7) {
        const QVariantMap id = {{"id", ids[i]}};
        switch (i / 7 % 4) {
        case 0:
            exec(QStringLiteral("UPDATE TRANSACTIONS SET %1 = COALESCE(%1, 0) + 12.34 WHERE TRID = :id")
                     .arg(columnOf(accounts[i % accounts.size()], true)),
                 id);
            break;
        case 1: // actual rows stay actual, forecasts stay after the last actual day
            exec("UPDATE TRANSACTIONS SET TRDATE = DATEADD(-100 DAY TO TRDATE) WHERE TRID = :id AND TRST = '1'", id);
            exec("UPDATE TRANSACTIONS SET TRDATE = DATEADD(35 DAY TO TRDATE) WHERE TRID = :id AND TRST = '0'", id);
            break;
        case 2: // a forecast comes true on the last actual day
            exec("UPDATE TRANSACTIONS SET TRST = '1', TRDATE = :last WHERE TRID = :id AND TRST = '0'",
                 {{"id", ids[i]}, {"last", lastActual}});
            break;
        default:
            exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", id);
        }
    }
    post("1", lastActual);
    agree("after changes");
}

// Accounts that change slots take their amount columns with them, and their lines their figures.
TEST_F(NetWorthTest, LinesFollowTheirAccountsWhenSlotsMove)
{
    const int first = addAccount("1", "First");
    const int second = addAccount("1", "Second");
    addTransaction("1", QDate(2024, 2, 1), 1, {{"TRDACC01DEBAA", 100.0}});
    addTransaction("1", QDate(2024, 5, 1), 1, {{"TRDACC02DEBAA", 20.0}});
    NetWorth::Options o = all();
    o.zeroLines = true;
    sheet.rebuild(*module, 2024, o, 0);
    const Balances firstLine = {0, 0, 0, 0, 100, 100, 100, 100, 100, 100, 100, 100};
    const Balances secondLine = {0, 0, 0, 0, 0, 20, 20, 20, 20, 20, 20, 20};
    EXPECT_EQ(line("11", first), firstLine);
    EXPECT_EQ(line("11", second), secondLine);

    // a new account takes slot 1: the two move up one slot with their columns
    const int newcomer = insert("ACCOUNTS", {{"ACTYPE", "1"}, {"ACNAME", "Newcomer"}, {"ACORDERINGRID", 1}}, "ACID").toInt();
    sheet.rebuild(*module, 2024, o, 0);
    EXPECT_EQ(line("11", newcomer), Balances{});
    EXPECT_EQ(line("11", first), firstLine);
    EXPECT_EQ(line("11", second), secondLine);

    // the first goes with its row; the second moves down into its slot
    exec("DELETE FROM ACCOUNTS WHERE ACID = :id", {{"id", first}});
    sheet.rebuild(*module, 2024, o, 0);
    EXPECT_EQ(sheet.rowOf("11", first), -1);
    EXPECT_EQ(line("11", second), secondLine);
    EXPECT_EQ(line("11", newcomer), Balances{});
}
