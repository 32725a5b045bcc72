/*
 * Exercises the register operations on RegisterTestBase data: deleting the rows a filter shows,
 * moving a row within its date, the balance hint, footer and grand totals, which balance columns
 * the check boxes show, account column pairs, and turning a clicked cell into a filter. Tests add
 * rows through the base class's add, spend and earn helpers. They then either build the register
 * and read its rows, or call the static helpers directly and compare them with SQL sums over
 * TRANSACTIONS. The table-driven tests loop over a local case array and label each failure with
 * its case.
 */
#include "RegisterTestBase.h"
#include "transactions/register/AccountColumns.h"
#include "transactions/register/BalanceColumns.h"
#include "transactions/register/CellFilter.h"
#include "transactions/register/RegisterOperations.h"
#include "transactions/register/RegisterTotals.h"
#include "transactions/register/ShownRowsDeletion.h"

#include <array>
#include <random>

// --- deleting everything shown ----------------------------------------------------------------

class DeleteShown : public RegisterTestBase
{
protected:
    // Four of these rows are groceries, but only g1 and g2 have status "1"; the first test below
    // shows that the status "0" and "D" rows are neither shown nor deleted.
    void SetUp() override
    {
        RegisterTestBase::SetUp();
        earn({2024, 3, 5}, 1000, salary, "pay");
        spend({2024, 3, 5}, 50, groceries, "g1", market);
        spend({2024, 3, 6}, 20, groceries, "g2", brien);
        spend({2024, 3, 7}, 30, rent, "rent");
        add(Row{{2024, 3, 8}, 2, groceries, "forecast", {{"TRDACC01CREAA", 9.0}}, {}, {}, "0"});
        add(Row{{2024, 3, 8}, 2, groceries, "schedule", {{"TRDACC01CREAA", 9.0}}, {}, {}, "D"});
        filter.filterActive = true;
        filter.columnFilters[FilterColumn::Budget] = "=Groceries";
    }

    // Rows whose TRTYPE is "Z" are skipped, so the subtotal rows built with a subtotal choice do
    // not add to the count.
    int shownTransactions()
    {
        int count = 0;
        for (int row = 0; row < reg()->rowCount(); ++row)
            count += cell(row, "TRTYPE").toString() != "Z" ? 1 : 0;
        return count;
    }

    // Reads what is left straight from the table, in date then id order, rather than from the
    // register.
    QStringList left()
    {
        QStringList out;
        for (const QVariantList& row : rows("SELECT TRRMK FROM TRANSACTIONS ORDER BY TRDATE, TRID"))
            out << row.value(0).toString();
        return out;
    }

    RegisterFilter filter;
};

TEST_F(DeleteShown, DeletesExactlyTheRowsTheRegisterShows)
{
    build(filter, {true, false}); // subtotal rows are shown but are not transactions
    ASSERT_EQ(shownTransactions(), 2);
    // The caller passes the count the user saw; run compares it with what the statement selects
    // before keeping the deletion.
    const ShownRowsDeletion::Result result = ShownRowsDeletion::run(*module, filter, shownTransactions());
    EXPECT_TRUE(result.deleted);
    EXPECT_EQ(result.selected, 2);
    EXPECT_EQ(left(), (QStringList{"pay", "rent", "forecast", "schedule"}));
}

TEST_F(DeleteShown, RowsThatChangedSinceTheyWereShownRollTheDeletionBack)
{
    build(filter);
    const int shown = shownTransactions();
    spend({2024, 3, 9}, 1, groceries, "arrived meanwhile");
    // A matching row added after the build makes the statement select 3 rows against the 2
    // expected, so nothing is deleted.
    const ShownRowsDeletion::Result result = ShownRowsDeletion::run(*module, filter, shown);
    EXPECT_FALSE(result.deleted);
    EXPECT_EQ(result.expected, 2);
    EXPECT_EQ(result.selected, 3);
    EXPECT_EQ(left().size(), 7);
    // The failed run must not leave the write transaction open.
    EXPECT_FALSE(module->trWrite().isActive());
}

