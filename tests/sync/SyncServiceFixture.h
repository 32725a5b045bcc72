#pragma once
#include "DatabaseFixture.h"
#include "SyncService.h"
#include "sync/SyncEngine.h"

#include <memory>

// A fresh database and the reference synchronisation service on a free loopback port, with
// one activated account. Every name starts in step (TISYNC 0), so a test marks what it sends.
class SyncServiceFixture : public DatabaseFixture
{
public:
    static const QString Email;
    static const QString Password;

    SyncClient::Config clientConfig() const;
    SyncEngine::Input signedIn() const;
    // Commits the test's own writes, then runs one cycle on an attachment of its own.
    SyncEngine::Outcome cycle(const SyncEngine::Input& input);
    SyncEngine::Outcome cycle() { return cycle(signedIn()); }
    // An account of kind '1', '2' or '3'; returns its ACID. Slots follow in order of insertion.
    int addAccount(const QString& kind, const QString& name);

protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<SyncService> service;
    int port = 0;
};
