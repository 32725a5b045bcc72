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
#include "transactions/register/RegisterRequest.h"

#include <QLineEdit>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Every test starts from a database without the starter categories, a statement amount threshold
// of 2.5 and one account, "Everyday", that opens at 100.00. Each test calls show() to build the
// statement frame inside a real window. TearDown resets the window before the fixture's own
// teardown, so the frame it owns is destroyed first.
class StatementFrameTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        exec(TestSql::RemoveStarterCategories);
        // The threshold of 2.5 is what hides the -1.00 line in the first test. Its 1.00 is below
        // 2.5, while the 10.00 and 20.00 lines are above it and stay ticked.
        Settings::instance().statementAmountThreshold = 2.5;
        // The opening balance of 100.0 is the base for every balance footer figure checked below.
        // Every ticked outgoing line lowers the footer from 100.00.
        accountId = insert("ACCOUNTS", {{"ACTYPE", "1"}, {"ACNAME", "Everyday"}, {"ACBALANCE", 100.0}, {"ACSTATEMENT", 1}},
                           "ACID")
                        .toInt();
    }
    void TearDown() override
    {
        window.reset();
        DataModuleFixture::TearDown();
    }
    // show() installs the statement section into a fresh MainFormHooks, so that SectionCatalog can
    // create the frame by TStatementFrame::FrameId. The result is cast to TStatementFrame because
    // the catalog returns a plain widget. The frame is parented to the fixture's window, so
    // resetting the window destroys it. activate() is called only after the window is exposed, so
    // that the focus and key events sent later reach visible widgets.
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
        // This is an EXPECT rather than an ASSERT because gtest's ASSERT macros can only be used
        // in functions that return void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        frame->activate();
        return frame;
    }
    // Writes the bytes to s.csv in the fixture's directory and returns its path. Each call
    // overwrites the same file, so a test that needs two different statements at once writes the
    // second one under another name.
    QString statement(const QByteArray& text)
    {
        writeFile(dir.file("s.csv"), text);
        return dir.file("s.csv");
    }
    // The ACID of "Everyday", returned by the insert in SetUp.
    int accountId = 0;
    // Owns the frame created by show(). It is null until show() is called.
    std::unique_ptr<QWidget> window;
};

