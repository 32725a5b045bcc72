/*
 * Drives the transactions register frame end to end on a test database. Each test stores rows
 * through the fixture's helpers, opens the frame, and acts through its grids, actions, check boxes
 * and keys. It then checks the grids, the status line, the message boxes and the stored rows.
 * SetUp pins the shared settings, so what a test sees depends on the rows it adds. The frame is
 * built only by open(), so rows are added before it unless the test later refreshes or reactivates
 * the frame. Every message box is answered Yes and recorded, so a test can count refusals and
 * questions.
 */
#include "RegisterFrameSupport.h"
#include "RegisterTestBase.h"
#include "reference/AccountKind.h"
#include "shell/NumberFormats.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/SectionCommands.h"
#include "shell/ui/framework/SetupAccountsPrompt.h"
#include "shell/ui/grid/GridFilterHeader.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/DatasetModel.h"
#include "tests/shell/ui/framework/UiTestSupport.h"
#include "transactions/register/CellFilter.h"
#include "transactions/register/DateWindow.h"
#include "transactions/register/ForecastActivation.h"
#include "transactions/register/RegisterOperations.h"
#include "transactions/register/RegisterRequest.h"
#include "transactions/register/TransactionsGroup.h"
#include "shell/ui/grid/PairTitleOverlay.h"
#include "transactions/register/ui/RegisterGridColumns.h"
#include "transactions/register/ui/RegisterSection.h"
#include "transactions/register/ui/TransactionsFrame.h"
#include "reference/sections/AccountDrillDown.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include <QLabel>
#include <QSplitter>

#include <QAction>
#include <QClipboard>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QSet>
#include <QTest>

// The register section on a fresh database, shown offscreen and activated as the main window does.
class TransactionsFrameTest : public RegisterTestBase
{
protected:
    // Settings is one shared instance, so every field these tests rely on is set here before the
    // frame reads it. A test that changes anything SetUp does not reset must set it back itself.
    void SetUp() override
    {
        RegisterTestBase::SetUp();
        Settings& s = Settings::instance();
        s.transactionsFilterDateFrom = DateWindow::AllIndex;
        s.showWeekSubtotals = false;
        s.showMonthSubtotals = false;
        s.accountGroups = false;
        s.showCreditCards = true;
        s.showScheduledTransactions = true;
        s.showDebit = s.showCredit = s.showBalance = true;
        // The recording host reports the register frame as the active one; the first test checks
        // that the frame's caption reaches this host.
        host.activeFrame = TTransactionsFrame::FrameId;
    }

    void TearDown() override
    {
        // frame may already be null here, because one test resets it itself before the end. The
        // frame is closed before the base tear-down runs.
        closeRegisterFrame(frame);
        RegisterTestBase::TearDown();
    }

    // The frame reads the database as it is at this moment. Rows added later appear only after
    // refreshData, two toggles of the filter, or a new activation.
    void open() { frame = openRegisterFrame(); }

    TallicorGrid* grid() const { return frame->registerGrid(); }
    // Gives -1 when the grid has no column for the field; tests use this to check that an account
    // outside the chosen group was not read.
    int column(const char* field) const { return grid()->columnOfField(QLatin1String(field)); }
    // A column the register did not read is not in the grid at all.
    bool shown(const char* field) const { return column(field) >= 0 && !grid()->isColumnHidden(column(field)); }
    // Reads the display text of the grid cell, so lookups show as names: a category cell reads
    // "Groceries" where cell() gives its stored number.
    QString text(int row, const char* field) const { return grid()->model()->index(row, column(field)).data().toString(); }

    // Scans the register record set from the first row and returns the first row whose comment
    // matches. It returns -1 when no row has that comment.
    int rowWith(const QString& comment) const
    {
        for (int row = 0; row < reg()->rowCount(); ++row) {
            if (cell(row, "TRRMK").toString() == comment)
                return row;
        }
        return -1;
    }

    // Joins the text of every box answered so far with " | ", so a failed count shows which boxes
    // actually appeared.
    std::string seen() const
    {
        QStringList texts;
        for (const auto& box : boxes.seen)
            texts << box.text;
        return texts.join(" | ").toStdString();
    }

    RecordingShellHost host;
    // Answers every message box with Yes and keeps each one in seen, in order, so a test can check
    // both how many appeared and what they said.
    MessageBoxAnswerer boxes{QMessageBox::Yes};
    std::unique_ptr<TTransactionsFrame> frame;
};

