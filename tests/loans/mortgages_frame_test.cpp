// The loans section in a real window on the offscreen platform, with a section bar beside it.
#include "DataModuleFixture.h"
#include "loans/LoanPayment.h"
#include "loans/ui/LoansSection.h"
#include "loans/ui/MortgagesFrame.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/MainActions.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionBar.h"
#include "shell/ui/main/SectionCatalog.h"
#include "shell/ui/main/SectionRoutes.h"
#include "store/dataset/Dataset.h"
#include "tests/shell/ui/framework/UiTestSupport.h"
#include "store/db/DbTransaction.h"
#include "tools/mkdemo/DemoLoans.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace {

// The host the section reaches the main window through: this window, with its section bar.
class WindowHost : public RecordingShellHost
{
public:
    QWidget* window() override { return shown; }
    QWidget* shown = nullptr;
};

class MortgagesFrameTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        Settings& s = Settings::instance();
        s.confirmDelete = true;
        s.roundAmountsMortgage = 0;
        s.currentMortgage = 0;
        s.mortgagesSplitterPosition = 150;
    }
    void TearDown() override
    {
        if (frame)
            frame->deactivate();
        window.reset();
        DataModuleFixture::TearDown();
    }
    // The window as the program makes it: the loan list opened for the section bar first.
    TMortgagesFrame* show()
    {
        LoansSection::install(hooks);
        window = std::make_unique<QWidget>();
        host.shown = window.get();
        auto* layout = new QHBoxLayout(window.get());
        actions = new MainActions(window.get());
        bar = new SectionBar(*actions, window.get());
        layout->addWidget(bar);
        frame = static_cast<TMortgagesFrame*>(SectionCatalog::create(TMortgagesFrame::FrameId, window.get()));
        layout->addWidget(frame, 1);
        QList<LoanEntry> loans = hooks.openLoanList();
        bar->setLoans(loans);
        bar->openGroup(GroupTag::Loans);
        window->resize(1400, 800);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        frame->activate();
        return frame;
    }
    static QString cell(TallicorGrid* grid, int row, const QString& field)
    {
        return grid->model()->index(row, grid->columnOfField(field)).data().toString();
    }
    QStringList summary(int scenario)
    {
        QStringList out;
        QAbstractItemModel* model = frame->summaryGrid(scenario)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data().toString() + " " + model->index(row, 1).data().toString();
        return out;
    }
    QImage buttonPicture(int loanId)
    {
        for (QAbstractButton* b : bar->loanButtons())
            if (b->property("loanId").toInt() == loanId)
                return b->icon().pixmap(24, 24).toImage();
        return {};
    }
    QString buttonText(int loanId)
    {
        for (QAbstractButton* b : bar->loanButtons())
            if (b->property("loanId").toInt() == loanId)
                return b->text();
        return QStringLiteral("<none>");
    }

    WindowHost host;
    MainFormHooks hooks;
    std::unique_ptr<QWidget> window;
    MainActions* actions = nullptr;
    SectionBar* bar = nullptr;
    TMortgagesFrame* frame = nullptr;
};

TEST_F(MortgagesFrameTest, AddLoanThenTypeAFirstTermAndSeeBothSchedules)
{
    show();
    EXPECT_FALSE(frame->aNewTerm()->isEnabled()); // no loan yet: the empty page

    // "Add Loan" as the main window runs it
    const std::optional<LoanEntry> added = hooks.insertLoan();
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->name, "New");
    bar->addLoan(*added);
    hooks.loanAdded(added->id);
    EXPECT_EQ(frame->currentLoanId(), added->id);
    EXPECT_EQ(frame->nameField()->text(), "New");
    EXPECT_TRUE(frame->nameField()->hasSelectedText());

    // the name goes to the database and to the loan's button
    frame->nameField()->setText("Lake House");
    frame->storeName();
    EXPECT_EQ(buttonText(added->id), "Lake House");
    EXPECT_EQ(scalar("SELECT TIDSC60 FROM TITLES WHERE TITYPE = '15' AND TIID = :id", {{"id", added->id}}).toString(),
              "Lake House");

    // a click on the empty term grid starts a line; the user types it cell by cell
    TallicorGrid* grid = frame->termsGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    Dataset* lines = frame->terms().dataset();
    ASSERT_EQ(lines->state(), RecordSet::State::Insert);
    QAbstractItemModel* model = grid->model();
    const auto put = [&](const char* field, const QVariant& value) {
        ASSERT_TRUE(model->setData(model->index(0, grid->columnOfField(field)), value, Qt::EditRole)) << field;
    };
    put("MTLNTYPE", 1);
    put("MTDATE", QDate(2024, 1, 1));
    put("MTBALANCE", 300000);
    put("MTPF", 1);
    put("MTRATE", 5);
    put("MTTERMY", 25);
    EXPECT_EQ(cell(grid, 0, "MTLNTYPE"), "First Term");
    EXPECT_EQ(cell(grid, 0, "MTPF"), "Monthly");
    EXPECT_EQ(cell(grid, 0, "MTTOTALPAY"), "1,753.77");
    lines->post();

    TallicorGrid* schedule = frame->paymentsGrid(1);
    EXPECT_EQ(schedule->model()->rowCount(), 300);
    EXPECT_EQ(frame->paymentsGrid(2)->model()->rowCount(), 300);
    // footer: the sums of interest and principal, and their total under the balance
    const int principal = schedule->columnOfField("MPPRIPAY");
    EXPECT_EQ(schedule->footerText(principal), "300,000.00");
    EXPECT_EQ(schedule->footerText(schedule->columnOfField("MPDATE")), "Total Payments:");
    const QStringList lines1 = summary(1);
    ASSERT_GE(lines1.size(), 5);
    EXPECT_TRUE(lines1[1].startsWith("Loan Term: 25 years")) << lines1[1].toStdString();
    EXPECT_TRUE(lines1[3].startsWith("Total Interest: 226,1")) << lines1[3].toStdString();
    // the same lines in the alternative: nothing saved
    EXPECT_EQ(summary(2).last(), "Interest Saved: .00");
}

