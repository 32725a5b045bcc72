#pragma once
#include "sync/SyncClient.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// One synchronisation cycle against the service: the account check, the names upload in
// batches, the names download and the transactions download. It works on its own
// attachment and its own transactions, and touches nothing else: what the window must know
// comes back in the outcome, which the caller applies on the main thread.
class SyncEngine
{
public:
    struct Input
    {
        QString email;
        QString digest;
        QString clientId;
        QDateTime lastTitles; // invalid = never
        int roundCode = 4;    // "Round Amounts"
        bool highlightNew = true;
        bool resyncRequested = false;
    };

    enum class Upload { Done, Refused, Failed };

    struct Outcome
    {
        QString status = QStringLiteral("Offline");
        SyncClient::AccountStatus account = SyncClient::AccountConnectionError;
        bool clearEmail = false;
        bool clearDigest = false;
        bool stopTimer = false;       // the service refused an upload for a reason a retry will not mend
        bool succeeded = false;       // every step reached the service and was accepted
        bool resyncDone = false;
        std::optional<QDateTime> lastTitles; // store it: the download call got an answer
        bool namesArrived = false;
        bool transactionsArrived = false;
        int namesUploaded = 0;
        int namesReceived = 0;
        int transactionsReceived = 0;
        QStringList skipped; // records skipped or mended on the way in, with the reason
        QString error;       // why the cycle ended early, for the dialog
    };

    // Batches and bounds of the names upload.
    static constexpr int BatchSize = 50;
    static constexpr int MaxBatchesPerCycle = 400;

    static const QString StatusOffline;
    static const QString StatusOnline;
    static const QString StatusInactive;

    SyncEngine(Database& database, const SyncClient& client);

    Outcome runCycle(const Input& input);

    // The steps, for a cycle and for the tests.
    Upload uploadNames(const Input& input, bool purge, Outcome& outcome);
    bool downloadNames(const Input& input, Outcome& outcome);
    bool downloadTransactions(const Input& input, Outcome& outcome);
    // Stores the transactions of a reply in one database transaction; what cannot be stored is
    // skipped and reported in the outcome, and a record received before is not stored again.
    void storeTransactions(const SyncRecords::TransactionsReply& reply, const Input& input, Outcome& outcome);

private:
    SyncRecords::Request request(const Input& input, bool purge) const;

    Database& database_;
    const SyncClient& client_;
    QDateTime lastTitles_;
};
