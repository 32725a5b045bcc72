/*
 * Exercises the database layer against a real Firebird database that SetUp creates for each test
 * in a temporary directory. Statements are prepared on a DbTransaction and take values only
 * through named bindings. Results come back through a cursor from open(), or as the row that
 * execute() returns. The fixture builds one table with a column of each supported type, a user
 * exception and a procedure that raises it. The tests check type round trips, parameter parsing,
 * code page and length checks, transaction visibility and the codes that engine errors carry on
 * DbError. Two standalone tests cover attaching unreadable files and which configuration directory
 * the client picks.
 */
#include "TempDir.h"
#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "store/db/FirebirdClient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Google Test builds a new fixture object for every test, so each test starts with an empty table
// and its own database file.
class DbLayerTest : public ::testing::Test
{
protected:
    // Schema statements go through executeImmediate with no DbTransaction around them. Each column
    // of T has a matching bind in the round-trip test, so a new column type needs both a column
    // here and a bind there.
    void SetUp() override
    {
        db = Database::create(dir.file(QStringLiteral("layer.fdb")));
        db->executeImmediate(QStringLiteral(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, N NUMERIC(18,2), "
            "D DOUBLE PRECISION, V VARCHAR(30), C CHAR(3), DT DATE, TM TIME, TS TIMESTAMP, BO BOOLEAN, "
            "BT BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY)"));
        // TWICE names this exception in its body, so the exception is created first.
        db->executeImmediate(QStringLiteral("CREATE EXCEPTION E_REFUSED 'Refused by the database.'"));
        // TWICE returns Y = X * 2 and raises E_REFUSED when X is below zero.
        // EngineErrorsCarryTheirCodes uses both paths: 21 gives 42, and -1 gives the user
        // exception.
        db->executeImmediate(QStringLiteral(
            "CREATE PROCEDURE TWICE (X INTEGER) RETURNS (Y INTEGER) AS BEGIN "
            "IF (X < 0) THEN EXCEPTION E_REFUSED; Y = X * 2; END"));
    }

    // Members are destroyed in reverse order, so db is released before dir, the owner of the
    // directory holding the database file, goes away.
    TempDir dir;
    std::unique_ptr<Database> db;
};

} // namespace