TEST_F(MortgagesFrameTest, AnInactiveExtraPaymentShowsTheInterestSavedAndRecalculateFollowsEdits)
{
    FillDemoLoans(module->trWrite(), QDate(2026, 6, 15));
    module->trWrite().commit();
    const int car = scalar("SELECT MIN(TIID) FROM TITLES WHERE TITYPE = '15'").toInt();
    Settings::instance().currentMortgage = car;
    show();
    EXPECT_EQ(frame->typeField()->currentText(), "Auto Loan");
    // an auto loan shows its residual value, not the amortization or the taxes
    TallicorGrid* grid = frame->termsGrid();
    EXPECT_FALSE(grid->isColumnHidden(grid->columnOfField("MTBALANCEEND")));
    EXPECT_TRUE(grid->isColumnHidden(grid->columnOfField("MTAMY")));
    EXPECT_TRUE(grid->isColumnHidden(grid->columnOfField("MTTAXPAY")));

    // the home loan, which is the last one
    frame->deactivate();
    Settings::instance().currentMortgage = 0;
    frame->activate();
    EXPECT_EQ(frame->typeField()->currentText(), "Mortgage");
    EXPECT_TRUE(grid->isColumnHidden(grid->columnOfField("MTBALANCEEND")));
    EXPECT_FALSE(grid->isColumnHidden(grid->columnOfField("MTTAXPAY")));
    const int main = frame->paymentsGrid(1)->model()->rowCount();
    const int alternative = frame->paymentsGrid(2)->model()->rowCount();
    EXPECT_LT(alternative, main);
    const QString saved = summary(2).last();
    ASSERT_TRUE(saved.startsWith("Interest Saved: ")) << saved.toStdString();
    EXPECT_GT(QLocale::system().toDouble(saved.mid(16).remove(',')), 10000);

    // an extra line's cells that do not apply are locked and silver
    Dataset* lines = frame->terms().dataset();
    const int extra = lines->findRow({"MTLNTYPE"}, {2});
    ASSERT_GE(extra, 0);
    const QModelIndex rate = grid->model()->index(extra, grid->columnOfField("MTRATE"));
    EXPECT_FALSE(grid->model()->flags(rate) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->model()->data(rate, Qt::BackgroundRole).isValid());

    // marking every extra line active moves them into the schedule: both schedules then agree
    lines->disableControls();
    for (int row = 0; row < lines->rowCount(); ++row) {
        lines->moveTo(row);
        if (lines->value("MTLNTYPE").toInt() != 2 || lines->value("MTACTIVE").toInt() == 1)
            continue;
        lines->edit();
        lines->setValue("MTACTIVE", 1);
        lines->post();
    }
    lines->enableControls();
    frame->recalculate(1);
    EXPECT_EQ(frame->paymentsGrid(1)->model()->rowCount(), alternative);
    EXPECT_EQ(summary(2).last(), "Interest Saved: .00");
}

