/*
 * Runs SyncEngine cycles against the fixture's service and database. Credentials decide the status
 * and which stored credentials are cleared. Pending titles go up in batches and are marked done
 * only once the service accepts them. Names and transactions downloaded from the service are
 * merged into the local tables, while a refused or unreachable service leaves pending work for a
 * later cycle. TISYNC 1 marks a title waiting for upload and 0 one in step with the service.
 */
#include "NamedCase.h"
#include "SyncServiceFixture.h"
#include "sync/SyncDigest.h"

#include "store/db/DbStatement.h"

#include <QRegularExpression>

namespace {

using json = SyncService::json;

class SyncEngineTest : public SyncServiceFixture
{
protected:
    // n names of level 2 waiting for upload, numbered from 5001.
    void pendingNames(int n)
    {
        for (int i = 0; i < n; ++i)
            exec(QStringLiteral("INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TISYNC) "
                                "VALUES (:i, 'C2', '2', 1, :n, 1)"),
                 {{QStringLiteral("i"), 5001 + i}, {QStringLiteral("n"), QStringLiteral("Name %1").arg(i)}});
    }
    // The condition is limited to C2 titles above 5000, the range these tests insert, so rows the
    // fixture may start with are not counted.
    int countWhere(const QString& condition)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C2' AND TIID > 5000 AND ") + condition).toInt();
    }
    // Builds a record as the service hands it to the engine: a fixed date, the amount as a number,
    // the account id as a string, and empty categories unless the first is given.
    static json phoneTransaction(const char* type, double amount, int account, const QString& remark,
                                 const QString& category1 = {})
    {
        return json{{"TRTYPE", type},         {"TRDATE", "2026-04-15T00:00:00"}, {"TRAA", amount},
                    {"TRCAT1", category1.toStdString()}, {"TRCAT2", ""},          {"TRCAT3", ""},
                    {"TRRMK", remark.toStdString()},    {"TRACID", std::to_string(account)}};
    }
};

TEST_F(SyncEngineTest, WithoutCredentialsACycleOnlySaysOffline)
{
    pendingNames(3);
    SyncEngine::Input input = signedIn();
    // Only the e-mail is cleared. The engine then reports offline without any upload, keeps the
    // stored digest and leaves all three names pending.
    input.email.clear();
    const SyncEngine::Outcome outcome = cycle(input);
    EXPECT_EQ(outcome.status, SyncEngine::StatusOffline);
    EXPECT_FALSE(outcome.clearDigest);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(service->uploadCalls(), 0);
    EXPECT_EQ(countWhere(QStringLiteral("TISYNC = 1")), 3);
}

struct AccountOutcomeCase : NamedCase
{
    const char* email;
    const char* password;
    const char* status;
    bool clearEmail;
    bool clearDigest;
};

class SyncAccountCheckTest : public SyncServiceFixture, public ::testing::WithParamInterface<AccountOutcomeCase>
{
};

TEST_P(SyncAccountCheckTest, SetsTheStatusAndClearsWhatTheServiceRejected)
{
    // The status text must match exactly, and succeeded is expected only with Online.
    const AccountOutcomeCase& c = GetParam();
    SyncEngine::Input input = signedIn();
    input.email = QString::fromLatin1(c.email);
    input.digest = *SyncDigest::of(QString::fromUtf8(c.password));
    const SyncEngine::Outcome outcome = cycle(input);
    EXPECT_EQ(outcome.status, QString::fromLatin1(c.status));
    EXPECT_EQ(outcome.clearEmail, c.clearEmail);
    EXPECT_EQ(outcome.clearDigest, c.clearDigest);
    EXPECT_EQ(outcome.succeeded, outcome.status == SyncEngine::StatusOnline);
}

// A wrong password clears only the stored digest and keeps the e-mail; an unknown account clears
// both.
INSTANTIATE_TEST_SUITE_P(
    Accounts, SyncAccountCheckTest,
    ::testing::Values(AccountOutcomeCase{{"Correct"}, "pat@example.org", "Gr\xc3\xbcn-\xe2\x82\xac-42", "Online", false, false},
                      AccountOutcomeCase{{"WrongPasswordKeepsEmail"}, "pat@example.org", "gruen", "Offline", false, true},
                      AccountOutcomeCase{{"UnknownAccount"}, "who@example.org", "x", "Offline", true, true}),
    CaseName());

