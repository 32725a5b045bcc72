/*
 * Tests StatementMapper, which turns the reader's split lines into dates, amounts in cents,
 * merchant text and a list of problems for each line, and tests how ColumnRoles assigns columns
 * from a mapping or from header names. Column roles are 1-based column numbers, so roles.date = 1
 * names the first field. Each test reads its text or file with StatementReader first, then maps
 * the resulting Statement. The checks cover the sign rules for one or two amount columns, lines
 * that cannot be read, and the merchant-text fallback.
 */
#include "ImportTestData.h"
#include "QtPrinters.h"
#include "transactions/import/StatementMapper.h"
#include "transactions/import/StatementReader.h"

#include <gtest/gtest.h>

namespace {

// Reads with a comma delimiter, headers on and no flip, so the first line of each test text is a
// header and is never mapped.
std::vector<ParsedLine> mapText(const QByteArray& text, const ColumnRoles& roles, StatementMapper::Options options = {},
                                StatementReader::Options reading = {QLatin1Char(','), true, false})
{
    return StatementMapper::map(StatementReader::read(text, reading), roles, options);
}

// Matches the three columns of the "D,A,M" texts below.
ColumnRoles dateAmountMerchant()
{
    ColumnRoles roles;
    roles.date = 1;
    roles.amount1 = 2;
    roles.multi1 = 3;
    return roles;
}

TEST(StatementMapper, TabSeparatedWithTwoAmountColumnsAndFlip)
{
    // Debit and credit columns: the first amount column's positive value is money in unless
    // reversed; the second is read when the first is empty, on the other side.
    ColumnRoles roles;
    roles.date = 1;
    roles.comment = 2;
    roles.amount1 = 4; // "Credit Amount"
    roles.amount2 = 3; // "Debit Amount"
    StatementMapper::Options options;
    // Key 6 reads dates written like 2024-03-04, the form this file uses.
    options.dateFormatKey = 6;
    // The third reading option flips the order, so the file's last line comes out first; BOOKS is
    // that line.
    const Statement statement =
        StatementReader::readFile(importData("tab-two-amounts.tsv"), {QLatin1Char('\t'), true, true});
    const auto lines = StatementMapper::map(statement, roles, options);
    ASSERT_EQ(lines.size(), 3u);
    // flipped: BOOKS first
    EXPECT_EQ(lines[0].comment, "BOOKS");
    EXPECT_EQ(lines[0].date, QDate(2024, 3, 3));
    EXPECT_EQ(lines[0].cents, -1230);
    EXPECT_EQ(lines[1].comment, "SALARY");
    EXPECT_EQ(lines[1].cents, 250000);
    EXPECT_EQ(lines[2].comment, "RENT");
    EXPECT_EQ(lines[2].cents, -95000);
    // Checks that no line had a problem, so the empty cells of the unused amount column were not
    // flagged.
    for (const ParsedLine& line : lines)
        EXPECT_TRUE(line.problems.isEmpty()) << line.problems.join(";").toStdString();
}

TEST(StatementMapper, ReverseAmountSwapsTheSidesOfBothColumns)
{
    ColumnRoles roles;
    roles.date = 1;
    roles.amount1 = 2;
    roles.amount2 = 3;
    StatementMapper::Options options;
    options.reverseAmount = true;
    // First line: A1 is 10.00, which would be +1000, but reversing makes it -1000. Second line: A1
    // is 0, so A2's 4.00 is taken; it would be -400, and reversing makes it +400.
    const auto lines = mapText("D,A1,A2\n03/04/2024,10.00,\n03/04/2024,0,4.00\n", roles, options);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].cents, -1000);
    EXPECT_EQ(lines[1].cents, 400);
}