TEST_F(TransactionsFrameTest, ShowsTheRowsWithAccountTitlesFootersAndTheFixedHiddenColumns)
{
    // Bank is renamed and a second account of the same name is added, so two slots carry one name.
    // The overlay then tells them apart as "<Blank>1" and "<Blank>2".
    exec("UPDATE ACCOUNTS SET ACNAME = '<Blank>' WHERE ACNAME = 'Bank'");
    addAccount("1", "<Blank>");
    spend({2024, 3, 5}, 120, groceries, "groceries");
    earn({2024, 3, 6}, 50, salary, "pay");
    open();
    ASSERT_EQ(grid()->model()->rowCount(), 2);
    EXPECT_EQ(text(0, "TRCAT1"), "Groceries") << cell(0, "TRCAT1").toInt() << " " << module->qCat1Lookup()->rowCount();
    EXPECT_EQ(text(1, "TRTYPEID"), "Income");
    // Each bookkeeping field must be either absent from the grid or hidden.
    for (const char* hidden : {"TRID", "TRORDER", "TRFY", "TRPN", "TRWEEK", "TRTYPE", "TRACCAA"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_TRUE(shown("TRDACC01DEBAA"));
    EXPECT_TRUE(shown("TRCACC01CREAA"));
    EXPECT_FALSE(shown("TRDACC04DEBAA")); // no account in slot 4
    EXPECT_FALSE(shown("TRIACC01DEBAA")); // investments are off
    PairTitleOverlay* titles = frame->registerColumns()->overlay();
    EXPECT_EQ(titles->titleOver(column("TRDACC01CREAA")), "Cash");
    EXPECT_EQ(titles->titleOver(column("TRDACC02DEBAA")), "<Blank>1");
    EXPECT_EQ(titles->titleOver(column("TRDACC03DEBAA")), "<Blank>2");
    EXPECT_EQ(grid()->model()->headerData(column("TRDACC01DEBAA"), Qt::Horizontal).toString(), "\n+");
    EXPECT_EQ(grid()->footerText(column("TRDATE")), "Current");
    EXPECT_EQ(grid()->footerText(column("TRTYPEID")), "Total");
    // The grand totals follow the first screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !grid()->footerText(column("TRDACC01CREAA")).isEmpty(); }, 5000));
    // The groceries spend of 120 left Cash, so Cash's credit total is 120. Cash's debit column
    // holds no amount, so its footer is empty rather than zero.
    EXPECT_EQ(grid()->footerText(column("TRDACC01CREAA")), NumberFormats::formatAmount(120));
    EXPECT_TRUE(grid()->footerText(column("TRDACC01DEBAA")).isEmpty());
    // The forecast grid labels its own footer row in the type column.
    EXPECT_EQ(frame->forecastGrid()->footerText(frame->forecastGrid()->columnOfField("TRTYPEID")), "Forecast");
    EXPECT_EQ(host.captions.value(0), TTransactionsFrame::FrameId);
}

TEST_F(TransactionsFrameTest, BalanceCheckBoxesChooseTheBalanceColumnsOfBothGrids)
{
    open();
    // Collects the balance fields a grid does not hide. The last two fields are listed too, so
    // that their staying hidden is checked as well.
    const auto balances = [this](TallicorGrid* g) {
        QSet<QString> out;
        for (const char* field : {"TRBALDEB", "TRBALCRE", "TRBALANCE", "TRBALREIM", "TRBALPROJ"}) {
            if (!g->isColumnHidden(g->columnOfField(QLatin1String(field))))
                out << QLatin1String(field);
        }
        return out;
    };
    EXPECT_EQ(balances(grid()), (QSet<QString>{"TRBALDEB", "TRBALCRE", "TRBALANCE"}));
    // Unchecking a box hides its column in the register and the forecast grid alike, and writes
    // the choice to Settings.
    frame->checkBox("Debit Account Balance")->setChecked(false);
    frame->checkBox("Credit Card Balance")->setChecked(false);
    EXPECT_EQ(balances(grid()), QSet<QString>{"TRBALANCE"});
    EXPECT_EQ(balances(frame->forecastGrid()), QSet<QString>{"TRBALANCE"});
    EXPECT_FALSE(Settings::instance().showDebit); // the boxes are remembered
    EXPECT_TRUE(frame->checkBox("Reimbursements Balance")->isHidden()); // reimbursements are not enabled
}

TEST_F(TransactionsFrameTest, TypingAnUnknownPlaceCreatesItAndTheCellShowsItAtOnce)
{
    spend({2024, 3, 5}, 12, groceries, "bread");
    open();
    // The place typed below is not in the list. Storing the row must first add a title row for it,
    // then point the transaction at the new id.
    const QModelIndex place = grid()->model()->index(0, column("TRCAT2"));
    QWidget* editor = grid()->itemDelegate()->createEditor(grid()->viewport(), QStyleOptionViewItem(), place);
    ASSERT_TRUE(editor);
    auto* box = qobject_cast<QComboBox*>(editor);
    ASSERT_TRUE(box && box->isEditable());
    box->setEditText("Corner Bakery");
    // setModelData takes the typed name as the cell's new value; post then stores the row together
    // with the new place.
    grid()->itemDelegate()->setModelData(editor, grid()->model(), place);
    delete editor;
    module->post(*reg());

    // The new place is expected to get the id right after brien's.
    const int nextPlace = brien + 1;
    EXPECT_EQ(scalar("SELECT TICID FROM TITLES WHERE TITYPE = 'C2' AND TIDSC30 = 'Corner Bakery'").toString(), "X");
    EXPECT_EQ(scalar("SELECT TIORDER FROM TITLES WHERE TITYPE = 'C2' AND TIDSC30 = 'Corner Bakery'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT TITRUNCATE FROM TITLES WHERE TITYPE = 'C2' AND TIDSC30 = 'Corner Bakery'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT TIID FROM TITLES WHERE TITYPE = 'C2' AND TIDSC30 = 'Corner Bakery'").toInt(), nextPlace);
    EXPECT_EQ(scalar("SELECT TRCAT2 FROM TRANSACTIONS WHERE TRRMK = 'bread'").toInt(), nextPlace);
    // The grid shows the new name without reopening the frame, so the lookup it draws from already
    // holds the new title.
    EXPECT_EQ(grid()->model()->index(0, column("TRCAT2")).data().toString(), "Corner Bakery");
}

TEST_F(TransactionsFrameTest, MovingWithinADateAndTheRefusalAtItsEnd)
{
    // x1 and x2 share 5 March and y is on 6 March, so a move is only possible between x1 and x2.
    spend({2024, 3, 5}, 1, groceries, "x1");
    spend({2024, 3, 5}, 2, groceries, "x2");
    spend({2024, 3, 6}, 3, groceries, "y");
    open();
    grid()->setFocus();
    reg()->moveTo(rowWith("x2"));
    // Moving x2 up swaps it with x1; the register stays on x2 and no box appears.
    frame->action("aMoveUp")->trigger();
    EXPECT_EQ(comments(), (QStringList{"x2", "x1", "y"}));
    EXPECT_EQ(reg()->value("TRRMK").toString(), "x2");
    EXPECT_TRUE(boxes.seen.isEmpty()) << seen();
    reg()->moveTo(rowWith("x1"));
    // x1 is now the last row of 5 March. Moving it down would put it past y's later date, so the
    // move is refused with SortedByDateMessage and the order stays.
    frame->action("aMoveDown")->trigger();
    ASSERT_EQ(boxes.seen.size(), 1) << seen();
    EXPECT_EQ(boxes.seen.front().text, TextForDrawing(RegisterOperations::SortedByDateMessage));
    EXPECT_EQ(comments(), (QStringList{"x2", "x1", "y"}));
}

TEST_F(TransactionsFrameTest, FilterByCellValueOnOtherFollowsTheTypeFilter)
{
    // Only the expense row survives the "Expense" type filter, so the cell filter below can only
    // be checked on it.
    earn({2024, 3, 9}, 7, 950, "other income");
    spend({2024, 3, 9}, 5, 951, "other expense");
    open();
    grid()->setFocus();
    // Both the signal and the header text are set, so the register and the header box hold the
    // same filter.
    emit grid()->filterChanged(column("TRTYPEID"), "Expense");
    grid()->setFilterText(column("TRTYPEID"), "Expense");
    ASSERT_EQ(comments(), QStringList{"other expense"});
    grid()->setCurrentIndex(grid()->model()->index(0, column("TRCAT1")));
    // Filtering by the current cell writes its name, prefixed with "=", as the category column's
    // filter. The row count cannot drop, because the type filter had already left only this row.
    frame->action("aFilterByCellValue")->trigger();
    EXPECT_EQ(grid()->filterText(column("TRCAT1")), "=Other Expenses");
    EXPECT_EQ(comments(), QStringList{"other expense"});
    // The status line counts what the filter shows.
    EXPECT_TRUE(host.status[1].startsWith("Count: 1      Sum = "));

    // A cell of a column that takes no filter says so.
    grid()->setCurrentIndex(grid()->model()->index(0, column("TRBALANCE")));
    frame->action("aFilterByCellValue")->trigger();
    ASSERT_FALSE(boxes.seen.isEmpty());
    EXPECT_EQ(boxes.seen.back().text, CellFilterDecision::UnsupportedMessage);
}

TEST_F(TransactionsFrameTest, AFilterTypedWithAnApostropheWorks)
{
    spend({2024, 3, 5}, 12, groceries, "bread", brien);
    spend({2024, 3, 6}, 13, groceries, "eggs", market);
    open();
    // The filter text carries a single quote. It must still match "O'Brien's" and leave only
    // bread, with no error box, which the last check confirms.
    emit grid()->filterChanged(column("TRCAT2"), "O'Brien");
    EXPECT_EQ(comments(), QStringList{"bread"});
    // Setting a filter turns the toggle action on. Triggering it switches the filter off but keeps
    // its text, which is why the second trigger brings bread back alone.
    EXPECT_TRUE(frame->action("aToggleFilter")->isChecked());
    frame->action("aToggleFilter")->trigger(); // off: every row again
    EXPECT_EQ(comments(), (QStringList{"bread", "eggs"}));
    // While the filter is off, the second part of the status line is empty.
    EXPECT_TRUE(host.status[1].isEmpty());
    frame->action("aToggleFilter")->trigger();
    EXPECT_EQ(comments(), QStringList{"bread"});
    // aClearFilter drops the filter for good: every row comes back and the header text is emptied.
    frame->action("aClearFilter")->trigger();
    EXPECT_EQ(comments(), (QStringList{"bread", "eggs"}));
    EXPECT_TRUE(grid()->filterText(column("TRCAT2")).isEmpty());
    EXPECT_TRUE(boxes.seen.isEmpty()) << seen();
}

TEST_F(TransactionsFrameTest, AFilterBoxOffersTheNamesOfTheRowsTheOtherFiltersLeaveWhenItTakesTheFocus)
{
    // bread is at O'Brien's, and flat and eggs are at Farmer's Market, so the filter "Farmer"
    // leaves flat and eggs.
    spend({2024, 3, 5}, 12, groceries, "bread", brien);
    spend({2024, 3, 6}, 13, rent, "flat", market);
    spend({2024, 3, 7}, 14, groceries, "eggs", market);
    open();
    emit grid()->filterChanged(column("TRCAT2"), "Farmer");
    ASSERT_EQ(comments(), (QStringList{"flat", "eggs"}));
    // Sends a focus-in event to one column's filter editor, which is when the box fills its
    // completer, and returns the names the completer offers. An editor with no completer gives an
    // empty set.
    const auto offered = [&](const char* field) {
        auto* header = qobject_cast<GridFilterHeader*>(grid()->horizontalHeader());
        QLineEdit* editor = header->filterEditor(column(field));
        QFocusEvent focusIn(QEvent::FocusIn);
        QCoreApplication::sendEvent(editor, &focusIn);
        QSet<QString> names;
        if (QCompleter* completer = editor->completer()) {
            for (int row = 0; row < completer->model()->rowCount(); ++row)
                names << completer->model()->index(row, 0).data().toString();
        }
        return names;
    };
    // Every filter but the box's own applies.
    EXPECT_EQ(offered("TRCAT1"), (QSet<QString>{"Groceries", "Rent"}));
    // For the place box this means both places, bread's included. The other boxes see only flat
    // and eggs, so Groceries comes from eggs and Rent from flat.
    EXPECT_EQ(offered("TRCAT2"), (QSet<QString>{"Farmer's Market", "O'Brien's"}));
    EXPECT_EQ(offered("TRRMK"), (QSet<QString>{"flat", "eggs"}));

    // A rebuild reads the list again when the box is next used, with the new row in it.
    spend({2024, 3, 8}, 15, groceries, "milk", market);
    frame->action("aToggleFilter")->trigger(); // off and on again: two rebuilds
    frame->action("aToggleFilter")->trigger();
    // milk is at Farmer's Market, so it passes the filter and is now offered. The list is read on
    // this focus, not when the row was added.
    EXPECT_EQ(offered("TRRMK"), (QSet<QString>{"flat", "eggs", "milk"}));
}

TEST_F(TransactionsFrameTest, DeleteWithEverythingSelectedDeletesWhatTheRegisterShows)
{
    Settings::instance().confirmDelete = true; // the question is asked and answered Yes
    spend({2024, 3, 5}, 12, groceries, "bread");
    spend({2024, 3, 6}, 13, rent, "rent");
    // This row has "0" as its last field, the kind the forecast grid shows. The delete must leave
    // it, so one "0" row remains.
    add(Row{{2024, 3, 7}, 2, groceries, "forecast", {{"TRDACC01CREAA", 1.0}}, {}, {}, "0"});
    open();
    emit grid()->filterChanged(column("TRCAT1"), "Groceries");
    ASSERT_EQ(comments(), QStringList{"bread"});
    grid()->setFocus();
    // selectAll covers only what the Groceries filter leaves, so rent survives even though it is a
    // stored row.
    grid()->selectAll();
    frame->action("aDeleteTransaction")->trigger();
    ASSERT_EQ(boxes.seen.size(), 1) << seen();
    EXPECT_EQ(boxes.seen.front().text, "Are you sure you want to delete selected record(s)?");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '1'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT TRRMK FROM TRANSACTIONS WHERE TRST = '1'").toString(), "rent");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '0'").toInt(), 1);
    // The register keeps its filter after the delete, and no row passes it any more. The shared
    // BulkOperation flag must be down again afterwards.
    EXPECT_EQ(reg()->rowCount(), 0);
    EXPECT_FALSE(ProcessState::instance().BulkOperation);
}

