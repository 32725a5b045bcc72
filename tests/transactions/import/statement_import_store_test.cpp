#include "ImportDatabaseFixture.h"
#include "NamedCase.h"
#include "transactions/import/ColumnRoles.h"

namespace {

class StatementImportStoreTest : public ImportDatabaseFixture
{
};

TEST_F(StatementImportStoreTest, PopulateKeepsAMappingOfTheSameShapeAndRemakesAnother)
{
    ColumnRoles recognised;
    recognised.date = 1;
    recognised.amount1 = 3;
    store->populateMapping(accountId, 4, recognised);
    using Rows = std::vector<std::pair<int, int>>;
    EXPECT_EQ(store->readMapping(accountId), (Rows{{1, 2}, {2, 9}, {3, 1}, {4, 9}}));

    // The user's choice stays for later loads of a statement of four columns...
    store->setMapping(accountId, 2, ColumnRoles::Multi1);
    store->populateMapping(accountId, 4, recognised);
    EXPECT_EQ(store->readMapping(accountId), (Rows{{1, 2}, {2, 3}, {3, 1}, {4, 9}}));

    // ...and a statement of another shape gets a mapping of its own.
    recognised.amount1 = 2;
    store->populateMapping(accountId, 2, recognised);
    EXPECT_EQ(store->readMapping(accountId), (Rows{{1, 2}, {2, 1}}));
}

TEST_F(StatementImportStoreTest, SettingsRowIsCreatedOnFirstSaveAndReadBack)
{
    EXPECT_FALSE(store->loadSettings(accountId).stored);
    ImportSettings settings;
    settings.path = "/tmp/march.csv";
    settings.headers = true;
    settings.tab = true;
    settings.reverseAmount = true;
    settings.dateFormatName = "DD.MM.YYYY";
    store->saveSettings(accountId, settings);
    const ImportSettings read = store->loadSettings(accountId);
    EXPECT_TRUE(read.stored);
    EXPECT_EQ(read.path, settings.path);
    EXPECT_TRUE(read.headers);
    EXPECT_FALSE(read.flip);
    EXPECT_TRUE(read.tab);
    EXPECT_TRUE(read.reverseAmount);
    EXPECT_EQ(read.dateFormatName, "DD.MM.YYYY");
    EXPECT_EQ(store->dateFormatKey(read.dateFormatName), 8);
    EXPECT_EQ(store->dateFormatKey("no such format"), 1);
}

TEST_F(StatementImportStoreTest, RulesAreSetReplacedReadAndDeleted)
{
    store->learnRule("CAFE NERO", SmartRule{2, 951, 0, 0, "coffee"}, false, false, false, false);
    auto rule = store->rule("CAFE NERO");
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->type, 2);
    EXPECT_EQ(rule->category1, 951);
    EXPECT_FALSE(store->rule("cafe nero").has_value()); // texts are compared exactly

    // A category that comes from a statement column is passed empty: the stored one stays.
    store->learnRule("CAFE NERO", SmartRule{7, 980, 5, 0, {}}, true, false, false, false);
    rule = store->rule("CAFE NERO");
    EXPECT_EQ(rule->type, 7);
    EXPECT_EQ(rule->category1, 951);
    EXPECT_EQ(rule->category2, 5);
    EXPECT_EQ(store->rules().value("CAFE NERO").category2, 5);

    store->deleteRule("CAFE NERO");
    EXPECT_FALSE(store->rule("CAFE NERO").has_value());
    EXPECT_TRUE(store->rules().isEmpty());
}

TEST_F(StatementImportStoreTest, BalanceIsTheOpeningBalanceWithTheAccountsRows)
{
    addRow(QDate(2024, 3, 1), -30.25);
    addRow(QDate(2024, 3, 2), 10.00);
    EXPECT_EQ(store->balanceCents(account), 10000 - 3025 + 1000);
}

TEST_F(StatementImportStoreTest, TextTheDatabaseCannotHoldIsReplacedVisibly)
{
    QStringList notes;
    EXPECT_EQ(StatementImportStore::storable(QString::fromUtf8("Caf\xc3\xa9 \xe2\x98\x95 \xf0\x9f\x98\x80"), 200, &notes),
              QString::fromUtf8("Caf\xc3\xa9 ? ??"));
    EXPECT_EQ(notes.size(), 1);
    EXPECT_EQ(StatementImportStore::storable("abcdef", 3, &notes), "abc");
    EXPECT_EQ(notes.size(), 2);
}