TEST_F(StatementFrameTest, LoadsProposalsShowsTheBalanceAndImportsTheTickedLines)
{
    // Each test that loads a statement first inserts a STATEMENT_IMPORT row for its account, with
    // SIHEADER set to 1.
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    // The "Bank" line comes before the header row, yet the test still expects one target row per
    // data line (three) and no error.
    const QString path = statement("Bank\nDate,Amount,Merchant\n03/04/2024,-10.00,CAFE #1\n03/05/2024,-1.00,TINY\n"
                                   "03/06/2024,-20.00,SHOP\n");
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(path);
    ASSERT_NE(frame->currentImport(), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    QAbstractItemModel* target = frame->targetGrid()->model();
    ASSERT_EQ(target->rowCount(), 3);
    // Row 1 is the -1.00 line. It is proposed but hidden as below the threshold, and it is left
    // out of the footer's sum.
    EXPECT_EQ(target->index(1, StatementTargetModel::Note).data().toString(), "hidden: smaller than the threshold");
    // The mapping grid has one row per statement column: Date, Amount and Merchant. Row 1's column
    // 1 shows the column's name.
    EXPECT_EQ(frame->mappingGrid()->model()->rowCount(), 3);
    EXPECT_EQ(frame->mappingGrid()->model()->index(1, 1).data().toString(), "Amount");
    // 100.00 - 10.00 - 20.00
    EXPECT_TRUE(frame->balanceFooter().contains("70.00")) << frame->balanceFooter().toStdString();

    // Unticking the 10.00 line raises the footer by 10.00.
    QAbstractItemModel* source = frame->sourceGrid()->model();
    // Source row 0 is the -10.00 line, and column 0 holds its tick. Setting the check-state role
    // through the model must update the footer without any widget event.
    ASSERT_TRUE(source->setData(source->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(frame->balanceFooter().contains("80.00")) << frame->balanceFooter().toStdString();

    // Only the 20.00 line is written: the 10.00 line was unticked and the 1.00 line is hidden. So
    // exactly one row has a nonzero TRDACC01CREAA, and it holds the statement's -20.00 as a
    // positive 20.0.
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
    // The current index is row 0 (the -10.00 line) in column 1, so Space must toggle the tick in
    // column 0 even though the cursor is not on it.
    source->setCurrentIndex(source->model()->index(0, 1));
    // Both lines are ticked after loading, so the footer starts at 100.00 - 10.00 - 20.00 = 70.00.
    EXPECT_TRUE(frame->balanceFooter().contains("70.00")) << frame->balanceFooter().toStdString();

    // Space toggles the current line's tick. The first press unticks it and lifts the footer to
    // 80.00; the second ticks it again and the footer returns to 70.00.
    QTest::keyClick(source, Qt::Key_Space);
    EXPECT_EQ(source->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(frame->balanceFooter().contains("80.00")) << frame->balanceFooter().toStdString();
    QTest::keyClick(source, Qt::Key_Space);
    EXPECT_EQ(source->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(frame->balanceFooter().contains("70.00")) << frame->balanceFooter().toStdString();

    // Ctrl+Tab is sent to the grid that has the focus. Two presses bring the focus back to the
    // source grid, so the key moves between these two grids only.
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
    // The widths 173 and 141 differ from the 60 set later, so the restore can only pass by
    // bringing the saved values back.
    frame->targetGrid()->setColumnWidth(1, 173);
    frame->mappingGrid()->setColumnWidth(0, 141); // the last column stretches
    IniFile saved;
    // collect(frame) gathers the frame's grids, and saveAll writes them into the in-memory
    // IniFile. The sections "GridImportTrans" and "GridMapping" must both end up with keys.
    GridLayouts::saveAll(saved, GridLayouts::collect(frame));
    ASSERT_FALSE(saved.keys(QStringLiteral("GridImportTrans")).isEmpty());
    ASSERT_FALSE(saved.keys(QStringLiteral("GridMapping")).isEmpty());

    frame->targetGrid()->setColumnWidth(1, 60);
    frame->mappingGrid()->setColumnWidth(0, 60);
    // A fresh collect(frame) is passed in, and restoreAll reads the same sections back into the
    // grids.
    GridLayouts::restoreAll(saved, GridLayouts::collect(frame));
    EXPECT_EQ(frame->targetGrid()->columnWidth(1), 173);
    EXPECT_EQ(frame->mappingGrid()->columnWidth(0), 141);
}

TEST_F(StatementFrameTest, TellsTheUserWhatWentWrong)
{
    // No account is selected and no STATEMENT_IMPORT row exists in this test. Messages are
    // gathered in the fixture's informations and errors lists.
    TStatementFrame* frame = show();
    // Choosing a file before an account gives exactly one information message.
    frame->chooseFile(importData("preamble.csv"));
    ASSERT_EQ(informations.size(), 1);
    EXPECT_TRUE(informations.first().startsWith("Please select account from the dropdown list."));

    frame->selectAccount(accountId);
    // With an account selected, the binary file gives one error that mentions "binary data". A
    // path that does not exist then adds "File not found." as the last error.
    frame->chooseFile(importData("binary.csv"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("binary data"));
    frame->chooseFile(dir.file("gone.csv"));
    EXPECT_EQ(errors.last(), "File not found.");

    // With no statement parsed, importStatement adds a second information message. Its return
    // value is not checked here.
    frame->importStatement();
    ASSERT_EQ(informations.size(), 2);
    EXPECT_TRUE(informations.last().startsWith("Can't parse selected file."));
}

TEST_F(StatementFrameTest, ChangingATypeInTheTargetLearnsARuleForTheSameText)
{
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    // The two merchants differ only in their "#1" and "#2". The rule checked at the end is stored
    // under SSSOURCE 'CAFE', the text both lines share.
    const QString path = statement("Date,Amount,Merchant\n03/04/2024,-10.00,CAFE #1\n03/05/2024,-12.00,CAFE #2\n");
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(path);
    QAbstractItemModel* target = frame->targetGrid()->model();
    ASSERT_EQ(target->rowCount(), 2);
    // Changing row 0's type to 4 learns a rule. Row 1, which has the same text, takes type 4 at
    // once, and STATEMENT_SMART gets a 'CAFE' row with SSTYPEID 4.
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
    // With no stored rows, source and target rows pair one to one. Source row 2 moves the target
    // to row 2 and sets smartText to "KIOSK". Target row 1 moves the source to row 1 and sets it
    // to "BAKERY".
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
    // Showing the frame widens the second pane beyond MinimumPaneWidth, even though the setting
    // holds 10.
    EXPECT_GT(splitter->sizes().at(1), TStatementFrame::MinimumPaneWidth);
    // The sizes set here and the threshold typed below are written to Settings only by
    // deactivate(). The splitter position stored is the second pane's width, and the text "5" is
    // stored as 5.0.
    splitter->setSizes({500, 600});
    auto* threshold = frame->findChild<QLineEdit*>("eAmountThreshold");
    ASSERT_NE(threshold, nullptr);
    threshold->setText("5");
    frame->deactivate();
    EXPECT_EQ(Settings::instance().statementSplitterPosition, splitter->sizes().at(1));
    EXPECT_EQ(Settings::instance().statementAmountThreshold, 5.0);
}

} // namespace

namespace {

// The source grid's widths are kept per account and come back for a statement of the same
// shape; another shape, or another account, starts from the contents.
TEST_F(StatementFrameTest, TheSourceLayoutIsKeptPerAccountForAStatementOfTheSameShape)
{
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    // The second account, "Spare", also has a STATEMENT_IMPORT row but never gets a column width
    // saved.
    const int otherId = insert("ACCOUNTS", {{"ACTYPE", "1"}, {"ACNAME", "Spare"}, {"ACSTATEMENT", 1}}, "ACID").toInt();
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", otherId}});
    const QString three = statement("Date,Amount,Merchant\n03/04/2024,-10.00,CAFE\n");
    writeFile(dir.file("four.csv"), "Date,Amount,Merchant,Ref\n03/04/2024,-10.00,CAFE,1\n");
    const QString settings = dir.file("Tallicor.ini");
    TStatementFrame* frame = show();
    // With a settings file set, changing a source column width is written there straight away.
    // That is why the file can be loaded and read with no save call, under
    // "GridStatement_ACID_<id>", where column 2 is stored as "2,333".
    frame->setSettingsFile(settings);
    frame->selectAccount(accountId);
    frame->chooseFile(three);
    ASSERT_NE(frame->currentImport(), nullptr);
    TallicorGrid* source = frame->sourceGrid();
    source->setColumnWidth(2, 333); // the user widens "Amount"
    IniFile saved;
    ASSERT_TRUE(saved.load(settings));
    EXPECT_EQ(saved.readString(QStringLiteral("GridStatement_ACID_%1").arg(accountId), "grStatement.COLUMN_2"), "2,333");

    // After cancel(), selecting the same account again gives a non-null currentImport. The test
    // expects the three-column statement to be loaded again, and its saved width of 333 to come
    // back.
    frame->cancel();
    frame->selectAccount(accountId);
    ASSERT_NE(frame->currentImport(), nullptr);
    EXPECT_EQ(source->columnWidth(2), 333);

    // four.csv has four columns, another shape from the saved layout, so column 2 does not get
    // 333.
    frame->chooseFile(dir.file("four.csv"));
    EXPECT_NE(source->columnWidth(2), 333);

    frame->selectAccount(otherId);
    // Choosing the file twice makes the second load a same-shape reload for "Spare". Column 2 must
    // still not be 333, because the first account's layout does not carry over to another account.
    frame->chooseFile(three);
    frame->chooseFile(three); // the same shape for this account now, but it has no layout of its own
    EXPECT_NE(source->columnWidth(2), 333);
}

// While the mapping grid has the focus, the statement column of its current row is sky blue.
TEST_F(StatementFrameTest, TheMappingGridsCurrentRowPaintsItsSourceColumn)
{
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(statement("Date,Amount,Merchant\n03/04/2024,-10.00,CAFE\n"));
    QAbstractItemModel* source = frame->sourceGrid()->model();
    // Lists the source columns whose row-0 background equals highlightColor().
    auto painted = [&] {
        std::vector<int> columns;
        for (int column = 0; column < source->columnCount(); ++column)
            if (source->index(0, column).data(Qt::BackgroundRole).value<QColor>() == StatementSourceModel::highlightColor())
                columns.push_back(column);
        return columns;
    };
    EXPECT_TRUE(painted().empty());
    TallicorGrid* mapping = frame->mappingGrid();
    // A current row alone paints nothing; the mapping grid must also have the focus.
    mapping->setCurrentIndex(mapping->model()->index(1, 1));
    EXPECT_TRUE(painted().empty()) << "the mapping grid does not have the focus yet";
    mapping->setFocus();
    // Mapping row 1 (Amount) paints source column 2, and row 2 (Merchant) paints column 3. The
    // source columns are one to the right of the mapping rows because column 0 holds the ticks.
    EXPECT_EQ(painted(), std::vector<int>{2});
    mapping->setCurrentIndex(mapping->model()->index(2, 1));
    EXPECT_EQ(painted(), std::vector<int>{3});
    // Moving the focus away from the mapping grid removes the highlight.
    frame->sourceGrid()->setFocus();
    EXPECT_TRUE(painted().empty());
}

// The target shows the account's stored rows near the statement first, in the register's
// colours and read-only; the proposals follow, and the grids still pair each line with its own.
TEST_F(StatementFrameTest, TheTargetShowsTheStoredRowsReadOnlyInTheRegistersColours)
{
    Settings::instance().gridTotalsColor = 0x0000FF;  // red, written blue-green-red
    Settings::instance().backgroundColor = 0xFF0000; // blue
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    // The two stored rows fall on 1 and 2 March, before the statement's 4 and 5 March lines, so
    // the target lists them first. That makes two stored rows and two proposals, four in all. The
    // credit of 4.0 shows under Decrease, and the debit of 6.0, marked with TRHIGHLIGHT, shows
    // under Increase.
    const int plain = addTransaction("1", QDate(2024, 3, 1), 2, {{"TRDACC01CREAA", 4.0}});
    const int marked = addTransaction("1", QDate(2024, 3, 2), 1, {{"TRDACC01DEBAA", 6.0}});
    exec("UPDATE TRANSACTIONS SET TRHIGHLIGHT = 1 WHERE TRID = :ID", {{"ID", marked}});
    Q_UNUSED(plain);
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(statement("Date,Amount,Merchant\n03/04/2024,-10.00,CAFE\n03/05/2024,-12.00,SHOP\n"));
    QAbstractItemModel* target = frame->targetGrid()->model();
    ASSERT_EQ(target->rowCount(), 4);
    EXPECT_EQ(target->index(0, StatementTargetModel::Decrease).data().toString(), QLocale().toString(4.0, 'f', 2));
    EXPECT_EQ(target->index(1, StatementTargetModel::Increase).data().toString(), QLocale().toString(6.0, 'f', 2));
    // The plain stored row takes backgroundColor (blue), the highlighted one takes gridTotalsColor
    // (red), and the first proposal is white.
    EXPECT_EQ(target->index(0, StatementTargetModel::Date).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(target->index(1, StatementTargetModel::Date).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(target->index(2, StatementTargetModel::Date).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    // A stored row is neither editable nor checkable in any column, and setData on it is refused.
    for (int column = 0; column < StatementTargetModel::ColumnCount; ++column) {
        EXPECT_FALSE(target->flags(target->index(0, column)) & Qt::ItemIsEditable) << column;
        EXPECT_FALSE(target->flags(target->index(0, column)) & Qt::ItemIsUserCheckable) << column;
    }
    EXPECT_FALSE(target->setData(target->index(0, StatementTargetModel::Type), 4, Qt::EditRole));

    // With two stored rows ahead of them, the proposals sit two rows lower in the target: source
    // row 1 pairs with target row 3, and target row 2 pairs with source row 0.
    frame->sourceGrid()->setCurrentIndex(frame->sourceGrid()->model()->index(1, 1));
    EXPECT_EQ(frame->targetGrid()->currentIndex().row(), 3);
    frame->targetGrid()->setCurrentIndex(target->index(2, 1));
    EXPECT_EQ(frame->sourceGrid()->currentIndex().row(), 0);
    frame->targetGrid()->setCurrentIndex(target->index(0, 1)); // a stored row: the source stays
    EXPECT_EQ(frame->sourceGrid()->currentIndex().row(), 0);

    // Unticking a line removes its proposal from the import, never a stored row.
    QAbstractItemModel* source = frame->sourceGrid()->model();
    ASSERT_TRUE(source->setData(source->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_TRUE(frame->importStatement());
    // The count is the two stored rows plus the one proposal still ticked (the -12.00 line), which
    // makes 3.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRDACC01CREAA <> 0 OR TRDACC01DEBAA <> 0").toInt(), 3);
}

// A proposal's date is typed in the user's format with a four-digit year; anything else is
// refused with the message the register gives, and the date stays.
TEST_F(StatementFrameTest, TypingAProposalsDate)
{
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(statement("Date,Amount,Merchant\n03/04/2024,-10.00,CAFE\n"));
    QAbstractItemModel* target = frame->targetGrid()->model();
    const QModelIndex date = target->index(0, StatementTargetModel::Date);
    ASSERT_TRUE(target->flags(date) & Qt::ItemIsEditable);
    // Both the typed text and the expected text are built with the user's locale and
    // dateEditFormat(), so the test follows whatever format that gives.
    const QString typed = QLocale().toString(QDate(2024, 3, 9), StatementTargetModel::dateEditFormat());
    // The edit text shows the loaded date, 4 March, which is how 03/04/2024 is read.
    EXPECT_EQ(date.data(Qt::EditRole).toString(), QLocale().toString(QDate(2024, 3, 4), StatementTargetModel::dateEditFormat()));
    ASSERT_TRUE(target->setData(date, typed, Qt::EditRole));
    EXPECT_EQ(frame->currentImport()->proposals()[0].date, QDate(2024, 3, 9));

    // The three inputs are an impossible day and month, a word, and an empty text. Each is refused
    // with exactly one error of the form "<text> is not a valid date.", and the proposal keeps 9
    // March.
    for (const char* wrong : {"31/31/2024", "yesterday", ""}) {
        errors.clear();
        EXPECT_FALSE(target->setData(date, QString::fromLatin1(wrong), Qt::EditRole)) << wrong;
        ASSERT_EQ(errors.size(), 1) << wrong;
        EXPECT_EQ(errors.first(), QString::fromLatin1(wrong) + " is not a valid date.");
        EXPECT_EQ(frame->currentImport()->proposals()[0].date, QDate(2024, 3, 9)) << wrong;
    }
    ASSERT_TRUE(frame->importStatement());
    // The imported row is found by its 10 and carries the typed 9 March.
    EXPECT_EQ(scalar("SELECT TRDATE FROM TRANSACTIONS WHERE TRDACC01CREAA = 10").toDate(), QDate(2024, 3, 9));
}

// A place or purpose typed into a proposal is taken from the list when it is there (in any
// letter case) and otherwise created as the register creates it: class "X", at once.
TEST_F(StatementFrameTest, TypedPlacesAndPurposesAreFoundOrCreated)
{
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    // "Market" exists as a C2 title, so typing "MARKET" must find it despite the letter case and
    // must add no title.
    const int market = addItem("C2", "Market");
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(statement("Date,Amount,Merchant\n03/04/2024,-10.00,CAFE\n"));
    QAbstractItemModel* target = frame->targetGrid()->model();
    const auto countOf = [&](const char* type) {
        return scalar("SELECT COUNT(*) FROM TITLES WHERE TITYPE = :T", {{"T", type}}).toInt();
    };
    // The counts are taken after loading, so the comparisons below measure only what the setData
    // calls add.
    const int places = countOf("C2");
    const int purposes = countOf("C3");

    ASSERT_TRUE(target->setData(target->index(0, StatementTargetModel::Place), "MARKET", Qt::EditRole));
    EXPECT_EQ(frame->currentImport()->proposals()[0].category2, market);
    EXPECT_EQ(countOf("C2"), places);

    ASSERT_TRUE(target->setData(target->index(0, StatementTargetModel::Purpose), "Birthday", Qt::EditRole));
    // "Birthday" is not in the list, so one C3 title is created at once with TICID "X". The value
    // is trimmed before comparing. The proposal points at the new title, and the grid shows its
    // name.
    const auto created = rows("SELECT TIID, TICID FROM TITLES WHERE TITYPE = 'C3' AND TIDSC30 = 'Birthday'");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0][1].toString().trimmed(), "X");
    EXPECT_EQ(countOf("C3"), purposes + 1);
    EXPECT_EQ(frame->currentImport()->proposals()[0].category3, created[0][0].toInt());
    EXPECT_EQ(target->index(0, StatementTargetModel::Purpose).data().toString(), "Birthday");

    ASSERT_TRUE(frame->importStatement());
    // The import stores the new title's TIID as the row's TRCAT3.
    EXPECT_EQ(scalar("SELECT TRCAT3 FROM TRANSACTIONS WHERE TRDACC01CREAA = 10").toInt(), created[0][0].toInt());
}

// After "Import" the register opens on everything: a drill-down a dashboard asked for earlier is
// dropped, and the register is asked to clear its filters when it opens.
TEST_F(StatementFrameTest, ImportHandsOverToTheRegisterWithoutFilters)
{
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIHEADER) VALUES (:A, 1)", {{"A", accountId}});
    // A drill-down is asked for before the frame opens. After the import the request must still be
    // pending, but with no drill-down and no account drill-down active.
    RegisterRequest::instance().askDrillDown(951, "2", PeriodRange());
    TStatementFrame* frame = show();
    frame->selectAccount(accountId);
    frame->chooseFile(statement("Date,Amount,Merchant\n03/04/2024,-10.00,CAFE\n"));
    ASSERT_TRUE(frame->importStatement());
    const RegisterRequest& request = RegisterRequest::instance();
    EXPECT_TRUE(request.pending);
    EXPECT_FALSE(request.drillDown.active);
    EXPECT_FALSE(request.accountDrillDown);
    // RegisterRequest is a single shared instance, so it is cleared here to keep this request from
    // reaching later tests.
    RegisterRequest::instance().clear();
}

} // namespace