TEST_F(DeleteShown, TheStatementBindsEveryValue)
{
    // The filter text holds quotes and SQL; binding it as a value keeps it out of the statement
    // text.
    filter.columnFilters[FilterColumn::Comment] = "O'Brien'; DROP TABLE TRANSACTIONS; --";
    EXPECT_FALSE(ShownRowsDeletion::statement(filter).contains("DROP"));
    // No row matches that comment, so an expected count of 0 agrees with the selection; the run
    // reports success, and all six rows remain.
    const ShownRowsDeletion::Result result = ShownRowsDeletion::run(*module, filter, 0);
    EXPECT_TRUE(result.deleted);
    EXPECT_EQ(left().size(), 6);
}

// --- moving rows ------------------------------------------------------------------------------

TEST_F(RegisterTestBase, RowsMoveOnlyAmongTheRowsOfTheirDate)
{
    // Three rows share 5 March and one is on the 6th, so moves are limited to the first three.
    spend({2024, 3, 5}, 1, groceries, "x1");
    spend({2024, 3, 5}, 2, groceries, "x2");
    spend({2024, 3, 5}, 3, groceries, "x3");
    spend({2024, 3, 6}, 4, groceries, "y");
    build(RegisterFilter());
    // Row 2 is x3; moving it up swaps it with x2, giving x1, x3, x2, y.
    reg()->moveTo(2);
    EXPECT_TRUE(RegisterOperations::moveCurrentRow(*module, *reg(), true));
    EXPECT_EQ(comments(), (QStringList{"x1", "x3", "x2", "y"}));
    EXPECT_EQ(reg()->value("TRRMK").toString(), "x3"); // the moved row stays current
    EXPECT_TRUE(RegisterOperations::moveCurrentRow(*module, *reg(), true));
    EXPECT_EQ(comments(), (QStringList{"x3", "x1", "x2", "y"}));
    // x3 is now row 0 and the first row of its date, so moving it up again is refused.
    EXPECT_FALSE(RegisterOperations::moveCurrentRow(*module, *reg(), true)); // first of its date
    reg()->moveTo(2);
    // Row 2 is now x2; the row below it is y, dated the 6th, so moving down is refused and the
    // order is unchanged.
    EXPECT_FALSE(RegisterOperations::moveCurrentRow(*module, *reg(), false)); // the next row is another date
    EXPECT_EQ(comments(), (QStringList{"x3", "x1", "x2", "y"}));
    // The balances follow the new order (automatic recalculation is on).
    EXPECT_DOUBLE_EQ(cell(0, "TRBALDEB").toDouble(), -3);
    EXPECT_DOUBLE_EQ(cell(1, "TRBALDEB").toDouble(), -4);
}

// --- balance hint -----------------------------------------------------------------------------

