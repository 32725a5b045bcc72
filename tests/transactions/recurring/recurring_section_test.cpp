/*
 * Drives the scheduled transactions section through its frame as a user would: actions are
 * triggered, cells are typed through the grid model, and the frame is shown and left with activate
 * and deactivate. Definitions live in TRANSACTIONS with TRST between "A" and "H" and are read
 * through the module's definitions dataset, while their forecast rows carry TRST "0" and the
 * definition's id in TRRECURID. Leaving the section is the step that posts a pending definition
 * and regenerates its forecast, so most database checks come after deactivate. Further tests cover
 * deletion with and without confirmation, moving within a start date, account column visibility
 * and the prompt shown without accounts.
 */
#include "reference/sections/ui/LookupDelegate.h"
#include "reference/sections/ui/SectionGridModel.h"
#include "reference/AccountRecords.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/SectionCommands.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "tests/reference/sections/SectionFixture.h"
#include "transactions/recurring/ScheduledSectionLists.h"
#include "transactions/recurring/ui/RecurringFrame.h"
#include "transactions/recurring/ui/ScheduleGrid.h"
#include "shell/ui/framework/SetupAccountsPrompt.h"
#include "shell/ui/grid/PairTitleOverlay.h"

#include <QComboBox>

namespace {

// Adds helpers that go through the frame's grid model, so tests type and read as the user would,
// and database readers for definitions and forecasts.
class RecurringSectionTest : public SectionFixture
{
protected:
    void TearDown() override
    {
        // The hook is static and outlives a test; clearing it keeps a later test from calling a
        // handler that captured a local of a finished one.
        TRecurringFrame::accountGroupChangedHook() = nullptr;
        SectionFixture::TearDown();
    }

    // The dataset the frame edits; its state and values show what typing did before any post.
    Dataset* definitions() const { return module->qRecurTransactions(); }

    // Types a value into a cell of the current row as the cell editor would hand it over.
    static bool type(TRecurringFrame* frame, const QString& field, const QVariant& value)
    {
        // setData on the model takes the value as the cell editor would hand it over; the returned
        // bool reports whether the model accepted it.
        QAbstractItemModel* model = frame->grid()->model();
        const int column = frame->scheduleGrid()->columnOf(field);
        return model->setData(model->index(frame->grid()->recordSet()->currentRow(), column), value, Qt::EditRole);
    }

    static QString shown(TRecurringFrame* frame, const QString& field)
    {
        // Reads the display text of the current row's cell, which for lookup columns is a name
        // rather than the stored key.
        QAbstractItemModel* model = frame->grid()->model();
        return model->index(frame->grid()->recordSet()->currentRow(), frame->scheduleGrid()->columnOf(field)).data().toString();
    }

    std::vector<QDate> forecastDates(int definition)
    {
        std::vector<QDate> dates;
        // Forecast rows of one definition, by date, so a run can be compared in order with an
        // expected list.
        for (const QVariantList& row : rows("SELECT TRDATE FROM TRANSACTIONS WHERE TRST = '0' AND TRRECURID = :d "
                                            "ORDER BY TRDATE",
                                            {{"d", definition}}))
            dates.push_back(row.value(0).toDate());
        return dates;
    }

