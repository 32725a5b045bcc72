// Net worth and the savings dashboards in a real window on the offscreen platform: groups,
// columns, expand states, hand-entered lines, refusals, the charts and the click through to
// the register.
#include "DataModuleFixture.h"
#include "dashboards/ui/BlockRuleDelegate.h"
#include "dashboards/ui/DashboardByMonthFrame.h"
#include "dashboards/ui/DashboardByYearFrame.h"
#include "dashboards/ui/NetWorthChart.h"
#include "dashboards/ui/NetWorthFrame.h"
#include "dashboards/ui/NetWorthModel.h"
#include "dashboards/ui/NetWorthSections.h"
#include "dashboards/ui/SavingsChart.h"
#include "dashboards/ui/SavingsModel.h"
#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "store/dataset/MemTable.h"
#include "tests/shell/ui/framework/UiTestSupport.h"
#include "transactions/register/RegisterRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

using NR = NetWorthModel::RowKind;
using SR = SavingsModel::RowKind;

class DashboardFramesTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        Settings& s = Settings::instance();
        // Amounts are shown with rounding 1, so the grids show whole figures such as 800 and
        // 1,000.
        s.roundAmountsNet = 1;
        s.roundAmountsSavings = 1;
        s.roundRatiosSavings = 0;
        s.balanceSheetPositionFY = 2024;
        s.netWorthExpandedState = 0;
        s.savingsByMonthExpandedState = 0;
        s.showCashCreditAccounts = s.showOtherAccounts = true;
        // Only cash and credit accounts and other accounts are shown, and empty accounts are
        // hidden, so the row lists below hold only the lines the tests add.
        s.showEmptyAccounts = s.includeCashTransactions = false;
        s.confirmDelete = false;
        s.yearToDateOnSavingsDashboard = false;
        // A dashboard year of 0 lets each frame choose its year; the savings-by-month test sets it
        // before creating the frame.
        ProcessState::instance().DashboardYear = 0;
    }
    void TearDown() override
    {
        window.reset();
        // Clicks through to the register leave a pending request in the process-wide
        // RegisterRequest, so it is cleared here.
        RegisterRequest::instance().clear();
        DataModuleFixture::TearDown();
    }
    // Builds the frame type's own section frame in a new window and waits until it is exposed, but
    // does not activate it, so a test can first set today's date.
    template <typename Frame>
    Frame* create()
    {
        MainFormHooks hooks;
        NetWorthSections::install(hooks);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* frame = static_cast<Frame*>(SectionCatalog::create(Frame::FrameId, window.get()));
        layout->addWidget(frame);
        window->resize(1400, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return frame;
    }
    // The display row whose first column reads text, -1 when none.
    static int rowNamed(QAbstractItemModel* model, const QString& text)
    {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString().trimmed() == text)
                return row;
        return -1;
    }
    // Returns every first-column text untrimmed, in display order.
    static QStringList names(QAbstractItemModel* model)
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data().toString();
        return out;
    }

    RecordingShellHost host;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(DashboardFramesTest, NetWorthGroupsTotalsAndChart)
{
    addAccount("1", "Checking", 1000);
    addAccount("2", "Card", 200);
    auto* frame = create<TNetWorthFrame>();
    frame->activate();
    NetWorthModel* model = frame->model();
    // Twelve quarter columns cover 2023 to 2025, so columns 5 to 8 are 2024 Q1 to Q4.
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "2023 Q1");
    EXPECT_EQ(model->headerData(12, Qt::Horizontal).toString(), "2025 Q4");
    EXPECT_EQ(names(model), (QStringList{"Assets", "Accounts", "Checking", "Total Accounts", "Total Assets",
                                         "Liabilities", "Credit Cards", "Card", "Total Credit Cards",
                                         "Total Liabilities", "Net Worth"}));
    const int net = rowNamed(model, "Net Worth");
    // Net worth is the 1000 in checking less the 200 on the card, giving 800; the card itself
    // shows as -200.
    EXPECT_EQ(model->index(net, 5).data().toString(), "800");
    EXPECT_EQ(model->index(rowNamed(model, "Card"), 1).data().toString(), "-200");
    EXPECT_FALSE(ProcessState::instance().NetWorthStale);

    // a thin black line opens each year's first quarter in both grids
    for (TallicorGrid* grid : {frame->grid(), frame->compactGrid()}) {
        auto* rules = qobject_cast<BlockRuleDelegate*>(grid->itemDelegate());
        ASSERT_NE(rules, nullptr);
        // Columns 1, 5 and 9 are the first quarters of 2023, 2024 and 2025.
        EXPECT_EQ(rules->ruleColumns(), (QSet<int>{1, 5, 9}));
    }

    const QList<QList<double>> series = frame->chart()->seriesValues();
    EXPECT_EQ(series[0].value(0), 1000.0);
    EXPECT_EQ(series[1].value(0), -200.0);
    // Series 0 and 1 start with the asset and liability totals, and series 2 holds net worth, 800
    // in the twelfth quarter.
    EXPECT_EQ(series[2].value(11), 800.0);
    const QString png = dir.path() + "/networth.png";
    EXPECT_TRUE(frame->chart()->savePng(png));
    EXPECT_GT(QImage(png).width(), 0);
}

