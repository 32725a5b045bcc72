// The daily loop of a new user, through the program's own main window, sections and data
// module on a fresh copy of the shipped database: accounts set up in the accounts section,
// a week of transactions typed into the register, a monthly bill scheduled, its forecast seen
// under the register and turned into a real transaction.
#include "ModuleWiring.h"
#include "ProgramSections.h"
#include "TestDatabase.h"
#include "tests/shell/ui/framework/UiTestSupport.h"
#include "tests/shell/ui/main/MainWindowTestSupport.h"

#include "reference/sections/ui/AccountsFrame.h"
#include "reference/sections/ui/AccountsGridPane.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "transactions/recurring/ui/RecurringFrame.h"
#include "transactions/register/ui/TransactionsFrame.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTest>

namespace {

// Puts a value into a cell through the grid's own editor, as typing it would.
void typeInto(QAbstractItemView* grid, int row, int column, const QVariant& value)
{
    const QModelIndex index = grid->model()->index(row, column);
    ASSERT_TRUE(index.isValid()) << "row " << row << " column " << column;
    QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(index);
    QWidget* editor = delegate->createEditor(grid->viewport(), QStyleOptionViewItem(), index);
    ASSERT_NE(editor, nullptr) << "column " << column << " takes no typing";
    delegate->setEditorData(editor, index);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (box->isEditable())
            box->setEditText(value.toString());
        else
            box->setCurrentIndex(box->findText(value.toString()));
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        date->setDate(value.toDate());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(value.typeId() == QMetaType::QDate ? value.toDate().toString(QStringLiteral("dd MMM yyyy"))
                                                        : value.toString());
    } else {
        FAIL() << "unexpected editor " << editor->metaObject()->className();
    }
    delegate->setModelData(editor, grid->model(), index);
    delete editor;
}

