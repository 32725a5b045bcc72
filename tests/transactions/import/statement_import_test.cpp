/*
 * Drives StatementImport against a database through ImportDatabaseFixture. Each test writes or
 * picks a statement file, calls load() with settings and fixed options, and checks the column
 * roles and proposals built from it. It then calls import() and reads the stored rows back.
 * Between load and import, a test may change the store's mapping and call repropose() to rebuild
 * the proposals from it. setTicked() and correct() change single lines, and correct() can spread a
 * learned rule to other lines. LearnedRulesTest loads one run in SetUp, so each of its tests works
 * on proposals that already exist.
 */
#include "ImportDatabaseFixture.h"

#include <QFile>

namespace {

class StatementImportTest : public ImportDatabaseFixture
{
protected:
    // Fixes today at 1 June 2024, after every statement date used here, so anything that depends
    // on today gives the same result on every run.
    StatementImport::Options options()
    {
        StatementImport::Options o;
        o.today = QDate(2024, 6, 1);
        return o;
    }
};

TEST_F(StatementImportTest, HeaderRecognitionMapsTheColumnsAndCreatesTheNamedCategoryInTheRowsClass)
{
    insert("TITLES", {{"TITYPE", "C1"}, {"TICID", "1"}, {"TIORDER", 1}, {"TIDSC30", "Dining"}}, "TIID"); // income class
    commit();
    const QString path = writeStatement("s.csv", "Posting Date,Amount,Merchant,Category,Reference\n"
                                                 "03/04/2024,-12.50,CAFE NERO #77,Dining,A1\n"
                                                 "03/05/2024,2000.00,ACME PAYROLL,Salary,A2\n");
    StatementImport run(*store, account);
    // The header names give the roles, with columns counted from 1: Posting Date gives date 1,
    // Amount gives amount1 2, Merchant gives multi1 3, and Category gives budget 4. Reference gets
    // no role.
    ASSERT_TRUE(run.load(path, headersOn(), options())) << run.error().toStdString();
    EXPECT_EQ(run.roles().date, 1);
    EXPECT_EQ(run.roles().amount1, 2);
    EXPECT_EQ(run.roles().multi1, 3);
    EXPECT_EQ(run.roles().budget, 4);
    ASSERT_EQ(run.proposals().size(), 2u);
    // The text kept for matching drops " #77" from the merchant.
    EXPECT_EQ(run.proposals()[0].smartSource, "CAFE NERO");
    // "Dining" exists only as an income category: the expense gets a new one of its own class.
    EXPECT_EQ(run.proposals()[0].newCategory1, "Dining");

    const ImportOutcome outcome = run.import(true, false);
    EXPECT_EQ(outcome.imported, 2);
    // Both names are created in C1. The second "Dining" gets TICID "2", the class the expense row
    // stores, while "Salary" gets "1", as the payroll row does.
    EXPECT_EQ(outcome.createdCategories, (QStringList{"C1:Dining", "C1:Salary"}));
    const auto dining = rows("SELECT TICID FROM TITLES WHERE TITYPE = 'C1' AND TIDSC30 = 'Dining' ORDER BY TICID");
    ASSERT_EQ(dining.size(), 2u);
    EXPECT_EQ(dining[1][0].toString().trimmed(), "2");
    const auto stored = accountRows();
    ASSERT_EQ(stored.size(), 2u);
    // The expense row stores 2 with its 12.50 as a positive figure in column 5. The payroll row
    // stores 1 with its 2000.00 in column 4.
    EXPECT_EQ(stored[0][2].toInt(), 2);
    EXPECT_EQ(stored[0][5].toDouble(), 12.5);
    EXPECT_EQ(stored[1][2].toInt(), 1);
    EXPECT_EQ(stored[1][4].toDouble(), 2000.0);
    EXPECT_EQ(value("SELECT TICID FROM TITLES WHERE TITYPE = 'C1' AND TIDSC30 = 'Salary'").toString().trimmed(), "1");
}

TEST_F(StatementImportTest, HeadersOffWithAHandMadeMapping)
{
    // There is no header line, so the first line is data. The dates are DD.MM.YYYY, and the spaces
    // around " -7.10 " still parse to -710 cents.
    const QString path = writeStatement("s.csv", "04.03.2024,  -7.10 ,Bakery,ref 1\n05.03.2024,-3.00,Kiosk,ref 2\n");
    ImportSettings settings;
    settings.dateFormatName = "DD.MM.YYYY";
    StatementImport run(*store, account);
    ASSERT_TRUE(run.load(path, settings, options()));
    // Without headers, the columns are named Column_1 to Column_4.
    EXPECT_EQ(run.statement().columnNames, (QStringList{"Column_1", "Column_2", "Column_3", "Column_4"}));
    ASSERT_EQ(run.proposals().size(), 2u); // the first line is data too
    EXPECT_EQ(run.proposedCount(), 0);     // nothing mapped yet: every line flagged
    EXPECT_EQ(run.proposals()[0].reason, ImportProposal::Reason::Flagged);

    store->setMapping(accountId, 1, ColumnRoles::Date);
    store->setMapping(accountId, 2, ColumnRoles::Amount);
    store->setMapping(accountId, 3, ColumnRoles::Comment);
    store->setMapping(accountId, 4, ColumnRoles::Multi1);
    // repropose() reads the hand-made mapping from the store. Both lines become proposals, the
    // comment comes from column 3, and the text for matching from "ref 1" is "ref".
    run.repropose(settings, options());
    EXPECT_EQ(run.proposedCount(), 2);
    EXPECT_EQ(run.proposals()[0].date, QDate(2024, 3, 4));
    EXPECT_EQ(run.proposals()[0].cents, -710);
    EXPECT_EQ(run.proposals()[0].comment, "Bakery");
    EXPECT_EQ(run.proposals()[0].smartSource, "ref");

    // The hand-made mapping stays for the next statement of the same shape.
    StatementImport next(*store, account);
    // A new run over the same four-column file takes the stored mapping as its roles.
    ASSERT_TRUE(next.load(path, settings, options()));
    EXPECT_EQ(next.roles().date, 1);
    EXPECT_EQ(next.roles().comment, 3);
}

TEST_F(StatementImportTest, ImportingTheSameFileTwiceAddsNothingTheSecondTime)
{
    const QString path = writeStatement("s.csv", "Date,Amount,Merchant\n03/04/2024,-3.50,COFFEE\n03/04/2024,-3.50,COFFEE\n"
                                                 "03/06/2024,-40.00,FUEL\n");
    StatementImport first(*store, account);
    ASSERT_TRUE(first.load(path, headersOn(), options()));
    // The two equal COFFEE lines are both imported, so three rows in all. lastDate becomes 6
    // March, the latest date imported.
    EXPECT_EQ(first.import(true, false).imported, 3);
    EXPECT_EQ(store->loadSettings(accountId).lastDate, QDate(2024, 3, 6));

    // Without the "older than" date the register comparison alone must catch all three.
    StatementImport again(*store, account);
    ASSERT_TRUE(again.load(path, headersOn(), options()));
    // On the second load every line is a Duplicate, none is proposed, and the register still has
    // three rows.
    EXPECT_EQ(again.proposedCount(), 0);
    for (const ImportProposal& p : again.proposals())
        EXPECT_EQ(p.reason, ImportProposal::Reason::Duplicate);
    EXPECT_EQ(again.import(true, false).imported, 0);
    EXPECT_EQ(accountRows().size(), 3u);
}

TEST_F(StatementImportTest, ProposalsFollowTheRowsAlreadyStoredOnTheirDate)
{
    const QDate day(2024, 3, 4);
    addRow(day, -1.0);
    addRow(day, -2.0);
    addRow(day, -3.0);
    const QString path = writeStatement("s.csv", "Date,Amount\n03/04/2024,-10.00\n03/04/2024,-20.00\n");
    StatementImport run(*store, account);
    ASSERT_TRUE(run.load(path, headersOn(), options()));
    // Three rows are already stored on 4 March, so the new lines continue the order at 4 and 5.
    // The stored rows carry these orders in column 1.
    EXPECT_EQ(run.proposals()[0].order, 4);
    EXPECT_EQ(run.proposals()[1].order, 5);
    run.import(true, false);
    const auto stored = accountRows();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[3][1].toInt(), 4);
    EXPECT_EQ(stored[3][5].toDouble(), 10.0);
    EXPECT_EQ(stored[4][1].toInt(), 5);
    EXPECT_EQ(stored[4][5].toDouble(), 20.0);
}