TEST_F(RegisterTestBase, BalanceHintCountsTheAccountUpToTheRow)
{
    // Broker is the first investment account, so Fund takes slot 2 and the TRIACC02 columns.
    const int fund = addAccount("3", "Fund");
    exec("UPDATE ACCOUNTS SET ACBALANCE = 10 WHERE ACID = :id", {{"id", fund}});
    // These ordinals are the ones balanceAfter takes below: 66 is Fund, 65 is Broker, and 31 is
    // the first card.
    EXPECT_EQ(AccountColumns::ordinal(AccountKind::Investment, 2), 66);
    EXPECT_EQ(AccountColumns::ordinal(AccountKind::Credit, 1), 31);
    EXPECT_EQ(AccountColumns::ordinal(AccountKind::Debit, 7), 7);
    add(Row{{2024, 1, 1}, 5, 0, "in", {{"TRIACC02DEBAA", 100.0}}});
    add(Row{{2024, 1, 1}, 5, 0, "out", {{"TRIACC02CREAA", 30.0}}});
    add(Row{{2024, 2, 1}, 5, 0, "planned", {{"TRIACC02DEBAA", 5.0}}, {}, {}, "0"});
    const QDate day(2024, 1, 1);
    // Fund opens at 10; after the first row of 1 January it holds 10 + 100 = 110, and after the
    // second it holds 110 - 30 = 80.
    EXPECT_DOUBLE_EQ(RegisterOperations::balanceAfter(*module, day, 1, "1", 66), 110);
    EXPECT_DOUBLE_EQ(RegisterOperations::balanceAfter(*module, day, 2, "1", 66), 80);
    // Asked with status "0", the planned row of 1 February counts too: 80 + 5 = 85.
    EXPECT_DOUBLE_EQ(RegisterOperations::balanceAfter(*module, QDate(2024, 2, 1), 1, "0", 66), 85);
    EXPECT_DOUBLE_EQ(RegisterOperations::balanceAfter(*module, day, 2, "1", 65), 0); // the broker moved nothing
    EXPECT_DOUBLE_EQ(RegisterOperations::balanceAfter(*module, day, 2, "1", 63), 0); // not an account
    // A card's balance is what is owed on it: charges raise it, payments lower it.
    exec("UPDATE ACCOUNTS SET ACBALANCE = 50 WHERE ACTYPE = '2' AND ACORDERINGRID = 1");
    add(Row{{2024, 1, 3}, 2, groceries, "charge", {{"TRCACC01CREAA", 20.0}}});
    // The payment is a debit on the card and a credit on the bank account in debit slot 2.
    add(Row{{2024, 1, 4}, 4, 990, "payment", {{"TRCACC01DEBAA", 5.0}, {"TRDACC02CREAA", 5.0}}});
    EXPECT_DOUBLE_EQ(RegisterOperations::balanceAfter(*module, QDate(2024, 1, 3), 1, "1", 31), 70);
    EXPECT_DOUBLE_EQ(RegisterOperations::balanceAfter(*module, QDate(2024, 1, 4), 1, "1", 31), 65);
    // The stored procedure and the view must reach the same 65 as balanceAfter.
    EXPECT_DOUBLE_EQ(scalar("SELECT TRBAL FROM SP_BALANCE_BY_ACCOUNT('2', 1)").toDouble(), 65);
    EXPECT_DOUBLE_EQ(scalar("SELECT TRBAL FROM V_BALANCE_BY_ACCOUNT WHERE ACTYPE1 = '2' AND ACORDER = 1").toDouble(), 65);
    // The boolean chooses between the "was" and "will be" wording; the two calls also differ in
    // how the number is formatted, as asserted.
    EXPECT_EQ(RegisterOperations::balanceHint(0, false, 2), "Account Balance was: 0");
    EXPECT_EQ(RegisterOperations::balanceHint(0, true, 0), "Account Balance will be: 0.00");
}

// --- footers ----------------------------------------------------------------------------------

TEST_F(RegisterTestBase, FootersShowEachAccountsNetOnItsSideAndTheBalances)
{
    // Only the status "1" rows count in read(module, false); the status "0" row at 5 January is
    // kept for the forecast check.
    add(Row{{2024, 1, 1}, 1, salary, "", {{"TRDACC01DEBAA", 100.0}}});
    add(Row{{2024, 1, 2}, 2, groceries, "", {{"TRDACC01CREAA", 100.0}}}); // cash nets to 0
    add(Row{{2024, 1, 3}, 2, groceries, "", {{"TRCACC01CREAA", 120.0}}}); // card -120
    add(Row{{2024, 1, 4}, 8, 995, "", {{"TRDACC02CREAA", 40.0}}});       // reimbursable
    add(Row{{2024, 1, 5}, 2, groceries, "", {{"TRDACC02CREAA", 1000.0}}, {}, {}, "0"});
    const QHash<QString, double> actual = RegisterTotals::footerValues(RegisterTotals::read(*module, false));
    // Cash's debits and credits net to 0, so it gets no footer on either side; the card's net of
    // -120 appears as 120 on its credit side.
    EXPECT_FALSE(actual.contains("TRDACC01DEBAA"));
    EXPECT_FALSE(actual.contains("TRDACC01CREAA"));
    EXPECT_DOUBLE_EQ(actual.value("TRCACC01CREAA"), 120);
    EXPECT_FALSE(actual.contains("TRCACC01DEBAA"));
    // Debit balance: cash 0 plus bank -40 = -40; the overall balance adds the card: -40 - 120 =
    // -160.
    EXPECT_DOUBLE_EQ(actual.value("TRBALDEB"), -40);
    EXPECT_DOUBLE_EQ(actual.value("TRBALCRE"), -120);
    EXPECT_DOUBLE_EQ(actual.value("TRBALANCE"), -160);
    EXPECT_DOUBLE_EQ(actual.value("TRBALREIM"), 40);
    EXPECT_DOUBLE_EQ(actual.value("TRBALPROJREIM"), -120);
    // The forecast footers take the forecast rows as well.
    const QHash<QString, double> projected = RegisterTotals::footerValues(RegisterTotals::read(*module, true));
    EXPECT_DOUBLE_EQ(projected.value("TRDACC02CREAA"), 1040);
    EXPECT_DOUBLE_EQ(projected.value("TRBALANCE"), -1160);
}