    // TRST from "A" to "H" is the range counted here as definitions, so forecast rows with TRST
    // "0" and actual rows with "1" are left out.
    int definitionCount() { return scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST BETWEEN 'A' AND 'H'").toInt(); }
};

} // namespace

TEST_F(RecurringSectionTest, AMonthlyDefinitionEnteredHereIsForecastWhenTheSectionIsLeft)
{
    addAccount("1", "Bank");
    addAccount("2", "Card");
    TRecurringFrame* frame = showFrame<TRecurringFrame>();
    // With accounts present the main panel is shown instead of the setup prompt.
    ASSERT_TRUE(frame->mainPanelShown());
    frame->grid()->setFocus();
    frame->aNewTransaction()->trigger();
    ASSERT_EQ(definitions()->state(), RecordSet::State::Insert);
    // A new definition starts with today's date and TRST "D", which the grid shows as "Monthly".
    EXPECT_EQ(definitions()->value("TRDATE").toDate(), QDate::currentDate());
    EXPECT_EQ(definitions()->value("TRST").toString(), "D");
    EXPECT_EQ(shown(frame, "TRST"), "Monthly");

    const QDate today = QDate::currentDate();
    const QDate start = today.addDays(-40);
    // The start is 40 days back so the forecast must include past months as well as future ones.
    EXPECT_TRUE(type(frame, "TRDATE", start));
    EXPECT_TRUE(type(frame, "TRTYPEID", 2));
    EXPECT_TRUE(type(frame, "TRDACC01CREAA", 120.5));
    EXPECT_TRUE(type(frame, "TRRMK", "Rent"));
    // Leaving the section posts the definition and generates its forecast.
    frame->deactivate();

    ASSERT_EQ(definitionCount(), 1);
    const int definition = scalar("SELECT TRID FROM TRANSACTIONS WHERE TRST = 'D'").toInt();
    // Start date plus n months (the day clamped to the month's end), through today plus the
    // 31 days of the horizon.
    std::vector<QDate> expected;
    // For a start 40 days back this gives three dates: the start, one month later (9 to 12 days
    // ago) and two months later (19 to 22 days ahead); three months later is past today plus 31.
    for (int n = 0; start.addMonths(n) <= today.addDays(31); ++n)
        expected.push_back(start.addMonths(n));
    EXPECT_EQ(forecastDates(definition), expected);
    // Every forecast row copies the definition's amount, comment and type id.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '0' AND TRRECURID = :d AND TRDACC01CREAA = 120.5 "
                     "AND TRRMK = 'Rent' AND TRTYPEID = 2",
                     {{"d", definition}})
                  .toInt(),
              static_cast<int>(expected.size()));
    // Forecasting creates no actual rows with TRST "1".
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '1'").toInt(), 0);

    // Shown again and left again: the forecast is not doubled.
    frame->activate();
    frame->deactivate();
    // A second leave regenerates the same dates without adding to them.
    EXPECT_EQ(forecastDates(definition), expected);

    // A new start date moves the whole forecast with it.
    frame->activate();
    ASSERT_TRUE(definitions()->locate({"TRID"}, {definition}));
    const QDate moved = today.addDays(-3);
    EXPECT_TRUE(type(frame, "TRDATE", moved));
    frame->deactivate();
    expected.clear();
    // For a start 3 days back the run holds two dates: the start and one month later, 25 to 28
    // days ahead.
    for (int n = 0; moved.addMonths(n) <= today.addDays(31); ++n)
        expected.push_back(moved.addMonths(n));
    EXPECT_EQ(forecastDates(definition), expected);
}

TEST_F(RecurringSectionTest, ANewDefinitionNothingWasTypedIntoIsNotStored)
{
    addAccount("1", "Bank");
    TRecurringFrame* frame = showFrame<TRecurringFrame>();
    frame->grid()->setFocus();
    frame->aNewTransaction()->trigger();
    ASSERT_EQ(definitions()->state(), RecordSet::State::Insert);
    // Leaving with an untouched new definition drops it: nothing is stored and the edit mark is
    // cleared.
    frame->deactivate();
    EXPECT_EQ(definitionCount(), 0);
    EXPECT_FALSE(ProcessState::instance().EditInProgress);
}

