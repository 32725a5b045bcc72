/*
 * Runs the accounts and investment section frames in a real window and checks what a user can do
 * in them. This covers adding, editing, moving and deleting accounts, clicking a balance to open
 * the register, reading totals, following settings in the layout, moving focus between grids and
 * installing the sections into the main form. Tests create accounts and transactions through the
 * fixture, show a frame with showFrame, and drive it with its actions, keys and mouse events. They
 * then check slot order with namesInSlotOrder, amounts per account with sumsByAccount and stored
 * values with SQL. TearDown clears the drill-down handler and the sync hook, since tests install
 * lambdas there that capture their own locals.
 */
#include "SectionFixture.h"
#include "reference/AccountRecords.h"
#include "reference/sections/AccountDrillDown.h"
#include "reference/sections/AccountsSectionLists.h"
#include "reference/sections/ui/AccountsFrame.h"
#include "reference/sections/ui/AccountsGridPane.h"
#include "reference/sections/ui/AccountsSectionsInstall.h"
#include "reference/sections/ui/SectionGridModel.h"
#include "shell/NumberFormats.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/SectionCommands.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "transactions/register/RegisterRequest.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QLabel>
#include <QSplitter>

namespace {

const QString ACORDERINGRID = QStringLiteral("ACORDERINGRID");

class AccountsSectionTest : public SectionFixture
{
protected:
    void TearDown() override
    {
        RegisterDrillDown::handler() = nullptr;
        AccountsSectionLists::syncAccountsToTitlesHook() = nullptr;
        SectionFixture::TearDown();
    }

    // Puts the list's cursor on a row with nothing selected, and the focus in its grid.
    static void focusRow(AccountsGridPane* pane, int row)
    {
        // Focus goes to the grid first, so the frame takes this pane as the focused one; the
        // selection is cleared last, so actions fall on the current row alone.
        pane->grid()->setFocus();
        pane->list()->moveTo(row);
        pane->grid()->clearGridSelection();
    }

    // Types a value into a cell as the cell editor would hand it over.
    static bool type(AccountsGridPane* pane, const QString& field, const QVariant& value)
    {
        QAbstractItemModel* model = pane->grid()->model();
        // Writes at the current row and the field's column with EditRole; the returned bool is the
        // model's answer on whether it took the value.
        return model->setData(model->index(pane->list()->currentRow(), pane->columnOf(field)), value, Qt::EditRole);
    }

    static QPoint cellCenter(AccountsGridPane* pane, int row, const QString& field)
    {
        TallicorGrid* grid = pane->grid();
        // The rectangle is in viewport coordinates, the same ones the mouse events sent to the
        // viewport use.
        return grid->visualRect(grid->model()->index(row, pane->columnOf(field))).center();
    }

    static void moveAndClick(AccountsGridPane* pane, int row, const QString& field)
    {
        // The pointer comes over the cell (the offscreen platform has no pointer of its own to move),
        // then clicks it.
        QWidget* viewport = pane->grid()->viewport();
        const QPoint point = cellCenter(pane, row, field);
        // The move carries no buttons and a global point mapped from the viewport; the click then
        // follows at the same point.
        QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    }
};

} // namespace

