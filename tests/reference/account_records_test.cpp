/*
 * Tests how the account lists keep each account in a numbered slot within its kind, and that
 * transaction amounts follow their accounts when slots are appended, inserted, moved, dragged or
 * deleted. The tests also cover the cap of thirty accounts per kind, and opening balances with
 * their rounding notice and running balances. A final test covers how account group names are cut
 * to the column width. Each test builds accounts and transactions through the module fixture's
 * helpers, snapshots per-account sums keyed by account ID, acts through the module's datasets or
 * AccountRecords, and then compares slot order, sums and stored rows.
 */
#include "NamedCase.h"
#include "reference/AccountGroups.h"
#include "reference/AccountRecords.h"
#include "reference/NameCut.h"
#include "tests/transactions/ModuleFixture.h"
#include "transactions/PostingRules.h"

#include <QSignalSpy>
#include <functional>

namespace {

// Field holding an account's slot within its kind; tests locate rows by it and read back the
// stored slot through it.
const QString ACORDERINGRID = QStringLiteral("ACORDERINGRID");

class AccountRecordsTest : public ModuleFixture
{
protected:
    Dataset* debit() const { return module->qAccountsDebit(); }

    // The post is what stores the row; setting the name first matters, since
    // AnUntouchedNewRowIsNeverStored shows a new row posted with nothing typed is dropped.
    void append(Dataset* list, const QString& name)
    {
        list->append();
        list->setValue("ACNAME", name);
        list->post();
    }

    // Reads names in the dataset's row order, which can differ from stored slot order; the tests
    // compare both to check that the list is re-read after a change.
    QStringList listNames(Dataset* list)
    {
        QStringList names;
        for (int row = 0; row < list->rowCount(); ++row)
            names << list->valueAt(row, list->fieldIndex("ACNAME")).toString();
        return names;
    }
};

} // namespace

// Expects appended accounts to take slots 1, 2 and 3, defaulting to today's balance date and USD.
// Inserting at slot 2 should push Bank to 3 and Savings to 4.
TEST_F(AccountRecordsTest, AppendedAccountsTakeSlotOneAndNPlusOneAndAnInsertedOneTheSlotItStandsBefore)
{
    debit()->open();
    append(debit(), "Cash");
    EXPECT_EQ(debit()->value(ACORDERINGRID).toInt(), 1);
    EXPECT_EQ(debit()->value("ACBALANCEDATE").toDate(), QDate::currentDate());
    EXPECT_EQ(debit()->value("ACCURR").toString(), "USD");
    append(debit(), "Bank");
    append(debit(), "Savings");
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:Cash", "2:Bank", "3:Savings"}));

    // Money on slots 2 and 3 in every kind of row must follow its account when slot 2 is taken.
    addTransaction("1", QDate(2024, 3, 1), 4, {{"TRDACC02CREAA", 20.0}, {"TRDACC03DEBAA", 20.0}});
    addTransaction("0", QDate(2024, 4, 1), 2, {{"TRDACC03CREAA", 7.0}});
    addTransaction("D", QDate(2024, 4, 1), 2, {{"TRDACC02CREAA", 9.0}});
    // Sums are keyed by account ID, not slot, so after the insert they must match even though
    // Bank's and Savings' amounts now sit in slot 3 and 4 columns.
    const auto before = sumsByAccount("1");

    // Placing the cursor on slot 2 makes the insert put the new account before Bank.
    ASSERT_TRUE(debit()->locate({ACORDERINGRID}, {2}));
    debit()->insert();
    debit()->setValue("ACNAME", "Wallet");
    debit()->post();

    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:Cash", "2:Wallet", "3:Bank", "4:Savings"}));
    EXPECT_EQ(listNames(debit()), (QStringList{"Cash", "Wallet", "Bank", "Savings"}));
    EXPECT_EQ(debit()->value("ACNAME").toString(), "Wallet"); // the cursor stays on the new account
    const auto after = sumsByAccount("1");
    // Iterates the old accounts only, so the new Wallet, which has no money, is not looked up in
    // before.
    for (const auto& [acid, sums] : before)
        EXPECT_EQ(after.at(acid), sums) << "account " << acid;
}

