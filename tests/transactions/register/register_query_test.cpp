/*
 * Tests how the register's query builds its rows from the TRANSACTIONS table. Each fixture first
 * writes a few transactions through the base class's spend, earn and add helpers, then sets a
 * RegisterFilter and a subtotal choice and builds the register. The checks then read the rows back
 * through reg() or the returned comment list, and compare them with sums or row sets computed
 * directly in SQL. Covered are weekly and monthly subtotal rows, column filters with bound values,
 * drill-down, the non-zero account filter, the date window, reading the last rows first, returning
 * to a remembered row, and which amount columns an edit may write.
 */
#include "RegisterTestBase.h"
#include "reference/AccountKind.h"
#include "transactions/register/ColumnFilter.h"
#include "transactions/TransactionStatements.h"
#include "transactions/register/DateWindow.h"
#include "transactions/register/RegisterTail.h"
#include "transactions/register/TransactionsGroup.h"

#include <QSet>
#include <QSignalSpy>
#include <random>

namespace {

// Turns a list into a set, so the comparisons below ignore row order and count a repeated comment
// once.
QSet<QString> asSet(const QStringList& list)
{
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

// --- subtotal rows ----------------------------------------------------------------------------

class RegisterSubtotals : public RegisterTestBase
{
protected:
    void SetUp() override
    {
        RegisterTestBase::SetUp();
        // These dates span the turn of 2024 into 2025, so a week that straddles the year end and
        // the month end can be checked.
        spend({2024, 12, 23}, 10, groceries, "g1223");  // ISO week 52 of 2024
        spend({2024, 12, 30}, 20, groceries, "g1230");  // ISO week 1 of 2025 begins on this Monday
        earn({2024, 12, 31}, 100, salary, "s1231");
        spend({2025, 1, 1}, 50, rent, "r0101");          // rent is not in the subtotals
        spend({2025, 1, 2}, 5, groceries, "g0102");
        spend({2025, 1, 6}, 7, groceries, "g0106");      // week 2
        // Starts the window at the earliest date, so none of these rows falls outside it whatever
        // today is.
        filter.dateFrom = DateWindow::earliest();
    }

    // Budget category and spending of each subtotal row, in order.
    QList<QPair<int, double>> subtotals()
    {
        // Collects (TRCAT1, TRBALANCE) from each row whose TRTYPE is "Z", in register order;
        // transactions are skipped.
        QList<QPair<int, double>> out;
        for (int row = 0; row < reg()->rowCount(); ++row) {
            if (cell(row, "TRTYPE").toString() == "Z")
                out.append({cell(row, "TRCAT1").toInt(), cell(row, "TRBALANCE").toDouble()});
        }
        return out;
    }

    // Rows over three years in six budget categories (one left out of the subtotals, a tie in
    // the categories' order) and five amount columns; a few rows a day share their date.
    void generateRows(int count)
    {
        // Three more categories are added here, which makes six named categories, plus 0 for rows
        // with no category.
        const int fuel = addItem("C1", "Fuel", "2", 1);
        const int bonus = addItem("C1", "Bonus", "1", 1);
        const int gifts = addItem("C1", "Gifts", "2", 1);
        // Gives gifts the same TIORDER as groceries, so the subtotal order must still be settled
        // when two categories tie.
        exec("UPDATE TITLES SET TIORDER = (SELECT TIORDER FROM TITLES WHERE TITYPE = 'C1' AND TIID = :g) "
             "WHERE TITYPE = 'C1' AND TIID = :f", {{"g", groceries}, {"f", gifts}}); // a tie in the order
        const int categories[] = {groceries, salary, rent, fuel, bonus, gifts, 0};
        const char* columns[] = {"TRDACC01CREAA", "TRDACC02DEBAA", "TRCACC01DEBAA", "TRCACC01CREAA", "TRIACC01DEBAA"};
        // A fixed seed makes the generated rows the same on every run, so a failure can be
        // repeated.
        std::mt19937 random(20261217);
        for (int i = 0; i < count; ++i) {
            // The dates fall in the 1095 days from 1 January 2023.
            const QDate date = QDate(2023, 1, 1).addDays(static_cast<int>(random() % (3 * 365)));
            QVariantMap amounts;
            // The amount is a whole number of cents below 200.
            amounts.insert(columns[random() % 5], static_cast<double>(random() % 20000) / 100.0);
            // About one row in four gets a second amount; if it draws the same column, QVariantMap
            // replaces the first amount.
            if (random() % 4 == 0)
                amounts.insert(columns[random() % 5], static_cast<double>(random() % 5000) / 100.0);
            // The status is 1 or 2 at random, and the category is one of the seven entries, 0
            // included.
            add(Row{date, random() % 2 ? 2 : 1, categories[random() % 7], QStringLiteral("t%1").arg(i), amounts});
        }
    }

    // Every value of every row, as the register holds them now.
    QList<QVariantList> allCells() const
    {
        // Reads every field of every loaded row by position, so two reads of the register can be
        // compared cell for cell.
        QList<QVariantList> out;
        for (int row = 0; row < reg()->rowCount(); ++row) {
            QVariantList values;
            for (int column = 0; column < static_cast<int>(reg()->fields().size()); ++column)
                values << reg()->valueAt(row, column);
            out << values;
        }
        return out;
    }

    RegisterFilter filter;
};

TEST_F(RegisterSubtotals, WithoutSubtotalsTheRowsAreInDateOrder)
{
    // With no subtotal choice, only transactions are listed, sorted by date; the fixture inserts
    // them in the same order.
    EXPECT_EQ(build(filter), (QStringList{"g1223", "g1230", "s1231", "r0101", "g0102", "g0106"}));
}

TEST_F(RegisterSubtotals, WeeklySubtotalsFollowTheirWeekAcrossTheYearEndIncomeFirst)
{
    // Weekly trace: the week of 23 Dec holds only g1223, so it gives groceries 10. The week from
    // Monday 30 Dec gives salary -100 first, then groceries 20+5=25, and r0101 is left out. The
    // week from 6 Jan gives groceries 7.
    const QString W = TransactionsGroup::WeeklyLabel;
    EXPECT_EQ(build(filter, {true, false}),
              (QStringList{"g1223", W, "g1230", "s1231", "r0101", "g0102", W, W, "g0106", W}));
    const QList<QPair<int, double>> expected{{groceries, 10}, {salary, -100}, {groceries, 25}, {groceries, 7}};
    EXPECT_EQ(subtotals(), expected);

    // A subtotal row is not a transaction: key 0, type letter "Z", the category's class, the sums
    // of the amount columns, and it cannot be written.
    const int row = 7; // groceries of the week from 30 December
    EXPECT_EQ(cell(row, "TRID").toInt(), 0);
    EXPECT_EQ(cell(row, "TRST").toString(), "2");
    EXPECT_EQ(cell(row, "TRORDER").toInt(), 1000);
    EXPECT_DOUBLE_EQ(cell(row, "TRDACC01CREAA").toDouble(), 25);
    // 30 Dec + 3 days is Thursday 2 Jan 2025, so the week is numbered 1 of fiscal year 2025, not
    // 2024.
    EXPECT_EQ(cell(row, "TRFY").toInt(), 2025);
    EXPECT_EQ(cell(row, "TRWEEK").toInt(), 1);
    EXPECT_TRUE(reg()->field("TRDACC01CREAA").readOnly == false); // the transactions' amounts stay editable
    EXPECT_TRUE(reg()->field("TRBALANCE").readOnly);
}

TEST_F(RegisterSubtotals, MonthlySubtotalsFollowTheLastRowOfTheirMonth)
{
    // Monthly trace: December gives salary -100 and groceries 10+20=30 after s1231; January gives
    // groceries 5+7=12 after g0106; rent has no subtotal.
    const QString M = TransactionsGroup::MonthlyLabel;
    EXPECT_EQ(build(filter, {false, true}), (QStringList{"g1223", "g1230", "s1231", M, M, "r0101", "g0102", "g0106", M}));
    const QList<QPair<int, double>> expected{{salary, -100}, {groceries, 30}, {groceries, 12}};
    EXPECT_EQ(subtotals(), expected);
}

TEST_F(RegisterSubtotals, WithBothAWeekIsSplitWhereTheMonthEnds)
{
    // With both choices, the week from 30 Dec is split at 31 Dec. The December part gives salary
    // -100 and groceries 20 before the December month rows. The January part, 1 to 5 Jan, gives
    // groceries 5.
    const QString W = TransactionsGroup::WeeklyLabel, M = TransactionsGroup::MonthlyLabel;
    EXPECT_EQ(build(filter, {true, true}),
              (QStringList{"g1223", W, "g1230", "s1231", W, W, M, M, "r0101", "g0102", W, "g0106", W, M}));
    const QList<QPair<int, double>> expected{{groceries, 10}, {salary, -100}, {groceries, 20}, {salary, -100},
                                             {groceries, 30}, {groceries, 5},  {groceries, 7},  {groceries, 12}};
    EXPECT_EQ(subtotals(), expected);
}

TEST_F(RegisterSubtotals, SubtotalsSumOnlyTheRowsTheConditionsSelect)
{
    // Comment "g" matches g1223, g1230, g0102 and g0106 by containment, so the sums are 10, 20+5
    // and 7, and salary has no row.
    filter.filterActive = true;
    filter.columnFilters[FilterColumn::Comment] = "g";
    build(filter, {true, false});
    const QList<QPair<int, double>> expected{{groceries, 10}, {groceries, 25}, {groceries, 7}};
    EXPECT_EQ(subtotals(), expected);
}

// --- filters ----------------------------------------------------------------------------------

class RegisterFilters : public RegisterTestBase
{
protected:
    void SetUp() override
    {
        RegisterTestBase::SetUp();
        // Two rows share 5 March, and the places and comments hold quotes, percent signs and
        // underscores, to test quoting and pattern characters.
        earn({2024, 3, 5}, 1000, salary, "pay");
        spend({2024, 3, 5}, 50, groceries, "100% cotton", market);
        spend({2024, 3, 6}, 20, groceries, "1000 cotton", brien);
        // A row built directly so it can carry the holiday purpose.
        add(Row{{2024, 3, 7}, 2, rent, "a_b", {{"TRDACC01CREAA", 500.0}}, {}, holiday});
        spend({2024, 3, 8}, 5, 951, "axb");
        earn({2024, 3, 9}, 7, 950, "tip");
        filter.filterActive = true;
    }

    QSet<QString> shown(const QMap<FilterColumn, QString>& filters)
    {
        // Replaces every column filter with the given ones before each build, so cases in the loop
        // don't carry over.
        filter.columnFilters = filters;
        return asSet(build(filter));
    }

    RegisterFilter filter;
};

TEST_F(RegisterFilters, EachColumnFilterSelectsItsRowsWithTheValuesBound)
{
    struct Case
    {
        FilterColumn column;
        QString text;
        QStringList expected;
    };
    const QStringList everything{"pay", "100% cotton", "1000 cotton", "a_b", "axb", "tip"};
    // Plain text matches by containment ("Other" selects both Other categories). A leading "=" or
    // "<>" compares the whole value and ignores case ("=o'brien's"). A quoted comma list takes
    // whole names, with a doubled quote for a quote. Blank text adds no condition. A bare date
    // means equality.
    const Case cases[] = {
        {FilterColumn::Type, "Income", {"pay", "tip"}},
        {FilterColumn::Type, "=expense", {"100% cotton", "1000 cotton", "a_b", "axb"}},
        {FilterColumn::Type, "<>Income", {"100% cotton", "1000 cotton", "a_b", "axb"}},
        {FilterColumn::Budget, "Groceries", {"100% cotton", "1000 cotton"}},
        {FilterColumn::Budget, "=Other Income", {"tip"}},
        {FilterColumn::Budget, "'Other Income','Other Expenses'", {"axb", "tip"}},
        {FilterColumn::Budget, "Other", {"axb", "tip"}},
        {FilterColumn::Place, "Farmer's", {"100% cotton"}},
        {FilterColumn::Place, "=o'brien's", {"1000 cotton"}},
        {FilterColumn::Place, "'O''Brien''s'", {"1000 cotton"}},
        {FilterColumn::Place, "<>Farmer's Market", {"pay", "1000 cotton", "a_b", "axb", "tip"}},
        {FilterColumn::Purpose, "Holiday", {"a_b"}},
        {FilterColumn::Comment, "100%", {"100% cotton"}},
        {FilterColumn::Comment, "a_b", {"a_b"}},
        {FilterColumn::Comment, "'; DELETE FROM TRANSACTIONS; --", {}},
        {FilterColumn::Comment, "x' OR '1'='1", {}},
        {FilterColumn::Comment, "  ", everything},
        {FilterColumn::Date, "=2024-03-06", {"1000 cotton"}},
        {FilterColumn::Date, "2024-03-06", {"1000 cotton"}},
        {FilterColumn::Date, ">=2024-03-08", {"axb", "tip"}},
        {FilterColumn::Date, "<2024-03-06", {"pay", "100% cotton"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown({{c.column, c.text}}), asSet(c.expected)) << c.text.toStdString();
        // For texts holding a quote, the part from the first quote on must not appear in the
        // generated SQL, which shows the value was bound as a parameter.
        if (c.text.contains(QLatin1Char('\''))) {
            EXPECT_FALSE(reg()->selectSql().contains(c.text.mid(c.text.indexOf(QLatin1Char('\'')))))
                << "the value is in the statement: " << c.text.toStdString();
        }
    }
    // The table still holds its six rows after texts shaped like SQL statements were used as
    // filters.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 6); // no filter text ever ran as SQL
}

TEST_F(RegisterFilters, FiltersCombineAndStepAsideWhileTheFilterIsOff)
{
    // Conditions of different columns combine with AND: Expense and "cotton" leave two rows, and
    // place "O'" keeps only the O'Brien's one.
    EXPECT_EQ(shown({{FilterColumn::Type, "Expense"}, {FilterColumn::Comment, "cotton"}, {FilterColumn::Place, "O'"}}),
              asSet({"1000 cotton"}));
    filter.filterActive = false;
    EXPECT_EQ(asSet(build(filter)).size(), 6);
}

TEST_F(RegisterFilters, AnUnreadableDateIsRefusedWithItsText)
{
    filter.columnFilters[FilterColumn::Date] = "soon";
    try {
        // The query is built directly because the error is expected to leave the build.
        RegisterQuery(*module).build(filter, {});
        FAIL() << "no error";
    } catch (const ColumnFilterError& e) {
        EXPECT_EQ(e.text(), "soon is not a valid date.");
    }
}

TEST_F(RegisterFilters, DrillDownSelectsCategoryTypeAndEitherPeriodRange)
{
    const int old = spend({2023, 2, 1}, 3, groceries, "old groceries");
    spend({2023, 5, 1}, 4, groceries, "too late");
    (void)old;
    // Groceries expenses from 3 March 2024 give the two March rows; the old 2023 rows are outside
    // that range.
    filter.drillDown = DrillDown{true, groceries, "E", {2024, 3, 3}, {}};
    EXPECT_EQ(asSet(build(filter)), asSet({"100% cotton", "1000 cotton"}));
    // A second start of 2 Jan 2023 adds "old groceries" from 1 Feb 2023, but "too late" from 1 May
    // 2023 stays out.
    filter.drillDown.second = {2023, 1, 2};
    EXPECT_EQ(asSet(build(filter)), asSet({"100% cotton", "1000 cotton", "old groceries"}));
    // Category 0 with type "I" takes every income row, whatever its category.
    filter.drillDown = DrillDown{true, 0, "I", {2024, 3, 3}, {}};
    EXPECT_EQ(asSet(build(filter)), asSet({"pay", "tip"}));
}

TEST_F(RegisterFilters, NonZeroFilterTakesOnlyAccountColumnsOfTheSchema)
{
    // Among the fixture rows, only the two earn rows hold a non-zero amount under this prefix.
    filter.nonZeroPrefix = "TRDACC02";
    EXPECT_EQ(asSet(build(filter)), asSet({"pay", "tip"}));
    // Refused in turn: an account number past the range, an unknown kind letter, account zero,
    // extra SQL text, and lower case. Each raises ColumnFilterError instead of reaching the
    // statement.
    for (const char* bad : {"TRDACC31", "TRXACC01", "TRDACC00", "TRDACC01DEBAA > 0 OR 1=1 --", "trdacc01"}) {
        filter.nonZeroPrefix = QLatin1String(bad);
        EXPECT_THROW(RegisterQuery(*module).build(filter, {}), ColumnFilterError) << bad;
    }
}

TEST_F(RegisterFilters, EachFilterListTakesEveryConditionButItsOwn)
{
    // Each filter box's list applies every other active condition but not its own, so its choices
    // can still widen its own column.
    filter.columnFilters = {{FilterColumn::Type, "Expense"}, {FilterColumn::Place, "Farmer"}};
    build(filter);
    const auto names = [](Dataset* list, const char* field) {
        // The lists stay closed after a build and are opened only when read.
        EXPECT_FALSE(list->isActive()); // read when its filter box is used, not with every build
        list->open();
        QSet<QString> out;
        for (int row = 0; row < list->rowCount(); ++row)
            out << list->valueAt(row, list->fieldIndex(QLatin1String(field))).toString();
        return out;
    };
    // The place list ignores "Farmer", so both expense places remain; the comment list applies the
    // place filter and keeps only the Farmer's Market row.
    EXPECT_EQ(names(module->qCatFilter2(), "TIDSC30"), asSet({"Farmer's Market", "O'Brien's"})); // not by place
    EXPECT_EQ(names(module->qCatFilter1(), "TIDSC30"), asSet({"Groceries"}));
    EXPECT_EQ(names(module->qIncExpFilter(), "TIDSC30"), asSet({"Expense"}));            // not by type
    EXPECT_EQ(names(module->qRMKFilter(), "TRRMK"), asSet({"100% cotton"}));
}

// Generated rows over three years: every subtotal row holds the engine's own sums of the rows of
// its period and category, every (period, category) with a row has its subtotal row, and the rows
// stand in the order of their sort columns.
TEST_F(RegisterSubtotals, SubtotalRowsAgreeWithTheEnginesSumsOnGeneratedRows)
{
    generateRows(400);
    build(filter, {true, false});
    QStringList sums;
    for (const FieldDef& field : reg()->fields()) {
        const QString& column = field.name;
        // Sums every amount column plus the three kind totals, so each can be checked against the
        // engine.
        if (AccountKinds::isAmountColumn(column) || column == "TRDACCAA" || column == "TRCACCAA" || column == "TRIACCAA")
            sums << column;
    }
    QStringList sumText;
    for (const QString& column : sums)
        sumText << QStringLiteral("SUM(%1)").arg(column);
    // Only rows with TRST '1' are summed here, within one category and one inclusive date range.
    const QString periodSums = QStringLiteral("SELECT %1 FROM TRANSACTIONS WHERE TRST = '1' AND TRCAT1 = :c "
                                              "AND TRDATE >= :first AND TRDATE <= :last")
                                   .arg(sumText.join(", "));

    const SubtotalChoice choices[] = {{true, false}, {false, true}, {true, true}};
    for (const SubtotalChoice& choice : choices) {
        SCOPED_TRACE(QStringLiteral("weekly %1, monthly %2").arg(choice.weekly).arg(choice.monthly).toStdString());
        build(filter, choice);
        const QStringList keys{"TRSORTMONTH", "TRSORTWEEK", "TRSORTKIND", "TRST", "TRSORTCAT", "TRDATE", "TRORDER", "TRID"};
        const auto keyOf = [&](int row) {
            QVariantList key;
            for (const QString& k : keys)
                key << cell(row, k);
            return key;
        };
        // Compares sort keys field by field. A null sorts before any value, so a null-versus-value
        // difference settles the order before values are compared.
        const auto before = [](const QVariantList& a, const QVariantList& b) { // nulls first, as the engine sorts
            for (int i = 0; i < a.size(); ++i) {
                if (a[i].isNull() != b[i].isNull())
                    return a[i].isNull();
                if (a[i].isNull())
                    continue;
                const QPartialOrdering order = QVariant::compare(a[i], b[i]);
                if (order != QPartialOrdering::Equivalent)
                    return order == QPartialOrdering::Less;
            }
            return false;
        };
        QSet<QString> expectedGroups, seenGroups;
        const auto periodOf = [&](const QDate& date) {
            // Qt numbers Monday as 1, so Wednesday 1 Jan 2025 goes back 2 days to Monday 30 Dec
            // 2024.
            const QDate monday = date.addDays(1 - date.dayOfWeek());
            QDate first = choice.weekly ? monday : QDate(date.year(), date.month(), 1);
            QDate last = choice.weekly ? monday.addDays(6) : first.addMonths(1).addDays(-1);
            // With both choices, the week is cut to its month: 1 Jan 2025 gives 1 to 5 Jan, and 30
            // Dec gives 30 to 31 Dec.
            if (choice.weekly && choice.monthly) {
                first = std::max(first, QDate(date.year(), date.month(), 1));
                last = std::min(last, QDate(date.year(), date.month(), 1).addMonths(1).addDays(-1));
            }
            return std::make_pair(first, last);
        };
        for (int row = 0; row < reg()->rowCount(); ++row) {
            if (row > 0) {
                // Each row must not sort before the row above it, which checks the whole register
                // order on these keys.
                EXPECT_FALSE(before(keyOf(row), keyOf(row - 1))) << "row " << row;
            }
            const int category = cell(row, "TRCAT1").toInt();
            if (cell(row, "TRTYPE").toString() != "Z") {
                // Rent and uncategorised rows get no subtotal, so they add no expected group.
                if (category != rent && category != 0) {
                    const QDate date = cell(row, "TRDATE").toDate();
                    if (choice.weekly) {
                        const auto [first, last] = periodOf(date);
                        expectedGroups << QStringLiteral("W%1-%2").arg(first.toString(Qt::ISODate)).arg(category);
                    }
                    if (choice.monthly)
                        expectedGroups << QStringLiteral("M%1-%2").arg(date.toString("yyyy-MM")).arg(category);
                }
                continue;
            }
            // TRSORTKIND 1 marks a weekly subtotal row; any other value is treated as monthly.
            const bool weekly = cell(row, "TRSORTKIND").toInt() == 1;
            QDate first, last;
            if (weekly) {
                // The period: the week of TRSORTWEEK, cut to the month of TRSORTMONTH with both.
                first = cell(row, "TRSORTWEEK").toDate();
                last = first.addDays(6);
                if (choice.monthly) {
                    const QDate month = cell(row, "TRSORTMONTH").toDate();
                    first = std::max(first, month);
                    last = std::min(last, month.addMonths(1).addDays(-1));
                }
                seenGroups << QStringLiteral("W%1-%2").arg(first.toString(Qt::ISODate)).arg(category);
            } else {
                first = cell(row, "TRSORTMONTH").toDate();
                last = first.addMonths(1).addDays(-1);
                seenGroups << QStringLiteral("M%1-%2").arg(first.toString("yyyy-MM")).arg(category);
            }
            const QVariantList engine = rows(periodSums, {{"c", category}, {"first", first}, {"last", last}}).at(0);
            double debit = 0, credit = 0;
            for (int i = 0; i < sums.size(); ++i) {
                const QVariant shown = cell(row, sums[i]);
                const QVariant sum = engine[i];
                if (sums[i] == "TRDACCAA")
                    debit = sum.toDouble();
                if (sums[i] == "TRCACCAA")
                    credit = sum.toDouble();
                const bool amount = AccountKinds::isAmountColumn(sums[i]);
                // A null sum, or a zero in an account amount column, must show as an empty cell;
                // otherwise the shown value must match within 1e-6.
                if (sum.isNull() || (amount && sum.toDouble() == 0))
                    EXPECT_TRUE(shown.isNull()) << sums[i].toStdString() << " row " << row;
                else
                    EXPECT_NEAR(shown.toDouble(), sum.toDouble(), 1e-6) << sums[i].toStdString() << " row " << row;
            }
            // The balance is the negated sum of the debit and credit totals, so spending shows
            // positive and income negative, as in the fixtures above.
            EXPECT_NEAR(cell(row, "TRBALANCE").toDouble(), -(debit + credit), 1e-6) << "row " << row;
            // A week's year and period come from its Thursday, so a week from Monday 30 Dec 2024
            // counts as January 2025.
            const QDate thursday = weekly ? cell(row, "TRSORTWEEK").toDate().addDays(3) : first;
            EXPECT_EQ(cell(row, "TRFY").toInt(), thursday.year());
            EXPECT_EQ(cell(row, "TRPN").toInt(), thursday.month());
            EXPECT_EQ(cell(row, "TRWEEK").toInt(), weekly ? cell(row, "TRSORTWEEK").toDate().weekNumber() : 0);
        }
        // Equal sets show that each (period, category) with a counted transaction has exactly one
        // subtotal row, and no extra ones.
        EXPECT_EQ(seenGroups, expectedGroups);
        EXPECT_FALSE(expectedGroups.isEmpty());
    }
}

// The register opened on its last rows: what it holds at once is exactly the end of what a whole
// read gives (transactions and subtotal rows alike, so no period is cut short), and once the rest is
// in it holds exactly the whole read, still on the same row.
TEST_F(RegisterSubtotals, TheLastRowsReadFirstAreTheEndOfTheWholeRegister)
{
    generateRows(400);
    const SubtotalChoice choices[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const SubtotalChoice& choice : choices) {
        build(filter, choice);
        const QList<QVariantList> whole = allCells();
        int count = 0; // transactions
        for (const QVariantList& row : whole)
            count += row[reg()->fieldIndex("TRTYPE")].toString() == "Z" ? 0 : 1;
        // More than 400 rows are expected, which suggests the build itself adds to the 400
        // generated transactions.
        ASSERT_GT(count, 400);
        // The sizes test the edges: one row, a few, many, and one below, at and above the number
        // of transactions.
        for (const int firstRows : {1, 2, 17, 120, count - 1, count, count + 1}) {
            SCOPED_TRACE(QStringLiteral("weekly %1, monthly %2, first %3 rows")
                             .arg(choice.weekly)
                             .arg(choice.monthly)
                             .arg(firstRows)
                             .toStdString());
            // Rewrites the statement and sets a first read restricted to the tail, then reopens,
            // so only the last rows load at first.
            RegisterQuery(*module).rewrite(filter, choice);
            reg()->setTailFirst(TransactionStatements::RegisterLine::DateWindow, [&](Dataset& set) {
                return RegisterTail::condition(set, choice, firstRows);
            });
            reg()->close();
            reg()->open();
            const QList<QVariantList> first = allCells();
            // Asking for more rows than exist reads everything at once, and the result must equal
            // the whole read.
            if (firstRows > count) { // fewer rows than asked for: read at once
                EXPECT_TRUE(reg()->allRowsFetched());
                EXPECT_EQ(first, whole);
                continue;
            }
            EXPECT_FALSE(reg()->allRowsFetched());
            int transactions = 0;
            for (const QVariantList& row : first)
                transactions += row[reg()->fieldIndex("TRTYPE")].toString() == "Z" ? 0 : 1;
            // At least the requested number of transactions must load, plus any subtotal rows
            // needed to finish their periods.
            EXPECT_GE(transactions, firstRows);
            ASSERT_LE(first.size(), whole.size());
            // The first read must be exactly the end of the whole read, which shows no subtotal
            // row there was cut short.
            EXPECT_EQ(first, whole.mid(whole.size() - first.size()));

            reg()->last();
            const QVariant lastId = reg()->value("TRID");
            // The spy is set before waiting, so the signal for the rest of the rows is caught; the
            // wait fails after ten seconds.
            QSignalSpy arrived(reg(), &RecordSet::allRowsArrived);
            ASSERT_TRUE(arrived.wait(10000));
            EXPECT_TRUE(reg()->allRowsFetched());
            EXPECT_EQ(allCells(), whole);
            // After the rest arrives, the cursor still sits on the same row, now at the last index
            // of the full register.
            EXPECT_EQ(reg()->currentRow(), whole.size() - 1);
            EXPECT_EQ(reg()->value("TRID"), lastId);
        }
    }
}

// Coming back to the register: a remembered row among the last rows is taken at once when it can
// be nowhere else (a transaction, a weekly subtotal row), else the rest is read first and the
// first match of the whole register wins, as before.
TEST_F(RegisterSubtotals, TheRememberedRowIsFoundAmongTheLastRowsOnlyWhenItIsOneOfAKind)
{
    generateRows(400);
    struct Case
    {
        const char* what;
        SubtotalChoice choice;
        bool subtotalRow;
        bool waitsForTheRest;
    };
    const Case cases[] = {{"a transaction", {true, false}, false, false},
                          {"a weekly subtotal row", {true, false}, true, false},
                          {"a weekly subtotal row beside monthly ones", {true, true}, true, true},
                          {"nothing remembered", {false, false}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(filter, c.choice); // every row: the one to remember, and where a whole read puts it
        int target = -1;
        // Searches from the end for the last row of the wanted kind, where a subtotal row counts
        // only if it is weekly (TRWEEK not 0).
        for (int row = reg()->rowCount() - 1; row >= 0 && target < 0; --row) {
            const bool subtotal = cell(row, "TRTYPE").toString() == "Z";
            if (subtotal == c.subtotalRow && (!subtotal || cell(row, "TRWEEK").toInt() != 0))
                target = row;
        }
        ASSERT_GE(target, 0);
        RememberedRow& remembered = module->postingRules().state().registerRow;
        // Clears the remembered row first, so fields from the previous case can't carry over.
        remembered = RememberedRow{};
        if (std::string(c.what) != "nothing remembered") {
            remembered.type = cell(target, "TRTYPE").toString();
            remembered.trid = cell(target, "TRID").toInt();
            remembered.date = cell(target, "TRDATE").toDate();
            remembered.order = cell(target, "TRORDER").toInt();
            remembered.fiscalYear = cell(target, "TRFY").toInt();
            remembered.week = cell(target, "TRWEEK").toInt();
            remembered.period = cell(target, "TRPN").toInt();
            remembered.category1 = cell(target, "TRCAT1").toInt();
        } else {
            // With nothing remembered, the register is expected to land on its last row.
            target = reg()->rowCount() - 1;
        }
        const QVariantList expected = allCells().at(target);
        // Where the whole read's locate lands (the first match): the row itself for a one of a kind.
        RegisterQuery(*module).build(filter, c.choice);
        // A transaction, or a weekly subtotal row alone, is found in the tail without reading the
        // rest. A weekly row beside monthly ones makes the build read every row first.
        EXPECT_EQ(reg()->allRowsFetched(), c.waitsForTheRest);
        const QVariantList landed = allCells().at(reg()->currentRow());
        // Reading the remaining rows must not move the cursor off the row it landed on.
        reg()->fetchAllRows();
        EXPECT_EQ(allCells().at(reg()->currentRow()), landed);
        if (!c.waitsForTheRest) {
            EXPECT_EQ(landed, expected);
        }
    }
}

// --- date window ------------------------------------------------------------------------------

TEST(RegisterDateWindow, ChoicesCountBackFromToday)
{
    const QDate today(2024, 5, 31);
    // Counting back from 31 May 2024: 1, 3 and 6 months, 1, 2, 3 and 5 years, start of year, start
    // of month, then All. Three months lands on 29 Feb, the last day of that leap-year month.
    const QDate expected[] = {{2024, 4, 30}, {2024, 2, 29}, {2023, 11, 30}, {2023, 5, 31}, {2022, 5, 31},
                              {2021, 5, 31}, {2019, 5, 31}, {2024, 1, 1},   {2024, 5, 1},  DateWindow::earliest()};
    ASSERT_EQ(DateWindow::choices().size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(DateWindow::from(i, today), expected[i]) << DateWindow::choices()[i].toStdString();
    EXPECT_EQ(DateWindow::choices()[DateWindow::AllIndex], "All");
    // The upper bound lies 50 years after today.
    EXPECT_EQ(DateWindow::thru(today), QDate(2074, 5, 31));
}

TEST_F(RegisterTestBase, AllShowsEveryActualRowAndAShortWindowOnlyTheRecentOnes)
{
    const QDate today = QDate::currentDate();
    spend({1899, 6, 1}, 1, groceries, "ancient");
    spend(today.addDays(-10), 1, groceries, "recent");
    spend(today.addYears(2), 1, groceries, "planned");
    // A row built with "0" in its last field; it is expected in neither result.
    add(Row{today, 2, groceries, "forecast", {{"TRDACC01CREAA", 1.0}}, {}, {}, "0"});
    RegisterFilter filter;
    filter.dateFrom = DateWindow::from(DateWindow::AllIndex, today);
    // All reaches back to 1899 and keeps the row dated two years ahead.
    EXPECT_EQ(asSet(build(filter)), asSet({"ancient", "recent", "planned"}));
    filter.dateFrom = DateWindow::from(0, today);
    EXPECT_EQ(asSet(build(filter)), asSet({"recent", "planned"}));
    // The build stores the start of the window in the posting rules state.
    EXPECT_EQ(module->postingRules().state().RegisterDateFrom, filter.dateFrom);
}

// --- reading ----------------------------------------------------------------------------------

TEST_F(RegisterTestBase, MovingThroughTheRegisterNeverReadsTheDatabaseAgain)
{
    for (int day = 1; day <= 20; ++day)
        spend({2024, 1, day}, day, groceries, QStringLiteral("row %1").arg(day));
    build(RegisterFilter());
    ASSERT_EQ(reg()->rowCount(), 20);
    // Emptying the table after the build checks that moving the cursor uses the rows already
    // loaded.
    exec("DELETE FROM TRANSACTIONS");
    reg()->first();
    for (int i = 0; i < 19; ++i)
        reg()->next();
    // Row index 5 is the sixth row, whose comment is "row 6".
    reg()->moveTo(5);
    EXPECT_EQ(reg()->rowCount(), 20);
    EXPECT_EQ(reg()->value("TRRMK").toString(), "row 6");
}

TEST_F(RegisterTestBase, ABuildReturnsToTheRememberedRow)
{
    for (int day = 1; day <= 5; ++day)
        spend({2024, 1, day}, day, groceries, QStringLiteral("row %1").arg(day));
    build(RegisterFilter());
    // Index 2 is "row 3". 1 Jan 2024 is a Monday, so all five rows share one week and the subtotal
    // row comes after them.
    reg()->moveTo(2); // the scroll handling remembers the row
    build(RegisterFilter(), {true, false});
    EXPECT_EQ(reg()->value("TRRMK").toString(), "row 3");
}

// --- the amount columns read ----------------------------------------------------------------------

// The register reads the amounts of the accounts shown; an edit or a new row written through it
// never touches the amounts of the other accounts, whatever the choice of columns.
TEST_F(RegisterTestBase, EditsWriteOnlyTheAmountsTheRegisterRead)
{
    const QString cashOut = "TRDACC01CREAA", bankIn = "TRDACC02DEBAA", cardOut = "TRCACC01CREAA",
                  brokerIn = "TRIACC01DEBAA";
    // Each of four accounts holds its own stored amount, so an untouched column can be told from a
    // written one.
    const QVariantMap stored{{cashOut, 10.0}, {bankIn, 20.0}, {cardOut, 30.0}, {brokerIn, 40.0}};
    const struct
    {
        const char* name;
        QStringList read;
    } cases[] = {
        {"no account", {}},
        {"the cash account", {"TRDACC01DEBAA", cashOut}},
        {"cash and card, given out of order", {cardOut, "TRCACC01DEBAA", cashOut, "TRDACC01DEBAA"}},
        {"card and broker", {"TRCACC01DEBAA", cardOut, brokerIn, "TRIACC01CREAA"}},
        {"every account", AccountKinds::allAmountColumns()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM TRANSACTIONS");
        const int id = add(Row{{2024, 3, 5}, 2, groceries, "kept", stored});
        const QStringList all = AccountKinds::allAmountColumns();
        const QString select = "SELECT TRRMK, " + all.join(", ") + " FROM TRANSACTIONS WHERE TRID ";
        const QVariantList before = rows(select + "= :id", {{"id", id}}).at(0);
        RegisterQuery(*module).build(RegisterFilter(), {}, c.read);
        QStringList expected;
        // The expected list keeps the order of allAmountColumns and drops any column not read.
        for (const QString& column : AccountKinds::allAmountColumns()) {
            if (c.read.contains(column))
                expected << column;
        }
        ASSERT_EQ(RegisterQuery::amountColumnsRead(*reg()), expected);
        ASSERT_EQ(reg()->rowCount(), 1);

        // An edit: the comment and every amount read.
        reg()->edit();
        reg()->setValue("TRRMK", "edited");
        // Each amount that was read goes up by one; unread columns are never set.
        for (const QString& column : expected)
            reg()->setValue(column, reg()->value(column).toDouble() + 1);
        // Writing through the register is expected to read the rows again, which the check after
        // the second post confirms.
        module->post(*reg());
        // A new row with an amount in every column read.
        reg()->append();
        reg()->setValue("TRRMK", "new");
        for (const QString& column : expected)
            reg()->setValue(column, 7.0);
        module->post(*reg());
        EXPECT_EQ(RegisterQuery::amountColumnsRead(*reg()), expected) << "after the rows were read again";

        const QVariantList edited = rows(select + "= :id", {{"id", id}}).at(0);
        // The appended row is the only row other than the kept one.
        const QVariantList added = rows(select + "<> :id", {{"id", id}}).at(0);
        ASSERT_EQ(edited.value(0).toString(), "edited");
        ASSERT_EQ(added.value(0).toString(), "new");
        for (int i = 0; i < all.size(); ++i) {
            const QString& column = all[i];
            const bool read = expected.contains(column);
            // Read columns must have grown by one, and unread ones must be unchanged. The new row
            // must hold 7 in read columns and null elsewhere.
            if (read)
                EXPECT_EQ(edited.value(i + 1).toDouble(), before.value(i + 1).toDouble() + 1) << qPrintable(column);
            else
                EXPECT_EQ(edited.value(i + 1), before.value(i + 1)) << qPrintable(column) << " was not read";
            if (read)
                EXPECT_EQ(added.value(i + 1).toDouble(), 7.0) << qPrintable(column);
            else
                EXPECT_TRUE(added.value(i + 1).isNull()) << qPrintable(column) << " of the new row";
        }
    }
}