TEST_F(TransactionsFrameTest, SubtotalRowsCannotBeEditedAndTheWeeklyBoxRebuilds)
{
    spend({2024, 3, 5}, 12, groceries, "bread");
    open();
    // Checking the box stores the setting, checks the matching action, and rebuilds the rows with
    // a weekly subtotal row after bread.
    frame->checkBox("Weekly Subtotals")->setChecked(true);
    ASSERT_EQ(comments(), (QStringList{"bread", TransactionsGroup::WeeklyLabel}));
    EXPECT_TRUE(Settings::instance().showWeekSubtotals);
    EXPECT_TRUE(frame->action("aWeekSubtotals")->isChecked());
    // Edit triggers follow the current row: none on a subtotal row, and back again once the
    // current row is a transaction.
    grid()->setCurrentIndex(grid()->model()->index(1, column("TRDACC01CREAA")));
    EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    grid()->setCurrentIndex(grid()->model()->index(0, column("TRDACC01CREAA")));
    EXPECT_NE(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(TransactionsFrameTest, InsertKeyPutsTheNewRowUnderTheCurrentOne)
{
    spend({2024, 3, 5}, 1, groceries, "first");
    spend({2024, 3, 5}, 2, groceries, "second");
    spend({2024, 3, 9}, 3, groceries, "later");
    open();
    grid()->setFocus();
    reg()->moveTo(rowWith("first"));
    // Insert starts a new row in the record set that takes the current row's date, 5 March.
    QTest::keyClick(grid(), Qt::Key_Insert);
    ASSERT_EQ(reg()->state(), RecordSet::State::Insert);
    EXPECT_EQ(reg()->value("TRDATE").toDate(), QDate(2024, 3, 5));
    reg()->setValue("TRRMK", "inserted");
    reg()->setValue("TRDACC01CREAA", 4.0);
    module->post(*reg());
    // Stored order is TRDATE then TRORDER, so the inserted row lands between first and second
    // rather than after later.
    QStringList order;
    for (const QVariantList& row : rows("SELECT TRRMK FROM TRANSACTIONS WHERE TRST = '1' ORDER BY TRDATE, TRORDER"))
        order << row.value(0).toString();
    EXPECT_EQ(order, (QStringList{"first", "inserted", "second", "later"}));
}

// Ctrl+N or Insert on the last row, Down after typing a row, and a one-row register: the new
// row takes the date of the row above it and is stored after it.
TEST_F(TransactionsFrameTest, ARowAddedOnTheLastRowIsStoredAfterIt)
{
    spend({2024, 3, 5}, 2, groceries, "only");
    open();
    ASSERT_EQ(comments(), QStringList{"only"});
    grid()->setFocus();
    // Checks the insert state, then fills just enough for the row to be stored: a comment and one
    // Cash amount.
    const auto typeRow = [&](const QString& comment) {
        ASSERT_EQ(reg()->state(), RecordSet::State::Insert) << comment.toStdString();
        EXPECT_EQ(reg()->value("TRDATE").toDate(), QDate(2024, 3, 5)) << comment.toStdString();
        reg()->setValue("TRRMK", comment);
        reg()->setValue("TRDACC01CREAA", 1.0);
    };
    frame->action("aNewTransaction")->trigger(); // Ctrl+N in a one-row register
    typeRow("by command");
    module->post(*reg());
    // last() makes "by command" current, so the Insert key acts on the last row.
    reg()->last();
    QTest::keyClick(grid(), Qt::Key_Insert);
    typeRow("by insert");
    QTest::keyClick(grid(), Qt::Key_Down); // after typing: stores the row, starts the next
    typeRow("by down");
    module->post(*reg());
    QStringList stored;
    for (const QVariantList& row : rows("SELECT TRRMK FROM TRANSACTIONS WHERE TRST = '1' ORDER BY TRDATE, TRORDER"))
        stored << row.value(0).toString();
    // Each row is stored after the row that was current when it was started, so the stored order
    // follows the order of typing.
    EXPECT_EQ(stored, (QStringList{"only", "by command", "by insert", "by down"}));
}

// "Delete Transaction" acts on rows: a selected column is refused before any question, selected
// rows are deleted after the question of the delete confirmation.
TEST_F(TransactionsFrameTest, DeleteTransactionRefusesAColumnAndAsksBeforeDeletingRows)
{
    Settings::instance().confirmDelete = true;
    spend({2024, 3, 5}, 1, groceries, "a");
    spend({2024, 3, 6}, 2, groceries, "b");
    spend({2024, 3, 7}, 3, groceries, "c");
    open();
    grid()->setFocus();
    // A column selection is refused with SelectRowsToDelete before the delete question, so there
    // is one box and all three rows remain.
    grid()->selectColumns({column("TRRMK")});
    frame->action("aDeleteTransaction")->trigger();
    ASSERT_EQ(boxes.seen.size(), 1) << seen();
    EXPECT_EQ(boxes.seen[0].text, TextForDrawing(QLatin1String(SectionCommandTexts::SelectRowsToDelete)));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 3);

    grid()->selectRows({rowWith("a"), rowWith("c")});
    // Calling deleteTransaction directly takes the same path as the action. The second box is the
    // delete question, answered Yes.
    frame->deleteTransaction();
    ASSERT_EQ(boxes.seen.size(), 2) << seen();
    EXPECT_EQ(boxes.seen[1].text, QLatin1String(DeleteQuestions::SelectedRecords));
    EXPECT_EQ(comments(), QStringList{"b"});
    EXPECT_EQ(scalar("SELECT TRRMK FROM TRANSACTIONS").toString(), "b");
    // Once a and c are gone, only b's spend of 2 remains, so its stored balance is -2.
    EXPECT_DOUBLE_EQ(scalar("SELECT TRBALDEB FROM TRANSACTIONS").toDouble(), -2.0);
    EXPECT_FALSE(ProcessState::instance().BulkOperation);
}

// Cut of rows copies them and deletes them as "Delete Transaction" does; cut of cells clears them.
// Either way the balances follow at once.
TEST_F(TransactionsFrameTest, CutDeletesRowsOrClearsCellsAndTheBalancesFollow)
{
    spend({2024, 3, 5}, 10, groceries, "a");
    spend({2024, 3, 6}, 20, groceries, "b");
    spend({2024, 3, 7}, 30, groceries, "c");
    open();
    grid()->setFocus();
    grid()->selectRows({rowWith("a")});
    // Cutting a whole row puts its text on the clipboard and deletes the row.
    frame->action("aCut")->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains("a"));
    EXPECT_EQ(comments(), (QStringList{"b", "c"}));
    // With a's 10 gone, c's balance is -(20 + 30) = -50.
    EXPECT_DOUBLE_EQ(scalar("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRRMK = 'c'").toDouble(), -50.0);

    const int amount = column("TRDACC01CREAA");
    // A one-cell rectangle on b's Cash amount: the cut clears that cell but keeps the row.
    grid()->selectRectangle({rowWith("b"), amount, rowWith("b"), amount});
    frame->action("aCut")->trigger();
    EXPECT_DOUBLE_EQ(scalar("SELECT COALESCE(TRDACC01CREAA, 0) FROM TRANSACTIONS WHERE TRRMK = 'b'").toDouble(), 0.0);
    // b's 20 is cleared, so c's balance is its own 30 alone, -30. ActualRecalcPending being false
    // shows the recalculation already ran instead of waiting.
    EXPECT_DOUBLE_EQ(scalar("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRRMK = 'c'").toDouble(), -30.0);
    EXPECT_FALSE(ProcessState::instance().ActualRecalcPending);
}