// "Collapse All" twice shows only the net rows and their total; "Expand All" twice returns.
TEST_F(DashboardFramesTest, NetWorthExpandStates)
{
    addAccount("1", "Checking", 1000);
    auto* frame = create<TNetWorthFrame>();
    frame->activate();
    const int line = rowNamed(frame->model(), "Checking");
    const int footer = rowNamed(frame->model(), "Total Accounts");
    // State 1 hides the single lines but keeps their group footers.
    frame->stepExpandState(1);
    EXPECT_TRUE(frame->grid()->isRowHidden(line));
    EXPECT_FALSE(frame->grid()->isRowHidden(footer));
    frame->stepExpandState(1);
    // State 2 is stored in the settings and switches the stack to the compact grid.
    EXPECT_EQ(frame->expandState(), 2);
    EXPECT_EQ(Settings::instance().netWorthExpandedState, 2);
    auto* stack = qobject_cast<QStackedWidget*>(frame->compactGrid()->parentWidget());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), frame->compactGrid());
    EXPECT_EQ(names(frame->compactModel()), (QStringList{"Net Accounts (Debit and Credit)", "Total"}));
    frame->stepExpandState(1);
    // Stepping past 2 leaves the state at 2.
    EXPECT_EQ(frame->expandState(), 2) << "the state stops at 2";
    frame->stepExpandState(-1);
    frame->stepExpandState(-1);
    EXPECT_EQ(stack->currentWidget(), frame->grid());
    EXPECT_FALSE(frame->grid()->isRowHidden(line));
}

TEST_F(DashboardFramesTest, NetWorthManualEntryAddedValuedAndDeleted)
{
    addAccount("1", "Checking", 1000);
    auto* frame = create<TNetWorthFrame>();
    frame->activate();
    // The cursor is put on a computed asset line first, and the new manual line takes the asset
    // kind "17" from it.
    ASSERT_TRUE(frame->moveToLine("11", frame->sheet().idAt(0)));
    frame->addManualEntry();
    // The new line has no values yet, so adding it switches on zero-balance lines or it would not
    // be listed.
    EXPECT_TRUE(frame->checkBox("Zero-Balance Lines")->isChecked()) << "a new line is listed without values";
    const int row = frame->currentTableRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(frame->sheet().kindAt(row), "17") << "the cursor stood on an asset";
    const int id = frame->sheet().idAt(row);
    NetWorthModel* model = frame->model();
    const int display = frame->grid()->currentIndex().row();
    EXPECT_EQ(model->index(display, 0).data().toString(), "New Line");
    // Column 6 is 2024 Q2, so the value is stored for NVFY 2024, NVPN 6.
    ASSERT_TRUE(model->flags(model->index(display, 6)) & Qt::ItemIsEditable);
    ASSERT_TRUE(model->setData(model->index(display, 6), QStringLiteral("250000"), Qt::EditRole));
    // the year is read anew once the editor has closed
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return model->index(rowNamed(model, "Net Worth"), 6).data().toString() == "251,000"; }, 5000));
    EXPECT_EQ(scalar("SELECT NVAA FROM NETWORTH_VALUES WHERE NVTYPE = '17' AND NVID = :id AND NVFY = 2024 AND NVPN = 6",
                     {{"id", id}})
                  .toDouble(),
              250000);
    EXPECT_EQ(frame->sheet().idAt(frame->currentTableRow()), id) << "the cursor returns to the line";
    EXPECT_EQ(model->index(rowNamed(model, "Net Worth"), 6).data().toString(), "251,000");

    // Deleting removes the line, its title and its values, so both tables are empty again.
    frame->deleteManualEntry();
    EXPECT_EQ(frame->sheet().rowOf("17", id), -1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TITLES WHERE TITYPE = '17'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM NETWORTH_VALUES").toInt(), 0);
}