// Only Card is stored beforehand, so rowCount 1 and a table count of 1 prove neither empty row was
// kept, and no message or notice was raised.
TEST_F(AccountRecordsTest, AnUntouchedNewRowIsNeverStored)
{
    addAccount("2", "Card");
    Dataset* credit = module->qAccountsCredit();
    credit->open();
    // The first pass inserts before the cursor, the second appends at the end.
    for (bool atEnd : {false, true}) {
        atEnd ? credit->append() : credit->insert();
        EXPECT_TRUE(ProcessState::instance().EditInProgress);
        credit->post();
        EXPECT_EQ(credit->state(), RecordSet::State::Browse);
        EXPECT_EQ(credit->rowCount(), 1);
        EXPECT_FALSE(ProcessState::instance().EditInProgress);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ACCOUNTS").toInt(), 1);
    EXPECT_TRUE(handlerMessages.isEmpty());
    EXPECT_TRUE(informations.isEmpty());
}

// Thirty accounts fill every slot of kind 3, so the thirty-first post is expected to fail.
TEST_F(AccountRecordsTest, TheThirtyFirstAccountIsRefusedWithItsMessageAndNothingIsStored)
{
    for (int i = 1; i <= 30; ++i)
        addAccount("3", QStringLiteral("Fund %1").arg(i));
    Dataset* investments = module->qAccountsInvestment();
    investments->open();
    investments->append();
    investments->setValue("ACNAME", "One too many");
    // The post throws SilentAbort after reporting AccountLimit, leaving the dataset in Insert
    // state.
    EXPECT_THROW(investments->post(), SilentAbort);

    EXPECT_EQ(handlerMessages, QStringList{DatabaseErrorPolicy::AccountLimit});
    EXPECT_EQ(investments->state(), RecordSet::State::Insert); // the typed row is still there to correct
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ACCOUNTS WHERE ACTYPE = '3'").toInt(), 30);
    // A highest slot of 30 shows the refused row took no slot, even briefly.
    EXPECT_EQ(scalar("SELECT MAX(ACORDERINGRID) FROM ACCOUNTS WHERE ACTYPE = '3'").toInt(), 30);
    investments->cancel();
    EXPECT_EQ(investments->rowCount(), 30);
}

// Cash is already first and Savings already last, so both moves are expected to return 0 with no
// re-read and no change signal.
TEST_F(AccountRecordsTest, MovingTheFirstAccountUpOrTheLastDownChangesNothingAndReadsNothing)
{
    const int cash = addAccount("1", "Cash");
    addAccount("1", "Bank");
    const int savings = addAccount("1", "Savings");
    debit()->open();
    // Each reset signal is one re-read of the debit list.
    QSignalSpy rereads(debit(), &RecordSet::reset);
    QSignalSpy changed(&module->accounts(), &AccountRecords::accountsChanged);

    debit()->first();
    EXPECT_EQ(module->accounts().moveAccount(AccountKind::Debit, true), 0);
    EXPECT_EQ(debit()->value("ACID").toInt(), cash);
    debit()->last();
    EXPECT_EQ(module->accounts().moveAccount(AccountKind::Debit, false), 0);
    EXPECT_EQ(debit()->value("ACID").toInt(), savings);
    EXPECT_EQ(rereads.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:Cash", "2:Bank", "3:Savings"}));

    // A real move re-reads the list and keeps the cursor on the moved account.
    EXPECT_EQ(module->accounts().moveAccount(AccountKind::Debit, true), 2);
    // The cursor was left on Savings by last(); the move from slot 3 up returns its new slot, 2.
    EXPECT_EQ(debit()->value("ACID").toInt(), savings);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:Cash", "2:Savings", "3:Bank"}));
}

namespace {

// One slot-change case: run acts on the module, and the two lists give the expected slot:name
// order of each kind afterwards.
struct SlotMove : NamedCase
{
    std::function<void(Tdm&)> run;
    QStringList debitOrder; // slot:name afterwards
    QStringList creditOrder;
};

// A failed ASSERT here returns only from this helper; gtest still records the fatal failure for
// the test.
void locateSlot(Dataset* list, int slot)
{
    list->open();
    ASSERT_TRUE(list->locate({ACORDERINGRID}, {slot}));
}

class SlotMoveTest : public AccountRecordsTest, public ::testing::WithParamInterface<SlotMove>
{
};

} // namespace

// The third addAccount argument is an opening balance, so A and C carry money before any
// transaction.
TEST_P(SlotMoveTest, EveryAmountStaysOnItsAccount)
{
    addAccount("1", "A", 10);
    addAccount("1", "B");
    addAccount("1", "C", 5);
    addAccount("1", "D");
    addAccount("2", "V");
    addAccount("2", "W");
    // Distinct amounts on every slot, in actual, forecast and scheduled rows, transfers included.
    addTransaction("1", QDate(2024, 1, 2), 4, {{"TRDACC01CREAA", 100.0}, {"TRDACC02DEBAA", 100.0}});
    addTransaction("1", QDate(2024, 1, 3), 2, {{"TRDACC03CREAA", 3.5}, {"TRCACC02CREAA", 12.0}});
    addTransaction("1", QDate(2024, 1, 4), 1, {{"TRDACC04DEBAA", 44.0}});
    addTransaction("1", QDate(2024, 1, 5), 4, {{"TRDACC04CREAA", 8.0}, {"TRCACC01DEBAA", 8.0}});
    addTransaction("0", QDate(2024, 2, 1), 2, {{"TRDACC02CREAA", 21.0}, {"TRCACC01CREAA", 2.0}});
    addTransaction("D", QDate(2024, 2, 1), 2, {{"TRDACC01CREAA", 31.0}, {"TRDACC03DEBAA", 33.0}});
    addTransaction("A", QDate(2024, 2, 1), 1, {{"TRDACC04DEBAA", 41.0}, {"TRCACC02DEBAA", 42.0}});
    const auto debitBefore = sumsByAccount("1");
    const auto creditBefore = sumsByAccount("2");
    // Balances per account ID from the view, compared one by one after the move.
    const auto balancesBefore = rows("SELECT ACID, TRBAL FROM V_BALANCE_BY_ACCOUNT ORDER BY ACID");

    // Runs the case's action on the module set up above.
    GetParam().run(*module);

    EXPECT_EQ(namesInSlotOrder("1"), GetParam().debitOrder);
    EXPECT_EQ(namesInSlotOrder("2"), GetParam().creditOrder);
    // Every account keeps its money; an account added by the move has none.
    for (const auto& [kind, before] : {std::pair{QString("1"), debitBefore}, std::pair{QString("2"), creditBefore}}) {
        const auto after = sumsByAccount(kind);
        for (const auto& [acid, sums] : after)
            EXPECT_EQ(sums, before.count(acid) ? before.at(acid) : std::vector<double>(6, 0.0)) << "account " << acid;
    }
    for (const QVariantList& row : balancesBefore)
        EXPECT_EQ(scalar("SELECT TRBAL FROM V_BALANCE_BY_ACCOUNT WHERE ACID = :id", {{"id", row.value(0)}}), row.value(1));
    // Nothing was left behind in the slots past the last accounts.
    const int debitCount = GetParam().debitOrder.size();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE COALESCE(%1, 0) <> 0 OR COALESCE(%2, 0) <> 0 "
                                    "OR COALESCE(TRCACC03DEBAA, 0) <> 0 OR COALESCE(TRCACC03CREAA, 0) <> 0")
                         .arg(AccountKinds::debitColumn(AccountKind::Debit, debitCount + 1),
                              AccountKinds::creditColumn(AccountKind::Debit, debitCount + 1)))
                  .toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, SlotMoveTest,
    ::testing::Values(
        SlotMove{"UpFromSlotThree",
                 [](Tdm& m) {
                     // C sits in slot 3; moving it up swaps it with B and returns 2.
                     locateSlot(m.qAccountsDebit(), 3);
                     EXPECT_EQ(m.accounts().moveAccount(AccountKind::Debit, true), 2);
                 },
                 {"1:A", "2:C", "3:B", "4:D"}, {"1:V", "2:W"}},
        SlotMove{"DownFromSlotOne",
                 [](Tdm& m) {
                     // A moves down from slot 1, swapping with B, and the call returns its new
                     // slot, 2.
                     locateSlot(m.qAccountsDebit(), 1);
                     EXPECT_EQ(m.accounts().moveAccount(AccountKind::Debit, false), 2);
                 },
                 {"1:B", "2:A", "3:C", "4:D"}, {"1:V", "2:W"}},
        SlotMove{"CreditCardDown",
                 [](Tdm& m) {
                     // Only the credit list changes; the debit order stays A, B, C, D.
                     locateSlot(m.qAccountsCredit(), 1);
                     EXPECT_EQ(m.accounts().moveAccount(AccountKind::Credit, false), 2);
                 },
                 {"1:A", "2:B", "3:C", "4:D"}, {"1:W", "2:V"}},
        SlotMove{"DragFirstToLast", [](Tdm& m) { m.accounts().changeGridOrder(AccountKind::Debit, 1, 4); },
                 {"1:B", "2:C", "3:D", "4:A"}, {"1:V", "2:W"}},
        SlotMove{"DragLastToFirst", [](Tdm& m) { m.accounts().changeGridOrder(AccountKind::Debit, 4, 1); },
                 {"1:D", "2:A", "3:B", "4:C"}, {"1:V", "2:W"}},
        SlotMove{"DragPastTheEnd", [](Tdm& m) { m.accounts().changeGridOrder(AccountKind::Debit, 2, 30); },
                 {"1:A", "2:C", "3:D", "4:B"}, {"1:V", "2:W"}},
        SlotMove{"InsertBeforeSlotTwo",
                 [](Tdm& m) {
                     locateSlot(m.qAccountsDebit(), 2);
                     m.qAccountsDebit()->insert();
                     m.qAccountsDebit()->setValue("ACNAME", "N");
                     // Posts through the module rather than the dataset directly.
                     m.post(*m.qAccountsDebit());
                 },
                 {"1:A", "2:N", "3:B", "4:C", "5:D"}, {"1:V", "2:W"}}),
    CaseName());

