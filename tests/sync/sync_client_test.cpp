/*
 * Checks SyncClient against a SyncService run in process on a port the system picks. accountStatus
 * is classified from the service's reply, and an unreachable service, an abort flag or a refused
 * address come back as AccountConnectionError with lastError set. endpointUrl joins the configured
 * address, folder and endpoint path, and classifyAccountReply is tested directly on hand-made
 * replies.
 */
#include "NamedCase.h"
#include "QtPrinters.h"
#include "SyncService.h"
#include "TempDir.h"
#include "sync/SyncClient.h"
#include "sync/SyncDigest.h"

#include <gtest/gtest.h>

namespace {

struct AccountCase : NamedCase
{
    const char* email;
    const char* password;
    SyncClient::AccountStatus expected;
};

class AccountCheckTest : public ::testing::TestWithParam<AccountCase>
{
protected:
    // Port 0 lets the service bind any free port, and start returns the one it got. Both accounts
    // share one password digest; the second is added with false, which the NotActivated case
    // expects to read as AccountPending.
    void SetUp() override
    {
        service = std::make_unique<SyncService>(dir.file(QStringLiteral("service.json")).toStdString());
        port = service->start("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        service->addAccount("pat@example.org", SyncDigest::of(QStringLiteral("right"))->toStdString());
        service->addAccount("new@example.org", SyncDigest::of(QStringLiteral("right"))->toStdString(), false);
    }

    TempDir dir;
    std::unique_ptr<SyncService> service;
    int port = 0;
};

TEST_P(AccountCheckTest, ClassifiesTheServiceReply)
{
    SyncClient::Config config;
    config.serviceAddress = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    const SyncClient client(config);
    const QString digest = *SyncDigest::of(QString::fromUtf8(GetParam().password));
    EXPECT_EQ(client.accountStatus(QString::fromUtf8(GetParam().email), digest), GetParam().expected);
}

// The e-mail comparison ignores letter case, and a string without an at sign counts as an invalid
// request rather than an unknown account.
INSTANTIATE_TEST_SUITE_P(
    Accounts, AccountCheckTest,
    ::testing::Values(AccountCase{{"Correct"}, "pat@example.org", "right", SyncClient::AccountOk},
                      AccountCase{{"EmailCaseIgnored"}, "Pat@Example.org", "right", SyncClient::AccountOk},
                      AccountCase{{"WrongPassword"}, "pat@example.org", "wrong", SyncClient::AccountWrongPassword},
                      AccountCase{{"Unknown"}, "who@example.org", "right", SyncClient::AccountUnknown},
                      AccountCase{{"NotActivated"}, "new@example.org", "right", SyncClient::AccountPending},
                      AccountCase{{"MalformedEmail"}, "no-at-sign", "right", SyncClient::AccountInvalidRequest}),
    CaseName());

TEST(SyncClient, AnUnreachableServiceIsAConnectionError)
{
    TempDir dir;
    int port = 0;
    {
        // A port that was free a moment ago and nobody listens on now.
        SyncService probe(dir.file(QStringLiteral("probe.json")).toStdString());
        port = probe.start("127.0.0.1", 0);
        ASSERT_GT(port, 0);
    }
    // The two-second connect timeout bounds how long the failed call waits on that port.
    SyncClient::Config config;
    config.serviceAddress = QStringLiteral("http://127.0.0.1:%1").arg(port);
    config.connectTimeoutSeconds = 2;
    const SyncClient client(config);
    EXPECT_EQ(client.accountStatus(QStringLiteral("a@b.c"), QStringLiteral("x")), SyncClient::AccountConnectionError);
    EXPECT_FALSE(client.lastError().isEmpty());
    // After a failed connection, downloadNames returns no value at all.
    EXPECT_FALSE(client.downloadNames({}).has_value());
}

TEST(SyncClient, AnAbortedClientMakesNoCall)
{
    // With the abort flag already set, the client reports the same status an unreachable service
    // gives.
    std::atomic<bool> abort{true};
    SyncClient::Config config;
    config.serviceAddress = QStringLiteral("http://127.0.0.1:9");
    config.abort = &abort;
    EXPECT_EQ(SyncClient(config).accountStatus(QStringLiteral("a@b.c"), QStringLiteral("x")),
              SyncClient::AccountConnectionError);
}

TEST(SyncClient, RefusesAddressesThatAreNotHttpOrHttps)
{
    // Other schemes and text that is not an address are each refused with the same message in
    // lastError.
    for (const QString& address : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://example.org"),
                                   QStringLiteral("not an address")}) {
        SyncClient::Config config;
        config.serviceAddress = address;
        const SyncClient client(config);
        EXPECT_EQ(client.accountStatus(QStringLiteral("a@b.c"), QStringLiteral("x")), SyncClient::AccountConnectionError)
            << address.toStdString();
        EXPECT_TRUE(client.lastError().contains(QStringLiteral("not an http or https address"))) << address.toStdString();
    }
}

struct UrlCase : NamedCase
{
    const char* address;
    const char* folder;
    const char* url;
    bool plain;
};

class EndpointUrlTest : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(EndpointUrlTest, JoinsAddressFolderAndEndpoint)
{
    SyncClient::Config config;
    config.serviceAddress = QString::fromLatin1(GetParam().address);
    config.folder = QString::fromLatin1(GetParam().folder);
    const SyncClient client(config);
    EXPECT_EQ(client.endpointUrl(QStringLiteral("/dictionaries-upload.php")), QString::fromLatin1(GetParam().url));
    EXPECT_EQ(client.isPlainHttp(), GetParam().plain);
}

// Trailing slashes on address and folder collapse to one separator, and a folder starting with a
// slash replaces any path in the address, so "/ignored" is dropped. An empty folder puts the
// endpoint right after the host. The scheme's letter case is kept in the URL, and isPlainHttp is
// true for http in either case.
INSTANTIATE_TEST_SUITE_P(
    Addresses, EndpointUrlTest,
    ::testing::Values(
        UrlCase{{"Https"}, "https://sync.example.org", "tallicor-sync-service",
                "https://sync.example.org/tallicor-sync-service/dictionaries-upload.php", false},
        UrlCase{{"TrailingSlashes"}, "https://sync.example.org/", "svc/", "https://sync.example.org/svc/dictionaries-upload.php", false},
        UrlCase{{"RootedFolderKeptAsPath"}, "http://127.0.0.1:8080/ignored", "/api",
                "http://127.0.0.1:8080/api/dictionaries-upload.php", true},
        UrlCase{{"NoFolder"}, "HTTP://host", "", "HTTP://host/dictionaries-upload.php", true}),
    CaseName());

} // namespace

namespace {

TEST(SyncClient, ARefusalOfUnknownWordingIsAFailureOfItsOwnAndAnOddOkIsAnError)
{
    // Builds a parsed reply with the given ok and message fields and an empty third member.
    const auto reply = [](const char* ok, const char* message) {
        return std::optional<SyncRecords::Result>(SyncRecords::Result{QString::fromLatin1(ok), QString::fromLatin1(message), {}});
    };
    // Only an exact lowercase "true" or "false" counts as an answer. "false" with a message the
    // client does not know is AccountRefusedOther, while "maybe", "TRUE" or no reply at all are
    // AccountConnectionError.
    EXPECT_EQ(SyncClient::classifyAccountReply(reply("false", "RATE_LIMITED")), SyncClient::AccountRefusedOther);
    EXPECT_EQ(SyncClient::classifyAccountReply(reply("maybe", "")), SyncClient::AccountConnectionError);
    EXPECT_EQ(SyncClient::classifyAccountReply(reply("TRUE", "")), SyncClient::AccountConnectionError);
    EXPECT_EQ(SyncClient::classifyAccountReply(std::nullopt), SyncClient::AccountConnectionError);
}

} // namespace