TEST_F(StatementImportTest, ALearnedRuleIsAppliedToTheNextLineWithTheSameText)
{
    const int groceries = insert("TITLES", {{"TITYPE", "C1"}, {"TICID", "2"}, {"TIORDER", 1}, {"TIDSC30", "Groceries"}}, "TIID").toInt();
    commit();
    const QString path = writeStatement("s.csv", "Date,Amount,Merchant\n03/04/2024,-30.00,GREEN GROCER #1\n");
    StatementImport run(*store, account);
    ASSERT_TRUE(run.load(path, headersOn(), options()));
    EXPECT_FALSE(run.proposals()[0].ruleApplied);
    // The user corrects the proposal: the rule is learned under the line's own text.
    store->learnRule(run.proposals()[0].smartSource, SmartRule{2, groceries, 0, 0, {}}, false, false, false, false);

    const QString next = writeStatement("n.csv", "Date,Amount,Merchant\n04/04/2024,-12.00,GREEN GROCER #2 LEEDS\n"
                                                 "04/05/2024,-9.00,OTHER SHOP\n");
    StatementImport later(*store, account);
    ASSERT_TRUE(later.load(next, headersOn(), options()));
    // The rule reaches "GREEN GROCER #2 LEEDS" and sets Groceries. "OTHER SHOP" has no rule and
    // keeps category1 0.
    EXPECT_TRUE(later.proposals()[0].ruleApplied);
    EXPECT_EQ(later.proposals()[0].category1, groceries);
    EXPECT_FALSE(later.proposals()[1].ruleApplied);
    EXPECT_EQ(later.proposals()[1].category1, 0);
}

