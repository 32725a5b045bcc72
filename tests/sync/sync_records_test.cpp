/*
 * Tests the sync helpers that need no network. SyncDigest turns a password into a forty-digit
 * lowercase hex digest computed from its Windows-1252 bytes and checks that form. SyncRecords
 * builds request JSON bodies and parses upload, names and transactions replies. Parameterised
 * suites list named cases with their inputs and expected results. The reply tests cover noisy and
 * malformed input: text before the JSON, missing or wrong-typed fields, truncated bodies, items
 * that are not records, and oversized bodies.
 */
#include "NamedCase.h"
#include "QtPrinters.h"
#include "sync/SyncDigest.h"
#include "sync/SyncRecords.h"

#include <gtest/gtest.h>

namespace {

// The expected digest is a plain char string so it can be compared through fromLatin1.
struct DigestCase : NamedCase
{
    QString password;
    const char* digest;
};

class SyncDigestTest : public ::testing::TestWithParam<DigestCase>
{
};

TEST_P(SyncDigestTest, HashesTheWindows1252Bytes)
{
    const auto digest = SyncDigest::of(GetParam().password);
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(*digest, QString::fromLatin1(GetParam().digest));
    // Every digest that of() produces must also pass looksValid.
    EXPECT_TRUE(SyncDigest::looksValid(*digest));
}

// An empty password still yields a digest; only unencodable characters make of() fail.
INSTANTIATE_TEST_SUITE_P(
    Passwords, SyncDigestTest,
    ::testing::Values(DigestCase{{"Ascii"}, QStringLiteral("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
                      DigestCase{{"Empty"}, QString(), "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
                      // one byte 0x80, not the three UTF-8 bytes of the euro sign
                      DigestCase{{"EuroIsOneByte"}, QStringLiteral("\u20ac"), "c78ebd3c85a39a596d9f5cfd2b8d240bc1b9c125"},
                      DigestCase{{"Latin1Letter"}, QStringLiteral("\u00e9"), "1599e9fa41ec68c80230491902786bee889f5bcb"}),
    CaseName());

TEST(SyncDigest, RefusesAPasswordWindows1252CannotWrite)
{
    // U+4E2D has no Windows-1252 byte, so of() returns no value instead of hashing a substitute.
    EXPECT_FALSE(SyncDigest::of(QStringLiteral("key\u4e2d")).has_value());
}

TEST(SyncDigest, AcceptsOnlyFortyLowerCaseHexDigits)
{
    EXPECT_TRUE(SyncDigest::looksValid(QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d")));
    // Upper-case letters, 39 digits and non-hex text are each rejected.
    EXPECT_FALSE(SyncDigest::looksValid(QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D")));
    EXPECT_FALSE(SyncDigest::looksValid(QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89")));
    EXPECT_FALSE(SyncDigest::looksValid(QStringLiteral("secret")));
}

TEST(SyncRecords, RequestsKeepTheServiceFieldOrder)
{
    // The expected body is a literal, so key order and the absence of spaces are checked byte for
    // byte.
    EXPECT_EQ(SyncRecords::accountRequest(QStringLiteral("a@b.c"), QStringLiteral("d1")),
              QByteArrayLiteral(R"({"method":"account-get-status","email":"a@b.c","password":"d1"})"));

    SyncRecords::Request request;
    request.email = QStringLiteral("a@b.c");
    request.digest = QStringLiteral("d1");
    request.client = {QStringLiteral("guid"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
    request.purgeNames = true;
    // The fields fill TITYPE, TIID, TICID, TIDSC30, TIORDER and TIDEL in that order; purgeNames
    // true is sent as "1".
    request.names.push_back({QStringLiteral("C2"), QStringLiteral("17"), QStringLiteral("2"), QStringLiteral("Caf\u00e9"),
                             QStringLiteral("3"), true});
    // The body is UTF-8 (é becomes \xc3\xa9), unlike the Windows-1252 bytes used for digests. A
    // name without an update time is sent as 1899-12-30T00:00:00.
    EXPECT_EQ(SyncRecords::request(request),
              QByteArray(R"({"email":"a@b.c","password":"d1","clientInfo":{"CIID":"guid","CIDSC30":"Windows; ",)"
                         R"("CILST":"2026-03-04T05:06:07"},"options":{"purgeDictionaries":"1"},"dictionaries":[)"
                         R"({"TITYPE":"C2","TIID":"17","TICID":"2","TIDSC30":"Caf)" "\xc3\xa9" R"(","TIORDER":"3",)"
                         R"("TIDEL":true,"TILUPT":"1899-12-30T00:00:00"}]})"));
}

TEST(SyncRecords, NeverSynchronisedSendsTheZeroDateAndAnEmptyList)
{
    SyncRecords::Request request;
    const QByteArray body = SyncRecords::request(request);
    // A default Request sends the zero date, purge "0" and an empty dictionaries array closing the
    // body.
    EXPECT_TRUE(body.contains(R"("CILST":"1899-12-30T00:00:00")")) << body.constData();
    EXPECT_TRUE(body.contains(R"("purgeDictionaries":"0")"));
    EXPECT_TRUE(body.endsWith(R"("dictionaries":[]})"));
}

struct UploadReplyCase : NamedCase
{
    const char* body;
    bool readable;
    const char* ok;
    const char* message;
};

class UploadReplyTest : public ::testing::TestWithParam<UploadReplyCase>
{
};

TEST_P(UploadReplyTest, ReadsFromTheResultObjectOn)
{
    const auto reply = SyncRecords::parseUploadReply(QByteArray(GetParam().body));
    // Whether a reply parses at all must match the case; fields are compared only when it does.
    ASSERT_EQ(reply.has_value(), GetParam().readable);
    if (!reply)
        return;
    EXPECT_EQ(reply->ok, QString::fromLatin1(GetParam().ok));
    EXPECT_EQ(reply->message, QString::fromLatin1(GetParam().message));
}

// WarningInFront shows the parser skips text before the JSON. WrongKinds shows that non-string ok
// and message still give a readable reply, with empty strings. A missing result, a truncated body
// or a non-object result gives no reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, UploadReplyTest,
    ::testing::Values(
        UploadReplyCase{{"Plain"}, R"({"result":{"ok":"true","message":"","SyncTime":"2026-01-02T03:04:05"}})", true, "true", ""},
        UploadReplyCase{{"WarningInFront"},
                        "<b>Warning</b>: Undefined index in upload.php on line 9\n"
                        R"({"result":{"ok":"false","message":"Insert failed"}})",
                        true, "false", "Insert failed"},
        UploadReplyCase{{"NoResultObject"}, R"({"ok":"true"})", false, "", ""},
        UploadReplyCase{{"CutShort"}, R"({"result":{"ok":"tr)", false, "", ""},
        UploadReplyCase{{"ResultNotAnObject"}, R"({"result":"true"})", false, "", ""},
        UploadReplyCase{{"WrongKinds"}, R"({"result":{"ok":true,"message":[1]}})", true, "", ""}),
    CaseName());

TEST(SyncRecords, ReadsNamesAndTransactionsAndSkipsItemsThatAreNotRecords)
{
    // The bare 7 is skipped, so two names remain; the numeric TIID 12 is read as the string "12".
    const auto names = SyncRecords::parseNamesReply(QByteArray(
        R"({"result":{"ok":"true","message":"","SyncTime":"2026-05-06T07:08:09"},"dictionaries":[)"
        R"({"TITYPE":"C1","TIID":"1001","TICID":"2","TIDSC30":"Gym","TIORDER":"4","TIDEL":false},7,)"
        R"({"TITYPE":"C3","TIID":12,"TIDSC30":"Old","TIDEL":true}]})"));
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->result.syncTime, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    ASSERT_EQ(names->names.size(), 2u);
    EXPECT_EQ(names->names[0].name, QStringLiteral("Gym"));
    EXPECT_EQ(names->names[1].id, QStringLiteral("12"));
    EXPECT_TRUE(names->names[1].deleted);

    // The second transaction is kept with its bad date and amount marked invalid, not dropped.
    const auto transactions = SyncRecords::parseTransactionsReply(QByteArray(
        R"({"result":{"ok":"true","message":""},"transactions":[)"
        R"({"TRTYPE":"EXPENSE","TRDATE":"2026-05-01T00:00:00","TRAA":-12.5,"TRCAT1":"3","TRRMK":"x","TRACID":"7"},)"
        R"({"TRTYPE":"INCOME","TRDATE":"yesterday","TRAA":"abc","TRACID":"7"}]})"));
    ASSERT_TRUE(transactions.has_value());
    EXPECT_FALSE(transactions->result.syncTime.isValid()); // none sent: the next download starts over
    ASSERT_EQ(transactions->transactions.size(), 2u);
    EXPECT_EQ(transactions->transactions[0].date, QDate(2026, 5, 1));
    EXPECT_DOUBLE_EQ(transactions->transactions[0].amount, -12.5);
    EXPECT_TRUE(transactions->transactions[0].amountValid);
    EXPECT_FALSE(transactions->transactions[1].date.isValid());
    EXPECT_FALSE(transactions->transactions[1].amountValid);
}

TEST(SyncRecords, ReadsWindows1252RepliesAndRefusesOversizedOnes)
{
    // The lone byte \xe9 is read as Windows-1252, giving é.
    const auto reply = SyncRecords::parseNamesReply(
        QByteArray("{\"result\":{\"ok\":\"true\"},\"dictionaries\":[{\"TITYPE\":\"C1\",\"TIID\":\"5\",\"TIDSC30\":\"Caf\xe9\"}]}"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->names.at(0).name, QStringLiteral("Caf\u00e9"));

    // Padding with MaxReplySize bytes plus the wrapper pushes the body past the limit, so it is
    // refused.
    QByteArray huge = "{\"result\":{\"ok\":\"true\"},\"dictionaries\":[\"";
    huge.append(QByteArray(SyncRecords::MaxReplySize, 'a'));
    huge.append("\"]}");
    EXPECT_FALSE(SyncRecords::parseNamesReply(huge).has_value());
}

} // namespace