// Activation as one step: automatic recalculation switched on, the selected rows made actual in
// one database transaction, the register on the last of them and the forecast on the row after.
TEST_F(TransactionsFrameTest, ActivatingSelectedForecastsMakesThemActualAndPositionsBothGrids)
{
    spend({2024, 3, 1}, 100, groceries, "actual");
    // Four forecast rows, f10 to f13, each with an amount equal to its day.
    for (int day = 10; day <= 13; ++day)
        add(Row{{2024, 3, day}, 2, groceries, QStringLiteral("f%1").arg(day), {{"TRDACC01CREAA", 1.0 * day}}, {}, {}, "0"});
    // AutoRecalc is off when the frame opens, so the recalc box starts unchecked and activation
    // has to switch it on.
    ProcessState::instance().AutoRecalc = false;
    open();
    ASSERT_FALSE(frame->recalcBalances()->isChecked());
    TallicorGrid* future = frame->forecastGrid();
    ASSERT_EQ(future->model()->rowCount(), 4);
    future->setFocus();
    // Rows 0 to 2 are f10, f11 and f12; f13 stays a forecast.
    future->selectRows({0, 1, 2});
    frame->action("aActivateFuture")->trigger();
    EXPECT_TRUE(boxes.seen.isEmpty()) << seen();
    EXPECT_TRUE(frame->recalcBalances()->isChecked());
    EXPECT_TRUE(ProcessState::instance().AutoRecalc);
    QStringList actual;
    for (const QVariantList& row : rows("SELECT TRRMK FROM TRANSACTIONS WHERE TRST = '1' ORDER BY TRDATE, TRORDER"))
        actual << row.value(0).toString();
    EXPECT_EQ(actual, (QStringList{"actual", "f10", "f11", "f12"}));
    EXPECT_EQ(comments(), actual);
    // The register stands on f12, the last row activated, and the forecast grid on f13, the row
    // after them.
    EXPECT_EQ(reg()->value("TRRMK").toString(), "f12");
    EXPECT_EQ(module->qFutureTransactions()->value("TRRMK").toString(), "f13");
    EXPECT_EQ(future->selectionKind(), TallicorGrid::SelectionKind::None);
    // f12's balance counts every spend up to it: 100 + 10 + 11 + 12 = 133, stored as -133.
    EXPECT_DOUBLE_EQ(scalar("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRRMK = 'f12'").toDouble(), -133.0);
    EXPECT_FALSE(ProcessState::instance().ActualRecalcPending);
}