TEST_F(DbLayerTest, EveryColumnTypeRoundTripsThroughBoundParameters)
{
    DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
    // Non-ASCII characters and embedded single quotes together check both the encoding and the
    // quoting of a bound value.
    const QString text = QStringLiteral("Caf\u00e9 \u20ac 'quoted'");
    // The explicit length keeps the embedded zero byte. Without it the constructor would stop at
    // the first zero and store nothing.
    const QByteArray binary("\x00\x01\xff\x80 bytes", 11);
    // 70000 characters is more than one blob segment can carry, since a segment's length is
    // limited to 65535 bytes.
    const QString longText(70000, QLatin1Char('x'));
    // With no column list, the placeholders must follow the column order of CREATE TABLE T.
    DbStatement insert(tr, QStringLiteral("INSERT INTO T VALUES (:id, :s, :b, :n, :d, :v, :c, :dt, :tm, :ts, :bo, :bt, :bb)"));
    insert.bind(QStringLiteral("id"), 1);
    insert.bind(QStringLiteral("s"), 7);
    // 9000000000 is above 2^31 - 1, so it reaches BIGINT intact only when bound as a 64-bit value.
    insert.bind(QStringLiteral("b"), qlonglong(9000000000LL));
    // NUMERIC(18,2) stores a scaled integer, here 123456 with two decimals. That is why the read
    // side compares with double tolerance.
    insert.bind(QStringLiteral("n"), 1234.56);
    // 2.675 has no exact binary form; DOUBLE PRECISION keeps the same bits, so the read side can
    // compare it exactly.
    insert.bind(QStringLiteral("d"), 2.675);
    insert.bind(QStringLiteral("v"), text);
    // Two characters go into CHAR(3). The engine pads them to three, and the read side expects the
    // padding to be gone.
    insert.bind(QStringLiteral("c"), QStringLiteral("EU"));
    // A leap day, so date conversion must handle 29 February.
    insert.bind(QStringLiteral("dt"), QDate(2024, 2, 29));
    // Firebird TIME keeps ten-thousandths of a second, so the 250 ms survive the round trip.
    insert.bind(QStringLiteral("tm"), QTime(13, 45, 30, 250));
    insert.bind(QStringLiteral("ts"), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)));
    insert.bind(QStringLiteral("bo"), true);
    insert.bind(QStringLiteral("bt"), longText);
    insert.bind(QStringLiteral("bb"), binary);
    insert.execute();
    // affectedRows is unsigned, hence the 1u.
    EXPECT_EQ(insert.affectedRows(), 1u);

    // Only id is bound again, so row 2 exercises the null path for every other column type.
    insert.clearBindings();
    insert.bind(QStringLiteral("id"), 2); // every other column null
    insert.execute();
    // The rows are committed before a separate read-only transaction reads them.
    tr.commit();

    DbTransaction read(*db, DbTransaction::Mode::ReadOnly);
    // SELECT * returns the columns in table order, and value() looks each one up by its upper-case
    // name.
    DbStatement select(read, QStringLiteral("SELECT * FROM T ORDER BY ID"));
    auto cursor = select.open();
    ASSERT_TRUE(cursor->fetch());
    EXPECT_EQ(cursor->value(QStringLiteral("S")).toInt(), 7);
    EXPECT_EQ(cursor->value(QStringLiteral("B")).toLongLong(), 9000000000LL);
    EXPECT_DOUBLE_EQ(cursor->value(QStringLiteral("N")).toDouble(), 1234.56);
    EXPECT_EQ(cursor->value(QStringLiteral("D")).toDouble(), 2.675);
    EXPECT_EQ(cursor->value(QStringLiteral("V")).toString(), text);
    EXPECT_EQ(cursor->value(QStringLiteral("C")).toString(), QStringLiteral("EU")); // padding dropped
    EXPECT_EQ(cursor->value(QStringLiteral("DT")).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(cursor->value(QStringLiteral("TM")).toTime(), QTime(13, 45, 30, 250));
    EXPECT_EQ(cursor->value(QStringLiteral("TS")).toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(cursor->value(QStringLiteral("BO")).toBool(), true);
    EXPECT_EQ(cursor->value(QStringLiteral("BT")).toString(), longText);
    EXPECT_EQ(cursor->value(QStringLiteral("BB")).toByteArray(), binary);

    ASSERT_TRUE(cursor->fetch());
    // row() returns every column. Index 0 is ID, which is 2 here, so the loop starts at 1 and
    // expects each null as an invalid QVariant.
    const QVariantList nulls = cursor->row();
    for (int i = 1; i < nulls.size(); ++i)
        EXPECT_FALSE(nulls[i].isValid()) << "column " << i;
    // Exactly two rows were stored.
    EXPECT_FALSE(cursor->fetch());
}

// Sums over many rows read the numbers straight from the message: every number type adds its
// value, a null or a text adds nothing and leaves its column marked absent.
TEST_F(DbLayerTest, AddingUpNumberColumnsTakesEveryNumberTypeAndSkipsNulls)
{
    // The three rows test the sums: row 1 has every number, row 2 lacks B, and row 3 lacks all of
    // them.
    DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
    DbStatement insert(tr, QStringLiteral("INSERT INTO T (ID, S, B, N, D, V) VALUES (:id, :s, :b, :n, :d, :v)"));
    const struct
    {
        int id;
        QVariant s, b, n, d;
    } rows[] = {{1, 2, qlonglong(5000000000LL), 1.25, 0.5}, {2, 3, {}, 2.5, 0.25}, {3, {}, {}, {}, {}}};
    for (const auto& r : rows) {
        insert.bind(QStringLiteral("id"), r.id);
        insert.bind(QStringLiteral("s"), r.s);
        insert.bind(QStringLiteral("b"), r.b);
        insert.bind(QStringLiteral("n"), r.n);
        insert.bind(QStringLiteral("d"), r.d);
        // V gets a text that reads as a number, to show that addNumbers does not convert text.
        insert.bind(QStringLiteral("v"), QStringLiteral("12"));
        insert.execute();
    }
    tr.commit();
    DbTransaction read(*db, DbTransaction::Mode::ReadOnly);
    // The sixth column is a typed null, so it is a number column that is never present.
    DbStatement select(read, QStringLiteral("SELECT S, B, N, D, V, CAST(NULL AS DOUBLE PRECISION) FROM T ORDER BY ID"));
    auto cursor = select.open();
    const std::vector<int> columns{0, 1, 2, 3, 4, 5};
    std::vector<double> sums(columns.size(), 0.0);
    std::vector<bool> present(columns.size(), false);
    // Before the first fetch there is no current row, and addNumbers throws.
    EXPECT_THROW(cursor->addNumbers(columns, sums, present), DbError) << "before the first row";
    while (cursor->fetch())
        cursor->addNumbers(columns, sums, present);
    // Worked sums: S is 2 + 3 = 5, B is 5000000000 alone, N is 1.25 + 2.5 = 3.75 and D is 0.5 +
    // 0.25 = 0.75. V and the cast null stay 0.
    EXPECT_EQ(sums, (std::vector<double>{5, 5000000000.0, 3.75, 0.75, 0, 0}));
    // present stays false for V, although all three of its values are non-null texts.
    EXPECT_EQ(present, (std::vector<bool>{true, true, true, true, false, false}));
}

TEST_F(DbLayerTest, ValuesAreBoundNeverPastedIntoTheStatement)
{
    DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
    // The test table's ID is a primary key, so every later select here finds at most one row.
    DbStatement insert(tr, QStringLiteral("INSERT INTO T (ID, V) VALUES (:id, :v)"));
    insert.bind(QStringLiteral("id"), 1);
    // An apostrophe that would end a pasted literal has to arrive intact through the binding.
    insert.bind(QStringLiteral("v"), QStringLiteral("O'Brien"));
    insert.execute();

    // A name used twice is bound in both places; a hostile value matches nothing.
    DbStatement select(tr, QStringLiteral("SELECT ID FROM T WHERE V = :v OR (V STARTING WITH :v AND ID = -1)"));
    // Each occurrence of :v counts as its own placeholder, so there are two, yet one bind under
    // the name fills both.
    EXPECT_EQ(select.parameterCount(), 2);
    select.bind(QStringLiteral("v"), QStringLiteral("O'Brien"));
    auto hit = select.open();
    ASSERT_TRUE(hit->fetch());
    EXPECT_EQ(hit->value(0).toInt(), 1);
    // The cursor is released so the statement has no open cursor when it is opened again.
    hit.reset();

    // The whole string is compared as one literal value, so no row matches.
    select.bind(QStringLiteral("v"), QStringLiteral("x' OR '1'='1"));
    EXPECT_FALSE(select.open()->fetch());

    // ":name" inside literals and comments is text, not a parameter.
    DbStatement literal(tr, QStringLiteral("SELECT ':notaparam' FROM RDB$DATABASE -- :nor this\n WHERE 1 = :one"));
    // Names come back in upper case, so "one" is reported as "ONE". The quoted ':notaparam' and
    // the ':nor' after "--" are skipped.
    EXPECT_EQ(literal.parameterNames(), QStringList{QStringLiteral("ONE")});
    // Binding a name the statement does not contain throws instead of being ignored.
    EXPECT_THROW(literal.bind(QStringLiteral("missing"), 1), DbError);
}

TEST_F(DbLayerTest, TextTheCodePageCannotHoldIsRefusedBeforeTheEngine)
{
    DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
    DbStatement insert(tr, QStringLiteral("INSERT INTO T (ID, V) VALUES (1, :v)"));
    // The test expects the database's character set to lack these characters.
    insert.bind(QStringLiteral("v"), QStringLiteral("\u65e5\u672c"));
    try {
        insert.execute();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("\u65e5"))) << e.text().toStdString();
        // gdsCode 0 means the client side raised the error, and the text names the character that
        // could not be converted.
        EXPECT_EQ(e.gdsCode(), 0);
    }
}

