/*
 * Checks switching between the user's database and a demo database through DemoDatabase::toggle.
 * SetUp gives the demo file three rows of its own, written through a separate attachment that is
 * detached before the module opens it. It then gives the user's file one row and balances it.
 * toggle passes the fixture's file pair, the process state and demoOpened; toggle sets demoOpened
 * once the demo has been opened, so only the first opening cleans the demo. remarks and
 * userContent read whichever file the module currently has open.
 */
#include "DataModuleFixture.h"
#include "TestDatabase.h"
#include "TestSql.h"
#include "shell/ProcessState.h"
#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/DbTransaction.h"
#include "store/upgrade/DemoDatabase.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

// Returns the SHA-256 of the whole file, or an empty array when the file cannot be opened.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class DemoDatabaseTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // demoMode is process-wide, so it is cleared both here and in TearDown to keep tests from
        // seeing each other's state.
        ProcessState::instance().demoMode = false;
        files.userDatabase = path;
        files.demoDatabase = TestDatabase::freshCopy(dir.path(), QStringLiteral("Demo.mdb"));
        // The demo household: a past row, a forecast and a row dated after today.
        auto db = Database::attach(files.demoDatabase);
        {
            DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
            const QString add = QStringLiteral("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRRMK) VALUES (:st, 2, :d, :r)");
            const QDate today = QDate::currentDate();
            TestSql::exec(tr, add, {{"st", "1"}, {"d", today.addDays(-3)}, {"r", "demo past"}});
            TestSql::exec(tr, add, {{"st", "0"}, {"d", today.addDays(9)}, {"r", "demo forecast"}});
            TestSql::exec(tr, add, {{"st", "1"}, {"d", today.addDays(2)}, {"r", "demo future"}});
            tr.commit();
        }
        db->detach();
        exec("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRRMK) VALUES ('1', 2, :d, 'mine')",
             {{"d", QDate::currentDate()}});
        // As every opening leaves it: balanced.
        module->executeProcedure(QStringLiteral("RECALCULATERANSACTIONBALANCES"));
    }
    void TearDown() override
    {
        ProcessState::instance().demoMode = false;
        DataModuleFixture::TearDown();
    }

    void toggle() { DemoDatabase::toggle(*module, files, ProcessState::instance(), demoOpened, QDate::currentDate().year()); }
    QStringList remarks()
    {
        QStringList result;
        // Only actual and forecast rows count, sorted by remark so the comparison does not depend
        // on row order.
        for (const QVariantList& row : rows("SELECT TRRMK FROM TRANSACTIONS WHERE TRST IN ('0', '1') ORDER BY TRRMK"))
            result << row.front().toString();
        return result;
    }
    std::vector<QVariantList> userContent()
    {
        return rows("SELECT TRID, TRST, TRDATE, TRRMK, TRBALDEB FROM TRANSACTIONS ORDER BY TRID");
    }

    DemoDatabase::Files files;
    bool demoOpened = false;
};

TEST_F(DemoDatabaseTest, FirstOpeningCleansTheDemoAndTheUsersDatabaseStaysUntouched)
{
    const auto userBefore = userContent();
    toggle();

    ProcessState& state = ProcessState::instance();
    EXPECT_TRUE(state.demoMode);
    EXPECT_EQ(module->databaseFile(), files.demoDatabase);
    EXPECT_TRUE(demoOpened);
    EXPECT_EQ(remarks(), QStringList({QStringLiteral("demo past")})) << "forecast and future rows are gone";
    EXPECT_TRUE(state.BalanceSheetStale && state.NetWorthStale && state.DashByMonthStale && state.DashByYearStale &&
                state.StatementStale);

    // Whatever happens in the demo, the user's file is not written.
    const QByteArray userFile = fileHash(files.userDatabase);
    exec("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRRMK) VALUES ('0', 2, :d, 'typed in demo')",
         {{"d", QDate::currentDate().addDays(30)}});
    exec("DELETE FROM TRANSACTIONS WHERE TRRMK = 'demo past'");
    EXPECT_EQ(fileHash(files.userDatabase), userFile);

    // Switching back must show the user's rows exactly as before, down to the balances.
    toggle();
    EXPECT_FALSE(state.demoMode);
    EXPECT_EQ(module->databaseFile(), files.userDatabase);
    EXPECT_EQ(userContent(), userBefore);
    EXPECT_EQ(remarks(), QStringList({QStringLiteral("mine")}));

    // The second opening keeps what was entered in the demo.
    toggle();
    // demoOpened is still true, so the demo is not cleaned again. The forecast typed in the demo
    // stays, and 'demo past', which was deleted in the demo, stays gone.
    EXPECT_EQ(remarks(), QStringList({QStringLiteral("typed in demo")}));
    EXPECT_TRUE(demoOpened);
}

TEST_F(DemoDatabaseTest, AMissingDemoLeavesTheUsersDatabaseOpen)
{
    QFile::remove(files.demoDatabase);
    // A missing demo file surfaces as a DbError from toggle. The user's database stays open and no
    // demo state is set.
    EXPECT_THROW(toggle(), DbError);
    EXPECT_FALSE(ProcessState::instance().demoMode);
    EXPECT_FALSE(demoOpened);
    ASSERT_TRUE(module->isOpen());
    EXPECT_EQ(module->databaseFile(), files.userDatabase);
    EXPECT_EQ(remarks(), QStringList({QStringLiteral("mine")}));
    EXPECT_TRUE(handlerMessages.isEmpty()) << "no \"Database problem!\": the program goes on";
}

} // namespace