class NewUserDailyLoop : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        installProgramSections(hooks);
        TestDatabase::freshCopy(paths.dataFolder);
        Settings::instance().load(paths.settingsFile, true, paths);
        Settings& settings = Settings::instance();
        settings.fullScreen = false;
        settings.showTipOfTheDay = false;
        settings.confirmDelete = false;

        form = std::make_unique<TMainForm>(hooks);
        ASSERT_TRUE(form->formCreate());
        module = std::make_unique<Tdm>();
        wireScreensToDataModule(*module);
        module->open(paths.databaseFile);
        ASSERT_TRUE(module->isOpen());
        form->resize(1400, 800);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << "focus changes store typed rows";
    }

    void TearDown() override
    {
        if (form)
            form->close();
        form.reset();
        module.reset();
        MainWindowTest::TearDown();
    }

    // A message box answered on the offscreen platform leaves no window active; a desktop hands
    // the activation back to the main window, and leaving a grid for another needs it.
    void typeCell(QAbstractItemView* grid, int row, int column, const QVariant& value)
    {
        typeInto(grid, row, column, value);
        if (!form->isActiveWindow()) {
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
            grid->setFocus();
        }
    }

    template <typename Frame>
    Frame* show(int id)
    {
        form->showSection(id);
        // The wait window of a section change took the activation; a desktop hands it back.
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        auto* frame = qobject_cast<Frame*>(form->frame(id));
        EXPECT_NE(frame, nullptr) << "section " << id;
        EXPECT_EQ(form->activeFrame().id, id);
        return frame;
    }

    QVariant scalar(const QString& sql)
    {
        DbTransaction read(module->database(), DbTransaction::Mode::ReadOnly);
        DbStatement statement(read, sql);
        auto cursor = statement.open();
        return cursor->fetch() ? cursor->value(0) : QVariant();
    }

    double balanceOf(const QString& name)
    {
        return scalar(QStringLiteral("SELECT V.TRBAL FROM V_BALANCE_BY_ACCOUNT V JOIN ACCOUNTS A ON A.ACTYPE = V.ACTYPE1 "
                                     "AND A.ACORDERINGRID = V.ACORDER WHERE A.ACNAME = '%1'")
                          .arg(name))
            .toDouble();
    }

    // A new account at the end of a pane's list (Down on its last row, or New in an empty list):
    // name and opening balance typed in, stored by leaving the grid.
    void addAccount(AccountsSectionFrame* frame, AccountsGridPane* pane, AccountsGridPane* other, const QString& name,
                    double opening)
    {
        pane->grid()->setFocus();
        if (pane->list()->isEmpty()) {
            frame->aNewAccount()->trigger();
        } else {
            pane->list()->last();
            QTest::keyClick(pane->grid(), Qt::Key_Down);
        }
        ASSERT_EQ(pane->list()->state(), RecordSet::State::Insert);
        const int row = pane->list()->currentRow();
        typeCell(pane->grid(), row, pane->columnOf(QStringLiteral("ACNAME")), name);
        typeCell(pane->grid(), row, pane->columnOf(QStringLiteral("ACBALANCE")), QString::number(opening, 'f', 2));
        other->grid()->setFocus();
        ASSERT_EQ(pane->list()->state(), RecordSet::State::Browse);
    }

    QString actualRows()
    {
        QString text;
        DbTransaction read(module->database(), DbTransaction::Mode::ReadOnly);
        DbStatement statement(read, QStringLiteral("SELECT TRDATE, TRTYPEID, TRRMK, TRDACC01DEBAA, TRDACC01CREAA, TRDACC02DEBAA, "
                                                   "TRCACC01CREAA, TRBALDEB FROM TRANSACTIONS WHERE TRST = '1' ORDER BY TRDATE, TRORDER"));
        auto cursor = statement.open();
        while (cursor->fetch()) {
            QStringList cells;
            for (const QVariant& value : cursor->row())
                cells << value.toString();
            text += cells.join(QStringLiteral(" | ")) + QLatin1Char('\n');
        }
        return text;
    }

    // One transaction typed into the register's new row, stored by starting the next one.
    void enter(TTransactionsFrame* frame, const QDate& date, const QString& type, const QString& comment,
               const QList<QPair<QString, QString>>& amounts)
    {
        TallicorGrid* grid = frame->registerGrid();
        grid->setFocus();
        frame->addTransaction();
        Dataset* rows = module->qTransactions();
        ASSERT_EQ(rows->state(), RecordSet::State::Insert);
        const int row = rows->currentRow();
        typeCell(grid, row, grid->columnOfField(QStringLiteral("TRDATE")), date);
        typeCell(grid, row, grid->columnOfField(QStringLiteral("TRTYPEID")), type);
        typeCell(grid, row, grid->columnOfField(QStringLiteral("TRRMK")), comment);
        for (const auto& [field, amount] : amounts)
            typeCell(grid, row, grid->columnOfField(field), amount);
        module->post(*rows);
        ASSERT_EQ(rows->state(), RecordSet::State::Browse) << comment.toStdString();
    }

    std::unique_ptr<Tdm> module;
    MessageBoxAnswerer answers{QMessageBox::Yes};
};

} // namespace

