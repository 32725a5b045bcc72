/*
 * Checks how ScheduleAccountColumns::plan lays out a flat list of 90 column pairs (thirty slots
 * each for debit, credit and investment accounts, in that order) and which of them it marks as
 * shown. The first test covers titles, field names and the numbering of repeated blank accounts
 * within each kind. The second covers filtering by account group. The local helpers build accounts
 * and look up a pair by kind and one-based slot.
 */
#include "transactions/recurring/ScheduleAccountColumns.h"

#include <gtest/gtest.h>

namespace {

// The default {true} sets only the first of the five group flags; aggregate initialisation leaves
// the other four false.
ScheduleAccountColumns::Account account(const QString& name, std::array<bool, 5> groups = {true})
{
    return ScheduleAccountColumns::Account{name, groups};
}

const ScheduleAccountColumns::Pair& pairOf(const QList<ScheduleAccountColumns::Pair>& pairs, AccountKind kind, int slot)
{
    // Debit pairs sit at indices 0 to 29, credit at 30 to 59 and any other kind at 60 to 89; for
    // example, credit slot 1 is index 30 + 1 - 1 = 30.
    const int base = kind == AccountKind::Debit ? 0 : kind == AccountKind::Credit ? 30 : 60;
    return pairs.at(base + slot - 1);
}

} // namespace

TEST(ScheduleAccountColumns, EverySlotHasAPairTitledByItsAccountWithBlanksNumbered)
{
    ScheduleAccountColumns::AccountsByKind accounts;
    accounts[AccountKind::Debit] = {account("Bank"), account("<Blank>"), account("Cash"), account("<Blank>")};
    accounts[AccountKind::Credit] = {account("<Blank>")};
    // Groups are off here, so the group index 0 passed with them does not narrow what is shown.
    const auto pairs = ScheduleAccountColumns::plan(accounts, false, 0);
    ASSERT_EQ(pairs.size(), 90);
    EXPECT_EQ(pairOf(pairs, AccountKind::Debit, 1).debitTitle(), "Bank|+");
    EXPECT_EQ(pairOf(pairs, AccountKind::Debit, 1).creditTitle(), "Bank|-");
    EXPECT_EQ(pairOf(pairs, AccountKind::Debit, 2).name, "<Blank>1");
    EXPECT_EQ(pairOf(pairs, AccountKind::Debit, 4).name, "<Blank>2");
    EXPECT_EQ(pairOf(pairs, AccountKind::Credit, 1).name, "<Blank>1"); // counted within its kind
    // The slot number appears zero-padded to two digits in the field name, so slot 4 gives "04".
    EXPECT_EQ(pairOf(pairs, AccountKind::Debit, 4).debitField(), "TRDACC04DEBAA");
    EXPECT_EQ(pairOf(pairs, AccountKind::Investment, 30).creditField(), "TRIACC30CREAA");
    // Without account groups every account is shown, slots without an account never are.
    for (int slot = 1; slot <= 30; ++slot) {
        // Debit has four accounts, so only slots 1 to 4 are shown; credit has one, and investment
        // has none.
        EXPECT_EQ(pairOf(pairs, AccountKind::Debit, slot).shown, slot <= 4) << slot;
        EXPECT_EQ(pairOf(pairs, AccountKind::Credit, slot).shown, slot == 1) << slot;
        EXPECT_FALSE(pairOf(pairs, AccountKind::Investment, slot).shown) << slot;
    }
}

TEST(ScheduleAccountColumns, WithAccountGroupsOnlyTheSelectedGroupsAccountsAreShown)
{
    ScheduleAccountColumns::AccountsByKind accounts;
    accounts[AccountKind::Debit] = {account("Bank", {true, false, false, false, false}),
                                    account("Savings", {false, true, false, false, true})};
    accounts[AccountKind::Investment] = {account("Fund", {false, false, false, false, true})};
    const struct
    {
        int group;
        bool bank, savings, fund;
    } cases[] = {{0, true, false, false}, {1, false, true, false}, {4, false, true, true}, {2, false, false, false}};
    for (const auto& c : cases) {
        const auto pairs = ScheduleAccountColumns::plan(accounts, true, c.group);
        EXPECT_EQ(pairOf(pairs, AccountKind::Debit, 1).shown, c.bank) << "group " << c.group;
        EXPECT_EQ(pairOf(pairs, AccountKind::Debit, 2).shown, c.savings) << "group " << c.group;
        EXPECT_EQ(pairOf(pairs, AccountKind::Investment, 1).shown, c.fund) << "group " << c.group;
    }
}
