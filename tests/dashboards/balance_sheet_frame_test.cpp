// The budget dashboard in a real window on the offscreen platform: groups, columns, the chart,
// editing in place and the click through to the register.
#include "DataModuleFixture.h"
#include "dashboards/ui/BalanceSheetChart.h"
#include "dashboards/ui/BalanceSheetFrame.h"
#include "dashboards/ui/BalanceSheetModel.h"
#include "dashboards/ui/DashboardSection.h"
#include "shell/ProcessState.h"
#include "shell/IniFile.h"
#include "shell/Settings.h"
#include "shell/ui/grid/GridLayouts.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "store/dataset/MemTable.h"
#include "tests/shell/ui/framework/UiTestSupport.h"
#include "transactions/AmountEntry.h"
#include "transactions/register/RegisterRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

using M = BalanceSheetModel;

// Each test starts in the current year with a food expense and a salary income category. Each has
// one January transaction and one January budget, so the dashboard opens on that year with these
// figures.
class BalanceSheetFrameTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        Settings& s = Settings::instance();
        // Amount rounding code 1 gives whole units, as the "300" and "1,600" strings and the
        // 250.4-to-250 write show. Ratio code 0 gives "95.00%".
        s.roundAmounts = 1;
        s.roundRatios = 0;
        // Last month's expenses are shown and the % of Budget column starts hidden, which the
        // first test checks and then changes.
        s.showLastMonthExpenses = true;
        s.showExpensesActual = false;
        s.balanceSheetExpandedState = 0;
        // A year of 0 leaves the choice to the frame, which the first test expects to pick the
        // current year.
        ProcessState::instance().DashboardYear = 0;
        const int year = QDate::currentDate().year();
        food = addItem("C1", "Food", "2");
        salary = addItem("C1", "Salary", "1");
        exec("UPDATE TITLES SET TIORDER = 1 WHERE TITYPE = 'C1' AND TIID IN (:a, :b)", {{"a", food}, {"b", salary}});
        addAccount("1", "Checking");
        // In January, 2100 of salary is received and 100 is spent on food. The January budgets
        // below are 400 for food (type E) and 2000 for salary (type I).
        addTransaction("1", QDate(year, 1, 10), 1, {{"TRDACC01DEBAA", 2100.0}}, salary);
        addTransaction("1", QDate(year, 1, 12), 2, {{"TRDACC01CREAA", 100.0}}, food);
        exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', :y, 1, :c, 400)", {{"y", year}, {"c", food}});
        exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('I', :y, 1, :c, 2000)", {{"y", year}, {"c", salary}});
    }
    void TearDown() override
    {
        window.reset();
        // Clears any register request a drill-down left behind, so it does not carry into the next
        // test.
        RegisterRequest::instance().clear();
        DataModuleFixture::TearDown();
    }
    TBalanceSheetFrame* show()
    {
        // The frame comes back shown but inactive from create(). Activation is the step the layout
        // test delays.
        TBalanceSheetFrame* frame = create();
        frame->activate();
        return frame;
    }
    // The frame in a shown window, not yet activated (as at start-up, when the layouts are read).
    TBalanceSheetFrame* create()
    {
        MainFormHooks hooks;
        DashboardSection::install(hooks);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // The section registers with the local hooks first. The frame is then created by id
        // through the catalogue as a child of the window.
        auto* frame = static_cast<TBalanceSheetFrame*>(SectionCatalog::create(TBalanceSheetFrame::FrameId, window.get()));
        layout->addWidget(frame);
        window->resize(1200, 800);
        window->show();
        // Waiting for exposure makes sizes and pixel positions valid for the layout, drag and
        // drawing checks.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return frame;
    }
    // The display row of a month line by its expense category.
    int lineRow(TBalanceSheetFrame* frame, int fiscalMonth, int expenseCategory)
    {
        M* model = frame->model();
        // Scans the display rows for a Line of the given fiscal month whose expense category cell,
        // read as an id in EditRole, matches. Returns -1 when there is none. Month 13 is the year
        // total line in these tests.
        for (int row = 0; row < model->rowCount(); ++row) {
            const M::DisplayRow& r = model->displayRow(row);
            if (r.kind == M::RowKind::Line && r.fiscalMonth == fiscalMonth &&
                model->index(row, M::ColExpCat).data(Qt::EditRole).toInt() == expenseCategory)
                return row;
        }
        return -1;
    }
    int footerRow(TBalanceSheetFrame* frame, int fiscalMonth)
    {
        // Finds the Footer row for a fiscal month, or returns -1.
        for (int row = 0; row < frame->model()->rowCount(); ++row)
            if (frame->model()->displayRow(row).kind == M::RowKind::Footer &&
                frame->model()->displayRow(row).fiscalMonth == fiscalMonth)
                return row;
        return -1;
    }

    RecordingShellHost host;
    std::unique_ptr<QWidget> window;
    // TIIDs of the two categories made in SetUp.
    int food = 0, salary = 0;
};

} // namespace