TEST_F(StatementImportStoreTest, NamesAreCreatedOnlyWhenNewCategoriesAreAllowed)
{
    ImportProposal p;
    p.date = QDate(2024, 3, 4);
    p.cents = -500;
    p.newCategory1 = "Holidays";
    p.newCategory2 = "Seaside Hotel";
    ImportOutcome outcome = store->import(account, {p}, false);
    EXPECT_EQ(outcome.imported, 1);
    EXPECT_TRUE(outcome.createdCategories.isEmpty());
    EXPECT_FALSE(value("SELECT TIID FROM TITLES WHERE TIDSC30 IN ('Holidays', 'Seaside Hotel')").isValid());
    EXPECT_FALSE(accountRows().front()[3].isValid());

    // Allowed: created once for two rows, the place with the row's type as its class, and a name
    // longer than the column is cut with a note.
    ImportProposal q = p;
    q.date = QDate(2024, 3, 5);
    q.newCategory3 = QString(40, 'p');
    outcome = store->import(account, {q, q}, true);
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(outcome.createdCategories, (QStringList{"C1:Holidays", "C2:Seaside Hotel", "C3:" + QString(30, 'p')}));
    EXPECT_EQ(value("SELECT TICID FROM TITLES WHERE TITYPE = 'C2' AND TIDSC30 = 'Seaside Hotel'").toString().trimmed(), "2");
    EXPECT_FALSE(outcome.notes.isEmpty());
    EXPECT_EQ(value("SELECT COUNT(DISTINCT TRCAT1) FROM TRANSACTIONS WHERE TRDATE = '2024-03-05'").toInt(), 1);
}

TEST_F(StatementImportStoreTest, AFailedImportLeavesNothingBehind)
{
    // The engine refuses the second row: the first row, the category created for it and the
    // last-imported date go with it.
    commit();
    db->executeImmediate("CREATE EXCEPTION TEST_REFUSED 'refused'");
    db->executeImmediate("CREATE TRIGGER TEST_REFUSE FOR TRANSACTIONS BEFORE INSERT AS BEGIN "
                         "IF (NEW.TRRMK = 'refuse me') THEN EXCEPTION TEST_REFUSED; END");
    ImportProposal first;
    first.date = QDate(2024, 3, 4);
    first.cents = -500;
    first.newCategory1 = "Brand New";
    ImportProposal second = first;
    second.comment = "refuse me";
    EXPECT_THROW(store->import(account, {first, second}, true), DbError);
    EXPECT_TRUE(accountRows().empty());
    EXPECT_FALSE(value("SELECT TIID FROM TITLES WHERE TIDSC30 = 'Brand New'").isValid());
    EXPECT_FALSE(store->loadSettings(accountId).lastDate.isValid());
}

} // namespace

namespace {

// The import gives each row's net amount per account kind itself; what it stores must be what
// the insert trigger's sums over every slot give for the same row, for every kind of account
// and in both directions.
struct NetsCase : NamedCase
{
    const char* kind;
    int slot; // the account's slot once created (the fixture's bank account holds "1"/1)
};

class ImportedNets : public ImportDatabaseFixture, public ::testing::WithParamInterface<NetsCase>
{
};

TEST_P(ImportedNets, AreTheSumsTheTriggerWouldGive)
{
    const NetsCase& c = GetParam();
    ImportAccount target = account;
    if (QString::fromLatin1(c.kind) != "1" || c.slot != 1) {
        const int id = insert("ACCOUNTS", {{"ACTYPE", c.kind}, {"ACNAME", "Other"}, {"ACSTATEMENT", 1}}, "ACID").toInt();
        commit();
        target = *store->accountById(id);
        ASSERT_EQ(target.slot, c.slot);
    }
    const QString path = writeStatement("s.csv", "Date,Amount,Merchant\n03/04/2024,-12.34,CAFE\n03/05/2024,56.78,PAY\n");
    StatementImport::Options options;
    options.today = QDate(2024, 6, 1);
    StatementImport run(*store, target);
    ImportSettings settings;
    settings.headers = true;
    ASSERT_TRUE(run.load(path, settings, options));
    ASSERT_EQ(run.import(true, false).imported, 2);
    commit();

    const QString prefix = target.columnPrefix();
    const auto stored = rows(QStringLiteral("SELECT TRDACCAA, TRCACCAA, TRIACCAA, COALESCE(%1DEBAA, 0) - COALESCE(%1CREAA, 0) "
                                            "FROM TRANSACTIONS WHERE TRST = '1' ORDER BY TRDATE")
                                 .arg(prefix));
    ASSERT_EQ(stored.size(), 2u);
    const int own = QString("DCI").indexOf(prefix.at(2));
    const double expected[] = {-12.34, 56.78};
    for (int row = 0; row < 2; ++row) {
        EXPECT_DOUBLE_EQ(stored[row][3].toDouble(), expected[row]);
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_DOUBLE_EQ(stored[row][kind].toDouble(), kind == own ? expected[row] : 0.0) << row << " " << kind;
    }
    // The same row written outside the import is summed by the trigger to the same figures.
    exec(QStringLiteral("UPDATE TRANSACTIONS SET TRRMK = 'touched' WHERE TRST = '1'"));
    commit();
    const auto summed = rows("SELECT TRDACCAA, TRCACCAA, TRIACCAA FROM TRANSACTIONS WHERE TRST = '1' ORDER BY TRDATE");
    for (int row = 0; row < 2; ++row)
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_DOUBLE_EQ(summed[row][kind].toDouble(), stored[row][kind].toDouble());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImportedNets,
                         ::testing::Values(NetsCase{{"bank_account"}, "1", 1}, NetsCase{{"second_bank_account"}, "1", 2},
                                           NetsCase{{"credit_card"}, "2", 1}, NetsCase{{"investment"}, "3", 1}),
                         CaseName());

} // namespace