TEST_F(DbLayerTest, ATooLongTextIsAnErrorNotASilentCut)
{
    DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
    DbStatement insert(tr, QStringLiteral("INSERT INTO T (ID, V) VALUES (1, :v)"));
    // 31 characters against VARCHAR(30): the insert must fail rather than store the first 30.
    insert.bind(QStringLiteral("v"), QString(31, QLatin1Char('a')));
    EXPECT_THROW(insert.execute(), DbError);
}

TEST_F(DbLayerTest, ReadCommittedReaderSeesWritesOnlyAfterCommit)
{
    DbTransaction write(*db, DbTransaction::Mode::ReadWrite);
    // Both transactions are open at once on the same database. The reader is read-only and read
    // committed, as the test name says.
    DbTransaction read(*db, DbTransaction::Mode::ReadOnly);
    DbStatement counter(read, QStringLiteral("SELECT COUNT(*) FROM T"));
    // Each call opens a fresh cursor on the same statement, and the cursor is destroyed when the
    // lambda returns.
    auto countNow = [&] {
        auto c = counter.open();
        c->fetch();
        return c->value(0).toInt();
    };
    EXPECT_EQ(countNow(), 0);
    DbStatement insert(write, QStringLiteral("INSERT INTO T (ID) VALUES (:id)"));
    insert.bind(QStringLiteral("id"), 1);
    insert.execute();
    // The insert is not committed yet, so the reader still counts 0.
    EXPECT_EQ(countNow(), 0);
    write.commit();
    EXPECT_EQ(countNow(), 1);
    EXPECT_TRUE(read.isActive()); // the same read transaction saw it
    insert.bind(QStringLiteral("id"), 2);
    insert.execute(); // restarts the write transaction by itself
    // The rollback discards id 2, so the committed count stays 1.
    write.rollback();
    EXPECT_EQ(countNow(), 1);
}