TEST_F(BalanceSheetFrameTest, TheYearMonthByMonthWithFootersAndTheChart)
{
    TBalanceSheetFrame* frame = show();
    const int year = QDate::currentDate().year();
    // Opening replaces the year of 0 with the current year, both in the shared state and in the
    // year box.
    EXPECT_EQ(ProcessState::instance().DashboardYear, year);
    EXPECT_EQ(frame->yearBox()->currentData().toInt(), year);
    M* model = frame->model();
    ASSERT_GT(model->rowCount(), 0);
    EXPECT_EQ(model->index(0, M::ColIncName).data().toString(), "January");
    const int january = lineRow(frame, 1, food);
    ASSERT_GE(january, 0);
    // Food's available figure for January is 300: the 400 budget less the 100 spent.
    EXPECT_EQ(model->index(january, M::ColAvailable).data().toString(), "300");
    // Income category names are indented under their month.
    EXPECT_EQ(model->index(january, M::ColIncName).data().toString(), "    Salary");
    const int footer = footerRow(frame, 1);
    EXPECT_EQ(model->index(footer, M::ColIncName).data().toString(), "Total");
    // The footer's savings budget of 1,600 is the 2000 income budget less the 400 expense budget.
    // Actual savings of 2,000 is 2100 received less 100 spent.
    EXPECT_EQ(model->index(footer, M::ColSaveBudget).data().toString(), "1,600");
    EXPECT_EQ(model->index(footer, M::ColSaveActual).data().toString(), "2,000");
    EXPECT_EQ(model->index(footer, M::ColSaveActualPct).data().toString(), "95.00%"); // 2000 / 2100 = 95.2

    // columns follow their check boxes; "% of Budget" starts hidden
    EXPECT_TRUE(frame->grid()->isColumnHidden(M::ColActualPct));
    EXPECT_FALSE(frame->grid()->isColumnHidden(M::ColExpPP));
    // Clicking the check box shows the column and stores the choice in the settings.
    frame->checkBox("% of Budget")->click();
    EXPECT_FALSE(frame->grid()->isColumnHidden(M::ColActualPct));
    EXPECT_TRUE(Settings::instance().showExpensesActual);

    // the chart draws the footers' figures
    const QList<QList<double>> series = frame->chart()->seriesValues();
    // The chart's January values come from the footer. Series 0 holds 2000 and series 3 holds 100.
    EXPECT_EQ(series[0].value(0), 2000.0);
    EXPECT_EQ(series[3].value(0), 100.0);
    const QString png = dir.path() + "/chart.png";
    // Writing the chart to a PNG in the fixture's directory must produce a readable image.
    EXPECT_TRUE(frame->chart()->savePng(png));
    EXPECT_TRUE(QImage(png).width() > 0);

    frame->expandAll(false);
    // Collapsing hides month lines but keeps footers, and records state 1 in the settings.
    EXPECT_TRUE(frame->grid()->isRowHidden(january));
    EXPECT_FALSE(frame->grid()->isRowHidden(footer));
    EXPECT_EQ(Settings::instance().balanceSheetExpandedState, 1);
    frame->expandAll(true);
    EXPECT_FALSE(frame->grid()->isRowHidden(january));
}