TEST_F(RecurringSectionTest, TheTypeCellBringsItsBudgetCategoryAndLookupsShowNames)
{
    addAccount("1", "Bank");
    // A definition stored with TRST "A" and category 951, read by the frame when it is shown.
    addTransaction("A", QDate(2024, 5, 6), 2, {{"TRDACC01CREAA", 10.0}}, 951);
    TRecurringFrame* frame = showFrame<TRecurringFrame>();
    ASSERT_EQ(definitions()->rowCount(), 1);
    EXPECT_EQ(shown(frame, "TRST"), "Weekly");
    EXPECT_EQ(shown(frame, "TRTYPEID"), "Expense");
    // Lookup columns show the name from TITLES, not the stored id.
    EXPECT_EQ(shown(frame, "TRCAT1"), scalar("SELECT TIDSC30 FROM TITLES WHERE TITYPE = 'C1' AND TIID = 951").toString());
    EXPECT_TRUE(type(frame, "TRTYPEID", 4));
    // Choosing type 4 replaces the category with 990 in the dataset, before any post.
    EXPECT_EQ(definitions()->value("TRCAT1").toInt(), 990);
    EXPECT_EQ(shown(frame, "TRTYPEID"), "Transfer");

    // A place that is not in the list yet is created from what was typed.
    const int placeColumn = frame->scheduleGrid()->columnOf("TRCAT2");
    auto* places = qobject_cast<LookupDelegate*>(frame->grid()->itemDelegateForColumn(placeColumn));
    ASSERT_NE(places, nullptr);
    const QModelIndex place = frame->grid()->model()->index(definitions()->currentRow(), placeColumn);
    // keyFor with a name not yet in the list creates the item and returns its key.
    const QVariant key = places->keyFor(place, "Corner shop", -1);
    ASSERT_TRUE(key.isValid());
    EXPECT_TRUE(type(frame, "TRCAT2", key));
    EXPECT_EQ(shown(frame, "TRCAT2"), "Corner shop");
    EXPECT_EQ(places->keyFor(place, "Corner shop", -1), key); // the same name again is the same item

    frame->deactivate();
    // After leaving, the category set by the type and the new place are stored with the
    // definition.
    EXPECT_EQ(scalar("SELECT TRCAT1 FROM TRANSACTIONS WHERE TRST = 'A'").toInt(), 990);
    EXPECT_EQ(scalar("SELECT T.TIDSC30 FROM TRANSACTIONS R JOIN TITLES T ON T.TIID = R.TRCAT2 AND T.TITYPE = 'C2' "
                     "WHERE R.TRST = 'A'")
                  .toString(),
              "Corner shop");
}

TEST_F(RecurringSectionTest, DeletingAsksWhileDeleteConfirmationsAreOnAndTheForecastFollows)
{
    addAccount("1", "Bank");
    // Each case gives the confirmation setting, the answer to give, how many questions are
    // expected and whether the definition should be gone.
    struct Case
    {
        bool confirm;
        QMessageBox::StandardButton answer;
        int asked;
        bool deleted;
    };
    const Case cases[] = {{true, QMessageBox::No, 1, false}, {true, QMessageBox::Yes, 1, true},
                          {false, QMessageBox::Yes, 0, true}};
    for (const Case& c : cases) {
        const int definition = addTransaction("D", QDate::currentDate(), 2, {{"TRDACC01CREAA", 5.0}});
        // The forecast is generated first so the test can see it removed along with the
        // definition.
        ScheduledSectionLists::regenerateForecast();
        ASSERT_FALSE(forecastDates(definition).empty());
        Settings::instance().confirmDelete = c.confirm;
        TRecurringFrame* frame = showFrame<TRecurringFrame>();
        ASSERT_TRUE(definitions()->locate({"TRID"}, {definition}));
        frame->grid()->setFocus();
        {
            // The answerer replies to the message boxes shown within this block and records their
            // texts in seen.
            MessageBoxAnswerer answerer(c.answer);
            frame->aDeleteTransaction()->trigger();
            ASSERT_EQ(answerer.seen.size(), c.asked) << "confirm " << c.confirm;
            if (c.asked) {
                EXPECT_EQ(answerer.seen[0].text, QLatin1String(DeleteQuestions::SelectedRecords));
            }
        }
        frame->deactivate();
        const bool exists = scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRID = :d", {{"d", definition}}).toInt() == 1;
        EXPECT_EQ(exists, !c.deleted) << "confirm " << c.confirm << " answer " << c.answer;
        // A deleted definition loses its forecast once the section is left; a kept one keeps it.
        EXPECT_EQ(forecastDates(definition).empty(), c.deleted);
        // A kept definition is removed directly so the next case starts with no definitions.
        if (exists)
            exec("DELETE FROM TRANSACTIONS WHERE TRID = :d", {{"d", definition}});
        // The fixture's window is reset before the next case shows the frame again.
        window.reset();
    }
}