// Bank's sums must survive the deletion of Cash, and the list, slot order and running balances
// must be updated.
TEST_F(AccountRecordsTest, DeletingAnAccountKeepsTheOtherSideOfATransferAndRecalculates)
{
    const int cash = addAccount("1", "Cash");
    // Bank opens at 50. After the transfer's 100 and its own 5, its balance is 50 + 100 - 5 = 145,
    // which is checked below.
    const int bank = addAccount("1", "Bank", 50);
    const int transfer = addTransaction("1", QDate(2024, 5, 1), 4, {{"TRDACC01CREAA", 100.0}, {"TRDACC02DEBAA", 100.0}});
    const int cashOnly = addTransaction("1", QDate(2024, 5, 2), 2, {{"TRDACC01CREAA", 10.0}});
    const int bankOnly = addTransaction("1", QDate(2024, 5, 3), 2, {{"TRDACC02CREAA", 5.0}});
    const int forecastCash = addTransaction("0", QDate(2024, 6, 1), 2, {{"TRDACC01CREAA", 7.0}});
    const int scheduledBoth = addTransaction("D", QDate(2024, 6, 1), 4, {{"TRDACC01CREAA", 8.0}, {"TRDACC02DEBAA", 8.0}});
    recalculateAll();
    // Snapshot by account ID, since Bank will move from slot 2 to slot 1.
    const auto bankBefore = sumsByAccount("1").at(bank);
    QSignalSpy changed(&module->accounts(), &AccountRecords::accountsChanged);

    debit()->open();
    ASSERT_TRUE(debit()->locate({"ACID"}, {cash}));
    // Deleting Cash should drop transactions that touch Cash only, keep the transfer and the
    // scheduled row that also touch Bank, and emit one change signal.
    debit()->remove();

    EXPECT_EQ(namesInSlotOrder("1"), QStringList{"1:Bank"});
    EXPECT_EQ(listNames(debit()), QStringList{"Bank"});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sumsByAccount("1").at(bank), bankBefore);
    EXPECT_EQ(rows("SELECT TRID FROM TRANSACTIONS WHERE TRST <> 'P' ORDER BY TRID"),
              (std::vector<QVariantList>{{transfer}, {bankOnly}, {scheduledBoth}}));
    // Bank now sits in slot 1, so the transfer's 100, once in TRDACC02DEBAA, is expected in
    // TRDACC01DEBAA.
    EXPECT_EQ(scalar("SELECT TRDACC01DEBAA FROM TRANSACTIONS WHERE TRID = :id", {{"id", transfer}}).toDouble(), 100.0);
    EXPECT_EQ(debit()->value("TRBAL").toDouble(), 145.0);
    EXPECT_FALSE(scalar("SELECT 1 FROM TRANSACTIONS WHERE TRID IN (:a, :b)", {{"a", cashOnly}, {"b", forecastCash}}).isValid());
    // The deletion asked for a recalculation, which ran (automatic recalculation is on).
    EXPECT_TRUE(ProcessState::instance().NetWorthStale);
    EXPECT_FALSE(ProcessState::instance().ActualRecalcPending);
    expectBalancesAreRunningSums();
}