TEST_F(BalanceSheetFrameTest, EditingABudgetCellWritesItAndUpdatesTheGrid)
{
    TBalanceSheetFrame* frame = show();
    M* model = frame->model();
    const int february = lineRow(frame, 2, food);
    ASSERT_GE(february, 0);
    // February's food budget is editable. The year total line (month 13) and the actual figures
    // are not.
    const QModelIndex cell = model->index(february, M::ColExpBudget);
    ASSERT_TRUE(model->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(lineRow(frame, 13, food), M::ColExpBudget)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(february, M::ColExpActual)) & Qt::ItemIsEditable);
    // 250.4 is written as 250 under whole-unit rounding.
    ASSERT_TRUE(model->setData(cell, QStringLiteral("250.4"), Qt::EditRole));
    EXPECT_EQ(scalar("SELECT BSAA FROM BUDGET WHERE BSTYPE = 'E' AND BSFY = :y AND BSPN = 2 AND BSCAT1 = :c",
                     {{"y", QDate::currentDate().year()}, {"c", food}}),
              QVariant(250.0)) << "whole units by the amount rounding";
    EXPECT_EQ(model->index(february, M::ColExpBudget).data().toString(), "250");
    // Both the February line and its footer show the new 250, since food is the only expense.
    EXPECT_EQ(model->index(footerRow(frame, 2), M::ColExpBudget).data().toString(), "250");
    // The year total line adds the months: 400 for January plus 250 for February gives 650. The
    // chart's series 2 shows 250 at index 1, for February.
    EXPECT_EQ(model->index(lineRow(frame, 13, food), M::ColExpBudget).data().toString(), "650");
    EXPECT_EQ(frame->chart()->seriesValues()[2].value(1), 250.0);
}

// Through the grid's own editor, as a user types: a thousands separator is accepted, and an
// editor left without typing writes nothing.
TEST_F(BalanceSheetFrameTest, TheCellEditorTakesTypedAmounts)
{
    TBalanceSheetFrame* frame = show();
    M* model = frame->model();
    const int february = lineRow(frame, 2, food);
    ASSERT_GE(february, 0);
    const QModelIndex cell = model->index(february, M::ColExpBudget);
    // Uses the delegate the grid itself would use for this cell, so the test follows the same
    // editing path as a user typing.
    QAbstractItemDelegate* delegate = frame->grid()->itemDelegateForIndex(cell);
    QStyleOptionViewItem option;
    std::unique_ptr<QWidget> editor(delegate->createEditor(frame->grid()->viewport(), option, cell));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(line, nullptr) << "a text editor, not a spin box";

    // Loading the editor and writing it back unchanged must not mark any budget row as edited.
    delegate->setEditorData(line, cell);
    const QVariant before = scalar("SELECT COUNT(*) FROM BUDGET WHERE BSEDITED = 1");
    delegate->setModelData(line, model, cell);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BUDGET WHERE BSEDITED = 1"), before) << "nothing typed, nothing written";

    // The thousands separator is accepted, so "1,500" is written as 1500.
    line->setText(QStringLiteral("1,500"));
    delegate->setModelData(line, model, cell);
    EXPECT_EQ(scalar("SELECT BSAA FROM BUDGET WHERE BSTYPE = 'E' AND BSFY = :y AND BSPN = 2 AND BSCAT1 = :c",
                     {{"y", QDate::currentDate().year()}, {"c", food}}),
              QVariant(1500.0));
    // Reloading the editor shows the stored value without a separator.
    delegate->setEditorData(line, cell);
    EXPECT_EQ(line->text(), QStringLiteral("1500"));
}

TEST_F(BalanceSheetFrameTest, AClickOnAnActualFigureAsksTheRegisterForItsTransactions)
{
    TBalanceSheetFrame* frame = show();
    const int january = lineRow(frame, 1, food);
    // Budget cells are not links and do not drill down. Actual cells are links.
    EXPECT_FALSE(frame->drillDown(frame->model()->index(january, M::ColExpBudget))) << "a budget is no link";
    EXPECT_TRUE(frame->model()->isLink(frame->model()->index(january, M::ColExpActual)));
    // A drill-down on January's food actual fills the register request with the category, type E,
    // the current year and month 1, and leaves it pending.
    EXPECT_TRUE(frame->drillDown(frame->model()->index(january, M::ColExpActual)));
    const RegisterRequest& asked = RegisterRequest::instance();
    EXPECT_TRUE(asked.pending);
    EXPECT_EQ(asked.drillDown.category1, food);
    EXPECT_EQ(asked.drillDown.typeLetter, "E");
    EXPECT_EQ(asked.drillDown.first.year, QDate::currentDate().year());
    EXPECT_EQ(asked.drillDown.first.fromMonth, 1);
}