TEST_F(StatementImportTest, Windows1252AndByteOrderMarkFilesStoreTheirText)
{
    ImportSettings settings = headersOn();
    // The first load creates the mapping; the merchant is then made the comment.
    StatementImport ansi(*store, account);
    ASSERT_TRUE(ansi.load(importData("win1252.csv"), settings, options()));
    store->setMapping(accountId, 3, ColumnRoles::Comment);
    ansi.repropose(settings, options());
    EXPECT_EQ(ansi.import(true, false).imported, 2);

    StatementImport bom(*store, account);
    ASSERT_TRUE(bom.load(importData("utf8-bom.csv"), settings, options()));
    ASSERT_EQ(bom.proposals().size(), 1u);
    // Same date and amount as the first line of the other file: already in the register.
    EXPECT_EQ(bom.proposals()[0].reason, ImportProposal::Reason::Duplicate);
    // Unlike a flagged line, a Duplicate can be ticked, and it is imported. That is how the
    // register reaches three rows.
    bom.setTicked(bom.proposals()[0].lineId, true);
    EXPECT_EQ(bom.import(true, false).imported, 1);

    const auto stored = accountRows();
    ASSERT_EQ(stored.size(), 3u);
    QStringList comments;
    for (const auto& row : stored)
        comments << row[6].toString();
    EXPECT_TRUE(comments.contains(QString::fromUtf8("Caf\xc3\xa9 R\xc3\xa9publique")));
    EXPECT_TRUE(comments.contains(QString::fromUtf8("\xe2\x82\xac Store")));
    EXPECT_TRUE(comments.contains(QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac")));
}

TEST_F(StatementImportTest, AQuotedPayeeWithACommaStaysOneField)
{
    StatementImport run(*store, account);
    ASSERT_TRUE(run.load(importData("quoted-payee.csv"), headersOn(), options()));
    store->setMapping(accountId, 3, ColumnRoles::Multi1);
    store->setMapping(accountId, 4, ColumnRoles::Comment);
    // The roles are set on the store and repropose() rebuilds the proposals from them. The quoted
    // payee keeps its comma in one field, and the comment keeps its inner quotes.
    run.repropose(headersOn(), options());
    ASSERT_EQ(run.proposals().size(), 2u);
    EXPECT_EQ(run.proposals()[0].smartSource, "Smith, John");
    EXPECT_EQ(run.proposals()[0].comment, "said \"thanks\"");
    EXPECT_EQ(run.proposals()[0].cents, -2500);
}

TEST_F(StatementImportTest, FlaggedLinesCannotBeTickedAndAreNeverImported)
{
    const QString path = writeStatement("s.csv", "Date,Amount\n03/04/2024,oops\n13/45/2024,-5.00\n03/05/2024,-6.00\n");
    StatementImport run(*store, account);
    ASSERT_TRUE(run.load(path, headersOn(), options()));
    EXPECT_FALSE(run.setTicked(1, true));
    EXPECT_FALSE(run.setTicked(2, true));
    EXPECT_EQ(run.import(true, false).imported, 1);
    const auto stored = accountRows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0].toDate(), QDate(2024, 3, 5));
}