// Cash gains 40 on 1 January and loses 15.5 on 2 January, 24.5 in actuals. The 1000 forecast is
// not part of it.
TEST_F(AccountRecordsTest, OpeningBalanceKeepsItsSignAndEveryBalanceFollowsIt)
{
    Settings::instance().roundAmounts = 0;
    ProcessState::instance().AutoRecalc = true;
    addAccount("1", "Cash");
    addAccount("1", "Idle");
    addTransaction("1", QDate(2024, 1, 1), 1, {{"TRDACC01DEBAA", 40.0}});
    addTransaction("1", QDate(2024, 1, 2), 2, {{"TRDACC01CREAA", 15.5}});
    addTransaction("0", QDate(2024, 2, 1), 2, {{"TRDACC01CREAA", 1000.0}}); // forecasts do not count
    recalculateAll();
    debit()->open();
    // These flag and query calls index accounts from 0, so index 0 is Cash and index 1 is Idle,
    // which has no money.
    EXPECT_EQ(module->accounts().nonZeroBalanceFlags(AccountKind::Debit)[0], true);
    EXPECT_EQ(module->accounts().hasNonZeroBalance(AccountKind::Debit, 1), false);

    // an overdrawn account opens below zero
    debit()->first();
    debit()->edit();
    debit()->setValue("ACBALANCE", -250.0);
    EXPECT_EQ(debit()->value("ACBALANCE").toDouble(), -250.0);
    debit()->post();

    EXPECT_EQ(scalar("SELECT ACBALANCE FROM ACCOUNTS WHERE ACNAME = 'Cash'").toDouble(), -250.0);
    // Opening -250 plus 24.5 gives -225.5; the negative sign must survive the post.
    EXPECT_EQ(debit()->value("TRBAL").toDouble(), -225.5);
    // balanceOf takes the slot number starting at 1, so slot 1 is Cash and slot 2 is Idle.
    EXPECT_EQ(module->accounts().balanceOf(AccountKind::Debit, 1), -225.5);
    EXPECT_EQ(module->accounts().balanceOf(AccountKind::Debit, 2), 0.0);
    EXPECT_TRUE(ProcessState::instance().NetWorthStale);
    EXPECT_TRUE(ProcessState::instance().StatementStale);
    EXPECT_FALSE(ProcessState::instance().EditInProgress);
    // The status text at index 3 must be empty once the post has finished.
    EXPECT_EQ(statusTexts[3], QString()); // "Recalculating Formulas" was shown during the post only
    // the register's running balances took the opening balance at once
    expectBalancesAreRunningSums();
    // With no opening date change yet, the balance applies from the start, so the 2 January row
    // shows -250 + 40 - 15.5 = -225.5.
    EXPECT_EQ(scalar("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRST = '1' AND TRDATE = '2024-01-02'").toDouble(), -225.5);

    // the opening date moves it within the register: from 2 January on
    debit()->edit();
    debit()->setValue("ACBALANCEDATE", QDate(2024, 1, 2));
    debit()->post();
    expectBalancesAreRunningSums();
    // The opening balance now starts on 2 January, so the 1 January row holds only its own 40,
    // while 2 January still ends at -225.5.
    EXPECT_EQ(scalar("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRST = '1' AND TRDATE = '2024-01-01'").toDouble(), 40.0);
    EXPECT_EQ(scalar("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRST = '1' AND TRDATE = '2024-01-02'").toDouble(), -225.5);
    EXPECT_FALSE(ProcessState::instance().ActualRecalcPending);
}

