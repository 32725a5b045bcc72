/*
 * Starts the reference synchronisation service beside the test database and registers one account
 * by its password digest. cycle() runs the engine under test against the committed database
 * through a second attachment. SetUp and TearDown wrap the base fixture's, so the database folder
 * exists before the service writes its state file into it.
 */
#include "SyncServiceFixture.h"

#include "store/db/Database.h"
#include "sync/SyncDigest.h"

const QString SyncServiceFixture::Email = QStringLiteral("pat@example.org");
const QString SyncServiceFixture::Password = QStringLiteral("Gr\u00fcn-\u20ac-42");

void SyncServiceFixture::SetUp()
{
    DatabaseFixture::SetUp();
    service = std::make_unique<SyncService>(dir.file(QStringLiteral("service.json")).toStdString());
    // Port 0 lets the system choose a free port; start returns the port actually bound.
    port = service->start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    service->addAccount(Email.toStdString(), SyncDigest::of(Password)->toStdString());
    // This is committed at once so the second attachment opened in cycle() sees it.
    exec(QStringLiteral("UPDATE TITLES SET TISYNC = 0 WHERE TISYNC <> 0"));
    commit();
}

void SyncServiceFixture::TearDown()
{
    // The service is stopped before the base fixture removes the folder that holds its state.
    service->stop();
    DatabaseFixture::TearDown();
}

SyncClient::Config SyncServiceFixture::clientConfig() const
{
    SyncClient::Config config;
    config.serviceAddress = QStringLiteral("http://127.0.0.1:%1").arg(port);
    config.timeoutSeconds = 10;
    return config;
}

SyncEngine::Input SyncServiceFixture::signedIn() const
{
    SyncEngine::Input input;
    input.email = Email;
    input.digest = *SyncDigest::of(Password);
    input.clientId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    input.roundCode = 4;
    return input;
}

SyncEngine::Outcome SyncServiceFixture::cycle(const SyncEngine::Input& input)
{
    // Writes made on the fixture's transaction are visible to the engine's own attachment only
    // once they are committed.
    commit();
    auto attachment = Database::attach(path);
    SyncClient client(clientConfig());
    SyncEngine engine(*attachment, client);
    SyncEngine::Outcome outcome = engine.runCycle(input);
    attachment->detach();
    return outcome;
}

int SyncServiceFixture::addAccount(const QString& kind, const QString& name)
{
    // Runs on the fixture's uncommitted transaction; the next cycle() commits it.
    return exec(QStringLiteral("INSERT INTO ACCOUNTS (ACTYPE, ACNAME) VALUES (:k, :n) RETURNING ACID"),
                {{QStringLiteral("k"), kind}, {QStringLiteral("n"), name}})
        .value(0)
        .toInt();
}