TEST_F(TransactionsFrameTest, ActivationRefusesAnEmptyForecastAColumnAndIsAllOrNothing)
{
    spend({2024, 3, 1}, 100, groceries, "actual");
    open();
    TallicorGrid* future = frame->forecastGrid();
    // With no forecast rows at all, activation is refused with EmptyForecastWarning.
    frame->action("aActivateFuture")->trigger();
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen[0].text, TextForDrawing(QLatin1String(ForecastActivation::EmptyForecastWarning)));

    add(Row{{2024, 3, 10}, 2, groceries, "f1", {{"TRDACC01CREAA", 1.0}}, {}, {}, "0"});
    add(Row{{2024, 3, 11}, 2, groceries, "locked", {{"TRDACC01CREAA", 2.0}}, {}, {}, "0"});
    // These rows were added after open, so refreshData is needed for the forecast grid to show
    // them.
    frame->refreshData();
    ASSERT_EQ(future->model()->rowCount(), 2);
    future->setFocus();
    // A column selection is refused with ColumnsSelectedWarning, and both rows stay forecasts.
    future->selectColumns({future->columnOfField("TRRMK")});
    frame->action("aActivateFuture")->trigger();
    ASSERT_EQ(boxes.seen.size(), 2);
    EXPECT_EQ(boxes.seen[1].text, TextForDrawing(QLatin1String(ForecastActivation::ColumnsSelectedWarning)));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '0'").toInt(), 2);

    // The trigger raises this exception when "locked" is made actual, so activating both rows
    // fails part way through.
    exec("CREATE EXCEPTION E_TEST_KEPT 'This forecast stays.'");
    exec("CREATE TRIGGER T_TEST_KEEP FOR TRANSACTIONS BEFORE UPDATE AS BEGIN "
         "IF (OLD.TRST = '0' AND NEW.TRST = '1' AND OLD.TRRMK = 'locked') THEN EXCEPTION E_TEST_KEPT; END");
    future->selectAll();
    frame->action("aActivateFuture")->trigger();
    EXPECT_EQ(boxes.seen.size(), 3) << "the refusal is shown: " << seen();
    // f1 would pass the trigger, but its activation is undone along with the refused one, so both
    // rows remain forecasts.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '0'").toInt(), 2) << "f1 is not activated alone";
}

