// Budget categories, places and purposes: the built-in category of a class, clean-up of
// deleted ones, merging of duplicates, refused deletions, numbering.
#include "schema_fixture.h"

#include <QDate>

namespace {

// Unlike the budget fixtures, this one keeps the starter categories; the tests rely on the
// built-in rows 950, 951, 995, 1005 and 1006 being present.
class Categories : public SchemaFixture
{
protected:
    // Inserts a TITLES row with an explicit TIID at order 1; the same TIID may exist under
    // different types, as with C1 12 and C2 12 below.
    void addCategory(const QString& type, int id, const QString& cid, const QString& name, int deleted = 0,
                     const QVariant& goal = QVariant())
    {
        exec("INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TIDEL, TIAA) VALUES (:id, :t, :c, 1, :n, :d, :g)",
             {{"id", id}, {"t", type}, {"c", cid}, {"n", name}, {"d", deleted}, {"g", goal}});
    }
    // True when the row exists at all, deleted or not, so it tells a purge apart from a soft
    // delete.
    bool exists(const QString& type, int id)
    {
        return count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = :t AND TIID = :id", {{"t", type}, {"id", id}}) == 1;
    }
    // Returns the row's TIDEL; a missing row also reads as 0, because an invalid QVariant converts
    // to 0, so pair it with exists where that matters.
    int deleted(const QString& type, int id)
    {
        return value("SELECT TIDEL FROM TITLES WHERE TITYPE = :t AND TIID = :id", {{"t", type}, {"id", id}}).toInt();
    }
};

} // namespace

// GETCAT1 returns the category to use for a class, plus a flag that is 1 only when it had to
// create one.
TEST_F(Categories, GetCat1ReturnsTheClassCategoryAndCreatesItOnce)
{
    EXPECT_EQ(exec("EXECUTE PROCEDURE GETCAT1('6')"), (QVariantList{1006, 0})) << "a new database has it";
    // an older database without it, and the user's own savings category deleted
    exec("UPDATE TITLES SET TITYPE = 'X6' WHERE TITYPE = 'C1' AND TIID = 1006");
    // With every class 6 category deleted there is nothing to return, so the next call creates
    // "Savings".
    exec("UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C1' AND TICID = '6'");
    const QVariantList created = exec("EXECUTE PROCEDURE GETCAT1('6')");
    ASSERT_EQ(created.size(), 2);
    const int id = created[0].toInt();
    EXPECT_EQ(created[1].toInt(), 1);
    EXPECT_EQ(value("SELECT TIDSC30 FROM TITLES WHERE TITYPE = 'C1' AND TIID = :id AND TICID = '6'", {{"id", id}}).toString(),
              "Savings");
    // The second call finds the created row and reports 0.
    EXPECT_EQ(exec("EXECUTE PROCEDURE GETCAT1('6')"), (QVariantList{id, 0}));

    // the class's own categories come first, in list order
    addCategory("C1", 40, "5", "Pension");
    addCategory("C1", 41, "5", "Brokerage");
    // Order 0 puts Brokerage ahead of Pension and of the built-in 1005, so GETCAT1 returns 41.
    exec("UPDATE TITLES SET TIORDER = 0 WHERE TITYPE = 'C1' AND TIID = 41");
    EXPECT_EQ(exec("EXECUTE PROCEDURE GETCAT1('5')"), (QVariantList{41, 0}));
    // A NULL class is refused with an error.
    EXPECT_FALSE(errorOf("EXECUTE PROCEDURE GETCAT1(NULL)").text().isEmpty());
}

TEST_F(Categories, WhatGetCat1CreatesIsProtectedExactlyWhenItIsMarkedBuiltIn)
{
    // investments created anew below: the built-in one gone (an older database), the user's deleted
    exec("UPDATE TITLES SET TITYPE = 'X5' WHERE TITYPE = 'C1' AND TIID = 1005");
    exec("UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C1' AND TICID = '5'");
    // For both classes, the returned row is marked TISYS 1 at order 950 and refuses deletion with
    // NODELETE_OTHER.
    for (const char* cls : {"5", "6"}) {
        const int id = exec("EXECUTE PROCEDURE GETCAT1(:c)", {{"c", QString::fromLatin1(cls)}}).value(0).toInt();
        EXPECT_EQ(rows("SELECT TISYS, TIORDER FROM TITLES WHERE TITYPE = 'C1' AND TIID = :id", {{"id", id}}),
                  (std::vector<QVariantList>{{1, 950}}))
            << "class " << cls;
        EXPECT_TRUE(errorOf("UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C1' AND TIID = :id", {{"id", id}})
                        .text()
                        .contains("NODELETE_OTHER"))
            << "class " << cls;
    }
    // a class without a built-in category gets an ordinary one, numbered after the others
    const int highest = count("SELECT MAX(TIID) FROM TITLES WHERE TITYPE = 'C1' AND TISYS = 0");
    // Class 3 has no built-in category, so GETCAT1 adds an ordinary "Other" with TISYS 0 and no
    // order, and that row can be deleted.
    const int other = exec("EXECUTE PROCEDURE GETCAT1('3')").value(0).toInt();
    EXPECT_GT(other, highest);
    EXPECT_EQ(rows("SELECT TISYS, TIORDER, TIDSC30 FROM TITLES WHERE TITYPE = 'C1' AND TIID = :id", {{"id", other}}),
              (std::vector<QVariantList>{{0, QVariant(), "Other"}}));
    exec("UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C1' AND TIID = :id", {{"id", other}});
    EXPECT_EQ(deleted("C1", other), 1);
}