// "Delete Scheduled Transaction" acts on rows: a selected column is refused before any question;
// selected rows go together, all or none.
TEST_F(RecurringSectionTest, DeletingTakesSelectedRowsTogetherAndRefusesAColumn)
{
    addAccount("1", "Bank");
    // Confirmations are off, so the only boxes shown are the ones checked below.
    Settings::instance().confirmDelete = false;
    for (const char* comment : {"rent", "phone", "gym"}) {
        const int id = addTransaction("D", QDate(2024, 1, 5), 2, {{"TRDACC01CREAA", 5.0}});
        exec("UPDATE TRANSACTIONS SET TRRMK = :c WHERE TRID = :id", {{"c", comment}, {"id", id}});
    }
    TRecurringFrame* frame = showFrame<TRecurringFrame>();
    TallicorGrid* grid = frame->grid();
    grid->setFocus();
    // Selecting a column is refused with a message before anything is asked or deleted.
    grid->selectColumns({frame->scheduleGrid()->columnOf("TRRMK")});
    {
        MessageBoxAnswerer ok;
        frame->aDeleteTransaction()->trigger();
        ASSERT_EQ(ok.seen.size(), 1);
        EXPECT_EQ(ok.seen[0].text, TextForDrawing(QLatin1String(SectionCommandTexts::SelectRowsToDelete)));
    }
    EXPECT_EQ(definitionCount(), 3);

    exec("CREATE EXCEPTION E_TEST_KEPT 'This definition is kept.'");
    exec("CREATE TRIGGER T_TEST_KEEP FOR TRANSACTIONS BEFORE DELETE AS BEGIN "
         "IF (OLD.TRRMK = 'rent') THEN EXCEPTION E_TEST_KEPT; END");
    // With every row selected, the trigger's refusal on "rent" keeps all three, since the rows go
    // together.
    grid->selectAll();
    {
        MessageBoxAnswerer ok;
        frame->aDeleteTransaction()->trigger();
        EXPECT_EQ(ok.seen.size(), 1) << "the database's refusal is shown";
    }
    EXPECT_EQ(definitionCount(), 3);
    // The dataset still lists three rows, so the refused rows are shown again.
    EXPECT_EQ(definitions()->rowCount(), 3);

    exec("DROP TRIGGER T_TEST_KEEP");
    // Without the trigger the two selected rows go together, leaving only "rent".
    grid->selectRows({definitions()->findRow({"TRRMK"}, {"phone"}), definitions()->findRow({"TRRMK"}, {"gym"})});
    frame->aDeleteTransaction()->trigger();
    EXPECT_EQ(definitionCount(), 1);
    EXPECT_EQ(scalar("SELECT TRRMK FROM TRANSACTIONS WHERE TRST BETWEEN 'A' AND 'H'").toString(), "rent");
    EXPECT_EQ(definitions()->rowCount(), 1);
}

