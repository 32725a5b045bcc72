// What a dataset adds to a record set: statements, generator keys, re-reads, auto-commit, lines.
#include "ItemsDatabase.h"
#include "store/db/DbError.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each test starts from the same seeded rows.
class DatasetTest : public ::testing::Test
{
protected:
    ItemsDatabase database;
};

// Field definitions are built from the select on open, but settings the program made on them
// survive a refresh and a close and open.
TEST_F(DatasetTest, FieldsComeFromTheSelectAndKeepWhatTheProgramSetOnThem)
{
    auto items = database.makeItems();
    items->open();
    ASSERT_EQ(items->fields().size(), 6u);
    // Strings carry their declared length of 40, other types a size of 0; DOUBLED is the only
    // read-only field.
    struct
    {
        const char* name;
        QMetaType::Type type;
        int size;
        bool readOnly;
    } expected[] = {
        {"ID", QMetaType::Int, 0, false},         {"NAME", QMetaType::QString, 40, false},
        {"AMOUNT", QMetaType::Double, 0, false},  {"DUE", QMetaType::QDate, 0, false},
        {"NAME_UP", QMetaType::QString, 40, false}, {"DOUBLED", QMetaType::Double, 0, true},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const FieldDef& f = items->fields()[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(f.name, QLatin1String(expected[i].name));
        EXPECT_EQ(f.type, expected[i].type);
        EXPECT_EQ(f.size, expected[i].size);
        EXPECT_EQ(f.readOnly, expected[i].readOnly);
    }
    // NAME must have a value; the store test below shows a row without one refused.
    EXPECT_TRUE(items->field(QStringLiteral("NAME")).required);
    EXPECT_EQ(items->rowCount(), 3);
    // Opening places the cursor on the first row.
    EXPECT_EQ(items->currentRow(), 0);
    // Alpha's amount is 10, so DOUBLED reads 20.
    EXPECT_EQ(items->value(QStringLiteral("DOUBLED")).toDouble(), 20.0);

    items->field(QStringLiteral("AMOUNT")).displayLabel = QStringLiteral("Amount");
    items->field(QStringLiteral("NAME_UP")).visible = false;
    items->refresh();
    items->close();
    items->open();
    EXPECT_EQ(items->field(QStringLiteral("AMOUNT")).displayLabel, QStringLiteral("Amount"));
    EXPECT_FALSE(items->field(QStringLiteral("NAME_UP")).visible);
}

TEST_F(DatasetTest, ANewRowTakesTheGeneratorKeyAndShowsWhatTheDatabaseDerived)
{
    auto items = database.makeItems();
    items->open();
    items->append();
    // The key comes from the generator as soon as the row is appended, before any post; the seeded
    // rows use keys 1 to 3.
    const int key = items->value(QStringLiteral("ID")).toInt();
    EXPECT_GT(key, 3);
    // Filling in the key does not count as a change by the user.
    EXPECT_FALSE(items->modified());
    EXPECT_FALSE(database.write->isActive()); // taking a key leaves no transaction open
    items->setValue(QStringLiteral("NAME"), QStringLiteral("Delta"));
    items->setValue(QStringLiteral("AMOUNT"), 7.5);
    QString derivedInAfterPost;
    // NAME_UP is filled only by the store, so reading it here shows whether the re-read happened
    // before afterPost.
    items->afterPost = [&](RecordSet& rs) { derivedInAfterPost = rs.value(QStringLiteral("NAME_UP")).toString(); };
    items->post();

    EXPECT_EQ(derivedInAfterPost, QStringLiteral("DELTA")); // the trigger's value, read back before AfterPost
    // DOUBLED for an amount of 7.5 is 15.
    EXPECT_EQ(items->value(QStringLiteral("DOUBLED")).toDouble(), 15.0);
    EXPECT_EQ(items->value(QStringLiteral("ID")).toInt(), key);
    EXPECT_FALSE(database.write->isActive()); // committed at once
    // Each committed row reads as ID, NAME, AMOUNT and NAME_UP joined by spaces.
    EXPECT_EQ(database.committedRows().last(), QStringLiteral("%1 Delta 7.5 DELTA").arg(key));

    items->append();
    // The next append takes the next key, one higher.
    EXPECT_EQ(items->value(QStringLiteral("ID")).toInt(), key + 1);
    items->cancel();
}

// The refresh statement excludes the name Secret, so after posting such a row the re-read finds
// nothing; the posted values stay and NAME_UP remains null.
TEST_F(DatasetTest, WhenTheRefreshFindsNoRowThePostedValuesStay)
{
    auto items = database.makeItems();
    items->setRefreshSql(QStringLiteral("SELECT ID, NAME, NAME_UP FROM ITEMS WHERE ID = :ID AND NAME <> :HIDDEN"));
    // Given in lower case for :HIDDEN in the statement, so parameter names match regardless of
    // case.
    items->setParam(QStringLiteral("hidden"), QStringLiteral("Secret"));
    items->open();
    items->append();
    items->setValue(QStringLiteral("NAME"), QStringLiteral("Secret"));
    items->post();
    EXPECT_EQ(items->state(), RecordSet::State::Browse);
    EXPECT_EQ(items->value(QStringLiteral("NAME")).toString(), QStringLiteral("Secret"));
    EXPECT_TRUE(items->isNull(QStringLiteral("NAME_UP")));
    // The row was still committed: three seeded rows plus this one.
    EXPECT_EQ(database.committedRows().size(), 4);

    items->edit();
    items->setValue(QStringLiteral("NAME"), QStringLiteral("Open"));
    // With the new name the re-read finds the row, and NAME_UP arrives from the store.
    items->post();
    EXPECT_EQ(items->value(QStringLiteral("NAME_UP")).toString(), QStringLiteral("OPEN"));
}

// When the store refuses a row, the record set keeps state, values and the modified flag; nothing
// is committed, and nothing is left pending in the write transaction.
TEST_F(DatasetTest, AStoreErrorKeepsTheEditSoTheUserCanCorrectIt)
{
    auto items = database.makeItems();
    items->open();
    const QStringList before = database.committedRows();

    // A new row without its required name.
    items->insert();
    items->setValue(QStringLiteral("AMOUNT"), 5.0);
    try {
        items->post();
        FAIL() << "a row without a name was stored";
    } catch (const DbError& e) {
        EXPECT_EQ(e.gdsCode(), DbError::NotNullViolation) << e.text().toStdString();
    }
    EXPECT_EQ(items->state(), RecordSet::State::Insert);
    EXPECT_EQ(items->value(QStringLiteral("AMOUNT")).toDouble(), 5.0);
    EXPECT_TRUE(items->modified());
    // The count of 4 includes the pending row, which is kept for correction.
    EXPECT_EQ(items->rowCount(), 4);
    EXPECT_EQ(database.committedRows(), before);
    items->setValue(QStringLiteral("NAME"), QStringLiteral("Fixed"));
    // The corrected row is committed once; nothing is left over from the refused attempt.
    items->post(); // the same row, corrected, goes in once
    EXPECT_EQ(database.committedRows().size(), 4);

    // An edit the database refuses.
    items->moveTo(1);
    items->edit();
    items->setValue(QStringLiteral("AMOUNT"), -1.0);
    // The store refuses the negative amount; the post that next starts fails and the cursor stays.
    EXPECT_THROW(items->next(), DbError); // moving away posts, and the failure stops the move
    EXPECT_EQ(items->state(), RecordSet::State::Edit);
    EXPECT_EQ(items->currentRow(), 1);
    EXPECT_EQ(items->value(QStringLiteral("AMOUNT")).toDouble(), -1.0);
    // oldValue keeps the value the row had before the edit began.
    EXPECT_EQ(items->oldValue(QStringLiteral("AMOUNT")).toDouble(), 10.0);
    items->cancel();
    EXPECT_EQ(items->value(QStringLiteral("AMOUNT")).toDouble(), 10.0);
    EXPECT_FALSE(database.write->isActive()); // nothing of the failure waits to be committed later
}

// Replacing a line of the select changes the statement text but not its line count; values reach
// it only as bound parameters, and restoring brings back the exact original text.
TEST_F(DatasetTest, RewrittenLinesBindTheirValuesAndRestoreBringsTheOriginalBack)
{
    // Added directly in the database; the apostrophe would break the statement if the value were
    // pasted into its text.
    database.addRow(4, QStringLiteral("O'Brien"), 40, QDate(2024, 1, 4));
    auto items = database.makeItems();
    items->open();
    const QString original = items->selectSql();
    EXPECT_EQ(items->lineText(ItemsDatabase::RewritableLine), QStringLiteral("-- REWRITABLE LINE"));

    // Line RewritableLine holds only a placeholder comment, so replacing it with a condition
    // leaves the rest of the statement as it was.
    items->replaceLine(ItemsDatabase::RewritableLine, QStringLiteral("AND NAME = :WHO"));
    items->setParam(QStringLiteral("WHO"), QStringLiteral("O'Brien"));
    items->refresh();
    ASSERT_EQ(items->rowCount(), 1);
    EXPECT_EQ(items->value(QStringLiteral("NAME")).toString(), QStringLiteral("O'Brien"));
    EXPECT_FALSE(items->selectSql().contains(QStringLiteral("Brien"))); // the value never enters the text
    // Five lines before and after, so line numbers still refer to the same lines.
    EXPECT_EQ(items->selectSql().split(QLatin1Char('\n')).size(), 5);    // the layout stays

    // Text shaped like SQL is compared as a plain value; no name equals it, so no rows come back.
    items->setParam(QStringLiteral("WHO"), QStringLiteral("x' OR '1'='1"));
    items->refresh();
    EXPECT_EQ(items->rowCount(), 0);

    items->restoreLine(ItemsDatabase::RewritableLine);
    EXPECT_EQ(items->selectSql(), original);
    items->refresh();
    // Three seeded rows plus O'Brien.
    EXPECT_EQ(items->rowCount(), 4);

    // Both 0 and 6 are refused as line numbers for this five-line statement.
    EXPECT_THROW(items->replaceLine(0, QStringLiteral("x")), DbError);
    EXPECT_THROW(items->replaceLine(6, QStringLiteral("x")), DbError);
}

// A parameter used in the statement but never given a value makes refresh throw instead of binding
// a null, and the rows read before are kept.
TEST_F(DatasetTest, AParameterWithoutValueIsAnErrorAndTheRowsStay)
{
    auto items = database.makeItems();
    items->open();
    items->replaceLine(ItemsDatabase::RewritableLine, QStringLiteral("AND DUE >= :DATE_FROM"));
    EXPECT_THROW(items->refresh(), DbError); // never a silent null that selects nothing
    EXPECT_EQ(items->rowCount(), 3);
    items->setParam(QStringLiteral("DATE_FROM"), QDate(2024, 1, 2));
    items->refresh();
    // Two of the three seeded rows pass the date filter.
    EXPECT_EQ(items->rowCount(), 2);
    // A generator name with more than a plain name in it is refused.
    EXPECT_THROW(items->setGenerator(QStringLiteral("GEN_ITEMS, 1) FROM RDB$DATABASE; --"), QStringLiteral("ID")), DbError);
}

// A post is committed at once, so a second dataset over the same database sees it on its next
// refresh.
TEST_F(DatasetTest, APostIsCommittedAtOnceAndSeenByAnotherDatasetsRefresh)
{
    auto writer = database.makeItems();
    auto reader = database.makeItems();
    writer->open();
    reader->open();

    writer->append();
    writer->setValue(QStringLiteral("NAME"), QStringLiteral("Delta"));
    writer->post();
    reader->refresh();
    EXPECT_EQ(reader->rowCount(), 4);
    // Found by NAME_UP, a value only the store derives, so the reader's rows came from the store.
    EXPECT_TRUE(reader->locate({QStringLiteral("NAME_UP")}, {QStringLiteral("DELTA")}));

    // The writer's current row is still the posted Delta, so that is the row deleted.
    writer->remove();
    reader->refresh();
    EXPECT_EQ(reader->rowCount(), 3);
    EXPECT_EQ(database.committedRows().size(), 3);
}

// Refresh returns to the current row's key wherever the row now sorts; if the row is gone, it
// keeps the same index, clamped to the last row.
TEST_F(DatasetTest, RefreshReturnsToTheSameKeyElseToTheNearestPosition)
{
    auto items = database.makeItems();
    items->open();
    items->locate({QStringLiteral("NAME")}, {QStringLiteral("Gamma")});
    ASSERT_EQ(items->currentRow(), 2);

    // Rows stored elsewhere ahead of it.
    database.addRow(-1, QStringLiteral("First"), 1, QDate(2023, 1, 1));
    database.addRow(0, QStringLiteral("Second"), 1, QDate(2023, 1, 1));
    int scrolls = 0;
    items->afterScroll = [&](RecordSet&) { ++scrolls; };
    items->refresh();
    EXPECT_EQ(items->currentRow(), 4);
    EXPECT_EQ(items->value(QStringLiteral("NAME")).toString(), QStringLiteral("Gamma"));
    // One AfterScroll per refresh.
    EXPECT_EQ(scrolls, 1);

    // The row itself gone: the same place, or the last row when the set got shorter.
    database.execute(QStringLiteral("DELETE FROM ITEMS WHERE ID IN (3, 2)"));
    items->refresh();
    EXPECT_EQ(items->rowCount(), 3);
    EXPECT_EQ(items->currentRow(), 2);
    EXPECT_EQ(items->value(QStringLiteral("NAME")).toString(), QStringLiteral("Alpha"));

    // A pending edit is posted before re-reading.
    items->edit();
    items->setValue(QStringLiteral("AMOUNT"), 11.0);
    items->refresh();
    EXPECT_EQ(items->value(QStringLiteral("AMOUNT")).toDouble(), 11.0);
    EXPECT_EQ(items->state(), RecordSet::State::Browse);
}

// The update finds the row by the key it had when loaded, so changing the key itself works; the
// later delete uses the new key.
TEST_F(DatasetTest, OldValuesFindTheRowWhenItsKeyChanges)
{
    auto items = database.makeItems();
    items->open();
    items->moveTo(1);
    items->edit();
    // Beta's key goes from 2 to 50; the committed rows, in key order, show it last.
    items->setValue(QStringLiteral("ID"), 50);
    items->post();
    EXPECT_EQ(database.committedRows(), (QStringList{QStringLiteral("1 Alpha 10 ALPHA"), QStringLiteral("3 Gamma 30 GAMMA"),
                                                     QStringLiteral("50 Beta 20 BETA")}));
    items->remove();
    EXPECT_EQ(database.committedRows().size(), 2);
}

TEST_F(DatasetTest, ReturningValuesOfTheInsertReachTheRow)
{
    auto items = database.makeItems();
    // With neither generator nor refresh statement, ID and NAME_UP can reach the row only through
    // the RETURNING clause.
    items->setGenerator(QString(), QString());
    items->setRefreshSql(QString());
    items->setInsertSql(QStringLiteral("INSERT INTO ITEMS (ID, NAME) VALUES (NEXT VALUE FOR GEN_ITEMS, :NAME) "
                                       "RETURNING ID, NAME_UP"));
    items->open();
    items->append();
    // No generator, so the key stays null until the insert returns one.
    EXPECT_TRUE(items->isNull(QStringLiteral("ID")));
    items->setValue(QStringLiteral("NAME"), QStringLiteral("Omega"));
    items->post();
    EXPECT_GT(items->value(QStringLiteral("ID")).toInt(), 3);
    EXPECT_EQ(items->value(QStringLiteral("NAME_UP")).toString(), QStringLiteral("OMEGA"));
}

// Without a delete statement, remove throws a DbError whose text names the dataset, and no row is
// lost.
TEST_F(DatasetTest, ADatasetWithoutAStatementRefusesThatChangeClearly)
{
    auto items = database.makeItems();
    items->setDeleteSql(QString());
    items->open();
    try {
        items->remove();
        FAIL() << "deleted without a statement";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("qItems"))) << e.text().toStdString();
    }
    EXPECT_EQ(items->rowCount(), 3);
}