TEST_F(DashboardFramesTest, NetWorthRefusesToChangeComputedLines)
{
    const int checking = addAccount("1", "Checking", 1000);
    auto* frame = create<TNetWorthFrame>();
    frame->activate();
    ASSERT_TRUE(frame->moveToLine("11", checking));
    // The answerer records each message box, so the three refusals can be counted and read without
    // a user.
    MessageBoxAnswerer answerer;
    frame->editManualEntry();
    frame->deleteManualEntry();
    frame->refuseMove();
    // Editing and moving give the same refusal text; deleting gives its own.
    ASSERT_EQ(answerer.seen.size(), 3);
    EXPECT_EQ(answerer.seen[0].text, "This line cannot be changed on this screen. Use other screens to change "
                                     "transactions that constitute this total.");
    EXPECT_EQ(answerer.seen[1].text, "This line cannot be deleted. Use checkboxes at the bottom to hide it.");
    EXPECT_EQ(answerer.seen[2].text, answerer.seen[0].text);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ACCOUNTS WHERE ACID = :id", {{"id", checking}}).toInt(), 1);
    EXPECT_FALSE(frame->model()->flags(frame->model()->index(rowNamed(frame->model(), "Checking"), 1)) &
                 Qt::ItemIsEditable);
}

TEST_F(DashboardFramesTest, NetWorthWithEveryCheckBoxOffShowsNoGrid)
{
    addAccount("1", "Checking", 1000);
    auto* frame = create<TNetWorthFrame>();
    frame->activate();
    auto* stack = qobject_cast<QStackedWidget*>(frame->grid()->parentWidget());
    EXPECT_TRUE(stack->isVisible());
    // In Qt captions a doubled && shows as a single ampersand. Only boxes that are checked are
    // clicked, so none is switched back on.
    for (const char* caption : {"Accounts", "Manual Entries", "Investment Accounts", "Assets && Loans"})
        if (frame->checkBox(caption)->isChecked())
            frame->checkBox(caption)->click();
    // With nothing to list, the grid stack is hidden, and the Accounts box writes its state back
    // to showCashCreditAccounts.
    EXPECT_FALSE(stack->isVisible());
    EXPECT_FALSE(Settings::instance().showCashCreditAccounts);
}

