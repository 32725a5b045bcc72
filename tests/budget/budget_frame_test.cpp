// The Monthly Budget section in a real window on the offscreen platform.
#include "TestSql.h"
#include "DataModuleFixture.h"
#include "budget/ui/BudgetSection.h"
#include "budget/ui/BudgetTemplateFrame.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "store/dataset/Dataset.h"
#include "tests/shell/ui/framework/UiTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

using K = BudgetList::Kind;

// Each test starts from a data module with the starter categories removed. Only the categories the
// test inserts appear in each list, followed by the "Other" row that the tests expect at the end.
class BudgetFrameTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        exec(TestSql::RemoveStarterCategories);
        Settings& s = Settings::instance();
        // confirmDelete is on so that the Delete command asks before deleting, which
        // CommandsActOnTheFocusedListAndDeleteAsks answers both ways. Rounding codes of 0 give the
        // formats that the expected strings assume.
        s.confirmDelete = true;
        s.roundAmounts = 0;
        s.roundRatios = 0;
    }
    void TearDown() override
    {
        // Destroys the window, and with it the frame parented to it, before the fixture's own
        // teardown runs.
        window.reset();
        DataModuleFixture::TearDown();
    }
    void params(bool savings, bool investments)
    {
        // Both flags are written as parameters and then loaded by readParams. They must be set
        // before show() builds the frame, which decides from them which lists, panels and boxes
        // are visible.
        module->writeParam("EnablePlannedSavings", savings ? "True" : "False");
        module->writeParam("EnableFutureIncome", investments ? "True" : "False");
        module->readParams();
    }
    TBudgetTemplateFrame* show()
    {
        // The section registers with a local hooks object. The frame is then created by id through
        // the catalogue as a child of the window, which owns it.
        MainFormHooks hooks;
        BudgetSection::install(hooks);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* frame = static_cast<TBudgetTemplateFrame*>(SectionCatalog::create(TBudgetTemplateFrame::FrameId, window.get()));
        layout->addWidget(frame);
        window->resize(1000, 650);
        window->show();
        // The frame is activated only after the window is exposed, so checks that depend on
        // geometry see laid-out widgets.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        frame->activate();
        return frame;
    }
    // Reads the display text of the column bound to a field. This is the formatted string the user
    // sees, not the stored value.
    static QString cell(TallicorGrid* grid, int row, const QString& field)
    {
        return grid->model()->index(row, grid->columnOfField(field)).data().toString();
    }
    // Inserts a budget category (TITYPE C1) and returns its new TIID. In these tests class "1"
    // holds income, "2" expenses, "5" investments and "6" savings.
    int category(const QString& cls, int order, const QString& name, double goal)
    {
        return insert("TITLES", {{"TITYPE", "C1"}, {"TICID", cls}, {"TIORDER", order}, {"TIDSC30", name}, {"TIAA", goal}},
                      "TIID")
            .toInt();
    }

    RecordingShellHost host;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(BudgetFrameTest, ListsPercentagesAndTotalsAsTheUserSeesThem)
{
    // Both optional lists are enabled, so the right panel for savings and investments is expected
    // to show.
    params(true, true);
    category("1", 1, "Salary", 3000);
    category("2", 1, "Rent", 2000);
    category("2", 2, "Food", 500);
    category("5", 1, "Pension plan", 200);
    category("6", 1, "Holiday fund", 300);
    TBudgetTemplateFrame* frame = show();
    ASSERT_EQ(BudgetSection::frame(), frame);
    EXPECT_TRUE(frame->rightPanel()->isVisible());
    TallicorGrid* expense = frame->grid(K::Expense);
    EXPECT_EQ(cell(expense, 0, "TIDSC30"), "Rent");
    EXPECT_EQ(cell(expense, 0, "PCNT_CALC"), "80.00%"); // 2000 of 2500, ratios not rounded to whole-number display
    EXPECT_EQ(cell(expense, 2, "PCNT_CALC"), "") << "Other has no goal";
    // The Other row at index 2 keeps its name locked but leaves its goal open to editing.
    EXPECT_FALSE(expense->model()->flags(expense->model()->index(2, expense->columnOfField("TIDSC30"))) &
                 Qt::ItemIsEditable);
    EXPECT_TRUE(expense->model()->flags(expense->model()->index(2, expense->columnOfField("TIAA"))) & Qt::ItemIsEditable);
    // Salary 3000 less Rent 2000 and Food 500 gives 500 monthly savings. Adding the 200 pension
    // plan gives the 700 total, while the 300 holiday fund stays out of both.
    EXPECT_EQ(frame->monthlySavingsBox()->text(), "500.00");
    EXPECT_EQ(frame->monthlyTotalSavingsBox()->text(), "700.00");
    EXPECT_EQ(expense->footerText(expense->columnOfField("TIAA")), "2,500.00");

    // a goal typed into the grid changes the totals and every percent of its list
    QAbstractItemModel* model = expense->model();
    // Raising Food from 500 to 1000 makes expenses 3000, equal to income, so monthly savings fall
    // to zero and Rent becomes 2000 of 3000.
    ASSERT_TRUE(model->setData(model->index(1, expense->columnOfField("TIAA")), 1000.0, Qt::EditRole));
    // The totals and percents are checked only after finishEditing ends the edit on the expense
    // list.
    frame->budget().list(K::Expense).finishEditing();
    EXPECT_EQ(frame->monthlySavingsBox()->text(), ".00"); // the amount format shows no leading zero
    EXPECT_EQ(cell(expense, 0, "PCNT_CALC"), "67.00%"); // 66.7 to a whole number
    EXPECT_TRUE(ProcessState::instance().BalanceSheetStale);
}