TEST_F(SyncEngineTest, UploadsPendingNamesInBatchesOfFifty)
{
    // 120 pending names go up in three calls of 50, 50 and 20. Afterwards all are marked 0, and
    // the service's first stored name is Name 0.
    pendingNames(120);
    const SyncEngine::Outcome outcome = cycle();
    EXPECT_TRUE(outcome.succeeded) << outcome.error.toStdString();
    EXPECT_EQ(service->uploadSizes(), (std::vector<int>{50, 50, 20}));
    EXPECT_EQ(outcome.namesUploaded, 120);
    EXPECT_EQ(countWhere(QStringLiteral("TISYNC <> 0")), 0);
    const auto stored = service->storedNames(Email.toStdString());
    ASSERT_EQ(stored.size(), 120u);
    EXPECT_EQ(stored.front()["TIDSC30"], "Name 0");
    EXPECT_EQ(stored.front()["TITYPE"], "C2");
}

TEST_F(SyncEngineTest, ARefusedSecondBatchLeavesItsNamesPendingAndKeepsTheFirst)
{
    pendingNames(120);
    // The service refuses its second upload call with this text, and no third batch follows. The
    // first 50 are stored and marked 0, the other 70 stay at 1, none is left at 2, and stopTimer
    // is set.
    service->refuseUpload(2, "Quota exceeded");
    const SyncEngine::Outcome outcome = cycle();
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.stopTimer);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("Quota exceeded")));
    EXPECT_EQ(service->uploadSizes(), (std::vector<int>{50, 50}));
    EXPECT_EQ(service->storedNames(Email.toStdString()).size(), 50u);
    EXPECT_EQ(countWhere(QStringLiteral("TISYNC = 0")), 50);
    EXPECT_EQ(countWhere(QStringLiteral("TISYNC = 1")), 70);
    EXPECT_EQ(countWhere(QStringLiteral("TISYNC = 2")), 0);

    // The next cycle sends the rest.
    const SyncEngine::Outcome next = cycle();
    // The refusal applied to one call only, so the following cycle sends the remaining 70 and
    // leaves no title pending.
    EXPECT_TRUE(next.succeeded) << next.error.toStdString();
    EXPECT_EQ(service->storedNames(Email.toStdString()).size(), 120u);
    EXPECT_EQ(countWhere(QStringLiteral("TISYNC <> 0")), 0);
}

TEST_F(SyncEngineTest, InsertFailedResendsEveryNameWithAPurgeOnce)
{
    pendingNames(3);
    exec(QStringLiteral("INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TISYNC) VALUES (6001, 'C2', '2', 1, 'In step', 0)"));
    // An "Insert failed" refusal of the first batch makes the engine resend every title together
    // with a purge, including 6001, which was already at 0. The cycle then succeeds and does not
    // ask for the timer to stop.
    service->refuseUpload(1, "Insert failed");
    const SyncEngine::Outcome outcome = cycle();
    EXPECT_TRUE(outcome.succeeded) << outcome.error.toStdString();
    EXPECT_FALSE(outcome.stopTimer);
    // The name that was already in step went again with the full resynchronisation.
    const auto stored = service->storedNames(Email.toStdString());
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](const json& n) { return n["TIID"] == "6001"; }));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TITLES WHERE TISYNC <> 0")).toInt(), 0);
}

TEST_F(SyncEngineTest, AnUploadReplyWithTextBeforeItsJsonIsUnderstood)
{
    pendingNames(2);
    // The service puts a notice line before its upload reply's JSON; the engine still reads the
    // JSON and marks both names done.
    service->setUploadReplyPrefix("Notice: session started\r\n");
    const SyncEngine::Outcome outcome = cycle();
    EXPECT_TRUE(outcome.succeeded) << outcome.error.toStdString();
    EXPECT_EQ(countWhere(QStringLiteral("TISYNC <> 0")), 0);
}