TEST_F(RecurringSectionTest, DefinitionsMoveOnlyAmongThoseOfTheirStartDate)
{
    addAccount("1", "Bank");
    const QDate date(2024, 6, 1);
    const int first = addTransaction("D", date, 2, {{"TRDACC01CREAA", 1.0}});
    const int second = addTransaction("D", date, 2, {{"TRDACC01CREAA", 2.0}});
    // Two definitions share 1 June and one starts three days later, so a move is allowed only
    // between the first two.
    const int later = addTransaction("D", date.addDays(3), 2, {{"TRDACC01CREAA", 3.0}});
    TRecurringFrame* frame = showFrame<TRecurringFrame>();
    const auto order = [this] {
        QList<int> ids;
        for (int row = 0; row < definitions()->rowCount(); ++row)
            ids << definitions()->valueAt(row, definitions()->fieldIndex("TRID")).toInt();
        return ids;
    };
    ASSERT_EQ(order(), (QList<int>{first, second, later}));
    frame->grid()->setFocus();

    definitions()->locate({"TRID"}, {second});
    // Moving "second" up swaps it with "first" on the same date; the cursor and the selection stay
    // on the moved row, now row 0.
    frame->aMoveUp()->trigger();
    EXPECT_EQ(order(), (QList<int>{second, first, later}));
    EXPECT_EQ(definitions()->value("TRID").toInt(), second);
    EXPECT_EQ(frame->grid()->selectedRowNumbers(), QList<int>{0});

    definitions()->locate({"TRID"}, {later});
    MessageBoxAnswerer ok;
    // The row above "later" has another start date, so the move is refused with
    // SortedByDateMessage and the order is kept.
    frame->aMoveUp()->trigger();
    ASSERT_EQ(ok.seen.size(), 1);
    EXPECT_EQ(ok.seen[0].text, ScheduledSectionLists::SortedByDateMessage);
    EXPECT_EQ(order(), (QList<int>{second, first, later}));
}