TEST_F(Categories, DeletingABudgetCategoryIsRefusedForOtherAndForCategoriesInUse)
{
    // Both "Other" rows, 950 and 951, refuse deletion through a user exception whose text names
    // NODELETE_OTHER.
    for (int other : {950, 951}) {
        const DbError error = errorOf("UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C1' AND TIID = :id", {{"id", other}});
        EXPECT_TRUE(error.hasCode(DbError::UserException));
        EXPECT_TRUE(error.text().contains("NODELETE_OTHER")) << error.text().toStdString();
    }
    addCategory("C1", 12, "2", "Rent");
    addCategory("C1", 13, "2", "Fuel");
    addCategory("C2", 12, "X", "Corner shop");
    // One transaction uses C1 12 as TRCAT1 and C2 12 as TRCAT2; its TRST of 'D' still counts as
    // use.
    exec("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRCAT1, TRCAT2) VALUES ('D', 2, '2024-01-01', 12, 12)");
    // Both a soft delete through TIDEL and a hard DELETE are refused while a transaction uses the
    // category.
    for (const char* sql : {"UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C1' AND TIID = 12",
                            "DELETE FROM TITLES WHERE TITYPE = 'C1' AND TIID = 12"}) {
        const DbError error = errorOf(sql);
        EXPECT_TRUE(error.text().contains("NODELETE_CAUSE_CASHFLOW")) << error.text().toStdString();
    }
    // Fuel has no transactions, so its soft delete goes through.
    exec("UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C1' AND TIID = 13");
    EXPECT_EQ(deleted("C1", 13), 1);
    exec("UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C2' AND TIID = 12"); // places may go while used
    EXPECT_EQ(deleted("C2", 12), 1);
}

// TRUNCATECATEGORIES physically removes deleted rows, except built-in rows and those still
// referenced by a budget, a STATEMENT_SMART rule or a transaction.
TEST_F(Categories, TruncateRemovesOnlyDeletedRowsThatNothingUses)
{
    addCategory("C1", 20, "2", "Unused", 1);
    addCategory("C1", 21, "2", "Budgeted", 1);
    addCategory("C1", 22, "2", "Learned", 1);
    addCategory("C1", 23, "2", "Alive", 0);
    addCategory("C2", 20, "X", "Used by a forecast", 1);
    addCategory("C3", 20, "X", "Unused purpose", 1);
    addCategory("C3", 21, "X", "Unsent deletion", 1);
    // TISYNC is 1 on this deleted purpose; it is purged all the same.
    exec("UPDATE TITLES SET TISYNC = 1 WHERE TITYPE = 'C3' AND TIID = 21");
    // 600 is the highest C3 number; after it is purged, the next C3 insert still gets 601.
    addCategory("C3", 600, "X", "Highest number", 1);
    // The budget, learned-rule and transaction references keep C1 21, C1 22 and C2 20 alive.
    exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', 2024, 1, 21, 10)");
    exec("INSERT INTO STATEMENT_SMART (SSSOURCE, SSCAT1) VALUES ('SHOP', 22)");
    exec("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRCAT2) VALUES ('0', 2, '2024-01-01', 20)");
    // 995 is marked deleted but, as a built-in row, survives truncation.
    exec("UPDATE TITLES SET TIDEL = 1 WHERE TITYPE = 'C1' AND TIID = 995"); // a built-in row stays

    exec("EXECUTE PROCEDURE TRUNCATECATEGORIES");
    EXPECT_FALSE(exists("C1", 20));
    EXPECT_TRUE(exists("C1", 21));
    EXPECT_TRUE(exists("C1", 22));
    EXPECT_TRUE(exists("C1", 23));
    EXPECT_TRUE(exists("C1", 995));
    EXPECT_TRUE(exists("C2", 20));
    EXPECT_FALSE(exists("C3", 20));
    EXPECT_FALSE(exists("C3", 21)) << "a deletion not yet sent to the mobile client is purged too";
    // a purged number is never handed out again
    EXPECT_FALSE(exists("C3", 600));
    EXPECT_EQ(exec("INSERT INTO TITLES (TITYPE, TICID, TIDSC30) VALUES ('C3', 'X', 'Fresh') RETURNING TIID").value(0).toInt(), 601);
}

