/*
 * Tests how ImportProposer turns parsed statement lines into proposals. The amount threshold and
 * the older-than date hide lines, and orders continue from those already stored on each date.
 * Lines are matched against a register snapshot as duplicates. Type and categories come from the
 * amount's side, learned rules and the statement's own columns. Amounts are in cents, and each
 * proposal is checked at the index of its line.
 */
#include "QtPrinters.h"
#include "transactions/import/ImportProposer.h"

#include <gtest/gtest.h>

namespace {

ParsedLine line(int id, QDate date, qint64 cents, const QString& source = {})
{
    ParsedLine l;
    l.id = id;
    l.fileLine = id + 1;
    l.date = date;
    // Signed cents: -350 is 3.50 going out, and a positive value is money coming in.
    l.cents = cents;
    l.smartSource = source;
    return l;
}

const QDate d4(2024, 3, 4);

TEST(ImportProposer, ThresholdHidesBelowAndProposesAtAndAbove)
{
    // With empty options the cut-off falls at 250 cents on the absolute amount: -249 and 249 are
    // hidden, while -250 and 251 are proposed.
    const std::vector<ParsedLine> lines{line(1, d4, -249), line(2, d4, -250), line(3, d4, 251), line(4, d4, 249)};
    const auto proposals = ImportProposer::propose(lines, {}, {}, {});
    ASSERT_EQ(proposals.size(), 4u);
    EXPECT_EQ(proposals[0].reason, ImportProposal::Reason::BelowThreshold);
    EXPECT_FALSE(proposals[0].ticked);
    EXPECT_EQ(proposals[1].reason, ImportProposal::Reason::None);
    EXPECT_TRUE(proposals[1].ticked);
    EXPECT_EQ(proposals[2].reason, ImportProposal::Reason::None);
    EXPECT_EQ(proposals[3].reason, ImportProposal::Reason::BelowThreshold);
}

TEST(ImportProposer, OlderThanHidesEarlierDatesButNotTheDateItself)
{
    ImportProposer::Options options;
    options.olderThan = d4;
    // Only dates strictly before olderThan are hidden; the date itself stays proposed.
    const auto proposals = ImportProposer::propose({line(1, d4.addDays(-1), -500), line(2, d4, -500)}, {}, {}, options);
    EXPECT_EQ(proposals[0].reason, ImportProposal::Reason::OlderThan);
    EXPECT_EQ(proposals[1].reason, ImportProposal::Reason::None);
}

TEST(ImportProposer, OrdersFollowTheRowsStoredOnTheDateInStatementOrder)
{
    RegisterSnapshot snapshot;
    snapshot.maxOrder[d4] = 3;
    // The same date again after another date continues the count: orders stay distinct.
    const auto proposals = ImportProposer::propose(
        {line(1, d4, -500), line(2, d4, -600), line(3, d4.addDays(1), -700), line(4, d4, -800)}, snapshot, {}, {});
    // Three rows are stored on d4, so the d4 lines take 4 and 5, and after a line on the next day,
    // 6. The next day has nothing stored and starts at 1.
    EXPECT_EQ(proposals[0].order, 4);
    EXPECT_EQ(proposals[1].order, 5);
    EXPECT_EQ(proposals[2].order, 1);
    EXPECT_EQ(proposals[3].order, 6);
}

TEST(ImportProposer, RegisterMatchingCountsAMultisetWithinTheDateWindow)
{
    RegisterSnapshot snapshot;
    // Each row is a key, a date and signed cents.
    snapshot.rows = {{101, d4, -350}, {102, d4.addDays(10), -900}, {103, d4.addDays(2), 1200}};
    // Two equal coffees against one stored coffee: one stays proposed. The same amount on the
    // other side is not a match, nor one outside the window.
    const auto proposals = ImportProposer::propose(
        {line(1, d4, -350), line(2, d4, -350), line(3, d4, -900), line(4, d4, -1200), line(5, d4.addDays(5), 1200)},
        snapshot, {}, {});
    // The first coffee takes row 101, so the second finds it already used and stays proposed.
    EXPECT_EQ(proposals[0].reason, ImportProposal::Reason::Duplicate);
    EXPECT_EQ(proposals[0].matchedTransaction, 101);
    EXPECT_EQ(proposals[1].reason, ImportProposal::Reason::None);
    // Row 102 lies ten days after this line, outside the window.
    EXPECT_EQ(proposals[2].reason, ImportProposal::Reason::None);
    // -1200 does not match the stored +1200, because it is on the other side.
    EXPECT_EQ(proposals[3].reason, ImportProposal::Reason::None);
    // Three days before row 103 still counts as a match, so the window is at least three days and
    // under ten.
    EXPECT_EQ(proposals[4].reason, ImportProposal::Reason::Duplicate);
    EXPECT_EQ(proposals[4].matchedTransaction, 103);
}

TEST(ImportProposer, TypeBySideThenLearnedRuleThenStatementColumn)
{
    RegisterSnapshot snapshot;
    // Two Groceries titles with class codes '2' and '1'; the expense line picks the one with '2',
    // key 40.
    snapshot.addCategory("C1", "Groceries", 40, "2");
    snapshot.addCategory("C1", "Groceries", 41, "1");
    snapshot.addCategory("C2", "Market", 60, "X");
    QHash<QString, SmartRule> rules;
    rules.insert("SHOP", SmartRule{2, 55, 61, 0, {}});
    rules.insert("EMPLOYER", SmartRule{4, 0, 0, 0, {}});

    ParsedLine shop = line(1, d4, -1000, "SHOP");
    shop.budget = "groceries";  // the statement's column wins over the rule, matched within class 2
    ParsedLine plainIncome = line(2, d4, 2000);
    ParsedLine transfer = line(3, d4, 5000, "EMPLOYER");
    ParsedLine unknown = line(4, d4, -1000);
    unknown.budget = "Holidays";
    unknown.place = "market";
    const auto p = ImportProposer::propose({shop, plainIncome, transfer, unknown}, snapshot, rules, {});
    EXPECT_EQ(p[0].type, 2);
    EXPECT_TRUE(p[0].ruleApplied);
    // The SHOP rule's 55 loses to the statement's budget column; its 61 is kept as category2.
    EXPECT_EQ(p[0].category1, 40);
    EXPECT_EQ(p[0].category2, 61);
    EXPECT_EQ(p[1].type, 1);
    EXPECT_FALSE(p[1].ruleApplied);
    EXPECT_EQ(p[2].type, 4);
    EXPECT_EQ(p[2].category1, 990); // a transfer's category
    EXPECT_EQ(p[3].category1, 0);
    // An unknown budget name is kept as a new category name, with no key, while "market" finds the
    // existing Market title regardless of case.
    EXPECT_EQ(p[3].newCategory1, "Holidays");
    EXPECT_EQ(p[3].category2, 60);
    EXPECT_TRUE(p[3].newCategory2.isEmpty());
}

TEST(ImportProposer, FlaggedLinesAreUntickedAndTheBalanceCountsTickedProposalsOnly)
{
    ParsedLine broken = line(2, d4, 0);
    // Clearing the amount, rather than setting zero, marks it as unreadable, together with the
    // problem text.
    broken.cents.reset();
    broken.problems << "the amount \"x\" cannot be read";
    const auto p = ImportProposer::propose({line(1, d4, -1000), broken, line(3, d4, 300)}, {}, {}, {});
    EXPECT_EQ(p[1].reason, ImportProposal::Reason::Flagged);
    EXPECT_FALSE(p[1].importable());
    EXPECT_TRUE(p[1].reasonText().contains("cannot be read"));
    // The balance adds only ticked proposals: the flagged line adds nothing, and 300 is above the
    // threshold, so 10000 - 1000 + 300 = 9300.
    EXPECT_EQ(ImportProposer::balanceWith(10000, p), 10000 - 1000 + 300);
}

} // namespace
