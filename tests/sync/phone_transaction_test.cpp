/*
 * Each case feeds one phone record to PhoneTransaction::post with a fixed account table and a
 * round code. It checks which amount column or columns are chosen, which side each falls on, and
 * the rounded amount. Cases that expect no posting instead check that a reason is given. A last
 * test covers a record without a readable date or amount.
 */
#include "NamedCase.h"
#include "QtPrinters.h"
#include "sync/PhoneTransaction.h"

#include <gtest/gtest.h>

namespace {

const PhoneTransaction::Accounts kAccounts = {
    {3, {u'1', 3}}, {7, {u'2', 1}}, {9, {u'3', 30}}, {11, {u'1', 31}}, {12, {u'4', 1}},
};

struct PostingCase : NamedCase
{
    const char* type;
    double amount;
    const char* account;
    const char* destination;
    // 4 keeps cents, 1 whole units, 2 multiples of five, as the cases expect: 2.675→2.67, 2.5→2,
    // 13→15.
    int roundCode;
    // "" when the record is skipped
    const char* first;
    const char* second;
    // The expected amount on each leg; a transfer posts the same amount on both.
    double posted;
};

class PhoneTransactionTest : public ::testing::TestWithParam<PostingCase>
{
};

TEST_P(PhoneTransactionTest, ChoosesColumnsSidesAndRounding)
{
    const PostingCase& c = GetParam();
    SyncRecords::Transaction record;
    record.type = QString::fromLatin1(c.type);
    record.date = QDate(2026, 1, 31);
    record.amount = c.amount;
    record.amountValid = true;
    record.account = QString::fromLatin1(c.account);
    record.category1 = QString::fromLatin1(c.destination);
    QString reason;
    const auto posting = PhoneTransaction::post(record, kAccounts, c.roundCode, &reason);
    // An empty first column marks a case where the record is expected to be skipped.
    if (QByteArray(c.first).isEmpty()) {
        EXPECT_FALSE(posting.has_value());
        EXPECT_FALSE(reason.isEmpty());
        return;
    }
    ASSERT_TRUE(posting.has_value()) << reason.toStdString();
    EXPECT_EQ(posting->first.column, QString::fromLatin1(c.first));
    EXPECT_DOUBLE_EQ(posting->first.amount, c.posted);
    if (QByteArray(c.second).isEmpty()) {
        EXPECT_FALSE(posting->second.has_value());
    } else {
        ASSERT_TRUE(posting->second.has_value());
        EXPECT_EQ(posting->second->column, QString::fromLatin1(c.second));
        EXPECT_DOUBLE_EQ(posting->second->amount, c.posted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, PhoneTransactionTest,
    ::testing::Values(
        PostingCase{{"IncomeRaises"}, "INCOME", 50, "3", "", 4, "TRDACC03DEBAA", "", 50},
        PostingCase{{"NegativeIncomeStillRaises"}, "INCOME", -50, "3", "", 4, "TRDACC03DEBAA", "", 50},
        PostingCase{{"ExpenseLowers"}, "EXPENSE", 12.5, "3", "", 4, "TRDACC03CREAA", "", 12.5},
        PostingCase{{"NegativeExpenseLowers"}, "EXPENSE", -12.5, "3", "", 4, "TRDACC03CREAA", "", 12.5},
        PostingCase{{"ReimbursableOnACard"}, "REXPENSE", 8, "7", "", 4, "TRCACC01CREAA", "", 8},
        PostingCase{{"ReimbursedIncome"}, "RINCOME", 8, "9", "", 4, "TRIACC30DEBAA", "", 8},
        PostingCase{{"TransferBankToCard"}, "TRANSFER", 100, "3", "7", 4, "TRDACC03CREAA", "TRCACC01DEBAA", 100},
        PostingCase{{"NegativeTransferSameDirection"}, "TRANSFER", -100, "3", "7", 4, "TRDACC03CREAA", "TRCACC01DEBAA", 100},
        PostingCase{{"HalfCentToEven"}, "EXPENSE", 2.675, "3", "", 4, "TRDACC03CREAA", "", 2.67},
        PostingCase{{"WholeUnitsHalfToEven"}, "EXPENSE", 2.5, "3", "", 1, "TRDACC03CREAA", "", 2},
        PostingCase{{"MultiplesOfFive"}, "EXPENSE", 13, "3", "", 2, "TRDACC03CREAA", "", 15},
        PostingCase{{"RoundsToZero"}, "EXPENSE", 0.004, "3", "", 4, "", "", 0},
        PostingCase{{"UnknownAccount"}, "EXPENSE", 5, "4", "", 4, "", "", 0},
        PostingCase{{"AccountNotANumber"}, "EXPENSE", 5, "3; DROP TABLE", "", 4, "", "", 0},
        PostingCase{{"SlotOutsideTheColumns"}, "EXPENSE", 5, "11", "", 4, "", "", 0},
        PostingCase{{"KindWithoutColumns"}, "EXPENSE", 5, "12", "", 4, "", "", 0},
        PostingCase{{"TransferToUnknown"}, "TRANSFER", 5, "3", "99", 4, "", "", 0},
        PostingCase{{"TransferToItself"}, "TRANSFER", 5, "3", "3", 4, "", "", 0},
        PostingCase{{"UnknownType"}, "income", 5, "3", "", 4, "", "", 0}),
    CaseName());

TEST(PhoneTransaction, ARecordWithoutDateOrAmountIsSkipped)
{
    SyncRecords::Transaction record;
    record.type = QStringLiteral("INCOME");
    record.account = QStringLiteral("3");
    record.amount = 5;
    record.amountValid = true;
    QString reason;
    EXPECT_FALSE(PhoneTransaction::post(record, kAccounts, 4, &reason).has_value());
    EXPECT_EQ(reason, QStringLiteral("no readable date"));
    // The date is now readable, so only the invalid amount can cause the skip.
    record.date = QDate(2026, 2, 1);
    record.amountValid = false;
    EXPECT_FALSE(PhoneTransaction::post(record, kAccounts, 4, &reason).has_value());
    EXPECT_EQ(reason, QStringLiteral("no readable amount"));
}

} // namespace
