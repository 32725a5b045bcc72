/*
 * Tests UpdateScriptRunner, which looks for an update script in an application-data copy and a
 * program copy, applies it to the demo and the user database, and removes the script afterwards.
 * Each test gets fresh copies of both databases in a temporary folder. run builds a runner that
 * records status lines and error texts; the outcome reports which script was used and which
 * databases were updated or already had it. Contents are read back through a separate attachment,
 * and byte-for-byte file hashes show that a failing script left a file unchanged. The last suite
 * checks endsComplete, which decides whether a script's text ends with a finished statement.
 */
#include "NamedCase.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "TestSql.h"
#include "store/db/Database.h"
#include "store/db/DbTransaction.h"
#include "store/upgrade/UpdateScriptRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Creates any missing folders first. The ASSERT only ends this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Opens its own attachment in a read-only transaction, takes PADATA of the first matching row, and
// detaches before returning. An invalid QVariant means there is no such parameter.
QVariant paramOf(const QString& databaseFile, const QString& name)
{
    auto db = Database::attach(databaseFile);
    QVariant value;
    {
        DbTransaction tr(*db, DbTransaction::Mode::ReadOnly);
        const auto rows = TestSql::rows(tr, QStringLiteral("SELECT PADATA FROM PARAMS WHERE PANAME = :n"),
                                        {{QStringLiteral("n"), name}});
        if (!rows.empty())
            value = rows.front().front();
    }
    db->detach();
    return value;
}

class UpdateScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        places.userDatabase = TestDatabase::freshCopy(dir.path(), QStringLiteral("Tallicor.mdb"));
        places.demoDatabase = TestDatabase::freshCopy(dir.path(), QStringLiteral("Demo.mdb"));
        places.appDataCopy = dir.file(QStringLiteral("appdata/Tallicor/update/update.sql"));
        places.programCopy = dir.file(QStringLiteral("program/update/update.sql"));
    }

    UpdateScriptRunner::Outcome run()
    {
        // Status lines go to statuses and error texts go to errors, in the order the runner
        // reports them.
        UpdateScriptRunner runner(places, {[this](const QString& t) { statuses << t; },
                                           [this](const QString& t) { errors << t; }});
        return runner.run();
    }

    TempDir dir;
    UpdateScriptRunner::Places places;
    QStringList statuses;
    QStringList errors;
};

TEST_F(UpdateScriptTest, TheApplicationDataCopyWinsAndIsAppliedToBothDatabasesAndBothFilesGo)
{
    writeFile(places.appDataCopy, "INSERT INTO PARAMS (PANAME, PADATA) VALUES ('Marker', 'appdata');\n");
    writeFile(places.programCopy, "INSERT INTO PARAMS (PANAME, PADATA) VALUES ('Marker', 'program');\n");

    const auto outcome = run();

    // When both copies exist, the application-data copy is the one run: Marker reads 'appdata' in
    // each database, and the demo is updated before the user database.
    EXPECT_EQ(outcome.script, places.appDataCopy);
    EXPECT_EQ(outcome.updated, QStringList({places.demoDatabase, places.userDatabase}));
    EXPECT_EQ(paramOf(places.demoDatabase, QStringLiteral("Marker")).toString(), QStringLiteral("appdata"));
    EXPECT_EQ(paramOf(places.userDatabase, QStringLiteral("Marker")).toString(), QStringLiteral("appdata"));
    EXPECT_FALSE(QFile::exists(places.appDataCopy));
    EXPECT_FALSE(QFile::exists(places.programCopy));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // A '.before-update' file next to the user database must not be left behind after a success.
    EXPECT_FALSE(QFile::exists(places.userDatabase + QStringLiteral(".before-update")));
    // The splash line names each step and is cleared at the end.
    EXPECT_EQ(statuses, QStringList({QStringLiteral("Update in progress... Updating local demo database"),
                                     QStringLiteral("Update in progress... Recalculating account balances"),
                                     QStringLiteral("Update in progress... Updating local database"),
                                     QStringLiteral("Update in progress... Recalculating account balances"),
                                     QString()}));
}