TEST_F(BalanceSheetFrameTest, TheFirstBudgetTypedTellsOnceHowAmountsAreRounded)
{
    Settings& settings = Settings::instance();
    // With firstRounding set, the next rounded entry is expected to show the notice.
    settings.firstRounding = true;
    TBalanceSheetFrame* frame = show();
    M* model = frame->model();
    const int february = lineRow(frame, 2, food);
    const int march = lineRow(frame, 3, food);
    ASSERT_GE(february, 0);
    ASSERT_GE(march, 0);
    // 250.4 is rounded, so the notice for rounding code 1 is shown and the flag is cleared.
    ASSERT_TRUE(model->setData(model->index(february, M::ColExpBudget), QStringLiteral("250.4"), Qt::EditRole));
    EXPECT_EQ(informations, QStringList{AmountEntry::roundingNotice(1)});
    EXPECT_FALSE(settings.firstRounding);
    // 120.6 is rounded too, but with the flag off no second notice appears.
    ASSERT_TRUE(model->setData(model->index(march, M::ColExpBudget), QStringLiteral("120.6"), Qt::EditRole));
    EXPECT_EQ(informations.size(), 1) << "the notice is shown once";
}

TEST_F(BalanceSheetFrameTest, DeleteClearsBudgetsOnlyFromAMonthLine)
{
    TBalanceSheetFrame* frame = show();
    M* model = frame->model();
    TallicorGrid* grid = frame->grid();
    const int year = QDate::currentDate().year();
    const int january = lineRow(frame, 1, food);
    const int footer = footerRow(frame, 1);
    ASSERT_GE(january, 0);
    ASSERT_GT(footer, january);
    auto januaryBudget = [&] {
        return scalar("SELECT BSAA FROM BUDGET WHERE BSTYPE = 'E' AND BSFY = :y AND BSPN = 1 AND BSCAT1 = :c",
                      {{"y", year}, {"c", food}});
    };

    // a selection from the line down to the footer, with the cursor on the footer: nothing happens
    grid->selectRectangle({january, M::ColExpBudget, footer, M::ColExpBudget});
    // The selection runs from January's line down to the footer, with the cursor on the footer.
    // Neither Delete nor Escape may change the 400 budget.
    grid->selectionModel()->setCurrentIndex(model->index(footer, M::ColExpBudget), QItemSelectionModel::NoUpdate);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(januaryBudget(), QVariant(400.0));
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(januaryBudget(), QVariant(400.0));

    // the same on the month line clears the budget through the shared grid commands
    grid->selectionModel()->setCurrentIndex(model->index(january, M::ColExpBudget), QItemSelectionModel::NoUpdate);
    grid->selectRectangle({january, M::ColExpBudget, january, M::ColExpBudget});
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(januaryBudget(), QVariant(0.0));
    EXPECT_EQ(model->index(january, M::ColExpBudget).data().toString(), "");
    EXPECT_GT(model->rowCount(), footer) << "lines are never deleted here";
}

TEST_F(BalanceSheetFrameTest, TheColumnLayoutIsRestoredAndSavedUnderGridBalanceSheet)
{
    // The frame is only created here, so the saved layouts are restored before activation, as at
    // start-up.
    TBalanceSheetFrame* frame = create();
    const QString section = QStringLiteral("GridBalanceSheet");
    IniFile ini;
    // Entries are keyed by grid name and column field. The width the tests check is the second
    // number in each value.
    ini.writeString(section, "grBalanceSheet.EXP_TIDSC30", "12,230");
    ini.writeString(section, "grBalanceSheet.EXP_BUDGET_AA", "16,95");
    ini.writeString(section, "grBalanceSheet.EXP_PY_AA", "13,77"); // a column that starts hidden
    // Restores every grid layout found under the window.
    GridLayouts::restoreAll(ini, GridLayouts::collect(window.get()));
    frame->activate();
    TallicorGrid* grid = frame->grid();
    EXPECT_EQ(grid->columnWidth(M::ColExpName), 230);
    EXPECT_EQ(grid->columnWidth(M::ColExpBudget), 95);
    EXPECT_EQ(grid->columnWidth(M::ColIncName), 150) << "the starting width where nothing was saved";

    // a width the user gives survives a rebuild and the column rules
    grid->horizontalHeader()->resizeSection(M::ColIncName, 180);
    frame->showYear(QDate::currentDate().year(), true);
    frame->checkBox("Last Year Expenses")->click();
    EXPECT_EQ(grid->columnWidth(M::ColIncName), 180);
    EXPECT_EQ(grid->columnWidth(M::ColExpName), 230);
    EXPECT_EQ(grid->columnWidth(M::ColExpPY), 77);

    IniFile saved;
    // Saving writes the user's 180 for the income name column next to the restored entries, each
    // in the same two-number form.
    GridLayouts::saveAll(saved, GridLayouts::collect(window.get()));
    EXPECT_EQ(saved.readString(section, "grBalanceSheet.EXP_TIDSC30"), "12,230");
    EXPECT_EQ(saved.readString(section, "grBalanceSheet.INC_TIDSC30"), "5,180");
    EXPECT_EQ(saved.readString(section, "grBalanceSheet.EXP_PY_AA"), "13,77");
}