// Leaving the register with automatic recalculation off stops its timer; showing it again starts
// it, so that edits are still recalculated.
TEST_F(TransactionsFrameTest, WithAutomaticRecalculationOffTheTimerRunsAgainAfterReturning)
{
    spend({2024, 3, 5}, 10, groceries, "a");
    open();
    // The timer comes from the module's posting rules, not from the frame.
    QTimer* timer = module->postingRules().tiRecalcBalances();
    // With the box unchecked the timer runs; with it checked the timer stops.
    frame->recalcBalances()->setChecked(false);
    EXPECT_TRUE(timer->isActive());
    frame->deactivate();
    EXPECT_FALSE(timer->isActive());
    frame->activate();
    // activate keeps the box as it was left, unchecked, and restarts the timer.
    EXPECT_FALSE(frame->recalcBalances()->isChecked());
    EXPECT_TRUE(timer->isActive());
    // On and off again after the return: the timer follows the box.
    frame->recalcBalances()->setChecked(true);
    EXPECT_FALSE(timer->isActive());
    frame->recalcBalances()->setChecked(false);
    EXPECT_TRUE(timer->isActive());
    // ProcessState is one shared instance, so AutoRecalc is set back for the tests that follow.
    ProcessState::instance().AutoRecalc = true;
}

// A row being typed when an account column is dragged is stored first, so its amounts move with
// their accounts instead of being written back over the moved columns.
TEST_F(TransactionsFrameTest, DraggingAnAccountColumnStoresTheRowBeingTypedFirst)
{
    addAccount("1", "Savings"); // slot 3
    add(Row{{2024, 3, 5}, 2, groceries, "from savings", {{"TRDACC03CREAA", 7.0}}});
    open();
    reg()->first();
    reg()->edit();
    reg()->setValue("TRDACC01CREAA", 4.0); // typed on Cash, not stored yet
    QHeaderView* header = grid()->horizontalHeader();
    // Dragging Savings' column (slot 3) onto Cash's (slot 1) reorders the accounts to Savings,
    // Cash, Bank. Each amount must therefore move to its account's new slot.
    header->moveSection(header->visualIndex(column("TRDACC03DEBAA")), header->visualIndex(column("TRDACC01DEBAA")));
    // The drag stored the row being typed, so the record set is back in browse state.
    EXPECT_EQ(reg()->state(), RecordSet::State::Browse);
    EXPECT_EQ(scalar("SELECT ACNAME FROM ACCOUNTS WHERE ACTYPE = '1' AND ACORDERINGRID = 2").toString(), "Cash");
    EXPECT_DOUBLE_EQ(scalar("SELECT TRDACC01CREAA FROM TRANSACTIONS").toDouble(), 7.0); // Savings' amount
    EXPECT_DOUBLE_EQ(scalar("SELECT TRDACC02CREAA FROM TRANSACTIONS").toDouble(), 4.0); // Cash's, typed
    EXPECT_DOUBLE_EQ(scalar("SELECT COALESCE(TRDACC03CREAA, 0) FROM TRANSACTIONS").toDouble(), 0.0); // Bank's
}

TEST_F(TransactionsFrameTest, DraggingAnAccountColumnReordersTheAccounts)
{
    addAccount("1", "Savings"); // slot 3
    add(Row{{2024, 3, 5}, 2, groceries, "from savings", {{"TRDACC03CREAA", 7.0}}});
    open();
    QHeaderView* header = grid()->horizontalHeader();
    // The drag becomes a new account order: Savings takes slot 1, and its 7 moves into slot 1's
    // column.
    header->moveSection(header->visualIndex(column("TRDACC03DEBAA")), header->visualIndex(column("TRDACC01DEBAA")));
    EXPECT_EQ(scalar("SELECT ACNAME FROM ACCOUNTS WHERE ACTYPE = '1' AND ACORDERINGRID = 1").toString(), "Savings");
    EXPECT_DOUBLE_EQ(scalar("SELECT TRDACC01CREAA FROM TRANSACTIONS WHERE TRRMK = 'from savings'").toDouble(), 7);
    EXPECT_EQ(frame->registerColumns()->overlay()->titleOver(column("TRDACC01DEBAA")), "Savings");
    EXPECT_EQ(header->visualIndex(column("TRDACC01DEBAA")), column("TRDACC01DEBAA")); // the layout stays fixed
    // A fixed column does not move.
    header->moveSection(header->visualIndex(column("TRDATE")), header->visualIndex(column("TRRMK")));
    EXPECT_EQ(header->visualIndex(column("TRDATE")), column("TRDATE"));
}

TEST_F(TransactionsFrameTest, AnAccountDrillDownShowsItsRowsOverAllDatesAndIsRemembered)
{
    Settings::instance().transactionsFilterDateFrom = 0; // one month
    spend({2020, 1, 5}, 1, groceries, "old cash");
    add(Row{{2020, 1, 6}, 2, groceries, "old card", {{"TRCACC01CREAA", 1.0}}});
    // The account request is made before open, so the frame opens on the credit card's rows alone,
    // whatever the date window.
    RegisterRequest::instance().askAccount(AccountKinds::columnPrefix(AccountKind::Credit, 1));
    open();
    EXPECT_EQ(comments(), QStringList{"old card"});
    EXPECT_TRUE(frame->openedWithFilter());
    // Clearing the filter also ends the drill-down, so the register falls back to the saved
    // window.
    frame->action("aClearFilter")->trigger();
    EXPECT_TRUE(comments().isEmpty()); // back to the last month
    frame->deactivate();
    // The saved window is still 0, because the drill-down's view over all dates is not written
    // back to Settings.
    EXPECT_EQ(Settings::instance().transactionsFilterDateFrom, 0);
    // Deactivating closes the register record set.
    EXPECT_FALSE(reg()->isActive());
    // The frame is destroyed here, so TearDown receives a null pointer.
    frame.reset();
}

