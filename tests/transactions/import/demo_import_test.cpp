// The demo household's statement: the import section opens on it with proposals, lines already
// in the register and rules applied.
#include "DataModuleFixture.h"
#include "store/db/DbTransaction.h"
#include "tools/mkdemo/DemoHousehold.h"
#include "tools/mkdemo/DemoImport.h"
#include "transactions/import/StatementImport.h"

namespace {

using DemoImportTest = DataModuleFixture;

TEST_F(DemoImportTest, TheStatementGivesProposalsDuplicatesAndLearnedCategories)
{
    const QDate today(2024, 8, 15);
    DemoHousehold(today).fill(module->trWrite());
    const int lines = FillDemoImport(module->trWrite(), dir.file("DemoStatement.csv"), today);
    module->trWrite().commit();
    ASSERT_EQ(lines, 12);

    StatementImportStore store(module->database());
    const std::vector<ImportAccount> accounts = store.accounts();
    ASSERT_EQ(accounts.size(), 1u);
    const ImportSettings settings = store.loadSettings(accounts.front().id);
    EXPECT_EQ(settings.path, dir.file("DemoStatement.csv"));
    StatementImport::Options options;
    options.today = today;
    StatementImport run(store, accounts.front());
    ASSERT_TRUE(run.load(settings.path, settings, options)) << run.error().toStdString();
    ASSERT_EQ(run.proposals().size(), 12u);
    int duplicates = 0, ruled = 0;
    for (const ImportProposal& p : run.proposals()) {
        duplicates += p.reason == ImportProposal::Reason::Duplicate ? 1 : 0;
        ruled += p.ruleApplied && p.category1 != 0 ? 1 : 0;
    }
    EXPECT_EQ(duplicates, 3);
    EXPECT_EQ(ruled, 5); // three coffees and two supermarket lines
    EXPECT_EQ(run.proposedCount(), 8); // the 1.99 line is below the threshold
}

} // namespace