TEST_F(BalanceSheetFrameTest, AWidthTheUserDragsGoesToEveryVisibleAmountColumn)
{
    // Last year's expenses are off, so that column starts hidden and its size can be checked as
    // unchanged.
    Settings::instance().showLastYearExpenses = false;
    TBalanceSheetFrame* frame = show();
    TallicorGrid* grid = frame->grid();
    QHeaderView* header = grid->horizontalHeader();
    const int names = grid->columnWidth(M::ColExpName);
    const int hiddenBefore = header->sectionSize(M::ColExpPY);
    ASSERT_TRUE(grid->isColumnHidden(M::ColExpPY));

    // the program's own width changes stay with their column
    grid->setColumnWidth(M::ColExpActual, 55);
    EXPECT_NE(grid->columnWidth(M::ColIncBudget), 55);

    // dragging the right edge of "Budget Expenses" 40 pixels to the right
    const int before = grid->columnWidth(M::ColExpBudget);
    // The last pixel of the section is its right edge, where a press starts the header's resize
    // drag.
    const int edge = header->sectionViewportPosition(M::ColExpBudget) + header->sectionSize(M::ColExpBudget) - 1;
    const QPoint from(edge, 8);
    const QPoint to(edge + 40, 8);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // The move event is built by hand so it carries the held left button, which the header needs
    // while dragging.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), header->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    // After the drag, the new width is copied to each visible amount column listed below. Names
    // and hidden columns keep their own widths.
    const int width = grid->columnWidth(M::ColExpBudget);
    ASSERT_EQ(width, before + 40) << "the drag resized the column";
    for (int c : {M::ColIncBudget, M::ColIncActual, M::ColIncVariance, M::ColExpPP, M::ColExpActual, M::ColAvailable,
                  M::ColSaveBudget, M::ColSaveActual})
        EXPECT_EQ(grid->columnWidth(c), width) << "column " << c;
    EXPECT_EQ(grid->columnWidth(M::ColExpName), names) << "names keep their width";
    EXPECT_EQ(header->sectionSize(M::ColExpPY), hiddenBefore) << "hidden columns keep theirs";
}

TEST_F(BalanceSheetFrameTest, AThinBlackLineOpensEachVisibleColumnBlock)
{
    // Among the optional dashboard columns only the account balance is on, so no transactions
    // column is shown.
    Settings& s = Settings::instance();
    s.showBalanceInBSDashboard = true;
    s.showProjectedBalanceInBSDashboard = false;
    s.showReimbursementTransactionsInBSDashboard = false;
    s.showSpecialTransactionsInBSDashboard = false;
    TBalanceSheetFrame* frame = show();
    // expense, savings and balances blocks; no transactions column is shown
    EXPECT_EQ(frame->ruleColumns(), (QList<int>{M::ColExpName, M::ColSaveBudget, M::ColBalance}));
    // Hiding Account Balance and showing Projected Balance makes the projected column open the
    // balances block.
    frame->checkBox("Account Balance")->click();
    frame->checkBox("Projected Balance")->click();
    EXPECT_EQ(frame->ruleColumns(), (QList<int>{M::ColExpName, M::ColSaveBudget, M::ColProjected}))
        << "the balances block opens with the projected balance when the account balance is hidden";

    TallicorGrid* grid = frame->grid();
    const int row = lineRow(frame, 1, food);
    ASSERT_GE(row, 0);
    // the colour drawn at the left edge of a column, scrolled into view
    auto leftEdge = [&](int column) {
        grid->scrollTo(frame->model()->index(row, column));
        const QImage drawn = grid->viewport()->grab().toImage();
        return drawn.pixelColor(grid->columnViewportPosition(column),
                                grid->rowViewportPosition(row) + grid->rowHeight(row) / 2);
    };
    // Columns that open a block are drawn with a black line. ColExpBudget lies inside the expense
    // block and is not.
    EXPECT_EQ(leftEdge(M::ColExpName), QColor(Qt::black));
    EXPECT_NE(leftEdge(M::ColExpBudget), QColor(Qt::black));
    EXPECT_EQ(leftEdge(M::ColSaveBudget), QColor(Qt::black));
    EXPECT_EQ(leftEdge(M::ColProjected), QColor(Qt::black));
}