// Fiscal 2025 from July 2024: the columns, the highlighted month and the click through.
TEST_F(DashboardFramesTest, SavingsByMonthOnAFiscalYearFromJuly)
{
    // July becomes the year start, and the procedure runs after the parameters are read back.
    module->writeParam("YearBegins", "7");
    module->readParams();
    exec("EXECUTE PROCEDURE UPDATE_FYSCAL_YEAR");
    const int food = addItem("C1", "Food", "2");
    const int salary = addItem("C1", "Salary", "1");
    addAccount("1", "Checking");
    addTransaction("1", QDate(2024, 7, 5), 2, {{"TRDACC01CREAA", 70.0}}, food);
    addTransaction("1", QDate(2025, 1, 5), 1, {{"TRDACC01DEBAA", 1000.0}}, salary);
    ProcessState::instance().DashboardYear = 2025;
    auto* frame = create<TDashboardByMonthFrame>();
    // Today must be set before activate, because it marks August 2024 as the month under way.
    frame->setToday(QDate(2024, 8, 20));
    frame->activate();
    SavingsModel* model = frame->model();
    EXPECT_EQ(model->headerData(SavingsModel::ColFirstValue, Qt::Horizontal).toString(), "July");
    EXPECT_EQ(model->headerData(SavingsModel::ColFirstValue + 6, Qt::Horizontal).toString(), "January");
    EXPECT_EQ(model->headerData(SavingsModel::ColAverage, Qt::Horizontal, Qt::ToolTipRole).toString(),
              "Current Month is excluded from calculation");
    // The cell in column 2 is highlighted in the (0x87, 0xCE, 0xEB) colour for the month under
    // way.
    EXPECT_EQ(model->index(rowNamed(model, "Food"), 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0x87, 0xCE, 0xEB))
        << "August is under way";
    EXPECT_GE(rowNamed(model, "Income"), 0);
    EXPECT_GE(rowNamed(model, "Total Expenses"), 0);
    // January 2025 is the seventh column and holds the 1000 of salary; July holds the 70 spent on
    // food as -70.
    EXPECT_EQ(model->index(rowNamed(model, "Net Savings"), SavingsModel::ColFirstValue + 6).data().toString(), "1,000");
    EXPECT_EQ(model->index(rowNamed(model, "Net Savings"), SavingsModel::ColFirstValue).data().toString(), "-70");

    const QModelIndex july = model->index(rowNamed(model, "Food"), SavingsModel::ColFirstValue);
    EXPECT_TRUE(model->isLink(july));
    // August has no food spending, so that cell is not a link.
    EXPECT_FALSE(model->isLink(model->index(rowNamed(model, "Food"), SavingsModel::ColFirstValue + 1)));
    EXPECT_TRUE(frame->drillDown(july));
    const RegisterRequest& asked = RegisterRequest::instance();
    EXPECT_EQ(asked.drillDown.typeLetter, "E");
    EXPECT_EQ(asked.drillDown.category1, food);
    EXPECT_EQ((QList<int>{asked.drillDown.first.year, asked.drillDown.first.fromMonth, asked.drillDown.first.toMonth}),
              (QList<int>{2024, 7, 7}));
    // A month drill keeps no end date, unlike the year-to-date drill below.
    EXPECT_FALSE(asked.keepDateThru);

    frame->stepExpandState(1);
    // Step 1 hides the single lines, and the chart's bars keep the same month figures at index 6
    // and index 0.
    EXPECT_TRUE(frame->grid()->isRowHidden(july.row()));
    EXPECT_EQ(frame->chart()->barValues().value(6), 1000.0);
    EXPECT_EQ(frame->chart()->barValues().value(0), -70.0);
}