TEST_F(AccountsSectionTest, AnAccountAddedBeforeAnotherTakesItsSlotAndNoAmountChangesAccount)
{
    addAccount("1", "Cash");
    addAccount("1", "Bank");
    addTransaction("1", QDate(2024, 3, 1), 4, {{"TRDACC01CREAA", 50.0}, {"TRDACC02DEBAA", 50.0}});
    addTransaction("1", QDate(2024, 3, 2), 2, {{"TRDACC02CREAA", 20.0}});
    addTransaction("0", QDate(2024, 4, 2), 2, {{"TRDACC02CREAA", 7.0}});
    addTransaction("D", QDate(2024, 4, 2), 2, {{"TRDACC01CREAA", 9.0}});
    // Sums are taken before the frame opens, so the test can show that inserting an account in the
    // middle leaves every existing account's amounts unchanged.
    const auto before = sumsByAccount("1");

    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    AccountsGridPane* debit = frame->debitPane();
    focusRow(debit, 1); // Bank
    ASSERT_EQ(frame->focusedPane(), debit);
    // With Bank (row 1) current, New inserts at row 1, so Wallet takes slot 2 and Bank moves to
    // slot 3, as the order check after storing shows.
    frame->aNewAccount()->trigger();
    ASSERT_EQ(debit->list()->state(), RecordSet::State::Insert);
    EXPECT_EQ(debit->list()->currentRow(), 1);
    EXPECT_TRUE(type(debit, "ACNAME", "Wallet"));
    EXPECT_TRUE(type(debit, "ACBALANCE", -250.0));
    EXPECT_DOUBLE_EQ(debit->list()->value("ACBALANCE").toDouble(), -250.0); // an overdrawn account stays overdrawn

    // Leaving the grid for another control stores the new account.
    frame->creditPane()->grid()->setFocus();
    EXPECT_EQ(debit->list()->state(), RecordSet::State::Browse);
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:Cash", "2:Wallet", "3:Bank"}));
    EXPECT_EQ(host.status[1], "Count: 0"); // the credit-card grid has the focus now
    const auto after = sumsByAccount("1");
    // An account missing from the earlier sums, here the new Wallet, must have six zero sums.
    for (const auto& [acid, sums] : after)
        EXPECT_EQ(sums, before.count(acid) ? before.at(acid) : std::vector<double>(6, 0.0)) << "account " << acid;
    EXPECT_DOUBLE_EQ(scalar("SELECT ACBALANCE FROM ACCOUNTS WHERE ACNAME = 'Wallet'").toDouble(), -250.0);
}