// The register's and the forecast's totals, read together (the actual rows once, the forecast
// rows added), agree with the engine's own sums over each set of rows, on generated rows of every
// kind of account and type, with opening balances.
TEST_F(RegisterTestBase, GrandTotalsAgreeWithTheEnginesSumsOnGeneratedRows)
{
    // Opening balances on three of the accounts, so the totals must include V_OPENING_BALANCES and
    // not just the transaction sums.
    exec("UPDATE ACCOUNTS SET ACBALANCE = 125.5 WHERE ACNAME = 'Bank'");
    exec("UPDATE ACCOUNTS SET ACBALANCE = 40 WHERE ACNAME = 'Card'");
    exec("UPDATE ACCOUNTS SET ACBALANCE = 1000 WHERE ACNAME = 'Broker'");
    const QStringList columns{"TRDACC01DEBAA", "TRDACC01CREAA", "TRDACC02DEBAA", "TRDACC02CREAA",
                              "TRCACC01DEBAA", "TRCACC01CREAA", "TRIACC01DEBAA", "TRIACC01CREAA"};
    // A fixed seed makes the 300 generated rows the same on every run.
    std::mt19937 random(20261217);
    for (int i = 0; i < 300; ++i) {
        const QDate date = QDate(2023, 1, 1).addDays(int(random() % 900));
        const int type = std::array{1, 2, 4, 8}[random() % 4];
        // Amounts run from 0.00 to 999.99 in whole cents.
        const double amount = double(random() % 100000) / 100;
        QVariantMap amounts{{columns[random() % columns.size()], amount}};
        // One row in three gets a second column at a third of the amount; if the same column is
        // drawn again, insert replaces the first amount.
        if (random() % 3 == 0)
            amounts.insert(columns[random() % columns.size()], amount / 3);
        // One row in five is a status "0" forecast row, so the two status lists below sum
        // different rows.
        add(Row{date, type, type == 1 ? salary : groceries, "", amounts, {}, {}, random() % 5 == 0 ? "0" : "1"});
    }
    // The query returns each column's sum, then the three per-kind sums, the negated sum of debit
    // and credit amounts on TRTYPE 'R' rows, and the three opening-balance sums; each case appends
    // its own status list.
    const QString sums = "SELECT " + [&] {
        QStringList list;
        for (const QString& column : columns)
            list << "COALESCE(SUM(" + column + "), 0)";
        return list.join(", ");
    }() + ", COALESCE(SUM(TRDACCAA), 0), COALESCE(SUM(TRCACCAA), 0), COALESCE(SUM(TRIACCAA), 0),"
          " -COALESCE(SUM(IIF(TRTYPE = 'R', COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0), 0)), 0),"
          " (SELECT SUM(OPDEB) FROM V_OPENING_BALANCES), (SELECT SUM(OPCRE) FROM V_OPENING_BALANCES),"
          " (SELECT SUM(OPINV) FROM V_OPENING_BALANCES) FROM TRANSACTIONS WHERE TRST IN ";
    // readBoth reads both sets of totals at once; each case compares one of them with the engine's
    // sums and with a separate read of that set alone.
    const auto [actual, projected] = RegisterTotals::readBoth(*module, columns);
    // Each case pairs a status list for the query with the matching combined and separate totals.
    const struct
    {
        const char* rows;
        const GrandTotals& totals;
        GrandTotals alone;
    } cases[] = {{"('1')", actual, RegisterTotals::read(*module, false, columns)},
                 {"('0', '1')", projected, RegisterTotals::read(*module, true, columns)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        const QVariantList engine = rows(sums + c.rows).at(0);
        for (int i = 0; i < columns.size(); ++i)
            EXPECT_NEAR(c.totals.amounts.value(columns[i]), engine[i].toDouble(), 1e-6) << qPrintable(columns[i]);
        const int n = int(columns.size());
        // With n columns, the kind sums sit at n to n+2, the reimbursements at n+3 and the
        // openings at n+4 to n+6; debit is engine[n] + engine[n+4], within half a cent.
        EXPECT_NEAR(c.totals.debit, engine[n].toDouble() + engine[n + 4].toDouble(), 0.005);
        EXPECT_NEAR(c.totals.credit, engine[n + 1].toDouble() + engine[n + 5].toDouble(), 0.005);
        EXPECT_NEAR(c.totals.investment, engine[n + 2].toDouble() + engine[n + 6].toDouble(), 0.005);
        EXPECT_NEAR(c.totals.reimbursements, engine[n + 3].toDouble(), 0.005);
        EXPECT_NE(c.totals.reimbursements, 0.0) << "the generated rows have reimbursable ones";
        // Reading both at once must give the same footers as reading each set on its own.
        EXPECT_EQ(RegisterTotals::footerValues(c.totals), RegisterTotals::footerValues(c.alone));
    }
    // With the fixed seed some forecast rows exist, so the two debit totals must differ.
    EXPECT_NE(actual.debit, projected.debit) << "the forecast rows count in the projected totals only";
}

// --- balance columns --------------------------------------------------------------------------

TEST(RegisterBalanceColumns, EachCheckBoxCombinationShowsItsColumns)
{
    using Set = QSet<QString>;
    struct Case
    {
        const char* name;
        BalanceChoice choice;
        BalanceContext context;
        Set expected;
    };
    // A default context, which the cases call plain.
    BalanceContext plain;
    BalanceContext both{true, true, true, false, true};
    BalanceContext reimOnly{true, false, false, false, true};
    BalanceContext noAccounts{true, true, true, false, false};
    BalanceContext demo{false, false, false, true, true};
    // Each case names the rule it checks; the choice and context flags are positional, and the
    // expected set must match the shown columns exactly.
    const Case cases[] = {
        {"nothing checked", {}, both, {}},
        {"the first three", {true, true, true}, plain, {"TRBALDEB", "TRBALCRE", "TRBALANCE"}},
        {"first three need an account column", {true, true, true}, noAccounts, {}},
        {"extra balances need their options", {false, false, false, true, true, true}, plain, {}},
        {"reimbursements and projected", {false, false, false, true, false, true}, reimOnly,
         {"TRBALREIM", "TRBALPROJREIM"}},
        {"special not enabled", {false, false, false, false, true, true}, reimOnly, {"TRBALPROJ"}},
        {"both extras", {false, false, false, true, true, true}, both, {"TRBALREIM", "TRBALSPEC", "TRBALPROJ"}},
        {"special only checked", {false, false, false, false, true, true}, both, {"TRBALSPEC", "TRBALPROJSPEC"}},
        {"investments", {false, false, false, false, false, false, true, true, true}, both,
         {"TRBALINV", "TRBALTOTAL", "TRBALPROJINV"}},
        {"investments switched off", {false, false, false, false, false, false, true, true, false}, reimOnly, {}},
        {"demo shows investments", {false, false, false, false, false, false, true, true, false}, demo,
         {"TRBALINV", "TRBALTOTAL"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BalanceColumns::shown(c.choice, c.context), c.expected) << c.name;
}

// --- account columns --------------------------------------------------------------------------

TEST(RegisterAccountColumns, BlankAccountsAreNumberedAndGroupsChooseThePairs)
{
    // Four debit accounts, two of them blank; the group flags decide which accounts group 1 keeps.
    std::vector<RegisterAccount> accounts(4);
    accounts[0] = {1, "Cash", 1, {true, false, false, false, false}};
    accounts[1] = {2, "<Blank>", 2, {false, true, false, false, false}};
    accounts[2] = {3, "Savings", 3, {true, true, false, false, false}};
    accounts[3] = {4, "<Blank>", 4, {true, false, false, false, false}};
    // With NoGroup there is always one pair per slot, 30 in all, and only the four slots with an
    // account are shown.
    const std::vector<AccountPair> all = AccountColumns::pairs(AccountKind::Debit, accounts, AccountColumns::NoGroup);
    ASSERT_EQ(all.size(), 30u);
    EXPECT_EQ(all[0].title, "Cash");
    EXPECT_EQ(all[1].title, "<Blank>1");
    EXPECT_EQ(all[3].title, "<Blank>2");
    EXPECT_EQ(all[1].debitField(), "TRDACC02DEBAA");
    EXPECT_TRUE(all[3].shown);
    EXPECT_FALSE(all[4].shown); // no account in slot 5
    // Group 1 keeps the accounts whose flag at index 1 is set: the first blank and Savings.
    const std::vector<AccountPair> second = AccountColumns::pairs(AccountKind::Debit, accounts, 1);
    QStringList shown;
    for (const AccountPair& pair : second) {
        if (pair.shown)
            shown << pair.title;
    }
    // The blank keeps the number it got among all the accounts, even though the second blank is
    // filtered out.
    EXPECT_EQ(shown, (QStringList{"<Blank>1", "Savings"}));
}

// --- filter by cell value ---------------------------------------------------------------------

TEST(RegisterCellFilter, CellsBecomeFiltersOrTheNonZeroFilter)
{
    using Kind = CellFilterDecision::Kind;
    struct Case
    {
        const char* field;
        const char* text;
        const char* typeFilter;
        Kind kind;
        const char* filterText;
    };
    // An "Other" budget cell maps to "Other Income" or "Other Expenses" by the type filter (both
    // for a two-type list) and yields nothing without a type filter or with Transfer; other names
    // become "=name" filters with their quotes kept; empty, balance and TRFY cells give no filter.
    const Case cases[] = {
        {"TRCAT1", "Other", "Income", Kind::ColumnFilter, "=Other Income"},
        {"TRCAT1", "Other", "=Expense", Kind::ColumnFilter, "=Other Expenses"},
        {"TRCAT1", "Other", "'Income','Expense'", Kind::ColumnFilter, "'Other Income','Other Expenses'"},
        {"TRCAT1", "Other", "", Kind::Nothing, ""},
        {"TRCAT1", "Other", "Transfer", Kind::Nothing, ""},
        {"TRCAT1", "Groceries", "", Kind::ColumnFilter, "=Groceries"},
        {"TRCAT2", "O'Brien's", "", Kind::ColumnFilter, "=O'Brien's"},
        {"TRRMK", "", "", Kind::Nothing, ""},
        {"TRBALANCE", "12", "", Kind::Unsupported, ""},
        {"TRFY", "2024", "", Kind::Unsupported, ""},
    };
    for (const Case& c : cases) {
        const CellFilterDecision d =
            CellFilterDecision::forCell(QLatin1String(c.field), QLatin1String(c.text), QLatin1String(c.typeFilter));
        EXPECT_EQ(d.kind, c.kind) << c.field << " " << c.text << " " << c.typeFilter;
        EXPECT_EQ(d.filterText, QLatin1String(c.filterText)) << c.field << " " << c.text;
    }
    // An amount cell yields the non-zero filter on its account, named by the first eight
    // characters of the field.
    const CellFilterDecision amount = CellFilterDecision::forCell("TRDACC07CREAA", "12.00", "");
    EXPECT_EQ(amount.kind, Kind::NonZero);
    EXPECT_EQ(amount.accountPrefix, "TRDACC07");
}

// Round trip: the filter text chosen for an "Other" cell, combined with the matching type filter,
// must show only the row of that type.
TEST_F(RegisterTestBase, FilteringByTheOtherBudgetCellShowsTheOtherOfTheFilteredType)
{
    earn({2024, 3, 9}, 7, 950, "other income");
    spend({2024, 3, 9}, 5, 951, "other expense");
    spend({2024, 3, 9}, 6, groceries, "groceries");
    RegisterFilter filter;
    filter.filterActive = true;
    for (const auto& [type, expected] : std::vector<std::pair<QString, QStringList>>{
             {"Income", {"other income"}}, {"Expense", {"other expense"}}}) {
        // The column filters are replaced on each pass, so the budget filter from the previous
        // type does not carry over.
        filter.columnFilters = {{FilterColumn::Type, type}};
        const CellFilterDecision d = CellFilterDecision::forCell("TRCAT1", "Other", type);
        filter.columnFilters[FilterColumn::Budget] = d.filterText;
        EXPECT_EQ(build(filter), expected) << type.toStdString();
    }
}