TEST_F(BudgetFrameTest, WithoutSavingsOrInvestmentsOnlyTheTwoListsShow)
{
    // With both options off, the right panel and the total box hide, and the savings list is never
    // opened.
    params(false, false);
    TBudgetTemplateFrame* frame = show();
    EXPECT_FALSE(frame->rightPanel()->isVisible());
    EXPECT_TRUE(frame->monthlySavingsBox()->isVisible());
    EXPECT_FALSE(frame->monthlyTotalSavingsBox()->isVisible());
    EXPECT_FALSE(frame->budget().list(K::Savings).isOpen());
}

// With only the savings list in use the total box still shows; a savings goal is not part of it.
TEST_F(BudgetFrameTest, SavingsAloneShowsTheTotalBoxWithoutTheSavingsGoals)
{
    // With only savings enabled, the total is Salary 3000 less Rent 2000, which is 1000. No
    // investments are added and the 300 holiday fund is excluded.
    params(true, false);
    category("1", 1, "Salary", 3000);
    category("2", 1, "Rent", 2000);
    category("6", 1, "Holiday fund", 300);
    TBudgetTemplateFrame* frame = show();
    EXPECT_TRUE(frame->rightPanel()->isVisible());
    EXPECT_TRUE(frame->monthlyTotalSavingsBox()->isVisible());
    EXPECT_EQ(frame->monthlyTotalSavingsBox()->text(), "1,000.00");

    // each box stands under its list's "Monthly Goal" column, also after the column is widened
    const auto boxLeft = [](QWidget* box) { return box->mapToGlobal(QPoint(0, 0)).x(); };
    // Left edge of the goal column in global coordinates, taken from the column's position inside
    // the grid's viewport. This lets it be compared with a box placed elsewhere in the frame.
    const auto goalLeft = [](TallicorGrid* grid) {
        const int column = grid->columnOfField("TIAA");
        return grid->viewport()->mapToGlobal(QPoint(grid->columnViewportPosition(column), 0)).x();
    };
    TallicorGrid* income = frame->grid(K::Income);
    TallicorGrid* savings = frame->grid(K::Savings);
    // A short wait lets the frame position the boxes before their coordinates are read.
    QTest::qWait(20);
    EXPECT_EQ(boxLeft(frame->monthlySavingsBox()), goalLeft(income));
    EXPECT_EQ(boxLeft(frame->monthlyTotalSavingsBox()), goalLeft(savings));
    // Widening the income goal column by 40 pixels must move the monthly savings box and give it
    // the new width.
    income->setColumnWidth(income->columnOfField("TIAA"), income->columnWidth(income->columnOfField("TIAA")) + 40);
    QTest::qWait(20);
    EXPECT_EQ(boxLeft(frame->monthlySavingsBox()), goalLeft(income));
    EXPECT_EQ(frame->monthlySavingsBox()->width(), income->columnWidth(income->columnOfField("TIAA")));
}

TEST_F(BudgetFrameTest, CommandsActOnTheFocusedListAndDeleteAsks)
{
    params(true, false);
    category("2", 1, "Rent", 2000);
    category("2", 2, "Food", 500);
    TBudgetTemplateFrame* frame = show();
    TallicorGrid* expense = frame->grid(K::Expense);
    // Commands act on the list whose grid has focus, so focus is set and given time to arrive
    // before any command is triggered.
    expense->setFocus();
    QTest::qWait(10);
    Dataset* list = frame->budget().list(K::Expense).dataset();
    // The cursor starts on Food at row 1. Moving it up puts Food first, and the cursor follows it
    // to row 0.
    list->moveTo(1);
    frame->aMoveUp()->trigger();
    EXPECT_EQ(cell(expense, 0, "TIDSC30"), "Food");
    EXPECT_EQ(list->currentRow(), 0);

    {
        // Answering No must show the confirmation exactly once and leave all three rows (Food,
        // Rent, Other) in place.
        MessageBoxAnswerer no(QMessageBox::No);
        frame->aDeleteBudget()->trigger();
        ASSERT_EQ(no.seen.size(), 1);
        EXPECT_EQ(no.seen[0].text, "Are you sure you want to delete selected record(s)?");
    }
    EXPECT_EQ(list->rowCount(), 3);
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        // With Yes the current row, Food at index 0, is deleted, leaving Rent and Other.
        frame->aDeleteBudget()->trigger();
    }
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(cell(expense, 0, "TIDSC30"), "Rent");

    // Ctrl+N on a list, leaving it blank: nothing is stored when the section is left
    frame->aNewBudget()->trigger();
    EXPECT_EQ(list->state(), RecordSet::State::Insert);
    // Counts the stored categories before leaving, to show that the blank inserted row is not
    // written.
    const int before = scalar("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1'").toInt();
    frame->deactivate();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C1'").toInt(), before);
    // Deactivation also writes the template into the BUDGET table, so that table is not empty
    // afterwards.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM BUDGET").toInt(), 0) << "leaving rolled the template out";
}
