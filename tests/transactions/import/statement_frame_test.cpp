// The statement import section in a real window on the offscreen platform.
#include "DataModuleFixture.h"
#include "ImportTestData.h"
#include "TestSql.h"
#include "shell/IniFile.h"
#include "shell/Settings.h"
#include "shell/ui/grid/GridLayouts.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "transactions/import/ui/StatementFrame.h"
#include "transactions/import/ui/StatementModels.h"
#include "transactions/import/ui/StatementSection.h"

#include <QLineEdit>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

namespace {

class StatementFrameTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        exec(TestSql::RemoveStarterCategories);
        Settings::instance().statementAmountThreshold = 2.5;
        accountId = insert("ACCOUNTS", {{"ACTYPE", "1"}, {"ACNAME", "Everyday"}, {"ACBALANCE", 100.0}, {"ACSTATEMENT", 1}},
                           "ACID")
                        .toInt();
    }
    void TearDown() override
    {
        window.reset();
        DataModuleFixture::TearDown();
    }
    TStatementFrame* show()
    {
        MainFormHooks hooks;
        StatementSection::install(hooks);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* frame = static_cast<TStatementFrame*>(SectionCatalog::create(TStatementFrame::FrameId, window.get()));
        layout->addWidget(frame);
        window->resize(1200, 700);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        frame->activate();
        return frame;
    }
    QString statement(const QByteArray& text)
    {
        writeFile(dir.file("s.csv"), text);
        return dir.file("s.csv");
    }
    int accountId = 0;
    std::unique_ptr<QWidget> window;
};