TEST_F(NewUserDailyLoop, AccountsAWeekOfTransactionsAMonthlyBillItsForecastAndItsActivation)
{
    // Accounts: two bank accounts and a card.
    auto* accounts = show<TAccountsFrame>(TAccountsFrame::FrameId);
    ASSERT_NE(accounts, nullptr);
    addAccount(accounts, accounts->debitPane(), accounts->creditPane(), QStringLiteral("Checking"), 1000);
    addAccount(accounts, accounts->debitPane(), accounts->creditPane(), QStringLiteral("Savings"), 0);
    addAccount(accounts, accounts->creditPane(), accounts->debitPane(), QStringLiteral("Visa"), 0);
    EXPECT_EQ(scalar("SELECT LIST(ACNAME || ':' || ACTYPE || ACORDERINGRID, ',') FROM "
                     "(SELECT ACNAME, ACTYPE, ACORDERINGRID FROM ACCOUNTS ORDER BY ACTYPE, ACORDERINGRID)")
                  .toString(),
              QStringLiteral("Checking:11,Savings:12,Visa:21"));

    // A week in the register: pay, groceries every day, a card purchase and a transfer to savings.
    auto* transactions = show<TTransactionsFrame>(TTransactionsFrame::FrameId);
    ASSERT_NE(transactions, nullptr);
    ASSERT_TRUE(transactions->splitter()->isVisible()) << "the grids replace the set-up prompt";
    const QDate monday = QDate::currentDate().addDays(-6 - QDate::currentDate().dayOfWeek() + 1);
    enter(transactions, monday, "Income", "Pay", {{"TRDACC01DEBAA", "1500"}});
    double groceries = 0;
    for (int day = 0; day < 7; ++day) {
        const double amount = 10 + 5 * day; // a new user's amounts are rounded to fives
        groceries += amount;
        enter(transactions, monday.addDays(day), "Expense", QStringLiteral("Groceries %1").arg(day + 1),
              {{"TRDACC01CREAA", QString::number(amount)}});
    }
    enter(transactions, monday.addDays(3), "Expense", "Shoes", {{"TRCACC01CREAA", "60"}});
    enter(transactions, monday.addDays(4), "Transfer", "To savings",
          {{"TRDACC01CREAA", "200"}, {"TRDACC02DEBAA", "200"}});
    EXPECT_EQ(transactions->transactionRowCount(), 10) << actualRows().toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '1'").toInt(), 10);
    EXPECT_DOUBLE_EQ(balanceOf("Checking"), 1000 + 1500 - groceries - 200) << actualRows().toStdString();
    EXPECT_DOUBLE_EQ(balanceOf("Savings"), 200);
    EXPECT_DOUBLE_EQ(balanceOf("Visa"), 60) << "a card's balance is what is owed on it";

    // A monthly phone bill from the checking account, its first due date ten days ahead.
    auto* scheduled = show<TRecurringFrame>(TRecurringFrame::FrameId);
    ASSERT_NE(scheduled, nullptr);
    ASSERT_TRUE(scheduled->mainPanelShown());
    scheduled->grid()->setFocus();
    scheduled->aNewTransaction()->trigger();
    const QDate due = QDate::currentDate().addDays(10);
    TallicorGrid* definitions = scheduled->grid();
    const int row = definitions->currentIndex().row();
    typeCell(definitions, row, definitions->columnOfField(QStringLiteral("TRDATE")), due);
    typeCell(definitions, row, definitions->columnOfField(QStringLiteral("TRTYPEID")), QStringLiteral("Expense"));
    typeCell(definitions, row, definitions->columnOfField(QStringLiteral("TRRMK")), QStringLiteral("Phone bill"));
    typeCell(definitions, row, definitions->columnOfField(QStringLiteral("TRDACC01CREAA")), QStringLiteral("45"));

    // Leaving the section forecasts the bill: within the 31 days ahead, once.
    transactions = show<TTransactionsFrame>(TTransactionsFrame::FrameId);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = 'D'").toInt(), 1) << "stored as a monthly definition";
    TallicorGrid* forecast = transactions->forecastGrid();
    ASSERT_TRUE(transactions->forecastPane()->isVisible());
    ASSERT_EQ(forecast->model()->rowCount(), 1);
    const int comment = forecast->columnOfField(QStringLiteral("TRRMK"));
    EXPECT_EQ(forecast->model()->index(0, comment).data().toString(), QStringLiteral("Phone bill"));
    EXPECT_EQ(module->qFutureTransactions()->value(QStringLiteral("TRDATE")).toDate(), due);
    const double checkingBefore = balanceOf("Checking");
    const double lastActualBalance =
        scalar("SELECT FIRST 1 TRBALDEB FROM TRANSACTIONS WHERE TRST = '1' ORDER BY TRDATE DESC, TRORDER DESC").toDouble();
    EXPECT_DOUBLE_EQ(lastActualBalance, 1500 - groceries) << "pay less groceries; the transfer stays among the bank accounts";
    // Checking's opening balance of 1,000 is dated today: the week typed before today runs without
    // it, and the bill due after today counts it, as the accounts section does.
    EXPECT_DOUBLE_EQ(module->qFutureTransactions()->value(QStringLiteral("TRBALDEB")).toDouble(),
                     lastActualBalance + 1000 - 45)
        << "the forecast's projected balance continues from the actual one";

    // Activated: a real transaction on its due date with the bill's amount, and the balances follow.
    forecast->setFocus();
    forecast->selectRow(0);
    transactions->activateSelectedForecasts();
    QCoreApplication::processEvents();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '1' AND TRRMK = 'Phone bill' "
                     "AND TRDACC01CREAA = 45 AND TRDATE = '" + due.toString(Qt::ISODate) + "'")
                  .toInt(),
              1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '0'").toInt(), 0);
    EXPECT_DOUBLE_EQ(balanceOf("Checking"), checkingBefore - 45);
    transactions = show<TTransactionsFrame>(TTransactionsFrame::FrameId);
    EXPECT_EQ(transactions->transactionRowCount(), 11);
    EXPECT_DOUBLE_EQ(
        scalar("SELECT FIRST 1 TRBALDEB FROM TRANSACTIONS WHERE TRST = '1' ORDER BY TRDATE DESC, TRORDER DESC").toDouble(),
        lastActualBalance + 1000 - 45);

    // Leaving and showing the scheduled section again does not bring the paid occurrence back.
    show<TRecurringFrame>(TRecurringFrame::FrameId);
    show<TTransactionsFrame>(TTransactionsFrame::FrameId);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST = '0'").toInt(), 0);
    // The one message of the loop: the first rounded amount explains the rounding.
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_TRUE(answers.seen.first().text.startsWith(QStringLiteral("All amounts are automatically rounded.")));
}

