// The demo household on the budget dashboard and the Monthly Budget section: real plans against
// real spending, month by month, in the grid and the chart. With TALLICOR_SCREENSHOT_DIR set,
// pictures of both sections are saved there.
#include "DataModuleFixture.h"
#include "budget/ui/BudgetSection.h"
#include "budget/ui/BudgetTemplateFrame.h"
#include "dashboards/ui/BalanceSheetChart.h"
#include "dashboards/ui/BalanceSheetFrame.h"
#include "dashboards/ui/BalanceSheetModel.h"
#include "dashboards/ui/DashboardSection.h"
#include "shell/NumberFormats.h"
#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "store/db/DbTransaction.h"
#include "tests/shell/ui/framework/UiTestSupport.h"
#include "tools/mkdemo/DemoBudget.h"
#include "tools/mkdemo/DemoHousehold.h"

#include <QTest>
#include <QVBoxLayout>

namespace {

class DemoDashboardTest : public DataModuleFixture
{
protected:
    // Amounts and ratios are set to rounding 1, and the dashboard year is reset to 0 so the frame
    // chooses its own year, which the test reads back after showing the frame.
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        Settings& s = Settings::instance();
        s.roundAmounts = 1;
        s.roundRatios = 1;
        ProcessState::instance().DashboardYear = 0;
        const QDate today = QDate::currentDate();
        // The demo data is built around the real current date, so the months that get checked
        // change with the day the test runs.
        DemoHousehold(today).fill(module->trWrite());
        FillDemoBudget(module->trWrite(), today);
        module->trWrite().commit();
        // This procedure runs after the commit, so it sees the demo transactions.
        module->executeProcedure("TR_BALANCES_BY_PN");
        module->readParams();
    }
    void TearDown() override
    {
        // The window owns the frames, so it is destroyed before the base teardown, while the
        // module is still in place.
        window.reset();
        DataModuleFixture::TearDown();
    }
    // Creates the section frame with the given id in a new borderless window, shows it, waits
    // until the window is exposed and activates the frame. A second call replaces the window,
    // which destroys the earlier frame.
    template <typename Frame>
    Frame* show(int frameId)
    {
        MainFormHooks hooks;
        // Both sections are installed into the hooks so that SectionCatalog can create either
        // frame id.
        DashboardSection::install(hooks);
        BudgetSection::install(hooks);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* frame = static_cast<Frame*>(SectionCatalog::create(frameId, window.get()));
        layout->addWidget(frame);
        window->resize(1280, 860);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        frame->activate();
        // The short wait lets queued work run after activation.
        QTest::qWait(50);
        return frame;
    }
    void picture(const QString& name)
    {
        // Nothing is saved unless TALLICOR_SCREENSHOT_DIR is set, so ordinary runs leave no files.
        const QString folder = qEnvironmentVariable("TALLICOR_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(folder + QLatin1Char('/') + name, "PNG");
    }

    RecordingShellHost host;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(DemoDashboardTest, PlansStandBesideSpendingInTheGridAndTheChart)
{
    auto* frame = show<TBalanceSheetFrame>(TBalanceSheetFrame::FrameId);
    const QList<QList<double>> series = frame->chart()->seriesValues();
    // every month of the household's history in this fiscal year has plans and spending
    const FiscalCalendar calendar(ParamList::instance().yearBegins());
    const QDate today = QDate::currentDate();
    // Only months from nine months before the current month up to the month before it are checked.
    // For example, on 15 March 2025 that is June 2024 to February 2025, limited to the fiscal year
    // shown.
    const QDate historyStart = QDate(today.year(), today.month(), 1).addMonths(-9);
    const int year = ProcessState::instance().DashboardYear;
    int checked = 0;
    for (int m = 1; m <= 12; ++m) {
        const QDate monthStart(calendar.calendarYearOf(year, m), calendar.calendarMonthOf(m), 1);
        if (monthStart < historyStart || monthStart >= QDate(today.year(), today.month(), 1))
            continue;
        ++checked;
        // Series 0 holds the planned income and series 3 the actual expense, as the footer
        // comparison below shows.
        EXPECT_GT(series[0].value(m - 1), 0) << m;
        EXPECT_GT(series[2].value(m - 1), 0) << m;
        EXPECT_GT(series[3].value(m - 1), 0) << m;
    }
    EXPECT_GT(checked, 0);
    // the chart and the footers tell the same story
    BalanceSheetModel* model = frame->model();
    int footers = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const BalanceSheetModel::DisplayRow& r = model->displayRow(row);
        // Only the twelve month footers are compared; the year total (fiscal month 13) is skipped.
        if (r.kind != BalanceSheetModel::RowKind::Footer || r.fiscalMonth > 12)
            continue;
        ++footers;
        // Both sides are formatted with the same amount format, so the comparison is of shown text
        // and not of raw doubles.
        const QString amounts = NumberFormats::amountDisplay(1);
        EXPECT_EQ(model->index(row, BalanceSheetModel::ColExpActual).data().toString(),
                  NumberFormats::format(series[3].value(r.fiscalMonth - 1), amounts));
        EXPECT_EQ(model->index(row, BalanceSheetModel::ColIncBudget).data().toString(),
                  NumberFormats::format(series[0].value(r.fiscalMonth - 1), amounts));
    }
    EXPECT_EQ(footers, 12);
    picture("budget-dashboard.png");

    // This second show replaces the dashboard window, so the picture below shows only the budget
    // frame.
    auto* budget = show<TBudgetTemplateFrame>(TBudgetTemplateFrame::FrameId);
    EXPECT_GT(budget->budget().total(BudgetList::Kind::Expense), 0);
    picture("monthly-budget.png");
}
