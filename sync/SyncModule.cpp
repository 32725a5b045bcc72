/*
 * Runs the synchronisation cycles of a run and the sign-in check, keeping all settings access on
 * the main thread. The constructor opens the stored digest and wires the timer to startCycle.
 * startCycle copies the settings into an Input, sets busy_, and runs a SyncEngine on a new
 * idle-priority thread with its own database attachment. The Outcome is posted back to
 * applyOutcome through a queued call; applyOutcome writes the settings, clears busy_ and emits the
 * signals. abort_ reaches each client through its Config, so finish can cut a network call short
 * and then wait for busy_ to clear.
 */
#include "sync/SyncModule.h"

#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "sync/SyncDigest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>

const QString SyncModule::StatusSigningInInactive =
    QStringLiteral("Inactive. Activation Link was sent via e-mail. Please check your SPAM folder.");

SyncModule::SyncModule(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , protection_(options_.keyFolder)
    , status_(SyncEngine::StatusOffline)
{
    Settings& settings = Settings::instance();
    // open yields no value when the stored text cannot be opened; digest_ is then empty and
    // signedIn reports false.
    const auto digest = protection_.open(settings.syncPassword);
    digest_ = digest.value_or(QString());
    // A digest left in the clear is sealed now; the settings file gets the sealed form.
    if (digest && !DigestProtection::isSealed(settings.syncPassword))
        storeDigest(*digest);
    timer_.setInterval(options_.intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { startCycle(); });
}

SyncModule::~SyncModule()
{
    finish();
}

QString SyncModule::email() const
{
    return Settings::instance().syncEmail;
}

void SyncModule::storeDigest(const QString& digest)
{
    digest_ = digest;
    QString& stored = Settings::instance().syncPassword;
    // An empty digest stores an empty setting rather than a sealed empty string, which is how
    // signOut and clearDigest erase the credentials.
    const QString sealed = digest.isEmpty() ? QString() : protection_.seal(digest);
    // The previous sealed form is handed to forget only when the new form differs, so re-storing
    // the same digest keeps it.
    if (sealed != stored)
        protection_.forget(stored);
    stored = sealed;
}

SyncClient::Config SyncModule::clientConfig() const
{
    SyncClient::Config config;
    config.serviceAddress = Settings::instance().syncHost;
    config.folder = Settings::instance().synchronizationFolder;
    // The client gets a pointer to the module's flag rather than a copy, so setting abort_ in
    // finish is seen by a call already running on the cycle thread.
    config.abort = &abort_;
    return config;
}

bool SyncModule::plainHttp() const
{
    return SyncClient(clientConfig()).isPlainHttp();
}

void SyncModule::begin()
{
    startCycle();
    timer_.start();
}

bool SyncModule::startCycle()
{
    const ProcessState& state = ProcessState::instance();
    // busy_ stays true from here until applyOutcome runs, so timer ticks during a long cycle
    // return false instead of overlapping it; after finish, abort_ blocks every later start.
    if (busy_.load() || state.demoMode || state.closing || abort_.load())
        return false;
    const Settings& settings = Settings::instance();
    SyncEngine::Input input;
    input.email = settings.syncEmail;
    input.digest = digest_;
    input.clientId = settings.applicationGuid;
    input.lastTitles = settings.lastSynchronizationTitlesFromServer;
    input.roundCode = settings.roundAmounts;
    input.highlightNew = settings.highlightNew;
    input.resyncRequested = resyncRequested_;
    // The request is consumed by this cycle whatever its outcome; a later requestResync is needed
    // to ask again.
    resyncRequested_ = false;

    busy_ = true;
    const SyncClient::Config config = clientConfig();
    const QString path = options_.databasePath;
    // The lambda captures copies of the input, config and path, so the thread never reads
    // Settings.
    QThread* thread = QThread::create([this, input, config, path] {
        SyncEngine::Outcome outcome;
        try {
            const SyncClient client(config);
            auto attachment = Database::attach(path);
            SyncEngine engine(*attachment, client);
            outcome = engine.runCycle(input);
        } catch (const DbError& e) {
            outcome.error = QStringLiteral("Synchronization could not open the database: %1").arg(e.text());
        } catch (const std::exception& e) {
            outcome.error = QStringLiteral("Synchronization stopped: %1").arg(QString::fromUtf8(e.what()));
        }
        // Queued with this as context, so applyOutcome runs on the module's thread, not on the
        // worker.
        QMetaObject::invokeMethod(this, [this, outcome] { applyOutcome(outcome); }, Qt::QueuedConnection);
    });
    // The thread deletes itself when done; thread_ is a QPointer, so it reads null afterwards
    // instead of dangling.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread_ = thread;
    thread->start(QThread::IdlePriority);
    return true;
}

void SyncModule::applyOutcome(const SyncEngine::Outcome& outcome)
{
    Settings& settings = Settings::instance();
    lastOutcome_ = outcome;
    status_ = outcome.status;
    if (outcome.clearEmail)
        settings.syncEmail.clear();
    if (outcome.clearDigest)
        storeDigest(QString());
    if (outcome.lastTitles)
        settings.lastSynchronizationTitlesFromServer = *outcome.lastTitles;
    if (outcome.succeeded)
        settings.lastSynchronization = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    if (outcome.stopTimer)
        timer_.stop();
    QStringList problems;
    if (!outcome.error.isEmpty())
        problems << outcome.error;
    // The error comes first, then one line per skipped record; with neither, lastProblem is empty.
    problems << outcome.skipped;
    lastProblem_ = problems.join(QStringLiteral("\n"));
    // Arrived transactions invalidate the derived views, so the recalculation and stale marks are
    // raised before the signal reaches any window.
    if (outcome.transactionsArrived) {
        ProcessState& marks = ProcessState::instance();
        marks.ActualRecalcPending = true;
        marks.BalanceSheetStale = marks.NetWorthStale = marks.DashByMonthStale = marks.DashByYearStale = true;
        marks.StatementStale = true;
    }
    // Cleared before the signals so that a handler calling startCycle is not refused as busy.
    busy_ = false;
    if (outcome.namesArrived)
        emit namesArrived();
    if (outcome.transactionsArrived)
        emit transactionsArrived();
    emit cycleFinished();
}

void SyncModule::finish()
{
    timer_.stop();
    abort_ = true;
    // The network call ends within a second of the abort; the database work is short.
    QElapsedTimer waited;
    waited.start();
    // The sign-in thread gets at most five seconds; its outcome may still be queued when finish
    // returns.
    if (signInThread_)
        signInThread_->wait(5000);
    // The wait must process events: busy_ is cleared only by the queued applyOutcome, so a plain
    // wait on the thread would spin until the 60-second limit.
    while (busy_.load() && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        if (thread_)
            thread_->wait(50);
    }
}

QString SyncModule::lastSyncText() const
{
    if (busy_.load())
        return QStringLiteral("In Progress");
    const QString stored = Settings::instance().lastSynchronization;
    return stored.isEmpty() ? QStringLiteral("Not synchronized yet") : stored;
}

bool SyncModule::signIn(const QString& email, const QString& password)
{
    // No digest means the password cannot be sent; nothing is started and no signal follows.
    const auto digest = SyncDigest::of(password);
    if (!digest)
        return false;
    SyncClient::Config config = clientConfig();
    QThread* thread = QThread::create([this, config, email, digest = *digest] {
        const SyncClient::AccountStatus result = SyncClient(config).accountStatus(email, digest);
        QMetaObject::invokeMethod(
            this,
            [this, result, email, digest] {
                // Only an accepted or pending account is stored; any other result leaves the
                // email, digest and status unchanged, and signInFinished is emitted in every case.
                if (result == SyncClient::AccountOk || result == SyncClient::AccountPending) {
                    status_ = result == SyncClient::AccountOk ? SyncEngine::StatusOnline : StatusSigningInInactive;
                    Settings::instance().syncEmail = email;
                    storeDigest(digest);
                }
                emit signInFinished(result);
            },
            Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    signInThread_ = thread;
    thread->start();
    return true;
}

void SyncModule::signOut()
{
    status_ = SyncEngine::StatusOffline;
    // Clearing both the email and the sealed digest makes signedIn false.
    Settings::instance().syncEmail.clear();
    storeDigest(QString());
}

void SyncModule::requestResync()
{
    // Read and reset by the next startCycle, which passes it to the engine as resyncRequested.
    resyncRequested_ = true;
}