// Each key has one live command in the program's window, the Edit menu's copy of the section's
// command: Ctrl+N, Ctrl+D, Ctrl+Up and Ctrl+Down pressed in a section's grid reach it (two live
// commands on one key would make Qt give up on the key as ambiguous).
TEST_F(NewUserDailyLoop, TheSectionKeysReachTheirCommandsInTheWindow)
{
    auto* accounts = show<TAccountsFrame>(TAccountsFrame::FrameId);
    ASSERT_NE(accounts, nullptr);
    addAccount(accounts, accounts->debitPane(), accounts->creditPane(), QStringLiteral("Checking"), 100);
    TallicorGrid* accountGrid = accounts->debitPane()->grid();
    accountGrid->setFocus();
    QTest::keyClick(accountGrid, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(accounts->debitPane()->list()->state(), RecordSet::State::Insert) << "Ctrl+N adds an account";
    QTest::keyClick(accountGrid, Qt::Key_Escape);

    auto* transactions = show<TTransactionsFrame>(TTransactionsFrame::FrameId);
    ASSERT_NE(transactions, nullptr);
    const QDate day = QDate::currentDate().addDays(-1);
    enter(transactions, day, "Expense", "Bread", {{"TRDACC01CREAA", "5"}});
    enter(transactions, day, "Expense", "Milk", {{"TRDACC01CREAA", "10"}});
    const auto order = [&] {
        return scalar("SELECT LIST(TRRMK, ',') FROM (SELECT TRRMK FROM TRANSACTIONS WHERE TRST = '1' "
                      "ORDER BY TRDATE, TRORDER)")
            .toString();
    };
    ASSERT_EQ(order(), QStringLiteral("Bread,Milk"));
    TallicorGrid* grid = transactions->registerGrid();
    Dataset* rows = module->qTransactions();
    grid->setFocus();
    ASSERT_TRUE(rows->locate({QStringLiteral("TRRMK")}, {QStringLiteral("Milk")}));
    QTest::keyClick(grid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(order(), QStringLiteral("Milk,Bread")) << "Ctrl+Up moves the row up";
    QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(order(), QStringLiteral("Bread,Milk")) << "Ctrl+Down moves it back";
    QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(rows->state(), RecordSet::State::Insert) << "Ctrl+N starts a new transaction";
    QTest::keyClick(grid, Qt::Key_Escape);
    ASSERT_EQ(rows->state(), RecordSet::State::Browse);
    ASSERT_TRUE(rows->locate({QStringLiteral("TRRMK")}, {QStringLiteral("Bread")}));
    grid->clearGridSelection();
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(order(), QStringLiteral("Milk")) << "Ctrl+D deletes the current transaction";
}