TEST(StatementMapper, AZeroFirstAmountTakesTheSecondColumnOnTheMinusSide)
{
    ColumnRoles roles;
    roles.date = 1;
    roles.amount1 = 2;
    roles.amount2 = 3;
    // A first amount of 0.00 counts as empty, so 12.50 from A2 is taken on the minus side, giving
    // -1250.
    const auto lines = mapText("D,A1,A2\n03/04/2024,0.00,12.50\n", roles);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].cents, -1250);
}

TEST(StatementMapper, UnreadableDateOrAmountIsFlaggedNeverTodayOrZero)
{
    const auto lines = mapText("D,A,M\n03/04/2024,abc,X\nyesterday,1.00,Y\n03/05/2024,,Z\n", dateAmountMerchant());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].cents.has_value());
    // readable() is false as soon as the amount is missing, even though the date parsed.
    EXPECT_FALSE(lines[0].readable());
    EXPECT_TRUE(lines[0].problems.join(" ").contains("amount \"abc\""));
    EXPECT_FALSE(lines[1].date.has_value());
    EXPECT_TRUE(lines[1].problems.join(" ").contains("date \"yesterday\""));
    // An empty amount is zero (the threshold decides), not a problem.
    EXPECT_EQ(lines[2].cents, 0);
    EXPECT_TRUE(lines[2].readable());
}

TEST(StatementMapper, WithoutADateColumnEveryLineIsFlagged)
{
    ColumnRoles roles;
    roles.amount1 = 2;
    // Only the amount is mapped, so roles.date keeps its unmapped default.
    const auto lines = mapText("D,A\n03/04/2024,1.00\n", roles);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].readable());
    // The exact list shows that the missing mapping is reported once and no other problem is added
    // for the line.
    EXPECT_EQ(lines[0].problems, QStringList{"no column is mapped to Date"});
}

TEST(StatementMapper, MultiColumnTextFallsToTheNextPriorityWhenItReducesToNothing)
{
    ColumnRoles roles = dateAmountMerchant();
    // Column 4 "#### 4321" reduces to empty text, so column 3 is used next and gives "CAFE NERO".
    roles.multi1 = 4; // card number column
    roles.multi2 = 3;
    const auto lines = mapText("D,A,M,Card\n03/04/2024,-4.50,CAFE NERO #12,#### 4321\n", roles);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].smartSource, "CAFE NERO");
}

TEST(ColumnRoles, MappingRowsBeyondTheFilesColumnsAreIgnoredAndAmountsGoInColumnOrder)
{
    // The file has 4 columns, so the Date at column 5 is dropped and Date goes to column 2. The
    // two Amounts are taken in column order, so amount1 is 1 and amount2 is 3.
    const ColumnRoles roles = ColumnRoles::fromMapping({{5, ColumnRoles::Date}, {3, ColumnRoles::Amount}, {1, ColumnRoles::Amount},
                                                        {2, ColumnRoles::Date}, {4, ColumnRoles::Multi1}},
                                                       4);
    EXPECT_EQ(roles.date, 2);
    EXPECT_EQ(roles.amount1, 1);
    EXPECT_EQ(roles.amount2, 3);
    EXPECT_EQ(roles.multi1, 4);
}

TEST(ColumnRoles, HeaderRecognitionIsCaseSensitive)
{
    // "amount" does not match because of its lower case, so "Amount" at column 3 becomes amount1.
    // The first date header wins and "Transaction Date" stays without the date role.
    const ColumnRoles roles =
        ColumnRoles::recognise({"Posting Date", "amount", "Amount", "Merchant", "Category", "Transaction Date"});
    EXPECT_EQ(roles.date, 1);
    EXPECT_EQ(roles.amount1, 3);
    EXPECT_EQ(roles.amount2, 0);
    EXPECT_EQ(roles.multi1, 4);
    EXPECT_EQ(roles.budget, 5);
    // Column 2 and column 6 hold none of the roles checked above, and both get the same code.
    EXPECT_EQ(roles.codes(6), (std::vector<int>{2, 9, 1, 3, 6, 9}));
}

} // namespace
