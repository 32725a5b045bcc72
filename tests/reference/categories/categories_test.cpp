/*
 * Exercises CategoryEditor and CategoryLookup against the TITLES table. It covers creating
 * categories from a grid, how new keys are numbered per type, what deletion, truncation and
 * de-duplication do to the transactions using a category, and how bad names and types are refused.
 * Each test reaches the editor through CategoryEditor::of on the fixture's module and checks
 * stored columns with SQL. Where a lookup is involved, the test opens the module's place lookup
 * and queries it by key or by name.
 */
#include "CategoryFixture.h"
#include "reference/categories/CategoryEditor.h"
#include "reference/categories/CategoryLookup.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbError.h"

using Categories = CategoryFixture;

TEST_F(Categories, UnknownNameTypedIntoAGridBecomesANewRowOfItsList)
{
    addItem("C2", "Market");
    addItem("C2", "Bakery");
    // The expected key is one past the highest place key among rows with TISYS below 1, so here it
    // is one past the larger of Market's and Bakery's keys.
    const int nextPlace = count("SELECT MAX(TIID) + 1 FROM TITLES WHERE TITYPE = 'C2' AND TISYS < 1");
    CategoryEditor& editor = CategoryEditor::of(*module);

    const int id = editor.addCategoryFromGrid("C2", "Farmer's Market", CategoryEditor::GridClass);

    EXPECT_EQ(id, nextPlace);
    const QVariantList stored =
        row("SELECT TICID, TIORDER, TITRUNCATE, TIDSC30, TIDEL FROM TITLES WHERE TITYPE = 'C2' AND TIID = :id", {{"id", id}});
    ASSERT_FALSE(stored.isEmpty());
    // A place made from a grid is stored with class X, order 1, truncate flag 0, the typed name
    // and TIDEL 0.
    EXPECT_EQ(stored.value(0).toString(), "X");
    EXPECT_EQ(stored.value(1).toInt(), 1);
    EXPECT_EQ(stored.value(2).toInt(), 0);
    EXPECT_EQ(stored.value(3).toString(), "Farmer's Market");
    EXPECT_EQ(stored.value(4).toInt(), 0);
    // The lookup behind the place cells knows the name at once.
    module->qCat2Lookup()->open();
    CategoryLookup places(module->qCat2Lookup(), "TIID", "TIDSC30");
    EXPECT_EQ(places.nameOf(id), "Farmer's Market");
    // keyOf matches the name regardless of case by default; with true as the second argument the
    // lower-case spelling is not found and -1 comes back.
    EXPECT_EQ(places.keyOf("farmer's market"), id);
    EXPECT_EQ(places.keyOf("farmer's market", true), -1);
}

TEST_F(Categories, CreatingACategoryLeavesTheEditingMarksOfTheRowBeingTyped)
{
    // Both flags are set as if a new transaction row were open and untouched; creating a category
    // must leave each of them exactly as it was.
    ProcessState::instance().RecordDirty = false;
    ProcessState::instance().EditInProgress = true; // a new transaction row is open, nothing typed yet
    CategoryEditor::of(*module).addCategoryFromGrid("C3", "Holiday", CategoryEditor::GridClass);
    EXPECT_FALSE(ProcessState::instance().RecordDirty);
    EXPECT_TRUE(ProcessState::instance().EditInProgress);
}

TEST_F(Categories, BudgetCategoryFromAGridTakesTheRowTypeAsClassAndNoOrder)
{
    // For a budget category (C1) the third argument is stored as TICID and TIORDER stays NULL,
    // unlike the order 1 a grid place gets above.
    const int id = CategoryEditor::of(*module).addCategoryFromGrid("C1", "Pets", "2");
    const QVariantList stored = row("SELECT TICID, TIORDER FROM TITLES WHERE TITYPE = 'C1' AND TIID = :id", {{"id", id}});
    EXPECT_EQ(stored.value(0).toString(), "2");
    EXPECT_TRUE(stored.value(1).isNull());
}

TEST_F(Categories, NumbersAreKeptPerTypeAndNeverHandedOutTwice)
{
    CategoryEditor& editor = CategoryEditor::of(*module);
    // On the fixture's database a new place and a new purpose receive the same key.
    const int place = editor.addCategoryFromGrid("C2", "Corner Shop", "X");
    const int purpose = editor.addCategoryFromGrid("C3", "Gifts", "X");
    EXPECT_EQ(place, purpose); // numbers count within a type

    // The newest place is deleted and cleaned away: its number is not given again.
    editor.openType("C2");
    ASSERT_TRUE(editor.qCat()->locate({"TIID"}, {place}));
    ASSERT_TRUE(editor.deleteCurrent());
    exec("UPDATE TITLES SET TISYNC = 0 WHERE TITYPE = 'C2'"); // as after the mobile client took the deletion
    // Only after TISYNC is set to 0 does TRUNCATECATEGORIES remove the flagged row, as the count
    // that follows shows.
    module->executeProcedure("TRUNCATECATEGORIES");
    ASSERT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C2' AND TIID = :id", {{"id", place}}), 0);

    // No row holds the purged key any more, yet the next place must still get a larger one.
    const int next = editor.addCategoryFromGrid("C2", "Kiosk", "X");
    EXPECT_GT(next, place);
}