TEST_F(StatementImportTest, TickingAHiddenLineImportsItAndLastDateIsTheLatestImported)
{
    const QString path = writeStatement("s.csv", "Date,Amount\n03/04/2024,-1.00\n03/09/2024,-100.00\n03/20/2024,-0.50\n");
    StatementImport run(*store, account);
    ASSERT_TRUE(run.load(path, headersOn(), options()));
    EXPECT_EQ(run.proposals()[0].reason, ImportProposal::Reason::BelowThreshold);
    EXPECT_TRUE(run.setTicked(1, true));
    const ImportOutcome outcome = run.import(true, false);
    EXPECT_EQ(outcome.imported, 2);
    // The hidden 20 March line was not imported: the last date is 9 March.
    EXPECT_EQ(store->loadSettings(accountId).lastDate, QDate(2024, 3, 9));
}

TEST_F(StatementImportTest, DeletingTheFileRemovesOnlyTheUnchangedFileThatWasLoaded)
{
    const QByteArray text = "Date,Amount\n03/04/2024,-10.00\n";
    const QString path = writeStatement("s.csv", text);
    StatementImport run(*store, account);
    ASSERT_TRUE(run.load(path, headersOn(), options()));
    QString note;
    // The file is unchanged since load(), so it is deleted and no note is given.
    run.import(true, true, &note);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(note.isEmpty());

    const QString changed = writeStatement("t.csv", "Date,Amount\n03/05/2024,-11.00\n");
    StatementImport other(*store, account);
    ASSERT_TRUE(other.load(changed, headersOn(), options()));
    // The file is rewritten after load() with different content, so import() keeps it and explains
    // why in the note.
    writeFile(changed, "Date,Amount\n03/05/2024,-11.00\n03/06/2024,-12.00\n"); // replaced meanwhile
    other.import(true, true, &note);
    EXPECT_TRUE(QFile::exists(changed));
    EXPECT_FALSE(note.isEmpty());
}

TEST_F(StatementImportTest, BrokenFilesImportNothing)
{
    // Each broken file fails load() with a non-empty error, and calling import() afterwards
    // imports nothing instead of failing.
    for (const char* name : {"empty.csv", "binary.csv", "one-column.csv"}) {
        StatementImport run(*store, account);
        EXPECT_FALSE(run.load(importData(name), headersOn(), options())) << name;
        EXPECT_FALSE(run.error().isEmpty()) << name;
        EXPECT_EQ(run.import(true, false).imported, 0) << name;
    }
    EXPECT_TRUE(accountRows().empty());
}

} // namespace