TEST_F(TransactionsFrameTest, TypeAndBudgetCellsOfferTheirListsAndNewBudgetNames)
{
    Settings::instance().allowNewBudgetCategories = true;
    spend({2024, 3, 5}, 12, groceries, "bread");
    open();
    QAbstractItemDelegate* delegate = grid()->itemDelegate();
    // Opens the cell's editor as the grid would and collects its items when offered is given. It
    // then types the name into an editable box, or picks the matching item in a fixed list, and
    // writes the choice back.
    const auto choose = [&](const char* field, const QString& name, QStringList* offered) {
        const QModelIndex cell = grid()->model()->index(0, column(field));
        QWidget* editor = delegate->createEditor(grid()->viewport(), QStyleOptionViewItem(), cell);
        auto* box = qobject_cast<QComboBox*>(editor);
        ASSERT_TRUE(box);
        for (int i = 0; offered && i < box->count(); ++i)
            *offered << box->itemText(i);
        // In a fixed list, findText gives -1 for a missing name, which leaves the box with no
        // current item.
        if (box->isEditable())
            box->setEditText(name);
        else
            box->setCurrentIndex(box->findText(name));
        delegate->setModelData(editor, grid()->model(), cell);
        delete editor;
    };
    QStringList types;
    choose("TRTYPEID", "Transfer", &types);
    EXPECT_TRUE(types.contains("Income"));
    EXPECT_FALSE(types.contains("Reimbursable")); // reimbursements are not enabled
    EXPECT_FALSE(types.contains("Period Balance"));
    EXPECT_EQ(reg()->value("TRCAT1").toInt(), 990); // a transfer's budget category
    choose("TRTYPEID", "Expense", nullptr);
    // Pets is not yet a budget category. With allowNewBudgetCategories set, the editable box takes
    // it, and posting adds it as a new title.
    choose("TRCAT1", "Pets", nullptr);
    module->post(*reg());
    const int pets = scalar("SELECT TIID FROM TITLES WHERE TITYPE = 'C1' AND TIDSC30 = 'Pets'").toInt();
    ASSERT_GT(pets, 0);
    // The new title is looked up by the id just read, passed as the bound :id parameter.
    EXPECT_EQ(scalar("SELECT TICID FROM TITLES WHERE TITYPE = 'C1' AND TIID = :id", {{"id", pets}}).toString(), "2");
    EXPECT_EQ(scalar("SELECT TRCAT1 FROM TRANSACTIONS WHERE TRRMK = 'bread'").toInt(), pets);
    EXPECT_EQ(text(0, "TRCAT1"), "Pets");
    // No box appears along the way, neither for the transfer nor for the new name.
    EXPECT_TRUE(boxes.seen.isEmpty()) << seen();
}

TEST_F(TransactionsFrameTest, WithoutAccountsThePromptTakesThePlaceOfTheGrids)
{
    // With every account removed, the frame has no account columns to show.
    exec("DELETE FROM ACCOUNTS");
    open();
    EXPECT_FALSE(frame->splitter()->isVisible());
    EXPECT_TRUE(frame->setupPrompt()->running());
    // A tick of the prompt leaves it on screen.
    frame->setupPrompt()->tick();
    EXPECT_FALSE(frame->setupPrompt()->isHidden());
    addAccount("1", "Cash");
    frame->deactivate();
    // Accounts are checked again only on a new activation. After it the grids are back and the
    // prompt has stopped.
    frame->activate();
    EXPECT_TRUE(frame->splitter()->isVisible());
    EXPECT_FALSE(frame->setupPrompt()->isVisible());
    EXPECT_FALSE(frame->setupPrompt()->running());
}

TEST_F(TransactionsFrameTest, TheSectionPlugsItsFrameAndCommandsIntoTheMainWindow)
{
    MainFormHooks hooks;
    // install registers the section's factory in SectionCatalog and fills the main window's hooks;
    // create then builds the frame by its FrameId.
    RegisterSection::install(hooks);
    std::unique_ptr<TChildFrame> created(SectionCatalog::create(TTransactionsFrame::FrameId, nullptr));
    EXPECT_NE(qobject_cast<TTransactionsFrame*>(created.get()), nullptr);
    EXPECT_EQ(RegisterSection::frame(), created.get());
    EXPECT_EQ(created->objectName(), "TransactionsFrame");
    EXPECT_TRUE(hooks.showCategories && hooks.categoriesAccepted && hooks.reapplySection.contains(8));
    // A request of another section is dropped by the transactions command.
    RegisterRequest::instance().askAccount("TRDACC01");
    hooks.clearTransactionFilters();
    EXPECT_FALSE(RegisterRequest::instance().pending);
    EXPECT_FALSE(hooks.transactionsOpenedWithFilter());
    // The catalog's factory for this frame is removed, so the next test starts without it.
    SectionCatalog::setFactory(TTransactionsFrame::FrameId, nullptr);
}

TEST_F(TransactionsFrameTest, TheAccountsSectionsDrillDownReachesTheShownRegister)
{
    MainFormHooks hooks;
    RegisterSection::install(hooks);
    std::unique_ptr<TChildFrame> created(SectionCatalog::create(TTransactionsFrame::FrameId, nullptr));
    auto* shown = qobject_cast<TTransactionsFrame*>(created.get());
    ASSERT_TRUE(shown);
    spend({2024, 3, 5}, 1, groceries, "cash");
    add(Row{{2024, 3, 6}, 2, groceries, "card", {{"TRCACC01CREAA", 1.0}}});
    // The created frame is shown and activated by hand, and its register reads the two rows.
    shown->show();
    shown->activate();
    emit shown->registerGrid()->filterChanged(shown->registerGrid()->columnOfField("TRRMK"), "cash");
    ASSERT_EQ(comments(), QStringList{"cash"});
    // The drill-down request for credit card 1 goes to the frame already on screen. That frame
    // drops its comment filter and shows only the card row.
    EXPECT_TRUE(RegisterDrillDown::open(AccountDrillDownRequest::forAccount(AccountKind::Credit, 1)));
    EXPECT_EQ(comments(), QStringList{"card"}); // the earlier column filter stepped aside
    EXPECT_TRUE(shown->registerGrid()->filterText(shown->registerGrid()->columnOfField("TRRMK")).isEmpty());
    shown->deactivate();
    // The drill-down handler and the catalog factory are shared state, so both are cleared before
    // the test ends.
    RegisterDrillDown::handler() = nullptr;
    SectionCatalog::setFactory(TTransactionsFrame::FrameId, nullptr);
}