TEST_F(StatementFrameTest, LoadsProposalsShowsTheBalanceAndImportsTheTickedLines)
{
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    const QString path = statement("Bank\nDate,Amount,Merchant\n03/04/2024,-10.00,CAFE #1\n03/05/2024,-1.00,TINY\n"
                                   "03/06/2024,-20.00,SHOP\n");
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(path);
    ASSERT_NE(frame->currentImport(), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    QAbstractItemModel* target = frame->targetGrid()->model();
    ASSERT_EQ(target->rowCount(), 3);
    EXPECT_EQ(target->index(1, StatementTargetModel::Note).data().toString(), "hidden: smaller than the threshold");
    EXPECT_EQ(frame->mappingGrid()->model()->rowCount(), 3);
    EXPECT_EQ(frame->mappingGrid()->model()->index(1, 1).data().toString(), "Amount");
    // 100.00 - 10.00 - 20.00
    EXPECT_TRUE(frame->balanceFooter().contains("70.00")) << frame->balanceFooter().toStdString();

    // Unticking the 10.00 line raises the footer by 10.00.
    QAbstractItemModel* source = frame->sourceGrid()->model();
    ASSERT_TRUE(source->setData(source->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(frame->balanceFooter().contains("80.00")) << frame->balanceFooter().toStdString();

    ASSERT_TRUE(frame->importStatement());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRDACC01CREAA <> 0").toInt(), 1);
    EXPECT_EQ(scalar("SELECT TRDACC01CREAA FROM TRANSACTIONS WHERE TRDACC01CREAA <> 0").toDouble(), 20.0);
    EXPECT_EQ(frame->currentImport(), nullptr); // the section is cleared for the next statement
}

// The keyboard: Space in the source grid unticks and ticks the current line (the footer follows),
// Ctrl+Tab moves between the source and target grids.
TEST_F(StatementFrameTest, SpaceTicksTheLineAndCtrlTabSwapsTheGrids)
{
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    const QString path = statement("Date,Amount,Merchant\n03/04/2024,-10.00,CAFE\n03/06/2024,-20.00,SHOP\n");
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(path);
    ASSERT_NE(frame->currentImport(), nullptr);
    TallicorGrid* source = frame->sourceGrid();
    source->setFocus();
    source->setCurrentIndex(source->model()->index(0, 1));
    EXPECT_TRUE(frame->balanceFooter().contains("70.00")) << frame->balanceFooter().toStdString();

    QTest::keyClick(source, Qt::Key_Space);
    EXPECT_EQ(source->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(frame->balanceFooter().contains("80.00")) << frame->balanceFooter().toStdString();
    QTest::keyClick(source, Qt::Key_Space);
    EXPECT_EQ(source->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(frame->balanceFooter().contains("70.00")) << frame->balanceFooter().toStdString();

    QTest::keyClick(source, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(frame->targetGrid()->hasFocus());
    QTest::keyClick(frame->targetGrid(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(source->hasFocus());
}

// The target and mapping grids keep the widths the user gave them from one run to the next.
TEST_F(StatementFrameTest, TargetAndMappingGridsKeepTheirWidths)
{
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    const QString path = statement("Date,Amount,Merchant\n03/04/2024,-10.00,CAFE\n");
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(path);
    frame->targetGrid()->setColumnWidth(1, 173);
    frame->mappingGrid()->setColumnWidth(0, 141); // the last column stretches
    IniFile saved;
    GridLayouts::saveAll(saved, GridLayouts::collect(frame));
    ASSERT_FALSE(saved.keys(QStringLiteral("GridImportTrans")).isEmpty());
    ASSERT_FALSE(saved.keys(QStringLiteral("GridMapping")).isEmpty());

    frame->targetGrid()->setColumnWidth(1, 60);
    frame->mappingGrid()->setColumnWidth(0, 60);
    GridLayouts::restoreAll(saved, GridLayouts::collect(frame));
    EXPECT_EQ(frame->targetGrid()->columnWidth(1), 173);
    EXPECT_EQ(frame->mappingGrid()->columnWidth(0), 141);
}

TEST_F(StatementFrameTest, TellsTheUserWhatWentWrong)
{
    TStatementFrame* frame = show();
    frame->chooseFile(importData("preamble.csv"));
    ASSERT_EQ(informations.size(), 1);
    EXPECT_TRUE(informations.first().startsWith("Please select account from the dropdown list."));

    frame->selectAccount(accountId);
    frame->chooseFile(importData("binary.csv"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("binary data"));
    frame->chooseFile(dir.file("gone.csv"));
    EXPECT_EQ(errors.last(), "File not found.");

    frame->importStatement();
    ASSERT_EQ(informations.size(), 2);
    EXPECT_TRUE(informations.last().startsWith("Can't parse selected file."));
}

TEST_F(StatementFrameTest, ChangingATypeInTheTargetLearnsARuleForTheSameText)
{
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    const QString path = statement("Date,Amount,Merchant\n03/04/2024,-10.00,CAFE #1\n03/05/2024,-12.00,CAFE #2\n");
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(path);
    QAbstractItemModel* target = frame->targetGrid()->model();
    ASSERT_EQ(target->rowCount(), 2);
    ASSERT_TRUE(target->setData(target->index(0, StatementTargetModel::Type), 4, Qt::EditRole));
    EXPECT_EQ(target->index(1, StatementTargetModel::Type).data(Qt::EditRole).toInt(), 4);
    EXPECT_EQ(scalar("SELECT SSTYPEID FROM STATEMENT_SMART WHERE SSSOURCE = 'CAFE'").toInt(), 4);
}

} // namespace

namespace {

TEST_F(StatementFrameTest, TheGridsFollowEachOtherLineForLine)
{
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    const QString path = statement("Date,Amount,Merchant\n03/04/2024,-10.00,CAFE #1\n03/05/2024,-12.00,BAKERY\n"
                                   "03/06/2024,-14.00,KIOSK\n");
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(path);
    frame->sourceGrid()->setCurrentIndex(frame->sourceGrid()->model()->index(2, 1));
    EXPECT_EQ(frame->targetGrid()->currentIndex().row(), 2);
    EXPECT_EQ(frame->smartText(), "KIOSK");
    frame->targetGrid()->setCurrentIndex(frame->targetGrid()->model()->index(1, 1));
    EXPECT_EQ(frame->sourceGrid()->currentIndex().row(), 1);
    EXPECT_EQ(frame->smartText(), "BAKERY");
}

} // namespace

namespace {

TEST_F(StatementFrameTest, LeavingTheSectionKeepsThePaneWidthAndTheThreshold)
{
    Settings::instance().statementSplitterPosition = 10; // the historic default: too narrow to use
    TStatementFrame* frame = show();
    auto* splitter = frame->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    EXPECT_GT(splitter->sizes().at(1), TStatementFrame::MinimumPaneWidth);
    splitter->setSizes({500, 600});
    auto* threshold = frame->findChild<QLineEdit*>("eAmountThreshold");
    ASSERT_NE(threshold, nullptr);
    threshold->setText("5");
    frame->deactivate();
    EXPECT_EQ(Settings::instance().statementSplitterPosition, splitter->sizes().at(1));
    EXPECT_EQ(Settings::instance().statementAmountThreshold, 5.0);
}

} // namespace