namespace {

class LearnedRulesTest : public ImportDatabaseFixture
{
protected:
    // Creates "Coffee" as a C1 title with TICID "2". It then loads four lines: two "CAFE NERO #n",
    // one "Cafe Nero 3" in another letter case, and "BOOKSHOP".
    void SetUp() override
    {
        ImportDatabaseFixture::SetUp();
        coffee = insert("TITLES", {{"TITYPE", "C1"}, {"TICID", "2"}, {"TIORDER", 1}, {"TIDSC30", "Coffee"}}, "TIID").toInt();
        commit();
        path = writeStatement("s.csv", "Date,Amount,Merchant\n03/04/2024,-3.50,CAFE NERO #1\n03/05/2024,-3.70,CAFE NERO #2\n"
                                       "03/06/2024,-4.10,Cafe Nero 3\n03/07/2024,-20.00,BOOKSHOP\n");
        StatementImport::Options o;
        o.today = QDate(2024, 6, 1);
        run = std::make_unique<StatementImport>(*store, account);
        ASSERT_TRUE(run->load(path, headersOn(), o));
    }
    int coffee = 0;
    QString path;
    std::unique_ptr<StatementImport> run;
};

TEST_F(LearnedRulesTest, ACorrectionIsLearnedUnderItsOwnLineAndSpreadToTheSameTextOnly)
{
    run->proposals()[1].useSmart = false; // "User Mapping" off: keeps its values
    const int spread = run->correct(1, 2, coffee, 0, 0, {});
    EXPECT_EQ(spread, 0); // line 2 is off, "Cafe Nero" differs in case, BOOKSHOP is another text
    EXPECT_EQ(run->proposals()[1].category1, 0);
    EXPECT_EQ(run->proposals()[2].category1, 0);
    EXPECT_EQ(run->proposals()[3].category1, 0);
    const auto rule = store->rule("CAFE NERO");
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->category1, coffee);

    run->proposals()[1].useSmart = true;
    run->correct(1, 7, 981, 0, 0, {});
    EXPECT_EQ(run->proposals()[1].type, 7);
    EXPECT_EQ(run->proposals()[1].category1, 981);
}

TEST_F(LearnedRulesTest, PostingAnUnchangedProposalLearnsNothing)
{
    const ImportProposal& p = run->proposals()[0];
    EXPECT_EQ(run->correct(1, p.type, p.category1, p.category2, p.category3, p.comment), 0);
    EXPECT_TRUE(store->rules().isEmpty());
}

TEST_F(LearnedRulesTest, ForgettingARuleClearsItsProposalsAndTheNextLoadUsesTheDefaultType)
{
    run->correct(1, 4, 0, 0, 0, {});
    EXPECT_EQ(run->proposals()[1].type, 4);
    EXPECT_EQ(run->proposals()[1].category1, 990);
    EXPECT_EQ(run->forgetRule(2), 2);
    EXPECT_EQ(run->proposals()[0].type, 2);
    EXPECT_EQ(run->proposals()[1].category1, 0);
    StatementImport::Options o;
    o.today = QDate(2024, 6, 1);
    StatementImport again(*store, account);
    ASSERT_TRUE(again.load(path, headersOn(), o));
    // With the rule forgotten, a fresh load proposes type 2 and no rule.
    EXPECT_EQ(again.proposals()[0].type, 2);
    EXPECT_FALSE(again.proposals()[0].ruleApplied);
}

TEST_F(LearnedRulesTest, AMappedBudgetColumnIsNotTheRulesAndWinsOnTheNextImport)
{
    const QString withBudget = writeStatement("b.csv", "Date,Amount,Merchant,Budget\n03/04/2024,-3.50,CAFE NERO #1,Treats\n");
    StatementImport::Options o;
    o.today = QDate(2024, 6, 1);
    StatementImport mapped(*store, account);
    ASSERT_TRUE(mapped.load(withBudget, headersOn(), o));
    // Column 4 is recognised as the budget column, so category1 comes from the statement.
    ASSERT_EQ(mapped.roles().budget, 4);
    // The rule stores category1 as 0, and the next load takes "Treats" from the column as a new
    // category name.
    mapped.correct(1, 2, coffee, 0, 0, {});
    EXPECT_EQ(store->rule("CAFE NERO")->category1, 0); // passed empty
    StatementImport later(*store, account);
    ASSERT_TRUE(later.load(withBudget, headersOn(), o));
    EXPECT_EQ(later.proposals()[0].newCategory1, "Treats");
}

} // namespace
