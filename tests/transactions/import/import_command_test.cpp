/*
 * Runs the command-line statement import against the fixture's database and checks its CSV dry-run
 * output, its import counts and its exit codes. runCommand commits, then drops the fixture's
 * store, transaction and database handle. It runs the command on the database path with its output
 * and errors captured, then attaches again so the test can read what the command stored. SetUp
 * sets a 2.5 amount threshold before each test.
 */
#include "ImportDatabaseFixture.h"
#include "shell/Settings.h"
#include "transactions/import/ImportCommand.h"

namespace {

class ImportCommandTest : public ImportDatabaseFixture
{
protected:
    void SetUp() override
    {
        ImportDatabaseFixture::SetUp();
        // With 2.5, the 1.00 line in the dry run is hidden as smaller than the threshold, and the
        // 12.50 line is not.
        Settings::instance().statementAmountThreshold = 2.5;
        Settings::instance().allowNewBudgetCategories = true;
    }
    int runCommand(const QStringList& args)
    {
        out.clear();
        err.clear();
        // Committing first lets the command see everything the test inserted.
        commit();
        // The command attaches on its own: let go of the fixture's attachment meanwhile.
        store.reset();
        tr.reset();
        db.reset();
        QTextStream o(&out), e(&err);
        const int code = ImportCommand::run(QStringList{"tallicor"} + args, path, o, e);
        o.flush();
        e.flush();
        // Attaching again after the run lets accountRows and value read the command's committed
        // work.
        db = Database::attach(path);
        tr = std::make_unique<DbTransaction>(*db, DbTransaction::Mode::ReadWrite);
        store = std::make_unique<StatementImportStore>(*db);
        return code;
    }
    QString out, err;
};

TEST_F(ImportCommandTest, DryRunPrintsEveryLineAsCsvAndStoresNothing)
{
    const QString file = writeStatement("s.csv", "Date,Amount,Merchant\n03/04/2024,-12.50,\"Smith, John\"\n"
                                                 "03/05/2024,1.00,TINY\nsoon,-3.00,BROKEN\n03/06/2024,2500,PAYROLL\n");
    ASSERT_EQ(runCommand({file, "--account", "Everyday", "--dry-run"}), 0) << err.toStdString();
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "line,date,side,amount,type,budget,place,purpose,comment,ticked,reason");
    EXPECT_TRUE(lines[1].startsWith("2,2024-03-04,-,12.50,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(",1,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("3,2024-03-05,+,1.00,")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(",0,hidden: smaller than the threshold")) << lines[2].toStdString();
    // The unreadable date leaves the date field empty and gives the flagged reason.
    EXPECT_TRUE(lines[3].startsWith("4,,")) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains("flagged")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith("5,2024-03-06,+,2500.00,")) << lines[4].toStdString();
    EXPECT_TRUE(accountRows().empty());
}

TEST_F(ImportCommandTest, ImportsTheTickedLinesOnceAndSaysHowMany)
{
    const QString file = writeStatement("s.csv", "Date,Amount\n03/04/2024,-12.50\n03/05/2024,-20.00\n");
    // The account name is matched regardless of case: everyday finds Everyday.
    ASSERT_EQ(runCommand({file, "--account", "everyday"}), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("Imported 2 transactions")) << err.toStdString();
    EXPECT_EQ(accountRows().size(), 2u);
    // Same file again: both lines now match stored rows, so none is imported and the account still
    // has two rows.
    ASSERT_EQ(runCommand({file, "--account", "Everyday"}), 0);
    EXPECT_TRUE(err.contains("Imported 0 transactions")) << err.toStdString();
    EXPECT_EQ(accountRows().size(), 2u);
    // The balances were brought up to date by the command itself.
    EXPECT_EQ(value("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRECALCSOFT <> 0").toInt(), 0);
}

TEST_F(ImportCommandTest, FailsClearlyOnUnknownAccountUnreadableFileAndBadDatabase)
{
    const QString file = writeStatement("s.csv", "Date,Amount\n03/04/2024,-12.50\n");
    EXPECT_EQ(runCommand({file, "--account", "Nope"}), 1);
    EXPECT_TRUE(err.contains("Unknown account \"Nope\"")) << err.toStdString();
    EXPECT_EQ(runCommand({dir.file("missing.csv"), "--account", "Everyday"}), 1);
    EXPECT_TRUE(err.contains("Cannot read the statement file")) << err.toStdString();
    EXPECT_EQ(runCommand({importData("binary.csv"), "--account", "Everyday"}), 1);
    EXPECT_TRUE(err.contains("binary data")) << err.toStdString();
    // Leaving out --account gives exit code 2, while the failures above give 1.
    EXPECT_EQ(runCommand({file}), 2);

    QTextStream o(&out), e(&err);
    writeFile(dir.file("not-a-db.mdb"), "garbage");
    // Called directly rather than through runCommand, because runCommand attaches to the fixture's
    // path again afterwards.
    EXPECT_EQ(ImportCommand::run({"tallicor", file, "--account", "Everyday"}, dir.file("not-a-db.mdb"), o, e), 1);
    e.flush();
    EXPECT_TRUE(err.contains("Database problem!")) << err.toStdString();
}

} // namespace
