/*
 * Tests the data module Tdm on a fresh copy of a prepared test database: opening, loading
 * parameters, calling procedures and routing database errors through DatabaseErrorHandler and
 * DatabaseErrorPolicy. The fixture swaps the handler's message sink for a lambda that collects
 * each message and notes whether any was fatal. Tests then assert on what a user would have been
 * shown, while the refused operation reaches the caller as SilentAbort. TearDown clears the sink
 * so that nothing later calls into a destroyed fixture.
 */
#include "TempDir.h"
#include "TestDatabase.h"
#include "shell/ParamList.h"
#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/RecordSet.h"
#include "store/db/DbError.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Records what the central handler would show instead of showing it.
class DataModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DatabaseErrorHandler::setMessageSink([this](const QString& text, bool fatal) {
            messages << text;
            fatalSeen = fatalSeen || fatal;
        });
        // Each test writes to its own copy of the file inside dir, so inserts never leak between
        // tests.
        path = TestDatabase::freshCopy(dir.path());
    }
    void TearDown() override { DatabaseErrorHandler::setMessageSink(nullptr); }

    // Runs a single-row query whose result column must be named N.
    int count(Tdm& module, const QString& sql)
    {
        return module.selectOne(sql).value(QStringLiteral("N")).toInt();
    }

    TempDir dir;
    QString path;
    QStringList messages;
    bool fatalSeen = false;
};

} // namespace

TEST_F(DataModuleTest, OpeningReadsTheParametersAndMarksTheUser)
{
    Tdm module;
    module.open(path);
    ASSERT_TRUE(module.isOpen());
    // After open, the global accessor dm() points at this module.
    EXPECT_EQ(dm(), &module);
    const ParamList& params = ParamList::instance();
    // open fills the ParamList singleton from the database. The fresh copy defaults to USD, and
    // its year begins in month 1.
    EXPECT_EQ(params.value(QLatin1String(ParamList::DefaultCurrency)), QStringLiteral("USD"));
    EXPECT_EQ(params.yearBegins(), 1);
    // Opening also records the current user in PARAMS, here as "anonymous".
    EXPECT_EQ(module.selectOne(QStringLiteral("SELECT PADATA FROM PARAMS WHERE PANAME = 'CurrentUser'"))
                  .value(QStringLiteral("PADATA"))
                  .toString(),
              QStringLiteral("anonymous"));
    // No parameter in a fresh database is linked to a custom column.
    for (const QString& name : params.names())
        EXPECT_EQ(ParamList::customColumnOf(name), 0) << name.toStdString();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DataModuleTest, CaptionRowsSetCaptionsAndOptionRowsJoinTheList)
{
    Tdm module;
    module.open(path);
    // TRCustomName1 becomes the caption of custom column 1 rather than an ordinary parameter.
    module.writeParam(QStringLiteral("TRCustomName1"), QStringLiteral("Shop"));
    // A TITLES row of type 'GO' becomes a parameter whose name is TIDSC60 and whose value is
    // TIDSC30.
    module.executeWrite(QStringLiteral("INSERT INTO TITLES (TIID, TITYPE, TIDSC60, TIDSC30) VALUES (900, 'GO', :n, :v)"),
                        {{QStringLiteral("n"), QStringLiteral("MobileOption")}, {QStringLiteral("v"), QStringLiteral("On")}});
    // Parameters are read only on demand, so the two writes show up only after readParams.
    module.readParams();
    const ParamList& params = ParamList::instance();
    EXPECT_EQ(params.customName(1), QStringLiteral("Shop"));
    EXPECT_FALSE(params.contains(QStringLiteral("TRCustomName1")));
    EXPECT_EQ(params.value(QStringLiteral("MobileOption")), QStringLiteral("On"));
}

TEST_F(DataModuleTest, ProceduresRunByNameWithBoundInputsAndNamedOutputs)
{
    Tdm module;
    module.open(path);
    // Inputs are bound by name, and the result maps each output name to its value.
    const QVariantMap out = module.executeProcedure(QStringLiteral("LONG_RECALCULATION"), {{QStringLiteral("PSOFT"), 0}});
    ASSERT_TRUE(out.contains(QStringLiteral("PEXISTS")));
    EXPECT_EQ(out.value(QStringLiteral("PEXISTS")).toInt(), 0); // an empty database has nothing long to do
    // A name carrying extra SQL is refused with DbError, just like a name with no procedure behind
    // it.
    EXPECT_THROW(module.executeProcedure(QStringLiteral("X; DROP TABLE PARAMS")), DbError);
    EXPECT_THROW(module.executeProcedure(QStringLiteral("NO_SUCH_PROCEDURE")), DbError);
}