// Rows go from the engine's message buffer straight into the compact store; what the record set
// then gives must be what the statement itself reads, value for value and type for type.
TEST_F(DatasetTest, EveryKindOfColumnReadsAsTheStatementReadsIt)
{
    // The second row is all nulls, so null handling is checked for every column type.
    const QString sql = QStringLiteral(
        "SELECT CAST(-7 AS SMALLINT) AS S, -2147483648 AS I, CAST(9000000000 AS BIGINT) AS B,\n"
        "  CAST(1234.56 AS NUMERIC(18,2)) AS N, CAST(0.1 AS DOUBLE PRECISION) AS D, CAST('ab' AS CHAR(5)) AS C,\n"
        "  CAST('Caf\u00e9 \u20ac' AS VARCHAR(20)) AS V, CAST('' AS VARCHAR(5)) AS E, TRUE AS F,\n"
        "  CAST('13:45:10' AS TIME) AS TM, CAST('2024-02-29 08:30:00' AS TIMESTAMP) AS TS,\n"
        "  CAST('a longer text' AS BLOB SUB_TYPE TEXT) AS BT, CAST('2024-02-29' AS DATE) AS DT\n"
        "FROM RDB$DATABASE\n"
        "UNION ALL SELECT NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL\n"
        "FROM RDB$DATABASE");
    // A dataset over the read and write connections, with only a select.
    Dataset records(*database.read, *database.write);
    records.setSelectSql(sql);
    records.open();
    // The same statement read by a plain cursor is the reference for each value and type.
    DbStatement statement(*database.read, sql);
    auto cursor = statement.open();
    ASSERT_EQ(records.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(cursor->fetch());
        for (int column = 0; column < static_cast<int>(records.fields().size()); ++column) {
            SCOPED_TRACE(records.fields()[static_cast<size_t>(column)].name.toStdString() + " row " + std::to_string(row));
            const QVariant wanted = cursor->value(column);
            const QVariant got = records.valueAt(row, column);
            EXPECT_EQ(got.isValid(), wanted.isValid());
            if (wanted.isValid()) {
                EXPECT_EQ(got.metaType(), wanted.metaType());
                EXPECT_EQ(got, wanted);
                // The value's type must also be the type the field declares.
                EXPECT_EQ(got.metaType().id(), static_cast<int>(records.fields()[static_cast<size_t>(column)].type));
            }
        }
    }
    // The CHAR(5) value reads as "ab", without trailing padding.
    EXPECT_EQ(records.valueAt(0, 5).toString(), QStringLiteral("ab"));
    EXPECT_EQ(records.valueAt(0, 6).toString(), QStringLiteral("Caf\u00e9 \u20ac"));
    // The empty VARCHAR stays an empty string that is not null, unlike the same column in the null
    // row.
    EXPECT_FALSE(records.valueAt(0, 7).toString().isNull());
}