TEST_F(SyncEngineTest, AccountsAndRenamedCategoriesAreSentAsTheyChange)
{
    // Only the first 30 characters of the account's long name are stored as TIDSC30, and its type
    // argument "1" becomes TICID. The C3 title at 0 is not sent in the first cycle.
    const int bank = addAccount(QStringLiteral("1"), QStringLiteral("Checking at the corner bank of the long street"));
    exec(QStringLiteral("INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TISYNC) VALUES (6002, 'C3', '3', 1, 'Before', 0)"));
    ASSERT_TRUE(cycle().succeeded);
    auto stored = service->storedNames(Email.toStdString());
    const auto find = [&stored](const char* type, const std::string& id) {
        return std::find_if(stored.begin(), stored.end(),
                            [&](const json& n) { return n["TITYPE"] == type && n["TIID"] == id; });
    };
    auto account = find("AC", std::to_string(bank));
    ASSERT_NE(account, stored.end());
    EXPECT_EQ((*account)["TIDSC30"], "Checking at the corner bank of"); // cut to 30 characters
    EXPECT_EQ((*account)["TICID"], "1");
    EXPECT_EQ(find("C3", "6002"), stored.end());

    // The rename leaves TISYNC untouched, yet the next cycle sends the new text. Turning sync off
    // for the account sends it again, marked deleted.
    exec(QStringLiteral("UPDATE TITLES SET TIDSC30 = 'After' WHERE TITYPE = 'C3' AND TIID = 6002"));
    exec(QStringLiteral("UPDATE ACCOUNTS SET ACSYNCENABLED = 0 WHERE ACID = :a"), {{QStringLiteral("a"), bank}});
    ASSERT_TRUE(cycle().succeeded);
    stored = service->storedNames(Email.toStdString());
    ASSERT_NE(find("C3", "6002"), stored.end());
    EXPECT_EQ((*find("C3", "6002"))["TIDSC30"], "After");
    EXPECT_EQ((*find("AC", std::to_string(bank)))["TIDEL"], true);
}

// Local titles 7000 to 7002 sit in states 0, 1 and 2 while the service offers titles with the same
// ids. It also offers 7003, one record of an unknown type and one deleted C3. Only 7003 and 7100
// are received, and the ZZ record is listed once in skipped. New rows take TICID "X" and TIORDER 1
// rather than the service's values, and the deleted one is stored with TIDEL 1.
TEST_F(SyncEngineTest, DownloadedNamesNeverOverwriteLocalOnesInAnyState)
{
    for (int state : {0, 1, 2})
        exec(QStringLiteral("INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TISYNC) VALUES (:i, 'C2', '2', 1, :n, :s)"),
             {{QStringLiteral("i"), 7000 + state}, {QStringLiteral("n"), QStringLiteral("Local %1").arg(state)},
              {QStringLiteral("s"), state}});
    commit();
    for (int id : {7000, 7001, 7002, 7003})
        service->queueName(Email.toStdString(), json{{"TITYPE", "C2"}, {"TIID", std::to_string(id)}, {"TICID", "2"},
                                                     {"TIDSC30", "Phone " + std::to_string(id)}, {"TIORDER", "9"},
                                                     {"TIDEL", false}, {"TILUPT", "2026-01-01T00:00:00"}});
    service->queueName(Email.toStdString(), json{{"TITYPE", "ZZ"}, {"TIID", "1"}, {"TIDSC30", "Odd"}});
    service->queueName(Email.toStdString(), json{{"TITYPE", "C3"}, {"TIID", "7100"}, {"TIDSC30", "Gone"}, {"TIDEL", true}});

    const SyncEngine::Outcome outcome = cycle();
    EXPECT_TRUE(outcome.succeeded) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.namesArrived);
    EXPECT_EQ(outcome.namesReceived, 2);
    ASSERT_TRUE(outcome.lastTitles.has_value());
    EXPECT_TRUE(outcome.lastTitles->isValid());
    EXPECT_EQ(outcome.skipped.size(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT TIID, TIDSC30, TICID, TIORDER, TIDEL, TISYNC FROM TITLES "
                                  "WHERE TIID BETWEEN 7000 AND 7100 AND TITYPE IN ('C2', 'C3') ORDER BY TIID")),
              (std::vector<QVariantList>{
                  {7000, QStringLiteral("Local 0"), QStringLiteral("2"), 1, 0, 0},
                  // the pending ones were uploaded in the same cycle, keeping their local text
                  {7001, QStringLiteral("Local 1"), QStringLiteral("2"), 1, 0, 0},
                  {7002, QStringLiteral("Local 2"), QStringLiteral("2"), 1, 0, 0},
                  {7003, QStringLiteral("Phone 7003"), QStringLiteral("X"), 1, 0, 0},
                  {7100, QStringLiteral("Gone"), QStringLiteral("X"), 1, 1, 0},
              }));
}