TEST_F(Categories, DeletingAUsedPlaceKeepsTheTransactionKeysAndEmptiesItsCells)
{
    const int market = addItem("C2", "Market");
    const int trid = addTransactionWith("TRCAT2", market);
    module->qCat2Lookup()->open();
    CategoryLookup places(module->qCat2Lookup(), "TIID", "TIDSC30");
    ASSERT_EQ(places.nameOf(market), "Market");

    CategoryEditor& editor = CategoryEditor::of(*module);
    editor.openType("C2");
    ASSERT_TRUE(editor.qCat()->locate({"TIID"}, {market}));
    ASSERT_TRUE(editor.deleteCurrent());
    // Here truncation runs without the TISYNC reset used above, and the flagged row survives: the
    // transaction keeps its TRCAT2 key, the row keeps TIDEL 1, the editor's list no longer finds
    // it and the lookup returns an empty name.
    module->executeProcedure("TRUNCATECATEGORIES");

    EXPECT_EQ(count("SELECT TRCAT2 FROM TRANSACTIONS WHERE TRID = :id", {{"id", trid}}), market);
    EXPECT_EQ(count("SELECT TIDEL FROM TITLES WHERE TITYPE = 'C2' AND TIID = :id", {{"id", market}}), 1);
    EXPECT_FALSE(editor.qCat()->locate({"TIID"}, {market})); // gone from the list
    EXPECT_EQ(places.nameOf(market), QString());              // the cell shows nothing
}

TEST_F(Categories, ANewRowNothingWasTypedIntoIsNeverStored)
{
    CategoryEditor& editor = CategoryEditor::of(*module);
    editor.openType("C3");
    const int before = count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C3'");
    Dataset* qCat = editor.qCat();
    // Appending numbers the row at once and marks it for truncation.
    qCat->append();
    EXPECT_GT(qCat->value("TIID").toInt(), 0);    // numbered when created
    EXPECT_EQ(qCat->value("TITRUNCATE").toInt(), 1);
    EXPECT_TRUE(ProcessState::instance().EditInProgress);
    // Posting the empty row throws SilentAbort, ends editing, stores nothing and clears
    // EditInProgress.
    EXPECT_THROW(module->post(*qCat), SilentAbort);
    EXPECT_FALSE(qCat->isEditing());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C3'"), before);
    EXPECT_FALSE(ProcessState::instance().EditInProgress);
}

TEST_F(Categories, LongNamesAreCutToTheColumnWithANotice)
{
    // 34 characters go in and 30 come back, and one information message quotes the cut name.
    const QString longName = QString(34, QLatin1Char('a'));
    const int id = CategoryEditor::of(*module).addCategoryFromGrid("C2", longName, "X");
    EXPECT_EQ(row("SELECT TIDSC30 FROM TITLES WHERE TITYPE = 'C2' AND TIID = :id", {{"id", id}}).value(0).toString(),
              QString(30, QLatin1Char('a')));
    ASSERT_EQ(informations.size(), 1);
    EXPECT_TRUE(informations.front().contains(QString(30, QLatin1Char('a'))));
}

TEST_F(Categories, EmptyNamesAndUnknownTypesAreRefusedWithoutStoringAnything)
{
    const int before = count("SELECT COUNT(*) FROM TITLES");
    CategoryEditor& editor = CategoryEditor::of(*module);
    // A name of spaces only and a type outside the category types both throw DbError, and the
    // unchanged TITLES count shows that neither left a row.
    EXPECT_THROW(editor.addCategoryFromGrid("C2", "   ", "X"), DbError);
    EXPECT_THROW(editor.addCategoryFromGrid("TR", "Anything", "X"), DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES"), before);
}

TEST_F(Categories, MergingDuplicatesAndCleaningUpLeaveEveryTransactionWithALiveCategory)
{
    // Two places of the same name and class (a sync brought the second), both in use.
    const int first = addItem("C2", "Market");
    const int second = addItem("C2", "Market");
    const int a = addTransactionWith("TRCAT2", first);
    const int b = addTransactionWith("TRCAT2", second);
    // DEDUPCATEGORIES runs before TRUNCATECATEGORIES; afterwards each of the two transactions must
    // point at exactly one live C2 row, whichever duplicate survived.
    module->executeProcedure("DEDUPCATEGORIES");
    module->executeProcedure("TRUNCATECATEGORIES");
    for (int trid : {a, b}) {
        const int key = count("SELECT TRCAT2 FROM TRANSACTIONS WHERE TRID = :id", {{"id", trid}});
        EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C2' AND TIID = :k AND TIDEL = 0", {{"k", key}}), 1)
            << "transaction " << trid;
    }
}
