#pragma once
#include "sync/SyncRecords.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

// The four calls to the synchronisation service: one POST each, on a new connection, with a
// JSON body, bounded by timeouts so that a dead network never holds a cycle (or the close of
// the program) for longer than timeoutSeconds. Blocking: run it on a worker thread.
class SyncClient
{
public:
    struct Config
    {
        QString serviceAddress; // "https://host[:port]" or, only when written so, "http://..."
        QString folder = QStringLiteral("tallicor-sync-service");
        int connectTimeoutSeconds = 10;
        int timeoutSeconds = 30;
        // Set from another thread to end a call at once (the program is closing).
        const std::atomic<bool>* abort = nullptr;
    };

    // Outcome codes of the account check.
    enum AccountStatus {
        AccountOk = 0,
        AccountUnknown = 1,
        AccountPending = 2,
        AccountWrongPassword = 3,
        AccountInvalidRequest = 4,
        AccountRefusedOther = 5, // "false" with a message not listed: a failure that changes nothing
        AccountConnectionError = 10,
    };

    explicit SyncClient(Config config);

    AccountStatus accountStatus(const QString& email, const QString& digest) const;
    std::optional<SyncRecords::Result> uploadNames(const SyncRecords::Request& request) const;
    std::optional<SyncRecords::NamesReply> downloadNames(const SyncRecords::Request& request) const;
    std::optional<SyncRecords::TransactionsReply> downloadTransactions(const SyncRecords::Request& request) const;

    // The address of an endpoint: service address + "/" + folder + endpoint; a folder that
    // starts with "/" is taken as the whole path.
    QString endpointUrl(const QString& endpoint) const;
    // A plain-http address: the dialog warns that names travel unencrypted.
    bool isPlainHttp() const;
    // The last transport error, for the dialog (empty after a call that reached the service).
    QString lastError() const { return lastError_; }

    static AccountStatus classifyAccountReply(const std::optional<SyncRecords::Result>& reply);

private:
    // The reply body, or nothing when the service could not be reached.
    std::optional<QByteArray> post(const QString& endpoint, const QByteArray& body) const;

    Config config_;
    mutable QString lastError_;
};
