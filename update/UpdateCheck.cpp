/*
 * Checks for a newer release, either blocking or on a background thread. UpdateCheck::run
 * downloads the version file, parses it and compares its version with the program's.
 * BackgroundCheck runs that on a self-deleting thread and hands the outcome back through a
 * mutex-guarded field and atomic marks.
 */
#include "update/UpdateCheck.h"

#include "update/Downloader.h"
#include "update/VersionFile.h"
#include "update/VersionNumber.h"

#include <QThread>
#include <QUrl>

UpdateCheck::Outcome UpdateCheck::run(const UpdateConfig& config, const std::atomic<bool>* cancel)
{
    Outcome outcome;
    Downloader::Options options;
    options.caFile = config.caFile;
    options.cancel = cancel;
    QByteArray bytes;
    const Downloader::Result got = Downloader(options).fetch(config.versionFileUrl, VersionFile::MaxBytes, &bytes);
    if (!got.ok) {
        outcome.reason = got.reason;
        return outcome;
    }
    VersionFile file;
    if (!VersionFile::parse(bytes, &file, &outcome.reason))
        return outcome;
    outcome.newestVersion = file.version;
    if (!file.package.isEmpty()) {
        // Only a file of the same site, over https, is ever taken as the package.
        const QUrl base(config.versionFileUrl);
        const QUrl package = base.resolved(QUrl(file.package));
        if (package.scheme() == QLatin1String("https") && package.host() == base.host() && package.port() == base.port())
            outcome.packageUrl = package.toString();
    }
    outcome.result = VersionNumber::isOlder(config.programVersion, file.version) ? Result::NewerAvailable : Result::UpToDate;
    return outcome;
}

BackgroundCheck& BackgroundCheck::instance()
{
    static BackgroundCheck check;
    return check;
}

bool BackgroundCheck::start(const UpdateConfig& config)
{
    bool idle = false;
    // Only the caller that flips running_ from false to true starts a thread.
    if (!running_.compare_exchange_strong(idle, true))
        return false;
    finished_.store(false);
    cancel_.store(false);
    QThread* thread = QThread::create([this, config] {
        UpdateCheck::Outcome outcome = UpdateCheck::run(config, &cancel_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The outcome is stored before finished_ turns true, so a poller that sees finished()
            // reads this check's outcome.
            outcome_ = std::move(outcome);
        }
        finished_.store(true);
        running_.store(false);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::IdlePriority);
    return true;
}

UpdateCheck::Outcome BackgroundCheck::outcome() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return outcome_;
}