// In doubles, 0.1 + 0.2 - 0.3 is about 5.55e-17, not 0; the test expects exactly 0.0 both for
// Cash's sum and for Card's 0.3 opening less 0.1 and 0.2.
TEST_F(AccountRecordsTest, AnAccountWhoseMoneyAddsUpToNothingHasABalanceOfZero)
{
    addAccount("1", "Cash");
    addAccount("2", "Card", 0.3);
    addTransaction("1", QDate(2024, 1, 1), 1, {{"TRDACC01DEBAA", 0.1}, {"TRCACC01DEBAA", 0.1}});
    addTransaction("1", QDate(2024, 1, 2), 1, {{"TRDACC01DEBAA", 0.2}, {"TRCACC01DEBAA", 0.2}});
    addTransaction("1", QDate(2024, 1, 3), 2, {{"TRDACC01CREAA", 0.3}});
    for (Dataset* list : {debit(), module->qAccountsCredit()}) {
        list->open();
        list->first();
        EXPECT_EQ(list->value("TRBAL").toDouble(), 0.0) << list->name().toStdString();
    }
    // Index 0 here is the first account of the kind, matching the zero-based flags above.
    EXPECT_FALSE(module->accounts().hasNonZeroBalance(AccountKind::Debit, 0)) << "no drill-down into nothing";
    EXPECT_FALSE(module->accounts().hasNonZeroBalance(AccountKind::Credit, 0));
    EXPECT_EQ(module->accounts().balanceOf(AccountKind::Debit, 1), 0.0);
    EXPECT_EQ(module->accounts().balanceOf(AccountKind::Credit, 1), 0.0);
}