TEST_F(UpdateScriptTest, WithoutAnyScriptNothingIsTouched)
{
    const QByteArray before = fileHash(places.userDatabase);
    const auto outcome = run();
    EXPECT_TRUE(outcome.script.isEmpty());
    // With no script at all there are no status lines, not even the closing empty one.
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(fileHash(places.userDatabase), before);
}

// A script text that must fail as a whole.
struct BrokenScript : NamedCase
{
    const char* script;
};

class BrokenScriptTest : public UpdateScriptTest, public ::testing::WithParamInterface<BrokenScript>
{
};

// Whatever ran before the failure, each database is byte for byte what it was, the error is
// shown, and the script is gone so that it does not fail again at every start.
TEST_P(BrokenScriptTest, LeavesEachDatabaseAsItWasAndIsDeleted)
{
    writeFile(places.programCopy, GetParam().script);
    const QByteArray userBefore = fileHash(places.userDatabase);
    const QByteArray demoBefore = fileHash(places.demoDatabase);

    const auto outcome = run();

    // Even the first INSERT must not survive, so Marker stays absent. Exactly one error is
    // reported, and the final status is the empty line that clears the splash text.
    EXPECT_TRUE(outcome.updated.isEmpty());
    EXPECT_EQ(fileHash(places.userDatabase), userBefore);
    EXPECT_EQ(fileHash(places.demoDatabase), demoBefore);
    EXPECT_FALSE(paramOf(places.userDatabase, QStringLiteral("Marker")).isValid());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(QFile::exists(places.programCopy));
    EXPECT_EQ(statuses.last(), QString());
}

// The four scripts are: a statement on a missing table after a good insert; a generator advanced
// in an EXECUTE BLOCK before a second Marker insert; a last statement cut off without its
// terminator; and a file holding only a comment. The last two match texts that endsComplete
// reports as incomplete.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BrokenScriptTest,
    ::testing::Values(
        BrokenScript{{"FailingStatement"},
                     "INSERT INTO PARAMS (PANAME, PADATA) VALUES ('Marker', 'x');\n"
                     "UPDATE NO_SUCH_TABLE SET A = 1;\n"},
        // A generator does not roll back with the transaction: the copy made before puts it back.
        BrokenScript{{"GeneratorMovedThenFailure"},
                     "INSERT INTO PARAMS (PANAME, PADATA) VALUES ('Marker', 'x');\n"
                     "SET TERM ^ ;\n"
                     "EXECUTE BLOCK AS DECLARE n BIGINT; BEGIN n = GEN_ID(GEN_TRID, 1000); END^\n"
                     "SET TERM ; ^\n"
                     "INSERT INTO PARAMS (PANAME, PADATA) VALUES ('Marker', 'twice');\n"},
        // Cut off in the middle of a statement that would run, and do harm, on its own.
        BrokenScript{{"Truncated"},
                     "INSERT INTO PARAMS (PANAME, PADATA) VALUES ('Marker', 'x');\n"
                     "DELETE FROM PARAMS WHERE PANAME = 'CurrentUser'"}, // ... AND PADATA = 'x'; was lost
        BrokenScript{{"Empty"}, "-- nothing\n"}),
    CaseName());