TEST_F(DataModuleTest, TheThirtyFirstAccountOfAKindIsRefusedWithItsMessage)
{
    Tdm module;
    module.open(path);
    // GEN_ID takes the next key from the generator, and every account here is of kind '2'.
    const QString insert = QStringLiteral("INSERT INTO ACCOUNTS (ACID, ACNAME, ACTYPE) VALUES (GEN_ID(GEN_ACID, 1), :name, '2')");
    for (int i = 1; i <= 30; ++i)
        module.executeWrite(insert, {{QStringLiteral("name"), QStringLiteral("Card %1").arg(i)}});
    // The 31st insert is refused with the AccountLimit message recorded and SilentAbort thrown.
    EXPECT_THROW(module.executeWrite(insert, {{QStringLiteral("name"), QStringLiteral("Card 31")}}), SilentAbort);
    EXPECT_EQ(messages, QStringList{DatabaseErrorPolicy::AccountLimit});
    EXPECT_EQ(count(module, QStringLiteral("SELECT COUNT(*) AS N FROM ACCOUNTS WHERE ACTYPE = '2'")), 30);
    // The slots of the 30 stored accounts are dense, so the highest is 30.
    EXPECT_EQ(count(module, QStringLiteral("SELECT MAX(ACORDERINGRID) AS N FROM ACCOUNTS WHERE ACTYPE = '2'")), 30);
    // The other kinds still take accounts.
    module.executeWrite(QStringLiteral("INSERT INTO ACCOUNTS (ACID, ACNAME, ACTYPE) VALUES (GEN_ID(GEN_ACID, 1), 'Bank', '1')"));
    // The account limit is shown but not marked fatal.
    EXPECT_FALSE(fatalSeen);
}

TEST_F(DataModuleTest, KnownRefusalsShowTheirMessageAndAbandonSilently)
{
    Tdm module;
    module.open(path);
    // USD already exists in the fresh copy.
    EXPECT_THROW(module.executeWrite(QStringLiteral("INSERT INTO CURRENCIES (CUCODE, CUDSC30) VALUES ('USD', 'Again')")),
                 SilentAbort);
    // TRDATE is left out, which the policy maps to the BlankDate message.
    EXPECT_THROW(module.executeWrite(QStringLiteral("INSERT INTO TRANSACTIONS (TRID, TRST, TRTYPEID) VALUES (GEN_ID(GEN_TRID, 1), '1', 2)")),
                 SilentAbort);
    // Messages arrive in the order of the failures.
    EXPECT_EQ(messages, (QStringList{DatabaseErrorPolicy::CurrenciesUnique, DatabaseErrorPolicy::BlankDate}));
    EXPECT_EQ(count(module, QStringLiteral("SELECT COUNT(*) AS N FROM CURRENCIES WHERE CUCODE = 'USD'")), 1);
    EXPECT_EQ(count(module, QStringLiteral("SELECT COUNT(*) AS N FROM TRANSACTIONS")), 0);
}

TEST_F(DataModuleTest, AFileThatCannotBeReadIsADatabaseProblem)
{
    struct Case
    {
        const char* name;
        // prepare builds the file when its case runs and returns its path.
        std::function<QString()> prepare;
    };
    const std::vector<Case> cases = {
        {"missing", [&] { return dir.file(QStringLiteral("missing.mdb")); }},
        {"not a database",
         [&] {
             const QString p = dir.file(QStringLiteral("garbage.mdb"));
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             // 64 KiB of a single repeated byte, which cannot be a database header.
             f.write(QByteArray(65536, '\x5a'));
             return p;
         }},
        {"truncated database",
         [&] {
             const QString p = dir.file(QStringLiteral("truncated.mdb"));
             QFile source(path);
             source.open(QIODevice::ReadOnly);
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             // Only the first 1024 bytes of a valid database are copied, so the header exists but
             // the rest is gone.
             f.write(source.read(1024));
             return p;
         }},
    };
    for (const auto& c : cases) {
        // The fixture's message list and fatal flag are shared by the loop, so each case resets
        // them.
        messages.clear();
        fatalSeen = false;
        Tdm module;
        // Every kind of unreadable file ends the same way: the fatal DatabaseProblem message, and
        // a module that stays closed.
        EXPECT_THROW(module.open(c.prepare()), SilentAbort) << c.name;
        EXPECT_EQ(messages, QStringList{DatabaseErrorPolicy::DatabaseProblem}) << c.name;
        EXPECT_TRUE(fatalSeen) << c.name;
        EXPECT_FALSE(module.isOpen()) << c.name;
    }
}

TEST_F(DataModuleTest, DatasetWritesPassTheCentralHandlerAndKeepTheEdit)
{
    Tdm module;
    module.open(path);
    // The dataset reads through the module's read transaction and writes through its write
    // transaction.
    Dataset currencies(module.trRead(), module.trWrite());
    currencies.setSelectSql(QStringLiteral("SELECT CUCODE, CUDSC30 FROM CURRENCIES\nORDER BY CUCODE"));
    currencies.setInsertSql(QStringLiteral("INSERT INTO CURRENCIES (CUCODE, CUDSC30) VALUES (:CUCODE, :CUDSC30)"));
    currencies.open();
    const int before = currencies.rowCount();
    currencies.append();
    currencies.setValue(QStringLiteral("CUCODE"), QStringLiteral("EUR"));
    currencies.setValue(QStringLiteral("CUDSC30"), QStringLiteral("Euro again"));
    // EUR already exists, so the post is refused with the currency message.
    EXPECT_THROW(currencies.post(), SilentAbort);
    EXPECT_EQ(messages, QStringList{DatabaseErrorPolicy::CurrenciesUnique});
    // The row stays in insert for the user to correct; nothing was stored.
    EXPECT_EQ(currencies.state(), RecordSet::State::Insert);
    currencies.setValue(QStringLiteral("CUCODE"), QStringLiteral("XTS"));
    // Posting the same pending insert again with a new code succeeds.
    currencies.post();
    currencies.refresh();
    // refresh reads the rows again, and the count has grown by one.
    EXPECT_EQ(currencies.rowCount(), before + 1);
    // The refused edit stored no second EUR.
    EXPECT_EQ(count(module, QStringLiteral("SELECT COUNT(*) AS N FROM CURRENCIES WHERE CUCODE = 'EUR'")), 1);
}