TEST_F(DashboardFramesTest, SavingsByYearStartsAtTheFirstTransactionAndCutsYearToDate)
{
    const int salary = addItem("C1", "Salary", "1");
    addAccount("1", "Checking");
    // Eight years of 1000 on 1 March from 2016, then 200 on 1 February 2024.
    for (int y = 2016; y <= 2023; ++y)
        addTransaction("1", QDate(y, 3, 1), 1, {{"TRDACC01DEBAA", 1000.0}}, salary);
    addTransaction("1", QDate(2024, 2, 1), 1, {{"TRDACC01DEBAA", 200.0}}, salary);
    auto* frame = create<TDashboardByYearFrame>();
    frame->setToday(QDate(2024, 2, 29));
    frame->activate();
    SavingsModel* model = frame->model();
    EXPECT_EQ(model->headerData(SavingsModel::ColFirstValue, Qt::Horizontal).toString(), "2016");
    // Twelve year columns start at the first transaction's year: 2016 to 2027.
    EXPECT_EQ(model->headerData(SavingsModel::ColFirstValue + 11, Qt::Horizontal).toString(), "2027");
    const int row = rowNamed(model, "Salary");
    // The average stays at 1,000, so the 200 of 2024 does not pull it down.
    EXPECT_EQ(model->index(row, SavingsModel::ColAverage).data().toString(), "1,000");
    EXPECT_EQ(frame->chart()->averageValue(), 1000.0);

    // The button writes its state back to the settings.
    frame->yearToDateButton()->click();
    EXPECT_TRUE(Settings::instance().yearToDateOnSavingsDashboard);
    // Year to date cuts each year at 29 February, so 2016's 1 March payment falls outside and the
    // cell is blank.
    EXPECT_TRUE(model->index(row, SavingsModel::ColFirstValue).data().toString().isEmpty())
        << "nothing before 1 March 2016 in the year to 29 February";
    EXPECT_EQ(model->index(row, SavingsModel::ColFirstValue + 8).data().toString(), "200");
    ASSERT_TRUE(frame->drillDown(model->index(row, SavingsModel::ColFirstValue + 8)));
    // The drill passes the cut-off date and asks the register to keep it.
    EXPECT_EQ(RegisterRequest::instance().dateThru, QDate(2024, 2, 29));
    EXPECT_TRUE(RegisterRequest::instance().keepDateThru);
}

// A value typed into the grid's own cell editor is stored and the view read anew after the
// editor has closed, with the cursor back on the line.
TEST_F(DashboardFramesTest, NetWorthValueTypedIntoTheCellEditor)
{
    auto* frame = create<TNetWorthFrame>();
    frame->activate();
    frame->addManualEntry();
    const int row = frame->currentTableRow();
    ASSERT_GE(row, 0);
    const int id = frame->sheet().idAt(row);
    // Column 8 is 2024 Q4, so the value is stored for NVPN 12 and read back as balancesAt index 7.
    const QModelIndex cell = frame->model()->index(frame->grid()->currentIndex().row(), 8);
    frame->grid()->setCurrentIndex(cell);
    frame->grid()->setFocus();
    frame->grid()->edit(cell);
    // Opening the editor moves focus to it, so the focus widget must be something other than the
    // grid itself.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, frame->grid());
    QTest::keyClicks(editor, "1234");
    // Return commits the editor; the refresh comes after it has closed, so the check below polls
    // for up to 5 seconds.
    QTest::keyClick(editor, Qt::Key_Return);
    // the view is read anew once the editor has gone
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const int line = frame->sheet().rowOf("17", id);
        return line >= 0 && frame->sheet().balancesAt(line)[7] != 0;
    }, 5000));
    EXPECT_EQ(scalar("SELECT NVAA FROM NETWORTH_VALUES WHERE NVTYPE = '17' AND NVID = :id AND NVFY = 2024 AND NVPN = 12",
                     {{"id", id}})
                  .toDouble(),
              1234);
    ASSERT_GE(frame->currentTableRow(), 0);
    EXPECT_EQ(frame->sheet().idAt(frame->currentTableRow()), id);
    EXPECT_EQ(frame->sheet().balancesAt(frame->currentTableRow())[7], 1234);
}

// Enter in the main net-worth grid opens the cell where it is: it never moves to the next line.
TEST_F(DashboardFramesTest, NetWorthEnterStaysOnItsLine)
{
    auto* frame = create<TNetWorthFrame>();
    frame->activate();
    frame->addManualEntry();
    const QModelIndex cell = frame->model()->index(frame->grid()->currentIndex().row(), 8);
    ASSERT_TRUE(cell.isValid());
    frame->grid()->setCurrentIndex(cell);
    frame->grid()->setFocus();
    QTest::keyClick(frame->grid(), Qt::Key_Return);
    // Return opens the editor on the current cell instead of moving the cursor down a line.
    EXPECT_EQ(frame->grid()->currentIndex().row(), cell.row());
    EXPECT_NE(QApplication::focusWidget(), frame->grid()) << "the cell editor is open";
    // Escape closes the editor without a value, and the cursor stays on the same line.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(frame->grid()->currentIndex().row(), cell.row());
}