TEST_F(UpdateScriptTest, AScriptThatCannotBeDeletedIsNotAppliedAgain)
{
    // Appends 'x' each time it runs, so the value shows how many times the script has been
    // applied.
    const QByteArray script = "UPDATE PARAMS SET PADATA = PADATA || 'x' WHERE PANAME = 'CurrentUser';\n";
    writeFile(places.programCopy, script);
    const QString before = paramOf(places.userDatabase, QStringLiteral("CurrentUser")).toString();
    // The first run applies the script and deletes the file. Writing the same text again stands
    // for a copy that could not be deleted.
    run();
    // A program folder the user cannot write keeps its copy: the next start finds it again.
    writeFile(places.programCopy, script);
    const auto second = run();

    EXPECT_TRUE(second.updated.isEmpty());
    // The identical text is recognised in both databases and reported as already done, so
    // CurrentUser still ends in a single 'x'.
    EXPECT_EQ(second.alreadyDone, QStringList({places.demoDatabase, places.userDatabase}));
    EXPECT_EQ(paramOf(places.userDatabase, QStringLiteral("CurrentUser")).toString(), before + QStringLiteral("x"));
    EXPECT_EQ(paramOf(places.demoDatabase, QStringLiteral("CurrentUser")).toString(), before + QStringLiteral("x"));

    // A new release's script is a different text and runs.
    writeFile(places.programCopy, script + "-- next release\n");
    // One extra comment line makes a different text, which is applied to both databases and leaves
    // 'xx'.
    EXPECT_EQ(run().updated.size(), 2);
    EXPECT_EQ(paramOf(places.userDatabase, QStringLiteral("CurrentUser")).toString(), before + QStringLiteral("xx"));
}

TEST_F(UpdateScriptTest, ScriptsWithTheirOwnTerminatorRunAsOneTransaction)
{
    // A SET TERM block defines a procedure, and the script ends with its own COMMIT. Both
    // databases must still be updated, and the probe procedure must exist and return 7.
    writeFile(places.appDataCopy,
              "SET TERM ^ ;\n"
              "CREATE PROCEDURE UPGRADE_PROBE RETURNS (R INTEGER) AS BEGIN R = 7; SUSPEND; END^\n"
              "SET TERM ; ^\n"
              "UPDATE PARAMS SET PADATA = '9.9.9' WHERE PANAME = 'DatabaseVersion';\n"
              "COMMIT;\n");
    const auto outcome = run();
    EXPECT_EQ(outcome.updated.size(), 2) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(paramOf(places.userDatabase, QStringLiteral("DatabaseVersion")).toString(), QStringLiteral("9.9.9"));
    auto db = Database::attach(places.userDatabase);
    {
        DbTransaction tr(*db, DbTransaction::Mode::ReadOnly);
        EXPECT_EQ(TestSql::rows(tr, QStringLiteral("SELECT R FROM UPGRADE_PROBE")).front().front().toInt(), 7);
    }
    db->detach();
}

struct Ending : NamedCase
{
    const char* text;
    bool complete;
};

class ScriptEndingTest : public ::testing::TestWithParam<Ending>
{
};

TEST_P(ScriptEndingTest, OnlyATerminatedLastStatementCountsAsComplete)
{
    // Trailing whitespace and closed line or block comments are ignored. As the cases show, a text
    // counts only if its last statement ends with the terminator in force, so 'OnlyComments' and
    // 'Empty' are false, and so is text cut inside an unclosed block comment.
    EXPECT_EQ(UpdateScriptRunner::endsComplete(QString::fromUtf8(GetParam().text)), GetParam().complete);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScriptEndingTest,
    ::testing::Values(Ending{{"Terminated"}, "DELETE FROM A;\n", true},
                      Ending{{"OwnTerminator"}, "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN END^", true},
                      Ending{{"TrailingLineComment"}, "DELETE FROM A;\n-- end of release 2\n\n", true},
                      Ending{{"CommentAfterStatement"}, "DELETE FROM A; -- done\n", true},
                      Ending{{"TrailingBlockComment"}, "DELETE FROM A;\n/* end */\n", true},
                      Ending{{"CutMidStatement"}, "DELETE FROM A;\nDELETE FROM B WHERE", false},
                      Ending{{"CutInsideComment"}, "DELETE FROM A;\n/* the rest", false},
                      Ending{{"OnlyComments"}, "-- nothing", false},
                      Ending{{"Empty"}, "", false}),
    CaseName());

} // namespace