namespace {

// One rounding setting: code is the roundAmounts value, stored is the expected opening balance,
// and how is text the notice must contain.
struct RoundingCase : NamedCase
{
    int code;
    double stored;  // -123.45 typed as an opening balance
    const char* how;
};

class OpeningBalanceRounding : public AccountRecordsTest, public ::testing::WithParamInterface<RoundingCase>
{
};

} // namespace

TEST_P(OpeningBalanceRounding, SaysToWhatAmountsAreRoundedAndWhereThatIsChanged)
{
    const RoundingCase& c = GetParam();
    // firstRounding true lets the notice show; the first rounded post is expected to clear it.
    Settings::instance().roundAmounts = c.code;
    Settings::instance().firstRounding = true;
    addAccount("1", "Cash");
    debit()->open();
    debit()->first();
    debit()->edit();
    debit()->setValue("ACBALANCE", -123.45);
    // Rounding happens as the value is set: -123.45 becomes -123 for whole numbers, -125 for the
    // nearest 5 and -120 for the nearest 10.
    EXPECT_EQ(debit()->value("ACBALANCE").toDouble(), c.stored);
    debit()->post();
    ASSERT_EQ(informations.size(), 1);
    EXPECT_TRUE(informations.front().contains(QLatin1String(c.how))) << informations.front().toStdString();
    // The notice states the amount without its sign, so -c.stored turns -123.0 into "123".
    EXPECT_TRUE(informations.front().contains(QStringLiteral("123.45 is stored as %1").arg(-c.stored)))
        << informations.front().toStdString();
    EXPECT_TRUE(informations.front().contains(QLatin1String("\"Round Amounts:\"")));
    EXPECT_TRUE(informations.front().contains(QLatin1String("'File' -> 'Options' -> 'Transactions' tab")));
    EXPECT_FALSE(Settings::instance().firstRounding);
    // once only
    debit()->edit();
    debit()->setValue("ACBALANCE", 7.0);
    debit()->post();
    // firstRounding is now false, so the second rounded post adds no notice.
    EXPECT_EQ(informations.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Codes, OpeningBalanceRounding,
                         ::testing::Values(RoundingCase{"WholeNumbers", 1, -123.0, "Each amount is rounded to whole numbers"},
                                           RoundingCase{"Fives", 2, -125.0, "Each amount is rounded to the nearest 5"},
                                           RoundingCase{"Tens", 3, -120.0, "Each amount is rounded to the nearest 10"}),
                         CaseName());

// The group name is 32 characters long, so the stored TIDSC30 value and the column title keep only
// its first 30.
TEST_F(AccountRecordsTest, GroupNamesMarkTheColumnTitlesStaleAndAreCutToTheColumn)
{
    Dataset* groups = module->qAccountGroups();
    groups->open();
    groups->first();
    groups->edit();
    EXPECT_TRUE(ProcessState::instance().EditInProgress);
    const QString longName = QStringLiteral("Household accounts of the family");
    groups->setValue("TIDSC30", longName);
    groups->post();

    EXPECT_FALSE(ProcessState::instance().EditInProgress);
    // The notice names the column width 30, the typed name and the cut result.
    EXPECT_EQ(informations, QStringList{NameCut::notice(30, longName, longName.left(30))});
    EXPECT_TRUE(module->accountGroups().titlesStale());
    EXPECT_EQ(scalar("SELECT TIDSC30 FROM TITLES WHERE TITYPE = 'AG' AND TIORDER = 1").toString(), longName.left(30));
    const QStringList titles = module->accountGroups().columnTitles();
    // There are five group columns. The last still carries its default title, "Group 5", since
    // only the first was renamed.
    ASSERT_EQ(titles.size(), 5);
    EXPECT_EQ(titles.front(), QStringLiteral("Account Groups|") + longName.left(30));
    EXPECT_EQ(titles.back(), QStringLiteral("Account Groups|Group 5"));
}