class SyncTransactionsTest : public SyncEngineTest
{
protected:
    // Three type 1 accounts and one type 2 card are added. The expected columns follow the
    // ordering the assertion pins: type 1 accounts use TRDACC with their ordering number, so
    // Checking is 01 and Savings 02, while the card uses TRCACC01.
    void SetUp() override
    {
        SyncEngineTest::SetUp();
        bankA = addAccount(QStringLiteral("1"), QStringLiteral("Checking"));
        bankB = addAccount(QStringLiteral("1"), QStringLiteral("Savings"));
        addAccount(QStringLiteral("1"), QStringLiteral("Cash"));
        card = addAccount(QStringLiteral("2"), QStringLiteral("Card"));
        commit();
        ASSERT_EQ(value(QStringLiteral("SELECT ACORDERINGRID FROM ACCOUNTS WHERE ACID = :a"), {{QStringLiteral("a"), bankB}}).toInt(), 2);
    }
    // The non-empty amount columns of the row with this remark, as "COLUMN=amount".
    QStringList amountsOf(const QString& remark)
    {
        // Any count other than one is returned as "N rows", so the comparison shows how many rows
        // matched. Otherwise the row is read through a cursor on the fixture's transaction,
        // keeping only amount columns that match the account-column pattern and are non-null and
        // non-zero.
        const auto found = rows(QStringLiteral("SELECT * FROM TRANSACTIONS WHERE TRRMK = :r"), {{QStringLiteral("r"), remark}});
        if (found.size() != 1)
            return {QStringLiteral("%1 rows").arg(found.size())};
        DbStatement statement(*tr, QStringLiteral("SELECT * FROM TRANSACTIONS WHERE TRRMK = :r"));
        statement.bind(QStringLiteral("r"), remark);
        auto cursor = statement.open();
        cursor->fetch();
        QStringList cells;
        for (int i = 0; i < int(cursor->columns().size()); ++i) {
            const QString name = cursor->columns()[size_t(i)].name;
            if (QRegularExpression(QStringLiteral("^TR[DCI]ACC\\d\\d(DEB|CRE)AA$")).match(name).hasMatch()
                && !cursor->isNull(i) && cursor->value(i).toDouble() != 0)
                cells << QStringLiteral("%1=%2").arg(name).arg(cursor->value(i).toDouble());
        }
        return cells;
    }
    int bankA = 0, bankB = 0, card = 0;
};

TEST_F(SyncTransactionsTest, EveryTypeLandsOnItsAccountColumnsAndSide)
{
    const std::string email = Email.toStdString();
    service->queueTransaction(email, phoneTransaction("INCOME", 1200, bankA, QStringLiteral("salary")));
    service->queueTransaction(email, phoneTransaction("EXPENSE", -12.5, bankA, QStringLiteral("lunch, negative")));
    service->queueTransaction(email, phoneTransaction("EXPENSE", 7.25, bankA, QStringLiteral("lunch, positive")));
    service->queueTransaction(email, phoneTransaction("RINCOME", 40, bankB, QStringLiteral("refund")));
    service->queueTransaction(email, phoneTransaction("REXPENSE", 30, card, QStringLiteral("trip")));
    service->queueTransaction(email, phoneTransaction("TRANSFER", 100, bankB, QStringLiteral("pay card"), QString::number(card)));
    service->queueTransaction(email, phoneTransaction("EXPENSE", 10.125, bankA, QStringLiteral("three decimals")));
    service->queueTransaction(email, phoneTransaction("EXPENSE", 0.004, bankA, QStringLiteral("rounds to zero")));
    service->queueTransaction(email, phoneTransaction("EXPENSE", 5, 999, QStringLiteral("no such account")));
    service->queueTransaction(email, phoneTransaction("LOAN", 5, bankA, QStringLiteral("unknown type")));
    service->queueTransaction(email, phoneTransaction("EXPENSE", 3, bankA, QStringLiteral("Caf\u00e9 \u2615 \u4e2d")));

    const SyncEngine::Outcome outcome = cycle();
    EXPECT_TRUE(outcome.succeeded) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.transactionsArrived);
    // Eleven records are queued and three are dropped: the amount that rounds to zero, the unknown
    // account 999 and the unknown type. That leaves 8 received.
    EXPECT_EQ(outcome.transactionsReceived, 8);

    struct Expected
    {
        const char* remark;
        QStringList cells;
        int typeId;
        const char* letter;
    };
    // INCOME and RINCOME land on the debit side, EXPENSE and REXPENSE on the credit side with the
    // sign dropped, so -12.5 is stored as 12.5. The transfer from Savings credits TRDACC02 and
    // debits the card's TRCACC01 by 100, the card id having come as its first category. 10.125 is
    // stored as 10.12, not rounded up.
    const Expected expected[] = {
        {"salary", {QStringLiteral("TRDACC01DEBAA=1200")}, 1, "I"},
        {"lunch, negative", {QStringLiteral("TRDACC01CREAA=12.5")}, 2, "E"},
        {"lunch, positive", {QStringLiteral("TRDACC01CREAA=7.25")}, 2, "E"},
        {"refund", {QStringLiteral("TRDACC02DEBAA=40")}, 8, "R"},
        {"trip", {QStringLiteral("TRCACC01CREAA=30")}, 8, "R"},
        {"pay card", {QStringLiteral("TRDACC02CREAA=100"), QStringLiteral("TRCACC01DEBAA=100")}, 4, "E"},
        {"three decimals", {QStringLiteral("TRDACC01CREAA=10.12")}, 2, "E"},
    };
    for (const Expected& e : expected) {
        const QString remark = QString::fromLatin1(e.remark);
        EXPECT_EQ(amountsOf(remark), e.cells) << e.remark;
        EXPECT_EQ(rows(QStringLiteral("SELECT TRTYPEID, TRTYPE, TRST, TRDATE, TRHIGHLIGHT, TRRECALC FROM TRANSACTIONS WHERE TRRMK = :r"),
                       {{QStringLiteral("r"), remark}}),
                  (std::vector<QVariantList>{{e.typeId, QString::fromLatin1(e.letter), QStringLiteral("1"), QDate(2026, 4, 15), 1, 1}}))
            << e.remark;
    }
    // The transfer's first category does not keep the card id it arrived with but holds the value
    // the test expects.
    EXPECT_EQ(value(QStringLiteral("SELECT TRCAT1 FROM TRANSACTIONS WHERE TRRMK = 'pay card'")).toInt(), 990);
    for (const char* skipped : {"rounds to zero", "no such account", "unknown type"})
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRMK = :r"), {{QStringLiteral("r"), QString::fromLatin1(skipped)}}).toInt(), 0) << skipped;
    // In the stored remark the two characters after the accented word have become question marks,
    // and the row is still stored.
    EXPECT_EQ(amountsOf(QStringLiteral("Caf\u00e9 ? ?")), QStringList{QStringLiteral("TRDACC01CREAA=3")});
    // three skipped, one stored with its remark mended: each reported
    EXPECT_EQ(outcome.skipped.size(), 4) << outcome.skipped.join(u'\n').toStdString();
    // Every stored row has its own place in its day.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT TRORDER) FROM TRANSACTIONS WHERE TRDATE = '2026-04-15'")).toInt(), 8);
}