TEST_F(MortgagesFrameTest, TypeChangeAndDeletingLinesAndTheLoan)
{
    FillDemoLoans(module->trWrite(), QDate(2026, 6, 15));
    module->trWrite().commit();
    const int car = scalar("SELECT MIN(TIID) FROM TITLES WHERE TITYPE = '15'").toInt();
    const int home = scalar("SELECT MAX(TIID) FROM TITLES WHERE TITYPE = '15'").toInt();
    Settings::instance().currentMortgage = home;
    show();
    TallicorGrid* grid = frame->termsGrid();

    // pressing the other loan's button while the section is shown shows that loan
    hooks.positionLoanList(car);
    EXPECT_EQ(frame->currentLoanId(), car);
    EXPECT_EQ(frame->nameField()->text(), "Car");
    EXPECT_EQ(frame->paymentsGrid(1)->model()->rowCount(), 48);
    hooks.positionLoanList(home);
    EXPECT_EQ(frame->currentLoanId(), home);

    // "Student Loan": neither residual, amortization nor taxes, and another picture on its button
    const QImage housePicture = buttonPicture(home);
    ASSERT_FALSE(housePicture.isNull());
    frame->storeType(3);
    EXPECT_NE(buttonPicture(home), housePicture);
    EXPECT_EQ(scalar("SELECT TIORDER FROM TITLES WHERE TITYPE = '15' AND TIID = :id", {{"id", home}}).toInt(), 3);
    for (const char* field : {"MTBALANCEEND", "MTAMY", "MTTAXINCL"})
        EXPECT_TRUE(grid->isColumnHidden(grid->columnOfField(field))) << field;
    frame->storeType(1);
    EXPECT_EQ(buttonPicture(home), housePicture);

    // deleting the selected extra payments, asked first
    Dataset* lines = frame->terms().dataset();
    const int before = lines->rowCount();
    const int extra = lines->findRow({"MTLNTYPE", "MTACTIVE"}, {2, 0});
    ASSERT_GE(extra, 0);
    lines->moveTo(extra);
    {
        MessageBoxAnswerer no(QMessageBox::No);
        frame->deleteTerms();
        ASSERT_EQ(no.seen.size(), 1);
        EXPECT_EQ(no.seen[0].text, "Are you sure you want to delete selected record(s)?");
    }
    EXPECT_EQ(lines->rowCount(), before);
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        frame->deleteTerms();
    }
    EXPECT_EQ(lines->rowCount(), before - 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MORTGAGE_TERMS WHERE MTID = :id", {{"id", home}}).toInt(), before - 1);

    // deleting the loan asks, takes its button, and shows the loan before it (none after it)
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        frame->deleteLoan();
        ASSERT_EQ(yes.seen.size(), 1);
        EXPECT_EQ(yes.seen[0].text, "Are you sure you want to delete this Loan? This action can't be undone.");
    }
    QTest::qWait(0);
    EXPECT_EQ(buttonText(home), "<none>");
    EXPECT_EQ(frame->currentLoanId(), car);
    EXPECT_EQ(Settings::instance().currentMortgage, car);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MORTGAGE_PAYMENTS WHERE MPID = :id", {{"id", home}}).toInt(), 0);
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        frame->deleteLoan();
    }
    EXPECT_EQ(frame->currentLoanId(), 0);
    EXPECT_FALSE(frame->aDeleteLoan()->isEnabled());
}

TEST_F(MortgagesFrameTest, BothSchedulesExportToPdfAndXlsx)
{
    FillDemoLoans(module->trWrite(), QDate(2026, 6, 15));
    module->trWrite().commit();
    show();
    const QString pdf = dir.path() + "/schedules.pdf";
    const QString xlsx = dir.path() + "/schedules.xlsx";
    frame->exportPdf(pdf);
    frame->exportXlsx(xlsx);
    QFile p(pdf), x(xlsx);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_TRUE(p.read(5) == "%PDF-");
    EXPECT_GT(p.size(), 2000);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_TRUE(x.read(2) == "PK"); // a zip package
    EXPECT_GT(x.size(), 2000);
    // a folder that does not exist: the user is told, nothing is left behind
    MessageBoxAnswerer ok;
    frame->exportXlsx(dir.path() + "/missing/schedules.xlsx");
    ASSERT_EQ(ok.seen.size(), 1);
    EXPECT_TRUE(ok.seen[0].text.contains("could not be written")) << ok.seen[0].text.toStdString();
}

} // namespace

namespace {

TEST_F(MortgagesFrameTest, TheCurrentMonthIsMarkedAndCtrlTabWalksTheGrids)
{
    FillDemoLoans(module->trWrite(), QDate::currentDate());
    module->trWrite().commit();
    show();
    const QDate today = QDate::currentDate();
    // the home loan's schedule stands on this month's payment, drawn in the totals colour
    Dataset* payments = frame->schedule(1).payments();
    ASSERT_GE(payments->currentRow(), 0);
    EXPECT_EQ(payments->value("MPFY").toInt(), today.year());
    EXPECT_EQ(payments->value("MPYPN").toInt(), today.month());
    const int bgr = Settings::instance().gridTotalsColor;
    const QColor totals(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    QAbstractItemModel* model = frame->paymentsGrid(1)->model();
    EXPECT_EQ(model->index(payments->currentRow(), 0).data(Qt::BackgroundRole).value<QColor>(), totals);
    EXPECT_FALSE(model->index(0, 0).data(Qt::BackgroundRole).isValid());

    // Ctrl+Tab: the lines, the schedule, the alternative, and round again
    frame->termsGrid()->setFocus();
    QApplication::processEvents();
    for (TallicorGrid* next : {frame->paymentsGrid(1), frame->paymentsGrid(2), frame->termsGrid()}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

} // namespace