TEST_F(DbLayerTest, EngineErrorsCarryTheirCodes)
{
    DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
    DbStatement insert(tr, QStringLiteral("INSERT INTO T (ID) VALUES (:id)"));
    insert.bind(QStringLiteral("id"), 1);
    insert.execute();
    try {
        // Running the statement again with id 1 still bound duplicates the primary key. Firebird
        // reports SQL code -803 for that.
        insert.execute();
        FAIL() << "duplicate key stored";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasCode(DbError::UniqueViolation)) << e.text().toStdString();
        EXPECT_EQ(e.sqlCode(), -803);
    }
    try {
        // A default-constructed QVariant binds as null, which the NOT NULL key refuses.
        insert.bind(QStringLiteral("id"), QVariant());
        insert.execute();
        FAIL() << "null key stored";
    } catch (const DbError& e) {
        EXPECT_EQ(e.gdsCode(), DbError::NotNullViolation);
        // The error text names the column, ID.
        EXPECT_TRUE(e.text().contains(QStringLiteral("ID")));
    }
    DbStatement proc(tr, QStringLiteral("EXECUTE PROCEDURE TWICE(:x)"));
    proc.bind(QStringLiteral("x"), 21);
    // For EXECUTE PROCEDURE, execute() returns the output row, so value 0 is Y: 21 * 2 = 42.
    EXPECT_EQ(proc.execute().value(0).toInt(), 42);
    proc.bind(QStringLiteral("x"), -1);
    try {
        proc.execute();
        FAIL() << "exception not raised";
    } catch (const DbError& e) {
        EXPECT_EQ(e.gdsCode(), DbError::UserException);
        // The text carries the message given in CREATE EXCEPTION.
        EXPECT_TRUE(e.text().contains(QStringLiteral("Refused by the database."))) << e.text().toStdString();
    }
}

TEST_F(DbLayerTest, ReturningGivesTheStoredRow)
{
    DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
    DbStatement insert(tr, QStringLiteral("INSERT INTO T (ID, V) VALUES (:id, UPPER(:v)) RETURNING ID, V"));
    insert.bind(QStringLiteral("id"), 5);
    insert.bind(QStringLiteral("v"), QStringLiteral("abc"));
    // With RETURNING, execute() gives the row as stored. V is "ABC" after UPPER, not the "abc"
    // that was bound.
    const QVariantList row = insert.execute();
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(row[0].toInt(), 5);
    EXPECT_EQ(row[1].toString(), QStringLiteral("ABC"));
}

TEST(DatabaseAttach, FilesThatAreNotReadableDatabasesGiveEngineErrors)
{
    TempDir dir;
    try {
        // A path with no file behind it gives the engine's I/O error code.
        Database::attach(dir.file(QStringLiteral("missing.fdb")));
        FAIL() << "attached a missing file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.gdsCode(), DbError::IoError) << e.text().toStdString();
    }
    QFile garbage(dir.file(QStringLiteral("garbage.fdb")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // 40000 bytes of one repeated byte, which no valid database header contains.
    garbage.write(QByteArray(40000, 'z'));
    garbage.close();
    try {
        Database::attach(garbage.fileName());
        FAIL() << "attached a garbage file";
    } catch (const DbError& e) {
        // Either code is accepted, depending on whether the engine reports a bad format or a
        // failed read.
        EXPECT_TRUE(e.gdsCode() == DbError::BadDbFormat || e.gdsCode() == DbError::IoError) << e.text().toStdString();
    }
}

TEST(EngineEnvironment, TheProgramsOwnConfigurationWinsOverAnInheritedOne)
{
    // The previous value is saved so the process environment can be restored for later tests.
    const QByteArray before = qgetenv("FIREBIRD");
    qputenv("FIREBIRD", "/tmp/someone-elses-firebird");
    // TALLICOR_BIN_DIR is defined at build time.
    FirebirdClient::prepareEnvironment(QStringLiteral(TALLICOR_BIN_DIR));
    const QString chosen = qEnvironmentVariable("FIREBIRD");
    // The variable is restored before any check, so a failing expectation cannot leave the foreign
    // path set.
    qputenv("FIREBIRD", before);
    EXPECT_EQ(chosen, QDir(QStringLiteral(TALLICOR_BIN_DIR)).filePath(QStringLiteral("firebird")));
    // The chosen directory must hold firebird.conf.
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral("/firebird.conf")));
}