// DEDUPCATEGORIES merges rows of the same type, class and name into the lowest TIID, moving
// transactions, budgets and STATEMENT_SMART rules first; a row named "Other" goes to its class's
// built-in row.
TEST_F(Categories, DedupMovesEveryReferenceBeforeMergingDuplicates)
{
    // Goals are added together: 100 + 50 gives Food 10 a TIAA of 150.
    addCategory("C1", 10, "2", "Food", 0, 100.0);
    addCategory("C1", 11, "2", "Food", 0, 50.0);
    addCategory("C1", 12, "1", "Food"); // another class: not a duplicate
    // Transactions on 14 move to 950, and 14 is marked deleted.
    addCategory("C1", 14, "1", "Other"); // the built-in "Other" of class 1 absorbs it
    addCategory("C2", 30, "X", "Market");
    addCategory("C2", 31, "X", "Market");
    // C3 31 differs in type, so TRCAT3 keeps 31 while TRCAT2 moves from 31 to 30.
    addCategory("C3", 31, "X", "Market"); // another type: not a duplicate

    std::vector<int> usingDuplicate;
    // The same references are written with the statuses '1', '0' and 'D', and every one is moved.
    for (const char* st : {"1", "0", "D"})
        usingDuplicate.push_back(exec("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRCAT1, TRCAT2, TRCAT3) "
                                      "VALUES (:st, 2, '2024-01-01', 11, 31, 31) RETURNING TRID",
                                      {{"st", QString::fromLatin1(st)}})
                                     .value(0)
                                     .toInt());
    const int usingOther = exec("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRCAT1) VALUES ('1', 1, "
                                "'2024-01-02', 14) RETURNING TRID")
                               .value(0)
                               .toInt();
    // The January budgets of both duplicates merge into 100 + 50 = 150; February's 70, on the
    // duplicate only, moves to 10, and no row stays under 11.
    exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', 2024, 1, 10, 100)");
    exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', 2024, 1, 11, 50)");
    exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', 2024, 2, 11, 70)");
    exec("INSERT INTO STATEMENT_SMART (SSSOURCE, SSCAT1, SSCAT2) VALUES ('MARKET ST', 11, 31)");

    exec("EXECUTE PROCEDURE DEDUPCATEGORIES");

    for (int id : usingDuplicate) {
        const auto r = rows("SELECT TRCAT1, TRCAT2, TRCAT3 FROM TRANSACTIONS WHERE TRID = :id", {{"id", id}});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0], (QVariantList{10, 30, 31})) << "row " << id;
    }
    EXPECT_EQ(value("SELECT TRCAT1 FROM TRANSACTIONS WHERE TRID = :id", {{"id", usingOther}}).toInt(), 950);
    EXPECT_EQ(deleted("C1", 11), 1);
    EXPECT_EQ(deleted("C1", 14), 1);
    EXPECT_EQ(deleted("C2", 31), 1);
    EXPECT_EQ(deleted("C1", 10), 0);
    EXPECT_EQ(deleted("C1", 12), 0);
    EXPECT_EQ(deleted("C3", 31), 0);
    EXPECT_DOUBLE_EQ(value("SELECT TIAA FROM TITLES WHERE TITYPE = 'C1' AND TIID = 10").toDouble(), 150.0);
    EXPECT_EQ(rows("SELECT BSPN, BSAA FROM BUDGET WHERE BSCAT1 = 10 ORDER BY BSPN"),
              (std::vector<QVariantList>{{1, 150.0}, {2, 70.0}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BUDGET WHERE BSCAT1 = 11"), 0);
    EXPECT_EQ(rows("SELECT SSCAT1, SSCAT2 FROM STATEMENT_SMART"), (std::vector<QVariantList>{{10, 30}}));

    // the merged rows can now be cleaned up: nothing refers to them
    exec("EXECUTE PROCEDURE TRUNCATECATEGORIES");
    EXPECT_FALSE(exists("C1", 11));
    EXPECT_FALSE(exists("C2", 31));
}

TEST_F(Categories, ItemsWithoutANumberAreNumberedFromAHighWaterMark)
{
    // TIID is left out, so the number is generated per type from a high-water mark rather than
    // from the current maximum.
    auto add = [this](const QString& name) {
        return exec("INSERT INTO TITLES (TITYPE, TICID, TIDSC30) VALUES ('C2', 'X', :n) RETURNING TIID", {{"n", name}})
            .value(0)
            .toInt();
    };
    const int first = add("Bakery");
    const int second = add("Butcher");
    EXPECT_EQ(second, first + 1);
    // A C3 row at 500 does not move the C2 sequence, so Grocer gets second + 1.
    addCategory("C3", 500, "X", "Elsewhere"); // numbers are per type
    EXPECT_EQ(add("Grocer"), second + 1);
    // Deleting from second on removes Butcher and Grocer; Florist still gets second + 2, the
    // number after Grocer's.
    exec("DELETE FROM TITLES WHERE TITYPE = 'C2' AND TIID >= :id", {{"id", second}});
    EXPECT_EQ(add("Florist"), second + 2) << "a number once handed out is not handed out again";
}