// Dates are counted in days by the engine; the calendar must agree with the engine's own at the
// ends of its range and around the days where counts tend to slip.
TEST_F(DatasetTest, DatesAgreeWithTheEnginesOwnCalendar)
{
    QStringList days = {QStringLiteral("0001-01-01"), QStringLiteral("1582-10-04"), QStringLiteral("1582-10-15"),
                        QStringLiteral("1858-11-16"), QStringLiteral("1858-11-17"), QStringLiteral("1899-12-30"),
                        QStringLiteral("1900-02-28"), QStringLiteral("1900-03-01"), QStringLiteral("2000-02-29"),
                        QStringLiteral("2024-12-31"), QStringLiteral("9999-12-31")};
    QStringList selects;
    for (const QString& day : days)
        selects << QStringLiteral("SELECT CAST('%1' AS DATE) AS DAY_VALUE, '%1' AS DAY_TEXT FROM RDB$DATABASE").arg(day);
    Dataset records(*database.read, *database.write);
    records.setSelectSql(selects.join(QStringLiteral("\nUNION ALL ")));
    records.open();
    ASSERT_EQ(records.rowCount(), days.size());
    for (int row = 0; row < records.rowCount(); ++row) {
        const QString text = records.valueAt(row, 1).toString();
        // The ISO text of the date read must equal the literal it was cast from.
        EXPECT_EQ(records.valueAt(row, 0).toDate().toString(Qt::ISODate), text);
    }
}