TEST_F(RecurringSectionTest, AccountColumnsFollowTheAccountsAndTheChosenGroup)
{
    addAccount("1", "Bank");
    exec("UPDATE ACCOUNTS SET ACGROUP1 = 1 WHERE ACNAME = 'Bank'");
    addAccount("1", "Savings");
    // Bank is in group 1 and Savings in group 2, so the chosen group decides which pair of columns
    // is shown.
    exec("UPDATE ACCOUNTS SET ACGROUP2 = 1 WHERE ACNAME = 'Savings'");
    int groupChanges = 0;
    // Counts calls of the static hook; TearDown clears it because it captures a local.
    TRecurringFrame::accountGroupChangedHook() = [&] { ++groupChanges; };
    TRecurringFrame* frame = showFrame<TRecurringFrame>();
    ScheduleGrid* schedule = frame->scheduleGrid();
    TallicorGrid* grid = frame->grid();
    const auto hidden = [&](const QString& field) { return grid->isColumnHidden(schedule->columnOf(field)); };
    EXPECT_FALSE(hidden("TRDACC01DEBAA"));
    EXPECT_FALSE(hidden("TRDACC01CREAA"));
    // With the starting group only Bank's pair shows; the other pairs and TRID stay hidden.
    EXPECT_TRUE(hidden("TRDACC02DEBAA"));
    EXPECT_TRUE(hidden("TRDACC03DEBAA"));
    EXPECT_TRUE(hidden("TRCACC01DEBAA"));
    EXPECT_TRUE(hidden("TRID"));
    // Each column of a pair is titled with the account name, a line break and its sign.
    EXPECT_EQ(grid->model()->headerData(schedule->columnOf("TRDACC01DEBAA"), Qt::Horizontal).toString(), "Bank\n+");
    EXPECT_EQ(grid->model()->headerData(schedule->columnOf("TRDACC01CREAA"), Qt::Horizontal).toString(), "Bank\n-");
    // The account's name is drawn once across its pair, over the "+" and "-" titles.
    auto* pairTitles = grid->horizontalHeader()->findChild<PairTitleOverlay*>(QStringLiteral("pairTitles"));
    ASSERT_NE(pairTitles, nullptr);
    // The overlay returns the account name for both columns of a shown pair.
    EXPECT_EQ(pairTitles->titleOver(schedule->columnOf("TRDACC01DEBAA")), "Bank");
    EXPECT_EQ(pairTitles->titleOver(schedule->columnOf("TRDACC01CREAA")), "Bank");
    EXPECT_EQ(pairTitles->titleOver(schedule->columnOf("TRDACC02DEBAA")), "") << "a hidden pair has no title";

    frame->accountGroups()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the test emits it as a pick by the user would.
    emit frame->accountGroups()->activated(1);
    // The choice is saved in Settings and announced once through the hook; Bank's pair hides and
    // Savings' pair shows.
    EXPECT_EQ(Settings::instance().accountGroup, 1);
    EXPECT_EQ(groupChanges, 1);
    EXPECT_TRUE(hidden("TRDACC01DEBAA"));
    EXPECT_FALSE(hidden("TRDACC02DEBAA"));
    EXPECT_EQ(pairTitles->titleOver(schedule->columnOf("TRDACC02DEBAA")), "Savings");

    // An account added elsewhere shows at the next showing.
    frame->deactivate();
    module->qAccountsInvestment()->open();
    module->qAccountsInvestment()->append();
    module->qAccountsInvestment()->setValue("ACNAME", "Fund");
    module->qAccountsInvestment()->setValue("ACGROUP2", 1);
    // The new investment account is posted through the module while the frame is not shown.
    module->post(*module->qAccountsInvestment());
    module->qAccountsInvestment()->close();
    frame->activate();
    // Showing the frame again reads the accounts anew, so the Fund pair appears titled with its
    // name.
    EXPECT_FALSE(hidden("TRIACC01DEBAA"));
    EXPECT_EQ(grid->model()->headerData(schedule->columnOf("TRIACC01CREAA"), Qt::Horizontal).toString(), "Fund\n-");

    // Renamed and regrouped elsewhere (which no one announces): the next showing follows.
    frame->deactivate();
    // Changed by plain SQL, with no notice to the frame; the next activate still reads the new
    // name and group.
    exec("UPDATE ACCOUNTS SET ACNAME = 'Pension' WHERE ACNAME = 'Fund'");
    exec("UPDATE ACCOUNTS SET ACGROUP2 = 1 WHERE ACNAME = 'Bank'");
    frame->activate();
    EXPECT_EQ(pairTitles->titleOver(schedule->columnOf("TRIACC01DEBAA")), "Pension");
    EXPECT_FALSE(hidden("TRDACC01DEBAA")) << "Bank joined the shown group";
    EXPECT_EQ(pairTitles->titleOver(schedule->columnOf("TRDACC01DEBAA")), "Bank");
    // Moved: the pairs follow their accounts.
    frame->deactivate();
    // Savings is moved before Bank in the grid order, so the first pair now belongs to Savings.
    module->accounts().changeGridOrder(AccountKind::Debit, 2, 1); // Savings first
    frame->activate();
    EXPECT_EQ(pairTitles->titleOver(schedule->columnOf("TRDACC01DEBAA")), "Savings");
    EXPECT_EQ(pairTitles->titleOver(schedule->columnOf("TRDACC02DEBAA")), "Bank");
    // The group is a shared setting, so it is put back for later tests.
    Settings::instance().accountGroup = 0;
}

TEST_F(RecurringSectionTest, WithoutAccountsThePromptBlinksInPlaceOfTheGrid)
{
    TRecurringFrame* frame = showFrame<TRecurringFrame>();
    // With no accounts the grid panel is hidden and the setup prompt runs instead.
    EXPECT_FALSE(frame->mainPanelShown());
    EXPECT_TRUE(frame->setupPrompt()->running());
    // New Transaction does nothing while the prompt is shown.
    frame->aNewTransaction()->trigger();
    EXPECT_NE(definitions()->state(), RecordSet::State::Insert);

    SetupAccountsPrompt* prompt = frame->setupPrompt();
    std::vector<bool> shownAfterTick;
    for (int tick = 1; tick <= 10; ++tick) {
        prompt->tick();
        shownAfterTick.push_back(!prompt->isHidden());
    }
    // The prompt is visible after ticks 1 to 7 and 9, and hidden after ticks 8 and 10.
    EXPECT_EQ(shownAfterTick, (std::vector<bool>{true, true, true, true, true, true, true, false, true, false}));
    frame->deactivate();
    // Leaving the section stops the prompt.
    EXPECT_FALSE(prompt->running());
}