TEST_F(SyncTransactionsTest, TheSameReplyTwiceAddsNothingTwiceButTwinPurchasesBothCount)
{
    const std::string email = Email.toStdString();
    // Two identical purchases in one reply are both stored. Replaying that same reply in the next
    // cycle adds no row and reports no arrival.
    service->queueTransaction(email, phoneTransaction("EXPENSE", 2.5, bankA, QStringLiteral("coffee")));
    service->queueTransaction(email, phoneTransaction("EXPENSE", 2.5, bankA, QStringLiteral("coffee")));
    ASSERT_TRUE(cycle().succeeded);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRMK = 'coffee'")).toInt(), 2);

    service->repeatLastTransactionsReply();
    const SyncEngine::Outcome again = cycle();
    EXPECT_TRUE(again.succeeded);
    EXPECT_FALSE(again.transactionsArrived);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRMK = 'coffee'")).toInt(), 2);
}

TEST_F(SyncTransactionsTest, CategoriesAreKeptOnlyWhenTheyExistAndLive)
{
    exec(QStringLiteral("INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TIDEL) VALUES (8001, 'C2', '2', 1, 'Live', 0)"));
    exec(QStringLiteral("INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TIDEL) VALUES (8002, 'C3', '3', 1, 'Dead', 1)"));
    // The first category names an id that does not exist, the second a live title and the third a
    // deleted one. Only the live one is kept, and the other two are stored as null.
    json record = phoneTransaction("EXPENSE", 9, bankA, QStringLiteral("tagged"), QStringLiteral("424242"));
    record["TRCAT2"] = "8001";
    record["TRCAT3"] = "8002";
    service->queueTransaction(Email.toStdString(), record);
    ASSERT_TRUE(cycle().succeeded);
    EXPECT_EQ(rows(QStringLiteral("SELECT TRCAT1, TRCAT2, TRCAT3 FROM TRANSACTIONS WHERE TRRMK = 'tagged'")),
              (std::vector<QVariantList>{{QVariant(), 8001, QVariant()}}));
}

TEST_F(SyncEngineTest, AnUnreachableServiceChangesNothing)
{
    // A stopped service leaves everything as it was: offline status, the digest kept, no
    // lastTitles, an error text, and both names still pending.
    pendingNames(2);
    service->stop();
    const SyncEngine::Outcome outcome = cycle();
    EXPECT_EQ(outcome.status, SyncEngine::StatusOffline);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_FALSE(outcome.clearDigest);
    EXPECT_FALSE(outcome.lastTitles.has_value());
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(countWhere(QStringLiteral("TISYNC = 1")), 2);
}

} // namespace