TEST_F(TransactionsFrameTest, DownOnTheLastRowStartsOneNewRowAndEscapeDropsIt)
{
    spend({2024, 3, 5}, 1, groceries, "first");
    spend({2024, 3, 6}, 2, groceries, "last");
    open();
    grid()->setFocus();
    reg()->last();
    // The current cell is put on the last row explicitly, so Down starts from there.
    grid()->setCurrentIndex(grid()->model()->index(1, column("TRDACC01CREAA")));
    QTest::keyClick(grid(), Qt::Key_Down);
    ASSERT_EQ(reg()->state(), RecordSet::State::Insert);
    EXPECT_EQ(reg()->rowCount(), 3);
    EXPECT_EQ(reg()->value("TRDATE").toDate(), QDate(2024, 3, 6)); // the date of the row above
    QTest::keyClick(grid(), Qt::Key_Down); // nothing typed yet: no second new row
    EXPECT_EQ(reg()->rowCount(), 3);
    // Escape cancels the untouched new row: the record set returns to two rows and nothing reaches
    // the database.
    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_EQ(reg()->state(), RecordSet::State::Browse);
    EXPECT_EQ(reg()->rowCount(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 2);
}

TEST_F(TransactionsFrameTest, DoubleClickHighlightsARow)
{
    spend({2024, 3, 5}, 1, groceries, "bread");
    open();
    const QModelIndex cell = grid()->model()->index(0, column("TRRMK"));
    // Each double-click flips the stored highlight, from 0 to 1 and then back to 0.
    emit grid()->doubleClicked(cell);
    EXPECT_EQ(scalar("SELECT TRHIGHLIGHT FROM TRANSACTIONS WHERE TRRMK = 'bread'").toInt(), 1);
    emit grid()->doubleClicked(cell);
    EXPECT_EQ(scalar("SELECT TRHIGHLIGHT FROM TRANSACTIONS WHERE TRRMK = 'bread'").toInt(), 0);
}

TEST_F(TransactionsFrameTest, AfterTheModuleReconnectsTheRegisterShowsTheNewDatasets)
{
    spend({2024, 3, 5}, 1, groceries, "bread");
    open();
    frame->deactivate();
    const QString file = module->databaseFile();
    // Closing and reopening the same file replaces the module's datasets. activate must bind the
    // grid to the new qTransactions and read the lookups again.
    module->close();
    module->open(file); // as when switching to the demo database and back
    frame->activate();
    EXPECT_EQ(grid()->recordSet(), module->qTransactions());
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(text(0, "TRCAT1"), "Groceries");
    EXPECT_EQ(frame->registerColumns()->overlay()->titleOver(column("TRDACC01DEBAA")), "Cash");
}

// The register reads the amounts of the accounts its columns show: another group, or a kind of
// account switched on in the options, reads the rows again with their columns, on the same row.
TEST_F(TransactionsFrameTest, TheRegisterReadsTheAmountsOfTheAccountsItShows)
{
    // Cash goes in group 1 and every other account in group 2, so group index 0 shows only Cash's
    // columns.
    exec("UPDATE ACCOUNTS SET ACGROUP1 = IIF(ACNAME = 'Cash', 1, 0), ACGROUP2 = IIF(ACNAME = 'Cash', 0, 1)");
    Settings& s = Settings::instance();
    s.accountGroups = true;
    s.accountGroup = 0;
    s.showInvestments = false;
    spend({2024, 3, 5}, 120, groceries, "groceries");
    const int paid = earn({2024, 3, 6}, 50, salary, "pay");
    earn({2024, 3, 7}, 60, salary, "later");
    // The remembered register row is set to pay's id before open, so the register opens on that
    // row.
    module->postingRules().state().registerRow.trid = paid;
    open();
    const QStringList cash{"TRDACC01DEBAA", "TRDACC01CREAA"};
    EXPECT_EQ(RegisterQuery::amountColumnsRead(*reg()), cash);
    EXPECT_TRUE(shown("TRDACC01CREAA"));
    EXPECT_EQ(column("TRDACC02DEBAA"), -1) << "the bank account is not in the first group";
    EXPECT_EQ(text(0, "TRDACC01CREAA"), NumberFormats::formatAmount(120));
    EXPECT_EQ(reg()->value("TRRMK").toString(), "pay");

    auto* groups = frame->findChild<QComboBox*>("cbAccountGroups");
    ASSERT_NE(groups, nullptr);
    // Choosing the second group reads the bank account and the credit card instead, and stays on
    // the same row.
    groups->setCurrentIndex(1);
    EXPECT_EQ(RegisterQuery::amountColumnsRead(*reg()),
              (QStringList{"TRDACC02DEBAA", "TRDACC02CREAA", "TRCACC01DEBAA", "TRCACC01CREAA"}));
    EXPECT_EQ(column("TRDACC01CREAA"), -1);
    EXPECT_TRUE(shown("TRDACC02DEBAA"));
    EXPECT_EQ(text(rowWith("pay"), "TRDACC02DEBAA"), NumberFormats::formatAmount(50));
    EXPECT_EQ(reg()->value("TRRMK").toString(), "pay") << "the same row after the rows were read again";
    // The bank's debit footer sums the two incomes: 50 + 60 = 110.
    EXPECT_EQ(grid()->footerText(column("TRDACC02DEBAA")), NumberFormats::formatAmount(110));

    // An edit in this group keeps the cash account's amounts.
    reg()->moveTo(rowWith("groceries"));
    reg()->edit();
    reg()->setValue("TRRMK", "food");
    // The row was read without Cash's columns, yet posting it leaves Cash's stored 120 untouched.
    module->post(*reg());
    EXPECT_EQ(scalar("SELECT TRDACC01CREAA FROM TRANSACTIONS WHERE TRRMK = 'food'").toDouble(), 120.0);

    s.showInvestments = true;
    // reapplySettings picks up showInvestments and reads the rows again with the investment
    // columns.
    frame->reapplySettings();
    EXPECT_TRUE(RegisterQuery::amountColumnsRead(*reg()).contains("TRIACC01DEBAA"));
    EXPECT_TRUE(shown("TRIACC01DEBAA"));
    // SetUp does not reset these two fields, so they are set back here.
    s.showInvestments = false;
    s.accountGroup = 0;
}