// A memory table keeps its rows in memory: posted rows survive a refresh, setRows replaces the
// rows, and rows set while closed appear on open.
TEST(MemTableTest, RowsLiveInMemoryAndSurviveARefresh)
{
    auto table = ItemsDatabase::makeMemItems();
    table->open();
    EXPECT_EQ(table->rowCount(), 3);
    table->last();
    table->append();
    table->setValue(QStringLiteral("NAME"), QStringLiteral("Delta"));
    // The text is converted to the field's double.
    table->setValue(QStringLiteral("AMOUNT"), QStringLiteral("4.25"));
    table->post();
    // Refresh keeps the rows in memory and leaves the cursor on the appended row at index 3.
    table->refresh();
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->currentRow(), 3);
    EXPECT_EQ(table->value(QStringLiteral("AMOUNT")).toDouble(), 4.25);

    // Rows shorter than the field list are filled with nulls, and the earlier rows are replaced.
    table->setRows({{9, QStringLiteral("Only")}}); // short rows get nulls
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_TRUE(table->isNull(QStringLiteral("DUE")));
    table->emptyTable();
    EXPECT_TRUE(table->isEmpty());
    // An empty table has no current row, reported as -1.
    EXPECT_EQ(table->currentRow(), -1);
    table->close();
    table->setRows({{1, QStringLiteral("A")}, {2, QStringLiteral("B")}});
    // Opening shows the rows set while closed and places the cursor on the first.
    table->open();
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->value(QStringLiteral("NAME")).toString(), QStringLiteral("A"));
}

} // namespace
