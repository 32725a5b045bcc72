#pragma once
#include "sync/DigestProtection.h"
#include "sync/SyncEngine.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>

class QThread;

// The synchronisation module of a run: it starts a cycle at once and then every interval,
// runs each cycle on a thread of idle priority with an attachment of its own, and applies the
// outcome on the main thread: the status, the stored credentials, the times of the last
// synchronisation, and the signals that names or transactions arrived. The settings are read
// and written only here, on the main thread; the thread sees a copy.
class SyncModule : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString databasePath;
        int intervalMs = 90000;
        QString keyFolder; // where the digest's key lives; empty = the user's configuration folder
    };

    explicit SyncModule(Options options, QObject* parent = nullptr);
    ~SyncModule() override;

    // Launches the first cycle and starts the timer.
    void begin();
    // Starts a cycle unless one runs, the demo database is open or the program is closing.
    bool startCycle();
    // Waits (processing events) until a running cycle ended, cutting its network call short.
    void finish();

    bool busy() const { return busy_.load(); }
    bool timerActive() const { return timer_.isActive(); }
    QString status() const { return status_; }
    // "In Progress", the stored time of the last synchronisation, or "Not synchronized yet".
    QString lastSyncText() const;
    // The last cycle's problems for the user (unreachable service, skipped records), if any.
    QString lastProblem() const { return lastProblem_; }
    const SyncEngine::Outcome& lastOutcome() const { return lastOutcome_; }
    bool plainHttp() const;

    // Signing in: the account check runs on a thread of its own and ends in signInFinished;
    // an accepted account is stored (e-mail and sealed digest). False when the password holds
    // characters that cannot be sent.
    bool signIn(const QString& email, const QString& password);
    void signOut();
    // The next cycle sends every name again, with a purge of the service's copy.
    void requestResync();

    QString email() const;
    bool signedIn() const { return !email().isEmpty() && !digest_.isEmpty(); }

    // The status texts.
    static const QString StatusSigningInInactive;

signals:
    void cycleFinished();
    void signInFinished(SyncClient::AccountStatus status);
    void transactionsArrived();
    void namesArrived();

private:
    void applyOutcome(const SyncEngine::Outcome& outcome);
    SyncClient::Config clientConfig() const;
    void storeDigest(const QString& digest);

    Options options_;
    DigestProtection protection_;
    QString digest_;
    QString status_;
    QString lastProblem_;
    SyncEngine::Outcome lastOutcome_;
    bool resyncRequested_ = false;
    std::atomic<bool> busy_{false};
    std::atomic<bool> abort_{false};
    QPointer<QThread> thread_;
    QPointer<QThread> signInThread_;
    QTimer timer_;
};