TEST_F(AccountsSectionTest, ClickingIntoAnEmptyListBeginsANewAccountButNotInAListWithAccounts)
{
    addAccount("1", "Cash");
    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    // A point near the top-left of the empty credit grid hits no row, and clicking it starts an
    // insert.
    const QPoint emptyArea(20, 20);
    QTest::mouseClick(frame->creditPane()->grid()->viewport(), Qt::LeftButton, {}, emptyArea);
    EXPECT_EQ(frame->creditPane()->list()->state(), RecordSet::State::Insert);

    // Nothing typed: leaving the section drops the row without a word.
    frame->debitPane()->list()->first();
    // Clicking a debit cell takes focus from the new credit row; the debit list stays in browse,
    // and after deactivating there is still one account and no error, so the empty row was
    // dropped.
    QTest::mouseClick(frame->debitPane()->grid()->viewport(), Qt::LeftButton, {},
                      cellCenter(frame->debitPane(), 0, "ACNAME"));
    EXPECT_EQ(frame->debitPane()->list()->state(), RecordSet::State::Browse);
    frame->deactivate();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ACCOUNTS").toInt(), 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(AccountsSectionTest, MovingAnAccountTakesItsAmountsAlongAndSelectsIt)
{
    addAccount("1", "A");
    addAccount("1", "B");
    addAccount("1", "C");
    addAccount("2", "Card");
    addTransaction("1", QDate(2024, 1, 2), 4, {{"TRDACC01CREAA", 100.0}, {"TRDACC02DEBAA", 100.0}});
    addTransaction("1", QDate(2024, 1, 3), 2, {{"TRDACC03CREAA", 3.5}, {"TRCACC01CREAA", 12.0}});
    addTransaction("D", QDate(2024, 2, 1), 1, {{"TRDACC02DEBAA", 41.0}});
    const auto before = sumsByAccount("1");

    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    AccountsGridPane* debit = frame->debitPane();

    // Without a grid in focus nothing moves.
    debit->list()->moveTo(1);
    elsewhere->setFocus();
    frame->aMoveUp()->trigger();
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:A", "2:B", "3:C"}));

    // With focus in the debit grid, Move Up swaps rows 1 and 0: B takes slot 1 and A slot 2, the
    // cursor follows B, and only row 0 is selected.
    focusRow(debit, 1);
    frame->aMoveUp()->trigger();
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:B", "2:A", "3:C"}));
    EXPECT_EQ(debit->list()->value("ACNAME").toString(), "B");
    EXPECT_EQ(debit->grid()->selectedRowNumbers(), QList<int>{0});

    // The first account cannot go further up; the last one moves down to nothing either.
    frame->aMoveUp()->trigger();
    debit->list()->last();
    frame->aMoveDown()->trigger();
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:B", "2:A", "3:C"}));

    // Row 1 now holds A; Move Down swaps it with C and leaves the credit card's slot alone. The
    // per-account sums, keyed by account, are identical, so amounts followed their accounts.
    focusRow(debit, 1);
    frame->aMoveDown()->trigger();
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:B", "2:C", "3:A"}));
    EXPECT_EQ(namesInSlotOrder("2"), (QStringList{"1:Card"}));
    EXPECT_EQ(sumsByAccount("1"), before);
}

TEST_F(AccountsSectionTest, DeletingAsksTheAccountsWarningAndKeepsTheOtherSideOfTransfers)
{
    Settings::instance().confirmDelete = false; // the accounts' warning is asked all the same
    const int a = addAccount("1", "A");
    addAccount("1", "B");
    const int c = addAccount("1", "C");
    addTransaction("1", QDate(2024, 1, 2), 2, {{"TRDACC02CREAA", 10.0}});
    const int transfer = addTransaction("1", QDate(2024, 1, 3), 4, {{"TRDACC02CREAA", 25.0}, {"TRDACC03DEBAA", 25.0}});
    addTransaction("1", QDate(2024, 1, 4), 2, {{"TRDACC03CREAA", 5.0}, {"TRDACC01DEBAA", 1.0}});
    addTransaction("D", QDate(2024, 2, 1), 2, {{"TRDACC02CREAA", 9.0}});
    const auto before = sumsByAccount("1");

    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    AccountsGridPane* debit = frame->debitPane();
    focusRow(debit, 1);
    {
        // The answer is No: the accounts' warning appears once even with confirmDelete off, and
        // all three accounts and all four transactions remain.
        MessageBoxAnswerer no(QMessageBox::No);
        frame->aDeleteAccount()->trigger();
        ASSERT_EQ(no.seen.size(), 1);
        EXPECT_EQ(no.seen[0].text, TextForDrawing(AccountsSectionFrame::DeleteWarning));
    }
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:A", "2:B", "3:C"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 4);
    {
        // With Yes, B is deleted and C moves to slot 2. Of the four transactions two are left, the
        // transfer and the A/C one; the two rows that only B had, the D one included, are gone.
        MessageBoxAnswerer yes(QMessageBox::Yes);
        frame->aDeleteAccount()->trigger();
        EXPECT_EQ(yes.seen.size(), 1);
    }
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:A", "2:C"}));
    EXPECT_EQ(debit->list()->rowCount(), 2);
    // The rows only B had are gone; the transfer keeps C's side, now in C's new slot.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 2);
    EXPECT_DOUBLE_EQ(scalar("SELECT TRDACC02DEBAA FROM TRANSACTIONS WHERE TRID = :t", {{"t", transfer}}).toDouble(), 25.0);
    // B's 25 credit and both old slot 3 columns must add up to 0, so nothing of B's side stayed
    // and nothing was left behind in slot 3.
    EXPECT_DOUBLE_EQ(
        scalar("SELECT COALESCE(TRDACC02CREAA, 0) + COALESCE(TRDACC03DEBAA, 0) + COALESCE(TRDACC03CREAA, 0) "
               "FROM TRANSACTIONS WHERE TRID = :t",
               {{"t", transfer}})
            .toDouble(),
        0.0);
    const auto after = sumsByAccount("1");
    // A's and C's sums, keyed by account, are unchanged even though C changed slot.
    EXPECT_EQ(after.at(a), before.at(a));
    EXPECT_EQ(after.at(c), before.at(c));
    EXPECT_FALSE(ProcessState::instance().ShiftSelectPending);
}

namespace {

// Records the default button of every message box shown while it lives.
class DefaultButtons : public QObject
{
public:
    // Installed on the application so the events of every object pass through it; the destructor
    // removes it, so recording ends when the scope closes.
    DefaultButtons() { qApp->installEventFilter(this); }
    ~DefaultButtons() override { qApp->removeEventFilter(this); }
    QList<QMessageBox::StandardButton> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // On a message box's Show event the standard button matching its default button is
        // recorded; the event is passed on, so the box still shows.
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && event->type() == QEvent::Show)
            seen << box->standardButton(box->defaultButton());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Everything selected (Ctrl+A) asks the accounts' warning, whose default is No (Enter alone keeps
// the accounts and their transactions); a selected column names no accounts and is refused.
TEST_F(AccountsSectionTest, TheDeleteWarningDefaultsToNoAndAColumnSelectionIsRefused)
{
    addAccount("1", "A");
    addAccount("1", "B");
    addTransaction("1", QDate(2024, 1, 2), 2, {{"TRDACC02CREAA", 10.0}});
    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    AccountsGridPane* debit = frame->debitPane();
    focusRow(debit, 0);
    // Ctrl+A in the grid selects everything, which the grid reports as an All selection.
    QTest::keyClick(debit->grid(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(debit->grid()->selectionKind(), TallicorGrid::SelectionKind::All);
    {
        MessageBoxAnswerer no(QMessageBox::No);
        // While the recorder answers No, this filter records which button the box had as its
        // default.
        DefaultButtons defaults;
        frame->aDeleteAccount()->trigger();
        ASSERT_EQ(no.seen.size(), 1);
        EXPECT_EQ(no.seen[0].text, TextForDrawing(AccountsSectionFrame::DeleteWarning));
        EXPECT_EQ(defaults.seen, QList<QMessageBox::StandardButton>{QMessageBox::No});
    }
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:A", "2:B"}));

    // A selected column names no accounts: Delete shows the SelectRowsToDelete warning, and even a
    // Yes answer deletes nothing.
    debit->grid()->selectColumns({debit->columnOf(QStringLiteral("ACNAME"))});
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        frame->aDeleteAccount()->trigger();
        ASSERT_EQ(yes.seen.size(), 1);
        EXPECT_EQ(yes.seen[0].text, TextForDrawing(QLatin1String(SectionCommandTexts::SelectRowsToDelete)));
        EXPECT_EQ(yes.seen[0].icon, QMessageBox::Warning);
    }
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:A", "2:B"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 1);

    // The accounts go in one database transaction: when the database refuses one, none goes.
    exec("CREATE EXCEPTION E_TEST_KEPT 'This account is kept.'");
    // The trigger refuses to delete B, so with both accounts selected the warning and then the
    // refusal box appear, and A, B, both list rows and the transaction all remain.
    exec("CREATE TRIGGER T_TEST_KEEP FOR ACCOUNTS BEFORE DELETE AS BEGIN "
         "IF (OLD.ACNAME = 'B') THEN EXCEPTION E_TEST_KEPT; END");
    debit->grid()->selectAll();
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        frame->aDeleteAccount()->trigger();
        EXPECT_EQ(yes.seen.size(), 2) << "the warning, then the refusal";
    }
    EXPECT_EQ(namesInSlotOrder("1"), (QStringList{"1:A", "2:B"}));
    EXPECT_EQ(debit->list()->rowCount(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 1);

    // Without the trigger, deleting everything removes both accounts and the one transaction, and
    // BulkOperation is off again afterwards.
    exec("DROP TRIGGER T_TEST_KEEP");
    debit->grid()->selectAll();
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        frame->aDeleteAccount()->trigger();
        EXPECT_EQ(yes.seen.size(), 1);
    }
    EXPECT_TRUE(namesInSlotOrder("1").isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
    EXPECT_FALSE(ProcessState::instance().BulkOperation);
}

TEST_F(AccountsSectionTest, DeletingWhileANewRowIsBeingInsertedOnlyCancelsIt)
{
    addAccount("2", "Card");
    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    AccountsGridPane* credit = frame->creditPane();
    focusRow(credit, 0);
    frame->aNewAccount()->trigger();
    ASSERT_EQ(credit->list()->state(), RecordSet::State::Insert);
    // A new credit row has a typed name, yet after one box and a Yes answer Delete only cancels
    // the insert: the list is back in browse and Card is still alone in slot 1.
    type(credit, "ACNAME", "Second card");
    MessageBoxAnswerer yes(QMessageBox::Yes);
    frame->aDeleteAccount()->trigger();
    EXPECT_EQ(yes.seen.size(), 1);
    EXPECT_EQ(credit->list()->state(), RecordSet::State::Browse);
    EXPECT_EQ(namesInSlotOrder("2"), QStringList{"1:Card"});
}

TEST_F(AccountsSectionTest, CtrlDeleteInTheInvestmentGridDeletesTheSelectedAccountsAfterTheWarning)
{
    addAccount("3", "Pension", 10);
    addAccount("3", "Broker", 20);
    addAccount("3", "Fund", 30);
    addTransaction("1", QDate(2024, 1, 2), 5, {{"TRIACC03DEBAA", 4.0}});
    TAccountsInvestmentFrame* frame = showFrame<TAccountsInvestmentFrame>();
    AccountsGridPane* investments = frame->investmentPane();
    focusRow(investments, 0);
    investments->grid()->selectRows({0, 1});
    MessageBoxAnswerer yes(QMessageBox::Yes);
    // Ctrl+Delete on rows 0 and 1 removes Pension and Broker after one warning; Fund moves to slot
    // 1 with its 4.0 now in TRIACC01DEBAA, so the total is its 30 plus 4, which is 34.
    QTest::keyClick(investments->grid(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(yes.seen.size(), 1);
    EXPECT_EQ(yes.seen[0].text, TextForDrawing(AccountsSectionFrame::DeleteWarning));
    EXPECT_EQ(namesInSlotOrder("3"), QStringList{"1:Fund"});
    EXPECT_DOUBLE_EQ(scalar("SELECT TRIACC01DEBAA FROM TRANSACTIONS").toDouble(), 4.0);
    EXPECT_EQ(investments->list()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(frame->grandTotal(), 34.0);
}

TEST_F(AccountsSectionTest, ANonZeroBalanceOpensTheRegisterOnThatAccountOverAllDates)
{
    for (int i = 1; i <= 7; ++i)
        addAccount("1", QStringLiteral("Account %1").arg(i));
    addAccount("2", "Card", 80);
    addTransaction("1", QDate(2001, 5, 1), 1, {{"TRDACC07DEBAA", 300.0}});
    QList<AccountDrillDownRequest> requests;
    RegisterDrillDown::handler() = [&](const AccountDrillDownRequest& r) { requests << r; };

    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    AccountsGridPane* debit = frame->debitPane();
    // A zero balance offers nothing.
    moveAndClick(debit, 5, "TRBAL");
    EXPECT_FALSE(AccountsSectionLists::balanceArmed());
    EXPECT_NE(debit->grid()->viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(requests.isEmpty());

    // Row 6 is Account 7, whose 300 gives it a balance: hovering shows the pointing hand and the
    // click sends one request for TRDACC07 with the flags that open the register on that account.
    moveAndClick(debit, 6, "TRBAL");
    EXPECT_EQ(debit->grid()->viewport()->cursor().shape(), Qt::PointingHandCursor);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].accountPrefix, "TRDACC07");
    EXPECT_TRUE(requests[0].accountDrillDown);
    EXPECT_TRUE(requests[0].filterActive);
    EXPECT_FALSE(requests[0].drillDownActive);
    EXPECT_FALSE(requests[0].keepDateThru);
    EXPECT_TRUE(requests[0].clearColumnFilters);

    // Other cells of an account with a balance lead nowhere.
    moveAndClick(debit, 6, "ACNAME");
    EXPECT_EQ(requests.size(), 1);

    // The card, in slot 1 of the credit grid, has a balance of its own, so clicking its balance
    // sends TRCACC01.
    moveAndClick(frame->creditPane(), 0, "TRBAL");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].accountPrefix, "TRCACC01");
}

TEST_F(AccountsSectionTest, TheTotalBalanceIsTheDebitTotalLessTheCreditCardDebt)
{
    addAccount("1", "Bank", 1500);
    addAccount("2", "Card", 400);
    addAccount("3", "Fund", 900);
    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    // 1500 in the bank less 400 of card debt gives 1100; the 900 fund is not part of this frame's
    // total.
    EXPECT_DOUBLE_EQ(frame->grandTotal(), 1100.0);
    EXPECT_EQ(frame->totalBox()->text(), NumberFormats::formatAmount(1100.0));
    const int balance = frame->creditPane()->columnOf("TRBAL");
    EXPECT_EQ(frame->creditPane()->grid()->footerText(balance), NumberFormats::formatAmount(400.0));
    EXPECT_EQ(frame->creditPane()->grid()->footerText(frame->creditPane()->columnOf("ACNAME")),
              "Total Credit Card Debt");
    EXPECT_EQ(frame->debitPane()->grid()->footerText(frame->debitPane()->columnOf("ACNAME")), "Total");

    // A new transaction on the bank shows after the list is read again.
    addTransaction("1", QDate(2024, 1, 2), 2, {{"TRDACC01CREAA", 200.0}});
    // The 200 credit lowers the bank to 1300 only once the list is read again, giving 1300 less
    // 400, which is 900.
    frame->debitPane()->list()->refresh();
    EXPECT_DOUBLE_EQ(frame->grandTotal(), 900.0);
    frame->deactivate();

    TAccountsInvestmentFrame* investments = showFrame<TAccountsInvestmentFrame>();
    // The investment frame's total is the fund's 900 alone.
    EXPECT_DOUBLE_EQ(investments->grandTotal(), 900.0);
}

TEST_F(AccountsSectionTest, ShowingBindsTheEditMenuAndLeavingStoresEditsAndClosesTheLists)
{
    addAccount("1", "Bank");
    int syncRuns = 0;
    // The hook counts its calls so the test can show that leaving the section runs the account
    // sync exactly once.
    AccountsSectionLists::syncAccountsToTitlesHook() = [&] { ++syncRuns; };
    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    EXPECT_TRUE(host.editMenuShown);
    // Slots 1 to 3 carry New, Edit and Delete, and slots 11 and 12 carry the moves without icons;
    // slots 4, 21 to 24 and 31 are bound with no command, and the View menu is set empty.
    EXPECT_EQ(host.editSlots[1].command, frame->aNewAccount());
    EXPECT_EQ(host.editSlots[2].command, frame->aEditAccount());
    EXPECT_EQ(host.editSlots[3].command, frame->aDeleteAccount());
    EXPECT_EQ(host.editSlots[11].command, frame->aMoveUp());
    EXPECT_EQ(host.editSlots[12].command, frame->aMoveDown());
    EXPECT_FALSE(host.editSlots[11].withIcon);
    EXPECT_FALSE(host.editSlots[12].withIcon);
    for (int slot : {4, 21, 22, 23, 24, 31})
        EXPECT_TRUE(host.editSlots.contains(slot) && !host.editSlots[slot].command) << "slot " << slot;
    EXPECT_TRUE(host.viewMenuSet && host.viewCommands.isEmpty());
    EXPECT_EQ(host.captions.last(), TAccountsFrame::FrameId);

    AccountsGridPane* debit = frame->debitPane();
    focusRow(debit, 0);
    frame->aEditAccount()->trigger();
    type(debit, "ACNAME", "Main bank");
    // Deactivating stores the edited name, closes both lists and the currency lookup, and runs the
    // sync hook.
    frame->deactivate();
    EXPECT_EQ(scalar("SELECT ACNAME FROM ACCOUNTS").toString(), "Main bank");
    EXPECT_FALSE(debit->list()->isActive());
    EXPECT_FALSE(frame->creditPane()->list()->isActive());
    EXPECT_FALSE(module->qCurrencyLookup()->isActive());
    EXPECT_EQ(syncRuns, 1);
}

TEST_F(AccountsSectionTest, TheLayoutFollowsTheSettingsAndTheGroupNames)
{
    addAccount("1", "Bank");
    Settings& settings = Settings::instance();
    // With groups and credit cards off, the group, sync, ID and order columns are hidden but the
    // balance is not, and the credit pane and the debit caption are hidden.
    settings.accountGroups = false;
    settings.showCreditCards = false;
    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    AccountsGridPane* debit = frame->debitPane();
    const auto hidden = [debit](const QString& field) { return debit->grid()->isColumnHidden(debit->columnOf(field)); };
    EXPECT_TRUE(hidden("ACGROUP1"));
    EXPECT_TRUE(hidden("ACSYNCENABLED"));
    EXPECT_TRUE(hidden("ACID"));
    EXPECT_TRUE(hidden("ACORDERINGRID"));
    EXPECT_FALSE(hidden("TRBAL"));
    EXPECT_TRUE(frame->creditPane()->isHidden());
    EXPECT_TRUE(debit->caption()->isHidden());

    // Renamed group, groups and credit cards on, signed in for synchronisation.
    Dataset* groups = module->qAccountGroups();
    groups->open();
    groups->first();
    groups->edit();
    groups->setValue("TIDSC30", "Everyday");
    module->post(*groups);
    settings.accountGroups = true;
    settings.showCreditCards = true;
    settings.syncEmail = QStringLiteral("someone@example.org");
    frame->applyLayout();
    EXPECT_FALSE(hidden("ACGROUP1"));
    EXPECT_FALSE(hidden("ACGROUP5"));
    EXPECT_FALSE(hidden("ACSYNCENABLED"));
    EXPECT_FALSE(frame->creditPane()->isHidden());
    EXPECT_FALSE(debit->caption()->isHidden());
    const QAbstractItemModel* model = debit->grid()->model();
    EXPECT_EQ(model->headerData(debit->columnOf("ACGROUP1"), Qt::Horizontal).toString(), "Account Groups\nEveryday");
    EXPECT_EQ(model->headerData(debit->columnOf("ACGROUP2"), Qt::Horizontal).toString(), "Account Groups\nGroup 2");
    EXPECT_EQ(model->headerData(debit->columnOf("TRBAL"), Qt::Horizontal).toString(), "Current Balance (Calculated)");
    EXPECT_EQ(model->data(model->index(0, debit->columnOf("ACSYNCENABLED")), Qt::CheckStateRole).toInt(), Qt::Checked);
    settings.syncEmail.clear();
}

TEST_F(AccountsSectionTest, CtrlTabMovesBetweenTheGridsAndAPressClearsTheOtherSelection)
{
    addAccount("1", "Bank");
    addAccount("2", "Card");
    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    TallicorGrid* debit = frame->debitPane()->grid();
    TallicorGrid* credit = frame->creditPane()->grid();
    debit->setFocus();
    // Ctrl+Tab moves the focus from the debit grid to the credit grid and, pressed again, back.
    QTest::keyClick(debit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(frame->focusedPane(), frame->creditPane());
    QTest::keyClick(credit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(frame->focusedPane(), frame->debitPane());

    debit->selectRows({0});
    // A press and release in the credit grid clears the row selected in the debit grid.
    QTest::mousePress(credit->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(credit->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(debit->selectionKind(), TallicorGrid::SelectionKind::None);
}

TEST_F(AccountsSectionTest, InstalledSectionsHandTheClickedAccountToTheRegistersRequest)
{
    addAccount("1", "Bank");
    addAccount("1", "Savings", 250);
    MainFormHooks hooks;
    // install registers a re-apply step for both frame ids and factories that create each frame;
    // the factories are then set to empty functions.
    AccountsSections::install(hooks);
    EXPECT_TRUE(hooks.reapplySection.contains(TAccountsFrame::FrameId));
    EXPECT_TRUE(hooks.reapplySection.contains(TAccountsInvestmentFrame::FrameId));
    {
        QWidget parent;
        EXPECT_NE(qobject_cast<TAccountsFrame*>(SectionCatalog::create(TAccountsFrame::FrameId, &parent)), nullptr);
        EXPECT_NE(qobject_cast<TAccountsInvestmentFrame*>(
                      SectionCatalog::create(TAccountsInvestmentFrame::FrameId, &parent)),
                  nullptr);
    }
    SectionCatalog::setFactory(TAccountsFrame::FrameId, {});
    SectionCatalog::setFactory(TAccountsInvestmentFrame::FrameId, {});

    // An earlier drill-down from a dashboard with its own last date is replaced.
    RegisterRequest& request = RegisterRequest::instance();
    request.clear();
    request.askDrillDown(951, "E", PeriodRange{2020, 1, 12});
    request.keepDateThru = true;
    TAccountsFrame* frame = showFrame<TAccountsFrame>();
    // The installed re-apply step runs on the frame; clicking Savings' balance then leaves a
    // pending account drill-down for TRDACC02, with the earlier dashboard drill-down inactive and
    // keepDateThru cleared.
    hooks.reapplySection.value(TAccountsFrame::FrameId)(frame);
    moveAndClick(frame->debitPane(), 1, "TRBAL");
    EXPECT_TRUE(request.pending);
    EXPECT_TRUE(request.accountDrillDown);
    EXPECT_EQ(request.accountPrefix, "TRDACC02");
    EXPECT_FALSE(request.drillDown.active);
    EXPECT_FALSE(request.keepDateThru);
    // The shared request is cleared so later tests find it empty.
    request.clear();
}
